#pragma once

#include <QString>
#include <QStringList>

#include "core/log.h"

namespace kesto::test {

// Every log line while it lives; the sink before it comes back after.
class LogLines {
public:
    LogLines() : previous_(setLogSink([this](const QString& line) { lines << line; })) {}
    ~LogLines() { setLogSink(previous_); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    bool has(const QString& line) const { return lines.contains(line); }
    bool anyStartsWith(const QString& prefix) const {
        for (const QString& l : lines)
            if (l.startsWith(prefix)) return true;
        return false;
    }
    // Lines that contain `part`.
    int count(const QString& part) const {
        int n = 0;
        for (const QString& l : lines) n += l.contains(part) ? 1 : 0;
        return n;
    }
    QStringList lines;

private:
    LogSink previous_;
};

}  // namespace kesto::test

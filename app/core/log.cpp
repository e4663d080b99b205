#include "core/log.h"

#include <QStringList>
#include <cstdio>

#include "core/errors.h"

namespace kesto {

namespace {

LogSink& sink() {
    static LogSink s;
    return s;
}

void write(const QString& text) {
    if (auto& s = sink()) {
        s(text);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

LogSink setLogSink(LogSink s) { return std::exchange(sink(), std::move(s)); }

void logError(const QString& context, const std::function<QString()>& errorText,
              const std::optional<QString>& stackTrace) noexcept {
    try {
        QString text = QLatin1Char('[') + context + QStringLiteral("] ") + errorText();
        if (stackTrace) {
            QStringList kept;
            for (const QString& line : stackTrace->split(QLatin1Char('\n'))) {
                if (line.trimmed().isEmpty()) continue;
                kept << line;
                if (kept.size() == 12) break;
            }
            if (!kept.isEmpty()) text += QLatin1Char('\n') + kept.join(QLatin1Char('\n'));
        }
        write(text);
    } catch (...) {
        // Logging must never disturb the caller.
    }
}

void logError(const QString& context, const QString& error, const std::optional<QString>& stackTrace) noexcept {
    logError(context, std::function<QString()>([&] { return error; }), stackTrace);
}

void logError(const QString& context, std::exception_ptr error, const std::optional<QString>& stackTrace) noexcept {
    logError(context, std::function<QString()>([&] { return describeException(error); }), stackTrace);
}

void logDebugLine(const QString& prefixWithColon, const QString& error) noexcept {
    try {
        write(prefixWithColon + error);
    } catch (...) {
    }
}

}  // namespace kesto

#pragma once

// The demo server's chat state kept in one JSON file, so a restart meets the caches its clients
// kept: written whole to a temporary file and renamed over the old one.

#include <QByteArray>
#include <QString>
#include <functional>

namespace kesto::dev {

class DevChat;

class DevStateFile {
public:
    DevStateFile(DevChat& chat, QString path);

    // The rooms from the file; without a file, or with one that does not read (logged and kept
    // aside as "<path>.corrupt"), `seed` fills them. True when the file's state was taken.
    bool restoreOrSeed(const std::function<void()>& seed);
    // Writes the state when it differs from what was written last; false when the write failed.
    bool save();
    const QString& path() const { return path_; }

private:
    DevChat& chat_;
    QString path_;
    QByteArray written_;
};

}  // namespace kesto::dev

#pragma once

// The file side of the fake server: stored files with their metadata, streamed downloads
// (410 once a file has expired, a planned cut of the body), thumbnails, and each room's file
// messages paged from the newest.

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <map>
#include <optional>
#include <set>

namespace kesto::dev {

class DevServer;
class DevChat;

struct DevFile {
    QString id;
    QString name;
    qint64 size = 0;
    QString mime = QStringLiteral("application/octet-stream");
    QByteArray content;  // empty: `size` bytes of a fixed pattern, made while they are sent
    QByteArray thumbnail;
    std::optional<QDateTime> expiresAt;  // none: 30 days from now (a day ago when expired)
    bool expired = false;
    std::optional<qint64> servedBytes;  // a body of another length than `size`, sent whole (tests)
    bool hasThumbnail() const { return !thumbnail.isEmpty(); }
};

// An upload under way: registered by POST "/api/files", filled chunk by chunk, stored as a
// DevFile by its completion.
struct DevUpload {
    QString id;
    QString ownerId;
    std::optional<QString> roomId;
    bool forMail = false;
    QString name;
    qint64 size = 0;
    QString mime;
    qint64 totalChunks = 0;
    std::map<qint64, QByteArray> chunks;  // kept only while the file is small (kKeptBytes)
    std::set<qint64> received;
    bool completed = false;
};

class DevFiles {
public:
    explicit DevFiles(DevServer& server);

    DevFile& add(DevFile file);
    DevFile* file(const QString& id);
    QJsonObject fileJson(const DevFile& file) const;
    // A file message in a room, as the upload of `file` would have made it.
    void postFileMessage(const QString& senderId, const QString& roomId, const QString& fileId, const QString& kind);
    // The next download of the file stops after `bytes` and the connection drops.
    void cutBodyAfter(const QString& id, qint64 bytes) { cuts_[id] = bytes; }
    // Byte `offset` of a file made of the pattern.
    static char patternByte(qint64 offset) { return char((offset * 31 + offset / 4099) & 0xFF); }
    int downloadsStarted() const { return downloadsStarted_; }
    static constexpr qint64 kChunkBytes = 8'388'608;
    // Uploads up to this size keep their bytes (the stored file has them); bigger ones only
    // their count, so that a long upload does not fill the server's memory.
    static constexpr qint64 kKeptBytes = 32 * 1024 * 1024;
    DevUpload* upload(const QString& id);
    // The server counts one chunk more than the size needs (its last one empty).
    void countOneChunkMore(bool on) { extraChunk_ = on; }

    // A photo with a thumbnail, a PDF, "setup.exe" and an expired file in the demo rooms.
    void seedDemoFiles();

private:
    void addRoutes();
    void addUploadRoutes();

    DevServer& server_;
    std::map<QString, DevFile> files_;
    std::map<QString, qint64> cuts_;
    int downloadsStarted_ = 0;
    std::map<QString, DevUpload> uploads_;
    int nextUpload_ = 1;
    bool extraChunk_ = false;
};

}  // namespace kesto::dev

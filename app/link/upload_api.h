#pragma once

// The file-upload calls of the API, the chunk rule and the MIME-type rule; chat's uploads and
// mail attachments both go through them.

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/chat_records.h"

namespace kesto {

class ApiClient;

// Every chunk is this long (the last one shorter), whatever the server proposes.
inline constexpr std::int64_t kUploadChunkBytes = 8'388'608;

// A file the user chose or dropped, by its full path.
struct PickedFile {
    QString path;
    bool operator==(const PickedFile&) const = default;
};

// The source file could not be measured or read (its message is the text the user sees).
class UploadFileError : public std::runtime_error {
public:
    explicit UploadFileError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

struct UploadInit {
    QString fileId;
    std::int64_t totalChunks = 0;
};

struct UploadStatus {
    std::vector<std::int64_t> receivedChunks;
};

class UploadApi {
public:
    explicit UploadApi(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}
    ApiClient& client() const { return *client_; }

    // POST "/api/files" {roomId?, purpose: "mail"?, name, size, mime}.
    QCoro::Task<UploadInit> createUpload(QString mime, QString name, std::int64_t size,
                                         std::optional<QString> roomId = std::nullopt, bool forMail = false);
    // GET "/api/files/<id>/status".
    QCoro::Task<UploadStatus> uploadStatus(QString fileId);
    // PUT "/api/files/<id>/chunks/<j>" with the chunk's bytes.
    QCoro::Task<void> putChunk(QString fileId, std::int64_t index, QByteArray bytes);
    // POST "/api/files/<id>/complete": the stored file.
    QCoro::Task<ChatFile> completeUpload(QString fileId);

    static QString filePath(const QString& fileId);
    static Json createBody(const QString& mime, const QString& name, std::int64_t size, const std::optional<QString>& roomId,
                           bool forMail);
    static UploadInit initFromJson(const Json& json);
    static UploadStatus statusFromJson(const Json& json);

private:
    std::shared_ptr<ApiClient> client_;
};

// The server's answer for an upload it already has whole (status and complete).
inline const QString kAlreadyComplete = QStringLiteral("already_complete");

// Bytes [j × chunk, min(size, (j + 1) × chunk)) of the file; empty from the size on. Fewer bytes
// than that on disk: UploadFileError "파일이 바뀌었습니다"; an unreadable file likewise.
QByteArray readUploadChunk(const QString& path, std::int64_t index, std::int64_t size);

// By the lower-case extension (from the name's last dot); "application/octet-stream" otherwise.
QString mimeTypeForName(const QString& name);

}  // namespace kesto

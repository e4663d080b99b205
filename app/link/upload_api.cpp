/*
 * Talks to the server's file endpoints and cuts a local file into the chunks they take. An upload
 * goes through createUpload, then putChunk per missing index, then completeUpload; uploadStatus
 * tells a resumed upload which indexes have arrived. The JSON builder and parsers do no I/O, and
 * the parsers throw FormatError on a malformed answer, so callers get either a usable value or an
 * exception.
 */
#include "link/upload_api.h"

#include <QFile>

#include "core/api_client.h"
#include "core/errors.h"
#include "core/json.h"

namespace kesto {

QString UploadApi::filePath(const QString& fileId) {
    // One encoded segment: an id holding "/" or ".." stays data and cannot reach another path.
    return QStringLiteral("/api/files/") + encodePathSegment(fileId);
}

Json UploadApi::createBody(const QString& mime, const QString& name, std::int64_t size, const std::optional<QString>& roomId,
                           bool forMail) {
    Json body = Json::object();
    // An absent room leaves the key out altogether; a present but empty one is still sent.
    if (roomId) body["roomId"] = json::sstr(*roomId);
    if (forMail) body["purpose"] = "mail";
    body["name"] = json::sstr(name);
    body["size"] = size;
    body["mime"] = json::sstr(mime);
    return body;
}

UploadInit UploadApi::initFromJson(const Json& j) {
    json::requireObject(j, "upload");
    UploadInit init;
    init.fileId = json::requireString(j, "fileId");
    const Json* chunkSize = json::field(j, "chunkSize");
    // chunkSize must be a number but is then dropped: chunks are cut by kUploadChunkBytes alone.
    if (!chunkSize || !chunkSize->is_number()) throw FormatError("upload.chunkSize: not a number");
    const std::optional<std::int64_t> total = json::optTruncatedInt(j, "totalChunks");
    // Zero passes, and the caller's chunk loop then has nothing to send.
    if (!total || *total < 0) throw FormatError("upload.totalChunks: not a count");
    init.totalChunks = *total;
    return init;
}

UploadStatus UploadApi::statusFromJson(const Json& j) {
    json::requireObject(j, "upload status");
    UploadStatus status;
    const Json* total = json::field(j, "totalChunks");
    // Checked as a sign of a well-formed answer, not stored; callers keep the total they got from
    // createUpload.
    if (!total || !total->is_number()) throw FormatError("upload status.totalChunks: not a number");
    // A missing list means that nothing has arrived. Order and duplicates are kept as sent, so a
    // caller that counts chunks must deduplicate first.
    if (const Json* received = json::field(j, "receivedChunks")) {
        if (!received->is_array()) throw FormatError("upload status.receivedChunks: not a list");
        for (const Json& n : *received) {
            if (!n.is_number()) throw FormatError("upload status.receivedChunks: not a number");
            const std::optional<std::int64_t> index = json::asTruncatedInt(n);
            if (!index) throw FormatError("upload status.receivedChunks: not a 64-bit count");
            status.receivedChunks.push_back(*index);
        }
    }
    return status;
}

QCoro::Task<UploadInit> UploadApi::createUpload(QString mime, QString name, std::int64_t size, std::optional<QString> roomId,
                                                bool forMail) {
    // The local shared_ptr keeps the client alive across the await, even if this UploadApi is
    // destroyed meanwhile. The parameters are taken by value for the same reason.
    auto client = client_;
    std::optional<Json> body = createBody(mime, name, size, roomId, forMail);
    const Json answer = co_await client->post(QStringLiteral("/api/files"), std::move(body));
    co_return initFromJson(answer);
}

QCoro::Task<UploadStatus> UploadApi::uploadStatus(QString fileId) {
    auto client = client_;
    const QString path = filePath(fileId) + QStringLiteral("/status");
    const Json answer = co_await client->get(path);
    co_return statusFromJson(answer);
}

QCoro::Task<void> UploadApi::putChunk(QString fileId, std::int64_t index, QByteArray bytes) {
    auto client = client_;
    const QString path = filePath(fileId) + QStringLiteral("/chunks/") + QString::number(index);
    co_await client->putBytes(path, std::move(bytes));
}

QCoro::Task<ChatFile> UploadApi::completeUpload(QString fileId) {
    auto client = client_;
    const QString path = filePath(fileId) + QStringLiteral("/complete");
    const Json answer = co_await client->post(path);
    co_return ChatFile::fromJson(answer);
}

QByteArray readUploadChunk(const QString& path, std::int64_t index, std::int64_t size) {
    const std::int64_t offset = index * kUploadChunkBytes;
    // With size 20,000,000, index 2 starts at 16,777,216 and gets 3,222,784 bytes; index 3 starts
    // past the end, and the negative rest is clamped to 0.
    const std::int64_t length = std::clamp<std::int64_t>(size - offset, 0, kUploadChunkBytes);
    QFile file(path);
    // Opened before the length is looked at, so an unreadable file throws even where the chunk
    // would be empty.
    if (!file.open(QIODevice::ReadOnly)) throw UploadFileError(QStringLiteral("파일을 읽을 수 없습니다"));
    if (length == 0) return {};
    if (!file.seek(offset)) throw UploadFileError(QStringLiteral("파일이 바뀌었습니다"));
    QByteArray bytes = file.read(length);
    // A short read means the file shrank after size was measured; sending it would store a
    // truncated chunk.
    if (bytes.size() < length) throw UploadFileError(QStringLiteral("파일이 바뀌었습니다"));
    return bytes;
}

QString mimeTypeForName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return QStringLiteral("application/octet-stream");
    // The dot stays in the extension, as in the table: "photo.JPG" gives ".jpg" and matches,
    // "a.tar.gz" gives ".gz" and falls through.
    const QString ext = name.mid(dot).toLower();
    static const std::pair<const char*, const char*> kTypes[] = {
        {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".png", "image/png"},       {".gif", "image/gif"},
        {".webp", "image/webp"}, {".bmp", "image/bmp"},  {".pdf", "application/pdf"}, {".txt", "text/plain"},
        {".zip", "application/zip"},
    };
    for (const auto& [e, type] : kTypes)
        if (ext == QLatin1String(e)) return QString::fromLatin1(type);
    return QStringLiteral("application/octet-stream");
}

}  // namespace kesto

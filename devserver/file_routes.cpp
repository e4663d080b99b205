/*
 * Serves uploads in chunks, downloads, thumbnails and a room's paged file list for the demo
 * server. A POST declares an upload, PUTs fill it chunk by chunk, and the complete call turns it
 * into a stored file under the same id, which the download routes then serve. Uploads and stored
 * files sit in two maps that the handlers share through the DevFiles object, while room membership
 * is looked up in the chat part on each request. A stored file may have a size but no content; its
 * body is then generated while it is being sent.
 */
#include "file_routes.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QHttpServer>
#include <QJsonArray>
#include <QPointer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <algorithm>

#include "chat_routes.h"
#include "dev_server.h"

namespace kesto::dev {

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

// Writes a file's body as the socket drains, so that a big file never sits in memory; with a
// cut it stops early and drops the connection.
class BodyPump : public QObject {
public:
    // The file is taken by value, so a running transfer does not depend on its entry in files_.
    // The socket is the parent, so a connection that is destroyed midway takes the pump with it.
    // The caller makes the first pump() call; bytesWritten triggers the later ones.
    BodyPump(QTcpSocket* socket, DevFile file, qint64 length, std::optional<qint64> cut)
        : QObject(socket), socket_(socket), file_(std::move(file)), length_(length), cut_(cut) {
        connect(socket, &QTcpSocket::bytesWritten, this, &BodyPump::pump);
    }
    void pump() {
        constexpr qint64 kChunk = 64 * 1024;
        // A cut beyond the length is capped here. With a cut of 100000 and a length of 200000 the
        // loop sends 65536 bytes, then 34464, and stops.
        const qint64 end = cut_ ? std::min(*cut_, length_) : length_;
        // Queues more only while under 256 KiB is waiting, so at most about 320 KiB of body is
        // buffered; the next bytesWritten resumes at offset_.
        while (offset_ < end && socket_->bytesToWrite() < 4 * kChunk) {
            const qint64 n = std::min(kChunk, end - offset_);
            QByteArray chunk;
            if (!file_.content.isEmpty()) {
                chunk = file_.content.mid(offset_, n);
            } else {
                chunk.resize(n);
                // The byte depends only on its absolute offset, so the generated body is the same
                // however it is split into chunks.
                for (qint64 i = 0; i < n; ++i) chunk[i] = DevFiles::patternByte(offset_ + i);
            }
            socket_->write(chunk);
            offset_ += n;
        }
        if (offset_ < end) return;
        // deleteLater() takes effect only back in the event loop, so the signal is disconnected
        // first to keep the draining of the last bytes from entering pump() again. A zero-length
        // file gets here on the first call.
        disconnect(socket_, &QTcpSocket::bytesWritten, this, &BodyPump::pump);
        // disconnectFromHost() lets the queued bytes go out before closing, so the client receives
        // the bytes up to the cut and then loses the connection.
        if (cut_) socket_->disconnectFromHost();
        deleteLater();
    }

private:
    QTcpSocket* socket_;
    DevFile file_;
    // The body length promised in Content-Length; it can differ from file_.size when the file sets
    // servedBytes.
    qint64 length_;
    std::optional<qint64> cut_;
    // Bytes handed to the socket so far, not bytes the client has received.
    qint64 offset_ = 0;
};

QHttpServerResponse notFound() {
    return DevServer::error(Status::NotFound, QStringLiteral("not_found"), QStringLiteral("파일을 찾을 수 없습니다"));
}
QHttpServerResponse expired() {
    return DevServer::error(Status::Gone, QStringLiteral("file_expired"), QStringLiteral("파일 보관 기간이 끝났습니다"));
}

// Either the flag or a past date is enough, so a file also expires by itself while the server
// runs.
bool isExpired(const DevFile& f) { return f.expired || (f.expiresAt && *f.expiresAt < QDateTime::currentDateTimeUtc()); }

// A resource that cannot be opened gives an empty array, the same as a file without content.
QByteArray resourceBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// The handlers registered here keep `this`, so the object must live as long as requests can reach
// them. The chat part is not touched until a request or seedDemoFiles() needs it.
DevFiles::DevFiles(DevServer& server) : server_(server) {
    addRoutes();
    addUploadRoutes();
}

// Returns a pointer into uploads_, or null for an unknown id.
DevUpload* DevFiles::upload(const QString& id) {
    auto it = uploads_.find(id);
    return it == uploads_.end() ? nullptr : &it->second;
}

namespace {

QHttpServerResponse badRequest(const QString& message) {
    return DevServer::error(Status::BadRequest, QStringLiteral("bad_request"), message);
}

QHttpServerResponse alreadyComplete() {
    return DevServer::error(Status::Conflict, QStringLiteral("already_complete"), QStringLiteral("이미 올린 파일입니다"));
}

// A PNG of at most 320 pixels a side, or nothing when the bytes are not a picture.
QByteArray thumbnailOf(const QByteArray& bytes) {
    QImage image;
    if (bytes.isEmpty() || !image.loadFromData(bytes)) return {};
    // Shrinks only: 4000x3000 becomes 320x240, while 200x100 keeps its size.
    if (image.width() > 320 || image.height() > 320) image = image.scaled(320, 320, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

}  // namespace

void DevFiles::addUploadRoutes() {
    QHttpServer& http = server_.http();
    server_.addAuthorizedRoute(QStringLiteral("/api/files"), Method::Post, [this](const QHttpServerRequest& request, const AccessClaims& claims) {
        const QJsonDocument doc = QJsonDocument::fromJson(request.body());
        const QJsonObject body = doc.object();
        const QJsonValue size = body.value(QStringLiteral("size"));
        if (!doc.isObject() || !body.value(QStringLiteral("name")).isString() || !size.isDouble() || size.toDouble() < 0 ||
            !body.value(QStringLiteral("mime")).isString())
            return badRequest(QStringLiteral("올릴 파일의 정보가 올바르지 않습니다"));
        DevUpload u;
        u.id = QStringLiteral("up-") + QString::number(nextUpload_++);
        u.ownerId = claims.userId;
        // A roomId that is absent or not a string leaves the upload without a room, and the
        // membership check below is skipped.
        if (body.value(QStringLiteral("roomId")).isString()) u.roomId = body.value(QStringLiteral("roomId")).toString();
        u.forMail = body.value(QStringLiteral("purpose")).toString() == QLatin1String("mail");
        u.name = body.value(QStringLiteral("name")).toString();
        u.size = qint64(size.toDouble());
        u.mime = body.value(QStringLiteral("mime")).toString();
        // Rounds up: two full chunks plus 10 bytes make 3 chunks, and an empty file makes 0, so it
        // can be completed at once. extraChunk_ adds one more, for which the PUT route expects an
        // empty body.
        u.totalChunks = (u.size + kChunkBytes - 1) / kChunkBytes + (extraChunk_ ? 1 : 0);
        if (u.roomId) {
            DevRoom* room = server_.chat().room(*u.roomId);
            if (!room || !room->members.contains(claims.userId))
                return DevServer::error(Status::NotFound, QStringLiteral("not_found"), QStringLiteral("대화방을 찾을 수 없습니다"));
        }
        const QJsonObject answer{{QStringLiteral("fileId"), u.id},
                                 {QStringLiteral("chunkSize"), 1048576},  // never what the client uses
                                 {QStringLiteral("totalChunks"), u.totalChunks}};
        // Stored only after the room check, so a refused request leaves no upload behind, though
        // its number is used up. The answer is built earlier because `u` is moved from here.
        uploads_[u.id] = std::move(u);
        return QHttpServerResponse(answer);
    });
    // Shared gate of the upload routes that take an id, whose captured arguments an
    // AuthorizedHandler has no place for. It returns the refusal to send, or nothing with `out`
    // set. Someone else's upload gets the same 404 as an unknown id.
    auto owned = [this](const QString& id, const QHttpServerRequest& request, DevUpload*& out) -> std::optional<QHttpServerResponse> {
        const auto claims = server_.auth().verify(request.value("Authorization"));
        if (!claims) return DevServer::invalidToken();
        out = upload(id);
        if (!out || out->ownerId != claims->userId) return notFound();
        return std::nullopt;
    };
    http.route(QStringLiteral("/api/files/<arg>/status"), Method::Get, [owned](const QString& id, const QHttpServerRequest& request) {
        DevUpload* u = nullptr;
        // The response type can only be moved, hence the std::move out of the optional.
        if (auto refused = owned(id, request, u)) return std::move(*refused);
        if (u->completed) return alreadyComplete();
        QJsonArray received;
        // Lets a client that was interrupted send just the chunks that are not listed.
        for (qint64 j : u->received) received.append(j);
        return QHttpServerResponse(QJsonObject{{QStringLiteral("receivedChunks"), received}, {QStringLiteral("totalChunks"), u->totalChunks}});
    });
    http.route(QStringLiteral("/api/files/<arg>/chunks/<arg>"), Method::Put,
               [owned](const QString& id, qint64 index, const QHttpServerRequest& request) {
                   DevUpload* u = nullptr;
                   if (auto refused = owned(id, request, u)) return std::move(*refused);
                   if (u->completed) return alreadyComplete();
                   if (index < 0 || index >= u->totalChunks) return badRequest(QStringLiteral("조각 번호가 올바르지 않습니다"));
                   // Each chunk must have its exact length: for two full chunks plus 10 bytes,
                   // index 2 expects 10. The clamp turns the negative remainder of an extra chunk
                   // into 0.
                   const qint64 expected = std::clamp<qint64>(u->size - index * kChunkBytes, 0, kChunkBytes);
                   const QByteArray body = request.body();
                   if (body.size() != expected) return badRequest(QStringLiteral("조각의 길이가 올바르지 않습니다"));
                   u->received.insert(index);
                   // Above kKeptBytes only the index is remembered and the bytes are dropped.
                   // Sending a kept chunk again replaces its bytes.
                   if (u->size <= kKeptBytes) u->chunks[index] = body;
                   return QHttpServerResponse(QJsonObject{{QStringLiteral("ok"), true}});
               });
    http.route(QStringLiteral("/api/files/<arg>/complete"), Method::Post,
               [this, owned](const QString& id, const QHttpServerRequest& request) {
                   DevUpload* u = nullptr;
                   if (auto refused = owned(id, request, u)) return std::move(*refused);
                   if (u->completed) return alreadyComplete();
                   if (qint64(u->received.size()) < u->totalChunks)
                       return DevServer::error(Status::Conflict, QStringLiteral("incomplete"), QStringLiteral("아직 다 올리지 않았습니다"));
                   DevFile f;
                   f.id = u->id;
                   f.name = u->name;
                   f.mime = u->mime;
                   if (u->size <= kKeptBytes) {
                       // Joining relies on `chunks` iterating by index, since chunks may arrive in
                       // any order.
                       for (const auto& [j, bytes] : u->chunks) f.content += bytes;
                       if (u->mime.startsWith(QLatin1String("image/"))) f.thumbnail = thumbnailOf(f.content);
                   }
                   // Needed for uploads whose bytes were not kept: with empty content, add()
                   // leaves this size alone and downloads send generated bytes of that length.
                   f.size = u->size;
                   // The upload stays in uploads_ so that later calls on it answer 409 rather than
                   // 404; only its chunk bytes are released.
                   u->completed = true;
                   u->chunks.clear();
                   const DevFile& stored = add(f);
                   return QHttpServerResponse(fileJson(stored));
               });
}

// Content, when present, decides the size over whatever the caller set. A file with the same id is
// replaced, and the returned reference is to the stored entry, not the argument.
DevFile& DevFiles::add(DevFile file) {
    if (!file.content.isEmpty()) file.size = file.content.size();
    // Every stored file has a keeping date; an expired one lies in the past.
    if (!file.expiresAt)
        file.expiresAt = QDateTime::currentDateTimeUtc().addDays(file.expired ? -1 : 30);
    const QString id = file.id;
    return files_[id] = std::move(file);
}

DevFile* DevFiles::file(const QString& id) {
    auto it = files_.find(id);
    return it == files_.end() ? nullptr : &it->second;
}

QJsonObject DevFiles::fileJson(const DevFile& f) const {
    return QJsonObject{{QStringLiteral("id"), f.id},
                       {QStringLiteral("name"), f.name},
                       {QStringLiteral("size"), f.size},
                       {QStringLiteral("mime"), f.mime},
                       {QStringLiteral("hasThumbnail"), f.hasThumbnail()},
                       {QStringLiteral("expiresAt"), f.expiresAt ? QJsonValue(f.expiresAt->toUTC().toString(Qt::ISODateWithMs))
                                                                 : QJsonValue(QJsonValue::Null)},
                       {QStringLiteral("expired"), f.expired}};
}

void DevFiles::postFileMessage(const QString& senderId, const QString& roomId, const QString& fileId, const QString& kind) {
    server_.chat().post(senderId, roomId, QStringLiteral("file-") + fileId, kind, std::nullopt, std::nullopt, {}, fileId);
}

void DevFiles::addRoutes() {
    QHttpServer& http = server_.http();
    // Takes the responder itself instead of returning a response, because the body is written over
    // time by BodyPump. Refusals are checked in order: token 401, unknown id 404, expired 410.
    http.route(QStringLiteral("/api/files/<arg>"), Method::Get,
               [this](const QString& id, const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                   if (!server_.auth().verify(request.value("Authorization")))
                       return DevServer::invalidToken().write(std::move(responder));
                   DevFile* f = file(id);
                   if (!f) return notFound().write(std::move(responder));
                   if (isExpired(*f)) return expired().write(std::move(responder));
                   ++downloadsStarted_;
                   const qint64 length = f->servedBytes.value_or(f->size);
                   std::optional<qint64> cut;
                   if (auto it = cuts_.find(id); it != cuts_.end()) {
                       cut = it->second;
                       // A cut works once and is used up only by a download that really starts, so
                       // the client's next try gets the whole file.
                       cuts_.erase(it);
                   }
                   responder.writeStatusLine();
                   responder.writeHeader("Content-Type", f->mime.toUtf8());
                   // Promises the full length even when a cut is set, which is how the client can
                   // tell that the body is short.
                   responder.writeHeader("Content-Length", QByteArray::number(length));
                   responder.writeHeader("Cache-Control", "no-store");
                   QTcpSocket* socket = responder.socket();
                   // The blank line that ends the headers; it must follow the last header and come
                   // before the first body byte.
                   socket->write("\r\n");
                   (new BodyPump(socket, *f, length, cut))->pump();
               });
    http.route(QStringLiteral("/api/files/<arg>/thumbnail"), Method::Get,
               [this](const QString& id, const QHttpServerRequest& request) {
                   if (!server_.auth().verify(request.value("Authorization"))) return DevServer::invalidToken();
                   DevFile* f = file(id);
                   // Tested before expiry, so an expired file without a thumbnail answers 404, not
                   // 410.
                   if (!f || !f->hasThumbnail()) return notFound();
                   if (isExpired(*f)) return expired();
                   return QHttpServerResponse("image/png", f->thumbnail);
               });
    http.route(QStringLiteral("/api/rooms/<arg>/files"), Method::Get,
               [this](const QString& roomId, const QHttpServerRequest& request) {
                   const auto claims = server_.auth().verify(request.value("Authorization"));
                   if (!claims) return DevServer::invalidToken();
                   DevRoom* room = server_.chat().room(roomId);
                   if (!room || !room->members.contains(claims->userId))
                       return DevServer::error(Status::NotFound, QStringLiteral("not_found"), QStringLiteral("대화방을 찾을 수 없습니다"));
                   const QUrlQuery q(request.url());
                   const QString beforeText = q.queryItemValue(QStringLiteral("before"));
                   // `before` is exclusive: passing the seq of the last item received gives the
                   // next older page. Without it the list starts at the newest message.
                   const qint64 before = beforeText.isEmpty() ? std::numeric_limits<qint64>::max() : beforeText.toLongLong();
                   // A missing or unreadable limit reads as 0 and becomes 1; 500 becomes 100.
                   const int limit = std::clamp(q.queryItemValue(QStringLiteral("limit")).toInt(), 1, 100);
                   QJsonArray items;
                   bool more = false;
                   for (auto it = room->messages.rbegin(); it != room->messages.rend(); ++it) {
                       if (it->seq >= before || it->deleted || !it->fileId) continue;
                       // Checked after the filter, so hasMore is true only if another matching
                       // message exists. With 5 file messages and a limit of 2, the third one
                       // found sets it.
                       if (items.size() == limit) {
                           more = true;
                           break;
                       }
                       QJsonObject m = server_.chat().messageJson(*room, *it);
                       // Expired files are listed too; a message whose file is unknown goes out
                       // without the "file" object.
                       if (const DevFile* f = file(*it->fileId)) m.insert(QStringLiteral("file"), fileJson(*f));
                       items.append(m);
                   }
                   return QHttpServerResponse(QJsonObject{{QStringLiteral("files"), items}, {QStringLiteral("hasMore"), more}});
               });
}

// Needs the chat part to exist already, since the files are also posted as messages.
void DevFiles::seedDemoFiles() {
    DevFile photo;
    photo.id = QStringLiteral("f-photo-1");
    photo.name = QStringLiteral("워크숍 사진.jpg");
    photo.mime = QStringLiteral("image/jpeg");
    photo.content = resourceBytes(QStringLiteral(":/devserver/files/photo.jpg"));
    photo.thumbnail = resourceBytes(QStringLiteral(":/devserver/files/photo_thumb.png"));
    add(photo);

    DevFile pdf;
    pdf.id = QStringLiteral("f-pdf-1");
    pdf.name = QStringLiteral("3분기 실적 보고서.pdf");
    pdf.mime = QStringLiteral("application/pdf");
    pdf.content = resourceBytes(QStringLiteral(":/devserver/files/report.pdf"));
    add(pdf);

    DevFile exe;
    exe.id = QStringLiteral("f-setup-1");
    exe.name = QStringLiteral("setup.exe");
    // No content is set, so the size is given by hand: 2109497 bytes, sent as 32 generated chunks
    // of 64 KiB and a last one of 12345.
    exe.size = 2 * 1024 * 1024 + 12345;
    exe.mime = QStringLiteral("application/vnd.microsoft.portable-executable");
    add(exe);

    DevFile old;
    old.id = QStringLiteral("f-old-1");
    old.name = QStringLiteral("작년 예산안.xlsx");
    old.size = 48213;
    old.mime = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    // Makes add() set a date one day in the past, so downloading this file answers 410.
    old.expired = true;
    add(old);

    for (const QString& room : {QStringLiteral("r-all"), QStringLiteral("r-dm-u001-u002")}) {
        // A data file may lack these rooms; the files stay stored, just without messages there.
        if (!server_.chat().room(room)) continue;
        postFileMessage(QStringLiteral("u002"), room, old.id, QStringLiteral("file"));
        postFileMessage(QStringLiteral("u002"), room, pdf.id, QStringLiteral("file"));
        postFileMessage(QStringLiteral("u003"), room, exe.id, QStringLiteral("file"));
        postFileMessage(QStringLiteral("u002"), room, photo.id, QStringLiteral("image"));
    }
}

}  // namespace kesto::dev

/*
 * Runs the local HTTP and websocket server that the route classes attach to. Each request first
 * meets a catch-all rule that records it and lets a planned fault answer in place of the route;
 * otherwise the matching route runs, and a pass-through fault may only delay its answer. Both ways
 * end in one respond step that writes now or later. Starting loads the data, registers routes,
 * opens the preset device sessions, sets up TLS and listens last. Faults are queued per path and
 * used from the front.
 */
#include "dev_server.h"

#include "approval_routes.h"
#include "chat_routes.h"
#include "notice_routes.h"
#include "file_routes.h"
#include "intranet_routes.h"
#include "mail_routes.h"
#include "frame_routes.h"
#include "connection_routes.h"
#include "people_routes.h"
#include "calendar_routes.h"
#include "room_routes.h"
#include "update_routes.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerRouterRule>
#include <QPointer>
#include <utility>
#include <QTimer>
#include <QSslServer>
#include <QTcpServer>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

namespace kesto::dev {

namespace {

// Copies the bytes by length, since a memory BIO's data is not null-terminated; the copy stays
// valid after the BIO is freed.
QByteArray bioText(BIO* bio) {
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(n));
}

QByteArray methodName(QHttpServerRequest::Method m) {
    using M = QHttpServerRequest::Method;
    switch (m) {
    case M::Get: return "GET";
    case M::Put: return "PUT";
    case M::Delete: return "DELETE";
    case M::Post: return "POST";
    case M::Head: return "HEAD";
    case M::Options: return "OPTIONS";
    case M::Patch: return "PATCH";
    case M::Connect: return "CONNECT";
    case M::Trace: return "TRACE";
    default: return "UNKNOWN";
    }
}

// The first rule of the router: sees (and records) every request, and takes the ones that a
// fault answers.
class FaultRule : public QHttpServerRouterRule {
public:
    FaultRule(DevServer* server, const QString& pattern, RouterHandler handler)
        : QHttpServerRouterRule(pattern, std::move(handler)), server_(server) {}

protected:
    // Recording happens here because the router tries this rule before the others. Returning false
    // then sends the request on to the ordinary routes, so the catch-all pattern takes over only
    // when a fault is to answer.
    bool matches(const QHttpServerRequest& request, QRegularExpressionMatch* match) const override {
        server_->recordRequest(request);
        if (!server_->hasAnsweringFault(request.url().path())) return false;
        return QHttpServerRouterRule::matches(request, match);
    }

private:
    DevServer* server_;
};

}  // namespace

Fault Fault::invalidToken(int times) {
    return Fault{.status = 401, .body = R"({"error":"invalid_token","message":"인증이 만료되었습니다"})", .times = times};
}

Fault Fault::serverError(int status) { return Fault{.status = status}; }

// Needs no status or body, because answerFault aborts the socket before it would build a response.
Fault Fault::cutConnection(int times) { return Fault{.times = times, .dropConnection = true}; }

Fault Fault::htmlPage(int status) {
    return Fault{.status = status,
                 .body = "<!DOCTYPE html><html><head><title>Bad Gateway</title></head><body><h1>502 Bad Gateway</h1></body></html>",
                 .contentType = "text/html; charset=utf-8"};
}

Fault Fault::notJson(int status) { return Fault{.status = status, .body = "ok, but not JSON", .contentType = "text/plain"}; }

Fault Fault::intranetUnavailable() {
    return Fault{.status = 503, .body = R"({"error":"intranet_unavailable","message":"intranet unreachable"})"};
}

// With passThrough set, the route's own handler still runs and its real answer is sent; only the
// sending is held back.
Fault Fault::slow(std::chrono::milliseconds delay) { return Fault{.delay = delay, .passThrough = true}; }

// Makes a fresh P-256 key and a certificate signed with that same key, then hands both to Qt as
// PEM text. No authority vouches for it, so a client has to be told to accept this certificate.
TlsIdentity TlsIdentity::generate(int days) {
    EVP_PKEY* pkey = EVP_EC_gen("P-256");
    X509* x = X509_new();
    // The field counts from zero, so 2 means X.509 version 3, the version that allows the
    // extension added below.
    X509_set_version(x, 2);
    // The mask keeps the low 31 bits, so the serial number is never negative and fits a 32-bit
    // long.
    ASN1_INTEGER_set(X509_get_serialNumber(x), long(QDateTime::currentSecsSinceEpoch() & 0x7fffffff));
    // Validity begins an hour in the past, so a peer whose clock runs slightly behind does not see
    // a certificate that is not valid yet.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), long(days) * 24 * 3600);
    X509_set_pubkey(x, pkey);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    X509_set_issuer_name(x, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1")) {
        // X509_add_ext stores a copy, so the extension made here still has to be freed.
        X509_add_ext(x, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // The signature covers everything set above, so a field changed after this line would make it
    // invalid.
    X509_sign(x, pkey, EVP_sha256());
    BIO* cb = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(cb, x);
    BIO* kb = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(kb, pkey, nullptr, nullptr, 0, nullptr, nullptr);
    TlsIdentity id{QSslCertificate(bioText(cb)), QSslKey(bioText(kb), QSsl::Ec)};
    BIO_free(cb);
    BIO_free(kb);
    X509_free(x);
    EVP_PKEY_free(pkey);
    return id;
}

DevServer::DevServer(QObject* parent) : QObject(parent) {}

DevServer::~DevServer() {
    // The sockets are children that outlive the members: their last signals must not reach us.
    for (QWebSocket* s : std::exchange(sockets_, {})) {
        // Disconnecting comes before abort(), because abort() can emit disconnected, and that
        // handler would touch sockets_ and schedule another deletion.
        s->disconnect(this);
        s->abort();
    }
}

// The code and message are inserted last, so they replace entries of the same name in `extra`.
QHttpServerResponse DevServer::error(QHttpServerResponse::StatusCode status, const QString& code, const QString& message,
                                     QJsonObject extra) {
    extra.insert(QStringLiteral("error"), code);
    extra.insert(QStringLiteral("message"), message);
    return QHttpServerResponse(extra, status);
}

QHttpServerResponse DevServer::invalidToken() {
    return error(QHttpServerResponse::StatusCode::Unauthorized, QStringLiteral("invalid_token"),
                 QStringLiteral("인증이 만료되었습니다"));
}

// Gives a usable address only after start() has succeeded, since the port and scheme are set
// there.
QString DevServer::baseUrl() const {
    return QStringLiteral("%1://127.0.0.1:%2/").arg(tlsOn_ ? QStringLiteral("https") : QStringLiteral("http")).arg(port_);
}

// Returns false when listening fails, but lets the exception from an unreadable or malformed data
// file through. With port 0 in the options the system picks a free port, and port_ then holds the
// real one.
bool DevServer::start(const Options& options) {
    data_ = options.dataFile.isEmpty() ? DemoData::builtIn() : DemoData::load(options.dataFile);
    addRoutes();
    // The demo people already signed in elsewhere.
    for (const DemoUser& user : data_.users)
        for (const auto& v : user.otherDevices) {
            const QJsonObject d = v.toObject();
            const QString id = d.value(QStringLiteral("id")).toString();
            auth_.startSession(DeviceSession{user.id(), id, d.value(QStringLiteral("kind")).toString(),
                                             d.value(QStringLiteral("name")).toString(), d.value(QStringLiteral("platform")).toString()});
            const QDateTime seen = QDateTime::fromString(d.value(QStringLiteral("lastSeenAt")).toString(), Qt::ISODate);
            // A missing or unreadable time leaves the session with whatever startSession gave it.
            if (seen.isValid()) auth_.setLastSeen(user.id(), id, seen);
        }
    tlsOn_ = options.tls;
    if (tlsOn_) {
        tls_ = TlsIdentity::generate();
        // Has to come before listen(), which decides from this setup whether the port speaks TLS.
        http_.sslSetup(tls_.certificate, tls_.key);
    }
    port_ = http_.listen(QHostAddress::LocalHost, options.port);
    return port_ != 0;
}

void DevServer::addRoutes() {
    // First of all rules: every request passes it.
    http_.route<FaultRule>(this, QStringLiteral(".*"), [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        answerFault(request, std::move(responder));
    });
    addRoute(QStringLiteral("/api/health"), QHttpServerRequest::Method::Get, [](const QHttpServerRequest&) {
        return QHttpServerResponse(QJsonObject{{QStringLiteral("ok"), true}});
    });
    addAuthRoutes(*this);
    addAccountRoutes(*this);
    people_ = std::make_unique<DevPeople>(*this);
    addRoomRoutes(*this);  // before the chat routes' "/api/rooms/<id>"
    chat_ = std::make_unique<DevChat>(*this);
    frameData_ = std::make_unique<DevFrameData>(*this);
    connections_ = std::make_unique<DevConnections>(*this);
    files_ = std::make_unique<DevFiles>(*this);
    intranetFiles_ = std::make_unique<DevIntranetFiles>(*this);
    mailAttachments_ = std::make_unique<DevMailAttachments>(*this);
    mail_ = std::make_unique<DevMailData>(*this);
    new DevUpdates(*this);  // a child of the server; DevUpdates::of finds it
    notices_ = std::make_unique<DevNotices>(*this);
    approvals_ = std::make_unique<DevApprovals>(*this);
    calendar_ = std::make_unique<DevCalendar>(*this);
    // Qt 6.4 upgrades a websocket only when a route also handles the path.
    http_.route(QStringLiteral("/ws"), [](const QHttpServerRequest&, QHttpServerResponder&&) {});
    connect(&http_, &QAbstractHttpServer::newWebSocketConnection, this, &DevServer::acceptSockets);
    http_.afterRequest([](QHttpServerResponse&& r) {
        r.setHeader("Cache-Control", "no-store");
        return std::move(r);
    });
}

// The handler runs before the delay is looked up, so its effects on the server are already in
// place while the client still waits. Pass-through faults are looked up under the path the route
// was registered with, whereas answering faults go by the path of the request; for a route with a
// placeholder these differ.
void DevServer::addRoute(const QString& path, QHttpServerRequest::Method method, Handler handler) {
    http_.route(path, method, [this, path, handler = std::move(handler)](const QHttpServerRequest& request,
                                                                          QHttpServerResponder&& responder) {
        QHttpServerResponse response = handler(request);
        const auto late = takeFault(path, true);
        respond(std::move(responder), std::move(response), late ? late->delay : std::chrono::milliseconds(0));
    });
}

void DevServer::addAuthorizedRoute(const QString& path, QHttpServerRequest::Method method, AuthorizedHandler handler) {
    addRoute(path, method, [this, handler = std::move(handler)](const QHttpServerRequest& request) {
        // Runs ahead of the token check so that an expired guest's sessions are ended before this
        // very request is verified.
        removeExpiredGuests();
        const auto claims = auth_.verify(request.value("Authorization"));
        if (!claims) return invalidToken();
        return handler(request, *claims);
    });
}

IssuedTokens DevServer::issueTokens(const QString& userId, const QString& deviceId) { return auth_.issue(userId, deviceId); }

QJsonObject DevServer::loginResult(const DemoUser& user, const IssuedTokens& tokens) const {
    return QJsonObject{{QStringLiteral("accessToken"), tokens.accessToken},
                       {QStringLiteral("refreshToken"), tokens.refreshToken},
                       {QStringLiteral("mustChangePassword"), user.mustChangePassword},
                       {QStringLiteral("user"), user.profile}};
}

// Deletes guests whose time is up, ending their sessions first. A guest with a missing or
// unreadable expiry counts as expired, as does one expiring exactly now. Erasing shifts the
// vector, so DemoUser pointers must not be held across this call.
void DevServer::removeExpiredGuests() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::erase_if(data_.users, [&](const DemoUser& u) {
        if (!u.guest) return false;
        const QDateTime expiry =
            QDateTime::fromString(u.profile.value(QStringLiteral("guestExpiresAt")).toString(), Qt::ISODate);
        if (expiry.isValid() && expiry > now) return false;
        auth_.endUserSessions(u.id());
        return true;
    });
}

// Replaces the whole queue of the path, while appendFault puts the new fault behind those still
// waiting.
void DevServer::injectFault(const QString& path, Fault fault) { faults_[path] = {std::move(fault)}; }

void DevServer::appendFault(const QString& path, Fault fault) { faults_[path].push_back(std::move(fault)); }

// Counts exact path matches among the records still held, so requests already pushed out by the
// limit are not included.
int DevServer::requestCount(const QString& path) const {
    return int(std::count_if(requests_.begin(), requests_.end(), [&](const RecordedRequest& r) { return r.path == path; }));
}

// Searches from the newest record back. The pointer goes into the request log, so use it before
// further requests arrive.
const RecordedRequest* DevServer::lastRequestTo(const QString& path) const {
    auto it = std::find_if(requests_.rbegin(), requests_.rend(), [&](const RecordedRequest& r) { return r.path == path; });
    return it == requests_.rend() ? nullptr : &*it;
}

// Drops the oldest record once the limit is reached. The path is stored twice, decoded and fully
// encoded: a request for "/a%20b" is found under "/a b", while the last field keeps "/a%20b".
void DevServer::recordRequest(const QHttpServerRequest& request) {
    if (requests_.size() >= kRecordLimit) requests_.pop_front();
    requests_.push_back(RecordedRequest{methodName(request.method()), request.url().path(),
                                        request.url().query(QUrl::FullyEncoded), request.value("Authorization"),
                                        request.value("Content-Type"), request.body(), request.url().path(QUrl::FullyEncoded)});
}

// Only looks and uses nothing up, so matching a rule does not spend a fault. Its conditions must
// agree with takeFault(path, false), which answerFault relies on. Only the front entry counts: a
// pass-through fault there hides an answering one behind it.
bool DevServer::hasAnsweringFault(const QString& path) const {
    auto it = faults_.find(path);
    return it != faults_.end() && !it->second.empty() && !it->second.front().passThrough && it->second.front().times != 0;
}

// Hands out the front fault if it is of the wanted kind and has uses left. With times = 2 the
// first call leaves 1, the second reaches 0 and removes the entry, and the third sees the next
// fault in the queue. A negative count is never lowered, so that fault lasts until injectFault
// replaces it.
std::optional<Fault> DevServer::takeFault(const QString& path, bool passThrough) {
    auto it = faults_.find(path);
    if (it == faults_.end() || it->second.empty()) return std::nullopt;
    Fault& front = it->second.front();
    if (front.passThrough != passThrough || front.times == 0) return std::nullopt;
    // Copied before the count drops, because pop_front() destroys what `front` refers to.
    Fault fault = front;
    if (front.times > 0 && --front.times == 0) {
        it->second.pop_front();
        if (it->second.empty()) faults_.erase(it);
    }
    return fault;
}

void DevServer::answerFault(const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    const auto fault = takeFault(request.url().path(), false);
    if (!fault) {  // cannot happen: the rule only matches while the fault lasts
        QHttpServerResponse(QHttpServerResponse::StatusCode::InternalServerError).write(std::move(responder));
        return;
    }
    if (fault->dropConnection) {
        // abort() closes the connection at once, so the client gets no status line at all.
        if (QTcpSocket* socket = responder.socket()) socket->abort();
        return;
    }
    QHttpServerResponse response(fault->contentType, fault->body, QHttpServerResponse::StatusCode(fault->status));
    for (const auto& [name, value] : fault->headers) response.setHeader(name, value);
    respond(std::move(responder), std::move(response), fault->delay);
}

// Writes immediately for a zero or negative delay; otherwise the responder and response are parked
// until the timer fires.
void DevServer::respond(QHttpServerResponder&& responder, QHttpServerResponse&& response, std::chrono::milliseconds delay) {
    if (delay.count() <= 0) {
        response.write(std::move(responder));
        return;
    }
    // A client that gave up meanwhile took its socket with it: then nothing is written.
    QPointer<QTcpSocket> socket = responder.socket();
    // Both objects can only be moved, so a shared pointer holds them and lets the timer's lambda
    // stay copyable.
    auto later = std::make_shared<std::pair<QHttpServerResponder, QHttpServerResponse>>(std::move(responder), std::move(response));
    // With the server as context object, the timer does not fire once the server is gone.
    QTimer::singleShot(delay, this, [this, socket, later] {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            later->second.write(std::move(later->first));
        else
            ++abandoned_;
    });
}

void DevServer::acceptSockets() {
    // Loops because more than one connection may be waiting by the time the signal is handled.
    while (http_.hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> ws = http_.nextPendingWebSocketConnection();
        if (!ws) break;
        QWebSocket* raw = ws.release();
        // release() gave up the unique_ptr's ownership, so from here the server owns the socket as
        // its parent.
        raw->setParent(this);
        sockets_.push_back(raw);
        connect(raw, &QWebSocket::disconnected, this, [this, raw] {
            std::erase(sockets_, raw);
            // The socket is still emitting its signal at this point, so deletion waits for the
            // event loop.
            raw->deleteLater();
        });
        // Emitted last, so listeners get a socket that is already owned, listed and wired for
        // cleanup.
        emit socketConnected(raw);
    }
}

}  // namespace kesto::dev

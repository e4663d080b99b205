#pragma once

// The fake company server: REST under "/api/", the websocket at "/ws" on the same port,
// plain HTTP or HTTPS with a certificate made at start, state seeded from a demo data file.

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QWebSocket>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "account_routes.h"
#include "auth_routes.h"
#include "demo_data.h"

namespace kesto::dev {

class DevChat;
class DevFiles;
class DevIntranetFiles;
class DevMailAttachments;
class DevMailData;
class DevFrameData;
class DevConnections;
class DevPeople;
class DevApprovals;
class DevNotices;
class DevCalendar;

struct TlsIdentity {
    QSslCertificate certificate;
    QSslKey key;
    // A fresh EC P-256 certificate for localhost and 127.0.0.1, valid for `days`.
    static TlsIdentity generate(int days = 2);
};

// A planned failure for one path (tests): a fixed answer in place of the route's own, or the
// route's own answer late.
struct Fault {
    int status = 500;
    QByteArray body = R"({"error":"server_error","message":"서버 오류가 발생했습니다"})";
    QByteArray contentType = "application/json";
    QList<std::pair<QByteArray, QByteArray>> headers{};
    std::chrono::milliseconds delay{0};
    int times = -1;            // requests it serves; -1: until cleared
    bool passThrough = false;  // only the delay (routes added through addRoute)
    bool dropConnection = false;  // no answer: the connection is cut (a body still coming is lost)

    static Fault invalidToken(int times = -1);
    static Fault serverError(int status = 500);
    static Fault htmlPage(int status);
    static Fault notJson(int status = 200);
    static Fault slow(std::chrono::milliseconds delay);  // the usual answer, late
    static Fault cutConnection(int times = 1);
    static Fault intranetUnavailable();  // 503 "intranet_unavailable": the intranet cannot be reached
    // The mail server's refusals (mail_routes.cpp): 409 "mail_account_required", 400 "mail_auth",
    // 503 "mail_unavailable".
    static Fault mailAccountRequired();
    static Fault mailAuth();
    static Fault mailUnavailable();
};

// What the server saw of one request.
struct RecordedRequest {
    QByteArray method;
    QString path;
    QString query;  // fully encoded
    QByteArray authorization;
    QByteArray contentType;
    QByteArray body;
    QString encodedPath;  // as sent, so an id's "%2F" stays visible
};

class DevServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        quint16 port = 0;  // 0: a free loopback port
        bool tls = false;
        QString dataFile{};  // empty: the built-in demo data
    };

    explicit DevServer(QObject* parent = nullptr);
    ~DevServer() override;

    bool start(const Options& options);
    quint16 port() const { return port_; }
    QString baseUrl() const;  // "http://127.0.0.1:<port>/" (https with TLS)
    const TlsIdentity& tls() const { return tls_; }
    DemoData& data() { return data_; }
    QHttpServer& http() { return http_; }
    std::size_t socketCount() const { return sockets_.size(); }

    // The `{error, message, ...}` body every failure carries.
    static QHttpServerResponse error(QHttpServerResponse::StatusCode status, const QString& code, const QString& message,
                                     QJsonObject extra = {});
    // 401 "invalid_token": the access token is unknown, expired or invalidated.
    static QHttpServerResponse invalidToken();

    using Handler = std::function<QHttpServerResponse(const QHttpServerRequest&)>;
    using AuthorizedHandler = std::function<QHttpServerResponse(const QHttpServerRequest&, const AccessClaims&)>;
    // A route whose answer can be delayed by a pass-through fault.
    void addRoute(const QString& path, QHttpServerRequest::Method method, Handler handler);
    // The same, answering 401 "invalid_token" without a valid bearer token.
    void addAuthorizedRoute(const QString& path, QHttpServerRequest::Method method, AuthorizedHandler handler);

    DevAuth& auth() { return auth_; }
    DevAccounts& accounts() { return accounts_; }
    // Rooms, messages and the websocket side (made by start()).
    DevChat& chat() { return *chat_; }
    // Synced preferences, badge counts, the mail account and folders (made by start()).
    DevFrameData& frameData() { return *frameData_; }
    // The sample-data flags and the intranet portal address (made by start()).
    DevConnections& connections() { return *connections_; }
    // Favourites and the direct room with a person (made by start()).
    DevPeople& people() { return *people_; }
    // Stored files, their downloads and thumbnails, and the rooms' file lists (made by start()).
    DevFiles& files() { return *files_; }
    // The intranet attachments and pictures relayed by id (made by start()).
    DevIntranetFiles& intranetFiles() { return *intranetFiles_; }
    // The mail messages' pictures and attachments by folder, uid and part (made by start()).
    DevMailAttachments& mailAttachments() { return *mailAttachments_; }
    // The mailboxes, the mail account links and sending (made by start()).
    DevMailData& mail() { return *mail_; }
    // The approval boxes, documents and actions (made by start()).
    DevApprovals& approvals() { return *approvals_; }
    // The notices, their categories and the users' seen marks (made by start()).
    DevNotices& notices() { return *notices_; }
    // The calendars, their events and the teams each user follows (made by start()).
    DevCalendar& calendar() { return *calendar_; }
    // A token pair for a demo user, as sign-in would hand it out.
    IssuedTokens issueTokens(const QString& userId, const QString& deviceId = QStringLiteral("dev-device"));
    // The answer of a successful sign-in: {accessToken, refreshToken, mustChangePassword, user}.
    QJsonObject loginResult(const DemoUser& user, const IssuedTokens& tokens) const;
    // Guest accounts past their expiry are deleted with their sessions.
    void removeExpiredGuests();

    // Replaces the path's faults with this one.
    void injectFault(const QString& path, Fault fault);
    // Serves this one once the path's earlier faults are used up (each needs a count then).
    void appendFault(const QString& path, Fault fault);
    void clearFaults() { faults_.clear(); }
    // The latest requests (at most kRecordLimit), oldest first.
    const std::deque<RecordedRequest>& requests() const { return requests_; }
    // Delayed answers whose client had hung up by the time they were due.
    int abandonedCount() const { return abandoned_; }
    int requestCount(const QString& path) const;
    // The latest recorded request to this path, or null: a signed-in client's own polls may come after it.
    const RecordedRequest* lastRequestTo(const QString& path) const;
    void clearRequests() { requests_.clear(); }

    // For the fault rule that sees every request first.
    void recordRequest(const QHttpServerRequest& request);
    bool hasAnsweringFault(const QString& path) const;

signals:
    void socketConnected(QWebSocket* socket);

private:
    void addRoutes();
    void acceptSockets();
    void answerFault(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    std::optional<Fault> takeFault(const QString& path, bool passThrough);
    void respond(QHttpServerResponder&& responder, QHttpServerResponse&& response, std::chrono::milliseconds delay);

    QHttpServer http_;
    quint16 port_ = 0;
    bool tlsOn_ = false;
    TlsIdentity tls_;
    DemoData data_;
    std::vector<QWebSocket*> sockets_;
    DevAuth auth_;
    DevAccounts accounts_;
    std::unique_ptr<DevPeople> people_;
    std::unique_ptr<DevChat> chat_;
    std::unique_ptr<DevFrameData> frameData_;
    std::unique_ptr<DevConnections> connections_;
    std::unique_ptr<DevFiles> files_;
    std::unique_ptr<DevIntranetFiles> intranetFiles_;
    std::unique_ptr<DevMailAttachments> mailAttachments_;
    std::unique_ptr<DevMailData> mail_;
    std::unique_ptr<DevApprovals> approvals_;
    std::unique_ptr<DevNotices> notices_;
    std::unique_ptr<DevCalendar> calendar_;
    std::map<QString, std::deque<Fault>> faults_;
    int abandoned_ = 0;
    static constexpr std::size_t kRecordLimit = 10000;  // a long demo run must not grow without end
    std::deque<RecordedRequest> requests_;
};

}  // namespace kesto::dev

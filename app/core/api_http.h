#pragma once

// The HTTP transport under the API client: one exchange per call, every status handed back,
// redirects not followed, a connect time-out of its own (Qt has none) and send and receive
// time-outs, cancel handles with a reason, and a force close that drops open connections.

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/async.h"

class QNetworkAccessManager;

namespace kesto {

enum class HttpBodyForm { text, stream };

struct HttpOptions {
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(10)};
    // Silence while the request body goes out.
    std::chrono::milliseconds sendTimeout{std::chrono::seconds(120)};
    // Silence while waiting for the answer and its body.
    std::chrono::milliseconds receiveTimeout{std::chrono::seconds(120)};
    // The clock the time-outs run on (the system clock when none is given).
    std::shared_ptr<Clock> clock;
};

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method = QByteArrayLiteral("GET");
    QUrl url;
    HttpHeaders headers;
    std::optional<QByteArray> body;
    HttpBodyForm form = HttpBodyForm::text;
};

// The exchange failed below HTTP: no answer (or no complete one) came.
class HttpTransportError : public std::runtime_error {
public:
    enum class Kind { connect, connectTimeout, sendTimeout, receiveTimeout, cancelled, tls, socket };
    HttpTransportError(Kind kind, const QString& detail, std::exception_ptr cause = nullptr);
    Kind kind() const { return kind_; }
    const QString& detail() const { return detail_; }
    // What refused the connection, when it was not the network itself (a pin check).
    std::exception_ptr cause() const { return cause_; }
    // True when a pin check refused the connection (the cause is a TlsPinException).
    bool refusedByPin() const;

private:
    Kind kind_;
    QString detail_;
    std::exception_ptr cause_;
};

// The body of a streamed answer, read chunk by chunk.
class HttpBodyStream {
public:
    virtual ~HttpBodyStream() = default;
    // The next chunk; none at the end. A transport failure throws HttpTransportError.
    virtual QCoro::Task<std::optional<QByteArray>> next() = 0;
    virtual void cancel(const QString& reason) = 0;
    QCoro::Task<QByteArray> readAll();
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    QByteArray body;                         // the text form's bytes
    std::shared_ptr<HttpBodyStream> stream;  // the stream form

    QByteArray header(const QByteArray& name) const;
    // The body as text in its declared character set (UTF-8 by default); malformed input
    // is replaced, never fatal.
    QString text() const { return decodeText(body, header("content-type")); }
    static QString decodeText(const QByteArray& bytes, const QByteArray& contentType);
    // True when decodeText would read the bytes as well-formed UTF-8, so they are their own text.
    static bool isUtf8(const QByteArray& bytes, const QByteArray& contentType);
};

// A connection adapter: performs exchanges for one API client.
class HttpAdapter {
public:
    virtual ~HttpAdapter() = default;
    virtual QCoro::Task<HttpResponse> fetch(HttpRequest request, HttpOptions options,
                                            std::shared_ptr<CancelHandle> cancel) = 0;
    // No new exchanges; with force, running ones and open connections are dropped at once.
    virtual void close(bool force) = 0;
};

// How an HTTP client reaches servers. Each check refuses by throwing; the exchange then fails
// with a transport error whose cause is that exception.
struct HttpConnectionRules {
    bool direct = false;  // never through a proxy
    std::function<void(const QUrl& url, const QString& proxyHost, quint16 proxyPort)> beforeConnect;
    // After the TLS handshake of a new connection, before the request is written.
    std::function<void(const QByteArray& serverCertificateDer)> afterHandshake;
};

// The adapter over Qt's network access manager.
class HttpClient final : public HttpAdapter {
public:
    explicit HttpClient(HttpConnectionRules rules = {});
    ~HttpClient() override;

    QCoro::Task<HttpResponse> fetch(HttpRequest request, HttpOptions options,
                                    std::shared_ptr<CancelHandle> cancel) override;
    void close(bool force) override;
    bool isClosed() const { return closed_; }
    bool isDirect() const { return rules_.direct; }
    // The websocket connects by the same rules as the client it is given.
    const HttpConnectionRules& rules() const { return rules_; }

    struct Exchange;
    struct Registry;

private:
    HttpConnectionRules rules_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    std::shared_ptr<Registry> registry_;
    bool closed_ = false;
};

// The platform's default client: system proxy choice, normal certificate validation.
std::shared_ptr<HttpAdapter> createDefaultHttpAdapter();

}  // namespace kesto

#include "core/api_http.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStringDecoder>
#include <QTimer>
#include <set>

#include "core/async.h"
#include "core/certificate_pins.h"

namespace kesto {

HttpTransportError::HttpTransportError(Kind kind, const QString& detail, std::exception_ptr cause)
    : std::runtime_error(QStringLiteral("HTTP transport failure: %1").arg(detail).toStdString()),
      kind_(kind), detail_(detail), cause_(std::move(cause)) {}

bool HttpTransportError::refusedByPin() const {
    if (!cause_) return false;
    try {
        std::rethrow_exception(cause_);
    } catch (const TlsPinException&) {
        return true;
    } catch (...) {
        return false;
    }
}

QCoro::Task<QByteArray> HttpBodyStream::readAll() {
    QByteArray all;
    while (auto chunk = co_await next()) all += *chunk;
    co_return all;
}

QByteArray HttpResponse::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

QString HttpResponse::decodeText(const QByteArray& bytes, const QByteArray& contentType) {
    QByteArray charset;
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.toLower().startsWith("charset=")) charset = p.mid(8).trimmed().replace('"', "");
    }
    if (!charset.isEmpty() && charset.toLower() != "utf-8" && charset.toLower() != "utf8") {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid()) return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);  // malformed sequences become U+FFFD
}

// ---- one exchange over the access manager ------------------------------------------------------

struct HttpClient::Registry {
    std::set<Exchange*> live;
};

struct HttpClient::Exchange {
    enum class Phase { queued, connecting, sending, receiving, done };

    QPointer<QNetworkReply> reply;
    HttpOptions options;
    std::shared_ptr<CancelHandle> cancel;
    std::weak_ptr<Registry> registry;
    QObject context;  // ends every connection with the exchange
    std::shared_ptr<Clock> clock;
    // One timer per phase: activity within a phase only moves `activeAt`, and the timer, when it
    // fires, waits on for whatever is left of the limit since then.
    TimerHandle timer;
    QDateTime activeAt;
    Phase phase = Phase::queued;
    qint64 bodySize = 0;
    bool headersArrived = false;
    bool finished = false;
    std::exception_ptr failure;  // our own reason: time-out, cancel, refused connection
    Wakeup wake;  // every change of the exchange

    ~Exchange() {
        if (auto r = registry.lock()) r->live.erase(this);
        if (reply) {
            QObject::disconnect(reply, nullptr, &context, nullptr);
            if (!reply->isFinished()) reply->abort();
            reply->deleteLater();
        }
    }

    std::chrono::milliseconds limitOf(Phase p) const {
        switch (p) {
        case Phase::connecting: return options.connectTimeout;
        case Phase::sending: return options.sendTimeout;
        default: return options.receiveTimeout;
        }
    }

    // Silence is counted from the latest arm of the phase.
    void arm(Phase next) {
        const bool samePhase = timer && limitOf(next) == limitOf(phase) && next != Phase::done;
        phase = next;
        if (next == Phase::done) {
            timer.reset();
            return;
        }
        activeAt = clock->now();
        if (!samePhase) wait(limitOf(next));
    }

    void wait(std::chrono::milliseconds left) {
        timer = clock->startTimer(left, [this] {
            const std::chrono::milliseconds silent(activeAt.msecsTo(clock->now()));
            const std::chrono::milliseconds limit = limitOf(phase);
            if (silent < limit) wait(limit - silent);
            else timedOut();
        });
    }

    void notify() { wake.fire(); }

    // Resumes at the next change of the exchange.
    static QCoro::Task<void> changed(std::shared_ptr<Exchange> self) {
        co_await self->wake.wait();
    }

    void fail(std::exception_ptr error) {
        if (!failure) failure = std::move(error);
        if (reply && !reply->isFinished()) reply->abort();  // emits finished at once
        notify();
    }

    void timedOut() {
        using K = HttpTransportError::Kind;
        switch (phase) {
        case Phase::queued:
        case Phase::connecting:
            fail(std::make_exception_ptr(HttpTransportError(K::connectTimeout, QStringLiteral("connect time-out"))));
            break;
        case Phase::sending:
            fail(std::make_exception_ptr(HttpTransportError(K::sendTimeout, QStringLiteral("send time-out"))));
            break;
        case Phase::receiving:
            fail(std::make_exception_ptr(HttpTransportError(K::receiveTimeout, QStringLiteral("receive time-out"))));
            break;
        case Phase::done: break;
        }
    }

    // Network-level failures (no usable answer) as opposed to an HTTP status.
    std::exception_ptr transportFailure() const {
        if (failure) return failure;
        if (!reply) return std::make_exception_ptr(HttpTransportError(HttpTransportError::Kind::cancelled, QStringLiteral("closed")));
        const auto error = reply->error();
        const bool networkLevel = error != QNetworkReply::NoError && int(error) < 200;
        if (!networkLevel) {
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) return nullptr;
            if (!finished) return nullptr;
        }
        using K = HttpTransportError::Kind;
        K kind = K::socket;
        switch (error) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyNotFoundError: kind = K::connect; break;
        case QNetworkReply::SslHandshakeFailedError: kind = K::tls; break;
        case QNetworkReply::OperationCanceledError: kind = K::cancelled; break;
        default: break;
        }
        return std::make_exception_ptr(HttpTransportError(kind, reply->errorString()));
    }
};

namespace {

// Reads a streamed answer as it arrives; the receive time-out counts silence between chunks.
class ReplyBodyStream final : public HttpBodyStream {
public:
    explicit ReplyBodyStream(std::shared_ptr<HttpClient::Exchange> exchange) : exchange_(std::move(exchange)) {}

    QCoro::Task<std::optional<QByteArray>> next() override {
        auto ex = exchange_;
        for (;;) {
            if (ex->failure) std::rethrow_exception(ex->failure);
            if (ex->reply && ex->reply->bytesAvailable() > 0) {
                QByteArray chunk = ex->reply->read(kChunk);
                if (!ex->finished) ex->arm(HttpClient::Exchange::Phase::receiving);
                co_return chunk;
            }
            if (ex->finished || !ex->reply) {
                if (auto error = ex->transportFailure()) std::rethrow_exception(error);
                co_return std::nullopt;
            }
            co_await HttpClient::Exchange::changed(ex);
        }
    }

    void cancel(const QString& reason) override {
        exchange_->fail(std::make_exception_ptr(HttpTransportError(HttpTransportError::Kind::cancelled, reason)));
    }

private:
    static constexpr qint64 kChunk = 64 * 1024;
    std::shared_ptr<HttpClient::Exchange> exchange_;
};

QNetworkRequest networkRequest(const HttpRequest& request) {
    QNetworkRequest r(request.url);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    r.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    r.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    r.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    r.setTransferTimeout(0);  // the exchange keeps its own time-outs
    for (const auto& [name, value] : request.headers) r.setRawHeader(name, value);
    return r;
}

}  // namespace

HttpClient::HttpClient(HttpConnectionRules rules)
    : rules_(std::move(rules)), manager_(std::make_unique<QNetworkAccessManager>()),
      registry_(std::make_shared<Registry>()) {
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    manager_->setAutoDeleteReplies(false);
    if (rules_.direct) manager_->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

HttpClient::~HttpClient() { close(true); }

void HttpClient::close(bool force) {
    closed_ = true;
    if (!force) return;
    const std::set<Exchange*> live = registry_->live;  // fail() may end exchanges
    for (Exchange* ex : live) {
        if (registry_->live.count(ex))
            ex->fail(std::make_exception_ptr(HttpTransportError(HttpTransportError::Kind::cancelled, QStringLiteral("closed"))));
    }
    manager_->clearConnectionCache();
}

QCoro::Task<HttpResponse> HttpClient::fetch(HttpRequest request, HttpOptions options, std::shared_ptr<CancelHandle> cancel) {
    using K = HttpTransportError::Kind;
    if (closed_) throw HttpTransportError(K::cancelled, QStringLiteral("closed"));
    if (cancel && cancel->isCancelled()) throw HttpTransportError(K::cancelled, cancel->reason());
    if (rules_.beforeConnect) {
        QString proxyHost;
        quint16 proxyPort = 0;
        if (!rules_.direct) {
            const QNetworkProxy proxy = manager_->proxy().type() == QNetworkProxy::DefaultProxy
                                            ? QNetworkProxy::applicationProxy()
                                            : manager_->proxy();
            if (proxy.type() != QNetworkProxy::NoProxy && proxy.type() != QNetworkProxy::DefaultProxy) {
                proxyHost = proxy.hostName();
                proxyPort = proxy.port();
            }
        }
        try {
            rules_.beforeConnect(request.url, proxyHost, proxyPort);
        } catch (...) {
            throw HttpTransportError(K::connect, QStringLiteral("connection refused before connecting"), std::current_exception());
        }
    }

    auto ex = std::make_shared<Exchange>();
    ex->options = options;
    ex->clock = options.clock ? options.clock : systemClock();
    ex->cancel = cancel;
    ex->registry = registry_;
    registry_->live.insert(ex.get());

    QNetworkRequest r = networkRequest(request);
    QNetworkReply* reply = nullptr;
    if (request.body) {
        ex->bodySize = request.body->size();
        r.setHeader(QNetworkRequest::ContentLengthHeader, ex->bodySize);
        reply = manager_->sendCustomRequest(r, request.method, *request.body);
    } else {
        reply = manager_->sendCustomRequest(r, request.method);
    }
    ex->reply = reply;
    if (request.form == HttpBodyForm::stream) reply->setReadBufferSize(256 * 1024);

    Exchange* e = ex.get();
    QObject* ctx = &e->context;
    using P = Exchange::Phase;
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, ctx, [e] { e->arm(P::connecting); });
    QObject::connect(reply, &QNetworkReply::encrypted, ctx, [e, check = rules_.afterHandshake] {
        if (check) {
            try {
                check(e->reply->sslConfiguration().peerCertificate().toDer());
            } catch (...) {
                // Aborting here drops the connection before the request is written.
                e->fail(std::make_exception_ptr(
                    HttpTransportError(K::tls, QStringLiteral("server certificate refused"), std::current_exception())));
                return;
            }
        }
        e->arm(P::sending);
    });
    QObject::connect(reply, &QNetworkReply::requestSent, ctx, [e] {
        if (e->phase == P::receiving) return;
        e->arm(e->bodySize > 0 ? P::sending : P::receiving);
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, ctx, [e](qint64 sent, qint64 total) {
        if (e->phase == P::receiving || e->phase == P::done) return;
        e->arm(total > 0 && sent >= total ? P::receiving : P::sending);
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, ctx, [e] {
        if (e->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) e->headersArrived = true;
        e->arm(P::receiving);
        e->notify();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, ctx, [e] {
        if (e->phase != P::done) e->arm(P::receiving);
        e->notify();
    });
    QObject::connect(reply, &QNetworkReply::finished, ctx, [e] {
        e->finished = true;
        e->arm(P::done);
        e->notify();
    });
    if (cancel) {
        QObject::connect(cancel.get(), &CancelHandle::cancelled, ctx, [e](const QString& reason) {
            e->fail(std::make_exception_ptr(HttpTransportError(K::cancelled, reason)));
        });
    }
    ex->arm(P::queued);
    if (reply->isFinished()) ex->finished = true;

    // From here on only the exchange is used: it owns everything the wait needs.
    const bool streamed = request.form == HttpBodyForm::stream;
    while (!ex->finished && !ex->failure && !(streamed && ex->headersArrived))
        co_await Exchange::changed(ex);
    if (auto error = ex->transportFailure()) std::rethrow_exception(error);

    HttpResponse response;
    response.status = ex->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    for (const auto& [name, value] : ex->reply->rawHeaderPairs()) response.headers.append({name, value});
    if (streamed) {
        response.stream = std::make_shared<ReplyBodyStream>(ex);
    } else {
        response.body = ex->reply->readAll();
    }
    co_return response;
}

std::shared_ptr<HttpAdapter> createDefaultHttpAdapter() { return std::make_shared<HttpClient>(); }

}  // namespace kesto

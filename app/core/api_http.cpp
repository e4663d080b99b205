#include "core/api_http.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <map>
#include <vector>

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

namespace {

// The character set a content type declares; none when it is UTF-8 or not given.
QByteArray declaredCharset(const QByteArray& contentType) {
    if (!contentType.contains('=')) return {};
    QByteArray charset;
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.toLower().startsWith("charset=")) charset = p.mid(8).trimmed().replace('"', "");
    }
    if (charset.toLower() == "utf-8" || charset.toLower() == "utf8") return {};
    return charset;
}

}  // namespace

QString HttpResponse::decodeText(const QByteArray& bytes, const QByteArray& contentType) {
    const QByteArray charset = declaredCharset(contentType);
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid()) return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);  // malformed sequences become U+FFFD
}

bool HttpResponse::isUtf8(const QByteArray& bytes, const QByteArray& contentType) {
    return bytes.isValidUtf8() && (contentType.isEmpty() || declaredCharset(contentType).isEmpty());
}

// ---- one exchange over the access manager ------------------------------------------------------

// The phase limits of every exchange are kept by one timer per clock: it fires at the earliest
// moment a phase could run out, times out the exchanges silent for their whole limit and waits
// on for the next. Activity within a phase only moves the exchange's `activeAt`, and an exchange
// that ends leaves the timer as it is (it finds nothing to do when it fires), so exchanges one
// after the other start no timer of their own.
struct HttpClient::Registry {
    struct Watch {
        std::shared_ptr<Clock> clock;
        TimerHandle timer;
        QDateTime firesAt;
    };
    std::vector<Exchange*> live;  // a handful at a time
    std::map<const Clock*, Watch> watches;
    QNetworkRequest prototype;  // what every request carries; each exchange copies it
    // The last request made, handed out again while the address and headers stay the same:
    // a copy shares it, where a changed copy of the prototype would copy all its parts.
    QNetworkRequest last;
    QUrl lastUrl;
    HttpHeaders lastHeaders;
    bool hasLast = false;

    const QNetworkRequest& requestFor(const HttpRequest& request);

    // One connection per cancel handle, kept while the handle lives: a cancel fails every live
    // exchange of that handle, so requests one after another on a shared handle connect nothing.
    struct CancelLink {
        std::weak_ptr<CancelHandle> handle;
    };
    std::map<const CancelHandle*, CancelLink> cancelLinks;
    void listenTo(const std::shared_ptr<CancelHandle>& handle, const std::shared_ptr<Registry>& self);
    void cancelled(const CancelHandle* handle, const QString& reason);

    // The watch of `clock` fires no later than `limit` after `now`.
    void due(const std::shared_ptr<Clock>& clock, const QDateTime& now, std::chrono::milliseconds limit);
    void check(const Clock* key);
};

struct HttpClient::Exchange {
    enum class Phase { queued, connecting, sending, receiving, done };

    QPointer<QNetworkReply> reply;
    HttpOptions options;
    std::shared_ptr<CancelHandle> cancel;
    std::weak_ptr<Registry> registry;
    // To the reply, cut at the end (the reply's end comes through the manager's one connection,
    // a cancel through the registry's one per handle).
    std::array<QMetaObject::Connection, 6> links;
    std::size_t linkCount = 0;
    std::shared_ptr<Clock> clock;
    QDateTime activeAt;
    bool watched = false;  // the phase's limit is with the registry's watch
    Phase phase = Phase::queued;
    qint64 bodySize = 0;
    bool streamed = false;  // headers and body chunks wake the reader too
    bool headersArrived = false;
    bool finished = false;
    std::exception_ptr failure;  // our own reason: time-out, cancel, refused connection
    Wakeup wake;  // every change of the exchange

    ~Exchange() {
        if (auto r = registry.lock()) {
            if (auto it = std::find(r->live.begin(), r->live.end(), this); it != r->live.end()) r->live.erase(it);
        }
        for (std::size_t i = 0; i < linkCount; ++i) QObject::disconnect(links[i]);
        if (reply) {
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
        const bool sameLimit = watched && limitOf(next) == limitOf(phase) && next != Phase::done;
        phase = next;
        if (next == Phase::done) {
            watched = false;
            return;
        }
        activeAt = clock->now();
        if (sameLimit) return;
        watched = true;
        if (auto r = registry.lock()) r->due(clock, activeAt, limitOf(next));
    }

    // Runs out when silent for the phase's whole limit; otherwise how long it may stay silent.
    std::optional<std::chrono::milliseconds> runOut(const QDateTime& now) {
        if (!watched) return std::nullopt;
        const std::chrono::milliseconds silent(activeAt.msecsTo(now));
        const std::chrono::milliseconds limit = limitOf(phase);
        if (silent < limit) return limit - silent;
        timedOut();
        return std::nullopt;
    }

    void notify() { wake.fire(); }

    void link(QMetaObject::Connection c) { links[linkCount++] = std::move(c); }

    void replyFinished() {
        finished = true;
        arm(Phase::done);
        notify();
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

void HttpClient::Registry::due(const std::shared_ptr<Clock>& clock, const QDateTime& now, std::chrono::milliseconds limit) {
    Watch& w = watches[clock.get()];
    const QDateTime at = now.addMSecs(limit.count());
    if (w.timer && w.firesAt <= at) return;
    w.clock = clock;
    w.firesAt = at;
    w.timer = clock->startTimer(limit, [this, key = clock.get()] { check(key); });
}

void HttpClient::Registry::check(const Clock* key) {
    auto it = watches.find(key);
    if (it == watches.end()) return;
    const std::shared_ptr<Clock> clock = it->second.clock;
    const QDateTime now = clock->now();
    std::optional<std::chrono::milliseconds> next;
    const std::vector<Exchange*> exchanges = live;  // a time-out may end exchanges
    for (Exchange* ex : exchanges) {
        if (ex->clock.get() != key || std::find(live.begin(), live.end(), ex) == live.end()) continue;
        if (const auto left = ex->runOut(now)) next = next ? std::min(*next, *left) : *left;
    }
    it = watches.find(key);
    if (it == watches.end()) return;
    if (!next) {
        watches.erase(it);  // nothing left to watch
        return;
    }
    it->second.firesAt = now.addMSecs(next->count());
    it->second.timer = clock->startTimer(*next, [this, key] { check(key); });
}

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
            co_await ex->wake.wait();  // the next change of the exchange
        }
    }

    void cancel(const QString& reason) override {
        exchange_->fail(std::make_exception_ptr(HttpTransportError(HttpTransportError::Kind::cancelled, reason)));
    }

private:
    static constexpr qint64 kChunk = 64 * 1024;
    std::shared_ptr<HttpClient::Exchange> exchange_;
};

QNetworkRequest requestPrototype() {
    QNetworkRequest r;
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    r.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    r.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    r.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    r.setTransferTimeout(0);  // the exchange keeps its own time-outs
    return r;
}

QNetworkRequest networkRequest(const QNetworkRequest& prototype, const HttpRequest& request) {
    QNetworkRequest r = prototype;
    r.setUrl(request.url);
    for (const auto& [name, value] : request.headers) r.setRawHeader(name, value);
    return r;
}

}  // namespace

void HttpClient::Registry::listenTo(const std::shared_ptr<CancelHandle>& handle, const std::shared_ptr<Registry>& self) {
    auto it = cancelLinks.find(handle.get());
    if (it != cancelLinks.end() && it->second.handle.lock() == handle) return;
    // A handle gone since (its address taken again) left an entry behind: those are dropped.
    for (auto stale = cancelLinks.begin(); stale != cancelLinks.end();)
        stale = stale->second.handle.expired() ? cancelLinks.erase(stale) : std::next(stale);
    cancelLinks[handle.get()] = CancelLink{handle};
    // The connection ends with the handle; a registry gone meanwhile is left alone.
    QObject::connect(handle.get(), &CancelHandle::cancelled, handle.get(),
                     [weak = std::weak_ptr<Registry>(self), key = handle.get()](const QString& reason) {
                         if (auto r = weak.lock()) r->cancelled(key, reason);
                     });
}

void HttpClient::Registry::cancelled(const CancelHandle* handle, const QString& reason) {
    const std::vector<Exchange*> exchanges = live;  // a failure may end exchanges
    for (Exchange* ex : exchanges) {
        if (ex->cancel.get() != handle || std::find(live.begin(), live.end(), ex) == live.end()) continue;
        ex->fail(std::make_exception_ptr(HttpTransportError(HttpTransportError::Kind::cancelled, reason)));
    }
}

const QNetworkRequest& HttpClient::Registry::requestFor(const HttpRequest& request) {
    if (!hasLast || request.url != lastUrl || request.headers != lastHeaders) {
        last = networkRequest(prototype, request);
        lastUrl = request.url;
        lastHeaders = request.headers;
        hasLast = true;
    }
    return last;
}

HttpClient::HttpClient(HttpConnectionRules rules)
    : rules_(std::move(rules)), manager_(std::make_unique<QNetworkAccessManager>()),
      registry_(std::make_shared<Registry>()) {
    registry_->prototype = requestPrototype();
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    manager_->setAutoDeleteReplies(false);
    // Every reply's end reaches its exchange through this one connection.
    QObject::connect(manager_.get(), &QNetworkAccessManager::finished, manager_.get(),
                     [registry = registry_.get()](QNetworkReply* reply) {
                         for (Exchange* ex : registry->live) {
                             if (ex->reply == reply) {
                                 ex->replyFinished();
                                 return;
                             }
                         }
                     });
    if (rules_.direct) manager_->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

HttpClient::~HttpClient() { close(true); }

void HttpClient::close(bool force) {
    closed_ = true;
    if (!force) return;
    const std::vector<Exchange*> live = registry_->live;  // fail() may end exchanges
    for (Exchange* ex : live) {
        if (std::find(registry_->live.begin(), registry_->live.end(), ex) != registry_->live.end())
            ex->fail(std::make_exception_ptr(HttpTransportError(HttpTransportError::Kind::cancelled, QStringLiteral("closed"))));
    }
    registry_->watches.clear();  // every exchange has failed: nothing runs out any more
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
    registry_->live.push_back(ex.get());

    QNetworkRequest r = registry_->requestFor(request);
    QNetworkReply* reply = nullptr;
    if (request.body) {
        ex->bodySize = request.body->size();
        r.setHeader(QNetworkRequest::ContentLengthHeader, ex->bodySize);
        reply = manager_->sendCustomRequest(r, request.method, *request.body);
    } else {
        reply = manager_->sendCustomRequest(r, request.method);
    }
    ex->reply = reply;
    ex->streamed = request.form == HttpBodyForm::stream;
    if (ex->streamed) reply->setReadBufferSize(256 * 1024);

    Exchange* e = ex.get();
    using P = Exchange::Phase;
    e->link(QObject::connect(reply, &QNetworkReply::socketStartedConnecting, reply, [e] { e->arm(P::connecting); }));
    if (request.url.scheme() == QLatin1String("https")) {
        e->link(QObject::connect(reply, &QNetworkReply::encrypted, reply, [e, check = rules_.afterHandshake] {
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
        }));
    }
    e->link(QObject::connect(reply, &QNetworkReply::requestSent, reply, [e] {
        if (e->phase == P::receiving) return;
        e->arm(e->bodySize > 0 ? P::sending : P::receiving);
    }));
    if (request.body) {  // no upload progress without a body
        e->link(QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [e](qint64 sent, qint64 total) {
            if (e->phase == P::receiving || e->phase == P::done) return;
            e->arm(total > 0 && sent >= total ? P::receiving : P::sending);
        }));
    }
    // A text answer is awaited whole: only its end (or a failure) wakes the wait.
    e->link(QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [e] {
        if (e->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) e->headersArrived = true;
        e->arm(P::receiving);
        if (e->streamed) e->notify();
    }));
    e->link(QObject::connect(reply, &QNetworkReply::readyRead, reply, [e] {
        if (e->phase != P::done) e->arm(P::receiving);
        if (e->streamed) e->notify();
    }));
    if (cancel) registry_->listenTo(cancel, registry_);
    ex->arm(P::queued);
    if (reply->isFinished()) ex->finished = true;

    // From here on only the exchange is used: it owns everything the wait needs.
    const bool streamed = ex->streamed;
    while (!ex->finished && !ex->failure && !(streamed && ex->headersArrived))
        co_await ex->wake.wait();
    if (auto error = ex->transportFailure()) std::rethrow_exception(error);

    HttpResponse response;
    response.status = ex->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.headers = ex->reply->rawHeaderPairs();
    if (streamed) {
        response.stream = std::make_shared<ReplyBodyStream>(ex);
    } else {
        response.body = ex->reply->readAll();
    }
    co_return response;
}

std::shared_ptr<HttpAdapter> createDefaultHttpAdapter() { return std::make_shared<HttpClient>(); }

}  // namespace kesto

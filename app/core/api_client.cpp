/*
 * Sends REST calls to the company server and turns the answers into JSON or an ApiError. The verbs
 * build an ApiRequest that passes through request and requestAs into sendAuthorized, which adds
 * the stored token, sends and judges the status. On a 401 for an expired token the loop waits for
 * the shared refresh and sends once more. The token store's generation ties a request or refresh
 * to the session it began in, so a late answer cannot act on a newer one. closed_ is checked again
 * after waits, because close() can run while a request is suspended.
 */
#include "core/api_client.h"

#include <QCoroSignal>

#include "core/async.h"
#include "core/certificate_pins.h"
#include "core/log.h"
#include "core/token_store.h"

namespace kesto {

namespace {

// "/app//" becomes "/app" and "/" becomes empty, so a path that begins with a slash can be
// appended directly.
QString trimTrailingSlashes(QString path) {
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path;
}

QString encodeQuery(const ApiQuery& query) {
    QByteArray out;
    for (const auto& [key, value] : query) {
        if (!out.isEmpty()) out += '&';
        // Key and value are encoded separately, so a separator inside a value stays data: the pair
        // q, "a&b" gives q=a%26b.
        out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return QString::fromLatin1(out);
}

bool isSuccess(int status) { return status >= 200 && status <= 299; }

}  // namespace

std::shared_ptr<ApiClient> ApiClient::create(BaseUrlSupplier baseUrl, bool release, std::shared_ptr<TokenStore> tokens,
                                             std::function<void()> onAuthFailure, std::shared_ptr<HttpAdapter> adapter,
                                             HttpOptions options) {
    // The constructor is private, which rules out std::make_shared. The shared pointer is
    // required, since the coroutines call shared_from_this().
    return std::shared_ptr<ApiClient>(new ApiClient(std::move(baseUrl), release, std::move(tokens),
                                                    std::move(onAuthFailure), std::move(adapter), options));
}

ApiClient::ApiClient(BaseUrlSupplier baseUrl, bool release, std::shared_ptr<TokenStore> tokens,
                     std::function<void()> onAuthFailure, std::shared_ptr<HttpAdapter> adapter, HttpOptions options)
    : baseUrl_(std::move(baseUrl)), release_(release), tokens_(std::move(tokens)), onAuthFailure_(std::move(onAuthFailure)),
      adapter_(adapter ? std::move(adapter) : createDefaultHttpAdapter()), options_(options),
      cancel_(std::make_shared<CancelHandle>()) {}

ApiClient::~ApiClient() { close(); }

void ApiClient::close() {
    if (closed_) return;
    // Set before the cancellation, so a request that it wakes already sees a closed client and
    // neither refreshes nor repeats.
    closed_ = true;
    cancel_->cancel(QStringLiteral("closed"));
    adapter_->close(true);
}

// ---- verbs ---------------------------------------------------------------------------------

namespace {
// No body and a JSON null differ: nullopt sends an empty body, while an engaged null value is sent
// as the text null.
ApiRequest call(QByteArray method, QString path, std::optional<Json> body = std::nullopt) {
    ApiRequest r;
    r.method = std::move(method);
    r.path = std::move(path);
    r.json = std::move(body);
    return r;
}
}  // namespace

// Each verb hands its request on at once; `request` keeps the client alive while it runs.
QCoro::Task<Json> ApiClient::get(QString path, ApiQuery query) {
    ApiRequest r = call(QByteArrayLiteral("GET"), std::move(path));
    r.query = std::move(query);
    return request(std::move(r));
}

QCoro::Task<Json> ApiClient::post(QString path, std::optional<Json> body) {
    return request(call(QByteArrayLiteral("POST"), std::move(path), std::move(body)));
}

QCoro::Task<Json> ApiClient::put(QString path, std::optional<Json> body) {
    return request(call(QByteArrayLiteral("PUT"), std::move(path), std::move(body)));
}

QCoro::Task<Json> ApiClient::patch(QString path, Json body) { return request(call(QByteArrayLiteral("PATCH"), std::move(path), std::move(body))); }

QCoro::Task<Json> ApiClient::del(QString path) { return request(call(QByteArrayLiteral("DELETE"), std::move(path))); }

QCoro::Task<Json> ApiClient::putBytes(QString path, QByteArray bytes, QString contentType) {
    ApiRequest r = call(QByteArrayLiteral("PUT"), std::move(path));
    r.bytes = std::move(bytes);
    r.contentType = std::move(contentType);
    return request(std::move(r));
}

QCoro::Task<Json> ApiClient::request(ApiRequest request) {
    return requestAs<Json>(std::move(request), [](Json body) { return body; });
}

WorkerThread& ApiClient::decoder() {
    if (!decoder_) decoder_ = std::make_unique<WorkerThread>();
    return *decoder_;
}

QCoro::Task<HttpResponse> ApiClient::getStream(QString path, ApiQuery query, std::shared_ptr<CancelHandle> cancel) {
    ApiRequest r = call(QByteArrayLiteral("GET"), std::move(path));
    r.query = std::move(query);
    r.form = HttpBodyForm::stream;
    r.cancel = cancel ? std::move(cancel) : std::make_shared<CancelHandle>();
    return sendAuthorized(std::move(r));
}

// ---- one exchange --------------------------------------------------------------------------

QUrl ApiClient::requestUrl(const ApiRequest& request) const {
    QUrl url = request.baseUri ? *request.baseUri : baseUrl_();
    // The check comes before the request is built and also covers a request's own baseUri. The
    // exception is no HttpTransportError, so the send loop passes it to the caller, while a
    // refresh logs it and counts as failed.
    if (release_ && url.scheme() != QLatin1String("https")) throw InsecureServerError();
    // The path is taken as encoded: ids inside it come percent-encoded (a "/" in an id stays data).
    if (prefix_.isNull() || url != prefixBase_) {
        prefixBase_ = url;
        prefix_ = trimTrailingSlashes(url.path(QUrl::FullyEncoded));
        // A null prefix_ means that nothing is cached yet, so an address without a path must be
        // stored as empty but not null.
        if (prefix_.isNull()) prefix_ = QLatin1String("");
    }
    url.setPath(prefix_ + request.path, QUrl::TolerantMode);
    // A fragment or query in the configured address is never sent; only the request's own query
    // is.
    if (url.hasFragment()) url.setFragment(QString());
    if (!request.query.empty()) url.setQuery(encodeQuery(request.query), QUrl::StrictMode);
    else if (url.hasQuery()) url.setQuery(QString());
    return url;
}

namespace {
HttpRequest httpRequest(const ApiRequest& request, QUrl url, const QByteArray* authorization) {
    HttpRequest http;
    http.method = request.method;
    http.url = std::move(url);
    http.form = request.form;
    if (authorization) http.headers.append({QByteArrayLiteral("Authorization"), *authorization});
    // Raw bytes win over JSON when both are set. Only JSON gets a default content type; bytes
    // without one go out with no Content-Type header.
    if (request.bytes) {
        http.body = *request.bytes;
    } else if (request.json) {
        http.body = json::dump(*request.json);
    }
    std::optional<QString> contentType = request.contentType;
    if (!contentType && !request.bytes && request.json) contentType = QStringLiteral("application/json");
    if (contentType) http.headers.append({QByteArrayLiteral("Content-Type"), contentType->toUtf8()});
    return http;
}
}  // namespace

const QByteArray& ApiClient::authorization(const QString& accessToken) {
    // The test for an empty header matters on first use: an empty token equals the initial
    // bearerToken_ and would otherwise return a header without "Bearer ". The returned reference
    // changes with the next token, so callers copy it into their request before they suspend.
    if (bearerHeader_.isEmpty() || accessToken != bearerToken_) {
        bearerToken_ = accessToken;
        bearerHeader_ = QByteArrayLiteral("Bearer ") + accessToken.toUtf8();
    }
    return bearerHeader_;
}

QCoro::Task<HttpResponse> ApiClient::sendOnce(ApiRequest request, std::optional<QString> accessToken) {
    auto self = shared_from_this();
    // The token comes from the caller and the store is not read; with nullopt no Authorization
    // header is sent.
    HttpRequest http = httpRequest(request, requestUrl(request), accessToken ? &authorization(*accessToken) : nullptr);
    auto cancel = request.cancel ? request.cancel : cancel_;
    co_return co_await adapter_->fetch(std::move(http), options_, std::move(cancel));
}

// ---- the authorised loop -------------------------------------------------------------------

QCoro::Task<HttpResponse> ApiClient::sendAuthorized(ApiRequest request) {
    auto self = shared_from_this();
    // Noted before the first wait. If the session changes while the request is under way, the
    // generations differ and its 401 causes neither a refresh nor a repeat.
    const std::uint64_t startGeneration = tokens_->generation();
    bool repeated = false;
    while (!closed_) {
        // Read again on each turn, so the repeat carries the refreshed token.
        std::optional<TokenPair> used = co_await tokens_->readTokens();
        std::optional<HttpResponse> answer;
        std::optional<HttpTransportError> transport;
        try {
            // sendOnce without a frame of its own: this loop keeps the client alive.
            answer = co_await adapter_->fetch(httpRequest(request, requestUrl(request), used ? &authorization(used->accessToken) : nullptr), options_,
                                              request.cancel ? request.cancel : cancel_);
        } catch (const HttpTransportError& e) {
            // Kept for after the try block, so that the closed check comes first for good and
            // failed exchanges alike.
            transport = e;
        }
        if (closed_) throw ApiError::network();  // even a good answer counts for nothing now
        if (transport) {
            if (transport->refusedByPin()) throw TlsInterceptedError();
            throw ApiError::network();
        }
        const int status = answer->status;
        if (isSuccess(status)) co_return std::move(*answer);
        ApiError error = co_await errorFromResponse(std::move(*answer));
        // Only an invalid_token answer can be cured by a refresh; other 401s go to the caller. The
        // login and refresh calls are excluded because their 401 concerns the credentials sent,
        // and repeated limits the loop to two sends.
        const bool mayRepeat = status == 401 && error.code() == QLatin1String("invalid_token") &&
                               request.path != kLoginPath && request.path != kRefreshPath && !repeated &&
                               tokens_->generation() == startGeneration;
        if (mayRepeat) {
            std::optional<TokenPair> now = co_await tokens_->readTokens();
            // Example: this request went out with token A, and another one has stored B before the
            // 401 arrived. Sending again with B is enough; a refresh here would use up a further
            // one for nothing.
            if (used && now && now->accessToken != used->accessToken) {
                repeated = true;  // another request refreshed meanwhile
                continue;
            }
            if (co_await refreshTokensOnce()) {
                repeated = true;
                continue;
            }
        }
        // A failed refresh ends here too, so the caller gets the server's original 401 and not a
        // refresh error.
        throw error;
    }
    // Reached when the client was closed before the first turn or between the refresh and the
    // repeat.
    throw ApiError::network();
}

// ---- the shared refresh --------------------------------------------------------------------

QCoro::Task<bool> ApiClient::refreshTokensOnce() {
    auto self = shared_from_this();
    if (closed_) co_return false;
    const std::uint64_t generation = tokens_->generation();
    // One refresh per token generation, shared by every caller that met the expired token.
    std::function<QCoro::Task<bool>()> work = [self, generation]() -> QCoro::Task<bool> {
        try {
            co_return co_await self->refreshTokens(generation);
        } catch (...) {
            // No exception leaves the shared work: the waiting requests get false, and each throws
            // its own 401.
            logError(QStringLiteral("토큰을 갱신하지 못했습니다"), std::current_exception());
        }
        co_return false;
    };
    co_return co_await refresh_.run(std::move(work), generation);
}

QCoro::Task<bool> ApiClient::refreshTokens(std::uint64_t generation) {
    auto self = shared_from_this();
    std::optional<TokenPair> stored = co_await tokens_->readTokens();
    // The read may have suspended. If the session has ended or changed by now, its refresh token
    // must not be sent.
    if (!stored || tokens_->generation() != generation) co_return false;

    Json body = Json{{"refreshToken", json::sstr(stored->refreshToken)}};
    ApiRequest r = call(QByteArrayLiteral("POST"), kRefreshPath, std::move(body));
    HttpResponse answer;
    try {
        // Uses sendOnce, so the refresh never enters the authorised loop and could not start
        // another refresh.
        answer = co_await sendOnce(std::move(r), std::nullopt);
    } catch (const HttpTransportError&) {
        co_return false;  // unreachable: the tokens stay for a later try
    }
    // Must come before the 401 branch: a closed client neither deletes tokens nor reports the end
    // of the session.
    if (closed_) co_return false;

    // Only a 401 ends the session. A 500 or an unusable body also returns false but leaves the
    // tokens in the store.
    if (answer.status == 401) {
        bool ended = false;
        try {
            ended = co_await tokens_->invalidate(generation);
        } catch (...) {
            // The generation moved on before the deletion failed: the session is over all the
            // same, and the tokens left behind are refused at the next start.
            logDebugLine(QStringLiteral("로그인 정보를 지우지 못했습니다: "), describeException(std::current_exception()));
            ended = true;
        }
        // When invalidate returns false the session was not ended here, so onAuthFailure_ is not
        // called.
        if (ended && onAuthFailure_) {
            try {
                onAuthFailure_();
            } catch (...) {
                logError(QStringLiteral("세션을 끝내지 못했습니다"), std::current_exception());
            }
        }
        co_return false;
    }
    Json reply;
    try {
        reply = decodeBody(answer.text());
    } catch (const ApiError&) {
        co_return false;
    }
    if (!isSuccess(answer.status) || !reply.is_object()) co_return false;
    const Json* access = json::field(reply, "accessToken");
    const Json* refresh = json::field(reply, "refreshToken");
    // Both tokens must be present as text before anything is stored, so half an answer never
    // replaces a working pair.
    if (!access || !refresh || !access->is_string() || !refresh->is_string()) co_return false;
    TokenPair next{json::qstr(access->get<std::string>()), json::qstr(refresh->get<std::string>())};
    // The store gets the generation the refresh began with, as the session may have changed during
    // the exchange. The result decides whether the waiting requests repeat.
    co_return co_await tokens_->storeIfCurrent(generation, std::move(next));
}

// ---- decoding ------------------------------------------------------------------------------

Json ApiClient::decodeBody(const QString& text) {
    if (text.isEmpty()) return Json();
    try {
        return json::parse(text.toUtf8());
    } catch (const FormatError&) {
        throw ApiError::network();
    }
}

// Gives the same results as the text overload: null for an empty body, the network error for bad
// JSON. requestAs also runs it on the worker thread, so it must stay static and touch no client
// state.
Json ApiClient::decodeBody(const QByteArray& body, const QByteArray& contentType) {
    if (!HttpResponse::isUtf8(body, contentType)) return decodeBody(HttpResponse::decodeText(body, contentType));
    if (body.isEmpty()) return Json();
    try {
        return json::parse(body);
    } catch (const FormatError&) {
        throw ApiError::network();
    }
}

// Returns the error and does not throw it, so that sendAuthorized can look at the code before
// deciding on a repeat. A streamed answer has to be read to its end first, because the error text
// is in the stream.
QCoro::Task<ApiError> ApiClient::errorFromResponse(HttpResponse response) {
    const int status = response.status;
    QString text;
    if (response.stream) {
        try {
            text = QString::fromUtf8(co_await response.stream->readAll());  // malformed input replaced
        } catch (const HttpTransportError&) {
            co_return ApiError::network(status);
        }
    } else {
        text = response.text();
    }
    try {
        const Json body = decodeBody(text);
        if (body.is_object()) co_return apiErrorFromBody(status, body);
    } catch (const ApiError&) {
    }
    // Reached for a body that is empty, not JSON or not an object. The HTTP status is kept: a 502
    // with an HTML page becomes status 502 with the code "network".
    co_return ApiError::network(status);
}

ApiError apiErrorFromBody(int status, const Json& body) {
    const Json* code = json::field(body, "error");
    const Json* message = json::field(body, "message");
    // `error` or `message` of another type than text: no usable error body.
    if ((code && !code->is_string()) || (message && !message->is_string())) return ApiError::network(status);
    // The body {"error":"busy","retry":3} gives the code "busy", the default message and the
    // details {"retry":3}.
    Json details = Json::object();
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (it.key() != "error" && it.key() != "message") details[it.key()] = it.value();
    }
    return ApiError(status, code ? json::qstr(code->get<std::string>()) : ApiError::defaultCode(),
                    message ? json::qstr(message->get<std::string>()) : ApiError::defaultMessage(), std::move(details));
}

QUrl resolveServerUrl(const QUrl& base, const QString& text) {
    const QUrl link(text);
    // A link counts as absolute when it has a scheme. With the base path "/app/", "files/1" first
    // becomes "/files/1" and then "/app/files/1".
    if (!link.isRelative()) return link;
    QString path = link.path();
    // "files/1" is a path under the base, not a replacement of its last segment.
    if (!path.isEmpty() && !path.startsWith(QLatin1Char('/'))) path.prepend(QLatin1Char('/'));
    QUrl url = base;
    url.setPath(trimTrailingSlashes(base.path()) + path);
    // The query comes from the link alone; a null string removes the one copied from the base.
    url.setQuery(link.hasQuery() ? link.query(QUrl::FullyEncoded) : QString(), QUrl::StrictMode);
    url.setFragment(QString());
    return url;
}

}  // namespace kesto

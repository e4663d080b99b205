#pragma once

// The one REST client of the company server: URLs under the configured address, the bearer
// token of the token store, fixed time-outs, one shared token refresh per token generation,
// JSON decoding, and every failure as an ApiError.

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/api_error.h"
#include "core/api_http.h"
#include "core/json.h"

namespace kesto {

class TokenStore;

using ApiQuery = std::vector<std::pair<QString, QString>>;

struct ApiRequest {
    QByteArray method = QByteArrayLiteral("GET");
    QString path;  // begins with "/api/"; ids in it percent-encoded
    ApiQuery query;
    std::optional<Json> json;
    std::optional<QByteArray> bytes;  // sent as is, instead of a JSON body
    std::optional<QString> contentType;
    std::shared_ptr<CancelHandle> cancel;  // none: the client's shared handle
    HttpBodyForm form = HttpBodyForm::text;
    std::optional<QUrl> baseUri;  // another server than the configured one (sendOnce only)
};

inline const QString kRefreshPath = QStringLiteral("/api/auth/refresh");
inline const QString kLoginPath = QStringLiteral("/api/auth/login");

class ApiClient : public std::enable_shared_from_this<ApiClient> {
public:
    // The server's base URI, asked again for every request (it may throw InsecureServerError).
    using BaseUrlSupplier = std::function<QUrl()>;

    // Always held by a shared pointer: running requests keep their client alive.
    static std::shared_ptr<ApiClient> create(BaseUrlSupplier baseUrl, bool release, std::shared_ptr<TokenStore> tokens,
                                             std::function<void()> onAuthFailure,
                                             std::shared_ptr<HttpAdapter> adapter = nullptr, HttpOptions options = {});
    ~ApiClient();
    ApiClient(const ApiClient&) = delete;
    ApiClient& operator=(const ApiClient&) = delete;

    // The verbs: the decoded answer body (null when there is none). An answer of another shape
    // than the caller expects is the caller's type error, not an ApiError.
    QCoro::Task<Json> get(QString path, ApiQuery query = {});
    QCoro::Task<Json> post(QString path, std::optional<Json> body = std::nullopt);
    QCoro::Task<Json> put(QString path, std::optional<Json> body = std::nullopt);
    QCoro::Task<Json> patch(QString path, Json body);
    QCoro::Task<Json> del(QString path);  // DELETE ("delete" is taken by the language)
    QCoro::Task<Json> putBytes(QString path, QByteArray bytes,
                               QString contentType = QStringLiteral("application/octet-stream"));
    QCoro::Task<Json> request(ApiRequest request);
    // `request`, then `read` makes the caller's value of the decoded body. A body of at least
    // kWorkerDecodeBytes is parsed and read on the client's worker thread and the value comes
    // back on the loop, so a big answer never holds the loop up; `read` therefore takes only the
    // body, nothing of the application's state. Cancelled or closed meanwhile: the request fails
    // as a dropped exchange does, the value is dropped.
    template <class T>
    QCoro::Task<T> requestAs(ApiRequest request, std::function<T(Json)> read);
    template <class T>
    QCoro::Task<T> getAs(QString path, ApiQuery query, std::function<T(Json)> read) {
        ApiRequest r;
        r.path = std::move(path);
        r.query = std::move(query);
        return requestAs<T>(std::move(r), std::move(read));
    }
    static constexpr qsizetype kWorkerDecodeBytes = 32 * 1024;
    // A GET whose 2xx answer body is read as a stream; `cancel` is its own (a new one when none).
    QCoro::Task<HttpResponse> getStream(QString path, ApiQuery query = {}, std::shared_ptr<CancelHandle> cancel = nullptr);

    // One exchange, no retry: the raw answer, or the transport's HttpTransportError.
    QCoro::Task<HttpResponse> sendOnce(ApiRequest request, std::optional<QString> accessToken);
    // The authorised loop: the raw 2xx answer; at most one repeat after a shared refresh.
    QCoro::Task<HttpResponse> sendAuthorized(ApiRequest request);
    // The one refresh for the current token generation; true when new tokens were stored.
    QCoro::Task<bool> refreshTokensOnce();

    // Ends the client: waiting requests fail with the network error, connections are dropped.
    void close();
    bool isClosed() const { return closed_; }
    const std::shared_ptr<HttpAdapter>& adapter() const { return adapter_; }
    const HttpOptions& options() const { return options_; }

    // No text gives null; text that is not JSON is the network error.
    static Json decodeBody(const QString& text);
    // decodeBody of the answer's text, without the round trip through text for UTF-8 bodies.
    static Json decodeBody(const QByteArray& body, const QByteArray& contentType);
    static QCoro::Task<ApiError> errorFromResponse(HttpResponse response);

private:
    ApiClient(BaseUrlSupplier baseUrl, bool release, std::shared_ptr<TokenStore> tokens,
              std::function<void()> onAuthFailure, std::shared_ptr<HttpAdapter> adapter, HttpOptions options);
    QCoro::Task<bool> refreshTokens(std::uint64_t generation);
    WorkerThread& decoder();
    bool dropped(const std::shared_ptr<CancelHandle>& cancel) const { return closed_ || cancel->isCancelled(); }
    QUrl requestUrl(const ApiRequest& request) const;
    // "Bearer <token>" as header bytes, made again only when the token changes.
    const QByteArray& authorization(const QString& accessToken);

    BaseUrlSupplier baseUrl_;
    bool release_;
    std::shared_ptr<TokenStore> tokens_;
    std::function<void()> onAuthFailure_;
    std::shared_ptr<HttpAdapter> adapter_;
    HttpOptions options_;
    std::shared_ptr<CancelHandle> cancel_;
    bool closed_ = false;
    SingleFlight<bool> refresh_;  // keyed by the token generation it was started for
    std::unique_ptr<WorkerThread> decoder_;  // made with the first long body
    // The last base address and its path without trailing slashes; the last token's header.
    mutable QUrl prefixBase_;
    mutable QString prefix_;
    QString bearerToken_;
    QByteArray bearerHeader_;
};

template <class T>
QCoro::Task<T> ApiClient::requestAs(ApiRequest request, std::function<T(Json)> read) {
    auto self = shared_from_this();
    const std::shared_ptr<CancelHandle> cancel = request.cancel ? request.cancel : cancel_;
    request.form = HttpBodyForm::text;
    HttpResponse answer = co_await sendAuthorized(std::move(request));
    if (answer.body.size() < kWorkerDecodeBytes) co_return read(decodeBody(answer.body, answer.header("content-type")));
    auto job = [body = std::move(answer.body), type = answer.header("content-type"), read = std::move(read)] {
        return read(decodeBody(body, type));
    };
    T value = co_await decoder().run(std::move(job));
    if (dropped(cancel)) throw ApiError::network();
    co_return value;
}

// A link from the server as an absolute URI: absolute links unchanged, others under the base.
QUrl resolveServerUrl(const QUrl& base, const QString& text);
// The ApiError of an error body {error, message, ...details}.
ApiError apiErrorFromBody(int status, const Json& body);

}  // namespace kesto

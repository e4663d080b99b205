/*
 * Loads a mail's picture from a server path through the file service's shared loads, with the path
 * as key, so that simultaneous requests for one path cause a single fetch, capped at kMaxBytes.
 */
#include "link/mail_image_loader.h"

#include "core/api_client.h"
#include "link/file_service.h"

namespace kesto {

namespace {
QCoro::Task<QByteArray> fetchCapped(std::shared_ptr<ApiClient> api, QString path, std::shared_ptr<CancelHandle> cancel) {
    HttpResponse reply = co_await api->getStream(path, {}, std::move(cancel));
    co_return co_await FileService::readStreamCapped(std::move(reply), MailImageLoader::kMaxBytes);
}
}  // namespace

QCoro::Task<QByteArray> MailImageLoader::load(std::shared_ptr<FileService> files, QString path) {
    if (!path.startsWith(QStringLiteral("/api/"))) throw std::invalid_argument("not a server path");
    std::shared_ptr<ApiClient> api = files->api();
    // Signing out ends the load: the old session's client asks nothing more.
    std::shared_ptr<CancelHandle> cancel = files->lifetime();
    // The lambda is no coroutine itself: fetchCapped takes its arguments by value, so the running
    // fetch doesn't depend on the lambda's captures staying alive.
    std::function<QCoro::Task<QByteArray>()> fetch = [api, path, cancel] { return fetchCapped(api, path, cancel); };
    co_return co_await files->sharedPictureLoad(path, std::move(fetch));
}

}  // namespace kesto

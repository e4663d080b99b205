// The intranet side of the file service: attachments saved like every download, inline
// pictures through the shared picture loader.

#include "core/api_client.h"
#include "link/file_service.h"

namespace kesto {

QCoro::Task<QString> FileService::downloadIntranetFile(IntranetAttachment attachment, QString folder) {
    auto self = shared_from_this();
    const QString path = intranetFilePath(attachment.id);
    ApiQuery query;
    QCoro::Task<HttpResponse> open = api_->getStream(path, std::move(query), scope_.cancelHandle());
    HttpResponse reply = co_await runCancellable<HttpResponse>(nullptr, std::move(open));
    DownloadProgress noProgress;
    co_return co_await downloadToFile(std::move(reply), attachment.name, attachment.size, folder, originOfPath(path),
                                      std::move(noProgress), nullptr);
}

QCoro::Task<QByteArray> FileService::loadIntranetImage(QString source) {
    auto self = shared_from_this();
    const std::optional<QString> id = intranetImageFileId(source);
    if (!id) throw IntranetImageRefused();
    co_return co_await loadServerPicture(intranetFilePath(*id));
}

}  // namespace kesto

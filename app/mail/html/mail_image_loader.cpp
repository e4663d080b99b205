/*
 * Hands picture paths to the session's file service; the build stops if the two size limits
 * differ.
 */
#include "mail/html/mail_image_loader.h"

#include "link/file_service.h"

namespace kesto {

static_assert(MailImageLoader::kMaxBytes == FileService::kMaxFileBytes);

QCoro::Task<QByteArray> MailImageLoader::load(std::shared_ptr<FileService> files, QString path) {
    co_return co_await files->loadServerPicture(std::move(path));
}

}  // namespace kesto

#pragma once

// Pictures of mail and intranet bodies that live on our server: one pending load per path in the
// session's file service, shared by every caller, and at most 20 MiB.

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <memory>

namespace kesto {

class FileService;

class MailImageLoader {
public:
    static constexpr std::int64_t kMaxBytes = 20971520;
    // The bytes of a path under "/api/"; past kMaxBytes the network ApiError.
    static QCoro::Task<QByteArray> load(std::shared_ptr<FileService> files, QString path);
};

}  // namespace kesto

#pragma once

// Pictures of mail bodies that live on our server: the session's file service loads each path
// once (shared by every caller, kept for the session) and at most 20 MiB.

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

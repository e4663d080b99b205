#pragma once

#include <QString>
#include <map>
#include <memory>
#include <set>

namespace kesto {

class ApiClient;

// The session's file reads, with the reads in progress shared per key.
class FileService {
public:
    explicit FileService(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}
    // Empties the shared reads and the key set.
    void dispose();
    bool disposed() const { return disposed_; }
    const std::shared_ptr<ApiClient>& api() const { return api_; }

private:
    std::shared_ptr<ApiClient> api_;
    std::map<QString, std::shared_ptr<void>> fileReads_;
    std::map<QString, std::shared_ptr<void>> thumbnailReads_;
    std::set<QString> keys_;
    bool disposed_ = false;
};

}  // namespace kesto

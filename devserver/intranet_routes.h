#pragma once

// The intranet files the server relays for approval documents and notices: bytes by id under
// "/api/intranet-files/". Their refusals come through the injected faults: `grantMissing()` (403)
// and `unavailable()` (503).

#include <QByteArray>
#include <QString>
#include <chrono>
#include <map>

#include "dev_server.h"

namespace kesto::dev {

class DevIntranetFiles {
public:
    explicit DevIntranetFiles(DevServer& server);

    void add(const QString& id, QByteArray bytes) { files_[id] = std::move(bytes); }
    // The file's bytes are answered this late (a download still running).
    void delay(const QString& id, std::chrono::milliseconds by) { delays_[id] = by; }
    int requests(const QString& id) const {
        auto it = requests_.find(id);
        return it == requests_.end() ? 0 : it->second;
    }
    // The request path of a file (decoded), for injecting faults.
    static QString path(const QString& id) { return QStringLiteral("/api/intranet-files/") + id; }
    static Fault grantMissing();
    static Fault unavailable();

private:
    DevServer& server_;
    std::map<QString, QByteArray> files_;
    std::map<QString, int> requests_;
    std::map<QString, std::chrono::milliseconds> delays_;
};

}  // namespace kesto::dev

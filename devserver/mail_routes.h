#pragma once

// The pictures and attachments of mail messages: bytes by folder, uid and part id under
// "/api/mail/attachments/", and the demo mail bodies of data/mail/ that point at them.

#include <QByteArray>
#include <QString>
#include <map>

#include "dev_server.h"

namespace kesto::dev {

class DevMailAttachments {
public:
    explicit DevMailAttachments(DevServer& server);

    void add(const QString& folder, qint64 uid, const QString& part, QByteArray bytes) {
        parts_[key(folder, QString::number(uid), part)] = std::move(bytes);
    }
    int requests(const QString& folder, qint64 uid, const QString& part) const {
        auto it = requests_.find(key(folder, QString::number(uid), part));
        return it == requests_.end() ? 0 : it->second;
    }
    // The demo bodies (data/mail/*.html) by file name without ".html".
    static QString demoBody(const QString& name);

private:
    static QString key(const QString& folder, const QString& uid, const QString& part) {
        return folder + QLatin1Char('/') + uid + QLatin1Char('/') + part;
    }
    DevServer& server_;
    std::map<QString, QByteArray> parts_;
    std::map<QString, int> requests_;
};

}  // namespace kesto::dev

#pragma once

// Whether the company's intranet and mail systems are connected yet (GET
// "/api/connections/sample") and the intranet portal's address (GET "/api/connections/portal").
// Tests replace either body with any JSON, odd values included.

#include <QJsonObject>

namespace kesto::dev {

class DevServer;

class DevConnections {
public:
    explicit DevConnections(DevServer& server);
    // Default: both systems serve sample data ({"intranet": true, "mail": true}).
    void setSample(QJsonObject body) { sample_ = std::move(body); }
    // Default: {"url": null}.
    void setPortal(QJsonObject body) { portal_ = std::move(body); }

private:
    QJsonObject sample_{{QStringLiteral("intranet"), true}, {QStringLiteral("mail"), true}};
    QJsonObject portal_{{QStringLiteral("url"), QJsonValue(QJsonValue::Null)}};
};

}  // namespace kesto::dev

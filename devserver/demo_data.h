#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <map>
#include <vector>

namespace kesto::dev {

struct DemoDepartment {
    QString id, name, parentId;
};

struct DemoUser {
    QJsonObject profile;  // the UserProfile as the server sends it
    QString password;     // demo accounts only; never known to the client
    QString id() const { return profile.value(QStringLiteral("id")).toString(); }
    QString employeeNo() const { return profile.value(QStringLiteral("employeeNo")).toString(); }
};

// A small Korean company: departments and people, loaded from a JSON file.
struct DemoData {
    QString companyName;
    std::vector<DemoDepartment> departments;
    std::vector<DemoUser> users;

    static DemoData load(const QString& path);  // throws on an unreadable file
    static DemoData builtIn();
    const DemoUser* userById(const QString& id) const;
    const DemoUser* userByEmployeeNo(const QString& employeeNo) const;
};

}  // namespace kesto::dev

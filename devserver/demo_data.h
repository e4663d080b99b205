#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace kesto::dev {

struct DemoDepartment {
    QString id, name, parentId;
};

struct DemoUser {
    QJsonObject profile;  // the UserProfile as the server sends it
    QString password;     // demo accounts only; never known to the client
    bool mustChangePassword = false;
    int deviceLimit = 0;  // 0: the server's default
    bool guest = false;   // a trial account, deleted at its `guestExpiresAt`
    QStringList alsoIn;   // further departments that list the person in the tree
    QJsonArray otherDevices;  // devices signed in from the start: {id, kind, name, platform, lastSeenAt}
    QString id() const { return profile.value(QStringLiteral("id")).toString(); }
    QString employeeNo() const { return profile.value(QStringLiteral("employeeNo")).toString(); }
};

// How the server treats sign-ins and the guest trial.
struct DemoSettings {
    bool guestTrial = true;
    int guestHours = 24;
    int deviceLimit = 2;       // signed-in devices per user
    int lockoutAttempts = 5;   // wrong passwords in a row before the lock-out
    int lockoutSeconds = 300;
};

// A small Korean company: departments and people, loaded from a JSON file.
struct DemoData {
    QString companyName;
    DemoSettings settings;
    std::vector<DemoDepartment> departments;
    std::vector<DemoUser> users;

    static DemoData load(const QString& path);  // throws on an unreadable file
    static DemoData builtIn();
    const DemoUser* userById(const QString& id) const;
    const DemoUser* userByEmployeeNo(const QString& employeeNo) const;
    DemoUser* userById(const QString& id);
    DemoUser* userByEmployeeNo(const QString& employeeNo);
    int deviceLimitOf(const DemoUser& user) const { return user.deviceLimit > 0 ? user.deviceLimit : settings.deviceLimit; }
};

}  // namespace kesto::dev

/*
 * Turns a JSON file into the company's settings, departments and users, and looks users up by id
 * or employee number. Loading reads departments before users, because a user's missing department
 * name is filled in from them. Server-side values are taken out of each user object, and what
 * remains becomes the profile.
 */
#include "demo_data.h"

#include <QFile>
#include <QJsonDocument>
#include <stdexcept>

namespace kesto::dev {

DemoData DemoData::load(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read demo data " + path.toStdString());
    QJsonParseError err{};
    const QJsonObject root = QJsonDocument::fromJson(f.readAll(), &err).object();
    // A failed parse has only produced an empty object so far, so throwing here keeps a broken
    // file from passing as an empty company.
    if (err.error != QJsonParseError::NoError) throw std::runtime_error("bad demo data: " + err.errorString().toStdString());
    DemoData d;
    d.companyName = root.value(QStringLiteral("company")).toString();
    const QJsonObject settings = root.value(QStringLiteral("settings")).toObject();
    // Each setting passes its current value as the fallback, so an absent key or one of the wrong
    // type keeps the struct's default.
    d.settings.guestTrial = settings.value(QStringLiteral("guestTrial")).toBool(d.settings.guestTrial);
    d.settings.guestHours = settings.value(QStringLiteral("guestHours")).toInt(d.settings.guestHours);
    d.settings.deviceLimit = settings.value(QStringLiteral("deviceLimit")).toInt(d.settings.deviceLimit);
    d.settings.lockoutAttempts = settings.value(QStringLiteral("lockoutAttempts")).toInt(d.settings.lockoutAttempts);
    d.settings.lockoutSeconds = settings.value(QStringLiteral("lockoutSeconds")).toInt(d.settings.lockoutSeconds);
    std::map<QString, QString> deptNames;
    for (const auto& v : root.value(QStringLiteral("departments")).toArray()) {
        const QJsonObject o = v.toObject();
        DemoDepartment dep{o.value(QStringLiteral("id")).toString(), o.value(QStringLiteral("name")).toString(),
                           o.value(QStringLiteral("parentId")).toString()};
        deptNames[dep.id] = dep.name;
        d.departments.push_back(dep);
    }
    for (const auto& v : root.value(QStringLiteral("users")).toArray()) {
        QJsonObject o = v.toObject();
        DemoUser u;
        // take() removes the key as it reads it. Reading with value() instead would leave the
        // password in the profile, which is sent to clients.
        u.password = o.take(QStringLiteral("password")).toString();
        u.mustChangePassword = o.take(QStringLiteral("mustChangePassword")).toBool();
        u.deviceLimit = o.take(QStringLiteral("deviceLimit")).toInt();
        u.otherDevices = o.take(QStringLiteral("otherDevices")).toArray();
        for (const auto& extra : o.take(QStringLiteral("alsoInDepartments")).toArray()) u.alsoIn << extra.toString();
        const QString dept = o.value(QStringLiteral("departmentId")).toString();
        // A name given in the file wins; an unknown department id leaves the name out.
        if (!o.contains(QStringLiteral("departmentName")) && deptNames.count(dept))
            o.insert(QStringLiteral("departmentName"), deptNames[dept]);
        if (!o.contains(QStringLiteral("presence"))) o.insert(QStringLiteral("presence"), QStringLiteral("offline"));
        if (!o.contains(QStringLiteral("active"))) o.insert(QStringLiteral("active"), true);
        u.profile = o;
        d.users.push_back(u);
    }
    return d;
}

DemoData DemoData::builtIn() { return load(QStringLiteral(":/devserver/demo.json")); }

// Returns the first match, or null. The pointer goes into the users vector, so adding or removing
// users can invalidate it.
const DemoUser* DemoData::userById(const QString& id) const {
    for (const auto& u : users)
        if (u.id() == id) return &u;
    return nullptr;
}

const DemoUser* DemoData::userByEmployeeNo(const QString& employeeNo) const {
    for (const auto& u : users)
        if (u.employeeNo() == employeeNo) return &u;
    return nullptr;
}

DemoUser* DemoData::userById(const QString& id) {
    // Casting const away is allowed because this overload is only called on a non-const object.
    return const_cast<DemoUser*>(static_cast<const DemoData*>(this)->userById(id));
}

DemoUser* DemoData::userByEmployeeNo(const QString& employeeNo) {
    return const_cast<DemoUser*>(static_cast<const DemoData*>(this)->userByEmployeeNo(employeeNo));
}

}  // namespace kesto::dev

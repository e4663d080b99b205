#include "core/person.h"

namespace kesto {

namespace {

void readPerson(Person& p, const Json& j) {
    json::requireObject(j, "person");
    p.id = json::requireString(j, "id");
    p.employeeNo = json::requireString(j, "employeeNo");
    p.name = json::requireString(j, "name");
    p.departmentName = json::optString(j, "departmentName");
    p.position = json::optString(j, "position");
    p.title = json::optString(j, "title");
    p.photoUrl = json::optString(j, "photoUrl");
    p.presence = json::optString(j, "presence").value_or(QStringLiteral("offline"));
    p.active = json::optBool(j, "active").value_or(true);
}

// Not text, or text that is no date-time: none.
std::optional<QDateTime> readDateTime(const Json& j, const char* key) {
    const Json* v = json::field(j, key);
    if (!v || !v->is_string()) return std::nullopt;
    QDateTime t = QDateTime::fromString(json::qstr(v->get<std::string>()), Qt::ISODateWithMs);
    if (!t.isValid()) return std::nullopt;
    return t;
}

}  // namespace

Person Person::fromJson(const Json& j) {
    Person p;
    readPerson(p, j);
    return p;
}

Json Person::toJson() const {
    Json j = Json::object();
    j["id"] = json::sstr(id);
    j["employeeNo"] = json::sstr(employeeNo);
    j["name"] = json::sstr(name);
    j["departmentName"] = json::toJson(departmentName);
    j["position"] = json::toJson(position);
    j["title"] = json::toJson(title);
    j["photoUrl"] = json::toJson(photoUrl);
    j["presence"] = json::sstr(presence);
    j["active"] = active;
    return j;
}

UserProfile UserProfile::fromJson(const Json& j) {
    UserProfile p;
    readPerson(p, j);
    p.departmentId = json::optString(j, "departmentId");
    p.extension = json::optString(j, "extension");
    p.mobile = json::optString(j, "mobile");
    p.email = json::optString(j, "email");
    p.statusMessage = json::optString(j, "statusMessage");
    p.dndStart = json::optString(j, "dndStart");
    p.dndEnd = json::optString(j, "dndEnd");
    p.guestExpiresAt = readDateTime(j, "guestExpiresAt");
    return p;
}

Json UserProfile::toJson() const {
    Json j = Person::toJson();
    j["departmentId"] = json::toJson(departmentId);
    j["extension"] = json::toJson(extension);
    j["mobile"] = json::toJson(mobile);
    j["email"] = json::toJson(email);
    j["statusMessage"] = json::toJson(statusMessage);
    j["dndStart"] = json::toJson(dndStart);
    j["dndEnd"] = json::toJson(dndEnd);
    if (guestExpiresAt)
        j["guestExpiresAt"] = json::sstr(guestExpiresAt->toUTC().toString(Qt::ISODateWithMs));
    else
        j["guestExpiresAt"] = nullptr;
    return j;
}

}  // namespace kesto

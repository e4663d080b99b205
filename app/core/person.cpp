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

Json fieldJson(const QString& v) { return json::sstr(v); }
Json fieldJson(const std::optional<QString>& v) { return json::toJson(v); }
Json fieldJson(bool v) { return v; }

}  // namespace

Person Person::fromJson(const Json& j) {
    Person p;
    readPerson(p, j);
    return p;
}

Json Person::toJson() const {
    static_assert(std::tuple_size_v<decltype(fields())> == kFieldNames.size());
    Json j = Json::object();
    std::size_t i = 0;
    std::apply([&](auto... member) { ((j[kFieldNames[i++]] = fieldJson(this->*member)), ...); }, fields());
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

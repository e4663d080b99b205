/*
 * Turns calendar calls into HTTP requests and their JSON replies into records. Each method builds
 * a query or a body, names a reader for the reply and awaits the shared client; errors are not
 * caught here, so they reach whoever awaits the task. Creating and updating share
 * CalendarEventFields::toJson, which decides the keys of the body.
 */
#include "calendar/calendar_api.h"

#include <functional>

#include "calendar/kst_time.h"
#include "core/chat_records.h"

namespace kesto {

namespace {
const QString kEventsPath = QStringLiteral("/api/calendar/events");
const QString kBusyPath = QStringLiteral("/api/calendar/busy");
const QString kDepartmentsPath = QStringLiteral("/api/calendar/departments");
const QString kSubscriptionsPath = QStringLiteral("/api/calendar/subscriptions");

Json optionalText(const std::optional<QString>& text) { return json::toJson(text); }
}  // namespace

// The keys from title to repeatUntil are written every time, whether or not the optional ones are
// set; departmentId appears only when asked for and present. So an event without a repeat sends
// null for repeatUntil even if the field still holds a date.
Json CalendarEventFields::toJson(bool withDepartment) const {
    Json body = Json::object();
    body["title"] = json::sstr(title);
    body["startsAt"] = json::sstr(formatKstWallClockIso(startsAt));
    body["endsAt"] = json::sstr(formatKstWallClockIso(endsAt));
    body["allDay"] = allDay;
    body["location"] = optionalText(location);
    body["memo"] = optionalText(memo);
    body["repeat"] = optionalText(repeat);
    // A single event never carries a last day.
    body["repeatUntil"] = repeat ? optionalText(repeatUntil) : Json(nullptr);
    if (withDepartment && departmentId) body["departmentId"] = json::sstr(*departmentId);
    return body;
}

// The id is encoded before it joins the path, so that a character such as a slash in it does not
// split the segment.
QString calendarEventPath(const QString& id) { return kEventsPath + QStringLiteral("/") + encodePathSegment(id); }

QCoro::Task<std::vector<CalendarEvent>> CalendarApi::fetchEvents(QDateTime from, QDateTime to) const {
    // The coroutine keeps its own copy of api_, so nothing is read through this object once the
    // call has suspended. The other methods do the same.
    auto api = api_;
    ApiQuery query{{QStringLiteral("from"), formatKstIso(from)}, {QStringLiteral("to"), formatKstIso(to)}};
    // The reader captures nothing, so it can be moved into the request and run whenever the reply
    // arrives.
    std::function<std::vector<CalendarEvent>(Json)> read = [](Json reply) { return readCalendarEventsReply(reply); };
    co_return co_await api->client().getAs<std::vector<CalendarEvent>>(kEventsPath, std::move(query), std::move(read));
}

QCoro::Task<std::vector<BusyInterval>> CalendarApi::fetchBusy(QString userId, QDateTime from, QDateTime to) const {
    auto api = api_;
    ApiQuery query{{QStringLiteral("userId"), userId},
                   {QStringLiteral("from"), formatKstIso(from)},
                   {QStringLiteral("to"), formatKstIso(to)}};
    std::function<std::vector<BusyInterval>(Json)> read = [](Json reply) { return readBusyReply(reply); };
    co_return co_await api->client().getAs<std::vector<BusyInterval>>(kBusyPath, std::move(query), std::move(read));
}

QCoro::Task<std::vector<CalendarDepartment>> CalendarApi::fetchDepartments() const {
    auto api = api_;
    std::function<std::vector<CalendarDepartment>(Json)> read = [](Json reply) { return readDepartmentsReply(reply); };
    co_return co_await api->client().getAs<std::vector<CalendarDepartment>>(kDepartmentsPath, {}, std::move(read));
}

QCoro::Task<std::vector<CalendarDepartment>> CalendarApi::fetchSubscriptions() const {
    auto api = api_;
    std::function<std::vector<CalendarDepartment>(Json)> read = [](Json reply) { return readSubscriptionsReply(reply); };
    co_return co_await api->client().getAs<std::vector<CalendarDepartment>>(kSubscriptionsPath, {}, std::move(read));
}

QCoro::Task<std::vector<CalendarDepartment>> CalendarApi::saveSubscriptions(std::vector<QString> departmentIds) const {
    auto api = api_;
    // Made as an array from the start, so an empty selection is sent as [] and not as null.
    Json ids = Json::array();
    for (const QString& id : departmentIds) ids.push_back(json::sstr(id));
    ApiRequest request;
    // The PUT carries the whole list of ids, so callers pass the complete selection and not only
    // what was added. The reply is read just like that of fetchSubscriptions.
    request.method = QByteArrayLiteral("PUT");
    request.path = kSubscriptionsPath;
    request.json = Json{{"departmentIds", std::move(ids)}};
    std::function<std::vector<CalendarDepartment>(Json)> read = [](Json reply) { return readSubscriptionsReply(reply); };
    co_return co_await api->client().requestAs<std::vector<CalendarDepartment>>(std::move(request), std::move(read));
}

QCoro::Task<CalendarEvent> CalendarApi::createEvent(CalendarEventKind kind, CalendarEventFields fields) const {
    auto api = api_;
    Json body = Json::object();
    body["kind"] = json::sstr(calendarEventKindName(kind));
    // The department id goes along only for a department event; for another kind it is left out
    // even if the field is filled.
    const Json rest = fields.toJson(kind == CalendarEventKind::department);
    // The fields are merged beside "kind". toJson writes no such key, and adding one there would
    // overwrite the kind set above.
    for (auto it = rest.begin(); it != rest.end(); ++it) body[it.key()] = it.value();
    ApiRequest request;
    request.method = QByteArrayLiteral("POST");
    request.path = kEventsPath;
    request.json = std::move(body);
    std::function<CalendarEvent(Json)> read = [](Json reply) { return CalendarEvent::fromJson(reply); };
    co_return co_await api->client().requestAs<CalendarEvent>(std::move(request), std::move(read));
}

QCoro::Task<CalendarEvent> CalendarApi::updateEvent(QString id, CalendarEventFields fields) const {
    auto api = api_;
    ApiRequest request;
    request.method = QByteArrayLiteral("PATCH");
    request.path = calendarEventPath(id);
    // Neither the kind nor the department is sent, so an update cannot change them. Although this
    // is a PATCH, the other fields all go into the body, so the caller must fill in the full
    // event, including the values that stay the same.
    request.json = fields.toJson(false);
    std::function<CalendarEvent(Json)> read = [](Json reply) { return CalendarEvent::fromJson(reply); };
    co_return co_await api->client().requestAs<CalendarEvent>(std::move(request), std::move(read));
}

QCoro::Task<void> CalendarApi::deleteEvent(QString id) const {
    auto api = api_;
    // No reply is read; completing without an exception is the only sign of success.
    co_await api->client().del(calendarEventPath(id));
}

}  // namespace kesto

#pragma once

// The calendar server's calls over the shared REST facade: events of a time range, a person's
// busy times, the departments with team calendars, the user's subscriptions to them, and
// creating, changing and deleting events. The calls keep no state and log nothing; their
// callers decide what a failure means. A reply of the wrong shape fails the whole call with a
// FormatError: nothing of a partly read list comes back.

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "calendar/calendar_records.h"
#include "core/api_facade.h"
#include "core/json.h"

namespace kesto {

// What the event editor sends of an event, in the order the server reads it; an absent value
// goes out as null with its key present.
struct CalendarEventFields {
    QString title;        // trimmed
    QDateTime startsAt;   // wall-clock values, sent in their own fields
    QDateTime endsAt;
    bool allDay = false;
    std::optional<QString> location;     // trimmed, none when empty
    std::optional<QString> memo;
    std::optional<QString> repeat;       // "weekly" or "monthly"
    std::optional<QString> repeatUntil;  // the last day as formatDateField writes it; none without repeat
    // Only when a department event is created: the signed-in user's department, sent last.
    std::optional<QString> departmentId;

    // The body members in order; `withDepartment` false leaves "departmentId" out.
    Json toJson(bool withDepartment) const;
    bool operator==(const CalendarEventFields&) const = default;
};

class CalendarApi {
public:
    explicit CalendarApi(std::shared_ptr<ChatApi> api) : api_(std::move(api)) {}

    // GET "/api/calendar/events" for [from, to) (instants).
    QCoro::Task<std::vector<CalendarEvent>> fetchEvents(QDateTime from, QDateTime to) const;
    // GET "/api/calendar/busy": "userId", "from", "to" in this order.
    QCoro::Task<std::vector<BusyInterval>> fetchBusy(QString userId, QDateTime from, QDateTime to) const;
    // GET "/api/calendar/departments": a bare list.
    QCoro::Task<std::vector<CalendarDepartment>> fetchDepartments() const;
    QCoro::Task<std::vector<CalendarDepartment>> fetchSubscriptions() const;
    // PUT "/api/calendar/subscriptions": the subscriptions the server now holds.
    QCoro::Task<std::vector<CalendarDepartment>> saveSubscriptions(std::vector<QString> departmentIds) const;
    // POST: "kind" first, then the fields.
    QCoro::Task<CalendarEvent> createEvent(CalendarEventKind kind, CalendarEventFields fields) const;
    // PATCH "/api/calendar/events/" + the encoded id; never "kind" nor "departmentId".
    QCoro::Task<CalendarEvent> updateEvent(QString id, CalendarEventFields fields) const;
    QCoro::Task<void> deleteEvent(QString id) const;

private:
    std::shared_ptr<ChatApi> api_;
};

// "/api/calendar/events/" + the id as one encoded segment.
QString calendarEventPath(const QString& id);

}  // namespace kesto

#pragma once

// The calendar server's records and how events sit on days. Every time is an instant (UTC);
// days are KST wall-clock days (see kst_time.h). The readers are strict: a value of the wrong
// JSON type or a missing required key is a FormatError, which fails the whole reply.

#include <QColor>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "core/json.h"
#include "ui/marks.h"

namespace kesto {

struct AppPalette;

// In this order: personal first, company last.
enum class CalendarEventKind { personal, department, company };
QString calendarEventKindName(CalendarEventKind kind);

struct CalendarEvent {
    QString id;  // of the series, for a repeating event
    CalendarEventKind kind = CalendarEventKind::personal;
    std::optional<QString> departmentId;
    QString title;
    QDateTime startsAt;  // of the first occurrence, for a series
    QDateTime endsAt;
    bool allDay = false;
    std::optional<QString> location;
    std::optional<QString> memo;
    std::optional<QString> repeat;       // "weekly" or "monthly"
    std::optional<QString> repeatUntil;  // the last day, as formatDateField writes it
    QDateTime occurrenceStart;           // equals startsAt for a single event
    QDateTime occurrenceEnd;
    bool holiday = false;
    // A department event marked so belongs to another team's calendar the user subscribed to.
    bool readOnly = false;

    static CalendarEvent fromJson(const Json& json);
    // Wall-clock days of the occurrence; an end at exactly 00:00 does not reach into that day.
    QDateTime startDay() const;
    QDateTime endDay() const;
    // "하루 종일" or "09:00 ~ 10:30".
    QString timeLabel() const;
    bool operator==(const CalendarEvent&) const = default;
};

// A list of event objects (null: empty); one bad event fails them all.
std::vector<CalendarEvent> readCalendarEvents(const Json* list);

struct CalendarDepartment {
    QString id;
    QString name;

    static CalendarDepartment fromJson(const Json& json);
    bool operator==(const CalendarDepartment&) const = default;
};
std::vector<CalendarDepartment> readCalendarDepartments(const Json* list);

// A time in which a person has an event, without its details.
struct BusyInterval {
    QDateTime start;
    QDateTime end;

    static BusyInterval fromJson(const Json& json);
    bool operator==(const BusyInterval&) const = default;
};

// The calendar server's replies, read whole: an object with "events" ("busy", "departments") of
// which absent or null is an empty list, or the departments' bare list. A wrong shape anywhere is
// a FormatError.
std::vector<CalendarEvent> readCalendarEventsReply(const Json& reply);
std::vector<BusyInterval> readBusyReply(const Json& reply);
std::vector<CalendarDepartment> readDepartmentsReply(const Json& reply);
std::vector<CalendarDepartment> readSubscriptionsReply(const Json& reply);

// The calendar an event belongs to in the set of hidden calendars: "personal", "department",
// "company", or "sub-" + the department for a subscribed team's event.
QString calendarSourceKey(const CalendarEvent& event);
QString subscriptionSourceKey(const QString& departmentId);

// All-day events first, then by occurrence start, then by id.
bool compareDayEvents(const CalendarEvent& a, const CalendarEvent& b);
// The events on a wall-clock day (from their start day to their end day), sorted; a new list.
std::vector<CalendarEvent> eventsOnDay(const std::vector<CalendarEvent>& events, const QDateTime& day);
// eventsOnDay for each of dayCount consecutive days from first (a month grid's 42), in one pass:
// entry i holds the events of first + i days.
std::vector<std::vector<CalendarEvent>> eventsOnDays(const std::vector<CalendarEvent>& events, const QDateTime& first,
                                                     int dayCount);

struct CalendarKindStyle {
    QColor accent;
    QColor soft;
    CalendarLegendMark mark = CalendarLegendMark::circle;
    QString label;

    // Company whatever the flag; department as another team's when otherTeam is set. Colours from
    // the palette given, the light set without one.
    static CalendarKindStyle forKind(CalendarEventKind kind, bool otherTeam = false, const AppPalette* palette = nullptr);
    static CalendarKindStyle forEvent(const CalendarEvent& event, const AppPalette* palette = nullptr);
    bool operator==(const CalendarKindStyle&) const = default;
};

}  // namespace kesto

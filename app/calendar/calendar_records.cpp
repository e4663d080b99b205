/*
 * Turns the server's JSON into calendar records and holds the rules that place, order, group and
 * colour them. The reply readers unwrap their list and pass each entry to a fromJson, where a
 * missing required key or a malformed time ends in an error. The day rules work on an event's
 * occurrence times, converted to KST days through startDay and endDay, which the single-day and
 * many-day lists share.
 */
#include "calendar/calendar_records.h"

#include <algorithm>

#include "calendar/kst_time.h"
#include "core/helpers.h"
#include "ui/palette.h"

namespace kesto {

namespace {
// Being noreturn, it lets instantFrom dereference its optional right after the check.
[[noreturn]] void typeError(const char* key, const char* wanted) {
    throw FormatError(std::string("JSON key \"") + key + "\": expected " + wanted);
}

QDateTime instantFrom(const QString& text, const char* key) {
    const std::optional<QDateTime> t = parseKstInstant(text);
    if (!t) typeError(key, "an ISO 8601 time");
    return *t;
}

QDateTime requireInstant(const Json& j, const char* key) { return instantFrom(json::requireString(j, key), key); }

bool flag(const Json& j, const char* key) { return json::optBool(j, key).value_or(false); }
}  // namespace

// These names also serve as source keys through calendarSourceKey, so changing one changes which
// hidden-calendar entry matches.
QString calendarEventKindName(CalendarEventKind kind) {
    switch (kind) {
    case CalendarEventKind::personal: return QStringLiteral("personal");
    case CalendarEventKind::department: return QStringLiteral("department");
    case CalendarEventKind::company: return QStringLiteral("company");
    }
    return {};
}

CalendarEvent CalendarEvent::fromJson(const Json& j) {
    json::requireObject(j, "calendar event");
    CalendarEvent e;
    e.id = json::requireString(j, "id");
    const std::optional<QString> kind = json::optString(j, "kind");
    // A missing or unknown kind leaves the record's default in place instead of failing.
    if (kind == QLatin1String("department")) e.kind = CalendarEventKind::department;
    else if (kind == QLatin1String("company")) e.kind = CalendarEventKind::company;
    (void)json::optString(j, "ownerId");  // checked for its type only
    e.departmentId = json::optString(j, "departmentId");
    e.title = json::optString(j, "title").value_or(QString());
    const QString starts = json::requireString(j, "startsAt");
    const QString ends = json::requireString(j, "endsAt");
    // Parsed before the occurrence times, so a malformed startsAt or endsAt is reported under its
    // own key. When the fallbacks below reuse these texts, they are already known to parse.
    e.startsAt = instantFrom(starts, "startsAt");
    e.endsAt = instantFrom(ends, "endsAt");
    e.allDay = flag(j, "allDay");
    e.location = json::optString(j, "location");
    e.memo = json::optString(j, "memo");
    e.repeat = json::optString(j, "repeat");
    e.repeatUntil = json::optString(j, "repeatUntil");
    // An event without occurrence times is its own single occurrence and takes the times of the
    // event itself.
    e.occurrenceStart = instantFrom(json::optString(j, "occurrenceStart").value_or(starts), "occurrenceStart");
    e.occurrenceEnd = instantFrom(json::optString(j, "occurrenceEnd").value_or(ends), "occurrenceEnd");
    e.holiday = flag(j, "holiday");
    e.readOnly = flag(j, "readOnly");
    return e;
}

QDateTime CalendarEvent::startDay() const { return kstDateOnly(kstWallClock(occurrenceStart)); }

QDateTime CalendarEvent::endDay() const {
    // The end is exclusive, so one millisecond is taken off: an occurrence from 2 March 00:00 to 3
    // March 00:00 KST ends on 2 March and does not spill into the next day. An end at or before
    // the start falls back to the start day, so endDay is never earlier than startDay.
    if (occurrenceEnd > occurrenceStart) return kstDateOnly(kstWallClock(occurrenceEnd.addMSecs(-1)));
    return startDay();
}

QString CalendarEvent::timeLabel() const {
    if (allDay) return QStringLiteral("하루 종일");
    // The end is shown as it stands, without the millisecond that endDay takes off.
    return formatClockTime(kstWallClock(occurrenceStart)) + QStringLiteral(" ~ ") + formatClockTime(kstWallClock(occurrenceEnd));
}

std::vector<CalendarEvent> readCalendarEvents(const Json* list) {
    return readJsonList<CalendarEvent>(list, &CalendarEvent::fromJson);
}

CalendarDepartment CalendarDepartment::fromJson(const Json& j) {
    json::requireObject(j, "calendar department");
    return {json::requireString(j, "id"), json::optString(j, "name").value_or(QString())};
}

std::vector<CalendarDepartment> readCalendarDepartments(const Json* list) {
    return readJsonList<CalendarDepartment>(list, &CalendarDepartment::fromJson);
}

BusyInterval BusyInterval::fromJson(const Json& j) {
    json::requireObject(j, "busy interval");
    // Both ends are required; there is no fallback as there is for an event's occurrence.
    return {requireInstant(j, "start"), requireInstant(j, "end")};
}

std::vector<CalendarEvent> readCalendarEventsReply(const Json& reply) {
    return readCalendarEvents(json::field(json::requireObject(reply, "calendar events reply"), "events"));
}

std::vector<BusyInterval> readBusyReply(const Json& reply) {
    return readJsonList<BusyInterval>(json::field(json::requireObject(reply, "busy reply"), "busy"), &BusyInterval::fromJson);
}

std::vector<CalendarDepartment> readDepartmentsReply(const Json& reply) {
    // This reply is the bare list, where the others wrap theirs in an object.
    if (!reply.is_array()) throw FormatError("calendar departments: expected a list");
    return readCalendarDepartments(&reply);
}

std::vector<CalendarDepartment> readSubscriptionsReply(const Json& reply) {
    return readCalendarDepartments(json::field(json::requireObject(reply, "subscriptions reply"), "departments"));
}

QString subscriptionSourceKey(const QString& departmentId) { return QStringLiteral("sub-") + departmentId; }

// Read-only department events are keyed by their department, so each subscription can be hidden
// separately: department "d7" gives "sub-d7", while an editable one gives "department". The
// read-only flag has no effect on the other kinds.
QString calendarSourceKey(const CalendarEvent& event) {
    if (event.kind == CalendarEventKind::department && event.readOnly)
        return subscriptionSourceKey(event.departmentId.value_or(QString()));
    return calendarEventKindName(event.kind);
}

// All-day events come first, then earlier starts. The id settles ties, so the order does not
// depend on how the events arrived.
bool compareDayEvents(const CalendarEvent& a, const CalendarEvent& b) {
    if (a.allDay != b.allDay) return a.allDay;
    if (a.occurrenceStart != b.occurrenceStart) return a.occurrenceStart < b.occurrenceStart;
    return a.id < b.id;
}

std::vector<CalendarEvent> eventsOnDay(const std::vector<CalendarEvent>& events, const QDateTime& day) {
    std::vector<CalendarEvent> out;
    for (const CalendarEvent& e : events) {
        // Both days are inclusive, so an event of several days appears on each of them.
        if (e.startDay() > day) continue;
        if (e.endDay() >= day) out.push_back(e);
    }
    std::stable_sort(out.begin(), out.end(), compareDayEvents);
    return out;
}

std::vector<std::vector<CalendarEvent>> eventsOnDays(const std::vector<CalendarEvent>& events, const QDateTime& first,
                                                     int dayCount) {
    // A negative count is treated as zero and gives no lists.
    std::vector<std::vector<CalendarEvent>> days(size_t(std::max(0, dayCount)));
    if (days.empty()) return days;
    // Sorted once, each day's share keeps the order: the same lists as eventsOnDay per day.
    std::vector<const CalendarEvent*> sorted;
    sorted.reserve(events.size());
    for (const CalendarEvent& e : events) sorted.push_back(&e);
    std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return compareDayEvents(*a, *b); });
    const QDate firstDate = first.date();
    const qint64 last = qint64(days.size()) - 1;
    for (const CalendarEvent* e : sorted) {
        // The event's days become indexes cut to the window. With seven days from 1 March, an
        // event from 27 February to 2 March gives -2 and 1, cut to 0 and 1. An event wholly before
        // the window has a negative end and one wholly after starts past the last index, so the
        // loop does not run; this needs signed numbers.
        const qint64 from = std::max<qint64>(0, firstDate.daysTo(e->startDay().date()));
        const qint64 to = std::min(last, firstDate.daysTo(e->endDay().date()));
        for (qint64 d = from; d <= to; ++d) days[size_t(d)].push_back(*e);
    }
    return days;
}

CalendarKindStyle CalendarKindStyle::forKind(CalendarEventKind kind, bool otherTeam, const AppPalette* palette) {
    // Without a palette the light one is used.
    const AppPalette& p = palette ? *palette : AppPalette::light();
    switch (kind) {
    case CalendarEventKind::company: return {p.warning, p.warningSoft, CalendarLegendMark::diamond, QStringLiteral("회사 일정")};
    case CalendarEventKind::personal: return {p.accent, p.accentSoft, CalendarLegendMark::circle, QStringLiteral("내 일정")};
    case CalendarEventKind::department:
        if (otherTeam) return {p.pink, p.pinkSoft, CalendarLegendMark::triangle, QStringLiteral("다른 팀 일정")};
        return {p.teal, p.tealSoft, CalendarLegendMark::square, QStringLiteral("부서 일정")};
    }
    return {};
}

CalendarKindStyle CalendarKindStyle::forEvent(const CalendarEvent& event, const AppPalette* palette) {
    // The same test as in calendarSourceKey; the two must agree, or an event's colour and mark
    // would not match the calendar it is hidden under.
    return forKind(event.kind, event.kind == CalendarEventKind::department && event.readOnly, palette);
}

}  // namespace kesto

#pragma once

// What the event editor holds of an event while it is open, how it starts from a day or an
// event, and the checks a save runs in order (the first failure only).

#include <QDateTime>
#include <QString>
#include <optional>

#include "calendar/calendar_api.h"
#include "calendar/calendar_records.h"

namespace kesto {

struct EventEditorForm {
    QString title, location, memo;
    QString startDate, startTime, endDate, endTime;
    QString repeatUntil;
    CalendarEventKind kind = CalendarEventKind::personal;
    bool allDay = false;
    std::optional<QString> repeat;  // "weekly" or "monthly"
    bool operator==(const EventEditorForm&) const = default;
};

// Adding on a day, or editing the series of an event (its first dates, never the occurrence's).
EventEditorForm eventEditorFormFor(const QDateTime& initialDay, const CalendarEvent* event);

// The body a save sends, or the one error text of the first check that failed.
struct EventEditorCheck {
    std::optional<QString> error;
    CalendarEventFields fields;
};
EventEditorCheck checkEventEditorForm(const EventEditorForm& form);

// Company events and other teams' events open read-only.
bool opensAsDetail(const CalendarEvent& event);

// "2026년 10월 24일(토) 09:00 ~ 10:00", over days "… 22:00 ~ 2026년 10월 25일(일) 02:00", or
// whole days "… ~ …".
QString eventDetailDateLine(const CalendarEvent& event);

// The delete question for a single event or a series.
QString deleteEventQuestion(const CalendarEvent& event);

}  // namespace kesto

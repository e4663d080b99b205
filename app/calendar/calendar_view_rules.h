#pragma once

// The texts and choices the calendar's month grid, week view and day agenda draw from an event
// and a day: pure rules, kept apart from the widgets so that they read as tables.

#include <QDateTime>
#include <QString>
#include <exception>
#include <set>
#include <vector>

#include "calendar/calendar_records.h"

namespace kesto {

// "종일", the start time on the start day, else "계속".
QString agendaTimeText(const CalendarEvent& event, const QDateTime& day);
// "하루 종일"; "09:00 ~ 10:00" on a day it starts and ends, "22:00 ~" on its first day, "~ 02:00"
// on its last, "계속" between.
QString weekEventTimeText(const CalendarEvent& event, const QDateTime& day);
// "3월 5일 (목)"
QString dayAgendaTitle(const QDateTime& day);

// How a full month cell fits its day's events under the 24-high header, 20 per chip line.
struct MonthCellFit {
    int chips = 0;       // chips shown
    int more = 0;        // events behind a more-events button (0: none)
    bool inHeader = false;  // the button stands in the header row in its short form
    bool operator==(const MonthCellFit&) const = default;
};
MonthCellFit fitMonthCell(int eventCount, int avail);

// The colour a day number takes by its meaning.
enum class DayTone { normal, holiday, muted };
// Outside the anchor's month muted (a Sunday too); a Sunday or a company holiday red.
DayTone monthDayTone(const QDateTime& day, const QDateTime& anchorDay, const std::set<QDateTime>& holidays);

// The first event of each calendar in display order, at most four: the compact cell's marks.
std::vector<CalendarEvent> compactDayMarks(const std::vector<CalendarEvent>& dayEvents);

// Assistive labels: "3월 5일, 오늘 일정 보기"; "3월 5일 일정 3개 더 보기"; "3월 5일, 오늘, 일정 6개".
QString dayNumberLabel(const QDateTime& day, const QDateTime& today);
QString moreEventsLabel(const QDateTime& day, int count);
QString compactCellLabel(const QDateTime& day, const QDateTime& today, int eventCount);

// The error line: the stale note while earlier events still show, else the server's message, else
// the plain text.
QString calendarErrorText(bool stale, const std::exception_ptr& error);

// The state of an events load as the agenda and the page show it: an error line when there is
// nothing to show or loading has stopped; loading when there is no list and no error line.
struct CalendarLoadView {
    bool showError = false;
    bool loading = false;
    bool stale = false;  // the error line says the shown events are earlier ones
};
template <class A>
CalendarLoadView calendarLoadView(const A& value) {
    CalendarLoadView v;
    v.showError = value.hasError() && (!value.value || !value.isLoading());
    v.loading = !value.value && !v.showError;
    v.stale = v.showError && value.value.has_value();
    return v;
}

}  // namespace kesto

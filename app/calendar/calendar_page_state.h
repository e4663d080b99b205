#pragma once

// What the calendar's page, grids and day agenda share: the shown month or week, the selected
// day, the steps between periods, and the pure rules that derive the shown days, the heading,
// the company holidays and the visible events. Every day is a KST wall-clock day; weeks start
// on Sunday.

#include <QDateTime>
#include <QString>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "calendar/calendar_holders.h"
#include "calendar/calendar_records.h"
#include "core/state_container.h"

namespace kesto {

struct CalendarPageState {
    // In month mode its year and month are the month shown; in week mode its week is shown.
    QDateTime anchorDay;
    bool weekMode = false;
    bool operator==(const CalendarPageState&) const = default;
};

// Today from the clock in force, as a wall-clock day.
QDateTime calendarToday(Container& container);

// The shown days [start, end): the week of the anchor, or the 4, 5 or 6 weeks the month touches.
std::pair<QDateTime, QDateTime> calendarVisibleRange(const CalendarPageState& state);
// The same days as instants: the range the page reads its events under.
CalendarRange calendarVisibleInstants(const CalendarPageState& state);
// "2026년 3월", or the week "2026년 1월 4일 ~ 10일" in its three forms.
QString calendarPeriodTitle(const CalendarPageState& state);
// The state n periods on; a month step keeps the day of month where the target month has it.
CalendarPageState steppedPageState(const CalendarPageState& state, int n);
// The day to select after a step.
QDateTime selectionAfterStep(const CalendarPageState& state, const QDateTime& today);
// The shown range when it holds the selected day (the agenda shares the page's events), else
// that day alone.
CalendarRange agendaRange(const CalendarPageState& state, const QDateTime& selectedDay);
// The days of company holidays, from all loaded events (before hidden calendars are taken out).
std::set<QDateTime> companyHolidayDays(const std::vector<CalendarEvent>& events);
// The events whose calendar is not hidden, in the order given; none counts as empty.
std::vector<CalendarEvent> visibleCalendarEvents(const std::vector<CalendarEvent>* events, const HiddenCalendars& hidden);
// "<calendar label> · <title>": the assistive label of event chips and rows.
QString eventSemanticLabel(const CalendarSources& sources, const CalendarEvent& event);

// The one page state of the application; it starts on today's month and again for each user.
class CalendarPageStateNotifier : public Notifier<CalendarPageState> {
public:
    CalendarPageStateNotifier(Container& container, CalendarPageState initial);
    void setWeekMode(bool on);
    void step(int n);
    // Today's period in the current mode, and today selected.
    void goToToday();
    void reset();

private:
    Container* container_;
    LifeGuard alive_;
};
extern const NotifierProvider<CalendarPageStateNotifier> calendarPageStateProvider;

class SelectedCalendarDayNotifier : public Notifier<QDateTime> {
public:
    explicit SelectedCalendarDayNotifier(QDateTime today) : Notifier(std::move(today)) {}
    void select(const QDateTime& day) { setState(day); }
};
extern const NotifierProvider<SelectedCalendarDayNotifier> selectedCalendarDayProvider;

// "이전" and "다음": the step, then the selection rule on the new state.
void stepCalendarPeriod(Container& container, int n);

}  // namespace kesto

/*
 * Derives what the calendar shows from two shared values: the page state, which is an anchor day
 * with a mode, and the selected day. Pure functions turn them into half-open day ranges, titles,
 * event lists and the next state, while two notifiers hold the values themselves. A step moves the
 * page state first and then picks a selection that fits the new period. Both notifiers start on
 * today and return to it when the signed-in user changes.
 */
#include "calendar/calendar_page_state.h"

#include "calendar/kst_time.h"
#include "core/clock.h"
#include "session/session_notifier.h"

namespace kesto {

namespace {
// Qt::UTC is only a label here: the value is a wall-clock day at midnight, and calendarRangeOfDays
// is what turns such days into instants.
QDateTime firstOfMonth(const QDateTime& day) {
    return QDateTime(QDate(day.date().year(), day.date().month(), 1), QTime(0, 0), Qt::UTC);
}
// Qt numbers Monday 1 to Sunday 7, so the remainder counts the cells before this day in a week
// that starts on Sunday: Sunday gives 0, Saturday 6.
int sundayOffset(const QDateTime& day) { return day.date().dayOfWeek() % 7; }

// Resets the holder's notifier when another user signs in; a profile change of the same user
// keeps it. Listening, not watching: the id's holder is rebuilt on every profile change.
template <class N, class Reset>
void resetOnUserChange(Ref& ref, const std::shared_ptr<N>& notifier, Reset reset) {
    // Held weakly, so the listener does not keep the notifier alive and does nothing once it is
    // gone.
    std::weak_ptr<N> weak = notifier;
    ref.listen(currentUserIdProvider, [weak, reset](const std::optional<QString>* before, const std::optional<QString>& now) {
        // A call without a previous value counts as a change and resets too.
        if (before && *before == now) return;
        if (auto n = weak.lock()) reset(*n);
    });
}
}  // namespace

QDateTime calendarToday(Container& container) { return kstDateOnly(kstWallClock(container.read(clockProvider)->now())); }

std::pair<QDateTime, QDateTime> calendarVisibleRange(const CalendarPageState& state) {
    if (state.weekMode) {
        const QDateTime start = kstWeekStart(state.anchorDay);
        return {start, kstAddDays(start, 7)};
    }
    const QDateTime first = firstOfMonth(state.anchorDay);
    const int days = first.date().daysInMonth();
    // The cells before the 1st plus the days of the month, rounded up to whole weeks. March 2026
    // starts on a Sunday: (0 + 31 + 6) / 7 = 5. August 2026 starts on a Saturday: (6 + 31 + 6) / 7
    // = 6.
    const int weeks = (sundayOffset(first) + days + 6) / 7;
    const QDateTime start = kstWeekStart(first);
    return {start, kstAddDays(start, 7 * weeks)};
}

CalendarRange calendarVisibleInstants(const CalendarPageState& state) {
    const auto [start, end] = calendarVisibleRange(state);
    return calendarRangeOfDays(start, end);
}

QString calendarPeriodTitle(const CalendarPageState& state) {
    const auto n = [](int v) { return QString::number(v); };
    if (!state.weekMode) return n(state.anchorDay.date().year()) + QStringLiteral("년 ") + n(state.anchorDay.date().month()) + QStringLiteral("월");
    const QDate s = kstWeekStart(state.anchorDay).date();
    const QDate e = s.addDays(6);
    // The end repeats only what differs from the start: a week from 27 December 2026 names both
    // years, one from 29 March 2026 names the second month, and others give just the last day.
    if (s.year() != e.year())
        return n(s.year()) + QStringLiteral("년 ") + n(s.month()) + QStringLiteral("월 ") + n(s.day()) + QStringLiteral("일 ~ ") +
               n(e.year()) + QStringLiteral("년 ") + n(e.month()) + QStringLiteral("월 ") + n(e.day()) + QStringLiteral("일");
    if (s.month() == e.month())
        return n(s.year()) + QStringLiteral("년 ") + n(s.month()) + QStringLiteral("월 ") + n(s.day()) + QStringLiteral("일 ~ ") +
               n(e.day()) + QStringLiteral("일");
    return n(s.year()) + QStringLiteral("년 ") + n(s.month()) + QStringLiteral("월 ") + n(s.day()) + QStringLiteral("일 ~ ") +
           n(e.month()) + QStringLiteral("월 ") + n(e.day()) + QStringLiteral("일");
}

CalendarPageState steppedPageState(const CalendarPageState& state, int n) {
    if (state.weekMode) return {kstAddDays(state.anchorDay, 7 * n), true};
    const QDate anchor = state.anchorDay.date();
    const QDate target = QDate(anchor.year(), anchor.month(), 1).addMonths(n);
    // The cut day becomes the new anchor, so the original day is not remembered: 31 January 2026
    // steps to 28 February, and the next step gives 28 March.
    const int day = std::min(anchor.day(), target.daysInMonth());
    return {QDateTime(QDate(target.year(), target.month(), day), QTime(0, 0), Qt::UTC), false};
}

// Expects the state after the step. Today wins if the new period holds it; in month mode that
// means the month itself, so today in a neighbouring month's cells of the grid does not count.
QDateTime selectionAfterStep(const CalendarPageState& state, const QDateTime& today) {
    if (!state.weekMode) {
        const QDate a = state.anchorDay.date();
        if (today.date().year() == a.year() && today.date().month() == a.month()) return today;
        return firstOfMonth(state.anchorDay);
    }
    const QDateTime s = kstWeekStart(state.anchorDay);
    if (today < s) return s;
    if (today < kstAddDays(s, 7)) return today;
    return s;
}

CalendarRange agendaRange(const CalendarPageState& state, const QDateTime& selectedDay) {
    const auto [start, end] = calendarVisibleRange(state);
    // The end is exclusive. With March 2026 shown, the range is 1 March to 5 April: 4 April shares
    // it, while 5 April gets a range of its own.
    if (start <= selectedDay && selectedDay < end) return calendarRangeOfDays(start, end);
    return calendarRangeOfDays(selectedDay, kstAddDays(selectedDay, 1));
}

std::set<QDateTime> companyHolidayDays(const std::vector<CalendarEvent>& events) {
    std::set<QDateTime> days;
    for (const CalendarEvent& e : events) {
        if (e.kind != CalendarEventKind::company || !e.holiday) continue;
        const QDateTime last = e.endDay();
        // The last day is included, and the set merges holidays that overlap.
        for (QDateTime d = e.startDay(); d <= last; d = kstAddDays(d, 1)) days.insert(d);
    }
    return days;
}

std::vector<CalendarEvent> visibleCalendarEvents(const std::vector<CalendarEvent>* events, const HiddenCalendars& hidden) {
    std::vector<CalendarEvent> out;
    if (!events) return out;
    for (const CalendarEvent& e : *events)
        if (!hidden.count(calendarSourceKey(e))) out.push_back(e);
    return out;
}

QString eventSemanticLabel(const CalendarSources& sources, const CalendarEvent& event) {
    return sources.labelFor(event) + QStringLiteral(" · ") + event.title;
}

CalendarPageStateNotifier::CalendarPageStateNotifier(Container& container, CalendarPageState initial)
    : Notifier(std::move(initial)), container_(&container), alive_(container.lifetime()) {}

void CalendarPageStateNotifier::setWeekMode(bool on) { setState({state().anchorDay, on}); }

void CalendarPageStateNotifier::step(int n) { setState(steppedPageState(state(), n)); }

void CalendarPageStateNotifier::goToToday() {
    // The container is held by raw pointer, so it may be used only while its life guard still
    // holds.
    if (!alive_) return;
    const QDateTime today = calendarToday(*container_);
    setState({today, state().weekMode});
    container_->read(selectedCalendarDayProvider.notifier()).select(today);
}

void CalendarPageStateNotifier::reset() {
    if (alive_) setState({calendarToday(*container_), false});
}

const NotifierProvider<CalendarPageStateNotifier> calendarPageStateProvider{"calendarPageStateProvider", [](Ref& ref) {
    auto notifier = std::make_shared<CalendarPageStateNotifier>(ref.container(), CalendarPageState{calendarToday(ref.container()), false});
    resetOnUserChange(ref, notifier, [](CalendarPageStateNotifier& n) { n.reset(); });
    return notifier;
}};

const NotifierProvider<SelectedCalendarDayNotifier> selectedCalendarDayProvider{"selectedCalendarDayProvider", [](Ref& ref) {
    Container* container = &ref.container();
    auto notifier = std::make_shared<SelectedCalendarDayNotifier>(calendarToday(*container));
    LifeGuard alive = container->lifetime();
    resetOnUserChange(ref, notifier, [container, alive](SelectedCalendarDayNotifier& n) {
        if (alive) n.select(calendarToday(*container));
    });
    return notifier;
}};

void stepCalendarPeriod(Container& container, int n) {
    auto& page = container.read(calendarPageStateProvider.notifier());
    page.step(n);
    // Read again after the step, because the selection is judged against the new period and not
    // the one just left.
    const CalendarPageState now = container.read(calendarPageStateProvider);
    container.read(selectedCalendarDayProvider.notifier()).select(selectionAfterStep(now, calendarToday(container)));
}

}  // namespace kesto

#pragma once

// The calendar's shared state: the events of a time range for the current session, the
// calendars the user switched off, the subscribed team calendars, the departments that have one,
// the user's own calendar sources, and the refresher that drops one user's events when the
// session ends. The screens watch these and call the operations; loading, filtering and counting
// live here.

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "calendar/calendar_api.h"
#include "calendar/calendar_records.h"
#include "core/async.h"
#include "core/async_value.h"
#include "core/person.h"
#include "core/state_container.h"

namespace kesto {

class ChatSession;

// A range of instants [from, to).
struct CalendarRange {
    QDateTime from;
    QDateTime to;
    bool operator==(const CalendarRange&) const = default;
};
// The range of a run of wall-clock days [first, end).
CalendarRange calendarRangeOfDays(const QDateTime& firstDay, const QDateTime& endDay);

// A member of the events family: whose session and which range. A new session is a new key, so
// one user's events are never served to the next.
struct CalendarEventsKey {
    std::shared_ptr<ChatSession> session;
    CalendarRange range;
    bool operator==(const CalendarEventsKey&) const = default;
};
extern const AsyncProviderFamily<std::vector<CalendarEvent>, CalendarEventsKey> calendarEventsProvider;
// The events of a range for the current session: loading without data while there is none.
// Screens and the home values read this one.
extern const ProviderFamily<AsyncValue<std::vector<CalendarEvent>>, CalendarRange> calendarRangeEventsProvider;
// Loads again every range of events, or only the given range of the current session.
void refreshCalendarEvents(Container& container, const std::optional<CalendarRange>& range = std::nullopt);

// The source keys (calendarSourceKey) of the calendars switched off; in memory only, emptied
// when another user signs in.
using HiddenCalendars = std::set<QString>;
class HiddenCalendarsNotifier : public Notifier<HiddenCalendars> {
public:
    HiddenCalendarsNotifier() : Notifier(HiddenCalendars{}) {}
    void toggleHiddenCalendar(const QString& key);
    // Keeps the keys of the own calendars and of the teams still subscribed ("sub-" + id); the
    // set is replaced only when that changes its size.
    void pruneSubscriptions(const std::set<QString>& subscriptionKeys);
    void reset() { setState({}); }
};
extern const NotifierProvider<HiddenCalendarsNotifier> hiddenCalendarsProvider;

using CalendarDepartments = std::vector<CalendarDepartment>;
// The team calendars the user subscribed to; empty without a session.
class CalendarSubscriptionsNotifier : public Notifier<AsyncValue<CalendarDepartments>> {
public:
    // Without an API (no session) the list is empty and nothing is asked.
    CalendarSubscriptionsNotifier(Container& container, std::optional<CalendarApi> api);
    // Loads again, keeping the list held until the answer comes.
    void reload();
    // Sends the ids; only after the server answered: its list becomes the state, hidden marks of
    // teams no longer subscribed go, and every range of events loads again. A failure changes
    // nothing and is raised.
    QCoro::Task<void> save(std::vector<QString> departmentIds);

private:
    QCoro::Task<void> load(int generation);
    Container* container_;
    LifeGuard containerAlive_;
    std::optional<CalendarApi> api_;
    TaskScope scope_;
    int generation_ = 0;
};
extern const NotifierProvider<CalendarSubscriptionsNotifier> calendarSubscriptionsProvider;
// The departments whose calendars can be subscribed to.
extern const AsyncProvider<CalendarDepartments> calendarDepartmentsProvider;

// The user's own department and the subscriptions, for the labels beside events.
struct CalendarSources {
    std::optional<QString> departmentName;
    CalendarDepartments subscriptions;  // only while the subscriptions hold data
    // "<department> 공용", else "부서 일정".
    QString departmentLabel() const;
    // The calendar label beside an event.
    QString labelFor(const CalendarEvent& event) const;
    bool operator==(const CalendarSources&) const = default;
};
// "<name> 공용": a team's calendar.
QString teamCalendarLabel(const QString& departmentName);
// The account of the current chat session, compared by value: changes with the account, not
// with every new session object.
extern const Provider<std::optional<UserProfile>> calendarAccountProvider;
extern const Provider<CalendarSources> calendarSourcesProvider;

// Kept alive by the root view: when a session ends or is replaced, the range events load
// again and the home values that are alive recompute at once. A first session does nothing.
extern const BackgroundHolder calendarSessionRefresher;

}  // namespace kesto

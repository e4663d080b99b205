/*
 * Keeps the calendar's state in the container and ties it to the chat session. Events are cached
 * per session and range, and screens reach them through a provider that adds the current session
 * to the range. Saving subscriptions touches the other state too: it prunes the hidden calendars
 * and invalidates the cached events. Awaited work checks that its owner still lives, and for loads
 * that no newer one has started, before it writes state.
 */
#include "calendar/calendar_holders.h"

#include "calendar/calendar_counts.h"
#include "calendar/kst_time.h"
#include "core/api_error.h"
#include "core/log.h"
#include "core/service_holders.h"
#include "link/chat_session.h"
#include "session/session_notifier.h"

namespace kesto {

namespace {
// Serves as the text key of both families: equal instants give equal text, so equal ranges share
// one member.
std::string rangeText(const CalendarRange& r) {
    return formatKstIso(r.from).toStdString() + "/" + formatKstIso(r.to).toStdString();
}
const char* const kSubscriptionsLoadFailed = "캘린더 구독 불러오기";
}  // namespace

// Midnight of 1 June in Korea becomes 31 May 15:00 UTC. The end day is converted the same way and
// stays exclusive.
CalendarRange calendarRangeOfDays(const QDateTime& firstDay, const QDateTime& endDay) {
    return {kstWallClockToInstant(firstDay), kstWallClockToInstant(endDay)};
}

const AsyncProviderFamily<std::vector<CalendarEvent>, CalendarEventsKey> calendarEventsProvider{
    "calendarEventsProvider",
    [](Ref& ref, CalendarEventsKey key) -> QCoro::Task<std::vector<CalendarEvent>> {
        // The local object lives in the coroutine's frame, so it outlasts the request that is
        // awaited on it.
        const CalendarApi api(ref.read(chatApiProvider));
        co_return co_await api.fetchEvents(key.range.from, key.range.to);
    },
    // The session's address is its identity: the key holds the session, so no later one can
    // take the same address while the member lives.
    [](const CalendarEventsKey& key) {
        return QString::number(quintptr(key.session.get()), 16).toStdString() + ":" + rangeText(key.range);
    }};

const ProviderFamily<AsyncValue<std::vector<CalendarEvent>>, CalendarRange> calendarRangeEventsProvider{
    "calendarRangeEventsProvider",
    [](Ref& ref, const CalendarRange& range) {
        std::shared_ptr<ChatSession> session = ref.watch(chatSessionProvider);
        if (!session) return AsyncValue<std::vector<CalendarEvent>>::loading();
        // Watching both the session and the member means a new session leads to another key, and
        // thus to another load.
        return ref.watch(calendarEventsProvider(CalendarEventsKey{std::move(session), range}));
    },
    [](const CalendarRange& range) { return rangeText(range); }};

// Without a range the members of every session are dropped; with one, just the member that
// calendarRangeEventsProvider reads for the current session.
void refreshCalendarEvents(Container& container, const std::optional<CalendarRange>& range) {
    if (!range) {
        container.invalidateFamily(calendarEventsProvider);
        return;
    }
    std::shared_ptr<ChatSession> session = container.read(chatSessionProvider);
    container.invalidate(calendarEventsProvider(CalendarEventsKey{std::move(session), *range}));
}

// ---- hidden calendars --------------------------------------------------------------------

void HiddenCalendarsNotifier::toggleHiddenCalendar(const QString& key) {
    HiddenCalendars next = state();
    // erase returns how many keys it removed; 0 means the calendar was visible and is now hidden.
    if (!next.erase(key)) next.insert(key);
    setState(std::move(next));
}

void HiddenCalendarsNotifier::pruneSubscriptions(const std::set<QString>& subscriptionKeys) {
    HiddenCalendars next;
    for (const QString& key : state())
        if (!key.startsWith(QLatin1String("sub-")) || subscriptionKeys.count(key)) next.insert(key);
    // next is a subset of the state, so equal sizes mean equal sets and listeners are left alone.
    // With "sub-a" and "sub-b" hidden and only "sub-a" still subscribed, the size falls from 2 to
    // 1 and the set is replaced.
    if (next.size() != state().size()) setState(std::move(next));
}

// Listens (never watches) to the user id: a profile change rebuilds the id's holder with the same
// id, and only another user empties the set.
const NotifierProvider<HiddenCalendarsNotifier> hiddenCalendarsProvider{"hiddenCalendarsProvider", [](Ref& ref) {
    auto notifier = std::make_shared<HiddenCalendarsNotifier>();
    // The listener holds the notifier weakly, so the subscription does not keep it alive.
    std::weak_ptr<HiddenCalendarsNotifier> weak = notifier;
    ref.listen(currentUserIdProvider, [weak](const std::optional<QString>* before, const std::optional<QString>& now) {
        if (before && *before == now) return;
        if (auto n = weak.lock()) n->reset();
    });
    return notifier;
}};

// ---- subscriptions -----------------------------------------------------------------------

CalendarSubscriptionsNotifier::CalendarSubscriptionsNotifier(Container& container, std::optional<CalendarApi> api)
    : Notifier(api ? AsyncValue<CalendarDepartments>::loading() : AsyncValue<CalendarDepartments>::data({})),
      container_(&container),
      containerAlive_(container.lifetime()),
      api_(std::move(api)) {
    // The first load gets generation 1. Without an API the state is already an empty list and
    // stays so.
    if (api_) scope_.start(load(++generation_), kSubscriptionsLoadFailed);
}

// Raising the generation retires a load still under way: if load 1 answers after load 2 has
// started, it finds generation_ at 2 and drops its list.
void CalendarSubscriptionsNotifier::reload() {
    if (!api_) return;
    setState(AsyncValue<CalendarDepartments>::loading(state().value));
    scope_.start(load(++generation_), kSubscriptionsLoadFailed);
}

QCoro::Task<void> CalendarSubscriptionsNotifier::load(int generation) {
    LifeGuard alive = scope_.guard();
    // Copied into the frame, because the notifier and its api_ can go while the answer is awaited.
    const CalendarApi api = *api_;
    try {
        CalendarDepartments list = co_await api.fetchSubscriptions();
        if (!alive || generation != generation_) co_return;
        setState(AsyncValue<CalendarDepartments>::data(std::move(list)));
    } catch (const CancelledError&) {
        // Cancellation is passed on and does not become a failure in the state.
        throw;
    } catch (...) {
        if (!alive || generation != generation_) co_return;
        // The list held so far stays beside the error, so the labels need not lose it.
        setState(AsyncValue<CalendarDepartments>::failure(std::current_exception(), state().value));
    }
}

QCoro::Task<void> CalendarSubscriptionsNotifier::save(std::vector<QString> departmentIds) {
    if (!api_) co_return;
    LifeGuard alive = scope_.guard();
    const CalendarApi api = *api_;
    CalendarDepartments saved = co_await api.saveSubscriptions(std::move(departmentIds));
    // Both are needed: the notifier for its state, the container for the hidden set and the
    // events.
    if (!alive || !containerAlive_) co_return;
    ++generation_;  // a load still under way would bring back the older list
    std::set<QString> keys;
    // The keys are collected before the list is moved into the state.
    for (const CalendarDepartment& d : saved) keys.insert(subscriptionSourceKey(d.id));
    setState(AsyncValue<CalendarDepartments>::data(std::move(saved)));
    Container& container = *container_;
    container.read(hiddenCalendarsProvider.notifier()).pruneSubscriptions(keys);
    container.invalidateFamily(calendarEventsProvider);
}

const NotifierProvider<CalendarSubscriptionsNotifier> calendarSubscriptionsProvider{
    "calendarSubscriptionsProvider", [](Ref& ref) {
        std::shared_ptr<ChatSession> session = ref.watch(chatSessionProvider);
        std::optional<CalendarApi> api;
        // The session is watched, so each new session object makes a new notifier, which loads
        // once for itself.
        if (session) api.emplace(ref.read(chatApiProvider));
        return std::make_shared<CalendarSubscriptionsNotifier>(ref.container(), std::move(api));
    }};

const AsyncProvider<CalendarDepartments> calendarDepartmentsProvider{
    "calendarDepartmentsProvider", [](Ref& ref) -> QCoro::Task<CalendarDepartments> {
        const CalendarApi api(ref.read(chatApiProvider));
        co_return co_await api.fetchDepartments();
    }};

// ---- sources -----------------------------------------------------------------------------

QString teamCalendarLabel(const QString& departmentName) { return departmentName + QStringLiteral(" 공용"); }

QString CalendarSources::departmentLabel() const {
    // An empty name counts as none; otherwise the label would be the suffix alone.
    if (departmentName && !departmentName->isEmpty()) return teamCalendarLabel(*departmentName);
    return QStringLiteral("부서 일정");
}

QString CalendarSources::labelFor(const CalendarEvent& event) const {
    // A read-only department event comes from another team, so its name is looked up among the
    // subscriptions. An event without an id, or a list not loaded yet, gets the general label.
    if (event.kind == CalendarEventKind::department && event.readOnly) {
        for (const CalendarDepartment& d : subscriptions)
            if (event.departmentId && d.id == *event.departmentId) return teamCalendarLabel(d.name);
        return QStringLiteral("다른 팀 공용");
    }
    switch (event.kind) {
    case CalendarEventKind::personal: return QStringLiteral("내 일정");
    case CalendarEventKind::company: return QStringLiteral("회사 일정");
    case CalendarEventKind::department: return departmentLabel();
    }
    return {};
}

const Provider<std::optional<UserProfile>> calendarAccountProvider{"calendarAccountProvider", [](Ref& ref) {
    const std::shared_ptr<ChatSession>& session = ref.watch(chatSessionProvider);
    return session ? std::optional<UserProfile>(session->account) : std::nullopt;
}};

const Provider<CalendarSources> calendarSourcesProvider{"calendarSourcesProvider", [](Ref& ref) {
    const std::optional<UserProfile>& account = ref.watch(calendarAccountProvider);
    const AsyncValue<CalendarDepartments>& subscriptions = ref.watch(calendarSubscriptionsProvider);
    CalendarSources sources;
    if (account) sources.departmentName = account->departmentName;
    // Until the subscriptions hold data the list stays empty and labelFor falls back.
    if (subscriptions.hasValue()) sources.subscriptions = *subscriptions.value;
    return sources;
}};

// ---- the refresher -----------------------------------------------------------------------

const BackgroundHolder calendarSessionRefresher{"calendarSessionRefresher", [](Ref& ref) {
    Container* container = &ref.container();
    LifeGuard alive = container->lifetime();
    ref.listen(chatSessionProvider, [container, alive](const std::shared_ptr<ChatSession>* before,
                                                       const std::shared_ptr<ChatSession>& now) {
        // Signing out passes, since the earlier session is set and the new one is null. The
        // sign-in after it does not, because its earlier value is null.
        if (!alive || !before || !*before || *before == now) return;
        container->invalidateFamily(calendarRangeEventsProvider);
        for (const HolderBase* holder : homeCalendarProviders())
            if (container->exists(*holder)) container->element(*holder).value();
    });
    return std::monostate{};
}};

}  // namespace kesto

// Drives the home page through its states and writes a screenshot of each.
//   kesto-home-shot <out-dir>
// Run under a real X server with a window manager (xvfb-run, openbox) for whole-screen shots.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QWidget>

#include "calendar/calendar_counts.h"
#include "calendar/today_agenda.h"
#include "composition/app_router.h"
#include "core/api_facade.h"
#include "core/config.h"
#include "core/service_holders.h"
#include "core/preferences.h"
#include "composition/root_view.h"
#include "core/router.h"
#include "frame_model/badge_counts.h"
#include "frame_model/frame_holders.h"
#include "home/home_opening.h"
#include "home/home_page.h"
#include "connections/sample_data_flags.h"
#include "people/favorites.h"
#include "session/session_notifier.h"
#include "settings_model/appearance_settings.h"
#include "link/chat_session.h"
#include "support/chat_sessions.h"
#include "support/cached_rooms.h"
#include "support/offline_shot.h"
#include "support/screenshot.h"
#include "ui/motion.h"
#include "ui/ui_kit.h"

using namespace kesto;
using test::shoot;
using test::wait;

namespace {
// A holder whose value main can replace from outside. setState needs the explicit this-> because
// the base class depends on T and its members are not found by plain lookup.
template <class T>
class Value : public Notifier<T> {
public:
    explicit Value(T v) : Notifier<T>(std::move(v)) {}
    void set(T v) { this->setState(std::move(v)); }
};
using CountsValue = Value<RailCounts>;
using AgendaValue = Value<AsyncValue<std::vector<CalendarEvent>>>;
using RoomsValue = Value<AsyncValue<RoomList>>;
using FlagsValue = Value<SampleDataFlags>;
const NotifierProvider<CountsValue> shotCounts{"shotCounts", [](Ref&) { return std::make_shared<CountsValue>(RailCounts{}); }};
const NotifierProvider<AgendaValue> shotAgenda{
    "shotAgenda", [](Ref&) { return std::make_shared<AgendaValue>(AsyncValue<std::vector<CalendarEvent>>::data({})); }};
// Apart from shotAgenda although the type is the same, so that today's events can be loading or
// failed while the week's counts stay known.
const NotifierProvider<AgendaValue> shotWeek{
    "shotWeek", [](Ref&) { return std::make_shared<AgendaValue>(AsyncValue<std::vector<CalendarEvent>>::data({})); }};
const NotifierProvider<RoomsValue> shotRooms{"shotRooms", [](Ref&) { return std::make_shared<RoomsValue>(AsyncValue<RoomList>::data({})); }};
const NotifierProvider<FlagsValue> shotFlags{"shotFlags", [](Ref&) { return std::make_shared<FlagsValue>(SampleDataFlags{}); }};


// Starts with its favourites already loaded: the base gets a null pointer and the state is set in
// the constructor. The four people are u2 to u5, none of them the signed-in u1.
class ShotFavorites : public FavoritesNotifier {
public:
    ShotFavorites() : FavoritesNotifier(nullptr) {
        auto person = [](const char* id, const char* name) {
            Person p;
            p.id = QString::fromUtf8(id);
            p.name = QString::fromUtf8(name);
            return p;
        };
        FavoriteLists lists;
        lists.people = {person("u2", "이서준"), person("u3", "박지민"), person("u4", "최유나"), person("u5", "정도윤")};
        setState(AsyncValue<FavoriteLists>::data(lists));
    }
};

// An event of one hour. The occurrence bounds are the event's own start and end, as nothing here
// repeats.
CalendarEvent event(const char* id, const char* title, QDateTime start) {
    CalendarEvent e;
    e.id = QString::fromUtf8(id);
    e.title = QString::fromUtf8(title);
    e.startsAt = start;
    e.endsAt = start.addSecs(3600);
    e.occurrenceStart = e.startsAt;
    e.occurrenceEnd = e.endsAt;
    return e;
}

RoomWithMembers room(const char* id, const char* type, const char* name, const char* preview, int unread, int minutesAgo,
                     bool hidden = false) {
    RoomWithMembers r = test::cachedRoom(QString::fromUtf8(id), QString::fromUtf8(type), QString::fromUtf8(name));
    r.room.lastMessagePreview = QString::fromUtf8(preview);
    r.room.unreadCount = unread;
    // The time counts back from the moment of the run, so the ages in the list stay alike from run
    // to run: 60 * 26 minutes is 26 hours ago, 60 * 24 * 40 is forty days ago.
    r.room.lastMessageAt = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo);
    r.room.hidden = hidden;
    return r;
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    test::OfflineShot start = test::startOfflineShot(app, {
        test::settableChatSessions(),
        roomListProvider.overrideWith([](Ref& ref) { return ref.watch(shotRooms); }),
        railCountsProvider.overrideWith([](Ref& ref) { return ref.watch(shotCounts); }),
        favoriteListsProvider.overrideWith([](Ref&) { return std::make_shared<ShotFavorites>(); }),
        sampleDataFlagsProvider.overrideWith([](Ref& ref) -> QCoro::Task<SampleDataFlags> {
            // The provider expects a task, so the plain flags are watched and handed back by a
            // coroutine that awaits nothing.
            const SampleDataFlags flags = ref.watch(shotFlags);
            co_return flags;
        }),
        todayAgendaProvider.overrideWith([](Ref& ref) {
            // Just the events are filled in; whether they are loading, failed or known passes
            // straight through from shotAgenda to the page.
            TodayAgenda a;
            a.events = ref.watch(shotAgenda);
            return a;
        }),
        weekAheadCountsProvider.overrideWith([](Ref& ref) {
            const QDateTime firstDay(QDate::currentDate(), QTime(0, 0), Qt::UTC);
            return convertLoadState<std::vector<double>>(ref.watch(shotWeek), [&](const std::vector<CalendarEvent>& events) {
                std::vector<double> counts;
                // Seven days from firstDay, reduced to how many events each holds; a day without
                // events gives 0 and keeps its place in the row.
                for (const std::vector<CalendarEvent>& day : eventsOnDays(events, firstDay, 7)) counts.push_back(double(day.size()));
                return counts;
            });
        })});
    const QString& out = start.out;
    const std::shared_ptr<Preferences>& prefs = start.prefs;
    // Written before the home page is first entered. The loop removes the key again when it wants
    // the long opening.
    prefs->setString(kOpeningLongDayKey, formatIsoDate(QDateTime::currentDateTimeUtc()));  // no opening at first
    Container c(std::move(start.overrides));
    auto& theme = c.read(themeModeProvider.notifier());
    theme.set(AppThemeMode::light);
    QWidget* root = makeRootView(c);
    root->resize(1280, 720);
    root->show();
    wait(300);

    UserProfile user;
    user.id = QStringLiteral("u1");
    user.employeeNo = QStringLiteral("1001");
    user.name = QStringLiteral("김하나");
    user.position = QStringLiteral("책임");
    user.departmentName = QStringLiteral("개발팀");
    user.statusMessage = QStringLiteral("오늘은 재택 근무");
    user.presence = QStringLiteral("online");
    c.read(sessionProvider.notifier()).setSession(SessionSignedIn{user, false});
    // The recent chats wait for a chat session of the signed-in user, so without this line the
    // rooms set below would not appear.
    test::putChatSession(c, user, std::make_shared<ChatApi>(c.read(apiClientProvider)));  // reaches no server

    // The fourth number is mail, which the line of things to do leaves out: 3 + 5 + 2 + 1 = 11.
    // Unread chats are the second and third, 5 + 2 = 7, the same as the unread messages of the
    // rooms below.
    c.read(shotCounts.notifier()).set(RailCounts{3, 5, 2, 4, 1});
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Six events, back to back from half an hour ahead. The agenda lists five, so the sixth brings
    // up its line for the rest.
    std::vector<CalendarEvent> today{event("e1", "주간 회의", now.addSecs(1800)), event("e2", "디자인 리뷰", now.addSecs(5400)),
                                     event("e3", "고객사 통화", now.addSecs(9000)), event("e4", "코드 리뷰", now.addSecs(12600)),
                                     event("e5", "1:1 면담", now.addSecs(16200)), event("e6", "회식", now.addSecs(19800))};
    c.read(shotAgenda.notifier()).set(AsyncValue<std::vector<CalendarEvent>>::data(today));
    std::vector<CalendarEvent> week = today;
    week.push_back(event("p1", "아침 회의", now.addSecs(-7200)));
    week.push_back(event("p2", "점심 약속", now.addSecs(-3600)));
    // Fills the six days after today with 3, 1, 4, 2, 0 and 3 events, which gives the small chart
    // an uneven line with one empty day. The shared id "w" does no harm, since shotWeek is used
    // for counting alone.
    for (int d = 1; d < 7; ++d)
        for (int k = 0; k < (d * 3) % 5; ++k) week.push_back(event("w", "다른 날", now.addDays(d)));
    c.read(shotWeek.notifier()).set(AsyncValue<std::vector<CalendarEvent>>::data(week));
    // Seven rooms, one of them hidden. Six visible ones are still more than the five rows the page
    // lists, so both the limit and the hiding can be seen.
    c.read(shotRooms.notifier()).set(AsyncValue<RoomList>::data(
        {room("r1", "direct", "이서준", "내일 회의 자료 보내 드렸어요", 2, 3), room("r2", "group", "개발팀", "배포는 오후 4시에 합니다", 5, 20),
         room("r3", "group", "숨긴 방", "보이지 않아야 합니다", 0, 30, true), room("r4", "direct", "박지민", "감사합니다!", 0, 90),
         room("r5", "group", "디자인 리뷰", "시안 2번이 좋아 보여요", 0, 60 * 26), room("r6", "direct", "최유나", "확인했습니다", 0, 60 * 50),
         room("r7", "group", "전사 공지", "연말 휴무 안내", 0, 60 * 24 * 40)}));
    c.read(shotFlags.notifier()).set(SampleDataFlags{true, false});
    auto& router = *c.read(routerProvider);
    c.read(railExpandedProvider.notifier()).set(false);
    router.go(QStringLiteral("/home"));
    wait(500);

    int n = 1;
    // The wait comes first, so a change made just before the call has time to reach the screen.
    // The counter runs on through both themes, which keeps the files in the order they were taken.
    auto shot = [&](const QString& name) {
        wait(350);
        shoot(*root, out + QStringLiteral("/%1-%2.png").arg(n++, 2, 10, QLatin1Char('0')).arg(name));
    };
    // Searched anew at each use and limited to a visible page. The result is null when no home
    // page is showing, so callers test it first.
    auto page = [&]() -> HomePage* {
        for (auto* p : root->findChildren<HomePage*>())
            if (p->isVisible()) return p;
        return nullptr;
    };
    for (const AppThemeMode mode : {AppThemeMode::light, AppThemeMode::dark}) {
        const QString t = mode == AppThemeMode::light ? QStringLiteral("light") : QStringLiteral("dark");
        theme.set(mode);
        // The pass before left the flags cleared, so the mark for sample data has to be switched
        // on again here.
        c.read(shotFlags.notifier()).set(SampleDataFlags{true, false});
        c.read(shotAgenda.notifier()).set(AsyncValue<std::vector<CalendarEvent>>::data(today));
        c.read(shotRooms.notifier()).set(c.read(shotRooms));
        // Maximised, the window takes the size of the screen, so the 1280 in the file name depends
        // on the X screen in use.
        root->showMaximized();
        shot(QStringLiteral("home-1280-sample-") + t);
        if (QScrollArea* s = page() ? page()->scroll() : nullptr) {
            // Far below the end of the page: the scroll area stops at the last position it can
            // reach, so this means the bottom at whatever height the page has.
            s->ensureVisible(0, 10000);
            shot(QStringLiteral("home-1280-scrolled-") + t);
            s->ensureVisible(0, 0);
        }
        root->showNormal();
        // Below 900 pixels the summary cards go into two rows.
        root->resize(860, 720);
        shot(QStringLiteral("home-860-two-rows-") + t);
        c.read(shotFlags.notifier()).set(SampleDataFlags{});
        c.read(shotAgenda.notifier()).set(AsyncValue<std::vector<CalendarEvent>>::loading());
        shot(QStringLiteral("home-860-events-unknown-") + t);
        c.read(shotAgenda.notifier()).set(
            AsyncValue<std::vector<CalendarEvent>>::failure(std::make_exception_ptr(std::runtime_error("shot"))));
        // A copy taken before the failure replaces the rooms. It is put back after the empty shot;
        // otherwise the narrow shots and the next pass would have no chats.
        const AsyncValue<RoomList> rooms = c.read(shotRooms);
        c.read(shotRooms.notifier()).set(AsyncValue<RoomList>::failure(std::make_exception_ptr(std::runtime_error("shot"))));
        if (QScrollArea* s = page() ? page()->scroll() : nullptr) s->ensureVisible(0, 10000);
        shot(QStringLiteral("home-860-errors-") + t);
        // Known but empty, unlike the loading and failed states before it: the page should now say
        // that there is nothing, not that it does not know.
        c.read(shotAgenda.notifier()).set(AsyncValue<std::vector<CalendarEvent>>::data({}));
        c.read(shotRooms.notifier()).set(AsyncValue<RoomList>::data({}));
        c.read(shotCounts.notifier()).set(RailCounts{});
        shot(QStringLiteral("home-860-empty-") + t);
        // 150 is past the largest number a card writes out, so it shows as "99+" in the narrow
        // windows, where room is shortest.
        c.read(shotCounts.notifier()).set(RailCounts{150, 5, 2, 4, 1});
        c.read(shotAgenda.notifier()).set(AsyncValue<std::vector<CalendarEvent>>::data(today));
        c.read(shotRooms.notifier()).set(rooms);
        root->resize(640, 560);
        shot(QStringLiteral("home-640-small-") + t);
        root->resize(420, 720);
        shot(QStringLiteral("home-420-phone-") + t);
        // Halfway through the long opening: the day is forgotten and the window regains focus.
        root->showMaximized();
        wait(400);
        if (QScrollArea* s = page() ? page()->scroll() : nullptr) s->ensureVisible(0, 0);
        prefs->remove(kOpeningLongDayKey);
        // The opening is asked for when the focus changes, so it is taken away and given back. The
        // stored day must be gone by then, or regaining the focus would play nothing.
        c.read(mainWindowFocusedProvider.notifier()).set(false);
        c.read(mainWindowFocusedProvider.notifier()).set(true);
        if (HomePage* p = page()) {
            // Slowed down so that the shot catches the middle.
            p->controller()->setDuration(std::chrono::seconds(60));
            // Starts at 0.45. With a whole run stretched to 60 seconds, the 350 ms that shot()
            // waits move it by less than 0.01.
            p->controller()->forward(0.45);
        }
        shot(QStringLiteral("home-opening-half-") + t);
        // Gives the controller its real duration back and lets the opening run out. Left at a
        // minute, it would still be playing during the next pass.
        if (HomePage* p = page()) {
            p->controller()->setDuration(std::chrono::milliseconds(kLongOpeningMs));
            p->controller()->forward();
        }
        wait(1200);
    }
    // The widgets were built from c and go first; c itself lives until main returns.
    delete root;
    return 0;
}

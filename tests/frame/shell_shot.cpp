// Drives the main window's root through its screens and writes a screenshot of each.
//   kesto-shell-shot <out-dir> [width height]
// Run under a real X server (xvfb-run) for whole-screen shots; offscreen it grabs the window.
// With KESTO_SHOT_COMMAND set (for example "import -window root") that command takes each shot.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "calendar/today_agenda.h"
#include "composition/app_router.h"
#include "core/config.h"
#include "core/preferences.h"
#include "composition/root_view.h"
#include "core/router.h"
#include "frame_model/badge_counts.h"
#include "frame_model/frame_holders.h"
#include "people/favorites.h"
#include "session/session_notifier.h"
#include "settings_model/appearance_settings.h"
#include "link/chat_session.h"
#include "support/cached_rooms.h"
#include "support/offline_shot.h"
#include "support/screenshot.h"
#include "ui/ui_kit.h"

using namespace kesto;

using test::shoot;
using test::wait;

namespace {
// A value the run can change at will. railCountsProvider is overridden below to watch it, so each
// set() reaches the badges without any real counting.
class Counts : public Notifier<RailCounts> {
public:
    Counts() : Notifier(RailCounts{}) {}
    void set(RailCounts c) { setState(c); }
};
// Sits at namespace scope because both the override and the later steps of main use it.
const NotifierProvider<Counts> shotCounts{"shotCounts", [](Ref&) { return std::make_shared<Counts>(); }};

// Favourites that are filled in from the start and can be switched to a failure later. The base
// gets a null pointer, and the lists come from the constructor instead of a load.
class ShotFavorites : public FavoritesNotifier {
public:
    ShotFavorites() : FavoritesNotifier(nullptr) {
        auto person = [](const char* id, const char* name, const char* dept, const char* position, const char* presence) {
            Person p;
            p.id = QString::fromUtf8(id);
            p.name = QString::fromUtf8(name);
            p.departmentName = QString::fromUtf8(dept);
            p.position = QString::fromUtf8(position);
            p.presence = QString::fromUtf8(presence);
            return p;
        };
        FavoriteLists lists;
        // Each of the four people has a different presence, so one shot of the panel shows online,
        // away, offline and busy together.
        lists.people = {person("u2", "이서준", "개발팀", "선임", "online"), person("u3", "박지민", "디자인팀", "책임", "away"),
                        person("u4", "최유나", "인사팀", "사원", "offline")};
        lists.cooperators = {person("u5", "정도윤", "재무팀", "과장", "busy")};
        // Set as data straight away, so the panel has no loading state that a shot could catch.
        setState(AsyncValue<FavoriteLists>::data(lists));
    }
    // Replaces the lists with an error, which the panel shows as a failed card. Used near the end,
    // after the shots that need the lists.
    void fail() { setState(AsyncValue<FavoriteLists>::failure(std::make_exception_ptr(std::runtime_error("shot")))); }
};

// Builds a one-hour event whose occurrence is the event itself. The fixed date keeps the agenda
// the same on any day the program runs.
CalendarEvent event(const char* id, const char* title, int hour) {
    CalendarEvent e;
    e.id = QString::fromUtf8(id);
    e.title = QString::fromUtf8(title);
    // The hour is meant as UTC+9 wall time, so nine hours come off: 10 becomes 01:00 UTC, which
    // reads as 10:00 again at UTC+9. An hour below 9 lands on the previous UTC day.
    e.startsAt = QDateTime(QDate(2026, 1, 5), QTime(hour, 0), Qt::UTC).addSecs(-9 * 3600);
    e.endsAt = e.startsAt.addSecs(3600);
    e.occurrenceStart = e.startsAt;
    e.occurrenceEnd = e.endsAt;
    return e;
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The defaults apply when an argument is absent. Text that is not a number becomes 0 through
    // toInt.
    const int w = args.value(2, QStringLiteral("1280")).toInt();
    const int h = args.value(3, QStringLiteral("720")).toInt();

    test::OfflineShot start = test::startOfflineShot(app, {
        roomListProvider.overrideWithValue(AsyncValue<RoomList>::data(
            {test::cachedRoom(QStringLiteral("r1"), QStringLiteral("direct"), std::nullopt)})),
        railCountsProvider.overrideWith([](Ref& ref) { return ref.watch(shotCounts); }),
        favoriteListsProvider.overrideWith([](Ref&) { return std::make_shared<ShotFavorites>(); }),
        todayAgendaProvider.overrideWith([](Ref&) {
            TodayAgenda a;
            a.events = AsyncValue<std::vector<CalendarEvent>>::data(
                {event("e1", "주간 회의", 10), event("e2", "디자인 리뷰", 14), event("e3", "고객사 통화", 15),
                 event("e4", "코드 리뷰", 16), event("e5", "1:1 면담", 17), event("e6", "회식", 19)});
            return a;
        })});
    // A reference into start, which therefore has to stay alive. Moving the overrides out on the
    // next line does not touch this member.
    const QString& out = start.out;
    Container c(std::move(start.overrides));
    // The theme is set before the root view is built, so the first shot is already light.
    auto& theme = c.read(themeModeProvider.notifier());
    theme.set(AppThemeMode::light);
    QWidget* root = makeRootView(c);
    root->move(0, 0);
    root->resize(w, h);
    root->show();
    wait(300);
    // Taken before any session is set, which is the one moment the restoring screen can be caught.
    shoot(*root, out + QStringLiteral("/01-restoring.png"));

    auto& session = c.read(sessionProvider.notifier());
    session.setSession(SessionSignedOut{});
    wait(700);
    shoot(*root, out + QStringLiteral("/02-login-light.png"));
    theme.set(AppThemeMode::dark);
    wait(500);
    shoot(*root, out + QStringLiteral("/03-login-dark.png"));

    UserProfile user;
    user.id = QStringLiteral("u1");
    user.employeeNo = QStringLiteral("1001");
    user.name = QStringLiteral("김하나");
    user.position = QStringLiteral("책임");
    user.departmentName = QStringLiteral("개발팀");
    user.statusMessage = QStringLiteral("오늘은 재택 근무");
    user.presence = QStringLiteral("online");
    // The second field says that the password must be changed, which holds the user on that
    // screen. Setting it to false below lets the main frame appear.
    session.setSession(SessionSignedIn{user, true});
    wait(800);
    shoot(*root, out + QStringLiteral("/04-change-password-dark.png"));
    session.setSession(SessionSignedIn{user, false});
    // One count has three digits, to show how a badge copes with a long number.
    c.read(shotCounts.notifier()).set(RailCounts{4, 3, 2, 150, 1});
    auto& router = *c.read(routerProvider);
    // Clicks the alerts button that is in view. Hidden buttons of the same name are passed over.
    auto alerts = [&] {
        for (auto* b : root->findChildren<QAbstractButton*>(QStringLiteral("nav-alerts")))
            if (b->isVisible()) b->click();
        wait(300);
    };
    auto closePopover = [&] {
        // deleteLater takes effect when the event loop runs, so the wait after it is what makes
        // the popover go before the next step.
        if (auto* barrier = root->findChild<QWidget*>(QStringLiteral("alerts-popover-barrier"))) barrier->deleteLater();
        wait(200);
    };
    auto scrollPanel = [&] {
        for (auto* area : root->findChildren<QScrollArea*>(QStringLiteral("panel-scroll")))
            if (area->isVisible()) area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        wait(200);
    };
    // Numbering goes on from the four fixed names above. Each theme takes ten shots, so light gets
    // 05 to 14, dark 15 to 24, and the error states 25 and 26.
    int n = 5;
    auto shot = [&](const QString& name) {
        shoot(*root, out + QStringLiteral("/%1-%2.png").arg(n++, 2, 10, QLatin1Char('0')).arg(name));
    };
    for (const AppThemeMode mode : {AppThemeMode::light, AppThemeMode::dark}) {
        const QString t = mode == AppThemeMode::light ? QStringLiteral("light") : QStringLiteral("dark");
        theme.set(mode);
        // The previous pass ends at phone width with the rail and panel settings changed.
        // Maximizing and closing both gives the two themes the same starting point.
        root->showMaximized();
        c.read(railExpandedProvider.notifier()).set(false);
        c.read(rightPanelOpenProvider.notifier()).set(false);
        router.go(QStringLiteral("/home"));
        wait(500);
        shot(QStringLiteral("home-") + t);
        router.go(QStringLiteral("/talk"));
        wait(500);
        shot(QStringLiteral("talk-narrow-rail-") + t);
        c.read(railExpandedProvider.notifier()).set(true);
        c.read(rightPanelOpenProvider.notifier()).set(true);
        router.go(QStringLiteral("/approvals"));
        wait(500);
        shot(QStringLiteral("approvals-wide-docked-") + t);
        scrollPanel();
        shot(QStringLiteral("panel-favorites-") + t);
        alerts();
        shot(QStringLiteral("alerts-popover-counts-") + t);
        closePopover();
        // With every count at zero the popover shows its empty form. The counts are put back
        // afterwards for the narrower shots.
        c.read(shotCounts.notifier()).set(RailCounts{});
        alerts();
        shot(QStringLiteral("alerts-popover-none-") + t);
        closePopover();
        c.read(shotCounts.notifier()).set(RailCounts{4, 3, 2, 150, 1});
        // Leaves the maximized state before resizing, so that the sizes below are the window's
        // own.
        root->showNormal();
        root->resize(1000, h - 40);
        wait(400);
        setRailExpanded(root, c, true);
        wait(400);
        shot(QStringLiteral("1000-overlay-rail-") + t);
        // The rail closes before the panel opens, so the two do not cover each other in one shot.
        setRailExpanded(root, c, false);
        setRightPanelOpen(root, c, true);
        wait(400);
        shot(QStringLiteral("1000-floating-panel-") + t);
        setRightPanelOpen(root, c, false);
        root->resize(640, 560);
        wait(400);
        shot(QStringLiteral("640-small-") + t);
        root->resize(420, 720);
        wait(400);
        shot(QStringLiteral("420-phone-width-") + t);
    }
    // Error states: the panel's cards that failed to load, and the chat data that could not open.
    theme.set(AppThemeMode::light);
    root->showMaximized();
    wait(300);
    // The cast holds because the override above creates a ShotFavorites.
    static_cast<ShotFavorites&>(c.read(favoriteListsProvider.notifier())).fail();
    c.read(rightPanelOpenProvider.notifier()).set(true);
    router.go(QStringLiteral("/mail"));
    wait(500);
    scrollPanel();
    shot(QStringLiteral("panel-favorites-error-light"));
    // The failure carries the id of the signed-in user, tying it to the session on screen.
    c.read(chatSessionFailure.notifier()).set(ChatSessionFailure{user.id, std::make_exception_ptr(std::runtime_error("db"))});
    wait(500);
    shot(QStringLiteral("chat-data-failure-light"));
    // The view was built on the container, so it goes first. Left to the end of main, it would
    // outlive the container.
    delete root;
    return 0;
}

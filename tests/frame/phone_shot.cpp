// Drives the phone-width frame through its screens and writes a screenshot of each.
//   kesto-phone-shot <out-dir> [width height]
// Run under a real X server (xvfb-run, with a window manager) for whole-screen shots; offscreen
// it grabs the window. With KESTO_SHOT_COMMAND set (for example "import -window root") that
// command takes each shot.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QWidget>

#include "composition/app_router.h"
#include "core/config.h"
#include "core/preferences.h"
#include "composition/root_view.h"
#include "core/router.h"
#include "ui/anchored_popover.h"
#include "frame_model/badge_counts.h"
#include "frame/phone_frame.h"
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
// Lets the run switch the badge counts between shots; it starts at zero until main sets the first
// values.
class Counts : public Notifier<RailCounts> {
public:
    Counts() : Notifier(RailCounts{}) {}
    void set(RailCounts c) { setState(c); }
};
const NotifierProvider<Counts> shotCounts{"shotCounts", [](Ref&) { return std::make_shared<Counts>(); }};

// Takes the first visible match, since hidden widgets may carry the same name. With no visible
// match it clicks nothing and tells the caller nothing, so the next shot shows the screen as it
// was.
void clickVisible(QWidget* root, const QString& key) {
    for (auto* b : root->findChildren<QAbstractButton*>(key))
        if (b->isVisible()) {
            b->click();
            return;
        }
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A missing argument falls back to 390 by 844. Text that is no number becomes 0, which the
    // minimum size set on the root below raises to 300 by 500.
    const int w = args.value(2, QStringLiteral("390")).toInt();
    const int h = args.value(3, QStringLiteral("844")).toInt();

    test::OfflineShot start = test::startOfflineShot(app, {
        roomListProvider.overrideWithValue(AsyncValue<RoomList>::data(
            {test::cachedRoom(QStringLiteral("r1"), QStringLiteral("direct"), std::nullopt)})),
        railCountsProvider.overrideWith([](Ref& ref) { return ref.watch(shotCounts); })});
    // Refers to a member of start, so start has to stay alive as long as shots are written. Only
    // its overrides are moved out.
    const QString& out = start.out;
    Container c(std::move(start.overrides));
    auto& theme = c.read(themeModeProvider.notifier());
    theme.set(AppThemeMode::light);
    QWidget* root = makeRootView(c);
    root->move(0, 0);
    root->setMinimumSize(300, 500);
    root->resize(w, h);
    root->show();
    wait(300);

    UserProfile user;
    user.id = QStringLiteral("u1");
    user.employeeNo = QStringLiteral("1001");
    user.name = QStringLiteral("김하나");
    user.position = QStringLiteral("책임");
    user.departmentName = QStringLiteral("개발팀");
    user.presence = QStringLiteral("online");
    c.read(sessionProvider.notifier()).setSession(SessionSignedIn{user, false});
    c.read(shotCounts.notifier()).set(RailCounts{4, 3, 2, 5, 1});
    auto& router = *c.read(routerProvider);
    int n = 1;
    // The counter runs on through both themes, so the files sort in the order taken. Eleven shots
    // are made per theme: "01-home-light.png" is the first, "12-home-dark.png" opens the dark pass
    // and the failure shot gets 23.
    auto shot = [&](const QString& name) {
        shoot(*root, out + QStringLiteral("/%1-%2.png").arg(n++, 2, 10, QLatin1Char('0')).arg(name));
    };
    // Closes the top popover without a result, so no row counts as chosen and the location stays.
    auto closeRoute = [&] {
        if (PopoverRoute* r = topPopoverRoute(root)) r->close(std::nullopt);
        wait(400);
    };
    for (const AppThemeMode mode : {AppThemeMode::light, AppThemeMode::dark}) {
        const QString t = mode == AppThemeMode::light ? QStringLiteral("light") : QStringLiteral("dark");
        theme.set(mode);
        // The light pass ends at 600 by 720, so the size has to be set again before the dark one.
        root->resize(w, h);
        router.go(QStringLiteral("/home"));
        wait(900);
        shot(QStringLiteral("home-") + t);
        router.go(QStringLiteral("/talk"));
        wait(700);
        shot(QStringLiteral("talk-") + t);
        clickVisible(root, QStringLiteral("room-search-toggle"));
        wait(500);
        shot(QStringLiteral("talk-search-") + t);
        // Closes the search again, so that the later "/talk" screens do not show it open.
        clickVisible(root, QStringLiteral("room-search-toggle"));
        wait(300);
        router.go(QStringLiteral("/dm/r1"));
        wait(900);
        shot(QStringLiteral("room-") + t);
        clickVisible(root, QStringLiteral("tab-more"));
        wait(700);
        shot(QStringLiteral("more-menu-") + t);
        closeRoute();
        router.go(QStringLiteral("/mail"));
        wait(500);
        clickVisible(root, QStringLiteral("phone-alerts"));
        wait(600);
        shot(QStringLiteral("alerts-sheet-") + t);
        closeRoute();
        // Zero counts give the sheet its empty state. They are restored afterwards because the
        // following shots show badges.
        c.read(shotCounts.notifier()).set(RailCounts{});
        clickVisible(root, QStringLiteral("phone-alerts"));
        wait(600);
        shot(QStringLiteral("alerts-sheet-empty-") + t);
        closeRoute();
        c.read(shotCounts.notifier()).set(RailCounts{4, 3, 2, 5, 1});
        router.go(QStringLiteral("/org"));
        wait(600);
        shot(QStringLiteral("org-") + t);
        auto* search = new QLabel(QStringLiteral("통합 검색 (준비 중)"));
        search->setAlignment(Qt::AlignCenter);
        // Needs an existing PhoneFrame, so it comes before the widening to 600 swaps that frame
        // out.
        pushPhoneRouteFrame(root->findChild<PhoneFrame*>(), c, QStringLiteral("search"), search);
        wait(400);
        shot(QStringLiteral("pushed-search-") + t);
        // Moving the router also closes the pushed search frame, so it needs no closeRoute here.
        router.go(QStringLiteral("/talk"));
        wait(400);
        // 599 and 600 are the two sides of the switch between phone and desktop form, taken at the
        // same height for comparison.
        root->resize(599, 720);
        wait(700);
        shot(QStringLiteral("599-phone-") + t);
        root->resize(600, 720);
        wait(900);
        shot(QStringLiteral("600-desktop-") + t);
    }
    // The error state: the chat data could not be opened.
    theme.set(AppThemeMode::light);
    root->resize(w, h);
    wait(400);
    // The failure carries the id of the signed-in user, so it belongs to the session on screen.
    c.read(chatSessionFailure.notifier()).set(ChatSessionFailure{user.id, std::make_exception_ptr(std::runtime_error("db"))});
    wait(500);
    shot(QStringLiteral("chat-data-failure-light"));
    // The root was built from the container, which is destroyed only when main returns, so it is
    // deleted first.
    delete root;
    return 0;
}

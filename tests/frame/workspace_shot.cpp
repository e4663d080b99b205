// Screenshots of the desktop workspace: the default layout, a split with tabs, and the same
// folded on a small window, light and dark.
//   kesto-workspace-shot <out-dir>
// Run under a real X server with a window manager (xvfb-run, openbox); KESTO_SHOT_COMMAND as
// for the other screenshot tools.
#include <QApplication>
#include <QDir>
#include <QFile>

#include "composition/app_router.h"
#include "core/config.h"
#include "core/preferences.h"
#include "composition/root_view.h"
#include "core/router.h"
#include "frame_model/frame_holders.h"
#include "frame_model/saved_layouts.h"
#include "session/session_notifier.h"
#include "settings_model/appearance_settings.h"
#include "support/cached_rooms.h"
#include "support/offline_shot.h"
#include "support/screenshot.h"
#include "ui/ui_kit.h"

using namespace kesto;
using test::shoot;
using test::wait;

namespace {
// Holds the layout being photographed. The override of currentLayoutProvider watches shotLayout,
// so a call to set() leads to a new CurrentLayoutNotifier around the new layout, and the window
// follows without any editing through the UI.
class ShotLayout : public Notifier<WorkspaceLayout> {
public:
    ShotLayout() : Notifier(defaultWorkspaceLayout()) {}
    void set(WorkspaceLayout l) { setState(std::move(l)); }
};
const NotifierProvider<ShotLayout> shotLayout{"shotLayout", [](Ref&) { return std::make_shared<ShotLayout>(); }};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    test::OfflineShot start = test::startOfflineShot(app, {
        workspaceLayoutsEnabledProvider.overrideWithValue(true),
        roomListProvider.overrideWithValue(AsyncValue<RoomList>::data(
            {test::cachedRoom(QStringLiteral("r1"), QStringLiteral("direct"), std::nullopt)})),
        currentLayoutProvider.overrideWith([](Ref& ref) {
            return std::make_shared<CurrentLayoutNotifier>(&ref.container(), ref.watch(shotLayout), true);
        })});
    // A reference into start, so start has to live to the end of main; the next line moves out the
    // overrides and leaves this string alone.
    const QString& out = start.out;
    Container c(std::move(start.overrides));
    auto& theme = c.read(themeModeProvider.notifier());
    QWidget* root = makeRootView(c);
    root->move(0, 0);
    root->resize(1280, 720);
    root->show();
    UserProfile user;
    user.id = QStringLiteral("u1");
    user.name = QStringLiteral("김하나");
    user.presence = QStringLiteral("online");
    // The profile goes in before the route to /talk is asked for, and the wait after it gives the
    // signed-in view time to appear.
    c.read(sessionProvider.notifier()).setSession(SessionSignedIn{user, false});
    wait(800);
    auto& router = *c.read(routerProvider);
    router.go(QStringLiteral("/talk"));
    c.read(railExpandedProvider.notifier()).set(false);
    c.read(rightPanelOpenProvider.notifier()).set(false);

    using B = LayoutBlock;
    // The list takes the left column; the right one is divided again, the body above a tab group,
    // with weights 3 to 2. The trailing 0 of makeTabs puts mail in front of notices.
    const WorkspaceLayout splitTabs{
        QStringLiteral("분할"),
        makeSplit(LayoutAxis::horizontal,
                  {makeTabs({B::list}),
                   makeSplit(LayoutAxis::vertical, {makeTabs({B::body}), makeTabs({B::mail, B::notices}, 0)}, {3, 2})},
                  {300, 960}, 300)};
    // Three columns: too wide for a small window, so the body and the tab group fold together.
    const WorkspaceLayout row{
        QStringLiteral("가로"),
        makeSplit(LayoutAxis::horizontal, {makeTabs({B::list}), makeTabs({B::body}), makeTabs({B::mail, B::notices}, 0)},
                  {300, 560, 400}, 300)};
    // The organisation chart in a block of its own: "/org" lists the chats beside it.
    const WorkspaceLayout withOrg{
        QStringLiteral("조직도"),
        makeSplit(LayoutAxis::horizontal, {makeTabs({B::list}), makeTabs({B::body}), makeTabs({B::org})}, {300, 560, 400}, 300)};
    // A pass takes seven shots. The theme is part of the file name, so the dark pass adds seven
    // files instead of overwriting the light ones.
    for (const AppThemeMode mode : {AppThemeMode::light, AppThemeMode::dark}) {
        const QString t = mode == AppThemeMode::light ? QStringLiteral("light") : QStringLiteral("dark");
        theme.set(mode);
        // A pass ends on the organisation chart layout, so the default one has to be put back
        // before the next begins.
        c.read(shotLayout.notifier()).set(defaultWorkspaceLayout());
        root->showNormal();
        root->resize(1280, 720);
        wait(600);
        shoot(*root, out + QStringLiteral("/workspace-default-1280-") + t + QStringLiteral(".png"));
        c.read(shotLayout.notifier()).set(splitTabs);
        wait(500);
        shoot(*root, out + QStringLiteral("/workspace-split-tabs-1280-") + t + QStringLiteral(".png"));
        // The layout stays as it is and the window alone narrows, so what differs from the shot
        // before comes from folding.
        root->resize(700, 720);
        wait(600);
        shoot(*root, out + QStringLiteral("/workspace-split-tabs-700-") + t + QStringLiteral(".png"));
        // Set while the window is still 700 wide, where the columns ask for 300 + 560 + 400 =
        // 1260. Widening to 1280 afterwards shows the same layout unfolded.
        c.read(shotLayout.notifier()).set(row);
        wait(500);
        shoot(*root, out + QStringLiteral("/workspace-row-700-folded-") + t + QStringLiteral(".png"));
        root->resize(1280, 720);
        wait(600);
        shoot(*root, out + QStringLiteral("/workspace-row-1280-") + t + QStringLiteral(".png"));
        c.read(shotLayout.notifier()).set(withOrg);
        router.go(QStringLiteral("/org"));
        wait(700);
        shoot(*root, out + QStringLiteral("/workspace-org-1280-") + t + QStringLiteral(".png"));
        root->resize(700, 720);
        wait(600);
        shoot(*root, out + QStringLiteral("/workspace-org-700-") + t + QStringLiteral(".png"));
        root->resize(1280, 720);
        // Back to /talk, or the next pass would take its default shot on /org.
        router.go(QStringLiteral("/talk"));
        wait(400);
    }
    // The view was built from c, so it has to go before c is destroyed at the return.
    delete root;
    return 0;
}

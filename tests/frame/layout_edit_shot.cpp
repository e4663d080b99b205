// Screenshots of layout editing mode and the workspace pieces, light and dark: the edit bar with
// the tray and saved layouts, block heads and a drop area washed mid-drag, the rail in order
// mode, a save message, and a workspace of pieces with a notice on a sub-page; maximised and small.
//   kesto-layout-edit-shot <out-dir>
// Run under a real X server with a window manager (xvfb-run, openbox).
#include <QApplication>
#include <QDir>
#include <QFile>

#include "composition/app_router.h"
#include "core/config.h"
#include "core/preferences.h"
#include "composition/root_view.h"
#include "core/router.h"
#include "frame_model/frame_holders.h"
#include "frame/layout_drag.h"
#include "frame_model/layout_edit.h"
#include "frame/layout_edit_view.h"
#include "frame_model/saved_layouts.h"
#include "core/section_events.h"
#include "session/session_notifier.h"
#include "settings_model/appearance_settings.h"
#include "support/cached_rooms.h"
#include "support/offline_shot.h"
#include "support/screenshot.h"
#include "ui/ui_kit.h"

using namespace kesto;
using test::wait;

namespace {
using B = LayoutBlock;

// The window itself: a key-store prompt of the desktop may stand over the screen.
void shoot(QWidget& window, const QString& file) { window.grab().save(file); }

// Holds the workspace the next picture shows. The override of currentLayoutProvider in main()
// watches it, so set() is all a round needs to change the blocks on screen.
class ShotLayout : public Notifier<WorkspaceLayout> {
public:
    ShotLayout() : Notifier(defaultWorkspaceLayout()) {}
    void set(WorkspaceLayout l) { setState(std::move(l)); }
};
const NotifierProvider<ShotLayout> shotLayout{"shotLayout", [](Ref&) { return std::make_shared<ShotLayout>(); }};

// Puts editing straight into a chosen state, so that a picture needs no clicks to get there.
// Calling begin() while editing is already on replaces the state, which is how a round switches
// the rail to order mode.
class ShotEdit : public LayoutEditNotifier {
public:
    void begin(WorkspaceLayout layout, bool order) {
        // The name is fixed because begin() is called here with the focus layout only, and that
        // layout carries the same name.
        setEditState(LayoutEditState{order, std::move(layout), QStringLiteral("집중"), RailMenuLayout::defaults()});
    }
    void end() { setEditState(std::nullopt); }
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const WorkspaceLayout focus{
        QStringLiteral("집중"),
        makeSplit(LayoutAxis::horizontal,
                  {makeTabs({B::list}), makeSplit(LayoutAxis::vertical, {makeTabs({B::body}), makeTabs({B::mail, B::notices}, 0)}, {3, 2})},
                  {300, 960}, 300)};
    test::OfflineShot start = test::startOfflineShot(app, {
        workspaceLayoutsEnabledProvider.overrideWithValue(true),
        roomListProvider.overrideWithValue(AsyncValue<RoomList>::data(
            {test::cachedRoom(QStringLiteral("r1"), QStringLiteral("direct"), std::nullopt)})),
        savedLayoutsProvider.overrideWithValue(std::vector<WorkspaceLayout>{defaultWorkspaceLayout(), focus}),
        layoutEditProvider.overrideWith([](Ref&) { return std::shared_ptr<LayoutEditNotifier>(std::make_shared<ShotEdit>()); }),
        currentLayoutProvider.overrideWith([](Ref& ref) {
            // Because of the watch, a new value in shotLayout makes this provider build its
            // notifier again from that layout.
            return std::make_shared<CurrentLayoutNotifier>(&ref.container(), ref.watch(shotLayout), true);
        })});
    // A reference into start, so start has to live as long as the pictures are saved. Only its
    // overrides are moved out on the next line.
    const QString& out = start.out;
    Container c(std::move(start.overrides));
    auto& theme = c.read(themeModeProvider.notifier());
    // The cast holds only because the override above creates a ShotEdit for this provider.
    auto& edit = static_cast<ShotEdit&>(c.read(layoutEditProvider.notifier()));
    QWidget* root = makeRootView(c);
    root->move(0, 0);
    root->resize(1280, 720);
    root->show();
    UserProfile user;
    user.id = QStringLiteral("u1");
    user.name = QStringLiteral("김하나");
    user.presence = QStringLiteral("online");
    c.read(sessionProvider.notifier()).setSession(SessionSignedIn{user, false});
    wait(800);
    c.read(routerProvider)->go(QStringLiteral("/talk"));
    // A narrow rail and no right panel leave the width to the workspace, which these pictures are
    // about.
    c.read(railExpandedProvider.notifier()).set(false);
    c.read(rightPanelOpenProvider.notifier()).set(false);

    const WorkspaceLayout pieces{
        QStringLiteral("조각"),
        makeSplit(LayoutAxis::horizontal,
                  {makeTabs({B::list}), makeTabs({B::body}),
                   makeSplit(LayoutAxis::vertical, {makeTabs({B::org, B::favorites}, 1), makeTabs({B::newChat}), makeTabs({B::mine})}, {2, 1, 1}),
                   makeTabs({B::notices})},
                  {300, 420, 340, 360}, 300)};
    // Two themes times two sizes make four rounds of up to six pictures, and each theme adds a
    // maximised one: 26 files at most. Width and theme go into the names, as in
    // edit-1280-light.png, so that rounds do not overwrite each other.
    for (const AppThemeMode mode : {AppThemeMode::light, AppThemeMode::dark}) {
        const QString t = mode == AppThemeMode::light ? QStringLiteral("light") : QStringLiteral("dark");
        theme.set(mode);
        for (const QSize size : {QSize(1280, 720), QSize(960, 640)}) {
            const QString s = QString::number(size.width());
            // The dark rounds start with the window the light theme left maximised, so it goes
            // back to normal before it is given a size.
            root->showNormal();
            root->resize(size);
            c.read(shotLayout.notifier()).set(focus);
            edit.begin(focus, false);
            // The waits run the event loop, so the new blocks are built and moving parts come to
            // rest before the window is grabbed.
            wait(700);
            shoot(*root, out + QStringLiteral("/edit-") + s + QLatin1Char('-') + t + QStringLiteral(".png"));
            // Mid-drag: the mail head over the body's right area.
            QWidget* head = root->findChild<QWidget*>(QStringLiteral("block-head-mail"));
            QWidget* area = root->findChild<QWidget*>(QStringLiteral("drop-body-right"));
            // If either widget is not found, the round goes on without its drag picture.
            if (head && area) {
                DragSession* d = DragSession::start(head, B::mail, PieceChip::dragImage(layoutBlockLabel(B::mail), head),
                                                    head->mapToGlobal(head->rect().center()), QPoint(40, 20));
                d->moveTo(area->mapToGlobal(area->rect().center()));
                // The drag is held over the area without a release, since the wash shows only
                // while the pointer is there. The cancel after the picture ends the session
                // without a drop.
                wait(300);
                shoot(*root, out + QStringLiteral("/edit-drag-") + s + QLatin1Char('-') + t + QStringLiteral(".png"));
                d->cancel();
            }
            edit.begin(focus, true);
            wait(500);
            shoot(*root, out + QStringLiteral("/edit-rail-order-") + s + QLatin1Char('-') + t + QStringLiteral(".png"));
            // The save message (an empty name).
            // The bars of earlier rounds wait for their deletion outside this nested loop.
            for (auto* bar : root->findChildren<SavedLayoutsBar*>())
                if (bar->isVisible()) bar->save();
            wait(300);
            shoot(*root, out + QStringLiteral("/edit-save-message-") + s + QLatin1Char('-') + t + QStringLiteral(".png"));
            // Editing ends before the layout changes, so the pieces are pictured without heads,
            // tray or drop areas.
            edit.end();
            c.read(shotLayout.notifier()).set(pieces);
            c.read(sectionEventsProvider.notifier()).put(B::notices, QStringLiteral("/notices/n1"), {});
            wait(700);
            shoot(*root, out + QStringLiteral("/pieces-") + s + QLatin1Char('-') + t + QStringLiteral(".png"));
            // The chat settings page with the layout-editing section.
            c.read(shotLayout.notifier()).set(defaultWorkspaceLayout());
            c.read(routerProvider)->go(QStringLiteral("/settings/chat"));
            wait(500);
            shoot(*root, out + QStringLiteral("/settings-entry-") + s + QLatin1Char('-') + t + QStringLiteral(".png"));
            // Back from the settings page, so that the next round, or the maximised picture,
            // starts on the workspace again.
            c.read(routerProvider)->go(QStringLiteral("/talk"));
        }
        root->showMaximized();
        edit.begin(focus, false);
        wait(700);
        shoot(*root, out + QStringLiteral("/edit-maximised-") + t + QStringLiteral(".png"));
        edit.end();
    }
    // The view was built from the container, so it is deleted while c still exists; c itself goes
    // when main() returns.
    delete root;
    return 0;
}

// Screenshots of the more section ("/more/shortcuts" idle, recording and with a refusal, and
// "/more/about", wide, small and on a phone width), of the shortcut list dialog with shortcuts on
// and off, and of the settings card that leads to the shortcuts, light and dark.
//   kesto-more-shot <out-dir>
// Run under xvfb-run with openbox for whole-screen shots.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "../core/routing_test_support.h"
#include "core/api_facade.h"
#include "composition/app_router.h"
#include "core/config.h"
#include "core/preferences.h"
#include "composition/root_view.h"
#include "core/router.h"
#include "core/service_holders.h"
#include "frame_model/badge_counts.h"
#include "core/workspace_layout.h"
#include "frame/more_pane.h"
#include "frame/shortcut_dispatcher.h"
#include "session/session_notifier.h"
#include "settings_model/appearance_settings.h"
#include "settings_model/shortcut_settings.h"
#include "link/chat_session.h"
#include "settings/shortcut_edit_row.h"
#include "settings/shortcut_list.h"
#include "support/chat_sessions.h"
#include "support/offline_shot.h"
#include "support/screenshot.h"
#include "ui/ui_kit.h"

using namespace kesto;
using test::shoot;
using test::wait;

namespace {
// Holds the settings the shots switch between. The override of shortcutSettingsProvider in main
// watches this provider, so a set() here reaches whatever reads the real one, with no need to
// build a new container.
const NotifierProvider<test::Settable<ShortcutSettings>> shotShortcuts{
    "shotShortcuts", [](Ref&) { return std::make_shared<test::Settable<ShortcutSettings>>(); }};
}  // namespace

// Sets up a signed-in window, defines helpers that share it by reference, then runs the same steps
// for light and dark. The helpers change the route, the settings and the open dialogs, so the
// order of the calls in the loop matters.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    test::OfflineShot start = test::startOfflineShot(app, {
        test::settableChatSessions(),
        workspaceLayoutsEnabledProvider.overrideWithValue(true),
        roomListProvider.overrideWithValue(AsyncValue<RoomList>::data({})),
        railCountsProvider.overrideWithValue(RailCounts{2, 3, 1, 5, 1}),
        shortcutSettingsProvider.overrideWith([](Ref& ref) { return ref.watch(shotShortcuts); })});
    const QString& out = start.out;
    Container c(std::move(start.overrides));
    auto& theme = c.read(themeModeProvider.notifier());
    theme.set(AppThemeMode::light);
    // A mixed state for the list: shortcuts on, "menu5" switched off, and "help" given keys of its
    // own.
    ShortcutSettings on;
    on.enabled = true;
    on.off = {QStringLiteral("menu5")};
    on.keys.emplace_back(QStringLiteral("help"), KeyCombo{'h', true, true, false, false});
    auto& shortcuts = c.read(shotShortcuts.notifier());
    shortcuts.set(on);

    QWidget* root = makeRootView(c);
    root->resize(1280, 720);
    root->show();
    wait(300);
    UserProfile user = test::demoUser();
    user.name = QStringLiteral("홍길동");
    user.departmentName = QStringLiteral("개발팀");
    c.read(sessionProvider.notifier()).setSession(SessionSignedIn{user, false});
    // Takes the same user as the session above, so the chat session and the signed-in profile
    // agree.
    test::putChatSession(c, user, std::make_shared<ChatApi>(c.read(apiClientProvider)));  // reaches no server
    auto& router = *c.read(routerProvider);
    router.go(QStringLiteral("/more/shortcuts"));
    wait(500);

    // Goes through the application's top-level widgets, so the caller needs no pointer to the
    // dialog. topLevelWidgets() returns a list of its own, which stays valid while dialogs close,
    // and hidden dialogs are passed over.
    auto closeDialogs = [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
        wait(250);
    };
    // Opens the list from the dispatcher inside the root, or from the root itself if none is
    // found. Control comes back while the dialog is up, so the caller takes the shot and then
    // calls closeDialogs.
    auto openList = [&] {
        auto* dispatcher = root->findChild<ShortcutDispatcher*>();
        openShortcutList(dispatcher ? static_cast<QWidget*>(dispatcher) : root, c);
        wait(400);
    };
    // The visible list's editing row of the search shortcut.
    auto searchRow = [&]() -> ShortcutEditRow* {
        // More than one list can exist under the root, so the first visible one is used. With none
        // visible the result is null, which shootEditing checks.
        for (ShortcutList* list : root->findChildren<ShortcutList*>())
            if (list->isVisible()) return list->editRow(QStringLiteral("search"));
        return nullptr;
    };
    // Idle, recording, then Ctrl+1 refused as menu1's keys.
    auto shootEditing = [&](const QString& name) {
        // Taken before the row is looked up, so the idle shot is saved even when there is no row
        // to edit.
        shoot(*root, out + QStringLiteral("/more-shortcuts-") + name + QStringLiteral(".png"));
        ShortcutEditRow* row = searchRow();
        if (!row) return;
        // Recording has to be on before the key press below is sent, or the press would not be
        // taken as new keys.
        row->toggleCapture();
        wait(300);
        shoot(*root, out + QStringLiteral("/more-shortcuts-capturing-") + name + QStringLiteral(".png"));
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack. It goes straight to the capturing widget, so the shot does not depend on which
        // window has the keyboard focus.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier);
        QApplication::sendEvent(row->captureFocus(), &press);
        wait(300);
        shoot(*root, out + QStringLiteral("/more-shortcuts-conflict-") + name + QStringLiteral(".png"));
        // The end of the list: the fixed rows and "모두 기본값으로".
        for (QWidget* w = row; w; w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w)) {
                // The loop climbs from the row to its nearest scroll area, and the bar's own
                // maximum is the end of the list at any window height. The break keeps an outer
                // scroll area from moving too.
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                break;
            }
        wait(300);
        shoot(*root, out + QStringLiteral("/more-shortcuts-end-") + name + QStringLiteral(".png"));
        router.go(QStringLiteral("/more/about"));  // the next visit starts without the message
        wait(300);
        router.go(QStringLiteral("/more/shortcuts"));
        wait(400);
    };
    // The settings card alone on the page's background.
    auto shootEntry = [&](const QString& name, QSize size, const ShortcutSettings& settings) {
        shortcuts.set(settings);
        // Lives on the stack and owns the layout and the card, so all of them go when the helper
        // returns.
        QWidget page;
        page.setObjectName(QStringLiteral("shot-page"));
        page.setAutoFillBackground(true);
        QPalette pal = page.palette();
        // The colour is looked up through the root, which carries the theme of the current pass.
        // palette() gives a constant reference, so a copy is changed and then set back.
        pal.setColor(QPalette::Window, AppPalette::of(root).background);
        page.setPalette(pal);
        auto* col = new QVBoxLayout(&page);
        col->setContentsMargins(24, 24, 24, 24);
        col->addWidget(new ShortcutSettingsSection(c, &page));
        // Takes the spare height, so the card stays at the top instead of being stretched down the
        // page.
        col->addStretch();
        page.resize(size);
        page.show();
        wait(400);
        shoot(page, out + QStringLiteral("/settings-shortcuts-entry-") + name + QStringLiteral(".png"));
    };
    for (const AppThemeMode mode : {AppThemeMode::light, AppThemeMode::dark}) {
        const QString t = mode == AppThemeMode::light ? QStringLiteral("light") : QStringLiteral("dark");
        theme.set(mode);
        // The steps below replace the settings several times, so a pass sets its starting state
        // itself.
        shortcuts.set(on);
        root->showNormal();
        root->resize(1280, 720);
        router.go(QStringLiteral("/more/shortcuts"));
        wait(500);
        // "1280-" and "light" give "/more-shortcuts-capturing-1280-light.png". The helper ends on
        // "/more/shortcuts" again, with or without a row.
        shootEditing(QStringLiteral("1280-") + t);
        router.go(QStringLiteral("/more/about"));
        wait(400);
        shoot(*root, out + QStringLiteral("/more-about-1280-") + t + QStringLiteral(".png"));
        router.go(QStringLiteral("/more/shortcuts"));
        root->resize(760, 520);
        wait(500);
        shoot(*root, out + QStringLiteral("/more-shortcuts-small-") + t + QStringLiteral(".png"));
        root->resize(390, 780);
        wait(500);
        shootEditing(QStringLiteral("390-") + t);
        // No routing is needed, since shootEditing has just come back to the shortcuts page.
        root->showMaximized();
        wait(600);
        shoot(*root, out + QStringLiteral("/more-shortcuts-max-") + t + QStringLiteral(".png"));

        // The maximized state has to end first, so that the size set on the next line is the one
        // the window takes.
        root->showNormal();
        root->resize(1280, 720);
        router.go(QStringLiteral("/talk"));
        wait(500);
        openList();
        shoot(*root, out + QStringLiteral("/shortcut-dialog-on-1280-") + t + QStringLiteral(".png"));
        closeDialogs();
        // Default-made settings take the place of the mixed ones and stay for the three "off"
        // shots, at 1280, 640 and 390 wide.
        shortcuts.set(ShortcutSettings{});
        openList();
        shoot(*root, out + QStringLiteral("/shortcut-dialog-off-1280-") + t + QStringLiteral(".png"));
        // Closed before the window changes size, so the next dialog is opened afresh for the
        // smaller window.
        closeDialogs();
        root->resize(640, 420);
        wait(400);
        openList();
        shoot(*root, out + QStringLiteral("/shortcut-dialog-off-small-") + t + QStringLiteral(".png"));
        closeDialogs();
        root->resize(390, 780);
        wait(400);
        openList();
        shoot(*root, out + QStringLiteral("/shortcut-dialog-off-390-") + t + QStringLiteral(".png"));
        closeDialogs();
        shootEntry(QStringLiteral("1280-") + t, {1280, 720}, ShortcutSettings{});
        // The phone-width card is shot with the mixed settings, the wide one above with the
        // defaults.
        shootEntry(QStringLiteral("390-") + t, {390, 780}, on);
    }
    return 0;
}

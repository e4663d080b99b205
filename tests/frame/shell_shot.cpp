// Drives the main window's root through its screens and writes a screenshot of each.
//   kesto-shell-shot <out-dir> [width height]
// Run under a real X server (xvfb-run) for whole-screen shots; offscreen it grabs the window.
// With KESTO_SHOT_COMMAND set (for example "import -window root") that command takes each shot.
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "core/app_router.h"
#include "support/cached_rooms.h"
#include "core/root_view.h"
#include "core/router.h"
#include "settings/appearance_settings.h"
#include "session/session_notifier.h"
#include "support/screenshot.h"
#include "ui/ui_kit.h"

using namespace kesto;

using test::shoot;
using test::wait;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString out = args.value(1, QStringLiteral("."));
    const int w = args.value(2, QStringLiteral("1280")).toInt();
    const int h = args.value(3, QStringLiteral("720")).toInt();
    QDir().mkpath(out);
    installUiKit();

    // The tool sets the session itself: no start-up restore.
    Container c({sessionProvider.overrideWith([](Ref&) { return std::make_shared<SessionNotifier>(); }),
                 roomListProvider.overrideWithValue(AsyncValue<RoomList>::data(
        {test::cachedRoom(QStringLiteral("r1"), QStringLiteral("direct"), std::nullopt)}))});
    auto& theme = c.read(themeModeProvider.notifier());
    theme.set(AppThemeMode::light);
    QWidget* root = makeRootView(c);
    root->move(0, 0);
    root->resize(w, h);
    root->show();
    wait(300);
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
    session.setSession(SessionSignedIn{user, true});
    wait(800);
    shoot(*root, out + QStringLiteral("/04-change-password-dark.png"));
    session.setSession(SessionSignedIn{user, false});
    wait(300);
    shoot(*root, out + QStringLiteral("/05-shell-home-dark.png"));
    c.read(routerProvider)->go(QStringLiteral("/chats/r1"));
    wait(300);
    shoot(*root, out + QStringLiteral("/06-shell-dm-dark.png"));
    theme.set(AppThemeMode::light);
    wait(100);
    shoot(*root, out + QStringLiteral("/07-shell-theme-change.png"));
    wait(400);
    shoot(*root, out + QStringLiteral("/08-shell-dm-light.png"));
    c.read(routerProvider)->go(QStringLiteral("/org"));
    wait(300);
    shoot(*root, out + QStringLiteral("/09-shell-org-light.png"));
    delete root;
    return 0;
}

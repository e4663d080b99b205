// Screenshots of pop-out chat windows over the dev server's rooms: a room (the seeded room of
// 2,000 messages), a draft window (a new conversation), and the main window with a pop-out beside.
//   kesto-chat-window-shot --page room|draft|beside --theme light|dark --size 420x680 --shot out.png
// --size is the pop-out's. Run under a real X server with a window manager (xvfb-run, openbox).
#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QTemporaryDir>

#include "composition/desktop_shell.h"
#include "core/router.h"
#include "composition/app_router.h"
#include "dev_server.h"
#include "chat_routes.h"
#include "settings_model/appearance_settings.h"
#include "platform/chat_window.h"
#include "platform/chat_window_registry.h"
#include "support/screenshot.h"
#include "support/signed_in_root.h"
#include "ui/ui_kit.h"

using namespace kesto;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser cli;
    test::addShotOptions(cli, QStringLiteral("room, draft or beside"), QStringLiteral("room"), QStringLiteral("pop-out.png"));
    cli.process(app);
    installUiKit();
    QTemporaryDir dir;
    qputenv("APPDATA", dir.path().toUtf8());

    dev::DevServer server;
    if (!server.start({})) return 1;
    server.chat().seedDemoRooms();
    server.chat().seedBigRoom();
    const QString page = cli.value(QStringLiteral("page"));
    const bool beside = page == QLatin1String("beside");
    test::SignedInRoot signedIn =
        test::signInRoot(server.issueTokens(QStringLiteral("u001")), server.baseUrl(), dir.path(),
                         cli.value(QStringLiteral("theme")) == QLatin1String("dark"), QStringLiteral("1000x680"),
                         {chatWindowOpenerProvider.overrideWithValue(std::optional(makeChatWindowOpener()))});
    Container& c = *signedIn.container;
    QWidget* root = signedIn.root;
    root->move(20, 20);
    if (!beside) root->hide();
    c.read(routerProvider)->go(QStringLiteral("/groups/r-all"));
    test::wait(1500);

    ChatWindowRegistry& registry = c.read(chatWindowRegistryProvider.notifier());
    const QString key = page == QLatin1String("draft") ? QStringLiteral("draft:1") : QStringLiteral("r-big");
    if (page == QLatin1String("draft")) registry.openNewChat();
    else registry.openOrFocus(key, QStringLiteral("프로젝트 전체방 - KESTO v2"));
    ChatWindow* w = registry.find(key)->window.data();
    const QStringList wh = cli.value(QStringLiteral("size")).split(QLatin1Char('x'));
    w->resize(wh.value(0).toInt(), wh.value(1).toInt());
    w->move(beside ? 1040 : 20, 20);
    w->activateWindow();
    test::wait(3000);

    const QString file = cli.value(QStringLiteral("shot"));
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        (beside ? root->grab() : w->grab()).save(file);
        return 0;
    }
    // The whole of what shows: the pop-out's frame, or both windows side by side.
    const QRect frame = w->frameGeometry();
    const QRect area = beside ? root->frameGeometry().united(frame) : frame;
    w->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(file);
    return 0;
}

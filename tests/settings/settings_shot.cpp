// Screenshots of the settings: each section's page beside the section list, the page "내 정보"
// and the chat text size sheet.
//   kesto-settings-shot --page account|chat|chat-end|mail|background|login|system|profile|home|text-size
//                       --theme light|dark --size 1280x720 --shot out.png
// Run under a real X server with a window manager (xvfb-run, openbox) for whole-screen shots.
#include <QApplication>
#include <QCommandLineParser>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include "chat/chat_text_size_sheet.h"
#include "composition/app_router.h"
#include "core/async.h"
#include "core/router.h"
#include "dev_server.h"
#include "composition/root_view.h"
#include "core/config.h"
#include "core/preferences.h"
#include "core/service_holders.h"
#include "session/session_notifier.h"
#include "settings_model/appearance_settings.h"
#include "support/memory_secure_store.h"
#include "support/screenshot.h"
#include "support/signed_in_root.h"
#include "ui/ui_kit.h"

using namespace kesto;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser cli;
    test::addShotOptions(cli, QStringLiteral("account, chat, mail, background, login, system, profile, home or text-size"),
                         QStringLiteral("account"), QStringLiteral("settings.png"));
    cli.process(app);
    installUiKit();
    // Declared before the server and the session so that it outlives them; the folder is deleted
    // when main returns.
    QTemporaryDir dir;
    // Set before anything is read or written, so code that looks up APPDATA finds the temporary
    // folder and not the user's own settings.
    qputenv("APPDATA", dir.path().toUtf8());

    dev::DevServer server;
    if (!server.start({})) return 1;
    const QString page = cli.value(QStringLiteral("page"));
    test::SignedInRoot signedIn = test::signInRoot(server, dir.path(), cli);
    Container& c = *signedIn.container;
    QWidget* root = signedIn.root;
    Router& router = *c.read(routerProvider);
    // "text-size" and "chat-end" are states of the chat page and have no location of their own;
    // the remaining names are used directly as the last path segment.
    if (page == QLatin1String("home")) router.go(QStringLiteral("/settings"));
    else if (page == QLatin1String("text-size") || page == QLatin1String("chat-end")) router.go(QStringLiteral("/settings/chat"));
    else router.go(QStringLiteral("/settings/") + page);
    // A fixed wait lets the page load and lay itself out. Without it the sheet or the scrolling
    // below would meet an unfinished page.
    test::wait(2000);
    if (page == QLatin1String("text-size")) {
        // Started detached, so main goes on and takes the picture while the sheet is still open.
        runDetached(showChatTextSizeSheet(root, c), QStringLiteral("sheet"));
        test::wait(800);
    }
    // Picks the visible scroll area directly inside the chat page and leaves others alone, such as
    // any around the section list. The scroll bar's maximum is only right once the content has its
    // height.
    if (page == QLatin1String("chat-end"))
        for (QScrollArea* area : root->findChildren<QScrollArea*>())
            if (area->isVisible() && area->parentWidget() && area->parentWidget()->objectName() == QLatin1String("settings-page-chat"))
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    test::wait(500);
    test::shoot(*root->window(), cli.value(QStringLiteral("shot")));
    return 0;
}

// Screenshots of the notices: the list beside a notice with its body and files, the phone list
// (search open or not) and the phone's notice page, and the intranet's error.
//   kesto-notice-shot --page detail|list|list-search|error|detail-error --theme light|dark
//                     --size 1280x720 --shot out.png
// Run under a real X server with a window manager (xvfb-run, openbox) for whole-screen shots.
#include <QApplication>
#include <QCommandLineParser>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include "composition/app_router.h"
#include "core/router.h"
#include "dev_server.h"
#include "notices/notice_views.h"
#include "ui/filter_chips.h"
#include "ui/rows.h"
#include "composition/root_view.h"
#include "core/config.h"
#include "core/preferences.h"
#include "core/service_holders.h"
#include "core/main_window.h"
#include "session/session_notifier.h"
#include "settings_model/appearance_settings.h"
#include "support/memory_secure_store.h"
#include "support/screenshot.h"
#include "ui/dialogs.h"
#include "support/signed_in_root.h"
#include "ui/ui_kit.h"

using namespace kesto;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser cli;
    test::addShotOptions(cli, QStringLiteral("detail, list, list-search, error or detail-error"), QStringLiteral("detail"),
                         QStringLiteral("notices.png"));
    cli.process(app);
    installUiKit();
    QTemporaryDir dir;
    qputenv("APPDATA", dir.path().toUtf8());

    dev::DevServer server;
    if (!server.start({})) return 1;
    const QString page = cli.value(QStringLiteral("page"));
    if (page == QLatin1String("error")) server.injectFault(QStringLiteral("/api/notices"), dev::Fault::intranetUnavailable());
    if (page == QLatin1String("detail-error")) server.injectFault(QStringLiteral("/api/notices/n02"), dev::Fault::intranetUnavailable());
    test::SignedInRoot signedIn = test::signInRoot(server, dir.path(), cli);
    Container& c = *signedIn.container;
    QWidget* root = signedIn.root;
    Router& router = *c.read(routerProvider);
    router.go(page.startsWith(QLatin1String("detail")) ? QStringLiteral("/notices/n02") : QStringLiteral("/notices"));
    test::wait(2000);
    if (page == QLatin1String("list-search"))
        if (auto* section = root->findChild<NoticesSectionPage*>()) {
            section->toggleSearch();
            test::wait(300);
            // As the keyboard sends it, so the field shows what the list filters by.
            if (SearchField* field = section->list()->header()->searchField()) {
                field->editor()->setFocus();
                for (const QChar ch : QStringLiteral("안내")) {
                    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                    QApplication::sendEvent(field->editor(), &press);
                }
            }
        }
    test::wait(800);
    test::shoot(*root->window(), cli.value(QStringLiteral("shot")));
    return 0;
}

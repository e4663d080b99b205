// Screenshots of an approval document in the signed-in frame, against the dev server's layout
// documents: my turn with seven items, comments and attachments (wide), my turn at the last step
// without items (last), one I rejected (rejected), one without a line (noline), the error view
// (error), and the empty detail pane of "/approvals" (empty).
//   kesto-approval-shot --page wide|last|rejected|noline|error|empty --theme light|dark
//                       --size 1280x720|max --shot out.png
// Run under a real X server with a window manager (xvfb-run, openbox) for whole-screen shots.
#include <QApplication>
#include <QTemporaryDir>

#include "approval_routes.h"
#include "chat_routes.h"
#include "settings_model/appearance_settings.h"
#include "support/signed_in_root.h"
#include "composition/app_router.h"
#include "core/router.h"
#include "core/service_holders.h"
#include "ui/ui_kit.h"

using namespace kesto;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser cli;
    test::addShotOptions(cli, QStringLiteral("wide, last, rejected, noline, error or empty"), QStringLiteral("wide"),
                         QStringLiteral("approval.png"));
    cli.process(app);
    installUiKit();
    QTemporaryDir dir;
    qputenv("APPDATA", dir.path().toUtf8());

    dev::DevServer server;
    if (!server.start({})) return 1;
    server.chat().seedDemoRooms();
    server.approvals().seedLayoutDocuments();
    const QString page = cli.value(QStringLiteral("page"));
    const bool maximised = cli.value(QStringLiteral("size")) == QLatin1String("max");
    test::SignedInRoot signedIn =
        test::signInRoot(server, dir.path(), cli.value(QStringLiteral("theme")) == QLatin1String("dark"),
                         maximised ? QStringLiteral("1280x720") : cli.value(QStringLiteral("size")));
    Container& c = *signedIn.container;
    QWidget* root = signedIn.root;
    if (maximised) {
        root->showMaximized();
        test::wait(600);
    }
    Router& router = *c.read(routerProvider);
    if (page == QLatin1String("empty")) {
        router.go(QStringLiteral("/approvals"));
    } else {
        const QString id = QStringLiteral("u001-layout-") + (page == QLatin1String("error") ? QStringLiteral("wide") : page);
        if (page == QLatin1String("error")) server.injectFault(QStringLiteral("/api/approvals/") + id, dev::Fault::intranetUnavailable());
        router.go(QStringLiteral("/approvals/") + id);
    }
    test::wait(2000);
    test::wait(qEnvironmentVariableIntValue("SHOT_WAIT"));
    test::shoot(*root, cli.value(QStringLiteral("shot")));
    return 0;
}

// Screenshots of the organisation page, the profile page and card and the favourites against the
// dev server, with their states.
//   kesto-org-shot --page directory|hover|dept|search|search-empty|profile|profile-me|card|favorites|tree-error|profile-error
//                  --theme light|dark --size 1280x720 --shot out.png
// Run under a real X server with a window manager (xvfb-run, openbox) for whole-screen shots.
#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "chat/talk_state.h"
#include "composition/app_router.h"
#include "composition/root_view.h"
#include "core/router.h"
#include "dev_server.h"
#include "session/session_notifier.h"
#include "people/people_pieces.h"
#include "people/people_views.h"
#include "ui/scaffolding.h"
#include "people/screens/org_page.h"
#include "people/screens/org_tree_view.h"
#include "people_routes.h"
#include "settings_model/appearance_settings.h"
#include "support/screenshot.h"
#include "support/signed_in_root.h"
#include "ui/ui_kit.h"

using namespace kesto;

// Starts a dev server and a signed-in root window in one process, brings them to the state that
// --page names and saves a picture. Favourites and faults go into the server before sign-in, so
// the first loads already meet them. The router then opens a person's route, and the OrgPage found
// in the widget tree is driven through its own methods. Steps are separated by fixed waits and not
// by checks on state, so each wait has to outlast the load or repaint before it.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser cli;
    test::addShotOptions(cli, QStringLiteral("what to show"), QStringLiteral("directory"), QStringLiteral("org.png"));
    cli.process(app);
    installUiKit();
    QTemporaryDir dir;
    // Set before the server and the sign-in start, so whatever looks up APPDATA later gets an
    // empty directory, which goes away with dir when main returns.
    qputenv("APPDATA", dir.path().toUtf8());

    dev::DevServer server;
    if (!server.start({})) return 1;
    // The first list holds the frequent contacts, the second the cooperators.
    server.people().favorites(QStringLiteral("u001")) = {{QStringLiteral("u002"), QStringLiteral("u007"), QStringLiteral("u030")},
                                                          {QStringLiteral("u011"), QStringLiteral("u012"), QStringLiteral("u045")}};
    const QString page = cli.value(QStringLiteral("page"));
    if (page == QLatin1String("tree-error"))
        server.injectFault(QStringLiteral("/api/org/tree"), dev::Fault::serverError(500));
    // The id has to match the route this page falls through to below, /org/u002.
    if (page == QLatin1String("profile-error"))
        server.injectFault(QStringLiteral("/api/users/u002"), dev::Fault{.status = 404, .body = R"({"error":"not_found","message":"직원을 찾을 수 없습니다"})"});
    test::SignedInRoot signedIn = test::signInRoot(server, dir.path(), cli);
    Container& c = *signedIn.container;
    QWidget* root = signedIn.root;
    Router& router = *c.read(routerProvider);
    // The signed-in record as the server's sign-in gives it, with the department.
    UserProfile me = UserProfile::fromJson(json::parse(QJsonDocument(server.data().userById(QStringLiteral("u001"))->profile).toJson()));
    // The dept page depends on the department in this record: someone without one gets the no-dept
    // body instead of a department tree.
    c.read(sessionProvider.notifier()).setSession(SessionSignedIn{me, false});
    test::wait(1200);

    if (page == QLatin1String("favorites")) {
        router.go(QStringLiteral("/org"));
    } else if (page == QLatin1String("profile-me")) {
        router.go(QStringLiteral("/org/u001"));
    } else if (page == QLatin1String("directory") || page == QLatin1String("hover") || page == QLatin1String("search") ||
               page == QLatin1String("search-empty") || page == QLatin1String("dept") || page == QLatin1String("tree-error")) {
        router.go(QStringLiteral("/org/u007"));
    } else {
        // Takes profile, profile-error and card, and also a page name that no branch knows.
        router.go(QStringLiteral("/org/u002"));
    }
    test::wait(900);
    OrgPage* org = root->findChild<OrgPage*>();
    if (org && page == QLatin1String("dept")) org->chooseTab(OrgTab::dept);
    if (org && page == QLatin1String("search")) org->setSearchText(QStringLiteral("팀장"));
    if (org && page == QLatin1String("search-empty")) org->setSearchText(QStringLiteral("없는 사람"));
    test::wait(300);
    if (org && page == QLatin1String("hover"))
        if (OrgTreeView* tree = org->treeView()) {
            // The key ends in the department because a person in two departments has a row under
            // each. The row is scrolled into view before it is hovered.
            const int at = tree->rowModel()->positionOf(QStringLiteral("emp-u008@d-dev-app"));
            tree->scrollTo(tree->rowModel()->index(at), QAbstractItemView::PositionAtCenter);
            test::wait(100);
            tree->hoverRow(at);
            test::wait(100);
        }
    if (page == QLatin1String("card")) {
        QWidget* anchor = root->findChild<QWidget*>(QStringLiteral("profile-favorite"));
        if (!anchor) anchor = root;
        // Held and not awaited, so the picture is taken while the card is open.
        QCoro::Task<void> open = showPersonCard(anchor, c, QStringLiteral("u007"));
        Q_UNUSED(open);
        test::wait(900);
    }
    QWidget* shown = root;
    if (page == QLatin1String("favorites")) {
        // The favourites as the talk pane's "개인" section and the workspace's piece place them.
        auto* pane = new QWidget;
        pane->setWindowTitle(QStringLiteral("즐겨찾기"));
        pane->setAttribute(Qt::WA_StyledBackground);
        fillWithChild(pane, new FavoritesView(c, std::nullopt, [](const Person&) {}, 12));
        pane->resize(360, 640);
        // The pane has no parent, so it is a window of its own laid over root, 420 to the right
        // and 40 down.
        pane->move(root->geometry().topLeft() + QPoint(420, 40));
        pane->show();
        test::wait(900);
    }
    // An unset or non-numeric SHOT_WAIT counts as 0 and leaves 500; SHOT_WAIT=1500 gives 2000.
    test::wait(500 + qEnvironmentVariableIntValue("SHOT_WAIT"));
    test::shoot(*shown, cli.value(QStringLiteral("shot")));
    // Only after the shot, since changing the tab replaces the department view.
    if (org && page == QLatin1String("dept")) org->chooseTab(OrgTab::all);
    return 0;
}

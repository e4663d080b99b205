// Screenshots of search in a room (the seeded big room) and of the recent queries.
//   kesto-search-shot --page search|search-none|search-phone|recent|recent-empty|search-page|search-page-query
//                     --theme light|dark
//                     --size 1280x720 --shot out.png
// Run under a real X server with a window manager (xvfb-run, openbox) for whole-screen shots.
#include <QApplication>
#include <QCommandLineParser>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "chat/in_room_search.h"
#include "chat_routes.h"
#include "composition/app_router.h"
#include "core/config.h"
#include "core/preferences.h"
#include "composition/root_view.h"
#include "core/service_holders.h"
#include "session/session_notifier.h"
#include "settings_model/appearance_settings.h"
#include "link/chat_session.h"
#include "support/memory_secure_store.h"
#include "chat/recent_searches_panel.h"
#include "chat/room_view.h"
#include "frame/quick_openers.h"
#include "core/router.h"
#include "dev_server.h"
#include "settings_model/user_prefs.h"
#include "support/screenshot.h"
#include "support/signed_in_root.h"
#include "ui/palette.h"
#include "ui/ui_kit.h"

using namespace kesto;

namespace {

// Starts a dev server with seeded rooms, signs a root window in, puts one search state on screen
// and saves one picture of it. The page option picks the state: a card of recent queries, the
// search page, or the search panel of the open big room, which also takes page values no other
// branch matches. showRecent stores the queries in the chat preferences before anything that
// displays them is built, and typeInto feeds text to a field key by key. Fixed waits separate the
// steps, so the picture shows what has landed by then.
void typeInto(QLineEdit* field, const QString& text) {
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &press);
        test::wait(60);
    }
}

// The recent queries where the global search would show them: a card under the top bar.
void showRecent(Container& c, QWidget& root, bool empty) {
    UserPrefsNotifier& prefs = c.read(userPrefsProvider.notifier());
    // With empty set, an empty array is still stored, so the panel is built over a list with no
    // entries.
    Json list = Json::array();
    if (!empty)
        for (const char* q : {"회의록", "배포 일정", "3층 대회의실 예약은 어디에서 하나요 오후 두 시 이후로 비어 있는 방이 있는지 궁금합니다",
                              "이서연", "점심 메뉴"})
            list.push_back(q);
    prefs.setChatValue(QStringLiteral("recentSearches"), list);
    auto* card = new QWidget(&root);
    card->setObjectName(QStringLiteral("recent-card"));
    // A plain child widget paints no background by default; filling it with the surface colour set
    // below keeps the page underneath from showing through.
    card->setAutoFillBackground(true);
    QPalette p = card->palette();
    p.setColor(QPalette::Window, AppPalette::of(&root).surface);
    card->setPalette(p);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(0, 0, 0, 0);
    // The callback does nothing, so choosing a query here has no effect on the picture.
    col->addWidget(new RecentSearchesPanel(c, [](const QString&) {}, card));
    // At most 420 wide, and 12 is left on both sides of a narrow root: a root of 390 gives 366,
    // placed at x = 12.
    const int width = std::min(420, root.width() - 24);
    card->setGeometry((root.width() - width) / 2, 64, width, empty ? 110 : 330);
    card->show();
    card->raise();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser cli;
    test::addShotOptions(cli, QStringLiteral("search, search-none, recent, recent-empty, search-page, search-page-query or search-jump"), QStringLiteral("search"),
                         QStringLiteral("search.png"));
    cli.process(app);
    installUiKit();
    QTemporaryDir dir;
    // Set before the server and the root exist, so code that looks up APPDATA from here on gets
    // the temporary directory.
    qputenv("APPDATA", dir.path().toUtf8());

    dev::DevServer server;
    if (!server.start({})) return 1;
    server.chat().seedDemoRooms();
    server.chat().seedBigRoom();
    test::SignedInRoot signedIn = test::signInRoot(server, dir.path(), cli);
    Container& c = *signedIn.container;
    QWidget* root = signedIn.root;
    const QString page = cli.value(QStringLiteral("page"));
    Router& router = *c.read(routerProvider);
    router.go(QStringLiteral("/groups/r-big"));
    test::wait(3000);
    if (page.startsWith(QLatin1String("recent"))) {
        showRecent(c, *root, page == QLatin1String("recent-empty"));
    } else if (page.startsWith(QLatin1String("search-page"))) {
        // The search page with the recent queries under its field; "search-page-query" with a query typed.
        showRecent(c, *root, false);
        // showRecent was called here for the queries it stores; its card would cover the search
        // page.
        delete root->findChild<QWidget*>(QStringLiteral("recent-card"));
        // The task is not awaited, so main goes on to type and take the picture while the page is
        // open.
        runDetached(openGlobalSearchPage(root, c), QStringLiteral("search page"));
        test::wait(500);
        if (page == QLatin1String("search-page-query"))
            if (auto* field = root->window()->findChild<QWidget*>(QStringLiteral("global-search")))
                if (auto* edit = field->findChild<QLineEdit*>()) typeInto(edit, QStringLiteral("회의"));
    } else if (auto* view = root->findChild<RoomView*>()) {
        // The field is written directly, so changed() has to follow it; the panel is looked up
        // only after the wait.
        view->state().searchOpen = true;
        view->state().changed();
        test::wait(300);
        if (InRoomSearchPanel* panel = view->searchPanel())
            typeInto(panel->field(), page == QLatin1String("search-none") ? QStringLiteral("없는 말") : QStringLiteral("회의실"));
        if (page == QLatin1String("search-jump")) {
            // A result far up the room chosen: the room shows it highlighted.
            test::wait(800);
            if (InRoomSearchPanel* panel = view->searchPanel()) {
                QListView* results = panel->resultsView();
                // The fifth result, or the last of a shorter list: 3 rows give 2, and no rows give
                // -1, which skips the click.
                const int row = std::min(4, results->model()->rowCount() - 1);
                if (row >= 0) emit results->clicked(results->model()->index(row, 0));
            }
            test::wait(600);
            test::shoot(*root, cli.value(QStringLiteral("shot")));
            return 0;
        }
    }
    test::wait(1000);
    test::shoot(*root, cli.value(QStringLiteral("shot")));
    return 0;
}

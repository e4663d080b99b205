// Screenshots of the global search: the overlay with results and a selection or with the recent
// queries, the search page, and the results dialog with "더보기", an error or nothing found.
//   kesto-global-search-shot --page overlay|overlay-recent|page|dialog|dialog-rooms|dialog-error|dialog-empty
//                            --theme light|dark --size 1280x720 --shot out.png
// Run under a real X server with a window manager (xvfb-run, openbox) for whole-screen shots.
#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "chat_routes.h"
#include "core/async.h"
#include "dev_server.h"
#include "search/search_screens.h"
#include "settings_model/shortcut_settings.h"
#include "settings_model/user_prefs.h"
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

namespace {

// Finds the line edit inside the widget with this object name and types one character at a time,
// with the event loop running between keys. Does nothing if either is missing.
void typeInto(QWidget* window, const QString& key, const QString& text) {
    auto* field = window->findChild<QWidget*>(key);
    QLineEdit* edit = field ? field->findChild<QLineEdit*>() : nullptr;
    if (!edit) return;
    edit->setFocus();
    for (const QChar ch : text) {
        // Key code 0 with the character as its text: the line edit inserts the text, so Hangul
        // needs no key of its own.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &press);
        test::wait(40);
    }
}

void press(QWidget* window, const QString& key, Qt::Key k) {
    auto* field = window->findChild<QWidget*>(key);
    if (QLineEdit* edit = field ? field->findChild<QLineEdit*>() : nullptr) QTest::keyClick(edit, k);
}

}  // namespace

// Starts a development server, fills it with rooms, signs in, opens the view named by --page and
// saves a picture of the window. The fixed waits let requests and drawing finish between steps, so
// their order matters: data first, then the view, then typing or selection.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser cli;
    test::addShotOptions(cli, QStringLiteral("overlay, overlay-recent, page, dialog, dialog-rooms, dialog-error or dialog-empty"),
                         QStringLiteral("overlay"), QStringLiteral("global-search.png"));
    cli.process(app);
    installUiKit();
    QTemporaryDir dir;
    // Set before the server and the sign-in, so whatever they keep under APPDATA goes to the
    // temporary directory, which is removed at the end.
    qputenv("APPDATA", dir.path().toUtf8());

    dev::DevServer server;
    if (!server.start({})) return 1;
    server.chat().seedDemoRooms();
    // A name that takes the title's second line, first in the list.
    server.chat().createRoom(QStringLiteral("r-long"), QStringLiteral("group"),
                             {QStringLiteral("u001"), QStringLiteral("u002"), QStringLiteral("u003")},
                             QStringLiteral("국내영업 하반기 전략 회의와 고객사 방문 일정을 함께 맞추는 임시 대화방입니다 마감 전까지"));
    // These twenty names and the long one above contain the query used below, which gives the
    // result lists plenty to show.
    server.chat().seedRooms(QStringLiteral("u001"), 20, QStringLiteral("국내영업 프로젝트"));
    const QString page = cli.value(QStringLiteral("page"));
    // Set before the sign-in, so the fault is already in place when the dialog sends its search.
    if (page == QLatin1String("dialog-error")) server.injectFault(QStringLiteral("/api/users"), dev::Fault::serverError());
    test::SignedInRoot signedIn = test::signInRoot(server, dir.path(), cli);
    Container& c = *signedIn.container;
    QWidget* root = signedIn.root;
    QWidget* window = root->window();
    UserPrefsNotifier& prefs = c.read(userPrefsProvider.notifier());
    Json recent = Json::array();
    for (const char* q : {"회의록", "국내영업", "3층 대회의실 예약은 어디에서 하나요 오후 두 시 이후", "이서연"}) recent.push_back(q);
    prefs.setChatValue(QStringLiteral("recentSearches"), recent);
    test::wait(1500);

    // The query for dialog-empty appears in none of the room names given here; the other one does.
    const QString query = page == QLatin1String("dialog-empty") ? QStringLiteral("없는말") : QStringLiteral("국내영업");
    if (page == QLatin1String("overlay-recent")) {
        // With the shortcuts on: the key cap in the field and the hint that names it.
        ShortcutSettings shortcuts = c.read(shortcutSettingsProvider);
        // This changes a local copy; the app sees it once saveShortcutSettings has stored it.
        shortcuts.enabled = true;
        saveShortcutSettings(c, shortcuts);
        test::wait(300);
    }
    // Covers both overlay pages. For overlay-recent nothing is typed, so the field stays empty and
    // the recent queries remain in view.
    if (page.startsWith(QLatin1String("overlay"))) {
        // Detached, so main can go on to type and take the picture while the panel is still open.
        runDetached(showGlobalSearchPanel(root, c), QStringLiteral("shot"));
        test::wait(400);
        if (page == QLatin1String("overlay")) {
            typeInto(window, QStringLiteral("global-search"), query);
            // The results have to be there before the Down keys, which would otherwise have no
            // rows to move through.
            test::wait(1200);
            press(window, QStringLiteral("global-search"), Qt::Key_Down);
            press(window, QStringLiteral("global-search"), Qt::Key_Down);
        }
    } else if (page == QLatin1String("page")) {
        runDetached(showGlobalSearchPage(root, c), QStringLiteral("shot"));
        test::wait(400);
        typeInto(window, QStringLiteral("global-search"), query);
        test::wait(1200);
    } else {
        // Every remaining page value lands here. The QPointer turns null if the dialog is
        // destroyed during the wait, which the tab switch below checks for.
        QPointer<DialogFrame> dialog = showSearchResults(root, c, query);
        test::wait(1500);
        if (page == QLatin1String("dialog-rooms"))
            if (auto* box = dialog ? dialog->findChild<SearchResultsDialog*>() : nullptr) box->showTab(SearchTab::rooms);
    }
    test::wait(800);
    test::shoot(*window, cli.value(QStringLiteral("shot")));
    return 0;
}

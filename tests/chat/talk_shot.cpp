// Screenshots of the chat list against the dev server, with its states.
//   kesto-talk-shot --page list|unread-empty|search-empty|sort-menu|row-menu|offline|meeting|picker|picker-search|new-chat
//                   --theme light|dark --size 1280x720 --shot out.png
// Run under a real X server with a window manager (xvfb-run, openbox) for whole-screen shots.
#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>

#include "chat/people_picker.h"
#include "chat/room_list_view.h"
#include "chat/talk_page.h"
#include "chat/talk_state.h"
#include "composition/app_router.h"
#include "core/config.h"
#include "core/preferences.h"
#include "composition/root_view.h"
#include "core/router.h"
#include "core/service_holders.h"
#include "dev_server.h"
#include "chat_routes.h"
#include "frame_model/frame_holders.h"
#include "session/session_notifier.h"
#include "settings_model/appearance_settings.h"
#include "link/chat_session.h"
#include "support/memory_secure_store.h"
#include "support/screenshot.h"
#include "support/signed_in_root.h"
#include "ui/rows.h"
#include "ui/ui_kit.h"

using namespace kesto;

namespace {

// Adds rooms to the demo ones so that the list shows different row states: long and short unread
// counts, a group pinned by the user, a muted group, and a chat whose seeded message is the user's
// own. The row-menu page asks for "r-app" by id, so that id must stay the same in both places.
void seed(dev::DevServer& server) {
    auto& chat = server.chat();
    chat.seedDemoRooms();
    const QString me = QStringLiteral("u001");
    // Numbers the messages from 0 on each call: three posts to r-app get the ids "r-app-seed-0" to
    // "r-app-seed-2". A second call for the same room would produce the same ids again, so each
    // room is filled by a single call.
    auto post = [&](const QString& from, const QString& room, int n, const QString& text) {
        for (int i = 0; i < n; ++i)
            chat.post(from, room, room + QStringLiteral("-seed-") + QString::number(i), QStringLiteral("text"), text);
    };
    chat.createRoom(QStringLiteral("r-dm-6"), QStringLiteral("direct"), {me, QStringLiteral("u006")});
    post(QStringLiteral("u006"), QStringLiteral("r-dm-6"), 120, QStringLiteral("배포 일정 다시 확인 부탁드려요"));
    chat.createRoom(QStringLiteral("r-app"), QStringLiteral("group"),
                    {me, QStringLiteral("u007"), QStringLiteral("u008"), QStringLiteral("u009")}, QStringLiteral("앱개발 주간회의"));
    post(QStringLiteral("u007"), QStringLiteral("r-app"), 3,
         QStringLiteral("<b>굵게</b> 보이면 안 됩니다 — 미리보기는 글자 그대로, 길면 줄임표로 잘립니다"));
    // Pins are kept per user, as a set of user ids on the room. The pointer is used without a
    // check, so the room has to be created first.
    chat.room(QStringLiteral("r-app"))->pinnedFor.insert(me);
    chat.createRoom(QStringLiteral("r-sales"), QStringLiteral("group"), {me, QStringLiteral("u015"), QStringLiteral("u016")},
                    QStringLiteral("Sales 2027 킥오프"));
    post(QStringLiteral("u015"), QStringLiteral("r-sales"), 99, QStringLiteral("자료 올렸습니다"));
    chat.room(QStringLiteral("r-sales"))->mutedFor.insert(me);
    chat.createRoom(QStringLiteral("r-dm-11"), QStringLiteral("direct"), {me, QStringLiteral("u011")});
    post(me, QStringLiteral("r-dm-11"), 1, QStringLiteral("네 확인했습니다"));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser cli;
    test::addShotOptions(cli, QStringLiteral("what to show"), QStringLiteral("list"), QStringLiteral("talk.png"));
    cli.process(app);
    installUiKit();
    QTemporaryDir dir;
    // Set before the server and the signed-in root exist, so that code reading the variable later
    // gets the temporary directory. The directory is declared ahead of both and is therefore
    // removed only after they are gone.
    qputenv("APPDATA", dir.path().toUtf8());

    dev::DevServer server;
    if (!server.start({})) return 1;
    seed(server);
    test::SignedInRoot signedIn = test::signInRoot(server, dir.path(), cli);
    Container& c = *signedIn.container;
    QWidget* root = signedIn.root;

    const QString page = cli.value(QStringLiteral("page"));
    // Both picker pages start from the new chat, matched by their shared prefix. A page name
    // without a route of its own, "list" included, opens the direct room.
    Router& router = *c.read(routerProvider);
    // The chat list alone ("root", as the phone frame shows it), a new chat, or a room open beside it.
    router.go(page == QLatin1String("new-chat") || page.startsWith(QLatin1String("picker")) ? QStringLiteral("/talk/new")
              : page == QLatin1String("root")                                                  ? QStringLiteral("/talk")
                                                                                                : QStringLiteral("/dm/r-dm-u001-u002"));
    // The page is looked up once, right after this wait. If it has not been built by then, the
    // pointer stays null and the steps that need it are skipped, while the shot is still taken.
    test::wait(800);
    TalkPage* talk = root->findChild<TalkPage*>();
    if (page == QLatin1String("unread-empty")) {
        // The unread filter alone would still leave rooms with waiting messages, so a name is
        // searched on top of it.
        setTalkUnreadOnly(c, true);
        if (talk) talk->setSearchText(QStringLiteral("이서연"));
    } else if (page == QLatin1String("search-empty")) {
        c.read(roomSearchOpenProvider.notifier()).set(true);
        test::wait(100);
        if (talk) talk->setSearchText(QStringLiteral("없는 이름"));
    } else if (page == QLatin1String("meeting")) {
        c.read(talkTabProvider.notifier()).set(TalkTab::meeting);
    } else if (page == QLatin1String("sort-menu")) {
        // The order is changed first, so the menu opens with the unread order already in force.
        setTalkSort(c, TalkSort::unread);
        test::wait(200);
        if (talk) talk->sortButton()->showMenu();
    } else if (page == QLatin1String("row-menu")) {
        if (talk) talk->roomList()->openMenuAt(QStringLiteral("r-app"), std::nullopt);
    } else if (page == QLatin1String("offline")) {
        // The 60 seconds given here are far longer than the 1500 ms and 500 ms waited before the
        // shot.
        server.chat().hub().restart(std::chrono::seconds(60));
        test::wait(1500);
    } else if (page.startsWith(QLatin1String("picker"))) {
        // The picker is reached by clicking the button as a user would, so everything after it
        // depends on these object names.
        if (auto* cta = root->findChild<QAbstractButton*>(QStringLiteral("draft-invite-cta"))) cta->click();
        test::wait(800);
        if (page == QLatin1String("picker-search")) {
            if (auto* field = root->findChild<SearchField*>(QStringLiteral("invite-search")))
                field->editor()->insert(QStringLiteral("개발"));
            test::wait(800);
        }
        if (auto* picker = root->findChild<PeoplePickerView*>()) {
            // Only the plain picker page unfolds the whole list; the search page keeps what its
            // query shows.
            if (page == QLatin1String("picker")) picker->expandAll();
            test::wait(100);
            for (const char* id : {"u002", "u007", "u011"}) picker->tapRow(QString::fromLatin1(id));
        }
        test::wait(300);
    }
    // SHOT_WAIT adds milliseconds for slow machines. Unset or not a number, it counts as 0 and the
    // wait is 500 ms; with 1000 it is 1500 ms.
    test::wait(500 + qEnvironmentVariableIntValue("SHOT_WAIT"));
    test::shoot(*root, cli.value(QStringLiteral("shot")));
    return 0;
}

// Screenshots of a room (the seeded big room of the dev server) and of the opening page.
//   kesto-room-shot --page room|buttons|bubbles|card-scrolled|narrow-block|opening|missing|composer|composer-keys|composer-limit|composer-drop|header-menu|
//                   participants|files|members|direct|empty|message-menu|action-sheet|delete-confirm|leave-confirm|
//                   invite-note|pin-refused|uploads|attach-sheet|attach-camera|info-owner|info-direct|info-dept|
//                   info-rename|info-refused|info-hand-over|info-text-size|camera-photo|arrival|arrival-list|
//                   arrival-nophoto|arrival-list-nophoto [--hover client-id]
//                   [--text-size small|normal|large|larger|largest] --theme light|dark
//                   --size 1280x720 --shot out.png
// Run under a real X server with a window manager (xvfb-run, openbox) for whole-screen shots.
#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "chat/chat_holders.h"
#include "chat/composer.h"
#include "chat/frame_services.h"
#include "chat/message_actions.h"
#include "chat/message_list_controls.h"
#include "chat/message_list_view.h"
#include "link/message_outbox.h"
#include "chat/room_header.h"
#include "chat/room_info.h"
#include "chat/room_attach.h"
#include "chat/room_view.h"
#include "link/upload_manager.h"
#include "link/chat_session.h"
#include "composition/app_router.h"
#include "core/config.h"
#include "core/preferences.h"
#include "composition/root_view.h"
#include "core/router.h"
#include "core/service_holders.h"
#include "dev_server.h"
#include "chat_routes.h"
#include "file_routes.h"
#include "frame_model/frame_holders.h"
#include "session/session_notifier.h"
#include "settings_model/appearance_settings.h"
#include "support/memory_secure_store.h"
#include "support/screenshot.h"
#include "support/signed_in_root.h"
#include "ui/dialogs.h"
#include "ui/panes.h"
#include "ui/ui_kit.h"

using namespace kesto;

namespace {

// Both sides' bubbles in the all-hands room: runs, a quote, mentions (one of me), unread counts,
// a picture and a file card, markup shown as text, a failed message of mine and the hover tools
// over the row whose client id `hover` names.
void showBubbles(Container& c, dev::DevServer& server, Router& router, QWidget& root, const QString& hover) {
    // The messages are posted on the server first and the room is opened afterwards, so they are
    // there when it loads. The failed message comes last, as it has to go through the app's own
    // outbox.
    const QString room = QStringLiteral("r-all");
    dev::DevChat& chat = server.chat();
    const dev::DevMessage& ask = chat.post(QStringLiteral("u002"), room, QStringLiteral("b-1"), QStringLiteral("text"),
                                           QStringLiteral("@김민준 님, 오후 회의 자료 확인 부탁드려요"), std::nullopt,
                                           {QStringLiteral("u001")});
    // The id is copied at once, so the quote in b-4 does not depend on the reference staying valid
    // while more messages are posted.
    const QString askId = ask.id;
    chat.post(QStringLiteral("u002"), room, QStringLiteral("b-2"), QStringLiteral("text"),
              QStringLiteral("점심은 <b>12시</b>에 1층에서 모여요"));
    chat.post(QStringLiteral("u003"), room, QStringLiteral("b-3"), QStringLiteral("image"), std::nullopt, std::nullopt, {},
              QStringLiteral("f-photo-1"));
    chat.post(QStringLiteral("u001"), room, QStringLiteral("b-4"), QStringLiteral("text"),
              QStringLiteral("네, 확인했습니다. 2시 전까지 정리해서 올릴게요"), askId);
    chat.post(QStringLiteral("u001"), room, QStringLiteral("b-5"), QStringLiteral("file"), std::nullopt, std::nullopt, {},
              QStringLiteral("f-pdf-1"));
    chat.post(QStringLiteral("u006"), room, QStringLiteral("b-6"), QStringLiteral("text"),
              QStringLiteral("@이서연 @김민준 회의실은 3층으로 잡았어요. 이 메시지는 줄이 넘어갈 만큼 길게 써서 말풍선의 최대 너비가 지켜지는지 봅니다."),
              std::nullopt, {QStringLiteral("u002"), QStringLiteral("u001")});
    chat.post(QStringLiteral("u003"), room, QStringLiteral("b-7"), QStringLiteral("text"),
              QStringLiteral("오늘 할 일\n1. 회의록 정리\n2. 자료 공유\n\n내일 봬요"));
    // Set before the room is opened, so that the view already loads with u002's read mark and the
    // unread counts take it into account.
    chat.markRead(QStringLiteral("u002"), room, 1000000);
    router.go(QStringLiteral("/groups/") + room);
    test::wait(1500);
    // A message of mine the server refuses.
    server.injectFault(QStringLiteral("/api/rooms/") + room + QStringLiteral("/messages"), dev::Fault::serverError(400));
    // The refusal is in place before the send, and the first wait gave the room time to load
    // without it. Without a session or an outbox the failed bubble is left out and the rest of the
    // scene still stands.
    if (std::shared_ptr<ChatSession> session = c.read(chatSessionProvider)) {
        if (session->outbox) runDetached(session->outbox->sendText(room, QStringLiteral("이 메시지는 보내지 못했어요")), QStringLiteral("shot"));
    }
    test::wait(1500);
    // No real pointer is over the window, so an enter event is sent to the tile by hand. The same
    // point is given in tile, window and screen coordinates: for a tile 400 wide it is (200, 10)
    // in the tile. An empty id skips this.
    if (!hover.isEmpty())
        for (MessageTile* tile : root.findChildren<MessageTile*>())
            if (tile->data().clientId == hover) {
                QEnterEvent enter(QPointF(tile->width() / 2.0, 10), tile->mapTo(tile->window(), QPointF(tile->width() / 2.0, 10)),
                                  tile->mapToGlobal(QPointF(tile->width() / 2.0, 10)));
                QCoreApplication::sendEvent(tile, &enter);
            }
    test::wait(300);
}

// The header, its menu and popover, and the side panels.
bool showsHeaderScene(const QString& page) {
    // main asks this before it calls takeHeaderScene. A page added to that function has to be
    // listed here too, or main falls through to the plain room.
    static const QStringList pages = {QStringLiteral("header-menu"), QStringLiteral("participants"), QStringLiteral("files"),
                                      QStringLiteral("members"), QStringLiteral("direct"), QStringLiteral("empty")};
    return pages.contains(page);
}

// The direct and the empty room are finished once they have loaded. The other scenes share the big
// room and differ in what is opened in it.
void takeHeaderScene(const QString& page, Router& router, QWidget& root, dev::DevServer& server) {
    if (page == QLatin1String("direct")) {
        router.go(QStringLiteral("/dm/r-dm-u001-u002"));
        test::wait(2500);
        return;
    }
    if (page == QLatin1String("empty")) {
        router.go(QStringLiteral("/dm/r-empty"));
        test::wait(2500);
        return;
    }
    router.go(QStringLiteral("/groups/r-big"));
    test::wait(3000);
    // Without a room view the scene ends here, and main still takes its picture of whatever is on
    // screen.
    auto* view = root.findChild<RoomView*>();
    if (!view) return;
    if (page == QLatin1String("header-menu")) {
        if (ContentMenuButton* more = view->header()->menuButton()) more->click();
    } else if (page == QLatin1String("participants")) {
        if (ParticipantsChip* chip = view->header()->participantsChip()) chip->click();
    } else if (page == QLatin1String("files")) {
        // Goes through the view's state instead of a button. It is a toggle, so it relies on the
        // panel being closed in the freshly opened room.
        view->state().toggleFilesPanel();
    } else if (page == QLatin1String("members")) {
        view->state().toggleMembersPanel();
    }
    test::wait(1200);
}

// The room information: a group I own, a direct room, a department room (beside the messages, over
// them on a narrow window, the page at phone width), the rename dialog and a refused removal.
bool showsInfoScene(const QString& page) {
    // These names are matched exactly. Those without a branch of their own in takeInfoScene, such
    // as "info-owner", show the information panel as it opens.
    static const QStringList pages = {QStringLiteral("info-owner"), QStringLiteral("info-direct"), QStringLiteral("info-dept"),
                                      QStringLiteral("info-rename"), QStringLiteral("info-refused"), QStringLiteral("info-hand-over"),
                                      QStringLiteral("info-text-size")};
    return pages.contains(page);
}

// Creates the rooms, opens the one the page asks for, brings up its information panel and then
// starts the action to be pictured. The waits between these steps let the server's answers and the
// widgets catch up, since each step looks for something the step before it put on screen.
void takeInfoScene(const QString& page, Router& router, QWidget& root, dev::DevServer& server) {
    dev::DevChat& chat = server.chat();
    const QStringList team{QStringLiteral("u001"), QStringLiteral("u002"), QStringLiteral("u003"), QStringLiteral("u006"),
                           QStringLiteral("u007")};
    chat.createRoom(QStringLiteral("r-team"), QStringLiteral("group"), team, QStringLiteral("디자인 시스템 개편 TF"));
    chat.post(QStringLiteral("u002"), QStringLiteral("r-team"), QStringLiteral("t-1"), QStringLiteral("text"),
              QStringLiteral("시안 공유드려요. 의견 부탁드립니다"));
    // The department is set through the returned room before the app is sent to its room list, so
    // that the list can pick it up together with the room.
    chat.createRoom(QStringLiteral("r-dept-dev"), QStringLiteral("group"), team, QStringLiteral("개발팀")).departmentId =
        QStringLiteral("d-dev");
    chat.post(QStringLiteral("u003"), QStringLiteral("r-dept-dev"), QStringLiteral("d-1"), QStringLiteral("text"),
              QStringLiteral("주간 회의는 목요일입니다"));
    // The room list takes the new rooms.
    router.go(QStringLiteral("/groups"));
    test::wait(1500);
    // Pages other than "info-direct" and "info-dept" use r-team, the room whose member path the
    // refused removal below is bound to.
    const QString room = page == QLatin1String("info-direct") ? QStringLiteral("/dm/r-dm-u001-u002")
                         : page == QLatin1String("info-dept") ? QStringLiteral("/groups/r-dept-dev")
                                                              : QStringLiteral("/groups/r-team");
    router.go(room);
    test::wait(2500);
    auto* view = root.findChild<RoomView*>();
    if (!view) return;
    // The way to the panel depends on the width of the view, not on the page name, so the same
    // scene works for a wide and a phone-sized --size.
    if (isPhoneWidth(view)) {
        // The phone header offers the page in its menu.
        if (ContentMenuButton* more = view->header()->menuButton()) {
            more->click();
            // The menu must be up before its entry can be looked up.
            test::wait(300);
            if (auto* menu = more->openMenu())
                if (QAction* info = menu->entryAction(QStringLiteral("room-header-info"))) {
                    // The entry is triggered from code and not by a click, so the menu is closed
                    // explicitly to keep it out of the picture.
                    info->trigger();
                    menu->close();
                }
        }
    } else {
        view->state().toggleMembersPanel();
    }
    test::wait(1200);
    // Searched from the root and not from the view, because at phone width the information is a
    // page of its own.
    RoomInfoPanel* panel = root.findChild<RoomInfoPanel*>();
    if (!panel) return;
    // Looks a member up by id and falls back to the first one, so the room must have at least one
    // member.
    auto someone = [panel](const QString& id) {
        for (const UserRow& m : panel->room().members)
            if (m.id == id) return m;
        return panel->room().members.front();
    };
    if (page == QLatin1String("info-rename")) {
        // Started without waiting for it: the rename dialog has to be still open when the picture
        // is taken.
        runDetached(panel->renameRoom(), QStringLiteral("shot"));
    } else if (page == QLatin1String("info-text-size")) {
        if (auto* row = panel->findChild<QAbstractButton*>(QStringLiteral("room-text-size"))) row->click();
    } else if (page == QLatin1String("info-hand-over")) {
        runDetached(panel->handOverOwnership(someone(QStringLiteral("u002"))), QStringLiteral("shot"));
    } else if (page == QLatin1String("info-refused")) {
        // The refusal is set up before the removal starts. The removal asks for confirmation
        // first, so the scene gives the dialog time to appear and then confirms it, and only then
        // is the request answered with 403 and the server's text.
        dev::Fault refusal;
        refusal.status = 403;
        refusal.body = R"({"error":"forbidden","message":"방장만 참여자를 내보낼 수 있습니다"})";
        server.injectFault(QStringLiteral("/api/rooms/r-team/members/u003"), refusal);
        runDetached(panel->removeMember(someone(QStringLiteral("u003"))), QStringLiteral("shot"));
        test::wait(600);
        // The dialog is created inside the removal and no pointer to it is at hand, so it is found
        // among the visible dialogs by its row of action buttons.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                if (auto* actions = d->findChild<DialogActions*>()) actions->confirmButton()->click();
    }
    test::wait(900);
}

// The message and room actions: the menu of another user's message, the phone's action sheet,
// the delete and leave confirmations, the invite picker's note in a direct room, and a refused
// pin with the server's text.
bool showsActionScene(const QString& page) {
    // Like the other lists of pages, this one decides which function main calls, so it has to
    // match the branches of takeActionScene.
    static const QStringList pages{QStringLiteral("message-menu"), QStringLiteral("action-sheet"), QStringLiteral("delete-confirm"),
                                   QStringLiteral("leave-confirm"), QStringLiteral("invite-note"), QStringLiteral("pin-refused")};
    return pages.contains(page);
}

void takeActionScene(const QString& page, Router& router, QWidget& root, dev::DevServer& server) {
    if (page == QLatin1String("invite-note")) {
        router.go(QStringLiteral("/dm/r-dm-u001-u002"));
        test::wait(2500);
        // onInvite is a callback that may be unset, so it is checked along with the view before
        // the call.
        if (auto* view = root.findChild<RoomView*>(); view && view->onInvite) view->onInvite();
        test::wait(1500);
        return;
    }
    // A room of mine with a message of another user and one of my own, both new.
    const QString room = QStringLiteral("r-actions");
    // The room and its two messages exist before it is opened. The client ids a-1 and a-2 are how
    // the scene finds the messages again, as tiles and as rows.
    server.chat().createRoom(room, QStringLiteral("group"), {QStringLiteral("u001"), QStringLiteral("u002"), QStringLiteral("u003")},
                             QStringLiteral("신제품 기획"));
    server.chat().post(QStringLiteral("u002"), room, QStringLiteral("a-1"), QStringLiteral("text"),
                       QStringLiteral("다음 주 화요일 오후 2시에 기획 회의 합니다. 자료는 월요일까지 올려 주세요."));
    server.chat().post(QStringLiteral("u001"), room, QStringLiteral("a-2"), QStringLiteral("text"),
                       QStringLiteral("네, 월요일 오전까지 올려 둘게요"));
    router.go(QStringLiteral("/groups/") + room);
    test::wait(2500);
    auto* view = root.findChild<RoomView*>();
    if (!view) return;
    // Finds the widget of a message, or gives null if there is no tile for it; the menu and sheet
    // scenes are then skipped.
    auto tileOf = [view](const QString& clientId) -> MessageTile* {
        for (MessageTile* tile : view->findChildren<MessageTile*>())
            if (tile->data().clientId == clientId) return tile;
        return nullptr;
    };
    MessageTile* theirs = tileOf(QStringLiteral("a-1"));
    MessageTile* mine = tileOf(QStringLiteral("a-2"));
    if (page == QLatin1String("message-menu") && theirs) {
        // The menu opens at a point inside the tile, a third across and half way down: for a tile
        // of 600 by 80 that is (200, 40), turned into screen coordinates.
        view->messageActions().openMenuAt(theirs->data(), theirs->mapToGlobal(QPoint(theirs->width() / 3, theirs->height() / 2)));
    } else if (page == QLatin1String("action-sheet") && mine) {
        view->messageActions().openActionSheet(mine->data());
    } else if (page == QLatin1String("delete-confirm") && mine) {
        // Deleting takes the message row from the view's state and not the tile's data, so the row
        // is looked up by client id. It runs detached, which leaves the confirmation open for the
        // picture.
        for (const MessageRow& r : view->state().messages())
            if (r.clientId == QLatin1String("a-2")) runDetached(confirmAndDeleteMessage(view, r), QStringLiteral("shot"));
    } else if (page == QLatin1String("leave-confirm")) {
        if (view->onLeave) view->onLeave();
    } else if (page == QLatin1String("pin-refused")) {
        // The owner is changed directly in the server's data after the room was loaded, so the
        // refusal comes from the server when the pin is requested.
        server.chat().room(room)->ownerId = QStringLiteral("u002");
        for (const MessageRow& r : view->state().messages())
            if (r.clientId == QLatin1String("a-1")) runDetached(pinAsRoomNotice(view, r), QStringLiteral("shot"));
    }
    test::wait(1200);
}

// The composer's states: a reply with the mention list open, the over-limit note, files dragged over.
void showComposer(RoomView* view, const QString& page) {
    Composer* composer = view->composer();
    // Focus is set first, so that the text and keys sent below reach a field that is being edited.
    composer->field()->setFocus();
    if (page == QLatin1String("composer") || page == QLatin1String("composer-keys")) {
        const MessageRows& rows = view->state().messages();
        // Walks from the last row to the first and replies to the first match. The test comes
        // before the decrement, so the unsigned index does not wrap inside the loop: three rows
        // give 2, 1, 0, and an empty list gives no pass.
        for (std::size_t i = rows.size(); i-- > 0;)
            if (rows[i].kind == QLatin1String("text") && rows[i].senderId != view->state().myId()) {
                view->requestReply(rows[i]);
                break;
            }
        // The text is committed the way an input method does it, not set on the field as a whole.
        // It ends in "@", which is what opens the mention list.
        QInputMethodEvent e;
        e.setCommitString(QStringLiteral("자료 공유드립니다 @"));
        QApplication::sendEvent(composer->field(), &e);
        if (page == QLatin1String("composer-keys"))  // the second person chosen by the keys
            for (int i = 0; i < 2; ++i) {
                QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                QApplication::sendEvent(composer->field(), &down);
            }
    } else if (page == QLatin1String("composer-limit")) {
        // The repeated piece has 4 characters, counting both spaces, so the field gets 4 × 2600 =
        // 10400 characters.
        composer->field()->setPlainText(QStringLiteral("긴 글 ").repeated(2600));
    } else if (page == QLatin1String("composer-drop")) {
        // The event keeps a plain pointer to the mime data and does not own it. Both are static,
        // so they are still valid after this function returns, while the drag is being drawn. No
        // leave or drop follows, so the drag state stays for the picture.
        static QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/보고서.pdf"))});
        static QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(composer, &enter);
    }
}

}  // namespace

// Three uploads in the room: one running (its second chunk answered late), one refused with the
// server's reason, one just finished (shown as sent for a moment).
void showUploads(RoomView* view, dev::DevServer& server, const QString& folder) {
    std::shared_ptr<ChatSession> session = view->state().session;
    if (!session) return;
    // Makes a file of the given size by resizing it, without writing any content. The file is
    // closed when the helper returns, before the upload opens it by its path.
    auto make = [&](const QString& name, qint64 size) {
        QFile f(QDir(folder).filePath(name));
        f.open(QIODevice::WriteOnly);
        f.resize(size);
        return f.fileName();
    };
    // The faults are bound to the ids up-1 and up-2, so the order of the first two starts below
    // matters. The first file is three chunks long: chunk 0 goes through and chunk 1 is held for
    // 30 seconds, far longer than the waits here, so the upload is seen under way.
    server.injectFault(QStringLiteral("/api/files/up-1/chunks/1"), dev::Fault{.status = 200, .body = "{}", .delay = std::chrono::seconds(30), .times = 1});
    server.injectFault(QStringLiteral("/api/files/up-2/chunks/0"),
                       dev::Fault{.status = 413, .body = R"({"error":"too_large","message":"파일이 너무 커서 올릴 수 없습니다"})", .times = 1});
    session->uploads->start(view->state().roomId, PickedFile{make(QStringLiteral("2025 하반기 제품 소개 영상 최종본.mp4"), 3 * kUploadChunkBytes)});
    session->uploads->start(view->state().roomId, PickedFile{make(QStringLiteral("설계 자료.zip"), 1000)});
    test::wait(1500);
    // Started last and given 300 ms, since a finished upload is shown for a moment only. The
    // caller adds no further wait for the same reason.
    session->uploads->start(view->state().roomId, PickedFile{make(QStringLiteral("회의록.txt"), 200)});
    test::wait(300);
}

// Prepares a server with sample data, signs in, brings the app into the state named by --page and
// takes one picture at the end. The first chain of branches picks the room or scene; the separate
// blocks after it add something on top of what that chain opened.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser cli;
    const QString pages = QStringLiteral(
        "room, days, buttons, bubbles, opening, missing, composer, composer-limit, composer-drop, header-menu, participants, "
        "files, members, direct, empty, message-menu, action-sheet, delete-confirm, leave-confirm, invite-note, pin-refused, "
        "uploads, attach-sheet, attach-camera, info-owner, info-direct, info-dept, info-rename, info-refused, info-hand-over, "
        "info-text-size, camera-photo, arrival or arrival-list");
    test::addShotOptions(cli, pages, QStringLiteral("room"), QStringLiteral("room.png"));
    cli.addOption({QStringLiteral("hover"), QStringLiteral("client id of the row under the pointer"), QStringLiteral("id")});
    cli.addOption({QStringLiteral("text-size"), QStringLiteral("the chat text size: small, normal, large, larger or largest"),
                   QStringLiteral("size"), QStringLiteral("normal")});
    cli.process(app);
    installUiKit();
    // Holds the app's data as well as the sample uploads and the photo, and is removed when main
    // returns. APPDATA is pointed at it before the sign-in below.
    QTemporaryDir dir;
    qputenv("APPDATA", dir.path().toUtf8());

    dev::DevServer server;
    // Without the server there is nothing to show, so the program ends with exit code 1 and no
    // picture.
    if (!server.start({})) return 1;
    // The sample rooms and files are in place before the sign-in, so the app's first load already
    // contains them.
    server.chat().seedDemoRooms();
    server.chat().seedBigRoom();
    server.files().seedDemoFiles();
    // A direct room without messages: its top block and the empty text.
    server.chat().createRoom(QStringLiteral("r-empty"), QStringLiteral("direct"), {QStringLiteral("u001"), QStringLiteral("u003")});
    test::SignedInRoot signedIn = test::signInRoot(server, dir.path(), cli);
    // Refers into signedIn, which therefore has to live until the picture is taken.
    Container& c = *signedIn.container;
    QWidget* root = signedIn.root;

    const QString page = cli.value(QStringLiteral("page"));
    // The size is matched by name. A name that matches no scale changes nothing and the size stays
    // as it was.
    for (TextScale scale : textScales())
        if (textScaleName(scale) == cli.value(QStringLiteral("text-size"))) c.read(chatTextSizeProvider.notifier()).set(scale);
    Router& router = *c.read(routerProvider);
    if (page == QLatin1String("opening")) {
        // The server's room list answers late: the page waits for it.
        server.injectFault(QStringLiteral("/api/rooms"), dev::Fault::slow(std::chrono::seconds(20)));
        // The picture is due long before the 20 second delay ends, so 400 ms is enough to catch
        // the page still waiting.
        router.go(QStringLiteral("/chats/r-unknown"));
        test::wait(400);
    } else if (page == QLatin1String("bubbles")) {
        showBubbles(c, server, router, *root, cli.value(QStringLiteral("hover")));
    } else if (page == QLatin1String("narrow-block")) {
        // The room as a workspace block at its narrowest: the times go under the bubbles.
        showBubbles(c, server, router, *root, {});
        // The width is fixed after the messages are loaded, and the wait lets the bubbles be laid
        // out again at 200.
        if (auto* view = root->findChild<RoomView*>()) view->setFixedWidth(200);
        test::wait(600);
    } else if (page == QLatin1String("card-scrolled")) {
        // The file card half scrolled out under the header: nothing of it may show above the list.
        showBubbles(c, server, router, *root, {});
        if (auto* list = root->findChild<MessageListView*>())
            if (const std::optional<QRect> card = list->rectOf(QStringLiteral("msg-b-5"))) {
                // Moves the list by the distance to the middle of the card: with the offset at 500
                // and a card at 100 that is 80 high, it jumps to 500 - (100 + 40) = 360.
                list->jumpTo(list->offset() - (card->top() + card->height() / 2));
                test::wait(400);
            }
    } else if (page == QLatin1String("missing")) {
        router.go(QStringLiteral("/groups/r-nope"));
        test::wait(600);
    } else if (showsInfoScene(page)) {
        takeInfoScene(page, router, *root, server);
    } else if (showsHeaderScene(page)) {
        takeHeaderScene(page, router, *root, server);
    } else if (showsActionScene(page)) {
        takeActionScene(page, router, *root, server);
    } else {
        // The remaining pages start from the big room: "room" itself, "days" and "buttons" just
        // below, and the arrival, camera, upload, attach and composer pages handled further down.
        router.go(QStringLiteral("/groups/r-big"));
        test::wait(3000);
        if (page == QLatin1String("days")) {
            // A day break with a notice below it, a few days back.
            if (auto* view = root->findChild<RoomView*>()) {
                const MessageRows& rows = view->state().messages();
                // Searches backwards for the last notice that has a usable row three places before
                // it. The check on i comes before the subtraction, which would wrap for an
                // unsigned index below 3. A notice at index 10 leads to the message at index 7.
                for (std::size_t i = rows.size(); i-- > 0;)
                    if (rows[i].kind == QLatin1String("notice") && i >= 3 && rows[i - 3].id) {
                        view->state().jumpToMessage(rows[i - 3].id);  // the first of its day
                        break;
                    }
                test::wait(600);
            }
        }
        if (page == QLatin1String("buttons")) {
            if (auto* view = root->findChild<RoomView*>()) {
                // The list is moved to 0 and then to 260 with a pause after each, so it is away
                // from position 0 when the new message arrives.
                view->list()->jumpTo(0);
                test::wait(200);
                view->list()->jumpTo(260);
                test::wait(200);
                server.chat().post(QStringLiteral("u002"), QStringLiteral("r-big"), QStringLiteral("shot-1"), QStringLiteral("text"),
                                   QStringLiteral("방금 도착한 메시지"));
                test::wait(800);
            }
        }
    }
    // Matches the four arrival pages by prefix and suffix: "arrival-list-nophoto" both leaves the
    // room for "/talk" and uses the sender without a photo. The message goes to r-all, which is
    // not the room on screen.
    if (page.startsWith(QLatin1String("arrival"))) {
        // A new message that mentions the user in another room, as the server delivers it: the
        // card in the room clear of the composer, else at the bottom right; "-nophoto" from a
        // sender without a photo.
        if (page.startsWith(QLatin1String("arrival-list"))) router.go(QStringLiteral("/talk"));
        test::wait(600);
        const QString sender = page.endsWith(QLatin1String("-nophoto")) ? QStringLiteral("u007") : QStringLiteral("u002");
        server.chat().post(sender, QStringLiteral("r-all"), QStringLiteral("shot-arrival"), QStringLiteral("text"),
                           QStringLiteral("@김민준 내일 회의 자료 올려 두었어요. 표 3번은 수정본이니 확인 부탁드립니다."), std::nullopt,
                           {QStringLiteral("u001")});
        test::wait(1500);
    }
    if (page == QLatin1String("camera-photo")) {
        // A photo handed back for this room: the room asks whether to send it.
        const QString photo = QDir(dir.path()).filePath(QStringLiteral("IMG_0001.jpg"));
        // The file holds five bytes of text and is no real picture. It is written before the photo
        // is announced, so the path already exists when the room reacts.
        QFile f(photo);
        if (f.open(QIODevice::WriteOnly)) f.write("photo");
        // The room id has to be the one of the open room, r-big, for the question to appear there.
        c.read(pendingCameraPhotoProvider.notifier()).set(PendingCameraPhoto{photo, QStringLiteral("r-big")});
        test::wait(600);
    }
    // The view found here is the big room opened above. Uploads get no extra wait, while the
    // attach pages need 400 ms for the sheet to come up before it is looked for.
    if (page == QLatin1String("uploads") || page.startsWith(QLatin1String("attach-")))
        if (auto* view = root->findChild<RoomView*>()) {
            if (page == QLatin1String("uploads")) showUploads(view, server, dir.path());
            else view->state().attach();
            test::wait(page == QLatin1String("uploads") ? 0 : 400);
            // No camera on this build: the room says so.
            if (page == QLatin1String("attach-camera"))
                if (QWidget* sheet = openAttachSheet(root->window()))
                    if (auto* camera = sheet->findChild<QAbstractButton*>(QStringLiteral("attach-camera"))) {
                        camera->click();
                        test::wait(500);
                    }
        }
    // The prefix covers the plain composer page and its variants, and showComposer tells them
    // apart.
    if (page.startsWith(QLatin1String("composer")))
        if (auto* view = root->findChild<RoomView*>()) {
            showComposer(view, page);
            test::wait(600);
        }
    // SHOT_WAIT gives extra milliseconds before the picture; unset or not a number counts as 0.
    // Events are still handled meanwhile, so short-lived states may pass.
    test::wait(qEnvironmentVariableIntValue("SHOT_WAIT"));
    test::shoot(*root, cli.value(QStringLiteral("shot")));
    return 0;
}

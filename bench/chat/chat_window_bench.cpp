// Pop-out chat windows through the desktop's opener, offscreen, over rooms of 2,000 cached
// messages each:
// - open: ChatWindowRegistry.openOrFocus to the window's first painted frame (and to the list
//   placed at the read line), after a first window of a small room has paid the one-time costs;
// - a second window for another room of the same size;
// - focusing an open window again;
// - memory: resident size growth per open window, and what closing both gives back.
//   QT_QPA_PLATFORM=offscreen build/bin/chat_window_bench [messages]

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <malloc.h>
#include <cstdio>

#include "chat_bench_support.h"
#include "chat/message_list_view.h"
#include "chat/room_view.h"
#include "composition/desktop_shell.h"
#include "composition/root_view.h"
#include "platform/chat_window.h"
#include "platform/chat_window_registry.h"
#include "store/message_store.h"
#include "support/cached_rooms.h"
#include "ui/motion.h"
#include "ui/ui_kit.h"

using namespace kesto;
using bench::residentMb;
using bench::settle;
using bench::waitFor;

namespace {

ChatMessage message(const QString& room, qint64 seq, const QDateTime& start) {
    static const QStringList texts{QStringLiteral("오늘 회의 자료 공유드립니다"), QStringLiteral("확인했습니다"),
                                   QStringLiteral("배포는 내일 오전으로 미루겠습니다. 검토 부탁드리고 의견 있으시면 알려 주세요"),
                                   QStringLiteral("네 좋습니다")};
    ChatMessage m;
    m.id = QStringLiteral("m-%1-%2").arg(room).arg(seq);
    m.roomId = room;
    m.seq = seq;
    m.senderId = QStringLiteral("u%1").arg(1 + (seq / 3) % 4);
    m.clientId = QStringLiteral("c-%1-%2").arg(room).arg(seq);
    m.kind = QStringLiteral("text");
    m.body = texts.at(int(seq % texts.size())) + QStringLiteral(" #%1").arg(seq);
    m.createdAt = start.addSecs(seq * 40);
    if (seq % 7 == 0) m.replyToId = QStringLiteral("m-%1-%2").arg(room).arg(seq - 1);
    m.unreadCount = seq % 4;
    return m;
}

// Notes the first paint of a widget in the room's window (the registry names the window once
// openOrFocus returns, and nothing paints before the loop runs again).
class FirstPaint : public QObject {
public:
    ChatWindowRegistry* registry = nullptr;
    QString room;
    bool painted = false;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint || painted || !o->isWidgetType()) return false;
        const ChatWindowEntry* entry = registry->find(room);
        if (entry && static_cast<QWidget*>(o)->window() == entry->window.data()) painted = true;
        return false;
    }
};

struct Opened {
    double paintedMs = 0, placedMs = 0;
    ChatWindow* window = nullptr;
};

Opened open(Container& c, const QString& room) {
    Opened o;
    FirstPaint paint;
    paint.registry = &c.read(chatWindowRegistryProvider.notifier());
    paint.room = room;
    qApp->installEventFilter(&paint);
    QElapsedTimer t;
    t.start();
    paint.registry->openOrFocus(room, room + QStringLiteral(" - KESTO v2"));
    o.window = paint.registry->find(room)->window.data();
    waitFor([&] { return paint.painted; });
    o.paintedMs = t.nsecsElapsed() / 1e6;
    qApp->removeEventFilter(&paint);
    RoomView* view = o.window->findChild<RoomView*>();
    waitFor([&] { return view && view->state().positioned && !view->state().jumping; });
    o.placedMs = t.nsecsElapsed() / 1e6;
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installUiKit();
    setReducedMotionOverride(true);
    const int count = argc > 1 ? std::max(100, atoi(argv[1])) : 2000;
    bench::BenchStore store;
    auto db = store.open();
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-qint64(count) * 40 - 3600);
    const QStringList bigRooms{QStringLiteral("big"), QStringLiteral("big2")};
    for (const QString& room : bigRooms) {
        std::vector<ChatMessage> rows;
        for (qint64 s = 1; s <= count; ++s) rows.push_back(message(room, s, start));
        test::await(MessageStore::saveServerMessages(*db, rows));
    }
    test::await(MessageStore::saveServerMessages(*db, {message(QStringLiteral("small"), 1, start)}));

    auto prefs = Preferences::load(store.dir.filePath(QStringLiteral("prefs.json")));
    std::vector<UserRow> members;
    for (int i = 1; i <= 4; ++i) {
        UserRow u;
        u.id = QStringLiteral("u%1").arg(i);
        u.name = QStringLiteral("사용자 %1").arg(i);
        members.push_back(u);
    }
    std::vector<RoomWithMembers> rooms;
    for (const QString& room : bigRooms) {
        RoomWithMembers r = test::cachedRoom(room, QStringLiteral("group"), room, members);
        r.room.myLastReadSeq = count - 40;
        r.room.lastSeq = count;
        rooms.push_back(r);
    }
    rooms.push_back(test::cachedRoom(QStringLiteral("small"), QStringLiteral("group"), QStringLiteral("작은 방"), members));
    std::unique_ptr<Container> container =
        bench::signedInContainer(prefs, rooms, db, {chatWindowOpenerProvider.overrideWithValue(std::optional(makeChatWindowOpener()))});
    Container& c = *container;
    Subscription host = c.listen(popOutHostProvider, [](auto, auto&) {});
    ChatWindowRegistry& registry = c.read(chatWindowRegistryProvider.notifier());

    // The rows are cached before the window comes, as when a room listed in the main window pops out.
    std::vector<Subscription> keep;
    for (const QString& room : bigRooms) {
        keep.push_back(c.listen(messagesProvider(room), [](auto*, auto&) {}));
        if (!waitFor([&] {
                const auto* v = c.read(messagesProvider(room)).valueOrNull();
                return v && int(v->size()) == count;
            })) {
            std::fprintf(stderr, "rows never arrived\n");
            return 1;
        }
    }

    // The first window of all pays fonts, glyphs, styles and the window system's set-up.
    const Opened cold = open(c, QStringLiteral("small"));
    settle(20);
    registry.close(QStringLiteral("small"));
    settle(20);
    malloc_trim(0);
    const double rss0 = residentMb();

    const Opened first = open(c, QStringLiteral("big"));
    settle(20);
    malloc_trim(0);
    const double rss1 = residentMb();
    const Opened second = open(c, QStringLiteral("big2"));
    settle(20);
    malloc_trim(0);
    const double rss2 = residentMb();

    QElapsedTimer t;
    t.start();
    first.window->showMinimized();
    registry.openOrFocus(QStringLiteral("big"), QStringLiteral("big - KESTO v2"));
    const double focusMs = t.nsecsElapsed() / 1e6;

    registry.closeAll();
    settle(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle(20);
    malloc_trim(0);
    const double rss3 = residentMb();

    std::printf("pop-out windows over rooms of %d cached messages, 420x680 offscreen\n", count);
    std::printf("first window of the run (a small room, one-time costs): %.2f ms to its first painted frame\n", cold.paintedMs);
    std::printf("openOrFocus to the first painted frame: %.2f ms (placed at the read line after %.2f ms)\n", first.paintedMs,
                first.placedMs);
    std::printf("a second window: %.2f ms to its first painted frame (placed after %.2f ms)\n", second.paintedMs,
                second.placedMs);
    std::printf("focusing the open window again (minimised): %.3f ms\n", focusMs);
    std::printf("memory: %.1f MB before, +%.1f MB with the first window, +%.1f MB with the second, %.1f MB after closing both\n",
                rss0, rss1 - rss0, rss2 - rss1, rss3);
    return 0;
}

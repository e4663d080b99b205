// The chat list over 1,000 cached rooms, offscreen at a 300 by 720 pane:
//   first paint: the room list read from the database, narrowed and sorted, the rows made and
//     the list painted;
//   a new message: from the commit of the room's row, the list's watch reading again what changed,
//     the rows sorted by unread, handed to the list and repainted;
//   scrolling: one frame per 120-pixel step through the whole list.
//   QT_QPA_PLATFORM=offscreen build/bin/talk_list_bench [rooms]

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <numeric>

#include "chat/room_list_view.h"
#include "chat/talk_state.h"
#include "chat_bench_support.h"
#include "core/json.h"
#include "store/chat_database_open.h"
#include "store/room_store.h"
#include "support/coro_test.h"
#include "support/memory_secure_store.h"
#include "ui/motion.h"
#include "ui/ui_kit.h"

using namespace kesto;

namespace {

// Builds room i from its index alone, the time apart, so runs with the same count get the same mix
// of rooms. Member 0 is u1, the user the rows are made for; the other four have consecutive
// numbers modulo 400, from u2 to u401, so no room holds anyone twice. Room 0 gets u3 to u6.
Json summaryJson(int i) {
    Json members = Json::array();
    for (int m = 0; m < 5; ++m) {
        const int n = m == 0 ? 1 : 2 + (i * 7 + m) % 400;
        members.push_back({{"id", json::sstr(QStringLiteral("u%1").arg(n))},
                           {"employeeNo", json::sstr(QStringLiteral("E%1").arg(n))},
                           {"name", json::sstr(QStringLiteral("사용자 %1").arg(n))},
                           {"presence", "online"}});
    }
    const bool direct = i % 3 == 0;
    // Each room's last message is a minute older than that of the room before it, so without pins
    // or unread counts a higher index means an older room.
    const QDateTime at = QDateTime::currentDateTimeUtc().addSecs(-60 * i);
    Json last = {{"id", json::sstr(QStringLiteral("m-%1").arg(i))},
                 {"roomId", json::sstr(QStringLiteral("room-%1").arg(i))},
                 {"seq", 10},
                 {"senderId", "u2"},
                 {"clientId", json::sstr(QStringLiteral("c-%1").arg(i))},
                 {"kind", "text"},
                 {"body", json::sstr(QStringLiteral("배포는 내일 오전으로 미루겠습니다 #%1").arg(i))},
                 {"createdAt", json::sstr(at.toString(Qt::ISODateWithMs))}};
    // Unread counts fall on every fourth room but are zero again at multiples of 120: room 4 has
    // 4, room 116 has 116, room 120 has none. Of 1,000 rooms 241 are unread and 20 pinned, which
    // gives the sort several groups to order.
    return {{"id", json::sstr(QStringLiteral("room-%1").arg(i))},
            {"type", direct ? "direct" : "group"},
            {"name", direct ? Json(nullptr) : Json(json::sstr(QStringLiteral("방 %1").arg(i)))},
            {"members", members},
            {"lastSeq", 10},
            {"changeSeq", 1},
            {"unreadCount", i % 4 == 0 ? i % 120 : 0},
            {"pinned", i % 50 == 0},
            {"muted", i % 17 == 0},
            {"lastMessage", last}};
}

// Does the work between a database read and setRows: settles the settings for the chats tab sorted
// by unread, lets selectTalkRooms narrow and order the rooms, then makes one row per room left, in
// that order. Both timed paths call it, so its cost is part of their figures.
std::vector<RoomListRow> rowsFor(const RoomList& rooms, const QDateTime& now) {
    const TalkListSettings settings = effectiveTalkSettings(TalkTab::chats, TalkSort::unread, false, QString());
    const RoomList shown = selectTalkRooms(rooms, TalkTab::chats, QStringLiteral("u1"), settings, std::nullopt);
    std::vector<RoomListRow> rows;
    rows.reserve(shown.size());
    for (const RoomList::Row& r : shown.shared()) {
        RoomListRow row;
        row.room = r;
        row.myId = QStringLiteral("u1");
        row.now = now;
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication is constructed, which is when Qt picks its platform plugin. It
    // replaces any value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installUiKit();
    setReducedMotionOverride(true);
    // Text that is not a number reads as 0 and so becomes 10, the smallest count.
    const int count = argc > 1 ? std::max(10, atoi(argv[1])) : 1000;
    bench::BenchStore store;
    auto db = store.open();
    std::vector<RoomSummary> summaries;
    for (int i = 0; i < count; ++i) summaries.push_back(RoomSummary::fromJson(summaryJson(i)));
    test::await(RoomStore::saveRoomSummaries(*db, summaries));
    // Taken once and given to every row, so all the lists are built against the same moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();

    // Fonts, glyphs and the backing store come with a first small list, out of the figure.
    QWidget window;
    window.resize(300, 720);
    RoomListView::Options o;
    auto* warm = new RoomListView(o, &window);
    warm->resize(window.size());
    window.show();
    warm->setRows(rowsFor(test::await(db->usersRoomsMembers()), now));
    warm->repaint();
    bench::settle(3);
    // Deleted at once, so the window holds a single list while the figures are taken.
    delete warm;

    QElapsedTimer t;
    t.start();
    const RoomList first = test::await(db->usersRoomsMembers());
    // The clock runs on after this reading, so the query time is also contained in the first paint
    // figure.
    const double queryMs = t.nsecsElapsed() / 1e6;
    auto* view = new RoomListView(o, &window);
    view->resize(window.size());
    // The window is already visible, and Qt keeps a child added to a visible parent hidden until
    // it is shown; a hidden widget would not paint.
    view->show();
    view->setRows(rowsFor(first, now));
    // repaint() paints before it returns, where update() would leave the work to the event loop,
    // after the clock is read.
    view->repaint();
    const double firstPaintMs = t.nsecsElapsed() / 1e6;
    bench::settle(3);

    // New messages in rooms far down the list, through the list's watch as the app has it: the
    // clock starts when the commit is reported, before the watch runs again.
    RoomList latest = first;
    int deliveries = 0;
    QElapsedTimer sinceCommit;
    // Each reported commit restarts the clock, so a reading counts from the latest one.
    Subscription commits = db->listenCommits([&](const CommitReport&) { sinceCommit.start(); });
    // The first delivery is awaited below, before any message is sent, so that it cannot be taken
    // for the answer to one.
    Subscription watch = db->watchUsersRoomsMembers([&](const RoomList& rooms) {
        latest = rooms;
        ++deliveries;
    });
    while (deliveries == 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::vector<double> arrivals, arrivalQueries, wholeReads;
    for (int k = 0; k < 10; ++k) {
        // With 1,000 rooms the messages go to room-999, room-962 and so on down to room-666, a
        // different room each time.
        const QString roomId = QStringLiteral("room-%1").arg(count - 1 - k * 37);
        ChatMessage m;
        m.id = QStringLiteral("new-%1").arg(k);
        m.roomId = roomId;
        // Starts above the seeded last sequence number of 10, so each message is newer than what
        // its room holds.
        m.seq = 11 + k;
        m.senderId = QStringLiteral("u2");
        m.clientId = QStringLiteral("cn-%1").arg(k);
        m.kind = QStringLiteral("text");
        m.body = QStringLiteral("방금 온 메시지");
        m.createdAt = QDateTime::currentDateTimeUtc();
        // Read before the write, because the delivery may come while the write is awaited; read
        // afterwards, the loop below could wait for one that has already been counted.
        const int before = deliveries;
        test::await(RoomStore::noteMessageArrived(*db, m));
        while (deliveries == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        arrivalQueries.push_back(sinceCommit.nsecsElapsed() / 1e6);
        view->setRows(rowsFor(latest, now));
        view->repaint();
        // Same clock as the query reading above, so this figure includes it.
        arrivals.push_back(sinceCommit.nsecsElapsed() / 1e6);
        bench::settle(3);
        // For comparison: the whole list read again, as every change did before.
        QElapsedTimer w;
        w.start();
        test::await(db->usersRoomsMembers());
        wholeReads.push_back(w.nsecsElapsed() / 1e6);
    }
    watch.close();
    commits.close();

    // Scrolling frames down and back up.
    std::vector<double> frames;
    QScrollBar* bar = view->verticalScrollBar();
    for (int pass = 0; pass < 2; ++pass) {
        // Position 0 counts too, so each pass gives at least one frame. With a maximum of 1000,
        // the first pass stops at 960 and the second runs from 1000 down to 40.
        for (int y = 0; y <= bar->maximum(); y += 120) {
            QElapsedTimer f;
            f.start();
            bar->setValue(pass == 0 ? y : bar->maximum() - y);
            view->viewport()->repaint();
            frames.push_back(f.nsecsElapsed() / 1e6);
        }
    }
    // Both pct and the maxima read with back() need ascending order.
    std::sort(arrivals.begin(), arrivals.end());
    std::sort(arrivalQueries.begin(), arrivalQueries.end());
    std::sort(wholeReads.begin(), wholeReads.end());
    std::sort(frames.begin(), frames.end());
    // The index is rounded down: for ten values the median is at 0.5 * 9 = 4.5, so index 4, the
    // lower of the middle two.
    const auto pct = [](const std::vector<double>& v, double p) { return v.empty() ? 0.0 : v[std::size_t(p * double(v.size() - 1))]; };
    std::printf("rooms %d\n", count);
    std::printf("first paint (query %.1f ms included): %.1f ms   [target <= 50]\n", queryMs, firstPaintMs);
    std::printf("new message re-read, re-sort, repaint: median %.1f ms, max %.1f ms   [target <= 25]\n", pct(arrivals, 0.5),
                arrivals.back());
    std::printf("  of which the watch's re-read until delivered: median %.1f ms, max %.1f ms\n", pct(arrivalQueries, 0.5),
                arrivalQueries.back());
    std::printf("  (the whole list read again instead: median %.1f ms)\n", pct(wholeReads, 0.5));
    std::printf("scroll frames (%zu): median %.2f ms, p95 %.2f ms, max %.2f ms   [target <= 16]\n", frames.size(), pct(frames, 0.5),
                pct(frames, 0.95), frames.back());
    return 0;
}

// The room view over a room of 10,000 cached messages, offscreen at 1280 by 720:
// - first paint: the view made, shown and its first frame rendered, with the rows cached;
// - scrolling: from the newest end to the oldest in wheel steps, each step laid out and
//   rendered (mean and worst frame);
// - arrivals: a message stored in this room and in another one, the longest single stretch of
//   event-loop work while the view takes it in (a 1 ms timer watches the loop);
// - memory: resident size growth from before the view to after it was scrolled through.
//   QT_QPA_PLATFORM=offscreen build/bin/room_view_bench [messages]

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <malloc.h>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "chat_bench_support.h"
#include "chat/chat_state.h"
#include "chat/composer.h"
#include "chat/message_list_view.h"
#include "chat/room_view.h"
#include "core/config.h"
#include "core/preferences.h"
#include "core/main_window.h"
#include "session/session_notifier.h"
#include "store/chat_database_open.h"
#include "link/chat_session.h"
#include "store/message_store.h"
#include "support/cached_rooms.h"
#include "support/coro_test.h"
#include "support/memory_secure_store.h"
#include "support/stall_watch.h"
#include "ui/motion.h"
#include "ui/ui_kit.h"

using namespace kesto;
using bench::residentMb;
using bench::settle;
using bench::waitFor;

namespace {


ChatMessage message(const QString& room, qint64 seq, const QDateTime& start) {
    static const QStringList texts{QStringLiteral("오늘 회의 자료 공유드립니다"), QStringLiteral("확인했습니다"),
                                   QStringLiteral("배포는 내일 오전으로 미루겠습니다. 검토 부탁드리고 의견 있으시면 오늘 중으로 알려 주세요"),
                                   QStringLiteral("네 좋습니다")};
    ChatMessage m;
    m.id = QStringLiteral("m-%1-%2").arg(room).arg(seq);
    m.roomId = room;
    m.seq = seq;
    m.senderId = QStringLiteral("u%1").arg(1 + (seq / 3) % 4);
    m.clientId = QStringLiteral("c-%1-%2").arg(room).arg(seq);
    m.kind = seq % 500 == 0 ? QStringLiteral("notice") : QStringLiteral("text");
    m.body = texts.at(int(seq % texts.size())) + QStringLiteral(" #%1").arg(seq);
    m.createdAt = start.addSecs(seq * 40);
    // Rows of every dress: quotes, mentions of me (chips and the accent frame), unread counts.
    if (seq % 7 == 0) m.replyToId = QStringLiteral("m-%1-%2").arg(room).arg(seq - 1);
    if (seq % 5 == 0) {
        m.mentions = {QStringLiteral("u1")};
        m.body = QStringLiteral("@사용자 1 ") + m.body.value_or(QString());
    }
    m.unreadCount = seq % 4;
    return m;
}

}  // namespace

// Keystrokes in the open room's composer: each key (or input-method commit) with the turns of the
// loop that follow it, painting included; into an empty field, then into 9,000 characters as one
// paragraph and as short lines.
void measureKeystrokes(RoomView* view) {
    ComposerField* field = view->composer()->field();
    field->setFocus();
    const QString words = QStringLiteral("가나다 라마바 abc");
    for (const int kind : {0, 1, 2}) {
        const QString one = words + (kind == 2 ? QStringLiteral("\n") : QStringLiteral(" "));
        field->setPlainText(kind == 0 ? QString() : one.repeated(9000 / int(one.size())));
        field->moveCursor(QTextCursor::End);
        settle(10);
        std::vector<double> times;
        for (int i = 0; i < 80; ++i) {
            QElapsedTimer t;
            t.start();
            if (i % 20 == 10) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_At, Qt::ShiftModifier, QStringLiteral("@"));
                QCoreApplication::sendEvent(field, &press);  // the mention list opens
            } else if (i % 2) {
                QInputMethodEvent commit;
                commit.setCommitString(QStringLiteral("한"));
                QCoreApplication::sendEvent(field, &commit);
            } else {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                QCoreApplication::sendEvent(field, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                QCoreApplication::sendEvent(field, &release);
            }
            settle(3);
            times.push_back(t.nsecsElapsed() / 1e6);
        }
        std::sort(times.begin(), times.end());
        const double mean = std::accumulate(times.begin(), times.end(), 0.0) / double(times.size());
        const char* what[] = {"an empty field", "9,000 characters in one paragraph", "9,000 characters in short lines"};
        std::printf("keystroke in the composer (%s): mean %.3f ms, 95th %.3f ms, worst %.3f ms\n", what[kind], mean,
                    times[times.size() * 95 / 100], times.back());
    }
    field->clear();
    settle(10);
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installUiKit();
    setReducedMotionOverride(true);
    const int count = argc > 1 ? std::max(100, atoi(argv[1])) : 10000;
    const bool arrivalsOnly = argc > 2 && std::strcmp(argv[2], "arrivals") == 0;
    const int arrivals = qEnvironmentVariableIntValue("ARRIVALS") > 0 ? qEnvironmentVariableIntValue("ARRIVALS") : 5;
    bench::BenchStore store;
    auto db = store.open();
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-qint64(count) * 40 - 3600);
    std::vector<ChatMessage> rows;
    for (qint64 s = 1; s <= count; ++s) rows.push_back(message(QStringLiteral("big"), s, start));
    test::await(MessageStore::saveServerMessages(*db, rows));
    test::await(MessageStore::saveServerMessages(*db, {message(QStringLiteral("other"), 1, start)}));

    auto prefs = Preferences::load(store.dir.filePath(QStringLiteral("prefs.json")));
    std::vector<RoomWithMembers> rooms;
    std::vector<UserRow> members;
    for (int i = 1; i <= 4; ++i) {
        UserRow u;
        u.id = QStringLiteral("u%1").arg(i);
        u.name = QStringLiteral("사용자 %1").arg(i);
        members.push_back(u);
    }
    RoomWithMembers big = test::cachedRoom(QStringLiteral("big"), QStringLiteral("group"), QStringLiteral("큰 방"), members);
    big.room.myLastReadSeq = count - 40;
    big.room.lastSeq = count;
    rooms.push_back(big);
    rooms.push_back(test::cachedRoom(QStringLiteral("other"), QStringLiteral("group"), QStringLiteral("다른 방"), members));
    std::unique_ptr<Container> container = bench::signedInContainer(prefs, rooms, db);
    Container& c = *container;
    c.read(mainWindowFocusedProvider.notifier()).set(false);  // no read marks in between

    // The rows are cached and streamed before the view comes, as when a room is opened again.
    Subscription keep = c.listen(messagesProvider(QStringLiteral("big")), [](auto*, auto&) {});
    if (!waitFor([&] {
            const auto* v = c.read(messagesProvider(QStringLiteral("big"))).valueOrNull();
            return v && int(v->size()) == count;
        })) {
        std::fprintf(stderr, "rows never arrived\n");
        return 1;
    }
    // One-time costs out of the figure: fonts, glyphs and the window's backing store come with a
    // first view of a small room; freed memory goes back to the system before each reading.
    QWidget window;
    window.resize(1280, 720);
    auto* col = new QVBoxLayout(&window);
    col->setContentsMargins(0, 0, 0, 0);
    {
        auto* small = new RoomView(c, QStringLiteral("other"));
        col->addWidget(small);
        window.show();
        window.repaint();
        settle(20);
        delete small;
        settle(20);
    }
    malloc_trim(0);
    const double rssBefore = residentMb();

    QElapsedTimer t;
    t.start();
    auto* view = new RoomView(c, QStringLiteral("big"));
    col->addWidget(view);
    window.show();
    window.repaint();
    const double firstPaintMs = t.nsecsElapsed() / 1e6;
    waitFor([&] { return view->state().positioned && !view->state().jumping; });
    const double placedMs = t.nsecsElapsed() / 1e6;
    settle();

    MessageListView* list = view->list();
    malloc_trim(0);
    const double rssOpen = residentMb();
    std::printf("room of %d cached messages, 1280x720 offscreen\n", count);
    std::printf("first paint: %.2f ms (placed at the read line after %.2f ms, built rows %d)\n", firstPaintMs, placedMs,
                list->builtRowCount());

    // Scrolling: wheel steps of 120 pixels up to the oldest end and back down.
    std::vector<double> frames;
    for (int pass = 0; pass < (arrivalsOnly ? 0 : 2); ++pass) {
        list->jumpTo(pass == 0 ? 0 : list->maxExtent());
        window.repaint();
        while (true) {
            const double before = list->offset();
            QElapsedTimer f;
            f.start();
            list->jumpTo(pass == 0 ? before + 120 : before - 120);
            window.repaint();
            frames.push_back(f.nsecsElapsed() / 1e6);
            // What the event loop does between two frames: rows scrolled away are deleted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (list->offset() == before) break;
        }
    }
    frames.push_back(0);
    const double mean = std::accumulate(frames.begin(), frames.end(), 0.0) / double(frames.size());
    const double worst = *std::max_element(frames.begin(), frames.end());
    std::printf("scroll frames: %zu, mean %.3f ms, worst %.3f ms (list %0.f px)\n", frames.size(), mean, worst,
                list->maxExtent());

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    malloc_trim(0);
    const double rssScrolled = residentMb();
    if (!arrivalsOnly) measureKeystrokes(view);
    // Arrivals: stored, streamed back and taken in by the view; the loop watched meanwhile.
    test::StallWatch watch;
    for (const char* room : {"big", "other"}) {
        qint64 worstUs = 0;
        std::vector<qint64> stretches;
        for (int i = 0; i < arrivals; ++i) {
            list->jumpTo(0);
            settle();
            const QString id = QString::fromLatin1(room);
            const std::size_t before = view->state().messages().size();
            watch.start();
            test::await(MessageStore::saveServerMessages(*db, {message(id, (id == QLatin1String("big") ? count : 1) + 1 + i, start)}));
            if (id == QLatin1String("big")) waitFor([&] { return view->state().messages().size() == before + 1; });
            test::pump(std::chrono::milliseconds(30));
            watch.stop();
            worstUs = std::max(worstUs, watch.worstUs);
            stretches.push_back(watch.worstUs);
        }
        // The median says what one arrival costs when other processes take the cores now and then.
        std::sort(stretches.begin(), stretches.end());
        std::printf("arrival in the %s room: longest loop stretch %.2f ms (median of %d arrivals %.2f ms)\n",
                    std::strcmp(room, "big") == 0 ? "open" : "other", worstUs / 1000.0, arrivals,
                    stretches[stretches.size() / 2] / 1000.0);
    }
    settle(20);
    malloc_trim(0);
    const double rssAfter = residentMb();
    std::printf("memory: resident %.1f MB before the view, %.1f MB open, %.1f MB scrolled through, %.1f MB after the arrivals:"
                " +%.1f MB (%.1f MB per 10,000)\n",
                rssBefore, rssOpen, rssScrolled, rssAfter, rssAfter - rssBefore, (rssAfter - rssBefore) * 10000.0 / count);
    delete view;
    keep.close();
    settle();
    test::await(db->close());
    return 0;
}

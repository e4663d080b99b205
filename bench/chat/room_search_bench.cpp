// Search in a room of 100,000 cached messages, offscreen at 1280 by 720: each keystroke into the
// search field, the room's search it starts, the results taken in and the window repainted,
// measured from the key to the painted frame. Typed texts: a common word letter by letter, a
// rare phrase, a Latin word, a text found nowhere, and a clear.
//   QT_QPA_PLATFORM=offscreen build/bin/room_search_bench [messages]

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>

#include "chat/in_room_search.h"
#include "chat/room_view.h"
#include "chat_bench_support.h"
#include "core/main_window.h"
#include "store/chat_database_open.h"
#include "store/message_store.h"
#include "support/cached_rooms.h"
#include "support/coro_test.h"
#include "support/memory_secure_store.h"
#include "ui/motion.h"
#include "ui/ui_kit.h"

using namespace kesto;
using bench::settle;
using bench::waitFor;

namespace {


// Bodies of 3 to 9 words: a few everyday words are common, most words are rare.
std::vector<ChatMessage> roomMessages(const QString& room, int count) {
    // Each word slot has one chance in six of drawing from this list of six, so a given common
    // word fills about one slot in 36. With six words per body on average, roughly 15 in 100
    // messages hold it, which gives the common searches many hits.
    static const QStringList common{QStringLiteral("점심"), QStringLiteral("회의"), QStringLiteral("확인했습니다"),
                                    QStringLiteral("자료"), QStringLiteral("내일"), QStringLiteral("report")};
    static const QString syllables = QStringLiteral("가나다라마바사아자차카타파하거너더러머버서어저처커터퍼허고노도로모보소오조초");
    // A fixed seed: the same message count gives the same bodies on each run, so result counts can
    // be compared between runs.
    std::mt19937 random(7);
    std::vector<ChatMessage> out;
    // Messages are 40 seconds apart, so going back count * 40 seconds puts the last one at about
    // the present and none in the future.
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-qint64(count) * 40);
    for (int seq = 1; seq <= count; ++seq) {
        QStringList words;
        const int n = 3 + int(random() % 7);
        for (int w = 0; w < n; ++w) {
            if (random() % 6 == 0) {
                words << common[int(random() % common.size())];
                continue;
            }
            QString word;
            // The start of the loop draws the length once, giving words of two or three syllables.
            for (int k = 2 + int(random() % 2); k > 0; --k) word += syllables[int(random() % syllables.size())];
            words << word;
        }
        ChatMessage m;
        m.id = QStringLiteral("m-%1").arg(seq);
        m.roomId = room;
        m.seq = seq;
        // The senders go round u1 to u4, the same ids main gives the room's members: seq 4 gives
        // u1, seq 5 gives u2.
        m.senderId = QStringLiteral("u%1").arg(1 + seq % 4);
        m.clientId = QStringLiteral("c-%1").arg(seq);
        m.kind = seq % 500 == 0 ? QStringLiteral("notice") : QStringLiteral("text");
        m.body = words.join(QLatin1Char(' '));
        // Deleted rows keep their body text; in 100,000 messages there are 100 of them, beside 200
        // notices.
        m.deleted = seq % 997 == 0;
        m.createdAt = start.addSecs(seq * 40);
        out.push_back(std::move(m));
    }
    return out;
}

// One entry per key in both vectors, in typing order. They must grow together, since report reads
// found with the index of ms.
struct Figures {
    std::vector<double> ms;
    std::vector<std::size_t> found;
};

// Types the text into the field one character at a time (then clears it when asked): each key,
// until its search is taken in and the window painted.
void typeText(QWidget& window, InRoomSearchPanel& panel, const QString& text, Figures& f) {
    QLineEdit* field = panel.field();
    for (int i = 0; i < text.size(); ++i) {
        const QString typed = text.left(i + 1);
        QElapsedTimer t;
        t.start();
        // The key code is 0 because the field takes the character from the event's text; a Hangul
        // syllable goes in whole, without an input method.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text.mid(i, 1));
        QCoreApplication::sendEvent(field, &press);
        // Read after sendEvent has returned, so it belongs to this key. Read before the key, it
        // could match a result already shown and end the wait at once.
        const int generation = panel.generation();
        // Taken in: the key's own search result is shown.
        waitFor([&] { return panel.shownGeneration() == generation; });
        // repaint paints before it returns, where update would only queue the painting and leave
        // it out of the time.
        window.repaint();
        f.ms.push_back(t.nsecsElapsed() / 1e6);
        f.found.push_back(panel.results().size());
    }
}

// Needs at least one key: the mean divides by the number of keys, and the worst is the last sorted
// element. Sorting works on a copy so that the list per key stays in typing order.
void report(const char* what, Figures f) {
    std::vector<double> sorted = f.ms;
    std::sort(sorted.begin(), sorted.end());
    const double mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / double(sorted.size());
    QString each;
    // A key that took 4.26 ms and found 15 results prints as "4.3/15".
    for (std::size_t i = 0; i < f.ms.size(); ++i) each += QStringLiteral("%1/%2 ").arg(f.ms[i], 0, 'f', 1).arg(f.found[i]);
    std::printf("%-34s keys %2zu  mean %6.2f ms  worst %6.2f ms  (ms/results per key: %s)\n", what, sorted.size(), mean,
                sorted.back(), each.trimmed().toUtf8().constData());
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installUiKit();
    setReducedMotionOverride(true);
    // An argument that is not a number reads as 0 and so gives 100 messages, not the default.
    const int count = argc > 1 ? std::max(100, atoi(argv[1])) : 100000;
    bench::BenchStore store;
    auto db = store.open();
    const QString room = QStringLiteral("big");
    const std::vector<ChatMessage> rows = roomMessages(room, count);
    // Saved 5,000 at a time, each batch awaited before the next: 100,000 messages take 20 saves,
    // and min cuts the last batch short when the count does not divide evenly.
    for (std::size_t from = 0; from < rows.size(); from += 5000)
        test::await(MessageStore::saveServerMessages(
            *db, std::vector<ChatMessage>(rows.begin() + long(from), rows.begin() + long(std::min(rows.size(), from + 5000)))));
    // A cold page cache, as after start-up.
    test::await(db->close());
    db = store.open();

    auto prefs = Preferences::load(store.dir.filePath(QStringLiteral("prefs.json")));
    std::vector<UserRow> members;
    for (int i = 1; i <= 4; ++i) {
        UserRow u;
        u.id = QStringLiteral("u%1").arg(i);
        u.name = QStringLiteral("사용자 %1").arg(i);
        members.push_back(u);
    }
    RoomWithMembers big = test::cachedRoom(room, QStringLiteral("group"), QStringLiteral("큰 방"), members);
    // The read mark equals the last sequence, so the room opens with nothing unread.
    big.room.myLastReadSeq = count;
    big.room.lastSeq = count;
    std::unique_ptr<Container> container = bench::signedInContainer(prefs, RoomList{big}, db);
    Container& c = *container;
    c.read(mainWindowFocusedProvider.notifier()).set(false);

    QWidget window;
    window.resize(1280, 720);
    auto* col = new QVBoxLayout(&window);
    col->setContentsMargins(0, 0, 0, 0);
    auto* view = new RoomView(c, room);
    col->addWidget(view);
    window.show();
    // Typing must not start before the view has found its place, or the work of opening the room
    // would count towards the first keys.
    if (!waitFor([&] { return view->state().positioned && !view->state().jumping; })) {
        std::fprintf(stderr, "the room never opened\n");
        return 1;
    }
    // Setting the flag alone tells nobody; changed() announces it, and the panel is waited for
    // because it is dereferenced below.
    view->state().searchOpen = true;
    view->state().changed();
    waitFor([&] { return view->searchPanel() != nullptr; });
    window.repaint();
    settle(20);
    InRoomSearchPanel& panel = *view->searchPanel();
    std::printf("room of %d cached messages, search open, 1280x720 offscreen\n", count);

    // The order matters: the first text meets the freshly reopened database, and later ones profit
    // from what earlier searches have read.
    const struct {
        const char* what;
        QString text;
    } runs[] = {
        {"common word (first search, cold)", QStringLiteral("점심")},
        {"common phrase, letter by letter", QStringLiteral(" 점심 회의")},
        {"rare phrase", QStringLiteral("가나다 라마")},
        {"latin word", QStringLiteral("report")},
        {"found nowhere", QStringLiteral("없는 낱말이에요")},
    };
    double worst = 0;
    for (const auto& run : runs) {
        Figures f;
        typeText(window, panel, run.text, f);
        report(run.what, f);
        worst = std::max(worst, *std::max_element(f.ms.begin(), f.ms.end()));
        // Cleared: the field emptied at once, the results area gone.
        Figures cleared;
        QElapsedTimer t;
        t.start();
        panel.field()->selectAll();
        // With everything selected, one Backspace empties the field. Unlike typeText, nothing is
        // waited for here, so the figure covers only the key's direct handling and the repaint.
        QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(panel.field(), &erase);
        window.repaint();
        cleared.ms.push_back(t.nsecsElapsed() / 1e6);
        cleared.found.push_back(panel.results().size());
        worst = std::max(worst, cleared.ms.back());
        report("  then cleared", cleared);
    }
    // The target is only printed; a slower run still exits with 0.
    std::printf("worst keystroke to painted frame: %.2f ms (target 30 ms)\n", worst);
    // The view goes first and the loop turns a while, so that work it left queued can run before
    // the database closes.
    delete view;
    settle(10);
    test::await(db->close());
    return 0;
}

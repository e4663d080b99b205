// The global search over 2,000 cached rooms of 8 members each, offscreen:
//   a keystroke: a key into the overlay panel's field (560 by 480), the rooms matched on the
//     device, the rows handed to the list and the panel repainted;
//   the rooms tab: the results dialog (680 by 560) with every room matching, switched to its
//     rooms tab and painted; then one frame per 120-pixel scroll step through the whole list.
// People come from a stand-in that answers at once with nobody.
//   QT_QPA_PLATFORM=offscreen build/bin/search_bench [rooms]

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <numeric>

#include "chat_bench_support.h"
#include "people/recent_searches.h"
#include "search/global_search_panel.h"
#include "search/search_hit_list.h"
#include "search/search_screens.h"
#include "support/cached_rooms.h"
#include "ui/motion.h"
#include "ui/rows.h"
#include "ui/ui_kit.h"

using namespace kesto;

namespace {

RoomList makeRooms(int count) {
    std::vector<RoomWithMembers> rooms;
    rooms.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        std::vector<UserRow> members{test::cachedUser(QStringLiteral("u1"), QStringLiteral("사용자 1"))};
        for (int m = 1; m < 8; ++m) {
            const int n = 2 + (i * 7 + m) % 400;
            members.push_back(test::cachedUser(QStringLiteral("u%1").arg(n), QStringLiteral("사용자 %1").arg(n)));
        }
        const bool direct = i % 5 == 0;
        rooms.push_back(test::cachedRoom(QStringLiteral("room-%1").arg(i), direct ? QStringLiteral("direct") : QStringLiteral("group"),
                                         direct ? std::nullopt : std::optional<QString>(QStringLiteral("프로젝트 방 %1").arg(i)),
                                         std::move(members)));
    }
    return RoomList(std::move(rooms));
}

std::unique_ptr<Container> benchContainer(std::shared_ptr<Preferences> prefs, RoomList rooms, std::shared_ptr<ChatDatabase> db) {
    PeopleSearch nobody = [](QString) -> QCoro::Task<std::vector<Person>> { co_return std::vector<Person>{}; };
    auto c = std::make_unique<Container>(std::vector<Override>{
        preferencesProvider.overrideWithValue(prefs),
        sessionProvider.overrideWith([](Ref&) { return std::make_shared<SessionNotifier>(); }),
        chatSessionProvider.overrideWith([](Ref& ref) { return std::make_shared<bench::BenchSessions>(ref.container()); }),
        roomListProvider.overrideWithValue(AsyncValue<RoomList>::data(std::move(rooms))),
        shortcutSettingsProvider.overrideWithValue(ShortcutSettings{}), peopleSearchProvider.overrideWithValue(nobody),
        // No server behind the bench: the synced preferences never load.
        recentSearchesProvider.overrideWithValue(QStringList{QStringLiteral("회의록"), QStringLiteral("점심")})});
    UserProfile me;
    me.id = QStringLiteral("u1");
    me.name = QStringLiteral("사용자 1");
    c->read(sessionProvider.notifier()).setSession(SessionSignedIn{me, false});
    auto session = std::make_shared<ChatSession>();
    session->account = me;
    session->database = std::move(db);
    static_cast<bench::BenchSessions&>(c->read(chatSessionProvider.notifier())).put(session);
    return c;
}

struct Figures {
    std::vector<double> ms;
    void add(double v) { ms.push_back(v); }
    double average() const { return ms.empty() ? 0 : std::accumulate(ms.begin(), ms.end(), 0.0) / double(ms.size()); }
    double worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// One key into the field, until the panel has taken it in and painted.
double keystroke(GlobalSearchPanel& panel, const QString& text) {
    QLineEdit* edit = panel.field()->editor();
    QElapsedTimer t;
    t.start();
    if (text.isEmpty()) {
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(edit, &back);
    } else {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(edit, &press);
    }
    bench::settle(2);
    panel.window()->repaint();
    return double(t.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installUiKit();
    setReducedMotionOverride(true);
    const int count = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
    bench::BenchStore store;
    QTemporaryDir prefsDir;
    std::shared_ptr<Preferences> prefs = Preferences::load(prefsDir.filePath(QStringLiteral("preferences.json")));
    std::unique_ptr<Container> c = benchContainer(prefs, makeRooms(count), store.open());

    QWidget window;
    window.resize(560, 480);
    GlobalSearchPanel::Options o;
    o.overlay = true;
    auto* panel = new GlobalSearchPanel(*c, o, &window);
    panel->resize(window.size());
    window.show();
    bench::settle(3);
    // Fonts, glyphs and the backing store come with a first query, out of the figures.
    keystroke(*panel, QStringLiteral("방"));
    keystroke(*panel, QString());

    struct Typed {
        const char* label;
        QString text;
    };
    for (const Typed& typed : {Typed{"a common word (every group room)", QStringLiteral("프로젝트 방")},
                               Typed{"a member's name", QStringLiteral("사용자 399")}, Typed{"found nowhere", QStringLiteral("없는말xyz")}}) {
        Figures f;
        for (const QChar ch : typed.text) f.add(keystroke(*panel, QString(ch)));
        for (qsizetype i = 0; i < typed.text.size(); ++i) keystroke(*panel, QString());
        std::printf("a keystroke, %s: %.2f ms average, %.2f ms worst of %zu\n", typed.label, f.average(), f.worst(), f.ms.size());
    }
    delete panel;

    // The results dialog with every room matching, on its rooms tab.
    QWidget dialogWindow;
    dialogWindow.resize(680, 560);
    dialogWindow.show();
    QElapsedTimer t;
    t.start();
    auto* box = new SearchResultsDialog(*c, QStringLiteral("사용자"), [] {}, &dialogWindow);
    box->resize(dialogWindow.size());
    box->show();
    bench::settle(3);
    box->showTab(SearchTab::rooms);
    bench::settle(2);
    dialogWindow.repaint();
    const double firstPaint = double(t.nsecsElapsed()) / 1e6;
    std::printf("the rooms tab, first paint (%d rooms, %d rows): %.1f ms\n", count, box->list()->hits()->rowCount(), firstPaint);
    t.restart();
    box->showTab(SearchTab::all);
    bench::settle(2);
    box->showTab(SearchTab::rooms);
    bench::settle(2);
    dialogWindow.repaint();
    std::printf("back to the rooms tab from all: %.1f ms\n", double(t.nsecsElapsed()) / 1e6);

    QScrollBar* bar = box->list()->verticalScrollBar();
    Figures frames;
    for (int y = 0; y <= bar->maximum(); y += 120) {
        t.restart();
        bar->setValue(y);
        box->list()->viewport()->repaint();
        frames.add(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("scrolling the rooms tab: %.2f ms average, %.2f ms worst of %zu frames\n", frames.average(), frames.worst(),
                frames.ms.size());
    delete box;
    return 0;
}

// Run offscreen (QT_QPA_PLATFORM=offscreen). BM_FirstPaint: a new home page laid out and painted
// once with its holders loaded. BM_LongOpeningFrame: one step of the long opening in its middle
// (every item moving, the count-up, the sparkline, the ring, the gradient and glow spots) and
// one paint of the page.

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "calendar/calendar_counts.h"
#include "calendar/today_agenda.h"
#include "core/config.h"
#include "core/preferences.h"
#include "frame_model/badge_counts.h"
#include "home/home_page.h"
#include "connections/sample_data_flags.h"
#include "session/session_notifier.h"
#include "link/chat_session.h"
#include "support/cached_rooms.h"
#include "ui/motion.h"
#include "ui/ui_kit.h"

using namespace kesto;

namespace {

// Gives n half-hour events, one starting each hour from now, so a long list runs past midnight.
// With 20 events made at 10:00 UTC, e0 to e13 start on the same UTC day and e14 to e19 on the
// next.
std::vector<CalendarEvent> events(int n) {
    std::vector<CalendarEvent> out;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < n; ++i) {
        CalendarEvent e;
        e.id = QStringLiteral("e%1").arg(i);
        e.title = QStringLiteral("회의 %1").arg(i);
        e.startsAt = e.occurrenceStart = now.addSecs(3600 * i);
        e.endsAt = e.occurrenceEnd = e.startsAt.addSecs(1800);
        out.push_back(e);
    }
    return out;
}

// Holds the data the pages are built on. dir is declared before c, so the folder with the
// preferences path is still there while the container is destroyed.
struct Home {
    QTemporaryDir dir;
    // Made in the constructor's body, because the room override needs the finished list of rooms.
    std::unique_ptr<Container> c;
    Home() {
        std::vector<RoomWithMembers> rooms;
        for (int i = 0; i < 8; ++i) {
            RoomWithMembers r = test::cachedRoom(QStringLiteral("r%1").arg(i), QStringLiteral("group"), QStringLiteral("방 %1").arg(i));
            r.room.lastMessagePreview = QStringLiteral("마지막 메시지");
            r.room.lastMessageAt = QDateTime::currentDateTimeUtc();
            rooms.push_back(r);
        }
        // The overrides given as values are there at the first read, so the page waits for no
        // server or database to show them.
        c = std::make_unique<Container>(std::vector<Override>{
            preferencesProvider.overrideWithValue(Preferences::load(dir.filePath(QStringLiteral("prefs.json")))),
            sessionProvider.overrideWith([](Ref&) { return std::make_shared<SessionNotifier>(); }),
            chatSessionProvider.overrideWith([](Ref& ref) { return std::make_shared<ChatSessionNotifier>(ref.container()); }),
            railCountsProvider.overrideWithValue(RailCounts{3, 5, 2, 4, 1}),
            roomListProvider.overrideWithValue(AsyncValue<RoomList>::data(rooms)),
            sampleDataFlagsProvider.overrideWith([](Ref&) -> QCoro::Task<SampleDataFlags> { co_return SampleDataFlags{true, false}; }),
            todayAgendaProvider.overrideWith([](Ref&) {
                // Runs when the provider is built, so the six events count from that time and not
                // from the start of the program.
                TodayAgenda a;
                a.events = AsyncValue<std::vector<CalendarEvent>>::data(events(6));
                return a;
            }),
            weekAheadCountsProvider.overrideWith([](Ref&) {
                const QDateTime firstDay(QDate::currentDate(), QTime(0, 0), Qt::UTC);
                std::vector<double> counts;
                // One number per day, in the order of the days; a day without events gives 0.
                for (const std::vector<CalendarEvent>& day : eventsOnDays(events(20), firstDay, 7)) counts.push_back(double(day.size()));
                return AsyncValue<std::vector<double>>::data(std::move(counts));
            })});
        UserProfile u;
        u.id = QStringLiteral("u1");
        u.name = QStringLiteral("김하나");
        c->read(sessionProvider.notifier()).setSession(SessionSignedIn{u, false});
    }
    // Runs five turns, since handled events may post others. It does not wait for timers that are
    // still to fire.
    void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
};

// One Home serves the whole run and is built outside the timed loop; making, laying out and
// painting the page are inside it.
void BM_FirstPaint(benchmark::State& state) {
    Home h;
    for (auto _ : state) {
        auto* page = new HomePage(*h.c);
        page->resize(1280, 720);
        page->show();
        // Delivers only queued calls, for whichever object they wait, so updates posted while the
        // page was built get in before the paint without a full turn of the loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        // grab lays the page out if needed and paints it into a pixmap at once, without waiting
        // for a paint event.
        benchmark::DoNotOptimize(page->grab());
        // The page's removal and the events it leaves are handled with the clock stopped, so they
        // do not fall into the next page's time.
        state.PauseTiming();
        delete page;
        h.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond);

void BM_LongOpeningFrame(benchmark::State& state) {
    Home h;
    auto* page = new HomePage(*h.c);
    page->resize(1280, 720);
    page->show();  // no stored day: the long opening starts
    h.settle();
    MotionController* controller = page->controller();
    // At this length a second of real time is 1/3600 of the way, so the position is in effect the
    // one set by hand.
    controller->setDuration(std::chrono::hours(1));  // held in its middle
    controller->forward(0.5);
    double v = 0.5;
    for (auto _ : state) {
        // Walks from 0.5 to about 0.6 in steps of 0.001, then starts again. Each frame so differs
        // from the one before while staying in the middle of the opening.
        v = v >= 0.6 ? 0.5 : v + 0.001;
        controller->forward(v);
        benchmark::DoNotOptimize(page->grab());
    }
    // Checked after the loop: if the opening had ended or another kind had played, the frames
    // would not be those this figure stands for.
    if (page->playing() != HomeOpeningKind::long_) state.SkipWithError("the long opening was not playing");
    // The page has no parent to delete it, and it was built on the container in h, so it goes
    // before h does.
    delete page;
}
BENCHMARK(BM_LongOpeningFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Done once before the runs, so its cost falls into no figure.
    installUiKit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

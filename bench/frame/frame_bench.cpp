// A rail tap until the new section is painted, with the focus swap of the list pane and the
// content running. Run offscreen (QT_QPA_PLATFORM=offscreen): each figure is the tap, the
// frame's rebuild in the next turn and one paint of the whole 1280 by 720 window.

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include "composition/app_router.h"
#include "core/config.h"
#include "core/preferences.h"
#include "core/router.h"
#include "link/chat_session.h"
#include "platform/window_content_frame.h"
#include "ui/focus_swap_transition.h"
#include "frame/app_rail.h"
#include "frame/main_frame.h"
#include "session/session_notifier.h"
#include "support/memory_secure_store.h"
#include "ui/ui_kit.h"

using namespace kesto;

namespace {

// Member order matters. The container's overrides load preferences from a path in dir, so dir
// comes first. The window is destroyed before the container, and with it the router's view, which
// the layout made its child.
struct Frame {
    QTemporaryDir dir;
    Container c{{secureStoreProvider.overrideWithValue(std::static_pointer_cast<SecureStore>(std::make_shared<test::MemorySecureStore>())),
                 preferencesProvider.overrideWithValue(Preferences::load(dir.filePath(QStringLiteral("prefs.json")))),
                 // No chat session: the frame alone is measured.
                 chatSessionProvider.overrideWith([](Ref& ref) { return std::make_shared<ChatSessionNotifier>(ref.container()); }),
                 sessionProvider.overrideWith([](Ref&) { return std::make_shared<SessionNotifier>(); })}};
    QWidget window;
    Frame() {
        UserProfile u;
        u.id = QStringLiteral("u1");
        u.name = QStringLiteral("김하나");
        // Signed in before the router is first read, so what is built from the session starts with
        // a user.
        c.read(sessionProvider.notifier()).setSession(SessionSignedIn{u, false});
        auto* col = new QVBoxLayout(&window);
        col->setContentsMargins(0, 0, 0, 0);
        col->addWidget(c.read(routerProvider)->view());
        window.resize(1280, 720);
        window.show();
        c.read(routerProvider)->go(QStringLiteral("/talk"));
        // Several turns, because events handled in one can post more for the next. The repaint
        // after them keeps the first paint out of the figures.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        window.repaint();
    }
    // Needs a MainFrame in the window. The entry is searched for again on each call, so the search
    // counts in the timed click.
    RailEntry* entry(const char* key) {
        return window.findChild<MainFrame*>()->rail()->entry(QString::fromLatin1(key));
    }
};

// Splits a tap into its three parts by restarting one stopwatch between them; a, b and c are sums
// in milliseconds.
void BM_Pieces(benchmark::State& state) {
    Frame f;
    const char* keys[] = {"nav-mail", "nav-approvals", "nav-notices", "nav-talk"};
    int i = 0;
    double a = 0, b = 0, c = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        f.entry(keys[i++ % 4])->click();
        a += t.nsecsElapsed() / 1e6;
        t.restart();
        QCoreApplication::processEvents();
        b += t.nsecsElapsed() / 1e6;
        t.restart();
        f.window.repaint();
        c += t.nsecsElapsed() / 1e6;
    }
    // i has gone up once per tap, so these are means: 300 ms of clicks over 200 taps gives 1.5.
    state.counters["click"] = a / i;
    state.counters["events"] = b / i;
    state.counters["paint"] = c / i;
}
BENCHMARK(BM_Pieces)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_RailTapToPaintedSection(benchmark::State& state) {
    Frame f;
    // The frame opens at /talk, so nav-talk stands last: the first tap and the wrap from the
    // fourth to the fifth also lead to another section.
    const char* keys[] = {"nav-mail", "nav-approvals", "nav-notices", "nav-talk"};
    int i = 0;
    Router& router = *f.c.read(routerProvider);
    MainFrame* frame = f.window.findChild<MainFrame*>();
    // Returns before the loop, which uses this pointer unchecked.
    if (!frame || !frame->windowFrame()->isVisible()) {
        state.SkipWithError("the frame is not shown");
        return;
    }
    int running = 0;
    int taps = 0;
    for (auto _ : state) {
        const QString before = router.location();
        f.entry(keys[i++ % 4])->click();
        QCoreApplication::processEvents();  // the bound views rebuild in the next turn
        f.window.repaint();
        // A tap that stays in place would time no section change, so the run is reported as an
        // error.
        if (router.location() == before) state.SkipWithError("the tap did not change the section");
        ++taps;
        // Read after the paint, so a swap that ended earlier does not count: 190 of 200 taps gives
        // 0.95.
        if (frame->listSwap()->isRunning() && frame->contentSwap()->isRunning()) ++running;
    }
    // The share of taps painted while both swaps ran (1: every one).
    state.counters["swapRunningShare"] = taps ? double(running) / taps : 0;
}
BENCHMARK(BM_RailTapToPaintedSection)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    installUiKit();
    // QApplication has already taken its own options out of argv; the benchmark flags are read
    // from what is left.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

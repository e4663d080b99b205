/*
 * Brings up the desktop side of the app before the state container exists and hands the result
 * over in two parts: overrides the container is built with, and an attach callback run once it is
 * there. startDesktopShell makes the notification service, main window, quit sequence and tray in
 * turn and keeps them in one ShellState, shared by the window callbacks, the quit steps and the
 * attach callback. Until attachShell has stored the container, callbacks that need it find none
 * and do nothing. The opener for pop-out chat windows is here too; it flips a process-wide switch
 * around creation and places the new window by the main one.
 */
#include "composition/desktop_shell.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include "chat/auto_away.h"
#include "chat/chat_state.h"
#include "chat/presence.h"
#include "core/async_value.h"
#include "core/log.h"
#include "composition/root_view.h"
#include "composition/startup.h"
#include "engine/engine.h"
#include "engine/host_names.h"
#include "core/async.h"
#include "core/main_window.h"
#include "session/session_notifier.h"
#include "desktop/window_controller.h"
#include "platform/desktop_holders.h"
#include "platform/chat_window.h"
#include "platform/main_window_controller.h"
#include "platform/notification_dispatcher.h"
#include "platform/notification_state.h"
#include "platform/tray_controller.h"
#include "platform/window_backdrop.h"
#include "platform/window_geometry_sync.h"
#include "tray_icon/tray_icon_plugin.h"
#include "settings_model/appearance_settings.h"
#include "update/auto_update.h"
#include "window_manager/window_manager_plugin.h"

namespace kesto {

namespace {
bool g_multiWindow = false;
}

// Not a pure query: asking also turns the switch on. runStartup asks first and turns the switch
// off again later, before the shell is started.
bool chatWindowsSupported() {
    g_multiWindow = true;
    return true;
}
void setMultiWindowEnabled(bool on) { g_multiWindow = on; }
bool multiWindowEnabled() { return g_multiWindow; }

namespace {

std::vector<WindowRect> visibleScreenAreas() {
    std::vector<WindowRect> out;
    for (QScreen* screen : QGuiApplication::screens()) {
        // The far edges are computed as x + width and y + height because QRect::right() and
        // bottom() lie one pixel short of them.
        const QRect a = screen->availableGeometry();
        out.push_back({double(a.x()), double(a.y()), double(a.x() + a.width()), double(a.y() + a.height())});
    }
    return out;
}

// What the shell's callbacks share; one per process, alive until it ends.
struct ShellState {
    std::shared_ptr<Preferences> preferences;
    bool startedMinimized = false;
    Container* container = nullptr;
    // The pointer above is not reset when the container goes; this guard is what makes current()
    // answer null from then on.
    LifeGuard life;
    std::shared_ptr<NotificationService> notifications;
    std::shared_ptr<NotificationDispatcher> dispatcher;
    std::shared_ptr<MainWindowController> window;
    std::shared_ptr<TrayController> tray;
    std::shared_ptr<DesktopQuit> quit;
    // None until the attach step ran (and after the container is gone).
    Container* current() const { return container && life ? container : nullptr; }
};

// The window is prepared before the container exists, so these can fire with nothing to write to.
// Each one therefore asks current() at the moment it runs, and an event from before the attach
// step is dropped, not stored.
MainWindowCallbacks windowCallbacks(const std::shared_ptr<ShellState>& s) {
    MainWindowCallbacks callbacks;
    callbacks.shown = [s](bool shown) {
        if (Container* c = s->current()) c->read(mainWindowVisibleProvider.notifier()).set(shown);
    };
    callbacks.focused = [s](bool focused) {
        if (Container* c = s->current()) c->read(mainWindowFocusedProvider.notifier()).set(focused);
    };
    callbacks.restored = [s] {
        if (Container* c = s->current()) c->read(mainWindowRestoreCountProvider.notifier()).increment();
    };
    callbacks.firstTrayNotice = [s] {
        if (!s->current()) return;
        runDetached(showFirstTrayNotice(s->preferences, s->dispatcher), QStringLiteral("트레이 첫 안내"));
    };
    callbacks.applyBackdrop = [](NativeWindowHandle handle) { return applyWindowBackdrop(handle, wantedWindowBackdrop()); };
    return callbacks;
}

// Container and guard are stored first, since current() needs both before a notification handler
// can find anything.
void attachShell(const std::shared_ptr<ShellState>& s, Container& c) {
    s->container = &c;
    s->life = c.lifetime();
    // The state owns the notification service that keeps this handler; a shared pointer here would
    // make the two hold each other.
    std::weak_ptr<ShellState> weak = s;
    s->notifications->onOpen([weak](QString payload) {
        auto state = weak.lock();
        if (Container* container = state ? state->current() : nullptr) openFromNotification(*container, payload);
    });
    // A focus event during window preparation had no container to reach, so a minimised start is
    // recorded here, before the holders below are built and can read the flag.
    if (s->startedMinimized) c.read(mainWindowFocusedProvider.notifier()).set(false);
    // Built once, they stay with the container for the whole process.
    for (const BackgroundHolder* holder : {&notificationFeedProvider, &autoAwayProvider, &userPresentWatcherProvider,
                                           &trayUnreadSyncProvider, &presenceCarryOverProvider, &windowGeometrySyncProvider})
        c.read(*holder);
}

}  // namespace

QuitStep makeInstallStep(std::function<Container*()> container) {
    // The container is asked for when the quit reaches this step, not when the step is built; at
    // that earlier time there is none yet.
    return [container]() -> QCoro::Task<void> {
        // The prepared update, started with no relaunch: the quit itself ends the app.
        if (Container* c = container()) co_await installPreparedOnQuit(*c);
    };
}

const BackgroundHolder trayUnreadSyncProvider{"trayUnreadSyncProvider", [](Ref& ref) {
    std::shared_ptr<TrayController> tray = ref.read(trayControllerProvider);
    if (!tray) return std::monostate{};
    // Survives between calls of the listener, so a state without a value repeats the last number:
    // 5, then a state with no value, then 3 sends 5, 5, 3 to the tray. Before any value has come
    // it sends 0.
    auto last = std::make_shared<std::int64_t>(0);
    ref.listen(
        totalUnreadProvider,
        [tray, last](const AsyncValue<std::int64_t>*, const AsyncValue<std::int64_t>& state) {
            if (state.hasValue()) *last = *state.value;
            runDetached(tray->setUnreadCount(*last), QStringLiteral("트레이 숫자"));
        },
        true);
    return std::monostate{};
}};

QCoro::Task<std::optional<DesktopShell>> startDesktopShell(QStringList arguments, std::shared_ptr<Preferences> prefs) {
    auto* engine = engine::Engine::current();
    if (!engine) co_return std::nullopt;
    auto* wm = engine->plugin<plugins::WindowManagerPlugin>(QStringLiteral("window_manager"));
    auto* trayIcon = engine->plugin<plugins::TrayIconPlugin>(QStringLiteral("tray_icon"));
    if (!wm || !trayIcon) co_return std::nullopt;

    auto s = std::make_shared<ShellState>();
    s->preferences = prefs;
    s->startedMinimized = arguments.contains(QStringLiteral("--minimized"));  // whole arguments only

    s->notifications = std::make_shared<NotificationService>();
    // A failure does not stop the start: the dispatcher is still made, and the flag reaches the
    // container through notificationsUnavailableProvider.
    bool notificationsOk = true;
    try {
        co_await s->notifications->initialize();
    } catch (...) {
        notificationsOk = false;
        logError(QStringLiteral("알림을 준비하지 못했습니다"), std::current_exception());
    }
    s->dispatcher = std::make_shared<NotificationDispatcher>(s->notifications);

    s->window = std::make_shared<MainWindowController>(*wm, &visibleScreenAreas, windowCallbacks(s));
    try {
        co_await s->window->prepare(s->startedMinimized);
    } catch (...) {
        logError(QStringLiteral("창을 준비하지 못했습니다"), std::current_exception());
    }
    // Awaited here because the result becomes a fixed override below, so it must be known before
    // the container is built.
    const WindowBackdropKind backdrop = co_await s->window->applyMainBackdrop();

    // The quit object ends up inside the state, so its steps hold the state weakly; otherwise
    // neither would ever be released.
    std::weak_ptr<ShellState> weak = s;
    std::function<Container*()> current = [weak]() -> Container* {
        auto state = weak.lock();
        return state ? state->current() : nullptr;
    };
    DesktopQuit::Parts quitParts;
    quitParts.window = s->window;
    quitParts.saveStep = makeSaveStep(current);
    quitParts.closeStep = makeCloseStep(current);
    quitParts.installStep = makeInstallStep(current);
    // The tray needs the quit for its own quit action and the quit needs the tray to remove it.
    // The quit is made first, so this step looks the tray up when it runs.
    quitParts.disposeTray = [weak]() -> QCoro::Task<void> {
        if (auto state = weak.lock(); state && state->tray) co_await state->tray->dispose();
    };
    quitParts.endProcess = [](int code) { QCoreApplication::exit(code); };
    s->quit = std::make_shared<DesktopQuit>(std::move(quitParts));
    std::shared_ptr<DesktopQuit> quit = s->quit;
    s->tray = std::make_shared<TrayController>(*trayIcon, s->window, [quit] { quit->quitNow(); });
    try {
        co_await s->tray->initialize();
    } catch (...) {
        logError(QStringLiteral("트레이를 준비하지 못했습니다"), std::current_exception());
    }
    std::shared_ptr<TrayController> tray = s->tray;
    // Passed as a question, not as a value, so the window gets the tray's state at the time it
    // asks.
    s->window->setTrayAvailable([tray] { return tray->ready(); });
    if (!tray->ready() && s->startedMinimized) {
        // Hidden without a tray it could not be reached: it waits on the taskbar.
        try {
            co_await s->window->show();
            co_await s->window->minimize();
        } catch (...) {
            logError(QStringLiteral("트레이 없이 시작: 창을 작업 표시줄에 두지 못했습니다"), std::current_exception());
        }
    }

    DesktopShell shell;
    // The same object is offered under two providers, once as the general WindowController and
    // once as the concrete type; this copy gives the first override its exact type.
    std::shared_ptr<WindowController> asWindow = s->window;
    // Read after the taskbar fallback above, so it includes a window that step had to show. The
    // shown callback could not report it, having no container yet.
    const bool shownAtStart = s->window->shownNow();
    shell.overrides.push_back(windowControllerProvider.overrideWithValue(asWindow));
    shell.overrides.push_back(mainWindowControllerProvider.overrideWithValue(s->window));
    shell.overrides.push_back(windowBackdropProvider.overrideWithValue(backdrop));
    // Built as a notifier, not a fixed value: the shown callback goes on changing this flag after
    // the attach step.
    shell.overrides.push_back(mainWindowVisibleProvider.overrideWith([shownAtStart](Ref&) {
        return std::make_shared<FlagNotifier>(shownAtStart);
    }));
    shell.overrides.push_back(notificationDispatcherProvider.overrideWithValue(s->dispatcher));
    shell.overrides.push_back(notificationsUnavailableProvider.overrideWithValue(!notificationsOk));
    // The desktop's own answers on being disturbed, and its card sound.
    std::shared_ptr<NotificationStateProbe> probe = platformNotificationStateProbe();
    shell.overrides.push_back(cardSoundPlayerProvider.overrideWithValue(platformCardSoundPlayer(probe)));
    // The probe is shared with the sound player and questioned on each call, so the answer follows
    // the desktop's state while the app runs.
    std::function<bool()> screenAlertBlocked = [probe] { return userNotPresentOrPresenting(*probe); };
    shell.overrides.push_back(screenAlertBlockedProvider.overrideWithValue(screenAlertBlocked));
    shell.overrides.push_back(trayControllerProvider.overrideWithValue(s->tray));
    shell.overrides.push_back(quitAppProvider.overrideWithValue(QuitAction([quit] { quit->quitNow(); })));
    shell.overrides.push_back(appExitProvider.overrideWithValue(AppExit([quit](int code) { quit->exitWithCode(code); })));
    // Holds the state strongly, which carries it past the end of this coroutine until the
    // container is there to attach.
    shell.attach = [s](Container& c) { attachShell(s, c); };
    co_return shell;
}

// With a free area of 1920 by 1040 at 0,0 and a main window at 100,50 that is 1200 wide, index 0
// gives x = 100 + 900 - 210 = 790 and y = 98; index 2 adds 48 to both, giving 838,146. Without a
// main window the first one lands at 750,180.
QRect popOutWindowRect(std::optional<QRect> mainWindow, const QRect& available, int index) {
    // The size shrinks with a small screen but not below 360 by 480: a free width of 400 gives
    // 400, one of 300 gives 360.
    const QSize size(std::min(420, std::max(available.width(), 360)), std::min(680, std::max(available.height(), 480)));
    QPoint at;
    if (mainWindow && mainWindow->isValid()) {
        // Over the right half of the main window, its top a little below the main window's.
        at = QPoint(mainWindow->left() + mainWindow->width() * 3 / 4 - size.width() / 2, mainWindow->top() + 48);
    } else {
        at = available.topLeft() + QPoint((available.width() - size.width()) / 2, (available.height() - size.height()) / 2);
    }
    // The steps wrap after eight windows, so index 8 is back at the first position.
    at += QPoint(24, 24) * (index % 8);
    // QRect::right() is left + width - 1, hence the + 1. The inner max keeps the upper bound from
    // falling below the lower one when the window is larger than the free area, which std::clamp
    // does not allow; the window then starts at the area's left or top edge.
    at.setX(std::clamp(at.x(), available.left(), std::max(available.left(), available.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), available.top(), std::max(available.top(), available.bottom() + 1 - size.height())));
    return {at, size};
}

namespace {
// Counts windows until they are destroyed, so one that is closed but not yet deleted still shifts
// the next position.
int openPopOutWindows = 0;

QWidget* mainAppWindow() {
    auto* current = engine::Engine::current();
    auto* wm = current ? current->plugin<plugins::WindowManagerPlugin>(QStringLiteral("window_manager")) : nullptr;
    return wm ? wm->window() : nullptr;
}
}  // namespace

ChatWindowOpener makeChatWindowOpener() {
    return [](std::function<void()> onCloseRequested, QString title) -> ChatWindow* {
        Container* c = appContainer();
        // The toolkit's several-windows switch is on only while a pop-out window is made.
        setMultiWindowEnabled(true);
        ChatWindow* w = nullptr;
        // The switch must go off on both ways out, so a failed creation resets it before the
        // exception goes on to the caller.
        try {
            w = ChatWindow::create(title.isEmpty() ? QString::fromLatin1(kMainWindowTitle) : title, std::move(onCloseRequested),
                                   c ? c->read(popOutTitleBarWriterProvider) : nullptr);
        } catch (...) {
            setMultiWindowEnabled(false);
            throw;
        }
        setMultiWindowEnabled(false);
        // Near the main window, not where the window manager happens to put a new window.
        QWidget* main = mainAppWindow();
        QScreen* screen = main && main->screen() ? main->screen() : QGuiApplication::primaryScreen();
        std::optional<QRect> mainRect;
        // A main window hidden in the tray or minimised gives no rectangle to lean on; the pop-out
        // is then centred, still on that window's screen.
        if (main && main->isVisible() && !main->isMinimized()) mainRect = main->frameGeometry();
        // Set before show(), so the window does not appear elsewhere first and then jump. The
        // count is raised afterwards, which gives the first window index 0.
        if (screen) w->setGeometry(popOutWindowRect(mainRect, screen->availableGeometry(), openPopOutWindows));
        ++openPopOutWindows;
        QObject::connect(w, &QObject::destroyed, [] { --openPopOutWindows; });
        w->show();
        return w;
    };
}

const Provider<QString> windowTitleProvider{"windowTitleProvider", [](Ref&) { return QString::fromLatin1(kMainWindowTitle); }};

}  // namespace kesto

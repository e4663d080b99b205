#include "composition/desktop_shell.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include "chat/auto_away.h"
#include "core/log.h"
#include "composition/root_view.h"
#include "composition/startup.h"
#include "engine/engine.h"
#include "engine/host_names.h"
#include "core/async.h"
#include "core/main_window.h"
#include "desktop/window_controller.h"
#include "platform/desktop_holders.h"
#include "platform/main_window_controller.h"
#include "platform/notification_dispatcher.h"
#include "platform/window_backdrop.h"
#include "platform/window_geometry_sync.h"
#include "tray_icon/tray_icon_plugin.h"
#include "window_manager/window_manager_plugin.h"

namespace kesto {

namespace {
bool g_multiWindow = false;
}

bool enablePopOutWindows() {
    g_multiWindow = true;
    return true;
}
void setMultiWindowEnabled(bool on) { g_multiWindow = on; }
bool multiWindowEnabled() { return g_multiWindow; }

namespace {

std::vector<WindowRect> visibleScreenAreas() {
    std::vector<WindowRect> out;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect a = screen->availableGeometry();
        out.push_back({double(a.x()), double(a.y()), double(a.x() + a.width()), double(a.y() + a.height())});
    }
    return out;
}

// The window's reports go to the frame's three holders; only the desktop shell writes them.
void attachWindowState(Container& c, const std::shared_ptr<MainWindowController>& controller,
                       std::shared_ptr<Preferences> prefs) {
    LifeGuard life = c.lifetime();
    Container* container = &c;
    MainWindowCallbacks callbacks;
    callbacks.shown = [container, life](bool shown) {
        if (life) container->read(mainWindowVisibleProvider.notifier()).set(shown);
    };
    callbacks.focused = [container, life](bool focused) {
        if (life) container->read(mainWindowFocusedProvider.notifier()).set(focused);
    };
    callbacks.restored = [container, life] {
        if (life) container->read(mainWindowRestoreCountProvider.notifier()).increment();
    };
    callbacks.firstTrayNotice = [prefs] {
        auto dispatcher = std::make_shared<NotificationDispatcher>(std::make_shared<NotificationService>());
        runDetached(showFirstTrayNotice(prefs, dispatcher), QStringLiteral("트레이 첫 안내"));
    };
    controller->setCallbacks(std::move(callbacks));
    c.read(mainWindowVisibleProvider.notifier()).set(controller->shownNow());
    if (!controller->shownNow()) c.read(mainWindowFocusedProvider.notifier()).set(false);
}

}  // namespace

QCoro::Task<std::optional<DesktopShell>> startDesktopShell(QStringList arguments, std::shared_ptr<Preferences> prefs) {
    auto* engine = engine::Engine::current();
    if (!engine) co_return std::nullopt;
    const bool minimized = arguments.contains(QStringLiteral("--minimized"));
    DesktopShell shell;
    auto* wm = engine->plugin<plugins::WindowManagerPlugin>(QStringLiteral("window_manager"));
    std::shared_ptr<MainWindowController> controller;
    WindowBackdropKind backdrop = WindowBackdropKind::gradient;
    if (wm) {
        controller = std::make_shared<MainWindowController>(*wm, &visibleScreenAreas, MainWindowCallbacks{});
        try {
            co_await controller->prepare(minimized);
        } catch (...) {
            logError(QStringLiteral("창을 준비하지 못했습니다"), std::current_exception());
        }
        backdrop = co_await controller->applyMainBackdrop();
    }
    bool trayReady = false;
    try {
        if (auto* tray = engine->plugin<plugins::TrayIconPlugin>(QStringLiteral("tray_icon"))) trayReady = tray->available();
    } catch (...) {
        logError(QStringLiteral("트레이를 준비하지 못했습니다"), std::current_exception());
    }
    if (controller) {
        controller->setTrayAvailable([trayReady] { return trayReady; });
        if (minimized && !trayReady) {
            // A hidden window could not be reached without a tray: it waits on the taskbar.
            try {
                co_await controller->show();
                co_await controller->minimize();
            } catch (...) {
                logError(QStringLiteral("트레이 없이 시작: 창을 작업 표시줄에 두지 못했습니다"), std::current_exception());
            }
        }
        std::shared_ptr<WindowController> asWindow = controller;
        shell.overrides.push_back(windowControllerProvider.overrideWithValue(asWindow));
        shell.overrides.push_back(mainWindowControllerProvider.overrideWithValue(controller));
    }
    shell.overrides.push_back(windowBackdropProvider.overrideWithValue(backdrop));
    shell.attach = [controller, prefs](Container& c) {
        if (controller) attachWindowState(c, controller, prefs);
        c.read(windowGeometrySyncProvider);
        attachChatDesktopHolders(c);
    };
    co_return shell;
}

QRect popOutWindowRect(std::optional<QRect> mainWindow, const QRect& available, int index) {
    const QSize size(std::min(420, std::max(available.width(), 360)), std::min(680, std::max(available.height(), 480)));
    QPoint at;
    if (mainWindow && mainWindow->isValid()) {
        // Over the right half of the main window, its top a little below the main window's.
        at = QPoint(mainWindow->left() + mainWindow->width() * 3 / 4 - size.width() / 2, mainWindow->top() + 48);
    } else {
        at = available.topLeft() + QPoint((available.width() - size.width()) / 2, (available.height() - size.height()) / 2);
    }
    at += QPoint(24, 24) * (index % 8);
    at.setX(std::clamp(at.x(), available.left(), std::max(available.left(), available.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), available.top(), std::max(available.top(), available.bottom() + 1 - size.height())));
    return {at, size};
}

namespace {
int openPopOutWindows = 0;

QWidget* mainAppWindow() {
    auto* current = engine::Engine::current();
    auto* wm = current ? current->plugin<plugins::WindowManagerPlugin>(QStringLiteral("window_manager")) : nullptr;
    return wm ? wm->window() : nullptr;
}
}  // namespace

ChatWindowOpener makeChatWindowOpener() {
    return [](std::function<void()> onClosed, QString key, QString title) {
        setMultiWindowEnabled(true);
        try {
            auto* w = new QWidget;
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->setMinimumSize(360, 480);
            w->setWindowTitle(title.isEmpty() ? QString::fromLatin1(kMainWindowTitle) : title);
            w->setProperty("windowKey", key);
            if (Container* c = appContainer()) {
                auto* layout = new QVBoxLayout(w);
                layout->setContentsMargins(0, 0, 0, 0);
                layout->addWidget(makePopOutRootView(*c, key));
            }
            if (onClosed) QObject::connect(w, &QObject::destroyed, w, [onClosed] { onClosed(); });
            // Near the main window, not where the window manager happens to put a new window.
            QWidget* main = mainAppWindow();
            QScreen* screen = main && main->screen() ? main->screen() : QGuiApplication::primaryScreen();
            std::optional<QRect> mainRect;
            if (main && main->isVisible() && !main->isMinimized()) mainRect = main->frameGeometry();
            if (screen) w->setGeometry(popOutWindowRect(mainRect, screen->availableGeometry(), openPopOutWindows));
            else w->resize(420, 680);
            ++openPopOutWindows;
            QObject::connect(w, &QObject::destroyed, [] { --openPopOutWindows; });
            w->show();
        } catch (...) {
            setMultiWindowEnabled(false);
            throw;
        }
        setMultiWindowEnabled(false);
    };
}

const Provider<QString> windowTitleProvider{"windowTitleProvider", [](Ref&) { return QString::fromLatin1(kMainWindowTitle); }};

}  // namespace kesto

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
#include "platform/desktop_holders.h"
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

QCoro::Task<std::optional<DesktopShell>> startDesktopShell(QStringList arguments, std::shared_ptr<Preferences> prefs) {
    auto* engine = engine::Engine::current();
    if (!engine) co_return std::nullopt;
    const bool minimized = arguments.contains(QStringLiteral("--minimized"));
    DesktopShell shell;
    try {
        if (auto* wm = engine->plugin<plugins::WindowManagerPlugin>(QStringLiteral("window_manager")))
        {
            wm->setTitle(QString::fromLatin1(kMainWindowTitle));
            // The smallest window the sign-in cards stay usable in (the page scrolls below its height).
            wm->setMinimumSize(kMainWindowMinimumSize);
        }
    } catch (...) {
        logError(QStringLiteral("창을 준비하지 못했습니다"), std::current_exception());
    }
    bool trayReady = false;
    try {
        if (auto* tray = engine->plugin<plugins::TrayIconPlugin>(QStringLiteral("tray_icon"))) trayReady = tray->available();
    } catch (...) {
        logError(QStringLiteral("트레이를 준비하지 못했습니다"), std::current_exception());
    }
    if (minimized && !trayReady)
        logError(QStringLiteral("트레이 없이 시작: 창을 작업 표시줄에 두지 못했습니다"), QStringLiteral("no tray"));
    // Named before use: temporaries handed straight to a call inside a coroutine are not safe
    // with this compiler.
    std::function<QWidget*()> mainWindow = [] {
        auto* current = engine::Engine::current();
        auto* wm = current ? current->plugin<plugins::WindowManagerPlugin>(QStringLiteral("window_manager")) : nullptr;
        return wm ? wm->window() : nullptr;
    };
    auto controller = std::make_shared<MainWindowController>(mainWindow);
    Override controllerValue = mainWindowControllerProvider.overrideWithValue(controller);
    shell.overrides.push_back(controllerValue);
    shell.attach = &attachChatDesktopHolders;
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

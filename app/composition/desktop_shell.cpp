#include "composition/desktop_shell.h"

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

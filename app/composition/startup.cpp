#include "composition/startup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <chrono>

#include "core/async.h"
#include "core/clock.h"
#include "core/config.h"
#include "core/licences.h"
#include "core/memory_release.h"
#include "core/log.h"
#include "composition/app_router.h"
#include "core/router.h"
#include "composition/root_view.h"
#include "engine/engine.h"
#include "engine/startup_trace.h"
#include "core/workspace_layout.h"
#include "platform/autostart.h"
#include "desktop/desktop_settings.h"
#include "session/session_notifier.h"
#include "ui/paint_utils.h"
#include "ui/ui_kit.h"
#include "update/prepared_update.h"

namespace kesto {

namespace {
std::unique_ptr<Container>& container() {
    static std::unique_ptr<Container> c;
    return c;
}

// How long the first frame may wait for the restore to choose the first screen; after that the
// window shows the plain restoring page.
constexpr std::chrono::milliseconds kFirstScreenWait{500};

void mountRootView(Container& c) {
    auto* root = static_cast<AppRoot*>(makeRootView(c));
    engine::startupMark("container");
    auto* engine = engine::Engine::current();
    if (!engine) {
        root->show();
        return;
    }
    // The window's first frame is the first real screen, not the blank page before it.
    engine->deferFirstFrame();
    engine->setRootWidget(root);
    auto allowed = std::make_shared<bool>(false);
    QPointer<engine::Engine> e = engine;
    auto allow = [e, allowed] {
        if (std::exchange(*allowed, true) || !e) return;
        e->allowFirstFrame();
    };
    Router& router = root->router();
    auto decided = [&router] { return !router.location().isEmpty() && router.location() != kRestoringLocation; };
    if (decided()) {
        allow();
        return;
    }
    QObject::connect(&router, &Router::locationChanged, engine, [allow, decided] {
        if (decided()) allow();
    });
    // The wait is held by a connection of the engine, so it ends with the engine.
    auto wait = std::make_shared<TimerHandle>(c.read(clockProvider)->startTimer(kFirstScreenWait, allow));
    QObject::connect(engine, &QObject::destroyed, [wait] {});
}
}  // namespace

Container* appContainer() { return container().get(); }

std::vector<Override> startupValues(std::shared_ptr<Preferences> prefs, const std::optional<DesktopShell>& shell,
                                    bool popOutSupported) {
    std::vector<Override> values;
    values.push_back(preferencesProvider.overrideWithValue(std::move(prefs)));
    values.push_back(workspaceLayoutsEnabledProvider.overrideWithValue(true));
    if (shell) values.insert(values.end(), shell->overrides.begin(), shell->overrides.end());
    if (popOutSupported) values.push_back(chatWindowOpenerProvider.overrideWithValue(makeChatWindowOpener()));
    return values;
}

void attachDesktopShell(const DesktopShell& shell, Container& c) {
    try {
        if (shell.attach) shell.attach(c);
    } catch (...) {
        logError(QStringLiteral("데스크톱 연동을 시작하지 못했습니다"), std::current_exception());
    }
}

QCoro::Task<void> runStartup(QStringList arguments) {
    const bool popOutSupported = chatWindowsSupported();
    // Before the first popup is made: an X screen without a compositor shows see-through pixels black.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        if (const std::optional<bool> compositor = x11CompositorRunning()) setWindowsSeeThrough(*compositor);
    // The host made the application object; the kit brings its style, fonts, palette and snacks.
    installUiKit();
    engine::startupMark("fonts");
    // Asked now, so the desktop's answer is in before the first screen animates.
    followDesktopMotionSetting(DesktopSettingsPortal::instance());
    if (popOutSupported) setMultiWindowEnabled(false);
    auto prefs = co_await Preferences::instance();
    prefs->remove(kPreparedUpdateKey);
    std::shared_ptr<AutostartService> autostart = makeAutostartService();
    co_await syncAutostartOnStart(prefs, *autostart);
    auto shell = co_await startDesktopShell(arguments, prefs);
    container() = std::make_unique<Container>(startupValues(prefs, shell, popOutSupported));
    if (shell) attachDesktopShell(*shell, *container());
    // The session holder restores the stored tokens from the next turn of the loop on.
    container()->read(sessionProvider);
    mountRootView(*container());
}

void appMain(QStringList arguments) {
    keepLargeBlocksApart();
    registerLicenceNotices();
    runDetached(runStartup(std::move(arguments)), QStringLiteral("시작하지 못했습니다"));
}

}  // namespace kesto

#include "platform/desktop_holders.h"

#include <QApplication>

#include "core/async.h"
#include "core/clock.h"
#include "core/log.h"
#include "desktop/window_controller.h"
#include "platform/chat_window.h"
#include "settings_model/appearance_settings.h"

namespace kesto {

namespace {

// The open pop-out windows: top-level widgets that carry their room key.
std::vector<QWidget*> popOutWindows() {
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->property("windowKey").isValid() && w->testAttribute(Qt::WA_WState_Created)) out.push_back(w);
    return out;
}

// The main window (with its property), then each pop-out window (the frame's look only).
void applyBrightnessEverywhere(Container& c, Brightness b) {
    std::shared_ptr<MainWindowController> main = c.read(mainWindowControllerProvider);
    if (main && main->quitting()) return;  // nothing reaches the windows once the quit began
    std::shared_ptr<WindowController> window = c.read(windowControllerProvider);
    if (window) runDetached(window->setTitleBarBrightness(b), QStringLiteral("제목줄 밝기"));
    TitleBarWriter* writer = c.read(popOutTitleBarWriterProvider);
    if (!writer) return;
    for (QWidget* w : popOutWindows())
        if (auto* chat = qobject_cast<ChatWindow*>(w)) chat->setTitleBarBrightness(b);  // it remembers it
        else if (!writer->setDarkTitleBar(NativeWindowHandle(w->winId()), b, true))
            logDebugLine(QStringLiteral("대화창 제목줄 밝기를 바꾸지 못했습니다: "), QStringLiteral("the window system refused it"));
}

}  // namespace

const Provider<TitleBarWriter*> popOutTitleBarWriterProvider{
    "popOutTitleBarWriterProvider", [](Ref&) -> TitleBarWriter* { return &systemTitleBarWriter(); }};

const BackgroundHolder windowThemeSyncProvider{"windowThemeSyncProvider", [](Ref& ref) {
    Container* c = &ref.container();
    LifeGuard guard = ref.guard();
    ref.listen(
        brightnessProvider,
        [c, guard](const Brightness*, const Brightness& b) {
            if (guard) applyBrightnessEverywhere(*c, b);
        },
        true);
    // A burst of the desktop's own flips ends in one recolouring with the final value.
    auto pending = std::make_shared<TimerHandle>();
    std::shared_ptr<Clock> clock = ref.read(clockProvider);
    ref.listen(platformBrightnessProvider, [c, guard, clock, pending](const Brightness*, const Brightness&) {
        if (*pending) (*pending)->cancel();
        *pending = clock->startTimer(kPlatformBrightnessSettle, [c, guard] {
            if (guard) applyBrightnessEverywhere(*c, c->read(brightnessProvider));
        });
    });
    ref.onDispose([pending] {
        if (*pending) (*pending)->cancel();
        pending->reset();
    });
    return std::monostate{};
}};

QString chatWindowTitleFor(const RoomWithMembers& room, const std::optional<UserProfile>& account) {
    return room.title(account ? account->id : QString()) + QStringLiteral(" - KESTO v2");
}

}  // namespace kesto

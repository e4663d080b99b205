#include "platform/desktop_holders.h"

#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include "engine/host_names.h"
#include "core/main_window.h"
#include "settings_model/appearance_settings.h"

namespace kesto {

void MainWindowController::setTitleBarBrightness(Brightness brightness) {
    brightness_ = brightness;
    applyTitleBarBrightness();
}

QWidget* MainWindowController::window() {
    if (!window_ && findWindow_) window_ = findWindow_();
    return window_;
}

void MainWindowController::applyTitleBarBrightness() {
    if (!brightness_) return;
    if (!window()) return;
    window_->setProperty(kTitleBarProperty, *brightness_ == Brightness::dark ? 2 : 1);
}

namespace {

// Hidden to the tray or minimised: not visible.
bool windowShown(const QWidget* w) { return w->isVisible() && !(w->windowState() & Qt::WindowMinimized); }

class WindowStateWatcher : public QObject {
public:
    WindowStateWatcher(QWidget* window, Container& container) : QObject(window), window_(window), life_(container.lifetime()),
        container_(&container) {
        window->installEventFilter(this);
        minimised_ = bool(window->windowState() & Qt::WindowMinimized);
        visible().set(windowShown(window));
        // A start minimised (or hidden to the tray) has no focus.
        if (!windowShown(window)) focused().set(false);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_ || !life_.alive()) return false;
        switch (event->type()) {
        case QEvent::WindowActivate:
            if (windowShown(window_)) focused().set(true);  // never while hidden to the tray or minimised
            break;
        case QEvent::WindowDeactivate: focused().set(false); break;
        case QEvent::WindowStateChange: {
            const bool minimised = bool(window_->windowState() & Qt::WindowMinimized);
            if (minimised && !minimised_) {
                focused().set(false);
            } else if (!minimised && minimised_) {
                container_->read(mainWindowRestoreCountProvider.notifier()).increment();
                focused().set(true);
            }
            minimised_ = minimised;
            visible().set(windowShown(window_));
            break;
        }
        case QEvent::Show: visible().set(windowShown(window_)); break;
        case QEvent::Hide:  // hidden to the tray
            visible().set(false);
            focused().set(false);
            break;
        default: break;
        }
        return false;
    }

private:
    FlagNotifier& focused() { return container_->read(mainWindowFocusedProvider.notifier()); }
    FlagNotifier& visible() { return container_->read(mainWindowVisibleProvider.notifier()); }
    QWidget* window_;
    LifeGuard life_;
    Container* container_;
    bool minimised_ = false;
};

}  // namespace

bool MainWindowController::watchWindowState(Container& container) {
    if (stateWatcher_) return true;
    QWidget* w = window();
    if (!w) return false;
    stateWatcher_ = new WindowStateWatcher(w, container);
    return true;
}

const Provider<std::shared_ptr<MainWindowController>> mainWindowControllerProvider{
    "mainWindowControllerProvider", [](Ref&) { return std::make_shared<MainWindowController>(); }};

const BackgroundHolder windowThemeSyncProvider{"windowThemeSyncProvider", [](Ref& ref) {
    auto controller = ref.read(mainWindowControllerProvider);
    ref.listen(
        brightnessProvider,
        [controller](const Brightness*, const Brightness& b) { controller->setTitleBarBrightness(b); }, true);
    return std::monostate{};
}};
const BackgroundHolder mainWindowStateSyncProvider{"mainWindowStateSyncProvider", [](Ref& ref) {
    auto controller = ref.read(mainWindowControllerProvider);
    Container* container = &ref.container();
    if (!controller->watchWindowState(*container)) {
        // The window may come with the first frame: one more look on the next turn.
        LifeGuard life = container->lifetime();
        std::weak_ptr<MainWindowController> weak = controller;
        QTimer::singleShot(0, [weak, container, life] {
            if (auto c = weak.lock(); c && life.alive()) c->watchWindowState(*container);
        });
    }
    return std::monostate{};
}};
const BackgroundHolder messageArrivalProvider{"messageArrivalProvider", [](Ref&) { return std::monostate{}; }};

QString chatWindowTitleFor(const RoomWithMembers& room, const std::optional<UserProfile>& account) {
    return room.title(account ? account->id : QString()) + QStringLiteral(" - KESTO v2");
}

}  // namespace kesto

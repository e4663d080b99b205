#include "platform/main_window_controller.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "core/async.h"
#include "core/errors.h"
#include "core/log.h"
#include "engine/host_names.h"
#include "window_manager/title_bar.h"

namespace kesto {

namespace {
int titleBarValue(Brightness b) { return b == Brightness::dark ? 2 : 1; }
}  // namespace

bool TitleBarWriter::nativeWriteProperty(NativeWindowHandle window, int value) {
    return plugins::writeTitleBarProperty(window, value);
}

bool TitleBarWriter::nativeSetDark(NativeWindowHandle window, bool dark, bool redraw) {
    return plugins::setTitleBarDark(window, dark, redraw);
}

bool TitleBarWriter::writeTitleBarProperty(NativeWindowHandle window, Brightness brightness) {
    try {
        // A refusal without a throw is not logged: the frame's look is still set.
        return nativeWriteProperty(window, titleBarValue(brightness));
    } catch (...) {
        logDebugLine(QStringLiteral("제목줄 밝기 값을 적지 못했습니다: "), describeException(std::current_exception()));
        return false;
    }
}

bool TitleBarWriter::setDarkTitleBar(NativeWindowHandle window, Brightness brightness, bool redraw) {
    try {
        if (nativeSetDark(window, brightness == Brightness::dark, redraw)) return true;
        logDebugLine(QStringLiteral("제목줄 밝기를 바꾸지 못했습니다: "), QStringLiteral("the window system refused it"));
    } catch (...) {
        logDebugLine(QStringLiteral("제목줄 밝기를 바꾸지 못했습니다: "), describeException(std::current_exception()));
    }
    return false;
}

void TitleBarWriter::write(NativeWindowHandle window, Brightness brightness, bool redraw) {
    writeTitleBarProperty(window, brightness);
    setDarkTitleBar(window, brightness, redraw);
}

TitleBarWriter& systemTitleBarWriter() {
    static TitleBarWriter writer;
    return writer;
}

WindowRect centredWindowRect(QSizeF size, const std::vector<WindowRect>& screens, QPointF pointer) {
    if (screens.empty()) return {pointer.x(), pointer.y(), pointer.x() + size.width(), pointer.y() + size.height()};
    const WindowRect* area = &screens.front();
    for (const WindowRect& s : screens) {
        if (pointer.x() >= s.left && pointer.x() < s.right && pointer.y() >= s.top && pointer.y() < s.bottom) {
            area = &s;
            break;
        }
    }
    // Never above or left of the area: a window taller than it keeps its title bar reachable.
    const double left = std::max(area->left, area->left + (area->width() - size.width()) / 2);
    const double top = std::max(area->top, area->top + (area->height() - size.height()) / 2);
    return {left, top, left + size.width(), top + size.height()};
}

MainWindowController::MainWindowController(plugins::WindowManager& windowManager, ScreenSource screens,
                                           MainWindowCallbacks callbacks, TitleBarWriter& titleBar)
    : wm_(windowManager), screens_(std::move(screens)), titleBar_(titleBar) {
    setCallbacks(std::move(callbacks));
    if (!callbacks_.trayAvailable) callbacks_.trayAvailable = [] { return true; };
}

void MainWindowController::setCallbacks(MainWindowCallbacks next) {
    if (next.shown) callbacks_.shown = std::move(next.shown);
    if (next.focused) callbacks_.focused = std::move(next.focused);
    if (next.restored) callbacks_.restored = std::move(next.restored);
    if (next.firstTrayNotice) callbacks_.firstTrayNotice = std::move(next.firstTrayNotice);
    if (next.trayAvailable) callbacks_.trayAvailable = std::move(next.trayAvailable);
    if (next.applyBackdrop) callbacks_.applyBackdrop = std::move(next.applyBackdrop);
}

void MainWindowController::setTrayAvailable(std::function<bool()> available) {
    if (available) callbacks_.trayAvailable = std::move(available);
}

void MainWindowController::publishShown() {
    if (callbacks_.shown) callbacks_.shown(shownNow());
}

void MainWindowController::callFocused(bool focused) {
    if (callbacks_.focused) callbacks_.focused(focused);
}

QCoro::Task<void> MainWindowController::prepare(bool startMinimized) {
    std::weak_ptr<MainWindowController> weak = weak_from_this();
    wm_.setListener([weak](plugins::WindowEvent e) {
        if (auto self = weak.lock()) self->onWindowEvent(e);
    });
    wm_.setPreventClose(true);
    wm_.waitUntilReadyToShow();
    if (wm_.isFullScreen()) wm_.leaveFullScreen();
    if (wm_.isMaximized()) wm_.unmaximize();
    if (wm_.isMinimized()) wm_.restore();
    wm_.setSize(kPreparedWindowSize);
    const std::vector<WindowRect> screens = screens_ ? screens_() : std::vector<WindowRect>{};
    const WindowRect at = centredWindowRect(kPreparedWindowSize, screens, wm_.cursorPosition());
    wm_.setBounds(QRectF(at.left, at.top, at.width(), at.height()));
    wm_.setMinimumSize(kMainMinimumSize);
    wm_.setTitle(QString::fromLatin1(kMainWindowTitle));
    if (startMinimized) {
        hiddenToTray_ = true;
        callFocused(false);
        wm_.hide();
    } else {
        wm_.show();
        wm_.focus();
    }
    co_return;
}

void MainWindowController::doHideToTray() {
    hiddenToTray_ = true;
    callFocused(false);
    publishShown();
    wm_.hide();  // it leaves the taskbar
}

void MainWindowController::doMinimize() {
    if (quitting_) return;
    wm_.minimize();
}

QCoro::Task<void> MainWindowController::hideToTray() {
    doHideToTray();
    co_return;
}

QCoro::Task<void> MainWindowController::minimize() {
    doMinimize();
    co_return;
}

void MainWindowController::doShow() {
    const bool wasHidden = hiddenToTray_;
    hiddenToTray_ = false;
    minimised_ = false;
    publishShown();
    if (wasHidden && callbacks_.restored) callbacks_.restored();
    if (wm_.isMinimized()) wm_.restore();
    wm_.show();
    wm_.focus();
    if (maximizeWhenShown_) {
        maximizeWhenShown_ = false;
        wm_.maximize();
    }
}

QCoro::Task<void> MainWindowController::show() {
    doShow();
    co_return;
}

QCoro::Task<void> MainWindowController::finishQuit() {
    quitting_ = true;
    wm_.setPreventClose(false);
    wm_.destroy();
    co_return;
}

std::optional<NativeWindowHandle> MainWindowController::handle() {
    if (handle_) return handle_;
    const NativeWindowHandle h = wm_.nativeHandle();
    if (quitting_ || h == 0) return std::nullopt;
    handle_ = h;
    return handle_;
}

QCoro::Task<WindowBackdropKind> MainWindowController::applyMainBackdrop() {
    if (quitting_) co_return WindowBackdropKind::gradient;
    try {
        const std::optional<NativeWindowHandle> h = handle();
        if (!h) co_return WindowBackdropKind::gradient;
        if (!callbacks_.applyBackdrop) co_return applyWindowBackdrop(*h, wantedWindowBackdrop());
        co_return callbacks_.applyBackdrop(*h);
    } catch (...) {
        logDebugLine(QStringLiteral("창 바탕을 칠하지 못했습니다: "), describeException(std::current_exception()));
    }
    co_return WindowBackdropKind::gradient;
}

QCoro::Task<void> MainWindowController::setTitleBarBrightness(Brightness brightness) {
    brightness_ = brightness;
    co_await applyTitleBarBrightness(true);
}

QCoro::Task<void> MainWindowController::applyTitleBarBrightness(bool redraw) {
    if (!brightness_ || quitting_) co_return;
    try {
        const std::optional<NativeWindowHandle> h = handle();
        if (!h) co_return;  // asked again when the window gains the focus
        titleBar_.write(*h, *brightness_, redraw);
    } catch (...) {
        logDebugLine(QStringLiteral("제목줄 밝기를 바꾸지 못했습니다: "), describeException(std::current_exception()));
    }
}

QCoro::Task<void> MainWindowController::setPhoneWidthLock(bool locked) {
    const double width = locked ? kPhoneWidthLimit : kUnlimitedWindowSide;
    wm_.setMaximumSize(QSizeF(width, kUnlimitedWindowSide));
    wm_.setMaximizable(!locked);
    co_return;
}

QCoro::Task<WindowGeometry> MainWindowController::readGeometry() {
    const QRectF b = wm_.bounds();
    WindowGeometry g{{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()}, wm_.isMaximized()};
    co_return g;
}

QCoro::Task<void> MainWindowController::applyGeometry(WindowGeometry geometry) {
    if (wm_.isMaximized()) wm_.unmaximize();
    const WindowRect& r = geometry.bounds;
    wm_.setBounds(QRectF(r.left, r.top, r.width(), r.height()));
    maximizeWhenShown_ = false;
    if (geometry.maximised) {
        if (!hiddenToTray_) wm_.maximize();
        else maximizeWhenShown_ = true;  // at the next show
    }
    co_return;
}

QCoro::Task<std::vector<WindowRect>> MainWindowController::listScreens() {
    std::vector<WindowRect> screens = screens_ ? screens_() : std::vector<WindowRect>{};
    co_return screens;
}

void MainWindowController::reportBoundsChanged() {
    if (hiddenToTray_) return;
    if (wm_.isMinimized()) return;
    reportBoundsChangedToListeners();
}

void MainWindowController::onWindowEvent(plugins::WindowEvent event) {
    using plugins::WindowEvent;
    switch (event) {
    case WindowEvent::close:
        // Close is prevented: the close button hides to the tray, or minimises without one.
        if (callbacks_.trayAvailable()) {
            try {
                doHideToTray();
                if (callbacks_.firstTrayNotice) callbacks_.firstTrayNotice();
            } catch (...) {
                logError(QStringLiteral("닫기: 트레이로 숨기기 · 첫 안내"), std::current_exception());
            }
        } else {
            try {
                doMinimize();
            } catch (...) {
                logError(QStringLiteral("닫기: 최소화하지 못했습니다"), std::current_exception());
            }
        }
        break;
    case WindowEvent::focus: {
        callFocused(!hiddenToTray_);
        if (!hiddenToTray_ && minimised_) {
            minimised_ = false;
            publishShown();
        }
        QCoro::Task<void> again = applyTitleBarBrightness(false);
        runDetached(std::move(again), QStringLiteral("제목줄 밝기"));
        break;
    }
    case WindowEvent::blur: callFocused(false); break;
    case WindowEvent::minimize:
        minimised_ = true;
        callFocused(false);
        publishShown();
        break;
    case WindowEvent::restore: {
        // One come-back counts once: a show from the tray counted it already.
        const bool cameBack = minimised_;
        minimised_ = false;
        publishShown();
        callFocused(true);
        if (cameBack && callbacks_.restored) callbacks_.restored();
        break;
    }
    case WindowEvent::maximize:
        if (minimised_) onWindowEvent(WindowEvent::restore);
        reportBoundsChanged();
        break;
    case WindowEvent::unmaximize:
    case WindowEvent::resized:
    case WindowEvent::moved: reportBoundsChanged(); break;
    }
}

QCoro::Task<void> showFirstTrayNotice(std::shared_ptr<Preferences> prefs, std::shared_ptr<NotificationDispatcher> dispatcher) {
    if (!prefs || prefs->getBool(kTrayNoticeShownKey) == true) co_return;
    prefs->setBool(kTrayNoticeShownKey, true);
    if (!dispatcher) co_return;
    try {
        co_await dispatcher->showNotice(QString::fromLatin1(kMainWindowTitle), QStringLiteral("KESTO v2는 트레이에서 계속 실행됩니다"));
    } catch (...) {
        logError(QStringLiteral("트레이 첫 안내를 띄우지 못했습니다"), std::current_exception());
    }
}

const Provider<std::shared_ptr<MainWindowController>> mainWindowControllerProvider{
    "mainWindowControllerProvider", [](Ref&) -> std::shared_ptr<MainWindowController> { return nullptr; }};

}  // namespace kesto

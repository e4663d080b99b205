#pragma once

// The main window as the application drives it: close to the tray (or the taskbar without a
// tray), shown / focused / restored reports, the title bar's brightness, the backdrop and the
// geometry. It works through the window-manager plug-in, so a test drives it with a fake one.

#include <QCoroTask>
#include <QPointF>
#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/preferences.h"
#include "core/state_container.h"
#include "desktop/window_controller.h"
#include "platform/notification_dispatcher.h"
#include "platform/window_backdrop.h"
#include "ui/theme.h"
#include "window_manager/window_manager_plugin.h"

namespace kesto {

// The native title bar's brightness. The main window gets the "KestoTitleBar" property (1 light,
// 2 dark), which the host applies again by itself, and the frame's look; a pop-out the look only.
class TitleBarWriter {
public:
    virtual ~TitleBarWriter() = default;
    // True when the window system took the property. A throw is logged, then false.
    virtual bool writeTitleBarProperty(NativeWindowHandle window, Brightness brightness);
    // True when the frame took the look; a failure is logged, then false.
    virtual bool setDarkTitleBar(NativeWindowHandle window, Brightness brightness, bool redraw = true);
    // The main window's: the property, then the look.
    void write(NativeWindowHandle window, Brightness brightness, bool redraw);

protected:
    // The native calls; either may throw.
    virtual bool nativeWriteProperty(NativeWindowHandle window, int value);
    virtual bool nativeSetDark(NativeWindowHandle window, bool dark, bool redraw);
};
TitleBarWriter& systemTitleBarWriter();

// What the desktop start-up hears from the window.
struct MainWindowCallbacks {
    std::function<void(bool)> shown;
    std::function<void(bool)> focused;
    std::function<void()> restored;
    std::function<void()> firstTrayNotice;
    // Whether closing may hide the window to the tray; true until the tray says otherwise.
    std::function<bool()> trayAvailable;
    // The backdrop actually in use once applied to the window.
    std::function<WindowBackdropKind(NativeWindowHandle)> applyBackdrop;
};

inline constexpr QSizeF kPreparedWindowSize{400, 720};
inline constexpr QSizeF kMainMinimumSize{360, 560};
inline constexpr double kUnlimitedWindowSide = 100000;

// Where a window of `size` is centred: the visible area of the screen under the pointer, the
// first (primary) screen when no screen holds it; the pointer's corner without screens.
WindowRect centredWindowRect(QSizeF size, const std::vector<WindowRect>& screens, QPointF pointer);

class MainWindowController : public WindowController, public std::enable_shared_from_this<MainWindowController> {
public:
    using ScreenSource = std::function<std::vector<WindowRect>()>;

    // The window manager outlives the controller (the engine's plug-in lives as long as the process).
    MainWindowController(plugins::WindowManager& windowManager, ScreenSource screens, MainWindowCallbacks callbacks,
                         TitleBarWriter& titleBar = systemTitleBarWriter());

    // Replaces the callbacks given (an empty one keeps the one before).
    void setCallbacks(MainWindowCallbacks callbacks);
    void setTrayAvailable(std::function<bool()> available);

    // Close prevention, 400 by 720 centred on the pointer's screen, the minimum size and the title;
    // then hidden to the tray when `startMinimized`, else shown and focused.
    QCoro::Task<void> prepare(bool startMinimized);
    QCoro::Task<void> hideToTray();
    QCoro::Task<void> minimize();
    // Lets the close through and ends the window; nothing is minimised, themed or backed after it.
    QCoro::Task<void> finishQuit();
    // The backdrop in use: the gradient while quitting or without a native window. Never fails.
    QCoro::Task<WindowBackdropKind> applyMainBackdrop();
    // Writes the stored brightness to the window once both are known.
    QCoro::Task<void> applyTitleBarBrightness(bool redraw = true);

    QCoro::Task<void> show() override;
    QCoro::Task<std::vector<WindowRect>> listScreens() override;
    QCoro::Task<WindowGeometry> readGeometry() override;
    QCoro::Task<void> applyGeometry(WindowGeometry geometry) override;
    QCoro::Task<void> setPhoneWidthLock(bool locked) override;
    QCoro::Task<void> setTitleBarBrightness(Brightness brightness) override;

    // The plug-in's events.
    void onWindowEvent(plugins::WindowEvent event);

    bool quitting() const { return quitting_; }
    bool hiddenToTray() const { return hiddenToTray_; }
    bool minimised() const { return minimised_; }
    bool maximizeWhenShown() const { return maximizeWhenShown_; }
    // Neither hidden to the tray nor minimised.
    bool shownNow() const { return !hiddenToTray_ && !minimised_; }

private:
    void publishShown();
    void callFocused(bool focused);
    void doHideToTray();
    void doMinimize();
    void doShow();
    void reportBoundsChanged();
    std::optional<NativeWindowHandle> handle();

    plugins::WindowManager& wm_;
    ScreenSource screens_;
    TitleBarWriter& titleBar_;
    MainWindowCallbacks callbacks_;
    bool minimised_ = false;
    std::optional<NativeWindowHandle> handle_;
    std::optional<Brightness> brightness_;
    bool quitting_ = false;
    bool hiddenToTray_ = false;
    bool maximizeWhenShown_ = false;
};

// Once per preferences store: "trayNoticeShown" stored first, then the notice, so a notice that
// fails to show is not tried again.
QCoro::Task<void> showFirstTrayNotice(std::shared_ptr<Preferences> prefs, std::shared_ptr<NotificationDispatcher> dispatcher);
inline const QString kTrayNoticeShownKey = QStringLiteral("trayNoticeShown");

// The desktop start-up's controller; none without a desktop (windowControllerProvider then has
// the in-memory one). Both holders give the same object where it exists.
extern const Provider<std::shared_ptr<MainWindowController>> mainWindowControllerProvider;

}  // namespace kesto

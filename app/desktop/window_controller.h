#pragma once

// The service through which the application acts on its main window, and the window geometry
// record the synced preferences keep. Where no desktop shell runs, an in-memory controller.

#include <QCoroTask>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/json.h"
#include "core/state_container.h"
#include "ui/theme.h"

namespace kesto {

// A rectangle in logical pixels.
struct WindowRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
    bool operator==(const WindowRect&) const = default;
};

struct WindowGeometry {
    WindowRect bounds;
    bool maximised = false;
    bool operator==(const WindowGeometry&) const = default;

    // {"x", "y", "w", "h", "max"}, the numbers rounded half away from zero.
    Json toJson() const;
    // None unless x, y, w and h are finite numbers within ±2^31 with w and h above 0 (a synced
    // section may hold anything; beyond that range no integer form exists).
    static std::optional<WindowGeometry> fromJson(const Json& value);
};

inline constexpr double kMinWindowWidth = 360;
inline constexpr double kMinWindowHeight = 560;
inline constexpr double kDefaultWindowWidth = 400;
inline constexpr double kDefaultWindowHeight = 720;
// Below 600 the frame takes its phone layout; the phone-wide window stays just under it.
inline constexpr double kPhoneWidthLimit = 599;

// Fits a rectangle onto the screen it overlaps most (the first on ties or without overlap).
WindowRect clampWindowRect(const WindowRect& bounds, const std::vector<WindowRect>& screens);
// A copy of the shape section (empty without one) without "mode" and "pcBounds".
Json shapeSectionWithoutWindowKeys(const std::optional<Json>& shape);

class WindowController {
public:
    virtual ~WindowController() = default;
    // The window was moved, resized, maximised or unmaximised while shown. The listener is
    // called until the subscription is closed.
    Subscription onBoundsChanged(std::function<void()> listener);
    // Brings the window to the front.
    virtual QCoro::Task<void> show() = 0;
    // The visible area of each display.
    virtual QCoro::Task<std::vector<WindowRect>> listScreens() = 0;
    virtual QCoro::Task<WindowGeometry> readGeometry() = 0;
    virtual QCoro::Task<void> applyGeometry(WindowGeometry geometry) = 0;
    // Keeps the window phone-wide, or lifts that.
    virtual QCoro::Task<void> setPhoneWidthLock(bool locked) = 0;
    virtual QCoro::Task<void> setTitleBarBrightness(Brightness brightness) = 0;

protected:
    void reportBoundsChangedToListeners();

private:
    struct Listeners {
        std::uint64_t next = 0;
        std::map<std::uint64_t, std::function<void()>> byId;
    };
    std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
};

// No native window: it remembers what it was asked; its bounds never change by themselves.
class InMemoryWindowController : public WindowController {
public:
    WindowGeometry geometry{{0, 0, 400, 720}, false};
    std::vector<WindowGeometry> applied;
    std::vector<Brightness> brightnesses;
    int showCount = 0;
    std::vector<WindowRect> screens{{0, 0, 1920, 1080}};
    std::vector<bool> phoneWidthLocks;

    QCoro::Task<void> show() override;
    QCoro::Task<std::vector<WindowRect>> listScreens() override;
    QCoro::Task<WindowGeometry> readGeometry() override;
    QCoro::Task<void> applyGeometry(WindowGeometry geometry) override;
    QCoro::Task<void> setPhoneWidthLock(bool locked) override;
    QCoro::Task<void> setTitleBarBrightness(Brightness brightness) override;
    // For tests: as if the user moved the window.
    void simulateBoundsChanged() { reportBoundsChangedToListeners(); }
};

// The desktop start-up replaces it with the main window's controller.
extern const Provider<std::shared_ptr<WindowController>> windowControllerProvider;

}  // namespace kesto

#pragma once

// The service through which the application acts on its main window, and the window geometry
// record the synced preferences keep. Where no desktop shell runs, an in-memory controller.

#include <QCoroTask>
#include <memory>
#include <optional>
#include <vector>

#include "core/json.h"
#include "core/state_container.h"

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
    // None unless x, y, w and h are finite numbers with w and h above 0.
    static std::optional<WindowGeometry> fromJson(const Json& value);
};

inline constexpr double kMinWindowWidth = 360;
inline constexpr double kMinWindowHeight = 560;

// Fits a rectangle onto the screen it overlaps most (the first on ties or without overlap).
WindowRect clampWindowRect(const WindowRect& bounds, const std::vector<WindowRect>& screens);
// A copy of the shape section (empty without one) without "mode" and "pcBounds".
Json shapeSectionWithoutWindowKeys(const std::optional<Json>& shape);

class WindowController {
public:
    virtual ~WindowController() = default;
    // The visible area of each display.
    virtual QCoro::Task<std::vector<WindowRect>> listScreens() = 0;
    virtual QCoro::Task<WindowGeometry> readGeometry() = 0;
    virtual QCoro::Task<void> applyGeometry(WindowGeometry geometry) = 0;
    // Keeps the window phone-wide, or lifts that.
    virtual QCoro::Task<void> setPhoneWidthLock(bool locked) = 0;
};

// No native window: it remembers what it was asked.
class InMemoryWindowController : public WindowController {
public:
    WindowGeometry geometry{{0, 0, 400, 720}, false};
    std::vector<WindowGeometry> applied;
    std::vector<WindowRect> screens{{0, 0, 1920, 1080}};
    std::vector<bool> phoneWidthLocks;

    QCoro::Task<std::vector<WindowRect>> listScreens() override;
    QCoro::Task<WindowGeometry> readGeometry() override;
    QCoro::Task<void> applyGeometry(WindowGeometry geometry) override;
    QCoro::Task<void> setPhoneWidthLock(bool locked) override;
};

// The desktop start-up replaces it with the main window's controller.
extern const Provider<std::shared_ptr<WindowController>> windowControllerProvider;

}  // namespace kesto

/*
 * Turns the window's geometry into JSON and back, fits a rectangle onto the present screens and
 * tells listeners when the bounds change. Reading is strict, so a geometry from fromJson has
 * finite edges and a positive size before it reaches clampWindowRect. Listeners live in a shared
 * table that subscriptions hold weakly; a derived controller reports changes through the base. The
 * in-memory controller records its calls and finishes them without waiting.
 */
#include "desktop/window_controller.h"

#include <algorithm>
#include <cmath>

namespace kesto {

namespace {
Json roundedInt(double v) { return Json(std::int64_t(std::round(v))); }  // std::round: halves away from zero

// Rounding beyond the 64-bit range is undefined; a window is far inside ±2^31.
constexpr double kCoordinateLimit = 2147483648.0;

// None for a missing key, a non-number, NaN, infinity or a magnitude above the limit; exactly 2^31
// still passes.
std::optional<double> finiteNumber(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return std::nullopt;
    const double v = it->get<double>();
    if (!std::isfinite(v) || std::fabs(v) > kCoordinateLimit) return std::nullopt;
    return v;
}
}  // namespace

Json WindowGeometry::toJson() const {
    Json out = Json::object();
    out["x"] = roundedInt(bounds.left);
    out["y"] = roundedInt(bounds.top);
    // Taken from the unrounded edges: left 0.5 and right 100.4 give x 1 and w 100, not 99.
    out["w"] = roundedInt(bounds.width());
    out["h"] = roundedInt(bounds.height());
    out["max"] = maximised;
    return out;
}

std::optional<WindowGeometry> WindowGeometry::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto x = finiteNumber(value, "x");
    const auto y = finiteNumber(value, "y");
    const auto w = finiteNumber(value, "w");
    const auto h = finiteNumber(value, "h");
    if (!x || !y || !w || !h || *w <= 0 || *h <= 0) return std::nullopt;
    auto max = value.find("max");
    // A missing or non-boolean "max" reads as not maximised instead of rejecting the whole record.
    const bool maximised = max != value.end() && max->is_boolean() && max->get<bool>();
    return WindowGeometry{{*x, *y, *x + *w, *y + *h}, maximised};
}

WindowRect clampWindowRect(const WindowRect& bounds, const std::vector<WindowRect>& screens) {
    if (screens.empty()) {
        const double w = std::max(bounds.width(), kMinWindowWidth);
        const double h = std::max(bounds.height(), kMinWindowHeight);
        return {bounds.left, bounds.top, bounds.left + w, bounds.top + h};
    }
    const WindowRect* best = &screens.front();
    double bestArea = 0;
    for (const WindowRect& s : screens) {
        const double iw = std::min(s.right, bounds.right) - std::max(s.left, bounds.left);
        const double ih = std::min(s.bottom, bounds.bottom) - std::max(s.top, bounds.top);
        const double area = iw > 0 && ih > 0 ? iw * ih : 0;
        if (area > bestArea) {
            bestArea = area;
            best = &s;
        }
    }
    const WindowRect& s = *best;
    // The minimum is applied last and wins over a small screen: on one 300 wide the result is 360
    // wide and sticks out on the right.
    const double w = std::max(kMinWindowWidth, std::min(bounds.width(), s.width()));
    const double h = std::max(kMinWindowHeight, std::min(bounds.height(), s.height()));
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. On a screen from 0 to 1920, a window 400 wide at 1800 moves to 1520.
    const double left = std::clamp(bounds.left, s.left, std::max(s.left, s.right - w));
    const double top = std::clamp(bounds.top, s.top, std::max(s.top, s.bottom - h));
    return {left, top, left + w, top + h};
}

Json shapeSectionWithoutWindowKeys(const std::optional<Json>& shape) {
    Json out = shape && shape->is_object() ? *shape : Json::object();
    out.erase("mode");
    out.erase("pcBounds");
    return out;
}

Subscription WindowController::onBoundsChanged(std::function<void()> listener) {
    // Ids are not reused, so closing an old subscription can't remove a newer listener. The weak
    // pointer makes closing harmless once the controller is gone.
    const std::uint64_t id = listeners_->next++;
    listeners_->byId.emplace(id, std::move(listener));
    std::weak_ptr<Listeners> weak = listeners_;
    return Subscription([weak, id] {
        if (auto l = weak.lock()) l->byId.erase(id);
    });
}

void WindowController::reportBoundsChangedToListeners() {
    // A listener may close its subscription (or another's) while it runs.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, fn] : listeners_->byId) ids.push_back(id);
    // Keeps the table alive if a listener destroys the controller; the loop below touches no
    // member.
    auto keep = listeners_;
    for (std::uint64_t id : ids) {
        auto it = keep->byId.find(id);
        if (it == keep->byId.end()) continue;
        // Called through a copy: erasing its own entry would otherwise destroy the function while
        // it runs.
        std::function<void()> fn = it->second;
        fn();
    }
}

QCoro::Task<void> InMemoryWindowController::show() {
    ++showCount;
    co_return;
}

QCoro::Task<void> InMemoryWindowController::setTitleBarBrightness(Brightness brightness) {
    brightnesses.push_back(brightness);
    co_return;
}

QCoro::Task<std::vector<WindowRect>> InMemoryWindowController::listScreens() {
    std::vector<WindowRect> copy = screens;
    co_return copy;
}

QCoro::Task<WindowGeometry> InMemoryWindowController::readGeometry() {
    WindowGeometry copy = geometry;
    co_return copy;
}

QCoro::Task<void> InMemoryWindowController::applyGeometry(WindowGeometry next) {
    applied.push_back(next);
    // Listeners are not told of this change; simulateBoundsChanged does that.
    geometry = next;
    co_return;
}

QCoro::Task<void> InMemoryWindowController::setPhoneWidthLock(bool locked) {
    phoneWidthLocks.push_back(locked);
    co_return;
}

const Provider<std::shared_ptr<WindowController>> windowControllerProvider{
    "windowControllerProvider", [](Ref&) -> std::shared_ptr<WindowController> { return std::make_shared<InMemoryWindowController>(); }};

}  // namespace kesto

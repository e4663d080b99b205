#pragma once

// Where the new-message preview card goes in the window: clear of the composer being typed in,
// the room's side panel, the phone tab bar, the on-screen keyboard and a visible snack message.
// A pure function of what the host reads at each placement.

#include <QRectF>
#include <optional>

namespace kesto {

struct ArrivalPreviewInputs {
    bool inRoom = false;                      // the location names a chat room
    double width = 0;                         // the window
    double height = 0;
    double keyboard = 0;                      // the bottom view inset
    double safeTop = 0;
    double safeBottom = 0;
    std::optional<QRectF> composer;           // window rectangles; read only in a room
    std::optional<QRectF> sidePanel;
    std::optional<double> tabBarTop;          // window y of the phone tab bar's top
    std::optional<double> snackTop;           // window y of the snack message's top
    std::optional<QRectF> focused;            // the element holding the keyboard focus
};

// Each value unset leaves that side free.
struct ArrivalPreviewPlacement {
    std::optional<double> left;
    std::optional<double> top;
    std::optional<double> right;
    std::optional<double> bottom;
    std::optional<double> width;
    bool operator==(const ArrivalPreviewPlacement&) const = default;
};

ArrivalPreviewPlacement placeArrivalPreview(const ArrivalPreviewInputs& in);

// The card's rectangle for a placement, given the card's height for a width; a free width
// spans between left and right, a free left hugs the right edge.
QRectF arrivalPreviewRect(const ArrivalPreviewPlacement& placement, double windowWidth, double windowHeight,
                          double cardHeight);

}  // namespace kesto

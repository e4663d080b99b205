/*
 * Places the card in two steps that keep no state: window readings become offsets from the window
 * edges, then those offsets and a card height become a rectangle. A room with a known composer is
 * handled first, then a phone-width window, then a wider one. The snack message is applied last,
 * on top of whichever case was chosen.
 */
#include "chat/arrival_preview_placement.h"

#include <algorithm>

#include "platform/window_content_frame.h"
#include "ui/window_size_watch.h"

namespace kesto {

ArrivalPreviewPlacement placeArrivalPreview(const ArrivalPreviewInputs& in) {
    ArrivalPreviewPlacement out;
    const double W = in.width;
    const double H = in.height;
    const bool phone = isPhoneWidth(W);
    const bool keyboardOpen = in.keyboard > 0;
    const std::optional<QRectF> C = in.inRoom ? in.composer : std::nullopt;
    if (C) {
        out.bottom = std::max(0.0, H - C->top() + 8);
        const double m = phone ? 12 : 16;
        double rightEdge = C->right() - m;
        if (!phone && in.sidePanel) {
            const double limit = in.sidePanel->left() - m;
            // The panel moves the card only if 240 pixels stay free. With the composer's left at
            // 300 and m 16, a panel at 700 leaves 368, so the card stops at 684; a panel at 500
            // leaves 168 and is ignored.
            if (limit - C->left() - m >= 240) rightEdge = std::min(rightEdge, limit);
        }
        out.right = std::max(0.0, W - rightEdge);
        if (phone) out.left = C->left() + m;
        else out.width = std::clamp(rightEdge - C->left() - m, 0.0, 320.0);
    } else if (phone) {
        if (in.inRoom || keyboardOpen) {
            const std::optional<QRectF> F = keyboardOpen ? in.focused : std::nullopt;
            // With height 800 and keyboard 300 the middle is 250: outside a room, a focused
            // element centred at 100 puts the card at the bottom, one at 300 or an unknown one
            // puts it at the top.
            if (!F || in.inRoom || F->center().y() >= (H - in.keyboard) / 2)
                out.top = in.safeTop + (keyboardOpen ? 0 : 56) + (in.inRoom ? 56 : 0) + 8;
            else
                out.bottom = in.keyboard + 8;
        } else {
            out.bottom = in.tabBarTop ? std::max(12.0, H - *in.tabBarTop + 12) : in.safeBottom + 84;
        }
        out.left = 12;
        out.right = 12;
    } else {
        out.width = std::min(320.0, W - 32);
        out.right = 16;
        if (in.inRoom) out.top = isCompactWindow(QSize(int(W), int(H))) ? 132 : 144;
        else out.bottom = 16;
    }
    // Raises a bottom-anchored card and never lowers it; a card placed from the top is left alone.
    if (out.bottom && in.snackTop) out.bottom = std::max(*out.bottom, H - *in.snackTop + 12);
    return out;
}

QRectF arrivalPreviewRect(const ArrivalPreviewPlacement& p, double windowWidth, double windowHeight, double cardHeight) {
    const double right = windowWidth - p.right.value_or(0);
    double width = p.width.value_or(right - p.left.value_or(0));
    width = std::max(0.0, width);
    const double left = p.width ? (p.left ? *p.left : right - width) : p.left.value_or(0);
    const double top = p.top ? *p.top : windowHeight - p.bottom.value_or(0) - cardHeight;
    return {left, top, width, cardHeight};
}

}  // namespace kesto

#pragma once

// Where a room's side panel goes: beside the messages as a card of its own when the room is at
// least 720 wide, else over the messages from below the header, behind a scrim, at most 300 wide.
// The chat card's and the side card's rounded corners are painted over their children.

#include <QRect>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/palette.h"

namespace kesto {

class Container;
struct RoomWithMembers;

inline constexpr int kRoomSidePanelWidth = 300;
inline constexpr int kRoomSideGap = 12;
inline constexpr int kRoomNarrowWidth = 720;
inline constexpr int kRoomCardRadius = 20;

struct RoomSideLayout {
    bool narrow = false;
    QRect chat;                 // the chat card
    std::optional<QRect> gap;   // wide with a panel
    std::optional<QRect> side;  // the panel's card
    std::optional<QRect> scrim; // narrow with a panel
    bool operator==(const RoomSideLayout&) const = default;
};
// The phone layout never shows a panel.
RoomSideLayout roomSideLayout(QSize area, bool hasPanel, bool phone);

// Paints what lies outside the given rounded corners in a palette colour, over its parent's
// children; takes no input.
class RoundedCorners : public QWidget {
    Q_OBJECT
public:
    RoundedCorners(QWidget* parent, QColor AppPalette::*backdrop);
    // Corners as Qt::Corner bits (1 << Qt::TopLeftCorner ...); none hides it.
    void setCorners(unsigned corners);
    unsigned corners() const { return corners_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor AppPalette::*backdrop_;
    unsigned corners_ = 0;
};

}  // namespace kesto

#pragma once

// A rail item while the layout is edited: the normal entry (faded when hidden), a hide/show
// button for the items that may be hidden, up and down arrows in rail order mode; dragged onto
// another item it goes in front of it.

#include <QWidget>

#include "core/state_container.h"
#include "frame/layout_drag.h"
#include "frame_model/rail_menu_layout.h"

namespace kesto {

class AppIconButton;
class RailEntry;

struct RailEditOptions {
    RailMenuItem item = RailMenuItem::talk;
    bool hidden = false;
    bool canHide = false;
    bool showArrows = false;
    bool canMoveUp = false;
    bool canMoveDown = false;
    QString label;
};
// The items whose hide button shows.
bool railItemCanHide(RailMenuItem item);
RailEditOptions railEditOptions(const RailMenuLayout& rail, bool railOrderMode, RailMenuItem item);

class RailEditItem : public DropTarget {
    Q_OBJECT
public:
    static constexpr int kArrowRowHeight = 32;
    RailEditItem(Container& container, RailEditOptions options, RailEntry* normal, QWidget* parent = nullptr);
    const RailEditOptions& options() const { return o_; }
    RailEntry* normal() const { return normal_; }
    AppIconButton* hideButton() const { return hide_; }
    AppIconButton* upButton() const { return up_; }
    AppIconButton* downButton() const { return down_; }
    bool acceptsDrop(const DragPayload& payload) const override;
    void dropPayload(const DragPayload& payload) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void changeRail(const std::function<RailMenuLayout(const RailMenuLayout&)>& change);
    Container& container_;
    RailEditOptions o_;
    RailEntry* normal_;
    AppIconButton* hide_ = nullptr;
    AppIconButton* up_ = nullptr;
    AppIconButton* down_ = nullptr;
};

}  // namespace kesto

/*
 * Turns one rail entry into an editable one: railEditOptions flattens the arrangement into plain
 * flags, and the constructor builds the buttons from them once. Each change, by button or by drop,
 * goes through changeRail, which applies a function to the rail as it stands at that moment. The
 * flags are not refreshed afterwards, so showing a changed arrangement takes a new item.
 */
#include "frame/rail_edit_item.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "frame/app_rail.h"
#include "frame_model/layout_edit.h"
#include "ui/buttons.h"
#include "ui/paint_utils.h"
#include "ui/palette.h"

namespace kesto {

namespace {

// The arrows: primary text when they can move, tertiary at 45 % and inert otherwise.
class ArrowButton : public AppIconButton {
public:
    ArrowButton(char32_t glyph, const QString& tooltip, bool enabled, QWidget* parent)
        : AppIconButton(glyph, tooltip, 32, 18, enabled ? &AppPalette::textPrimary : &AppPalette::textTertiary, parent) {
        setEnabled(enabled);
    }

protected:
    // When disabled the base painting is skipped altogether, leaving just the faded glyph.
    void paintEvent(QPaintEvent* event) override {
        if (isEnabled()) {
            AppIconButton::paintEvent(event);
            return;
        }
        QPainter p(this);
        p.setOpacity(0.45);
        paintGlyph(p, QRectF(rect()), glyph(), AppPalette::of(this).textTertiary, 18);
    }
};
}  // namespace

// Decides only about the button: railEditOptions still reports another item as hidden if the
// arrangement has it in its hidden set.
bool railItemCanHide(RailMenuItem item) {
    return item == RailMenuItem::talk || item == RailMenuItem::approvals || item == RailMenuItem::notices ||
           item == RailMenuItem::mine;
}

RailEditOptions railEditOptions(const RailMenuLayout& rail, bool railOrderMode, RailMenuItem item) {
    RailEditOptions o;
    o.item = item;
    o.hidden = rail.hidden.count(item) > 0;
    o.canHide = railItemCanHide(item);
    o.showArrows = railOrderMode;
    o.canMoveUp = canMoveRailItemUp(rail, item);
    o.canMoveDown = canMoveRailItemDown(rail, item);
    o.label = railMenuItemLabel(item);
    return o;
}

RailEditItem::RailEditItem(Container& container, RailEditOptions options, RailEntry* normal, QWidget* parent)
    : DropTarget(parent), container_(container), o_(std::move(options)), normal_(normal) {
    // options has been moved from by now, so everything below reads o_.
    const QString name = railMenuItemName(o_.item);
    setObjectName(QStringLiteral("rail-edit-") + name);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    normal_->setParent(this);
    // The item itself takes presses: they start its drag.
    normal_->setAttribute(Qt::WA_TransparentForMouseEvents);
    col->addWidget(normal_, 0, Qt::AlignHCenter);
    // talk cannot be dragged and gets no arrows, yet other items can still be dropped on it.
    if (o_.item != RailMenuItem::talk) setCursor(Qt::OpenHandCursor);
    if (o_.canHide) {
        // The glyph shows the present state, the label the action: a hidden item has the crossed
        // eye and the label ending in "보이기".
        hide_ = new AppIconButton(o_.hidden ? glyph::eyeOff : glyph::eye,
                                  o_.label + (o_.hidden ? QStringLiteral(" 보이기") : QStringLiteral(" 숨기기")), 24, 14,
                                  &AppPalette::textSecondary, this);
        hide_->setObjectName(QStringLiteral("rail-hide-") + name);
        const RailMenuItem item = o_.item;
        connect(hide_, &QAbstractButton::clicked, this,
                [this, item] { changeRail([item](const RailMenuLayout& r) { return toggleRailItemHidden(r, item); }); });
    }
    if (o_.showArrows) {
        // talk gets this row too, left empty, so that its fixed height takes the same space as in
        // the other items.
        auto* arrows = new QWidget(this);
        arrows->setObjectName(QStringLiteral("rail-arrows-") + name);
        arrows->setFixedHeight(kArrowRowHeight);
        auto* row = new QHBoxLayout(arrows);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        if (o_.item != RailMenuItem::talk) {
            const RailMenuItem item = o_.item;
            up_ = new ArrowButton(glyph::arrowUp, QStringLiteral("위로"), o_.canMoveUp, arrows);
            up_->setObjectName(QStringLiteral("rail-up-") + name);
            up_->setAccessibleName(o_.label + QStringLiteral(" 위로"));
            connect(up_, &QAbstractButton::clicked, this,
                    [this, item] { changeRail([item](const RailMenuLayout& r) { return moveRailItemUp(r, item); }); });
            down_ = new ArrowButton(glyph::arrowDown, QStringLiteral("아래로"), o_.canMoveDown, arrows);
            down_->setObjectName(QStringLiteral("rail-down-") + name);
            down_->setAccessibleName(o_.label + QStringLiteral(" 아래로"));
            connect(down_, &QAbstractButton::clicked, this,
                    [this, item] { changeRail([item](const RailMenuLayout& r) { return moveRailItemDown(r, item); }); });
            row->addStretch();
            row->addWidget(up_);
            row->addWidget(down_);
            row->addStretch();
        }
        col->addWidget(arrows);
    }
}

// Starts from the notifier's current rail, not from o_, so earlier edits are kept. Does nothing
// once editing has ended.
void RailEditItem::changeRail(const std::function<RailMenuLayout(const RailMenuLayout&)>& change) {
    auto& edit = container_.read(layoutEditProvider.notifier());
    if (edit.editing()) edit.update(std::nullopt, change(edit.state()->rail));
}

// Refuses payloads of another kind, for which get_if gives null, and the item itself.
bool RailEditItem::acceptsDrop(const DragPayload& payload) const {
    const RailMenuItem* dragged = std::get_if<RailMenuItem>(&payload);
    return dragged && *dragged != o_.item;
}

void RailEditItem::dropPayload(const DragPayload& payload) {
    // Checked again because std::get throws if the payload holds another type.
    if (!acceptsDrop(payload)) return;
    const RailMenuItem dragged = std::get<RailMenuItem>(payload);
    const RailMenuItem target = o_.item;
    changeRail([dragged, target](const RailMenuLayout& r) { return moveRailItemBefore(r, dragged, target); });
}

void RailEditItem::resizeEvent(QResizeEvent* event) {
    DropTarget::resizeEvent(event);
    if (hide_) {
        const QRect item = normal_->geometry();
        // The button is outside the layout, so it is placed by hand. QRect::right() is one less
        // than the true edge, hence the + 1: an entry at x 4, 56 wide, gives 59 + 1 - 24 + 4 = 40
        // for a 24 wide button, which then sticks out 4 to the right.
        hide_->move(item.right() + 1 - hide_->width() + 4, item.top() - 2);
        hide_->raise();
    }
}

void RailEditItem::paintEvent(QPaintEvent*) {
    if (!isWashed()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppPalette::of(this).selectedFill);
    p.drawRoundedRect(QRectF(rect()), 10, 10);
}

void RailEditItem::mousePressEvent(QMouseEvent* event) {
    if (o_.item == RailMenuItem::talk) return;
    // The function keeps the event pointer, so it may run only during this handler.
    DragSession::handleSourceMouse(this, event, [this, event]() -> std::optional<DragSession::Start> {
        // A copy of the normal item at 80 %.
        const QPixmap shot = normal_->grab();
        QPixmap image(shot.size());
        // Without the ratio a grab at 2x would be drawn at twice its size.
        image.setDevicePixelRatio(shot.devicePixelRatio());
        image.fill(Qt::transparent);
        {
            // The block ends the painter before the pixmap is handed on.
            QPainter p(&image);
            p.setOpacity(0.8);
            p.drawPixmap(0, 0, shot);
        }
        // The last value is the press point within the entry: (30, 20) with the entry at (4, 0)
        // gives (26, 20).
        return DragSession::Start{o_.item, image, event->position().toPoint() - normal_->pos()};
    });
}

// Moves and releases pass an empty function, since only a press supplies what a drag starts with.
void RailEditItem::mouseMoveEvent(QMouseEvent* event) { DragSession::handleSourceMouse(this, event, {}); }

void RailEditItem::mouseReleaseEvent(QMouseEvent* event) { DragSession::handleSourceMouse(this, event, {}); }

}  // namespace kesto

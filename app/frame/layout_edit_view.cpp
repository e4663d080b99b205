/*
 * Builds the widgets of layout editing: block headers, drop areas, the tray of unplaced pieces,
 * and the bar with saved layouts and controls. They take their state from layoutEditProvider and
 * refresh when it changes. A drag starts in a BlockHead or TrayChip, travels as a LayoutBlock in a
 * DragSession, and ends in a DropAreaTarget, which moves the block, or in PiecesTray, which
 * removes it. Callbacks hold the container by reference or pointer, so it must outlive these
 * widgets and any removal still waiting for an answer.
 */
#include "frame/layout_edit_view.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/async.h"
#include "core/bind.h"
#include "frame_model/layout_edit.h"
#include "core/mail_compose_registry.h"
#include "frame_model/saved_layouts.h"
#include "mail/mail_compose_guard.h"
#include "ui/buttons.h"
#include "ui/paint_utils.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/wrap_layout.h"

namespace kesto {

namespace {
// Takes a block out of the edited layout; for mail while a compose form holds unsent content,
// only after the user chose to discard it.
QCoro::Task<void> removePieceGuarded(QWidget* context, Container& container, LayoutBlock block) {
    // The coroutine can be suspended while the question is open, and the widget may be destroyed
    // meanwhile. The QPointer then reads null and the removal is dropped, even if the user agreed
    // to discard.
    QPointer<QWidget> guard = context;
    if (block == LayoutBlock::mail && isMailComposeDirty(container)) {
        const bool discard = co_await confirmDiscardMail(context);
        if (!discard || !guard) co_return;
    }
    container.read(layoutEditProvider.notifier()).removeBlockFromEditedLayout(block);
}

QColor withAlpha(QColor c, double alpha) {
    // Scales the alpha the colour already has instead of replacing it: a colour at 0.5 with a
    // factor of 0.18 ends at 0.09.
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

void paintBottomBorder(QWidget* w, QPainter& p, const QColor& color) {
    // Fills the last pixel row, so a widget 36 high gets its line at y = 35. Call it after the
    // background fill, which would cover it.
    p.fillRect(QRect(0, w->height() - 1, w->width(), 1), color);
}
}  // namespace

// Tests the one flag, not equality, so Ctrl together with Shift or another modifier counts too.
bool isControlHeld(const QKeyEvent& event) { return event.modifiers().testFlag(Qt::ControlModifier); }

// ---- PieceChip ------------------------------------------------------------------------------------

PieceChip::PieceChip(const QString& label, bool highlighted, QWidget* parent)
    : QWidget(parent), label_(label), highlighted_(highlighted) {
    // Keeps the space around the pill see-through, both on screen and in the picture that
    // dragImage() grabs.
    setAttribute(Qt::WA_TranslucentBackground);
}

void PieceChip::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    update();
}

void PieceChip::setDimmed(bool dimmed) {
    if (dimmed == dimmed_) return;
    dimmed_ = dimmed;
    update();
}

QSize PieceChip::sizeHint() const {
    const QFontMetrics fm(themeOf(this).font(TextRole::labelLarge));
    // Room around the pill for the highlighted chip's shadow.
    return {fm.horizontalAdvance(label_) + 28 + 8, 32 + 8};
}

void PieceChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so the shadow, outline, fill and text all fade together.
    if (dimmed_) p.setOpacity(0.4);
    const AppPalette& pal = AppPalette::of(this);
    // The extra half pixel centres the 1-pixel outline on a pixel row and keeps it sharp. At a
    // height of 40 the box is 31 high and the radius 15.5.
    const QRectF box = QRectF(rect()).adjusted(4.5, 4.5, -4.5, -4.5);
    const double radius = box.height() / 2;
    if (highlighted_) paintBoxShadows(p, box, radius, pal.shadowCard);
    p.setPen(QPen(highlighted_ ? pal.accent : pal.border, 1));
    p.setBrush(pal.surface);
    p.drawRoundedRect(box, radius, radius);
    p.setFont(themeOf(this).font(TextRole::labelLarge));
    p.setPen(pal.textPrimary);
    p.drawText(box, Qt::AlignCenter, label_);
}

QPixmap PieceChip::dragImage(const QString& label, QWidget* context) {
    // A temporary highlighted chip on the stack, used only to draw the picture; the chip the user
    // pressed is not changed by it.
    PieceChip chip(label, true);
    chip.setPalette(context->palette());
    chip.setFont(context->font());
    chip.resize(chip.sizeHint());
    // Painted in the context's window so it takes that window's theme.
    chip.setParent(context->window());
    chip.hide();
    // grab() renders a widget that was never shown, so nothing flashes in the window. The pixmap
    // does not depend on the chip, which is gone once this returns.
    QPixmap image = chip.grab();
    chip.setParent(nullptr);
    return image;
}

// ---- BlockHead ------------------------------------------------------------------------------------

bool blockHeadKeyHandler(Container& container, LayoutBlock block, QKeyEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;  // presses and their repeats only
    // False tells the caller that the key was not used, so it can pass the event on.
    if (!isControlHeld(*event)) return false;
    std::optional<DropArea> direction;
    // Any key but the four arrows returns here, which is why `direction` is certain to hold a
    // value when it is dereferenced below.
    switch (event->key()) {
    case Qt::Key_Left: direction = DropArea::left; break;
    case Qt::Key_Right: direction = DropArea::right; break;
    case Qt::Key_Up: direction = DropArea::top; break;
    case Qt::Key_Down: direction = DropArea::bottom; break;
    default: return false;
    }
    // The key counts as handled whatever the notifier does with the move, so Ctrl with an arrow
    // does not travel on to the parent widget.
    container.read(layoutEditProvider.notifier()).moveEditedBlockByArrow(block, *direction);
    return true;
}

BlockHead::BlockHead(Container& container, LayoutBlock block, QWidget* parent)
    : QWidget(parent), container_(container), block_(block) {
    setObjectName(QStringLiteral("block-head-") + layoutBlockName(block));
    setFixedHeight(kHeight);
    // The head takes focus from a click but is skipped by Tab, so the arrow keys work on a block
    // after it has been clicked.
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::OpenHandCursor);
    setAccessibleName(layoutBlockLabel(block) + QStringLiteral(" 칸. 끌거나 Ctrl과 화살표 키로 옮겨요"));
    auto* row = new QHBoxLayout(this);
    // The bottom margin of 1 keeps the children off the pixel row where paintEvent draws the
    // border.
    row->setContentsMargins(8, 0, 4, 1);
    row->setSpacing(4);
    auto* grip = new AppIconButton(glyph::grip, {}, 16, 16, &AppPalette::textTertiary, this);
    // The grip is only a picture here: presses on it, as on the label below, fall through to the
    // head and start the drag there.
    grip->setAttribute(Qt::WA_TransparentForMouseEvents);
    grip->setFocusPolicy(Qt::NoFocus);
    row->addWidget(grip);
    auto* label = new TextBlock(layoutBlockLabel(block), themeOf(this).font(TextRole::labelLarge), &AppPalette::textPrimary, this);
    label->setMaximumLines(1);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label, 1);
    // The list and the body cannot be taken out, so they get no button and remove_ is not assigned
    // for them. PiecesTray::acceptsDrop holds the same rule for drags; change both together.
    if (block != LayoutBlock::list && block != LayoutBlock::body) {
        remove_ = new AppIconButton(glyph::close, layoutBlockLabel(block) + QStringLiteral(" 빼기"), 24, 16,
                                    &AppPalette::textSecondary, this);
        remove_->setObjectName(QStringLiteral("block-remove-") + layoutBlockName(block));
        connect(remove_, &QAbstractButton::clicked, this, [this] {
            runDetached(removePieceGuarded(this, container_, block_), QStringLiteral("조각을 빼지 못했습니다"));
        });
        row->addWidget(remove_);
    }
    bindTheme(this, [this] { update(); });
}

void BlockHead::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const AppPalette& pal = AppPalette::of(this);
    p.fillRect(rect(), highlighted_ ? pal.selectedFill : pal.surface);
    paintBottomBorder(this, p, highlighted_ ? pal.accent : pal.border);
}

void BlockHead::mousePressEvent(QMouseEvent* event) {
    // Focus turns on the highlight and lets Ctrl with the arrows move the block that was just
    // pressed, even if no drag follows.
    setFocus(Qt::MouseFocusReason);
    const bool started = DragSession::handleSourceMouse(this, event, [this, event]() -> std::optional<DragSession::Start> {
        const QPixmap image = PieceChip::dragImage(layoutBlockLabel(block_), this);
        // Holds the picture by its middle: half its width, and 20 of the 40 pixels that
        // PieceChip::sizeHint gives as height. A copy 96 wide has its hotspot at (48, 20).
        return DragSession::Start{block_, image, QPoint(image.deviceIndependentSize().toSize().width() / 2, 20)};
    });
    // A press with another button is not taken by the drag and gets QWidget's default handling,
    // which lets it go on to the parent.
    if (!started) QWidget::mousePressEvent(event);
}

void BlockHead::mouseMoveEvent(QMouseEvent* event) {
    // The empty starter is enough because a starter is called only for a press.
    if (!DragSession::handleSourceMouse(this, event, {})) QWidget::mouseMoveEvent(event);
}

void BlockHead::mouseReleaseEvent(QMouseEvent* event) {
    if (!DragSession::handleSourceMouse(this, event, {})) QWidget::mouseReleaseEvent(event);
}

void BlockHead::keyPressEvent(QKeyEvent* event) {
    if (blockHeadKeyHandler(container_, block_, event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BlockHead::focusInEvent(QFocusEvent* event) {
    // The highlight follows keyboard focus, so it also goes out when the window is deactivated,
    // not only when another widget is clicked.
    highlighted_ = true;
    update();
    QWidget::focusInEvent(event);
}

void BlockHead::focusOutEvent(QFocusEvent* event) {
    highlighted_ = false;
    update();
    QWidget::focusOutEvent(event);
}

// ---- drop areas -----------------------------------------------------------------------------------

std::array<QRectF, 5> dropAreaRects(QSizeF size) {
    // Edge strips take a quarter of the size but at most 90, so the centre keeps at least half of
    // each dimension. For 800 by 300, side is 90 and cap is 75: left and right are 90 by 300, top
    // and bottom 620 by 75, and the centre is 620 by 150 at (90, 75).
    const double w = size.width(), h = size.height();
    const double side = std::min(w / 4, 90.0);
    const double cap = std::min(h / 4, 90.0);
    // The order is left, right, top, bottom, centre. DropAreaOverlay pairs these by index with
    // areas stored under their DropArea value, so the order here must follow the enum's numbers.
    // The side strips run the full height, so the corners belong to them.
    return {QRectF(0, 0, side, h), QRectF(w - side, 0, side, h), QRectF(side, 0, w - 2 * side, cap),
            QRectF(side, h - cap, w - 2 * side, cap), QRectF(side, cap, w - 2 * side, h - 2 * cap)};
}

namespace {
QString dropAreaName(DropArea area) {
    switch (area) {
    case DropArea::left: return QStringLiteral("left");
    case DropArea::right: return QStringLiteral("right");
    case DropArea::top: return QStringLiteral("top");
    case DropArea::bottom: return QStringLiteral("bottom");
    case DropArea::center: return QStringLiteral("center");
    }
    // Reached only for a value outside the cases above.
    return {};
}
}  // namespace

DropAreaTarget::DropAreaTarget(Container& container, LayoutBlock block, DropArea area, QWidget* parent)
    : DropTarget(parent), container_(container), block_(block), area_(area) {
    setObjectName(QStringLiteral("drop-") + layoutBlockName(block) + QLatin1Char('-') + dropAreaName(area));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool DropAreaTarget::acceptsDrop(const DragPayload& payload) const {
    // The payload may also be a RailMenuItem; get_if then gives null and the area refuses it. A
    // block is refused on its own areas too, as it cannot be placed beside itself.
    const LayoutBlock* dragged = std::get_if<LayoutBlock>(&payload);
    return dragged && *dragged != block_;
}

void DropAreaTarget::dropPayload(const DragPayload& payload) {
    // Checked again because this can be called without the hit test that normally comes first;
    // std::get below would throw on a payload that is not a block.
    if (!acceptsDrop(payload)) return;
    auto& edit = container_.read(layoutEditProvider.notifier());
    // Editing may have ended before the drop arrives, and state() would then be an empty optional
    // that must not be dereferenced.
    if (!edit.editing()) return;
    // Only the layout is passed, so the edited rail arrangement stays as it is.
    edit.update(moveBlockToArea(edit.state()->layout, std::get<LayoutBlock>(payload), block_, area_));
}

void DropAreaTarget::paintEvent(QPaintEvent*) {
    // An area is invisible until a drag hovers over it and it accepts; the outline seen before
    // that belongs to the overlay.
    if (!isWashed()) return;
    QPainter p(this);
    p.fillRect(rect(), withAlpha(AppPalette::of(this).accent, 0.18));
}

DropAreaOverlay::DropAreaOverlay(Container& container, LayoutBlock block, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("drop-overlay-") + layoutBlockName(block));
    // The overlay lies over the whole frame, so without this it would swallow the clicks meant for
    // the head and the content.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The areas are children of the overlay: they are deleted with it, and hiding it hides them as
    // well.
    for (DropArea a : {DropArea::left, DropArea::right, DropArea::top, DropArea::bottom, DropArea::center})
        areas_[std::size_t(a)] = new DropAreaTarget(container, block, a, this);
}

void DropAreaOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const std::array<QRectF, 5> rects = dropAreaRects(QSizeF(size()));
    // Areas have no layout manager; their geometry comes only from here, in the overlay's own
    // coordinates.
    for (std::size_t i = 0; i < areas_.size(); ++i) areas_[i]->setGeometry(rects[i].toRect());
}

void DropAreaOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(AppPalette::of(this).accent, 0.55), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
}

// ---- BlockEditFrame -------------------------------------------------------------------------------

BlockEditFrame::BlockEditFrame(Container& container, LayoutBlock block, QWidget* content, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("block-frame-") + layoutBlockName(block));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    head_ = new BlockHead(container, block, this);
    col->addWidget(head_);
    // The frame becomes the content's parent and so deletes it with itself; callers must not
    // delete it separately afterwards.
    content->setParent(this);
    col->addWidget(content, 1);
    // Kept out of the column layout on purpose, so it floats above the head and content instead of
    // taking a row. resizeEvent gives it its size.
    overlay_ = new DropAreaOverlay(container, block, this);
    // Applies the value held now; the binding below passes on later changes.
    setEditing(container.read(layoutEditProvider).has_value());
    bindView(this, container, layoutEditProvider, [this](const std::optional<LayoutEditState>& edit) { setEditing(edit.has_value()); });
}

void BlockEditFrame::setEditing(bool editing) {
    head_->setVisible(editing);
    // Hiding does more than remove the outline: DragSession::hitTest skips targets that are not
    // visible, so outside editing these areas cannot catch a drop.
    overlay_->setVisible(editing);
    // Siblings paint in stacking order, so the overlay must be on top for its outline and wash to
    // show over the content.
    if (editing) overlay_->raise();
}

void BlockEditFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    overlay_->setGeometry(rect());
}

// ---- PiecesTray -----------------------------------------------------------------------------------

namespace {
// A piece in the tray: dragged from a press, dimmed while its copy is out.
class TrayChip : public PieceChip {
public:
    TrayChip(LayoutBlock block, QWidget* parent) : PieceChip(layoutBlockLabel(block), false, parent), block_(block) {
        setObjectName(QStringLiteral("tray-") + layoutBlockName(block));
        setCursor(Qt::OpenHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Starting a drag cancels a running one, which emits that session's ended() inside this
        // call. Dimming comes afterwards, so an older drag from this same chip cannot undo it.
        const bool started = DragSession::handleSourceMouse(this, event, [this]() -> std::optional<DragSession::Start> {
            const QPixmap image = dragImage(label(), this);
            return DragSession::Start{block_, image, QPoint(image.deviceIndependentSize().toSize().width() / 2, 20)};
        });
        if (started) {
            setDimmed(true);
            QPointer<TrayChip> self = this;
            // current() is set here because a true result for a press means start() has just run.
            // The chip is the connection's context, so the link goes away if the tray deletes the
            // chip first.
            connect(DragSession::current(), &DragSession::ended, this, [self] {
                if (self) self->setDimmed(false);
            });
        }
    }
    // The result is ignored and the base class is not called, so the event stays accepted and does
    // not reach the tray.
    void mouseMoveEvent(QMouseEvent* event) override { DragSession::handleSourceMouse(this, event, {}); }
    void mouseReleaseEvent(QMouseEvent* event) override { DragSession::handleSourceMouse(this, event, {}); }

private:
    LayoutBlock block_;
};
}  // namespace

PiecesTray::PiecesTray(Container& container, QWidget* parent) : DropTarget(parent), container_(container) {
    setObjectName(QStringLiteral("piece-tray"));
    row_ = new WrapLayout(8, 6, Qt::AlignLeft, this);
    row_->setContentsMargins(12, 6, 12, 6);
    // Both providers matter: the catalog says which pieces exist, the edit state which of them are
    // already placed.
    bindViewAll(this, [this] { rebuild(); }, on(container, layoutEditProvider), on(container, pieceCatalogProvider));
}

bool PiecesTray::acceptsDrop(const DragPayload& payload) const {
    const LayoutBlock* b = std::get_if<LayoutBlock>(&payload);
    // editing_ is the value from the last rebuild(). Rail items give a null pointer and are
    // refused, as are the two blocks that must stay in the layout.
    return editing_ && b && *b != LayoutBlock::list && *b != LayoutBlock::body;
}

void PiecesTray::dropPayload(const DragPayload& payload) {
    if (!acceptsDrop(payload)) return;
    // Takes the same path as the head's remove button, so dragging mail out also asks before
    // unsent content is lost.
    runDetached(removePieceGuarded(this, container_, std::get<LayoutBlock>(payload)), QStringLiteral("조각을 빼지 못했습니다"));
}

void PiecesTray::rebuild() {
    const std::optional<LayoutEditState>& edit = container_.read(layoutEditProvider);
    editing_ = edit.has_value();
    // Collects the catalog's pieces that the edited layout does not contain, in catalog order.
    // With list, body and mail in the catalog and only list and body placed, the tray shows mail.
    std::vector<LayoutBlock> pieces;
    if (edit)
        for (LayoutBlock b : container_.read(pieceCatalogProvider))
            if (!nodeHasBlock(edit->layout.root, b)) pieces.push_back(b);
    // Skips edits that leave the tray unchanged, such as moving a placed block; rebuilding would
    // delete the chips, and with them the source of a running drag. The row holds at least the
    // title while editing, so a non-empty row means editing was on. That second test is needed
    // because the list can be empty both before and after editing starts.
    if (pieces == shown_ && (row_->count() > 0) == editing_) return;
    shown_ = pieces;
    // takeAt() hands over the layout item but not its widget, so the two are freed separately. The
    // widget is hidden at once because its deletion waits for the event loop.
    while (QLayoutItem* item = row_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();  // a drag may have started from it
        }
        delete item;
    }
    if (!editing_) {
        // Lifts the minimum set for editing so that the empty tray can shrink away.
        setMinimumHeight(0);
        return;
    }
    setMinimumHeight(44);
    auto* title = new TextBlock(QStringLiteral("조각 상자"), themeOf(this).font(TextRole::labelLarge), &AppPalette::textSecondary, this);
    title->setMaximumLines(1);
    row_->addWidget(title);
    for (LayoutBlock b : pieces) row_->addWidget(new TrayChip(b, this));
    // With everything placed, the note fills the row, and the tray remains a target for taking
    // blocks out.
    if (pieces.empty()) {
        auto* note = new TextBlock(QStringLiteral("조각을 모두 화면에 놓았어요"), themeOf(this).font(TextRole::bodySmall),
                                   &AppPalette::textTertiary, this);
        note->setObjectName(QStringLiteral("piece-tray-note"));
        note->setMaximumLines(1);
        row_->addWidget(note);
    }
    updateGeometry();
}

void PiecesTray::paintEvent(QPaintEvent*) {
    if (!editing_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    p.setPen(Qt::NoPen);
    p.setBrush(isWashed() ? pal.selectedFill : pal.background);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

// ---- SavedLayoutsBar ------------------------------------------------------------------------------

namespace {
// A saved layout: selectable, with a delete button unless it is the default.
class SavedLayoutChip : public QWidget {
public:
    SavedLayoutChip(const QString& name, bool selected, std::function<void()> onApply, std::function<void()> onDelete, QWidget* parent)
        : QWidget(parent), name_(name), selected_(selected), onApply_(std::move(onApply)) {
        setObjectName(QStringLiteral("saved-layout-") + name);
        setAccessibleName(name);
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        // onDelete is read here and in the test below before it is moved into the connection; a
        // moved-from function could not be relied on for either. An empty one means no delete
        // button and the wider right margin.
        row->setContentsMargins(12, 0, onDelete ? 4 : 12, 0);
        row->setSpacing(2);
        auto* label = new TextBlock(name, themeOf(this).font(KitText::chipLabel, {}, selected ? 700 : 500),
                                    selected ? &AppPalette::accent : &AppPalette::textPrimary, this);
        label->setMaximumLines(1);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label);
        if (onDelete) {
            auto* del = new AppIconButton(glyph::close, name + QStringLiteral(" 배치 지우기"), 22, 14, &AppPalette::textSecondary, this);
            del->setObjectName(QStringLiteral("saved-layout-delete-") + name);
            connect(del, &QAbstractButton::clicked, this, std::move(onDelete));
            row->addWidget(del);
        }
        setFixedHeight(32);
    }
    bool selected() const { return selected_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Acts on release and only inside the chip, so sliding off before letting go leaves the
        // layout alone. Applying may rebuild the bar and discard this chip, which survives until
        // the handler returns because the bar uses deleteLater().
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onApply_) onApply_();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppPalette& pal = AppPalette::of(this);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(selected_ ? pal.accent : pal.border, 1));
        p.setBrush(selected_ ? pal.selectedFill : pal.surface);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }

private:
    QString name_;
    bool selected_;
    std::function<void()> onApply_;
};
}  // namespace

SavedLayoutsBar::SavedLayoutsBar(Container& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("saved-layouts-bar"));
    row_ = new WrapLayout(8, 6, Qt::AlignLeft, this);
    auto* caption = new TextBlock(QStringLiteral("저장한 배치"), themeOf(this).font(KitText::secondary), &AppPalette::textSecondary, this);
    caption->setMaximumLines(1);
    row_->addWidget(caption);
    // The field, the save button and the notice are created once and only placed again by
    // rebuild(), so typed text survives a change of the chips.
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("layout-save-name"));
    name_->setPlaceholderText(QStringLiteral("배치 이름"));
    name_->setFixedWidth(160);
    connect(name_, &QLineEdit::returnPressed, this, &SavedLayoutsBar::save);
    saveButton_ = new AppButton(ButtonKind::outlined, QStringLiteral("이 이름으로 저장"), this);
    saveButton_->setObjectName(QStringLiteral("layout-save"));
    connect(saveButton_, &QAbstractButton::clicked, this, &SavedLayoutsBar::save);
    notice_ = new TextBlock({}, themeOf(this).font(TextRole::bodySmall), &AppPalette::textTertiary, this);
    notice_->setObjectName(QStringLiteral("layout-notice"));
    notice_->setMaximumLines(2);
    bindViewAll(this, [this] { rebuild(); }, on(container, savedLayoutsProvider), on(container, layoutEditProvider),
                on(container, layoutLoadWarningProvider));
}

void SavedLayoutsBar::save() {
    // A returned message means there is something to tell the user. The typed name then stays for
    // another try and is cleared only when no message comes back.
    message_ = saveEditedLayoutAs(container_, name_->text());
    if (!message_) name_->clear();
    rebuild();
}

void SavedLayoutsBar::rebuild() {
    // Items after the caption go and come back in order.
    while (row_->count() > 1) delete row_->takeAt(1);
    // Deleting the layout items above left the chip widgets alive as children of the bar, so they
    // are removed here. Deletion is deferred because a click on one of these chips may be what led
    // to this rebuild.
    for (QWidget* chip : chips_) {
        chip->hide();
        chip->deleteLater();
    }
    chips_.clear();
    const std::optional<LayoutEditState>& edit = container_.read(layoutEditProvider);
    const QString editedName = edit ? edit->layout.name : QString();
    Container* c = &container_;
    for (const WorkspaceLayout& layout : container_.read(savedLayoutsProvider)) {
        // Copied because the callbacks run later, when the saved list this reference points into
        // may have changed.
        const QString name = layout.name;
        std::function<void()> onDelete;
        // The default layout keeps an empty callback, which is what makes its chip leave out the
        // delete button.
        if (name != kDefaultLayoutName) onDelete = [c, name] { deleteSavedLayoutFromEdit(*c, name); };
        auto* chip = new SavedLayoutChip(name, name == editedName, [c, name] { applySavedLayoutToEdit(*c, name); }, onDelete, this);
        chips_.push_back(chip);
        row_->addWidget(chip);
    }
    row_->addWidget(name_);
    row_->addWidget(saveButton_);
    // A message from the last save wins over the load warning and stays through later rebuilds
    // until another save replaces or clears it.
    const std::optional<QString> notice = message_ ? message_ : container_.read(layoutLoadWarningProvider);
    notice_->setText(notice.value_or(QString()));
    notice_->setVisible(notice.has_value());
    row_->addWidget(notice_);
    updateGeometry();
}

// ---- LayoutEditBar --------------------------------------------------------------------------------

LayoutEditBar::LayoutEditBar(Container& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("layout-edit-bar"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(12, 8, 12, 8);
    col->setSpacing(8);
    tray_ = new PiecesTray(container, this);
    col->addWidget(tray_);
    saved_ = new SavedLayoutsBar(container, this);
    col->addWidget(saved_);
    auto* controls = new QWidget(this);
    auto* row = new WrapLayout(8, 6, Qt::AlignRight, controls);
    Container* c = &container;
    orderToggle_ = new AppIconButton(glyph::arrowUpDown, QStringLiteral("메뉴 순서"), 40, 22, &AppPalette::textPrimary, controls);
    orderToggle_->setObjectName(QStringLiteral("rail-order-toggle"));
    orderToggle_->setCheckable(true);
    // A click flips the button's own checked state first; refresh() then sets it from the edit
    // state, which has the final say. setChecked() does not emit clicked, so this cannot loop.
    connect(orderToggle_, &QAbstractButton::clicked, this, [c] { c->read(layoutEditProvider.notifier()).toggleRailOrderMode(); });
    row->addWidget(orderToggle_);
    orderReset_ = new AppButton(ButtonKind::text, QStringLiteral("메뉴 기본 순서"), controls);
    orderReset_->setObjectName(QStringLiteral("rail-order-reset"));
    connect(orderReset_, &QAbstractButton::clicked, this, [c] { c->read(layoutEditProvider.notifier()).resetRailOrder(); });
    row->addWidget(orderReset_);
    auto* reset = new AppButton(ButtonKind::text, QStringLiteral("기본으로 되돌리기"), controls);
    reset->setObjectName(QStringLiteral("layout-edit-reset"));
    connect(reset, &QAbstractButton::clicked, this, [c] { c->read(layoutEditProvider.notifier()).resetToDefaults(); });
    row->addWidget(reset);
    auto* cancel = new AppButton(ButtonKind::outlined, QStringLiteral("취소"), controls);
    cancel->setObjectName(QStringLiteral("layout-edit-cancel"));
    connect(cancel, &QAbstractButton::clicked, this, [c] { c->read(layoutEditProvider.notifier()).cancel(*c); });
    row->addWidget(cancel);
    auto* done = new AppButton(ButtonKind::solid, QStringLiteral("완료"), controls);
    done->setObjectName(QStringLiteral("layout-edit-done"));
    connect(done, &QAbstractButton::clicked, this, [c] { c->read(layoutEditProvider.notifier()).finish(*c); });
    row->addWidget(done);
    col->addWidget(controls);
    bindView(this, container, layoutEditProvider, [this](const std::optional<LayoutEditState>&) { refresh(); });
    bindTheme(this, [this] { update(); });
}

void LayoutEditBar::refresh() {
    const std::optional<LayoutEditState>& edit = container_.read(layoutEditProvider);
    // Without an edit state this is false, so ending the editing also unchecks the toggle and
    // hides the order reset button.
    const bool on = edit && edit->railOrderMode;
    orderToggle_->setChecked(on);
    orderToggle_->setTooltipText(on ? QStringLiteral("메뉴 순서 조정 끝내기") : QStringLiteral("메뉴 순서"));
    orderReset_->setVisible(on);
    orderToggle_->update();
}

void LayoutEditBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const AppPalette& pal = AppPalette::of(this);
    p.fillRect(rect(), pal.surface);
    paintBottomBorder(this, p, pal.border);
    // The order toggle's selected look: the tint behind it.
    if (orderToggle_->isChecked()) {
        p.setRenderHint(QPainter::Antialiasing);
        // The toggle sits inside `controls`, so its own position is relative to that widget. With
        // controls at (12, 120) and the toggle at (300, 0) inside it, the tint starts at (312,
        // 120) in the bar.
        const QRect r(orderToggle_->mapTo(this, QPoint(0, 0)), orderToggle_->size());
        p.setPen(Qt::NoPen);
        p.setBrush(pal.selectedFill);
        p.drawRoundedRect(QRectF(r), 10, 10);
    }
}

}  // namespace kesto

#pragma once

// Layout editing mode on screen: the edit bar with the pieces tray, the saved layouts and the
// controls; each block's edit frame with its head and five drop areas; the chips that are
// dragged; and the settings section that starts editing.

#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <array>
#include <map>

#include "core/state_container.h"
#include "frame/layout_drag.h"
#include "core/workspace_layout.h"

class QKeyEvent;
class QLineEdit;

namespace kesto {

class AppButton;
class AppIconButton;
class TextBlock;
class WrapLayout;

// Either Control key.
bool isControlHeld(const QKeyEvent& event);

// A block's label in a pill; highlighted while it is dragged.
class PieceChip : public QWidget {
    Q_OBJECT
public:
    PieceChip(const QString& label, bool highlighted, QWidget* parent = nullptr);
    QString label() const { return label_; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }
    void setDimmed(bool dimmed);
    QSize sizeHint() const override;
    // The highlighted chip as a picture, for a drag.
    static QPixmap dragImage(const QString& label, QWidget* context);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    bool highlighted_;
    bool dimmed_ = false;
};

// Handled when a Control key is held with an arrow (the edited block moved, or not); anything else
// is left to others.
bool blockHeadKeyHandler(Container& container, LayoutBlock block, QKeyEvent* event);

// The head of a block while editing: grip, label, remove button; a press drags the block, a tap
// takes the keyboard focus, Ctrl with an arrow moves it.
class BlockHead : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;
    BlockHead(Container& container, LayoutBlock block, QWidget* parent = nullptr);
    LayoutBlock block() const { return block_; }
    bool isHighlighted() const { return highlighted_; }
    AppIconButton* removeButton() const { return remove_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Container& container_;
    LayoutBlock block_;
    bool highlighted_ = false;
    AppIconButton* remove_ = nullptr;
};

// The five areas of a block of the given size, in DropArea order.
std::array<QRectF, 5> dropAreaRects(QSizeF size);

class DropAreaTarget : public DropTarget {
    Q_OBJECT
public:
    DropAreaTarget(Container& container, LayoutBlock block, DropArea area, QWidget* parent = nullptr);
    bool acceptsDrop(const DragPayload& payload) const override;
    void dropPayload(const DragPayload& payload) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Container& container_;
    LayoutBlock block_;
    DropArea area_;
};

// Over a block while editing: the outline and the five drop areas, none of which takes the pointer.
class DropAreaOverlay : public QWidget {
    Q_OBJECT
public:
    DropAreaOverlay(Container& container, LayoutBlock block, QWidget* parent = nullptr);
    DropAreaTarget* area(DropArea area) const { return areas_[std::size_t(area)]; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<DropAreaTarget*, 5> areas_{};
};

// A block's content with, while editing, its head above and its drop areas over it. One per block
// for the workspace's life: the head moves with the block.
class BlockEditFrame : public QWidget {
    Q_OBJECT
public:
    BlockEditFrame(Container& container, LayoutBlock block, QWidget* content, QWidget* parent = nullptr);
    BlockHead* head() const { return head_; }
    DropAreaOverlay* overlay() const { return overlay_; }
    void setEditing(bool editing);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    BlockHead* head_;
    DropAreaOverlay* overlay_;
};

// The pieces not in the edited layout, to drag in; blocks dropped here leave the layout.
class PiecesTray : public DropTarget {
    Q_OBJECT
public:
    explicit PiecesTray(Container& container, QWidget* parent = nullptr);
    bool acceptsDrop(const DragPayload& payload) const override;
    void dropPayload(const DragPayload& payload) override;
    std::vector<LayoutBlock> pieces() const { return shown_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    Container& container_;
    WrapLayout* row_;
    std::vector<LayoutBlock> shown_;
    bool editing_ = false;
};

// The saved layouts of the edit bar: a chip per layout, the name field and the save button.
class SavedLayoutsBar : public QWidget {
    Q_OBJECT
public:
    explicit SavedLayoutsBar(Container& container, QWidget* parent = nullptr);
    QLineEdit* nameField() const { return name_; }
    void save();

private:
    void rebuild();
    Container& container_;
    WrapLayout* row_;
    QLineEdit* name_;
    AppButton* saveButton_;
    TextBlock* notice_;
    std::optional<QString> message_;
    std::vector<QWidget*> chips_;
};

// Under the top bar while editing.
class LayoutEditBar : public QWidget {
    Q_OBJECT
public:
    explicit LayoutEditBar(Container& container, QWidget* parent = nullptr);
    PiecesTray* tray() const { return tray_; }
    SavedLayoutsBar* savedLayouts() const { return saved_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    Container& container_;
    PiecesTray* tray_;
    SavedLayoutsBar* saved_;
    AppIconButton* orderToggle_;
    AppButton* orderReset_;
};

}  // namespace kesto

#pragma once

// The navigation rail on the left of the desktop frame: home, the user's arrangement of menu
// items in a top and a bottom group, the alerts entry (the alert centre in a popover), "more" and
// the user's own button; a sliding highlight under the entry of the current section. 64 pixels
// wide with icons only, or 232 with labels and group headings; its handle switches the two.

#include <QAbstractButton>
#include <QPointer>
#include <QRectF>
#include <QVariant>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "core/shell_section.h"
#include "ui/icons/line_icon_glyph.h"
#include "ui/paint_utils.h"

class QScrollArea;
class QVBoxLayout;

namespace kesto {

class AnimatedLineIcon;
class Container;
class MotionController;
struct RailCounts;

enum class RailEntrySize { primary, secondary };
QString railEntrySizeName(RailEntrySize size);

// The light and medium glyphs of a section (dm and groups draw their own selected icon).
IconGlyph railItemIcon(ShellSection section);
IconGlyph railItemSelectedIcon(ShellSection section);

class RailEntry;

// The wide row under the mouse, shared by the rows of one rail.
class RailHoverGroup : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    RailEntry* hovered() const { return hovered_; }
    void enter(RailEntry* row);
    // Only the row that is hovered clears it.
    void leave(RailEntry* row);

signals:
    void changed();

private:
    QPointer<RailEntry> hovered_;
};

struct RailEntryOptions {
    QString key;
    bool wide = false;
    bool ownSelectedFill = false;
    bool interactive = true;
    QVariant replayKey;  // invalid: none
    IconGlyph icon;
    std::optional<IconGlyph> selectedIcon;
    QString label;
    std::optional<QString> tooltip;
    RailEntrySize size = RailEntrySize::primary;
    bool selected = false;
    std::int64_t count = 0;
    bool dot = false;
    QString unreadWord = QStringLiteral("안 읽음");
    std::function<void()> onTap;
    double opacity = 1.0;  // home while the layout is edited
};

// The spoken label: with a count the label, ", ", the unread word, the raw count and "개"; with
// the dot ", 새 소식 있음"; else the label.
QString railEntryAccessibleLabel(const RailEntryOptions& options);

class RailEntry : public QAbstractButton {
    Q_OBJECT
public:
    explicit RailEntry(RailEntryOptions options, QWidget* parent = nullptr);
    void setOptions(RailEntryOptions options);
    const RailEntryOptions& options() const { return o_; }
    void setHoverGroup(RailHoverGroup* group);
    bool hoveredHere() const;
    // Another row is hovered and this one is not selected.
    bool faded() const;
    AnimatedLineIcon* iconView() const { return icon_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void nextCheckState() override {}

private:
    void apply(bool repaint = true);
    void placeIcon();
    void paintLook(QPainter& p, const QRect& part);
    void paintCount(QPainter& p, const QRectF& pill, double radius, const QString& text, const QFont& font, const AppPalette& pal);
    bool paintBehindIcon(QPainter& p, const QRect& area);
    RailEntryOptions o_;
    AnimatedLineIcon* icon_;
    QPointer<RailHoverGroup> group_;
    MotionController* hover_;  // the wide row's lead bar, gap and fade
    QObject* region_ = nullptr;
    bool hovered_ = false;
    KeptPicture count_;
};

// The round handle on the rail's right edge.
class RailToggle : public QAbstractButton {
    Q_OBJECT
public:
    RailToggle(Container& container, bool expanded, QWidget* parent = nullptr);
    void setExpanded(bool expanded);
    bool isExpanded() const { return expanded_; }
    double turn() const;   // 0 collapsed .. 0.5 expanded
    double scale() const;  // 1.0 .. 1.08 under the mouse
    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void nextCheckState() override {}

private:
    Container& container_;
    bool expanded_;
    MotionController* turn_;
    MotionController* hover_;
};

class AppRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideWidth = 232;
    static constexpr int kNarrowWidth = 64;

    AppRail(Container& container, ShellSection section, std::function<void(ShellSection)> onSelect, bool overlay,
            MotionController* animation = nullptr, QWidget* parent = nullptr);
    void setSection(ShellSection section);
    ShellSection section() const { return section_; }
    bool isWide() const { return wide_; }
    bool isEditing() const { return editing_; }
    bool isOverlay() const { return overlay_; }
    // Paints what the rail shows beneath one of its entries within `part` (the entry's
    // coordinates): its background and the selection pill. False where it cannot: a rail without
    // a background of its own, or while editing (the edit rows paint beneath their entries).
    bool paintBeneath(QPainter& p, const QWidget* entry, const QRect& part);
    // The entries in order (top group, then the bottom group).
    const std::vector<RailEntry*>& entries() const { return entries_; }
    RailEntry* entry(const QString& key) const;
    QScrollArea* topScroll() const { return scroll_; }
    QWidget* highlight() const { return highlight_; }
    // The highlight's rectangle now (none: hidden) and the rectangle it moves to.
    std::optional<QRectF> highlightRect() const;
    std::optional<QRectF> highlightTarget() const { return to_; }
    MotionController* selection() const { return selection_; }
    bool measurementPending() const { return measurePending_; }
    // The user's own button at the foot.
    QAbstractButton* ownButton() const { return own_; }
    // The alerts popover's open step (also what a tap on the entry runs).
    void openAlerts();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void rebuild();
    QString editSignature() const;
    QWidget* editItemFor(RailEntry* entry);
    void scheduleMeasure();
    void measure();
    void revealSelected(RailEntry* target);
    void applyStagger();
    std::vector<RailEntryOptions> topOptions();
    std::vector<RailEntryOptions> bottomOptions();

    Container& container_;
    ShellSection section_;
    std::function<void(ShellSection)> onSelect_;
    bool overlay_;
    QPointer<MotionController> animation_;
    bool wide_ = false;
    bool editing_ = false;
    RailHoverGroup* hoverGroup_;
    MotionController* selection_;
    QWidget* highlight_;
    QWidget* content_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QAbstractButton* own_ = nullptr;
    std::vector<RailEntry*> entries_;
    std::vector<RailEntryOptions> bottomCache_;
    QString signature_;
    std::optional<QRectF> from_;
    std::optional<QRectF> to_;
    std::optional<ShellSection> lastSection_;
    std::optional<std::pair<ShellSection, int>> revealedFor_;
    bool measurePending_ = false;
    KeptPicture backdrop_;
    void paintBackground(QPainter& p, const QRegion& region);
};

}  // namespace kesto

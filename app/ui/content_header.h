#pragma once

#include <QAbstractButton>
#include <QMenu>
#include <QPointer>
#include <functional>
#include <vector>

#include "ui/icons/line_icon_glyph.h"
#include "ui/palette.h"

class QScrollArea;
class QHBoxLayout;

namespace kesto {

class AnimatedLineIcon;
class TextBlock;

// One entry of a content header's overflow menu; without an action it is shown disabled.
struct ContentMenuEntry {
    QString key;
    QString label;
    char32_t icon = 0;
    std::function<void()> action;
    bool destructive = false;
};

// The square icon button of headers: 40 by 40, the icon at 22 px in `textPrimary` (selected: the
// focus colour on the selection tint), its glyph playing on hover and press, the tooltip naming
// it. Without a press handler it is disabled and its hover feedback is off. The selected flag is
// its toggled state for assistive technology. A header folds these into its menu when it runs
// out of room.
class HeaderIconButton : public QAbstractButton {
    Q_OBJECT
public:
    HeaderIconButton(const QString& key, char32_t icon, const QString& tooltip, std::function<void()> onPressed,
                     bool selected = false, QWidget* parent = nullptr);
    char32_t iconGlyph() const { return icon_; }
    QString tooltipText() const { return toolTip(); }
    const std::function<void()>& onPressed() const { return onPressed_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setTooltipText(const QString& text);
    // A component shown instead of the icon (e.g. a star mark); the button owns it.
    void setIconComponent(QWidget* component);
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t icon_;
    std::function<void()> onPressed_;
    bool selected_;
    AnimatedLineIcon* glyph_;
};

// How a menu's rows look: their height, the icons' colour, and whether the destructive entries
// stand after a divider.
struct ContentMenuStyle {
    int rowHeight = 40;
    QColor AppPalette::*iconColor = &AppPalette::textSecondary;
    bool dividerBeforeDestructive = true;
};

// The overflow menu: rows of icon and label, destructive entries last (after a divider unless the
// style says otherwise) in `danger`. Opened with popup(), never exec(), so nothing waits in a
// nested loop.
class ContentMenu : public QMenu {
    Q_OBJECT
public:
    explicit ContentMenu(const std::vector<ContentMenuEntry>& entries, QWidget* parent = nullptr,
                         ContentMenuStyle style = {});
    // The action of an entry by its key, or null.
    QAction* entryAction(const QString& key) const;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

// The "더보기" button (a circle with three dots) that pops the menu up under itself.
class ContentMenuButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ContentMenuButton(std::vector<ContentMenuEntry> entries, const QString& key = {}, QWidget* parent = nullptr);
    void setEntries(std::vector<ContentMenuEntry> entries);
    const std::vector<ContentMenuEntry>& entries() const { return entries_; }
    void setMenuStyle(ContentMenuStyle style) { style_ = style; }
    // The menu shown now, or null.
    ContentMenu* openMenu() const { return menu_; }
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void open();
    std::vector<ContentMenuEntry> entries_;
    ContentMenuStyle style_;
    QPointer<ContentMenu> menu_;
};

// Which actions of a header stay in its bar at a content width; the others fold into the menu.
struct HeaderFold {
    std::vector<int> kept;    // action indices, in order
    std::vector<int> folded;  // HeaderIconButtons that went into the menu, in order
};
HeaderFold foldHeaderActions(double contentWidth, const std::vector<bool>& isIconButton, bool hasMenuEntries);

// The bar over a content pane ("content-header"): 56 high on `surface` with a `divider` line
// below, the title (16 / 700, "content-header-title") and the actions at the end. When the
// actions do not fit, its icon buttons after the first fold into the overflow menu; what is left
// scrolls sideways rather than overflow.
class ContentHeader : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QWidget* customTitle = nullptr;
        std::vector<QWidget*> actions;
        std::vector<ContentMenuEntry> menuEntries;
        QString menuKey;
    };
    explicit ContentHeader(Options options, QWidget* parent = nullptr);

    // The actions in the bar now and the menu button (null when there is no menu).
    std::vector<QWidget*> shownActions() const;
    ContentMenuButton* menuButton() const { return menuButton_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    double contentWidth() const;

    Options o_;
    QWidget* title_;
    QScrollArea* scroller_;
    QWidget* row_;
    QHBoxLayout* rowLayout_;
    ContentMenuButton* menuButton_ = nullptr;
    std::vector<int> kept_;
};

}  // namespace kesto

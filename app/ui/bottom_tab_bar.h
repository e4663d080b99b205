#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace kesto {

class MotionController;

class BadgedTabItem;

// One cell of the tab bar.
struct BottomTab {
    char32_t icon = 0;
    QString label{};
    qint64 count = 0;          // the badge; spoken with the word "안 읽음"
    QString key{};              // the cell's key; "bottom-tab-" and the index when empty
    char32_t selectedIcon = 0;  // none: the icon in both forms
    bool selectedBold = false;  // the selected icon in the medium weight
    QVariant replayKey{};       // a new value plays the icon's motion once
};

// The selection mark of the tab bar: a 26 by 2 bar along the top edge, centred on its tab.
struct TabMarkPainter {
    int tabCount = 0;
    double position = 0;
    double visibility = 0;
    QColor color;

    // The mark's rectangle on a bar of the width; empty when nothing is drawn.
    QRectF markRect(double barWidth) const;
    void paint(QPainter& p, double barWidth) const;
};

// The phone tab bar ("bottom-tab-bar"): equal cells of BadgedTabItem, a mark that slides to the
// selected one in 200 ms, labels scaled down together when the widest does not fit.
class BottomTabBar : public QWidget {
    Q_OBJECT
public:
    BottomTabBar(std::vector<BottomTab> tabs, std::optional<int> selected, std::function<void(int)> onTap,
                 QWidget* parent = nullptr);

    void setSelected(std::optional<int> selected);
    std::optional<int> selected() const { return selected_; }
    const std::vector<BottomTab>& tabs() const { return tabs_; }
    // New counts and replay keys for the same cells (their number, icons and labels stay).
    void setTabs(std::vector<BottomTab> tabs);
    BadgedTabItem* item(int index) const { return items_.at(size_t(index)); }

    double markPosition() const;
    double markVisibility() const;
    TabMarkPainter markPainter() const;
    MotionController* markAnimation() const { return mark_; }

    // The shared scale of the labels for the bar's width (cached).
    double labelScale() const;
    // Measures each label on one line; scales them together to fit, never below half size.
    static double labelScaleFor(const QStringList& labels, double width, const QFont& font);
    // How often the labels were measured (for the cache's test).
    int labelMeasureCount() const { return measureCount_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QFont labelFont() const;

    std::vector<BottomTab> tabs_;
    std::optional<int> selected_;
    std::function<void(int)> onTap_;
    double fromPosition_ = 0, toPosition_ = 0;
    double fromVisibility_ = 0, toVisibility_ = 0;
    MotionController* mark_;
    QWidget* markLayer_;
    std::vector<BadgedTabItem*> items_;
    // The label scale and the inputs it was worked out from.
    mutable std::optional<double> scale_;
    mutable QString scaleKey_;
    mutable int measureCount_ = 0;
};

}  // namespace kesto

#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace kesto {

class MotionController;

struct BottomTab {
    char32_t icon = 0;
    QString label;
    bool unread = false;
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

// The phone build's bottom tab bar ("bottom-tab-bar") whose mark slides between tabs.
class BottomTabBar : public QWidget {
    Q_OBJECT
public:
    BottomTabBar(std::vector<BottomTab> tabs, std::optional<int> selected, std::function<void(int)> onTap,
                 QWidget* parent = nullptr);

    void setSelected(std::optional<int> selected);
    std::optional<int> selected() const { return selected_; }
    const std::vector<BottomTab>& tabs() const { return tabs_; }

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
    std::vector<QAbstractButton*> items_;
    // The label scale and the inputs it was worked out from.
    mutable std::optional<double> scale_;
    mutable QString scaleKey_;
    mutable int measureCount_ = 0;
};

}  // namespace kesto

#include "ui/bottom_tab_bar.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <algorithm>

#include "ui/motion.h"
#include "ui/paint_utils.h"
#include "ui/tabs.h"
#include "ui/theme.h"

namespace kesto {

namespace {
constexpr std::chrono::milliseconds kMarkTime{200};
constexpr double kMarkWidth = 26;
constexpr double kMarkHeight = 2;
constexpr int kTabHeight = 56;
constexpr int kCellTop = 6;  // the cell's icon box starts this far below the bar's edge
constexpr double kLabelRoom = 12;  // taken off each tab's width for its label

class MarkLayer : public QWidget {
public:
    explicit MarkLayer(const BottomTabBar* bar, QWidget* parent) : QWidget(parent), bar_(bar) {
        setObjectName(QStringLiteral("bottom-tab-mark"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        bar_->markPainter().paint(p, width());
    }

private:
    const BottomTabBar* bar_;
};
}  // namespace

QRectF TabMarkPainter::markRect(double barWidth) const {
    if (tabCount <= 0 || visibility <= 0) return {};
    const double x = barWidth / tabCount * (position + 0.5);
    return {x - kMarkWidth / 2, 0, kMarkWidth, kMarkHeight};
}

void TabMarkPainter::paint(QPainter& p, double barWidth) const {
    const QRectF r = markRect(barWidth);
    if (r.isEmpty()) return;
    QColor c = color;
    c.setAlphaF(c.alphaF() * std::clamp(visibility, 0.0, 1.0));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(r, 1, 1);
}

BottomTabBar::BottomTabBar(std::vector<BottomTab> tabs, std::optional<int> selected, std::function<void(int)> onTap,
                           QWidget* parent)
    : QWidget(parent), tabs_(std::move(tabs)), selected_(selected), onTap_(std::move(onTap)),
      mark_(new MotionController(kMarkTime, this)) {
    setObjectName(QStringLiteral("bottom-tab-bar"));
    const double start = selected.value_or(0);
    fromPosition_ = toPosition_ = start;
    fromVisibility_ = toVisibility_ = selected ? 1 : 0;
    mark_->setValue(1);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 1 + kCellTop, 0, 0);
    row->setSpacing(0);
    for (size_t i = 0; i < tabs_.size(); ++i) {
        const BottomTab& t = tabs_[i];
        BadgedTabItem::Options o;
        o.key = t.key.isEmpty() ? QStringLiteral("bottom-tab-%1").arg(i) : t.key;
        o.icon = t.icon;
        o.selectedIcon = t.selectedIcon;
        o.selectedBold = t.selectedBold;
        o.label = t.label;
        o.selected = selected_ == int(i);
        o.count = t.count;
        o.countWord = QStringLiteral("안 읽음");
        o.replayKey = t.replayKey;
        o.color = &AppPalette::iconInactive;
        o.onTap = [this, i] {
            if (onTap_) onTap_(int(i));
        };
        auto* item = new BadgedTabItem(std::move(o), this);
        item->setMinimumHeight(kTabHeight - kCellTop);
        row->addWidget(item, 1);
        items_.push_back(item);
    }
    markLayer_ = new MarkLayer(this, this);
    connect(mark_, &MotionController::valueChanged, markLayer_, [this] { markLayer_->update(); });
    repaintOnPaletteChange(this);
    repaintOnPaletteChange(markLayer_);
}

double BottomTabBar::markPosition() const {
    return fromPosition_ + (toPosition_ - fromPosition_) * easeOutCubic().valueForProgress(mark_->value());
}

double BottomTabBar::markVisibility() const {
    return std::clamp(fromVisibility_ + (toVisibility_ - fromVisibility_) * mark_->value(), 0.0, 1.0);
}

TabMarkPainter BottomTabBar::markPainter() const {
    return {int(tabs_.size()), markPosition(), markVisibility(), AppPalette::of(this).accent};
}

void BottomTabBar::setSelected(std::optional<int> selected) {
    if (selected == selected_) return;
    const double position = markPosition();
    const double visibility = markVisibility();
    fromPosition_ = position;
    fromVisibility_ = visibility;
    if (!selected) {
        toPosition_ = position;  // fades out where it stands
        toVisibility_ = 0;
    } else {
        toPosition_ = *selected;
        toVisibility_ = 1;
        if (visibility <= 0) fromPosition_ = *selected;  // fades in at its tab instead of sliding
    }
    selected_ = selected;
    mark_->forward(0);
    for (size_t i = 0; i < items_.size(); ++i) items_[i]->setSelected(selected_ == int(i));
    markLayer_->update();
}

void BottomTabBar::setTabs(std::vector<BottomTab> tabs) {
    for (size_t i = 0; i < items_.size() && i < tabs.size(); ++i) {
        items_[i]->setCount(tabs[i].count);
        items_[i]->setReplayKey(tabs[i].replayKey);
        tabs_[i].count = tabs[i].count;
        tabs_[i].replayKey = tabs[i].replayKey;
    }
}

QFont BottomTabBar::labelFont() const { return themeOf(this).font(KitText::fieldLabel); }

double BottomTabBar::labelScaleFor(const QStringList& labels, double width, const QFont& font) {
    const int n = int(labels.size());
    if (n == 0 || width <= 0) return 1;
    const double room = width / n - kLabelRoom;
    const QFontMetricsF fm(font);
    double widest = 0;
    for (const QString& l : labels) widest = std::max(widest, fm.horizontalAdvance(l));
    if (widest > room) return std::clamp(room / widest, 0.5, 1.0);
    return 1;
}

double BottomTabBar::labelScale() const {
    QStringList labels;
    for (const BottomTab& t : tabs_) labels << t.label;
    const QFont font = labelFont();
    const QString key = QString::number(width()) + QChar(0) + font.key() + QChar(0) + QString::number(int(layoutDirection())) +
                        QChar(0) + labels.join(QChar(0));
    if (!scale_ || key != scaleKey_) {
        ++measureCount_;
        scale_ = labelScaleFor(labels, width(), font);
        scaleKey_ = key;
    }
    return *scale_;
}

QSize BottomTabBar::sizeHint() const { return {int(tabs_.size()) * 72, kTabHeight + 1}; }

void BottomTabBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const AppPalette& pal = AppPalette::of(this);
    p.fillRect(rect(), pal.surface);
    p.fillRect(QRect(0, 0, width(), 1), pal.border);
}

void BottomTabBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const double scale = labelScale();
    for (auto* item : items_) item->setLabelScale(scale);
    markLayer_->setGeometry(rect());
    markLayer_->raise();
}

}  // namespace kesto

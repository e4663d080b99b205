/*
 * Builds a clickable to-do row from small self-painting widgets placed in one horizontal layout.
 * The row itself is the button: its glyph, texts and chevron let mouse events through, so hover
 * and clicks land on the row. Hover and press state only decide whether a background is painted
 * behind the children, and the height follows from how the texts wrap at the given width.
 */
#include "frame/task_row.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/icons/animated_line_icon.h"
#include "ui/icons/icon_motion_trigger_region.h"
#include "ui/paint_utils.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {
class GlyphCircle : public QWidget {
public:
    GlyphCircle(char32_t glyph, QWidget* parent) : QWidget(parent) {
        setFixedSize(36, 36);
        // The 24 px icon box sits at (36 - 24) / 2 = 6 on both axes, which centres it in the
        // circle; a new circle size needs a new offset.
        auto* icon = new AnimatedLineIcon(lineIcon(glyph), this);
        icon->setIconSize(18);
        icon->setColorRole(&AppPalette::accent);
        icon->setGeometry(6, 6, 24, 24);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        repaintOnPaletteChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppPalette::of(this).accentSoft);
        p.drawEllipse(QRectF(rect()));
    }
};

class Chevron : public QWidget {
public:
    explicit Chevron(QWidget* parent) : QWidget(parent) {
        setFixedSize(16, 16);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        repaintOnPaletteChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintIconGlyph(p, QRectF(rect()), lineIcon(glyph::chevronRight), AppPalette::of(this).faint, devicePixelRatioF());
    }
};

class CountText : public QWidget {
public:
    CountText(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
        setObjectName(QStringLiteral("task-count"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        repaintOnPaletteChange(this);
    }
    // Must measure with the font and tabular helper that paintEvent uses, or digits may be cut
    // off. A width of 17.3 rounds up to 18, plus 2 spare pixels gives 20.
    QSize sizeHint() const override {
        return {int(std::ceil(tabularTextWidth(text_, themeOf(this).font(TextRole::labelLarge)))) + 2, 20};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        drawTabularText(p, QRectF(rect()), text_, themeOf(this).font(TextRole::labelLarge), AppPalette::of(this).accent);
    }

private:
    QString text_;
};
}  // namespace

QWidget* makeTaskCountText(const QString& text, QWidget* parent) { return new CountText(text, parent); }

TaskRow::TaskRow(Options o, QWidget* parent) : QAbstractButton(parent), radius_(o.radius), trailing_(o.trailing) {
    setObjectName(o.key);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    const AppTheme& theme = themeOf(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(o.padding);
    row->setSpacing(0);
    row->addWidget(new GlyphCircle(o.glyph, this), 0, Qt::AlignVCenter);
    row->addSpacing(12);
    auto* col = new QVBoxLayout;
    col->setSpacing(1);
    label_ = new TextBlock(o.label, theme.font(TextRole::titleSmall), &AppPalette::textPrimary, this);
    label_->setMaximumLines(2);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    col->addWidget(label_);
    if (o.subtitle) {
        subtitle_ = new TextBlock(*o.subtitle, theme.font(KitText::secondary), &AppPalette::textSecondary, this);
        subtitle_->setMaximumLines(2);
        subtitle_->setAttribute(Qt::WA_TransparentForMouseEvents);
        col->addWidget(subtitle_);
    }
    row->addLayout(col, 1);
    // The row takes ownership of the trailing widget here, but leaves its mouse handling alone:
    // one that accepts clicks keeps them from the row.
    if (o.trailing) {
        o.trailing->setParent(this);
        row->addWidget(o.trailing, 0, Qt::AlignVCenter);
    }
    row->addSpacing(4);
    row->addWidget(new Chevron(this), 0, Qt::AlignVCenter);
    setAccessibleName(o.label);
    // An empty callback is not connected, since calling an empty std::function on click would
    // throw.
    if (o.onTap) connect(this, &QAbstractButton::clicked, this, std::move(o.onTap));
    new IconMotionTriggerRegion(this);
    repaintOnPaletteChange(this);
}

QSize TaskRow::sizeHint() const { return {260, heightForWidth(260)}; }
QSize TaskRow::minimumSizeHint() const { return {120, 48}; }
// The floor of 48 matches the 36 px circle plus the default 6 px padding above and below. At width
// 260 with default padding and no trailing widget, the texts get 260 - 76 = 184 px before they
// wrap.
int TaskRow::heightForWidth(int width) const { return layout() ? std::max(48, layout()->heightForWidth(width)) : 48; }

void TaskRow::paintEvent(QPaintEvent*) {
    // An idle row paints nothing, so its parent's background shows through; isDown() also covers
    // presses without hover, such as touch or the space key.
    if (!hovered_ && !isDown()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppPalette::of(this).hoverFill);
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

void TaskRow::enterEvent(QEnterEvent* e) {
    hovered_ = isMousePointer(e);
    update();
    QAbstractButton::enterEvent(e);
}

void TaskRow::leaveEvent(QEvent* e) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

}  // namespace kesto

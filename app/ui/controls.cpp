#include "ui/controls.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

#include "ui/focus_ring.h"
#include "ui/motion.h"
#include "ui/paint_utils.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {
QColor withAlpha(QColor c, double a) {
    c.setAlphaF(c.alphaF() * a);
    return c;
}

}  // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QAbstractButton(parent), motion_(new MotionController(motionDuration(), this)) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        motion_->setDuration(motionDuration());
        motion_->animateTo(on ? 1 : 0, {}, easeInOutCubic());
    });
    connect(motion_, &MotionController::valueChanged, this, [this] { update(); });
    repaintOnPaletteChange(this);
}

double ToggleSwitch::position() const { return motion_->value(); }

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.38);
    const AppPalette& pal = AppPalette::of(this);
    const double t = motion_->value();
    const QRectF track = QRectF(0, 0, 52, 32).translated((width() - 52) / 2.0, (height() - 32) / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(lerpColor(pal.surface, pal.accentFill, t));
    p.drawRoundedRect(track, 16, 16);
    const QColor outline = lerpColor(pal.textSecondary, withAlpha(pal.textSecondary, 0), t);
    if (outline.alpha() > 0) {
        p.setPen(QPen(outline, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(1, 1, -1, -1), 15, 15);
    }
    const double d = 16 + 8 * t;  // the knob grows when on
    const double cx = track.left() + 16 + (track.width() - 32) * t;
    p.setPen(Qt::NoPen);
    p.setBrush(lerpColor(pal.textSecondary, pal.onAccent, t));
    p.drawEllipse(QPointF(cx, track.center().y()), d / 2, d / 2);
}

ChipButton::ChipButton(const QString& label, QWidget* parent) : HoverButton(parent) {
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    FocusRingOptOut::apply(this);
    repaintOnPaletteChange(this);
}

QSize ChipButton::sizeHint() const {
    const QFont f = themeOf(this).font(TextRole::labelMedium);
    return {int(std::ceil(QFontMetricsF(f).horizontalAdvance(text()))) + 25, 32};
}

void ChipButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = themeOf(this);
    const AppPalette& pal = AppPalette::of(theme);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (!isEnabled()) p.setOpacity(0.38);
    p.setPen(QPen(pal.border, 1));
    p.setBrush(isChecked() ? pal.accentSoft : pal.surface);
    p.drawRoundedRect(r, 8, 8);
    const double overlay = isDown() ? 0.10 : isHovered() ? 0.08 : hasFocus() ? 0.10 : 0;
    if (overlay > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(pal.textPrimary, overlay));
        p.drawRoundedRect(r, 8, 8);
    }
    p.setFont(theme.font(TextRole::labelMedium));
    p.setPen(pal.textPrimary);
    const QRectF label = QRectF(rect()).adjusted(12, 0, -12, 0);
    p.drawText(label, Qt::AlignCenter | Qt::TextSingleLine,
               QFontMetricsF(p.font()).elidedText(text(), Qt::ElideRight, label.width() + 1));
}


CardFrame::CardFrame(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
    setContentsMargins(16, 16, 16, 16);
    repaintOnPaletteChange(this);
}

void CardFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const AppTheme& theme = themeOf(this);
    paintRaisedBox(p, QRectF(rect()), 14, AppPalette::of(theme).surface, theme);
}

TopBar::TopBar(const QString& title, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("top-bar"));
    setFixedHeight(56);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 12, 1);
    row->setSpacing(8);
    title_ = new TextBlock(title, themeOf(this).font(20, 700), &AppPalette::textPrimary, this);
    title_->setObjectName(QStringLiteral("top-bar-title"));
    title_->setMaximumLines(1);
    row->addWidget(title_, 1);
    repaintOnPaletteChange(this);
}

void TopBar::setTitle(const QString& title) { title_->setText(title); }

void TopBar::addAction(QWidget* action) { layout()->addWidget(action); }

void TopBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const AppPalette& pal = AppPalette::of(this);
    p.fillRect(rect(), pal.surface);
    p.fillRect(QRect(0, height() - 1, width(), 1), pal.divider);
}

Divider::Divider(Qt::Orientation o, QWidget* parent) : QWidget(parent) {
    if (o == Qt::Horizontal) setFixedHeight(1);
    else setFixedWidth(1);
    repaintOnPaletteChange(this);
}

void Divider::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), AppPalette::of(this).border); }

}  // namespace kesto

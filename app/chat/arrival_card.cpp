#include "chat/arrival_card.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/bind.h"
#include "ui/buttons.h"
#include "ui/paint_utils.h"
#include "ui/palette.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {
constexpr int kPadLeft = 16;
constexpr int kPadRight = 6;
constexpr int kPadY = 12;
}  // namespace

ArrivalCard::ArrivalCard(const ArrivalPreviewItem& item, Action open, Action close, QWidget* parent)
    : QWidget(parent), open_(std::move(open)), closeAction_(std::move(close)) {
    setObjectName(QStringLiteral("arrival-card"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);  // a click opens the room; keys reach it by Tab
    const AppTheme& theme = themeOf(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPadLeft, kPadY, kPadRight, kPadY);
    row->setSpacing(4);
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    sender_ = new TextBlock(QString(), theme.font(TextRole::titleSmall), &AppPalette::textPrimary, this);
    sender_->setMaximumLines(1);
    text_ = new TextBlock(QString(), theme.font(KitText::secondary), &AppPalette::textSecondary, this);
    text_->setMaximumLines(2);
    col->addWidget(sender_);
    col->addWidget(text_);
    row->addLayout(col, 1);
    close_ = new AppIconButton(glyph::close, QStringLiteral("닫기"), 32, 16, &AppPalette::textSecondary, this);
    close_->setObjectName(QStringLiteral("arrival-preview-close"));
    close_->setFocusPolicy(Qt::TabFocus);
    connect(close_, &QAbstractButton::clicked, this, [this] {
        if (closeAction_) closeAction_();
    });
    row->addWidget(close_, 0, Qt::AlignTop);
    bindTheme(this, [this] { update(); });
    setItem(item);
}

QString ArrivalCard::accessibleLabel(const ArrivalPreviewItem& item) {
    return item.senderName + QStringLiteral("님의 새 메시지: ") + item.previewText + QStringLiteral(", 눌러서 대화 열기");
}

void ArrivalCard::setItem(const ArrivalPreviewItem& item) {
    sender_->setText(item.senderName);
    text_->setText(item.previewText);
    setAccessibleName(accessibleLabel(item));
}

int ArrivalCard::heightForWidth(int width) const {
    return layout() ? layout()->totalHeightForWidth(width) : sizeHint().height();
}

void ArrivalCard::paintEvent(QPaintEvent*) {
    const AppPalette& pal = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The light theme's raised surfaces have no outline; over a white page the card needs one.
    const QColor outline = pal.raisedOutline.alpha() > 0 ? pal.raisedOutline : pal.border;
    p.setPen(QPen(hasFocus() ? pal.accent : outline, hasFocus() ? 2 : 1));
    p.setBrush(pal.raisedSurface);
    p.drawRoundedRect(r, 16, 16);
}

void ArrivalCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && open_) open_();
}

void ArrivalCard::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && open_) {
        open_();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace kesto

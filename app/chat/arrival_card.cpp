/*
 * Lays out and paints the card for an arrived message. A layout holds a button-like body, with the
 * avatar and two single text lines inside it, beside a separate close button. The card itself
 * draws the shadow, the surface and the body's focus ring, while both clicks are handed to
 * callbacks given by the owner; the card never hides itself. The constructor builds the widgets
 * empty and setItem() fills them, both the first time and for later messages.
 */
#include "chat/arrival_card.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/bind.h"
#include "ui/avatar.h"
#include "ui/buttons.h"
#include "ui/paint_utils.h"
#include "ui/palette.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {

constexpr int kShadow = 10;  // room for the shadow inside the card's own rectangle
constexpr int kPadLeft = 14;
constexpr int kPadRight = 6;
constexpr int kPadY = 12;
constexpr double kRadius = 16;

// The body: one tappable element for the pointer, the keyboard and screen readers; what it
// holds only paints.
class ArrivalCardBody : public QAbstractButton {
public:
    explicit ArrivalCardBody(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("arrival-preview-open"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    // The size answers come from the layout that the card installs in the body; until there is
    // one, they fall back to 0 and to an invalid size.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return layout() ? layout()->totalHeightForWidth(width) : 0; }
    QSize sizeHint() const override { return layout() ? layout()->totalSizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->totalMinimumSize() : QSize(); }

protected:
    void paintEvent(QPaintEvent*) override {}  // the card shows the keyboard focus
    // The ring is drawn by the parent's paintEvent, so gaining or losing the focus has to repaint
    // the parent, not this widget.
    void focusInEvent(QFocusEvent* event) override {
        QAbstractButton::focusInEvent(event);
        if (parentWidget()) parentWidget()->update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QAbstractButton::focusOutEvent(event);
        if (parentWidget()) parentWidget()->update();
    }
    // Returning without ignore() leaves the event accepted, so Enter does not travel on to the
    // parent widgets.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);  // Space clicks too
    }
};

}  // namespace

ArrivalCard::ArrivalCard(Container* container, const ArrivalPreviewItem& item, Action open, Action close, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("arrival-preview-panel"));
    const AppTheme& theme = themeOf(this);
    auto* row = new QHBoxLayout(this);
    // The shadow's room is part of the margins: the content begins 10 + 14 = 24 from the left and
    // 10 + 12 = 22 from the top.
    row->setContentsMargins(kShadow + kPadLeft, kShadow + kPadY, kShadow + kPadRight, kShadow + kPadY);
    row->setSpacing(4);

    body_ = new ArrivalCardBody(this);
    auto* inside = new QHBoxLayout(body_);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->setSpacing(12);
    avatar_ = new PersonAvatar(PersonAvatar::Options{item.senderName, item.senderPhotoUrl, kAvatar, {}}, body_);
    avatar_->setContainer(container);
    // Mouse events pass through the avatar and the texts to the body, so the whole area acts as
    // one button.
    avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(avatar_, 0, Qt::AlignVCenter);
    auto* col = new QVBoxLayout;
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    sender_ = new TextBlock(QString(), theme.font(TextRole::titleSmall, 14.0, 700), &AppPalette::textPrimary, body_);
    sender_->setMaximumLines(1);
    text_ = new TextBlock(QString(), theme.font(KitText::secondary, 13.0), &AppPalette::textSecondary, body_);
    text_->setMaximumLines(1);
    for (TextBlock* t : {sender_, text_}) {
        t->setAttribute(Qt::WA_TransparentForMouseEvents);
        col->addWidget(t);
    }
    inside->addLayout(col, 1);
    row->addWidget(body_, 1);
    // Either callback may be empty; the click then does nothing.
    connect(body_, &QAbstractButton::clicked, this, [open = std::move(open)] {
        if (open) open();
    });

    close_ = new AppIconButton(glyph::close, QStringLiteral("닫기"), 32, 16, &AppPalette::textSecondary, this);
    close_->setObjectName(QStringLiteral("arrival-preview-close"));
    close_->setFocusPolicy(Qt::TabFocus);
    connect(close_, &QAbstractButton::clicked, this, [close = std::move(close)] {
        if (close) close();
    });
    row->addWidget(close_, 0, Qt::AlignVCenter);
    bindTheme(this, [this] { update(); });
    // Last, because it writes to the avatar, both texts and the body, which must all exist.
    setItem(item);
}

QString ArrivalCard::accessibleLabel(const ArrivalPreviewItem& item) {
    return item.senderName + QStringLiteral("님의 새 메시지: ") + item.previewText + QStringLiteral(", 눌러서 대화 열기");
}

// Changes the widgets in place, so the focus stays where it is when another message arrives. The
// accessible name has to be set along with the texts, or a screen reader would announce the
// previous message.
void ArrivalCard::setItem(const ArrivalPreviewItem& item) {
    avatar_->setName(item.senderName);
    avatar_->setPhotoAddress(item.senderPhotoUrl);
    sender_->setText(item.senderName);
    text_->setText(item.previewText);
    body_->setAccessibleName(accessibleLabel(item));
}

int ArrivalCard::heightForWidth(int width) const {
    return layout() ? layout()->totalHeightForWidth(width) : sizeHint().height();
}

void ArrivalCard::paintEvent(QPaintEvent*) {
    const AppPalette& pal = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
    // The raised shadow made to fit the margin: one cut at the card's edge shows as a box.
    const double reach = shadowReach(pal.shadowRaised);
    // A reach of 20 scales each shadow by 10 / 20 = 0.5; a reach of 10 or less leaves them as they
    // are.
    ShadowList shadow;
    for (const BoxShadow& s : pal.shadowRaised) shadow.push_back(reach > kShadow ? s.scaled(kShadow / reach) : s);
    paintBoxShadows(p, box, kRadius, shadow);
    // The light theme's raised surfaces have no outline; over a white page the card needs one.
    const QColor outline = pal.raisedOutline.alpha() > 0 ? pal.raisedOutline : pal.border;
    const bool focused = body_->hasFocus();
    p.setPen(QPen(focused ? pal.accent : outline, focused ? 2 : 1));
    p.setBrush(pal.raisedSurface);
    // The half-pixel inset puts a 1-wide line on whole pixels: centred on 10.5, it covers 10 to
    // 11. The focus line, 2 wide, covers 9.5 to 11.5.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

}  // namespace kesto

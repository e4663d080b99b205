/*
 * Paints and lays out the rows and bars of a chat view by hand: day pill, read line, notices,
 * message tiles, top block, pinned notice and panel header. Widgets whose text wraps report a
 * height for a width, then paint with the same paddings, so numbers in heightForWidth and
 * paintEvent must change together. A MessageTile measures through one cached layout that sizing,
 * child placement and painting share, and it creates its tool bar only while the pointer is
 * inside. MessageArrivalEffect slides a child widget into place. User actions leave through
 * callbacks handed in at construction.
 */
#include "chat/message_list_controls.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include "chat/participants_panel.h"
#include "core/helpers.h"
#include "ui/avatar.h"
#include "ui/buttons.h"
#include "ui/motion.h"
#include "ui/paint_utils.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {

// NoticeLine paints with these flags; the wrap flag must stay, because its height is measured for
// wrapped text.
constexpr int kTextFlags = Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignVCenter;

}  // namespace

// ---- day pill --------------------------------------------------------------------------------

DayPill::DayPill(const QDateTime& day, const QDateTime& now, QWidget* parent) : QWidget(parent), label_(dayLabel(day, now)) {
    // The height depends on the width, since a long label may wrap to a second line; the policy
    // flag makes layouts ask heightForWidth.
    setObjectName(QStringLiteral("date-pill"));
    setAccessibleName(label_);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Fixed);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

// Text height capped at two lines, plus 12 for the padding inside the pill and 16 for the margin
// outside it. With a line spacing of 18, one line gives 18 + 28 = 46 and the cap is 36 + 28 = 64.
int DayPill::heightForWidth(int width) const {
    const QFont f = themeOf(this).font(TextRole::bodySmall);
    return int(std::ceil(std::min(wrappedHeight(f, label_, width - 80.0), QFontMetricsF(f).lineSpacing() * 2) + 12 + 16));
}

void DayPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    const QFont f = themeOf(this).font(TextRole::bodySmall);
    p.setFont(f);
    const QFontMetricsF fm(f);
    // Must use the same width - 80 limit as heightForWidth, or the label would wrap differently
    // from what was measured. At the limit the pill is width - 36 wide, which leaves 18 on each
    // side.
    const double textW = std::min(fm.horizontalAdvance(label_), width() - 80.0);
    // Icon 14, gap 6, and 12 of padding at both ends.
    const double pillW = textW + 14 + 6 + 24;
    const double pillH = height() - 16;
    const QRectF pill((width() - pillW) / 2, 8, pillW, pillH);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.mutedFill);
    // A radius of half the height keeps the ends round for two lines as well as one.
    p.drawRoundedRect(pill, pillH / 2, pillH / 2);
    paintGlyph(p, QRectF(pill.left() + 12, pill.center().y() - 7, 14, 14), kCalendarGlyph, pal.textSecondary, 14);
    p.setPen(pal.textSecondary);
    drawLines(p, QRectF(pill.left() + 12 + 14 + 6, pill.top() + 6, textW, pillH - 12), label_, 2, Qt::AlignLeft | Qt::AlignVCenter);
}

// ---- read line -------------------------------------------------------------------------------

const QString ReadLine::kText = QStringLiteral("여기까지 읽었어요");
// Screen readers get a longer sentence than the painted one, adding that the messages below are
// new.
const QString ReadLine::kAccessibleText = QStringLiteral("여기까지 읽었어요. 아래부터 새 메시지");

ReadLine::ReadLine(QWidget* parent) : QWidget(parent) {
    setAccessibleName(kAccessibleText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ReadLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const AppPalette& pal = AppPalette::of(this);
    const QFont f = themeOf(this).font(KitText::captionStrong);
    p.setFont(f);
    const double textW = QFontMetricsF(f).horizontalAdvance(kText);
    const double mid = height() / 2.0;
    QColor rule = pal.accent;
    // Only this copy of the accent is made translucent; the text is painted with the full colour.
    rule.setAlphaF(0.45);
    const double gap = 12, side = 16;
    // The rules stop 12 before and after the centred text. At width 400 with text 120 wide, left
    // is 128 and right is 272, so both rules are 112 long. In a narrow widget the lengths are
    // clamped to zero rather than going negative.
    const double left = (width() - textW) / 2 - gap;
    const double right = (width() + textW) / 2 + gap;
    p.fillRect(QRectF(side, mid - 0.5, std::max(0.0, left - side), 1), rule);
    p.fillRect(QRectF(right, mid - 0.5, std::max(0.0, width() - side - right), 1), rule);
    p.setPen(pal.accent);
    p.drawText(QRectF(0, 0, width(), height()), Qt::AlignCenter, kText);
}

// ---- notice line -----------------------------------------------------------------------------

NoticeLine::NoticeLine(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    setAccessibleName(text_);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Fixed);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

// The 48 is the 24 left free on each side in paintEvent, and the 12 is its 6 above and below.
int NoticeLine::heightForWidth(int width) const {
    return int(std::ceil(wrappedHeight(themeOf(this).font(TextRole::bodySmall), text_, width - 48.0))) + 12;
}

void NoticeLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(themeOf(this).font(TextRole::bodySmall));
    p.setPen(AppPalette::of(this).textSecondary);
    p.drawText(QRectF(24, 6, width() - 48, height() - 12), kTextFlags, text_);
}

// ---- message tile ----------------------------------------------------------------------------

MessageTile::MessageTile(MessageTileData data, std::optional<MessageTools> tools, std::shared_ptr<const MessageTileActions> actions,
                         Container* container, QWidget* parent)
    : QWidget(parent), data_(std::move(data)), tools_(data_.phoneWidth ? std::nullopt : tools), actions_(std::move(actions)) {
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Fixed);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    const bool other = !data_.mine;
    // Only the first message of another user's run gets a name line, an avatar and a tail. The
    // rest leave senderLine_ empty and the pointers null, which the layout and paint code test.
    if (other && data_.startsGroup) {
        senderLine_ = data_.sender ? appendTitleToName(data_.sender->name, data_.sender->position, data_.sender->title)
                                   : QStringLiteral("알 수 없음");
        PersonAvatar::Options o;
        o.name = data_.sender ? data_.sender->name : QString();
        if (data_.sender) o.photoAddress = data_.sender->photoUrl;
        o.size = kAvatar;
        avatar_ = new PersonAvatar(o, this);
        avatar_->setContainer(container);
    }
    // Created before the tail, which keeps a pointer to it and takes its fill and border from it.
    bubble_ = new MessageBubble(data_, container, actions_, this);
    if (other && data_.startsGroup) {
        tail_ = new BubbleTailPainter(bubble_, this);
        tail_->setObjectName(QStringLiteral("bubble-tail-") + data_.clientId);
    }
    // A failed message of mine has the resend row in place of the send-state column. For other
    // messages an empty column is dropped at once, so a non-null column_ means there is something
    // to lay out.
    if (!(data_.mine && data_.status == QLatin1String("failed"))) {
        column_ = new SendStateColumn(data_, this);
        if (column_->isEmpty()) {
            delete column_;
            column_ = nullptr;
        }
    }
    if (data_.mine && data_.status == QLatin1String("failed")) failed_ = new FailedSendRow(data_, actions_, this);
    // Later messages of a run have no name line, so the plain sender name is used for them. A
    // bubble with a card has no shown text and lends its own accessible name instead.
    setAccessibleName((data_.mine ? QStringLiteral("나") : senderLine_.isEmpty() ? data_.senderName : senderLine_) +
                      QStringLiteral(": ") + (bubble_->shownText().isEmpty() ? bubble_->accessibleName() : bubble_->shownText()));
    // Without tracking, move events come only while a button is held, and the tool bar could not
    // follow the layout under a hovering pointer.
    if (tools_) setMouseTracking(true);
}

// Computes every rectangle of the row from top to bottom and keeps the result for one width. The
// returned reference points into that cache, so a later call with another width overwrites it.
// Anything else that changes a child's size must reset layout_.width, as event() does.
const MessageTile::Layout& MessageTile::layoutFor(int width) const {
    if (layout_.width == width) return layout_;
    Layout l;
    l.width = width;
    const bool other = !data_.mine;
    // The first message of a run stands further from the row above than the ones that follow it.
    int y = data_.startsGroup ? 14 : 3;
    if (!senderLine_.isEmpty()) {
        const int h = int(std::ceil(QFontMetricsF(themeOf(this).font(KitText::secondary)).height()));
        l.name = QRect(kSide + kAvatar + kAvatarGap, y, std::max(1, width - 2 * kSide - kAvatar - kAvatarGap), h);
        y += h + 4;
    }
    // Without a column this size is -1 by -1, so each use of col below depends on column_ being
    // set.
    const QSize col = column_ ? column_->sizeHint() : QSize();
    const int start = other ? kSide + kAvatar + kAvatarGap : kSide;
    const int free = width - start - kSide;
    // The column stands beside the bubble only if at least kColumnBesideMinimum is left for the
    // bubble; otherwise it moves below and the bubble gets the whole free width.
    const bool columnBelow = column_ && free - col.width() - kColumnGap < kColumnBesideMinimum;
    const int avail = free - (column_ && !columnBelow ? col.width() + kColumnGap : 0);
    const QSize b = bubble_->sizeFor(std::max(40, avail));
    const int bx = other ? start : width - kSide - b.width();
    l.bubble = QRect(bx, y, b.width(), b.height());
    int rowH = b.height();
    if (column_ && columnBelow) {
        // Under the bubble, on the side of the bubble's outer edge.
        const int cx = other ? bx : l.bubble.right() + 1 - col.width();
        // QRect::bottom() is the last row inside the rectangle, so + 3 leaves a gap of 2, the same
        // 2 that is added to rowH. A bubble at y 10 with height 40 has bottom 49, and the column
        // starts at 52.
        l.column = QRect(cx, l.bubble.bottom() + 3, col.width(), col.height());
        rowH += 2 + col.height();
    } else if (column_) {
        // Beside the bubble the column goes on its inner side: right of another user's bubble,
        // left of mine. Its lower edge lines up with the bubble's.
        const int cx = other ? l.bubble.right() + 1 + kColumnGap : bx - kColumnGap - col.width();
        l.column = QRect(cx, l.bubble.bottom() + 1 - col.height(), col.width(), col.height());
    }
    if (avatar_) {
        l.avatar = QRect(kSide, y, kAvatar, kAvatar);
        // A one-line bubble can be lower than the avatar; the row must still hold the whole
        // avatar.
        rowH = std::max(rowH, kAvatar);
    }
    y += rowH;
    if (failed_) {
        const QSize f = failed_->sizeHint();
        const int fw = std::min(f.width(), width - 2 * kSide);
        y += 2;
        // Aligned to the right edge like my bubbles, since only my messages have this row, and
        // narrowed if the tile is too small for it.
        l.failed = QRect(width - kSide - fw, y, fw, f.height());
        y += f.height();
    }
    l.height = y;
    layout_ = l;
    return layout_;
}

int MessageTile::heightForWidth(int width) const { return layoutFor(width).height; }

bool MessageTile::event(QEvent* event) {
    // The bubble's content changed its size (a thumbnail arrived): measure again, tell the list.
    if (event->type() == QEvent::LayoutRequest) {
        // No real width is -1, so this forces a fresh measurement. The tile has no QLayout, so the
        // request from a child has to be handled here: children are placed again first, then
        // updateGeometry passes the new height on to the parent.
        layout_.width = -1;
        resizeEvent(nullptr);
        updateGeometry();
    }
    return QWidget::event(event);
}

void MessageTile::resizeEvent(QResizeEvent*) {
    const Layout& l = layoutFor(width());
    bubble_->setGeometry(l.bubble);
    if (avatar_) avatar_->setGeometry(l.avatar);
    // The tail touches the bubble's left edge and starts 10 down, just where the rounded corner of
    // radius 10 ends.
    if (tail_) tail_->move(l.bubble.left() - BubbleTailPainter::kWidth, l.bubble.top() + 10);
    if (column_) column_->setGeometry(l.column);
    if (failed_) failed_->setGeometry(l.failed);
    // placement_ is set only while the pointer is inside, so a resize does not bring up the bar on
    // a row that is not hovered.
    if (placement_) placeToolsBar();
}

void MessageTile::paintEvent(QPaintEvent*) {
    if (senderLine_.isEmpty()) return;
    QPainter p(this);
    const QFont f = themeOf(this).font(KitText::secondary);
    p.setFont(f);
    p.setPen(AppPalette::of(this).textSecondary);
    const QRect r = layoutFor(width()).name;
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(f).elidedText(senderLine_, Qt::ElideRight, r.width()));
}

// Runs on enter, on each mouse move and on resize. It creates the bar on first need and returns
// early while the placement is unchanged, so moving the pointer costs little.
void MessageTile::placeToolsBar() {
    if (!tools_) return;
    const Layout& l = layoutFor(width());
    QRectF around = l.bubble;
    // The column counts as part of the occupied area, so the placement is worked out from both
    // together.
    if (column_) around = around.united(QRectF(l.column));
    const ToolsBarPlacement next = toolsBarPlacement(data_.mine, around, l.bubble.top(), width());
    if (placement_ == next && bar_) return;
    placement_ = next;
    if (!bar_) {
        bar_ = new MessageToolsBar(data_, *tools_, actions_, this);
        bar_->show();
    }
    const QSize s = bar_->sizeHint();
    // The offset is measured to the bar's near edge, from the right or the left side of the tile.
    // From the right, with width 600, offset 40 and a bar 90 wide, x is 560 - 90 = 470.
    const int x = next.fromRight ? int(std::lround(width() - next.offset)) - s.width() : int(std::lround(next.offset));
    bar_->setGeometry(x, int(next.top), s.width(), s.height());
    bar_->raise();
}

void MessageTile::enterEvent(QEnterEvent* event) {
    placeToolsBar();
    QWidget::enterEvent(event);
}

void MessageTile::mouseMoveEvent(QMouseEvent* event) {
    placeToolsBar();
    QWidget::mouseMoveEvent(event);
}

// Moving onto the bar does not end up here, because it is a child of the tile. The bar is hidden
// at once but deleted later, so it is not destroyed while one of its own events may still be
// running; clearing bar_ lets the next enter build a new one.
void MessageTile::leaveEvent(QEvent* event) {
    placement_.reset();
    if (bar_) {
        bar_->hide();
        bar_->deleteLater();
        bar_ = nullptr;
    }
    QWidget::leaveEvent(event);
}

// ---- arrival effect --------------------------------------------------------------------------

MessageArrivalEffect::MessageArrivalEffect(bool arriving, QWidget* child, double from, QWidget* parent)
    : QWidget(parent), child_(child) {
    // Reparenting makes this widget the child's owner. The child's size policy is copied so that
    // the parent layout treats the wrapper like the child.
    child_->setParent(this);
    setSizePolicy(child_->sizePolicy());
    // With reduced motion or an old message there is no controller, and place() then puts the
    // child at its final position.
    if (arriving && !isReducedMotion()) {
        controller_ = new MotionController(std::chrono::milliseconds(kDurationMs), this);
        connect(controller_, &MotionController::valueChanged, this, [this] { place(); });
        // A start value above 0 begins partway through the motion; values outside 0 to 1 are
        // clamped.
        controller_->forward(std::clamp(from, 0.0, 1.0));
    }
    place();
}

bool MessageArrivalEffect::running() const { return controller_ && controller_->isAnimating(); }

void MessageArrivalEffect::resizeEvent(QResizeEvent*) { place(); }

bool MessageArrivalEffect::event(QEvent* event) {
    // The child sits in no QLayout, so its size changes are passed up by hand.
    if (event->type() == QEvent::LayoutRequest) updateGeometry();
    return QWidget::event(event);
}

// Called on each animation step and on resize, so a resize during the motion keeps the current
// offset. At an eased value of 0.75 the child sits 3 pixels low; at 1 it sits at 0.
void MessageArrivalEffect::place() {
    const double v = controller_ ? easeOutCubic().valueForProgress(controller_->value()) : 1.0;
    // Rises 12 pixels into place.
    child_->setGeometry(0, int(std::round((1 - v) * 12)), width(), height());
}

// ---- top block (stand-in) --------------------------------------------------------------------

const QString SecureNote::kText = QStringLiteral("메시지는 암호화되어 안전하게 보호합니다.");

SecureNote::SecureNote(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("secure-note"));
    setAccessibleName(kText);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(0);
    row->addSpacing(36 + 12);  // the badge (painted) and the gap after it
    auto* text = new TextBlock(kText, themeOf(this).font(TextRole::bodySmall), &AppPalette::textSecondary, this);
    text->setLineHeight(1.4);
    row->addWidget(text, 1);
    // The text block was given a font value, not a link to the theme, so the callback sets the
    // font again; update() repaints the card and badge, which read the palette while painting.
    bindTheme(this, [this, text] {
        text->setTextFont(themeOf(this).font(TextRole::bodySmall));
        update();
    });
}

void SecureNote::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    p.setPen(QPen(pal.border, 1));
    p.setBrush(pal.surface);
    // The half-pixel inset puts the 1-pixel outline on whole pixels and keeps it from being cut at
    // the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    // Left 14 and size 36 must match the layout's left margin and reserved spacing, or the text
    // would run into the badge.
    const QRectF badge(14, (height() - 36) / 2.0, 36, 36);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.accentSoft);
    p.drawEllipse(badge);
    paintGlyph(p, badge, glyph::shieldCheck, pal.accent, 16);
}

ChatTopBlock::ChatTopBlock(const std::optional<UserRow>& partner, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chat-top"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(12);
    // Without a partner the block holds only the note.
    if (partner) {
        partnerName_ = partner->name;
        partnerDetails_ = memberDetails(*partner);
        auto* card = new QWidget(this);
        card->setObjectName(QStringLiteral("chat-top-partner"));
        auto* cardCol = new QVBoxLayout(card);
        cardCol->setContentsMargins(0, 8, 0, 0);
        cardCol->setSpacing(6);
        auto* avatar = new PersonAvatar(PersonAvatar::Options{partner->name, partner->photoUrl, 64, {}}, card);
        cardCol->addWidget(avatar, 0, Qt::AlignHCenter);
        auto* name = new TextBlock(partnerName_, themeOf(this).font(TextRole::titleMedium), &AppPalette::textPrimary, card);
        name->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        name->setMaximumLines(2);
        cardCol->addWidget(name);
        // Empty details get no widget, which would otherwise still take up the column's spacing.
        if (!partnerDetails_.isEmpty()) {
            auto* details = new TextBlock(partnerDetails_, themeOf(this).font(KitText::secondary), &AppPalette::textSecondary, card);
            details->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            details->setMaximumLines(2);
            cardCol->addWidget(details);
        }
        col->addWidget(card);
    }
    col->addWidget(new SecureNote(this));
}

// ---- pinned notice bar -----------------------------------------------------------------------

const QString PinnedNoticeBar::kPrefix = QStringLiteral("📌 방 공지: ");

PinnedNoticeBar::PinnedNoticeBar(const PinnedMessage& pinned, std::function<void()> onTap, std::function<void()> onUnpin,
                                 QWidget* parent)
    : QWidget(parent), text_(kPrefix + pinnedPreviewText(pinned)), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("pinned-bar"));
    setAccessibleName(text_);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Fixed);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    // The button exists only when a callback was given, so the lambda can call it unchecked. A
    // null unpin_ also widens the text area.
    if (onUnpin) {
        unpin_ = new AppButton(ButtonKind::text, QStringLiteral("해제"), this);
        connect(unpin_, &QAbstractButton::clicked, this, [cb = std::move(onUnpin)] { cb(); });
    }
}

// Gives only the left edge and width; the height is 0 and paintEvent fills it in. The extra 20 is
// the button's 12 edge margin plus a gap of 8: at width 360 with a button 48 wide, the text runs
// from 16 to 292 and the button starts at 300.
QRectF PinnedNoticeBar::textRect(int width) const {
    const double right = unpin_ ? unpin_->sizeHint().width() + 20 : 16;
    return QRectF(16, 0, std::max(10.0, width - 16 - right), 0);
}

int PinnedNoticeBar::heightForWidth(int width) const {
    const double h = wrappedHeight(themeOf(this).font(KitText::secondary), text_, textRect(width).width(), 2);
    // 16 is the space above and below the text, and the last 1 is the bottom border line. Text 44
    // high gives 61; short text still gets a bar of 40.
    return std::max(40, int(std::ceil(h + 16)) + 1);
}

void PinnedNoticeBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const AppPalette& pal = AppPalette::of(this);
    p.fillRect(rect(), pal.surface);
    p.fillRect(QRectF(0, height() - 1, width(), 1), pal.border);
    p.setFont(themeOf(this).font(KitText::secondary));
    p.setPen(pal.textPrimary);
    QRectF r = textRect(width());
    r.setTop(0);
    r.setHeight(height() - 1);
    drawLines(p, r, text_, 2, Qt::AlignLeft | Qt::AlignVCenter);
}

void PinnedNoticeBar::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the bar does not count as a tap, so a press can be cancelled by sliding
    // off. An empty callback is allowed.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

void PinnedNoticeBar::resizeEvent(QResizeEvent*) {
    if (!unpin_) return;
    const QSize s = unpin_->sizeHint();
    // Centred in the height without the border line, as the text is.
    unpin_->setGeometry(width() - 12 - s.width(), (height() - 1 - s.height()) / 2, s.width(), s.height());
}

// ---- panel header bar ------------------------------------------------------------------------

PanelHeaderBar::PanelHeaderBar(const QString& title, const QString& tooltip, std::function<void()> action, QWidget* parent)
    : QWidget(parent), title_(title), button_(new AppIconButton(kCloseGlyph, tooltip, 40, 20, &AppPalette::textPrimary, this)) {
    setFixedHeight(kHeight);
    connect(button_, &QAbstractButton::clicked, this, [cb = std::move(action)] {
        if (cb) cb();
    });
}

void PanelHeaderBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const AppPalette& pal = AppPalette::of(this);
    p.fillRect(QRectF(0, height() - 1, width(), 1), pal.border);
    p.setFont(themeOf(this).font(KitText::cardTitle));
    p.setPen(pal.textPrimary);
    // The 56 kept free on the right is the 40 button, its 8 edge margin and a gap of 8, matching
    // resizeEvent. At width 320 the title ends at 264 and the button starts at 272.
    drawLines(p, QRectF(16, 0, width() - 16 - 56, height() - 1), title_, 2, Qt::AlignLeft | Qt::AlignVCenter);
}

void PanelHeaderBar::resizeEvent(QResizeEvent*) { button_->setGeometry(width() - 8 - 40, (height() - 1 - 40) / 2, 40, 40); }

}  // namespace kesto

#include "chat/message_list_controls.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include "chat/participants_panel.h"
#include "ui/avatar.h"
#include "ui/buttons.h"
#include "ui/motion.h"
#include "ui/paint_utils.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {

constexpr int kTextFlags = Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignVCenter;

// The height of wrapped text in at most `maxLines` lines (0: any number).
double wrappedHeight(const QFont& font, const QString& text, double width, int maxLines = 0) {
    const QFontMetricsF fm(font);
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(1.0, width), 1e6), Qt::TextWordWrap, text);
    const double h = std::max(fm.height(), r.height());
    return maxLines > 0 ? std::min(h, fm.lineSpacing() * maxLines) : h;
}

// Draws text in at most `maxLines` lines, the last one elided.
void drawLines(QPainter& p, const QRectF& rect, const QString& text, int maxLines, Qt::Alignment align) {
    const QFontMetricsF fm(p.font());
    QTextLayout layout(text, p.font());
    layout.beginLayout();
    QStringList lines;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(rect.width());
        if (int(lines.size()) == maxLines - 1) {
            lines << fm.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, rect.width());
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    double y = rect.top() + (rect.height() - fm.lineSpacing() * lines.size()) / 2;
    if (!(align & Qt::AlignVCenter)) y = rect.top();
    for (const QString& l : lines) {
        p.drawText(QRectF(rect.left(), y, rect.width(), fm.lineSpacing()), int(align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, l);
        y += fm.lineSpacing();
    }
}

}  // namespace

// ---- day pill --------------------------------------------------------------------------------

DayPill::DayPill(const QDateTime& day, const QDateTime& now, QWidget* parent) : QWidget(parent), label_(dayLabel(day, now)) {
    setObjectName(QStringLiteral("date-pill"));
    setAccessibleName(label_);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Fixed);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

int DayPill::heightForWidth(int width) const {
    const QFont f = themeOf(this).font(12, 400);
    return int(std::ceil(std::min(wrappedHeight(f, label_, width - 80.0), QFontMetricsF(f).lineSpacing() * 2) + 12 + 16));
}

void DayPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    const QFont f = themeOf(this).font(12, 400);
    p.setFont(f);
    const QFontMetricsF fm(f);
    const double textW = std::min(fm.horizontalAdvance(label_), width() - 80.0);
    const double pillW = textW + 14 + 6 + 24;
    const double pillH = height() - 16;
    const QRectF pill((width() - pillW) / 2, 8, pillW, pillH);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.mutedFill);
    p.drawRoundedRect(pill, pillH / 2, pillH / 2);
    paintGlyph(p, QRectF(pill.left() + 12, pill.center().y() - 7, 14, 14), kCalendarGlyph, pal.textSecondary, 14);
    p.setPen(pal.textSecondary);
    drawLines(p, QRectF(pill.left() + 12 + 14 + 6, pill.top() + 6, textW, pillH - 12), label_, 2, Qt::AlignLeft | Qt::AlignVCenter);
}

// ---- read line -------------------------------------------------------------------------------

const QString ReadLine::kText = QStringLiteral("여기까지 읽었어요");
const QString ReadLine::kAccessibleText = QStringLiteral("여기까지 읽었어요. 아래부터 새 메시지");

ReadLine::ReadLine(QWidget* parent) : QWidget(parent) {
    setAccessibleName(kAccessibleText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ReadLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const AppPalette& pal = AppPalette::of(this);
    const QFont f = themeOf(this).font(12, 700);
    p.setFont(f);
    const double textW = QFontMetricsF(f).horizontalAdvance(kText);
    const double mid = height() / 2.0;
    QColor rule = pal.accent;
    rule.setAlphaF(0.45);
    const double gap = 12, side = 16;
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

int NoticeLine::heightForWidth(int width) const {
    return int(std::ceil(wrappedHeight(themeOf(this).font(12, 400), text_, width - 48.0))) + 12;
}

void NoticeLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(themeOf(this).font(12, 400));
    p.setPen(AppPalette::of(this).textSecondary);
    p.drawText(QRectF(24, 6, width() - 48, height() - 12), kTextFlags, text_);
}

// ---- message tile (stand-in) -----------------------------------------------------------------

MessageTile::MessageTile(MessageTileData data, QWidget* parent) : QWidget(parent), data_(std::move(data)) {
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Fixed);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    setAccessibleName(data_.senderName + QStringLiteral(": ") + shownText());
}

QString MessageTile::shownText() const {
    if (data_.deleted) return QStringLiteral("삭제된 메시지입니다");
    if (data_.kind == QLatin1String("image")) return QStringLiteral("사진");
    if (data_.kind == QLatin1String("file")) return QStringLiteral("파일");
    return data_.body;
}

MessageTile::Layout MessageTile::layoutFor(int width) const {
    Layout l;
    const AppTheme& theme = themeOf(this);
    const QFont body = theme.font(14, 400);
    const QFont small = theme.font(12, 400);
    const double side = 16;
    const double maxBubble = std::max(80.0, std::min(width * 0.7, 560.0));
    double y = data_.startsGroup ? 8 : 2;
    const bool showName = data_.startsGroup && !data_.mine;
    const double inset = data_.mine ? 0 : 44;
    if (showName) {
        l.name = QRectF(side + inset, y, maxBubble, QFontMetricsF(small).height());
        y += l.name.height() + 4;
    }
    const QFontMetricsF fm(body);
    const QString text = shownText();
    const double textW = std::min(maxBubble - 24, std::max(fm.horizontalAdvance(text), 20.0));
    double textH = wrappedHeight(body, text, textW);
    double replyH = data_.reply ? QFontMetricsF(small).height() + 6 : 0;
    const double bubbleW = std::max(textW, data_.reply ? std::min(maxBubble - 24, 160.0) : 0.0) + 24;
    const double bubbleH = textH + replyH + 16;
    const double x = data_.mine ? width - side - bubbleW : side + inset;
    l.bubble = QRectF(x, y, bubbleW, bubbleH);
    if (data_.reply) l.reply = QRectF(x + 12, y + 8, bubbleW - 24, replyH - 6);
    l.text = QRectF(x + 12, y + 8 + replyH, bubbleW - 24, textH);
    l.height = int(std::ceil(y + bubbleH + 2));
    return l;
}

int MessageTile::heightForWidth(int width) const { return layoutFor(width).height; }

void MessageTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    const AppTheme& theme = themeOf(this);
    if (data_.highlighted) p.fillRect(rect(), pal.accentSoft);
    const Layout l = layoutFor(width());
    if (!l.name.isEmpty()) {
        p.setFont(theme.font(12, 700));
        p.setPen(pal.textSecondary);
        p.drawText(l.name, Qt::AlignLeft | Qt::AlignVCenter, data_.senderName.isEmpty() ? QStringLiteral("알 수 없음") : data_.senderName);
    }
    if (data_.startsGroup && !data_.mine) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.avatarFill);
        p.drawEllipse(QRectF(16, l.bubble.top(), 36, 36));
    }
    p.setPen(data_.mine ? Qt::NoPen : QPen(pal.bubbleOtherBorder, 1));
    p.setBrush(data_.mine ? pal.bubbleMine : pal.bubbleOther);
    p.drawRoundedRect(l.bubble.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    if (data_.reply) {
        p.setFont(theme.font(12, 400));
        p.setPen(pal.textSecondary);
        const QString line = data_.reply->name.isEmpty() ? data_.reply->text : data_.reply->name + QStringLiteral(": ") + data_.reply->text;
        p.drawText(l.reply, Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(p.font()).elidedText(line, Qt::ElideRight, l.reply.width()));
    }
    p.setFont(theme.font(14, 400));
    p.setPen(data_.deleted ? pal.textTertiary : pal.textPrimary);
    p.drawText(l.text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, shownText());
}

void MessageTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && data_.reply && onOpenReply &&
        layoutFor(width()).reply.adjusted(-4, -4, 4, 4).contains(event->position()))
        onOpenReply();
    QWidget::mouseReleaseEvent(event);
}

// ---- arrival effect --------------------------------------------------------------------------

MessageArrivalEffect::MessageArrivalEffect(bool arriving, QWidget* child, double from, QWidget* parent)
    : QWidget(parent), child_(child) {
    child_->setParent(this);
    setSizePolicy(child_->sizePolicy());
    if (arriving && !isReducedMotion()) {
        controller_ = new MotionController(std::chrono::milliseconds(kDurationMs), this);
        connect(controller_, &MotionController::valueChanged, this, [this] { place(); });
        controller_->forward(std::clamp(from, 0.0, 1.0));
    }
    place();
}

bool MessageArrivalEffect::running() const { return controller_ && controller_->isAnimating(); }

void MessageArrivalEffect::resizeEvent(QResizeEvent*) { place(); }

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
    auto* text = new TextBlock(kText, themeOf(this).font(12, 400), &AppPalette::textSecondary, this);
    text->setLineHeight(1.4);
    row->addWidget(text, 1);
    bindTheme(this, [this, text] {
        text->setTextFont(themeOf(this).font(12, 400));
        update();
    });
}

void SecureNote::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    p.setPen(QPen(pal.border, 1));
    p.setBrush(pal.surface);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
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
        auto* name = new TextBlock(partnerName_, themeOf(this).font(16, 700), &AppPalette::textPrimary, card);
        name->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        name->setMaximumLines(2);
        cardCol->addWidget(name);
        if (!partnerDetails_.isEmpty()) {
            auto* details = new TextBlock(partnerDetails_, themeOf(this).font(13, 400), &AppPalette::textSecondary, card);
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
    if (onUnpin) {
        unpin_ = new AppButton(ButtonKind::text, QStringLiteral("해제"), this);
        connect(unpin_, &QAbstractButton::clicked, this, [cb = std::move(onUnpin)] { cb(); });
    }
}

QRectF PinnedNoticeBar::textRect(int width) const {
    const double right = unpin_ ? unpin_->sizeHint().width() + 20 : 16;
    return QRectF(16, 0, std::max(10.0, width - 16 - right), 0);
}

int PinnedNoticeBar::heightForWidth(int width) const {
    const double h = wrappedHeight(themeOf(this).font(13, 400), text_, textRect(width).width(), 2);
    return std::max(40, int(std::ceil(h + 16)) + 1);
}

void PinnedNoticeBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const AppPalette& pal = AppPalette::of(this);
    p.fillRect(rect(), pal.surface);
    p.fillRect(QRectF(0, height() - 1, width(), 1), pal.border);
    p.setFont(themeOf(this).font(13, 400));
    p.setPen(pal.textPrimary);
    QRectF r = textRect(width());
    r.setTop(0);
    r.setHeight(height() - 1);
    drawLines(p, r, text_, 2, Qt::AlignLeft | Qt::AlignVCenter);
}

void PinnedNoticeBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

void PinnedNoticeBar::resizeEvent(QResizeEvent*) {
    if (!unpin_) return;
    const QSize s = unpin_->sizeHint();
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
    p.setFont(themeOf(this).font(15, 700));
    p.setPen(pal.textPrimary);
    drawLines(p, QRectF(16, 0, width() - 16 - 56, height() - 1), title_, 2, Qt::AlignLeft | Qt::AlignVCenter);
}

void PanelHeaderBar::resizeEvent(QResizeEvent*) { button_->setGeometry(width() - 8 - 40, (height() - 1 - 40) / 2, 40, 40); }

}  // namespace kesto

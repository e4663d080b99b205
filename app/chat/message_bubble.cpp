/*
 * Draws a message bubble and the small widgets around it: tail, send state, tools bar and failed
 * row. The bubble decides once, in its constructor, whether it shows a text or an attachment card,
 * and whether a quote goes on top. sizeFor, resizeEvent, placeChips and paintEvent then all count
 * from the same paddings and, for text, the same broken lines, so a change to one of them has to
 * be made in the others. Mentions in bubbles without the own style are child widgets laid exactly
 * over the text. User actions leave through a shared set of optional callbacks, each tested before
 * it is called.
 */
#include "chat/message_bubble.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "chat/composer.h"
#include "files/file_card.h"
#include "ui/buttons.h"
#include "ui/format.h"
#include "ui/paint_utils.h"
#include "ui/panes.h"
#include "ui/theme.h"

namespace kesto {

// The height of wrapped text in at most `maxLines` lines (0: any number).
double wrappedHeight(const QFont& font, const QString& text, double width, int maxLines) {
    const QFontMetricsF fm(font);
    // The width is kept at 1 or more, and the height is far larger than any text needs, so only
    // the width limits the result.
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(1.0, width), 1e6), Qt::TextWordWrap, text);
    // Empty text still counts as one line. With a line spacing of 18 and maxLines 2, a text that
    // needs 54 is cut to 36.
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
        // The last permitted line takes all the remaining text, with its line breaks turned into
        // spaces, and shortens it to fit. With maxLines 0 the comparison is against -1 and never
        // matches, so the number of lines is unlimited.
        if (int(lines.size()) == maxLines - 1) {
            lines << fm.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, rect.width());
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // Centred text is placed as one block by the lines really produced; for other alignments the
    // next line starts it at the top.
    double y = rect.top() + (rect.height() - fm.lineSpacing() * lines.size()) / 2;
    if (!(align & Qt::AlignVCenter)) y = rect.top();
    for (const QString& l : lines) {
        p.drawText(QRectF(rect.left(), y, rect.width(), fm.lineSpacing()), int(align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, l);
        y += fm.lineSpacing();
    }
}

namespace {

// The mention runs of the spans, each in the given format.
QList<QTextLayout::FormatRange> mentionRanges(const std::vector<MentionSpan>& spans, const QTextCharFormat& format) {
    QList<QTextLayout::FormatRange> out;
    // The offset counts through all the spans, so their texts joined together must be exactly the
    // text that is laid out. A plain span of 3 characters followed by a mention of 5 gives one
    // range with start 3 and length 5.
    qsizetype at = 0;
    for (const MentionSpan& s : spans) {
        if (s.mention) out << QTextLayout::FormatRange{int(at), int(s.text.size()), format};
        at += s.text.size();
    }
    return out;
}

// A text longer than the composer lets anyone write is shown cut there with "…": laying out and
// painting millions of characters would hold the window for seconds.
QString shownMessageText(const QString& text) {
    const qsizetype cut = graphemePrefixEnd(text, Composer::kMaxGraphemes);
    // A negative cut means there is nothing to shorten, and the text is returned whole.
    return cut < 0 ? text : text.left(cut) + QStringLiteral("…");
}

// Tabular text in a rect, at its start or its end.
void drawTabularAligned(QPainter& p, const QRectF& r, const QString& text, const QFont& font, const QColor& color, bool right) {
    const double w = tabularTextWidth(text, font);
    // For the end side, the rect starts at the right edge minus the measured width: a text 28 wide
    // in a rect ending at 40 starts at 12.
    drawTabularText(p, QRectF(right ? r.right() - w : r.left(), r.top(), w, r.height()), text, font, color);
}

}  // namespace

// ---- mention chip ----------------------------------------------------------------------------

MentionChip::MentionChip(const QString& text, const QFont& font, double baseline, QWidget* parent)
    : QWidget(parent), text_(text), font_(font), baseline_(baseline) {
    setObjectName(QStringLiteral("mention-chip"));
    // The chip lies on top of the bubble, so clicks, long presses and the context menu have to
    // pass through to it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(text_);
}

void MentionChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.accentSoft);
    // One pixel is left free above and below, so chips on neighbouring lines do not touch.
    p.drawRoundedRect(QRectF(rect()).adjusted(0, 1, 0, -1), 4, 4);
    p.setFont(font_);
    p.setPen(pal.accent);
    // The y given here is the baseline, not the top. The left inset kSide undoes the widening
    // placeChips gives the chip, so the letters stand where the line layout has them.
    p.drawText(QPointF(kSide, baseline_), text_);
}

// ---- quote -----------------------------------------------------------------------------------

MessageQuote::MessageQuote(const ReplyPreview& preview, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), preview_(preview), onTap_(std::move(onTap)) {
    // The text is shortened before it is measured or used as the accessible name, so both match
    // what is painted.
    preview_.text = shownMessageText(preview_.text);
    setAccessibleName(preview_.name + QStringLiteral(": ") + preview_.text);
    if (onTap_) setCursor(Qt::PointingHandCursor);
}

double MessageQuote::naturalWidth() const {
    const AppTheme& theme = themeOf(this);
    // A 3 wide bar, a gap of 8, the wider of the two texts and 1 to spare: a name of 60 and a text
    // of 150 give 162.
    return 3 + 8 + std::max(QFontMetricsF(theme.font(KitText::captionStrong)).horizontalAdvance(preview_.name),
                            QFontMetricsF(theme.font(TextRole::bodySmall)).horizontalAdvance(preview_.text)) + 1;
}

int MessageQuote::heightForWidth(int width) const {
    const AppTheme& theme = themeOf(this);
    // The 11 is the bar plus its gap. This inset and the limit of 2 lines must match paintEvent,
    // or the text is cut off or leaves a blank strip.
    const double text = wrappedHeight(theme.font(TextRole::bodySmall), preview_.text, width - 11.0, 2);
    return int(std::ceil(QFontMetricsF(theme.font(KitText::captionStrong)).lineSpacing() + text));
}

void MessageQuote::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    const AppTheme& theme = themeOf(this);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.accent);
    p.drawRoundedRect(QRectF(0, 0, 3, height()), 1.5, 1.5);
    const QFont bold = theme.font(KitText::captionStrong);
    const double nameH = QFontMetricsF(bold).lineSpacing();
    p.setFont(bold);
    p.setPen(pal.textPrimary);
    p.drawText(QRectF(11, 0, width() - 11, nameH), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(bold).elidedText(preview_.name, Qt::ElideRight, width() - 11));
    p.setFont(theme.font(TextRole::bodySmall));
    p.setPen(pal.textSecondary);
    drawLines(p, QRectF(11, nameH, width() - 11, height() - nameH), preview_.text, 2, Qt::AlignLeft | Qt::AlignTop);
}

void MessageQuote::mouseReleaseEvent(QMouseEvent* event) {
    // The release must still be inside the quote, so pressing and then sliding off does not count
    // as a tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) {
        onTap_();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// ---- bubble ----------------------------------------------------------------------------------

MessageBubble::MessageBubble(const MessageTileData& data, Container* container, std::shared_ptr<const MessageTileActions> actions,
                             QWidget* parent)
    : QWidget(parent), data_(data), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("bubble-") + data_.clientId);
    const bool failed = data_.status == QLatin1String("failed");
    // A failed message of one's own does not get the own style. Besides the fill colour, this
    // decides whether mentions are painted in the text or as chips.
    ownStyle_ = data_.mine && !failed;
    border_ = bubbleBorder(data_.highlighted, failed, data_.mentionsMe, ownStyle_);
    const bool attachmentKind = data_.kind == QLatin1String("image") || data_.kind == QLatin1String("file");
    // Deletion is tested before the kind, so a deleted picture shows this text and no file card.
    if (data_.deleted) {
        text_ = QStringLiteral("삭제된 메시지입니다");
        italic_ = true;
        spans_ = {{text_, false}};
    } else if (attachmentKind && (!data_.file || !container)) {
        // An attachment without its file record or without a container cannot have a card, so a
        // word for its kind stands in as text.
        text_ = data_.kind == QLatin1String("image") ? QStringLiteral("사진") : QStringLiteral("파일");
        spans_ = {{text_, false}};
    } else if (attachmentKind) {
        attachment_ = new QWidget(this);
        attachment_->setObjectName(QStringLiteral("attachment-") + data_.clientId);
        // Both pointers may be dereferenced here, since the branch above has taken the cases where
        // one of them is missing.
        auto* card = new FileAttachmentCard(*container, *data_.file, data_.kind, data_.status == QLatin1String("sent"), attachment_);
        card->move(0, 0);
        attachment_->installEventFilter(this);  // a thumbnail that arrives changes the card's size
    } else {
        text_ = shownMessageText(data_.body);
        // The mentions are searched in the shortened text, so their offsets fit text_ and not the
        // full body.
        spans_ = mentionSpans(text_, data_.mentionNames);
    }
    if (data_.reply && !data_.deleted) {
        std::function<void()> tap;
        // Without a target id or a callback, tap stays empty, and the quote then shows no hand
        // cursor and ignores taps.
        if (data_.replyToId && actions_ && actions_->openReplyTarget) {
            const QString id = *data_.replyToId;
            // The copied pointer keeps the callbacks alive for as long as the quote holds the
            // function.
            auto a = actions_;
            tap = [a, id] { a->openReplyTarget(id); };
        }
        quote_ = new MessageQuote(*data_.reply, std::move(tap), this);
        quote_->setObjectName(QStringLiteral("quote-") + data_.clientId);
    }
    setAccessibleName(attachment_ ? (data_.file->name.isEmpty() ? QStringLiteral("파일") : data_.file->name) : text_);
    hold_ = new LongPress([this] {
        if (actions_ && actions_->openActionSheet) actions_->openActionSheet(data_);
    }, this);
}

QFont MessageBubble::bodyFont() const {
    QFont f = themeOf(this).font(TextRole::bodyMedium);
    f.setItalic(italic_);
    return f;
}

double MessageBubble::lineHeight() const {
    // The body's style at the text size in force (line height 1.5).
    const TextStyle& s = themeOf(this).style(TextRole::bodyMedium);
    // A style without its own line height uses 1.5: at size 14 the lines are 21 apart.
    return s.size * s.lineHeight.value_or(1.5);
}

const MessageBubble::TextLines& MessageBubble::linesFor(double width) const {
    // Greedy breaking gives the same lines at any width between the widest line and the width
    // they were broken at, so the measured layout serves the narrower bubble too.
    if (lines_.layout && width <= lines_.width + 0.01 && width + 0.01 >= lines_.natural) return lines_;
    lines_ = {};
    lines_.width = width;
    // A text layout breaks lines only at line separators: the body's "\n" (Shift+Enter) become
    // those, one for one, so the mention ranges keep their offsets.
    QString shown = text_;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_shared<QTextLayout>(shown, bodyFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // The bold has to be set before the lines are broken, because bold letters are wider and
    // change where a line ends and where the chips go.
    layout->setFormats(mentionRanges(spans_, bold));
    layout->beginLayout();
    double y = 0;
    const double lh = lineHeight();
    while (true) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) break;
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, y + (lh - line.height()) / 2));
        lines_.natural = std::max(lines_.natural, line.naturalTextWidth());
        const int end = line.textStart() + line.textLength();
        // Only a break made for lack of width counts as wrapping. A line that ends at a separator,
        // or at the end of the text, does not, so a short message with its own line breaks keeps a
        // narrow bubble.
        if (end < shown.size() && shown.at(end - 1) != QChar::LineSeparator) lines_.wrapped = true;
        y += lh;
    }
    layout->endLayout();
    // An empty text still gets the height of one line.
    lines_.height = std::max(lh, y);
    lines_.layout = std::move(layout);
    return lines_;
}

QSize MessageBubble::attachmentSize(int contentWidth) const {
    QWidget* card = attachment_->findChild<FileAttachmentCard*>();
    const QSize hint = card->sizeHint();
    // The card gets its hinted width, but at least 240 where there is room, and no more than the
    // content. With content 300, a hint of 180 gives 240 and one of 320 gives 300; with content
    // 200 the result is 200.
    const int w = std::min(contentWidth, std::max(hint.width(), std::min(contentWidth, 240)));
    const int h = card->hasHeightForWidth() ? card->heightForWidth(w) : hint.height();
    return {std::max(1, w), std::max(1, h)};
}

QSize MessageBubble::sizeFor(int maxWidth) const {
    const int outer = std::min(maxWidth, kMaxWidth);
    // The floor of 20 keeps the text layout usable at tiny widths; the last line of this function
    // still holds the result to the outer width.
    const int content = std::max(20, outer - 2 * kPadX);
    double w = 0, h = 0;
    if (attachment_) {
        const QSize a = attachmentSize(content);
        w = a.width();
        h = a.height();
    } else {
        // A text that wraps takes the whole width it may have (up to the maximum); one that fits
        // is as wide as its widest line.
        const TextLines& l = linesFor(content);
        w = l.wrapped ? content : std::ceil(l.natural);
        h = l.height;
    }
    if (quote_) {
        // A quote may widen the bubble of a short text. With content 300, text 80 and a quote of
        // 162, the width becomes 162. The quote's height is then taken at this final width, since
        // it depends on how its text wraps.
        w = std::max(w, std::min(double(content), std::ceil(quote_->naturalWidth())));
        h += quote_->heightForWidth(int(w)) + 6;
    }
    return {int(std::min(double(outer), w + 2 * kPadX)), int(std::ceil(h + 2 * kPadY))};
}

QColor MessageBubble::fillColor() const {
    const AppPalette& pal = AppPalette::of(this);
    return ownStyle_ ? pal.bubbleMine : pal.bubbleOther;
}

QColor MessageBubble::borderColor() const { return bubbleBorderColor(border_.role, AppPalette::of(this)); }

bool MessageBubble::eventFilter(QObject* watched, QEvent* event) {
    if (watched == attachment_ && event->type() == QEvent::LayoutRequest) {
        // The handler ignores its argument, which is what makes the null possible. It has to stay
        // that way, or this call needs a real event.
        resizeEvent(nullptr);
        // The bubble's own size depends on the card, so the surrounding layout is told to ask for
        // it again.
        updateGeometry();
    }
    return QWidget::eventFilter(watched, event);
}

void MessageBubble::resizeEvent(QResizeEvent*) {
    const int content = std::max(1, width() - 2 * kPadX);
    int y = kPadY;
    if (quote_) {
        // The quote is placed first, because the attachment goes below it and placeChips reads its
        // height.
        const int qh = quote_->heightForWidth(content);
        quote_->setGeometry(kPadX, y, content, qh);
        y += qh + 6;
    }
    if (attachment_) {
        const QSize a = attachmentSize(content);
        attachment_->setGeometry(kPadX, y, a.width(), a.height());
        if (QWidget* card = attachment_->findChild<FileAttachmentCard*>()) card->setGeometry(0, 0, a.width(), a.height());
    }
    placeChips();
}

void MessageBubble::placeChips() {
    // Another width may break the lines elsewhere, so the chips are made anew on each layout.
    // Deleting one also removes it from the bubble's children.
    for (MentionChip* c : chips_) delete c;
    chips_.clear();
    if (ownStyle_ || attachment_) return;
    // The same cached lines that paintEvent draws, so chips and text cannot disagree about where a
    // line breaks.
    const TextLines& l = linesFor(std::max(1, width() - 2 * kPadX));
    const double top = kPadY + (quote_ ? quote_->height() + 6 : 0);
    QFont bold = bodyFont();
    // The chip's font has to be as bold as the mention in the layout, or its letters would not
    // fill the space kept for them.
    bold.setBold(true);
    qsizetype at = 0;
    for (const MentionSpan& s : spans_) {
        const qsizetype start = at, end = at + s.text.size();
        at = end;
        if (!s.mention) continue;
        // A mention broken over two lines gets a chip on each. For a mention from 10 to 16 and a
        // line break at 13, the first chip covers 10 to 13 and the second 13 to 16.
        for (int i = 0; i < l.layout->lineCount(); ++i) {
            const QTextLine line = l.layout->lineAt(i);
            const qsizetype a = std::max<qsizetype>(start, line.textStart());
            const qsizetype b = std::min<qsizetype>(end, line.textStart() + line.textLength());
            if (a >= b) continue;
            const double x1 = line.cursorToX(int(a)), x2 = line.cursorToX(int(b));
            // A widget sits on whole pixels while a line may not. The line's y is rounded down,
            // and the fraction lost is added to the chip's baseline: a y of 23.5 puts the chip at
            // 23 and its baseline 0.5 lower.
            const double lineTop = top + std::floor(line.y());
            const QRectF r(kPadX + x1 - MentionChip::kSide, lineTop, x2 - x1 + 2 * MentionChip::kSide, std::ceil(line.height()));
            // The offsets come from the layout's copy of the text but also fit text_, because line
            // breaks were replaced one for one.
            auto* chip = new MentionChip(text_.mid(a, b - a), bold, line.ascent() + (top + line.y() - lineTop), this);
            chip->setGeometry(r.toAlignedRect());
            // A child added to a parent that is already visible stays hidden until it is shown.
            chip->show();
            chips_.push_back(chip);
        }
    }
}

void MessageBubble::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    const double bw = border_.width;
    // A pen draws half its width on each side of the path, so the frame moves in by half the
    // border to keep all of it inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    p.setPen(bw > 0 ? QPen(borderColor(), bw) : Qt::NoPen);
    p.setBrush(fillColor());
    p.drawRoundedRect(frame, kRadius, kRadius);
    if (attachment_) return;
    const TextLines& l = linesFor(std::max(1, width() - 2 * kPadX));
    const double top = kPadY + (quote_ ? quote_->height() + 6 : 0);
    // Mentions: bold accent in my own bubble; in others' the chips paint them.
    QTextCharFormat ink;
    // The transparent ink leaves the mention's space in the line while its letters are not drawn,
    // so the chip's letters are not doubled.
    ink.setForeground(ownStyle_ ? pal.onAccentSoft : QColor(Qt::transparent));
    p.setPen(italic_ ? pal.textSecondary : pal.textPrimary);
    // These ranges are laid over the finished layout and change only the colour; the bold and the
    // line breaks stay as they are.
    l.layout->draw(&p, QPointF(kPadX, top), mentionRanges(spans_, ink));
}

void MessageBubble::contextMenuEvent(QContextMenuEvent* event) {
    if (actions_ && actions_->openMenuAt) {
        actions_->openMenuAt(data_, event->globalPos());
        event->accept();
        return;
    }
    QWidget::contextMenuEvent(event);
}

void MessageBubble::mousePressEvent(QMouseEvent* event) {
    // The long press opens the action sheet and is started only at phone widths.
    if (data_.phoneWidth && event->button() == Qt::LeftButton) hold_->start();
    QWidget::mousePressEvent(event);
}

void MessageBubble::mouseReleaseEvent(QMouseEvent* event) {
    hold_->stop();
    QWidget::mouseReleaseEvent(event);
}

// ---- tail ------------------------------------------------------------------------------------

BubbleTailPainter::BubbleTailPainter(const MessageBubble* bubble, QWidget* parent) : QWidget(parent), bubble_(bubble) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(kWidth, kHeight);
}

void BubbleTailPainter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BubbleBorder b = bubble_->border();
    // A wedge pointing at the sender: its open side lies on the bubble's edge.
    QPainterPath wedge;
    // The open side runs one pixel past the widget's edge, so no softened column of pixels shows
    // between tail and bubble.
    wedge.moveTo(kWidth + 1, 0);
    wedge.lineTo(0.5, 1.5);
    wedge.lineTo(kWidth + 1, kHeight);
    wedge.closeSubpath();
    p.fillPath(wedge, bubble_->fillColor());
    if (b.width > 0) {
        // A separate path that is left open: only the two slanted sides get the border, with no
        // line where the tail meets the bubble.
        QPainterPath edge;
        edge.moveTo(kWidth, 0.5);
        edge.lineTo(0.5, 1.5);
        edge.lineTo(kWidth, kHeight - 0.5);
        p.strokePath(edge, QPen(bubble_->borderColor(), b.width));
    }
}

// ---- send-state column -----------------------------------------------------------------------

UnreadCountLabel::UnreadCountLabel(const QString& clientId, std::int64_t count, QWidget* parent)
    : QWidget(parent), text_(QString::number(count)) {
    setObjectName(QStringLiteral("unread-") + clientId);
    setAccessibleName(unreadCountLabel(count));
}

QSize UnreadCountLabel::sizeHint() const {
    const QFont f = themeOf(this).font(KitText::captionStrong);
    return {int(std::ceil(tabularTextWidth(text_, f))), int(std::ceil(QFontMetricsF(f).height()))};
}

void UnreadCountLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawTabularAligned(p, rect(), text_, themeOf(this).font(KitText::captionStrong), AppPalette::of(this).textSecondary, true);
}

SendStateColumn::SendStateColumn(const MessageTileData& data, QWidget* parent) : QWidget(parent), alignRight_(data.mine) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (data.status == QLatin1String("sent") && !data.deleted && data.unreadCount > 0)
        unread_ = new UnreadCountLabel(data.clientId, data.unreadCount, this);
    // A message being sent shows a clock and a sent one its time. Any other status, such as a
    // failed one, shows neither, and the column then has no height.
    if (data.status == QLatin1String("sending")) pending_ = true;
    else if (data.status == QLatin1String("sent")) time_ = formatMessageTime(data.createdAt);
    setAccessibleName(pending_ ? QStringLiteral("보내는 중") : time_);
}

double SendStateColumn::stateHeight() const {
    if (pending_) return 14;
    if (time_.isEmpty()) return 0;
    return QFontMetricsF(themeOf(this).font(TextRole::bodySmall)).height();
}

QSize SendStateColumn::sizeHint() const {
    double w = pending_ ? 14 : 0, h = stateHeight();
    if (!time_.isEmpty()) w = std::max(w, tabularTextWidth(time_, themeOf(this).font(TextRole::bodySmall)));
    if (unread_) {
        const QSize u = unread_->sizeHint();
        w = std::max(w, double(u.width()));
        h += u.height();
    }
    return {int(std::ceil(w)), int(std::ceil(h))};
}

void SendStateColumn::resizeEvent(QResizeEvent*) {
    if (!unread_) return;
    const QSize u = unread_->sizeHint();
    // The count stands directly on top of the clock or time, which is held to the bottom. In a
    // column 40 high with a state of 16 and a count of 15, it starts at 9.
    unread_->setGeometry(alignRight_ ? width() - u.width() : 0, int(height() - stateHeight()) - u.height(), u.width(), u.height());
}

void SendStateColumn::paintEvent(QPaintEvent*) {
    if (!pending_ && time_.isEmpty()) return;
    QPainter p(this);
    const AppPalette& pal = AppPalette::of(this);
    const double h = stateHeight();
    // Measured from the bottom, like the count's place in resizeEvent, so the two do not overlap
    // when the column is taller than its hint.
    const QRectF area(0, height() - h, width(), h);
    if (pending_) {
        const double x = alignRight_ ? width() - 14 : 0;
        paintGlyph(p, QRectF(x, area.top(), 14, 14), glyph::clock, pal.textTertiary, 14);
        return;
    }
    drawTabularAligned(p, area, time_, themeOf(this).font(TextRole::bodySmall), pal.textSecondary, alignRight_);
}

// ---- tools bar -------------------------------------------------------------------------------

MessageToolsBar::MessageToolsBar(const MessageTileData& data, MessageTools tools, std::shared_ptr<const MessageTileActions> actions,
                                 QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("msg-tools-") + data.clientId);
    // The references captured here are used only while the constructor runs. What a click needs
    // later, the button and its function, is copied into the connection.
    auto add = [&](const char* name, char32_t icon, const QString& tip, std::function<void(AppIconButton*)> run) {
        auto* b = new AppIconButton(icon, tip, kButton, 16, &AppPalette::textSecondary, this);
        b->setObjectName(QStringLiteral("msg-%1-%2").arg(QLatin1String(name), data.clientId));
        b->setFixedSize(kButton, kButton);
        connect(b, &QAbstractButton::clicked, this, [b, run] { run(b); });
        buttons_.push_back(b);
    };
    if (tools.reply)
        add("reply", glyph::reply, QStringLiteral("답장"), [actions, data](AppIconButton*) {
            if (actions && actions->replyRequested) actions->replyRequested(data);
        });
    if (tools.copy)
        add("copy", glyph::copy, QStringLiteral("복사"), [actions, data](AppIconButton*) {
            if (actions && actions->copy) actions->copy(data);
        });
    if (tools.more)
        add("more", glyph::ellipsis, QStringLiteral("더보기"), [actions, data](AppIconButton* b) {
            // The menu wants a screen point, so the middle of the button is converted from the
            // button's own coordinates.
            if (actions && actions->openMenuAt) actions->openMenuAt(data, b->mapToGlobal(b->rect().center()));
        });
    // Buttons start 4 from the edge with 2 between them, which sizeHint must mirror: three buttons
    // end at 3 * kButton + 8, and 4 more make its 3 * kButton + 12.
    for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->move(4 + int(i) * (kButton + 2), 4);
}

QSize MessageToolsBar::sizeHint() const {
    const int n = int(buttons_.size());
    return {8 + n * kButton + std::max(0, n - 1) * 2, kButton + 8};
}

AppIconButton* MessageToolsBar::button(const QString& tool) const {
    for (AppIconButton* b : buttons_)
        if (b->objectName().startsWith(QStringLiteral("msg-") + tool + QLatin1Char('-'))) return b;
    return nullptr;
}

void MessageToolsBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    // The box leaves one pixel more at the bottom than elsewhere, which gives the shadow, drawn
    // 1.5 lower, room inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -2.5);
    QColor shadow = Qt::black;
    shadow.setAlphaF(0.08);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawRoundedRect(box.translated(0, 1.5), 8, 8);
    p.setPen(QPen(pal.border, 1));
    p.setBrush(pal.raisedSurface);
    p.drawRoundedRect(box, 8, 8);
}

// ---- failed row ------------------------------------------------------------------------------

const QString FailedSendRow::kText = QStringLiteral("보내지 못했어요");

FailedSendRow::FailedSendRow(const MessageTileData& data, std::shared_ptr<const MessageTileActions> actions, QWidget* parent)
    : QWidget(parent),
      resend_(new AppButton(ButtonKind::text, QStringLiteral("다시 보내기"), this)),
      discard_(new AppButton(ButtonKind::text, QStringLiteral("삭제"), this)),
      height_(data.phoneWidth ? 48 : 32) {
    resend_->setObjectName(QStringLiteral("failed-") + data.clientId);
    discard_->setObjectName(QStringLiteral("failed-delete-") + data.clientId);
    setAccessibleName(kText);
    connect(resend_, &QAbstractButton::clicked, this, [actions, data] {
        // The handlers hold their own copies of the data and the callbacks, so they do not depend
        // on the caller's objects still being there.
        if (actions && actions->resend) actions->resend(data);
    });
    connect(discard_, &QAbstractButton::clicked, this, [actions, data] {
        if (actions && actions->discard) actions->discard(data);
    });
}

// An icon of 16, a gap of 6, the text and 1 to spare. paintEvent relies on the same 22 before the
// text.
double FailedSendRow::labelWidth() const { return 16 + 6 + QFontMetricsF(themeOf(this).font(KitText::captionStrong)).horizontalAdvance(kText) + 1; }

QSize FailedSendRow::sizeHint() const {
    return {int(std::ceil(labelWidth())) + 4 + resend_->sizeHint().width() + discard_->sizeHint().width(), height_};
}

void FailedSendRow::resizeEvent(QResizeEvent*) {
    const QSize d = discard_->sizeHint(), r = resend_->sizeHint();
    // The buttons are placed from the right edge inwards. In a row 300 wide with buttons of 50 and
    // 90, discard starts at 250 and resend at 160.
    discard_->setGeometry(width() - d.width(), 0, d.width(), height_);
    resend_->setGeometry(width() - d.width() - r.width(), 0, r.width(), height_);
}

void FailedSendRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const AppPalette& pal = AppPalette::of(this);
    // The label is placed back from the resend button, so it follows wherever resizeEvent put
    // that: with resend at 160 and a label of 120, it starts at 36.
    const double left = resend_->x() - 4 - labelWidth();
    paintGlyph(p, QRectF(left, (height() - 16) / 2.0, 16, 16), glyph::triangleAlert, pal.danger, 16);
    p.setFont(themeOf(this).font(KitText::captionStrong));
    p.setPen(pal.dangerText);
    p.drawText(QRectF(left + 22, 0, labelWidth() - 22, height()), Qt::AlignLeft | Qt::AlignVCenter, kText);
}

}  // namespace kesto

/*
 * Builds the amount breakdown card and the waiting time card of an approval. The breakdown
 * computes its shares once, and a share's index then picks the same fill in the bar and in its
 * row, which makes the rows the bar's legend. The bar takes its segments from one function both
 * when it is resized and when it is painted, and fills go through FillSwatch::paintFill, which
 * lays the pattern over the base colour. Custom painting reads palette colours at paint time, so a
 * palette change needs no more than a repaint. Small drawn parts are silent for accessibility, and
 * the text around them or a label on their parent speaks for them.
 */
#include "approvals/approval_amount_views.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "approvals/approval_forms.h"
#include "approvals/approval_line_views.h"
#include "calendar/kst_time.h"
#include "ui/accessible_silence.h"
#include "ui/paint_utils.h"
#include "ui/scaffolding.h"
#include "ui/theme.h"

namespace kesto {

namespace {

// The flat colour under a fill; hatch and dots get their pattern on top from PatternPainter. The
// return after the switch covers a value outside the enum.
QColor fillColour(const AppPalette& pal, Fill fill) {
    switch (fill) {
    case Fill::solid: return pal.accentFill;
    case Fill::hatch: return pal.accentSoftBorder;
    case Fill::dots: return pal.accentSoft;
    case Fill::plain: return pal.border;
    case Fill::rest: return pal.mutedFill;
    }
    return pal.mutedFill;
}


// Children that only draw under their parent's one spoken label.
void hideFromAccessibility(QWidget* w) {
    silenceForAccessibility(w);
    // Mouse events pass through to the widget below, so these children don't block it.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The total: the amount without its "원" (24 bold, shrinking when narrow), "원" (14 bold) and
// "합계", on one baseline.
class TotalRow : public QWidget {
public:
    TotalRow(std::int64_t total, QWidget* parent) : QWidget(parent) {
        number_ = formatWon(total);
        // Drops the last character, which relies on formatWon() ending in the single character
        // "원": "1,000원" becomes "1,000". The unit is painted apart in a smaller font, while the
        // spoken name keeps the full form.
        number_.chop(1);
        setAccessibleName(formatWon(total) + QStringLiteral(" 합계"));
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The height comes from the full-size font, so the row keeps it when the number is painted
        // smaller.
        setFixedHeight(int(std::ceil(QFontMetricsF(themeOf(this).font(TextRole::headlineSmall)).height())));
        repaintOnPaletteChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const AppTheme& theme = themeOf(this);
        const AppPalette& pal = AppPalette::of(this);
        const QFont won = theme.font(TextRole::titleSmall);
        const QFont label = theme.font(TextRole::labelSmall);
        // The width needed after the number: a gap of 4, "원", a gap of 8 and "합계". These gaps must
        // match the steps of x below, or the fitting would be off.
        const double tail = 4 + QFontMetricsF(won).horizontalAdvance(QStringLiteral("원")) + 8 +
                            QFontMetricsF(label).horizontalAdvance(QStringLiteral("합계"));
        QFont big = theme.font(TextRole::headlineSmall);
        // Shrinks the number by one size at a time until number and tail fit. The loop stops when
        // size reaches 12, so the smallest font it sets is 13; a number still too wide then runs
        // past the edge.
        for (double size = 24; size > 12 && tabularTextWidth(number_, big) + tail > width(); size -= 1)
            big = theme.font(TextRole::headlineSmall, size);
        // Taken from the full-size font, so the number, "원" and "합계" share one baseline at each
        // size. The number's box is placed by its own ascent above that line.
        const double baseline = QFontMetricsF(theme.font(TextRole::headlineSmall)).ascent();
        const double w = tabularTextWidth(number_, big);
        const QFontMetricsF bm(big);
        drawTabularText(p, QRectF(0, baseline - bm.ascent(), w, bm.height()), number_, big, pal.textPrimary);
        double x = w + 4;
        p.setFont(won);
        p.setPen(pal.textPrimary);
        p.drawText(QPointF(x, baseline), QStringLiteral("원"));
        x += QFontMetricsF(won).horizontalAdvance(QStringLiteral("원")) + 8;
        p.setFont(label);
        p.setPen(pal.textSecondary);
        p.drawText(QPointF(x, baseline), QStringLiteral("합계"));
    }

private:
    QString number_;
};

class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent = nullptr) : QWidget(parent) {
        setFixedHeight(1);
        repaintOnPaletteChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppPalette::of(this).divider); }
};

}  // namespace

// Draws nothing for fills without a pattern, so callers can pass any fill. spacing_ must be above
// zero, because the loops advance by it and would not end otherwise.
void PatternPainter::paint(QPainter& p, const QSizeF& size) const {
    if (fill_ != Fill::hatch && fill_ != Fill::dots) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The strokes begin and end outside the box, and this clip cuts them at its edges.
    p.setClipRect(QRectF(QPointF(0, 0), size));
    QColor c = colour_;
    c.setAlphaF(fill_ == Fill::hatch ? 0.30 : 0.35);
    const double w = size.width();
    const double h = size.height();
    if (fill_ == Fill::hatch) {
        p.setPen(QPen(c, 1.5));
        // Starts at -h so that diagonals which enter from the left are drawn too. With size 40 by
        // 28 and spacing 8, x runs -28, -20, up to 36: nine lines, the first of which just touches
        // the bottom left corner.
        for (double x = -h; x < w; x += spacing_) p.drawLine(QPointF(x, 0), QPointF(x + h, h));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // Dots sit closer than lines, and half a step in from the top and left. Spacing 8 gives a
        // step of 6, with centres at 3, 9, 15 and so on.
        const double step = 0.75 * spacing_;
        for (double y = step / 2; y < h; y += step)
            for (double x = step / 2; x < w; x += step) p.drawEllipse(QPointF(x, y), 1.1, 1.1);
    }
    p.restore();
}

FillSwatch::FillSwatch(Fill fill, double spacing, double radius, const QString& patternKey, QWidget* parent)
    : QWidget(parent), fill_(fill), spacing_(spacing), radius_(radius) {
    if ((fill == Fill::hatch || fill == Fill::dots) && !patternKey.isEmpty()) {
        // The pattern as its own element, so it can be found by its key.
        auto* pattern = new QWidget(this);
        pattern->setObjectName(patternKey);
        hideFromAccessibility(pattern);
        // The element paints nothing itself; the pattern is drawn by the swatch's paintEvent.
        pattern->lower();
    }
    repaintOnPaletteChange(this);
}

void FillSwatch::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the pattern element on the whole swatch. It has no layout, so without this it would
    // stay at its initial size.
    for (QWidget* pattern : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) pattern->setGeometry(rect());
}

void FillSwatch::setText(const QString& text) {
    text_ = text;
    update();
}

// Shared by the swatch and the amount bar. Colours and fonts come from the widget passed as "on",
// and the painter's state is restored at the end, so several fills can be painted in a row.
void FillSwatch::paintFill(QPainter& p, const QRectF& r, Fill fill, double spacing, const QString& text, const QWidget* on) {
    const AppPalette& pal = AppPalette::of(on);
    p.save();
    // Moves the origin to the fill's corner, so the pattern starts afresh in each segment wherever
    // it lies in the bar.
    p.translate(r.topLeft());
    const QRectF box(QPointF(0, 0), r.size());
    // Intersects with the caller's clip instead of replacing it, so the base colour stays within
    // the caller's rounded outline.
    p.setClipRect(box, Qt::IntersectClip);
    p.fillRect(box, fillColour(pal, fill));
    PatternPainter(fill, pal.accent, spacing).paint(p, box.size());
    if (!text.isEmpty()) {
        const QFont f = themeOf(on).font(KitText::captionStrong);
        // Text keeps 8 free at both sides and switches to onAccent on the solid fill, whose colour
        // is the strong accent.
        drawTabularText(p, box.adjusted(8, 0, -8, 0), text, f, fill == Fill::solid ? pal.onAccent : pal.textPrimary, Qt::AlignLeft);
    }
    p.restore();
}

void FillSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), radius_, radius_);
    p.setClipPath(clip);
    paintFill(p, QRectF(rect()), fill_, spacing_, text_, this);
}

AmountShareBar::AmountShareBar(std::vector<AmountShare> shares, QWidget* parent) : QWidget(parent), shares_(std::move(shares)) {
    setObjectName(QStringLiteral("appr-amount-bar"));
    setFixedHeight(28);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAccessibleName(amountBarSpokenLabel(shares_));
    // The segments are painted here inside the rounded ends; the patterns keep elements of their
    // own so they can be found by key.
    for (std::size_t i = 0; i < shares_.size(); ++i) {
        const Fill f = fillOfPosition(int(i));
        // Shares of zero or less get no segment and so no pattern element. The key keeps the
        // share's own index, so a skipped share leaves a gap in the numbering.
        if (shares_[i].amount <= 0 || (f != Fill::hatch && f != Fill::dots)) continue;
        auto* pattern = new QWidget(this);
        pattern->setObjectName(QStringLiteral("appr-seg-%1-pattern").arg(i));
        hideFromAccessibility(pattern);
        patterns_.emplace_back(int(i), pattern);
    }
    repaintOnPaletteChange(this);
}

// Splits the width among the positive shares, with gaps of 2 between them, and returns each with
// its original index. Amounts 300, 0 and 100 in a width of 202 leave room for 200: index 0 gets x
// 0 and width 150, index 2 gets x 152 and width 50.
std::vector<std::pair<int, QRectF>> AmountShareBar::segments(const std::vector<AmountShare>& shares, double width) {
    std::vector<int> positive;
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < shares.size(); ++i)
        if (shares[i].amount > 0) {
            positive.push_back(int(i));
            sum += shares[i].amount;
        }
    std::vector<std::pair<int, QRectF>> out;
    // Also keeps the division below from meeting a sum of zero.
    if (positive.empty()) return out;
    // A bar narrower than its gaps gets segments of width zero, never negative ones.
    const double room = std::max(0.0, width - double(positive.size() - 1) * 2);
    double x = 0;
    for (std::size_t k = 0; k < positive.size(); ++k) {
        if (k > 0) x += 2;
        // The amount becomes a double before it is multiplied, so large amounts don't overflow the
        // integer type.
        const double w = double(shares[std::size_t(positive[k])].amount) * room / double(sum);
        out.emplace_back(positive[k], QRectF(x, 0, w, 28));
        x += w;
    }
    return out;
}

void AmountShareBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Uses the same segments as paintEvent, so the elements lie where the patterns are painted.
    // toAlignedRect() rounds outwards to whole pixels.
    for (const auto& [position, r] : segments(shares_, width()))
        for (const auto& [at, pattern] : patterns_)
            if (at == position) pattern->setGeometry(r.toAlignedRect());
}

void AmountShareBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    p.setClipPath(clip);
    for (const auto& [position, r] : segments(shares_, width())) {
        const AmountShare& s = shares_[std::size_t(position)];
        // A segment is labelled from 12 percent up; at 11 it stays blank for lack of room, and its
        // label and percentage can still be read in the row below the bar.
        const QString text = s.percent >= 12 ? s.label + QLatin1Char(' ') + QString::number(s.percent) + QLatin1Char('%') : QString();
        FillSwatch::paintFill(p, r, fillOfPosition(position), 8, text, this);
    }
}

AmountShareRow::AmountShareRow(int position, const AmountShare& share, QWidget* parent) : QWidget(parent) {
    const AppTheme& theme = themeOf(this);
    setMinimumHeight(36);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(8);
    // The same position gives the same fill as in the bar, which ties this row to its segment.
    auto* swatch = new FillSwatch(fillOfPosition(position), 4, 4);
    swatch->setFixedSize(12, 12);
    hideFromAccessibility(swatch);
    row->addWidget(swatch, 0, Qt::AlignVCenter);
    auto* label = new TabularLine(share.label, theme.font(TextRole::bodyLarge), &AppPalette::textPrimary);
    // The label's own width is ignored, so a long one gives way and the amounts at the right keep
    // their space.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(label, 1, Qt::AlignVCenter);
    auto* values = new QWidget;
    auto* col = plainColumn(values);
    col->addWidget(new TabularLine(formatWon(share.amount), theme.font(TextRole::titleSmall), &AppPalette::textPrimary, Qt::AlignRight));
    col->addWidget(new TabularLine(QString::number(share.percent) + QLatin1Char('%'), theme.font(TextRole::labelSmall),
                                   &AppPalette::textSecondary, Qt::AlignRight));
    row->addWidget(values, 0, Qt::AlignVCenter);
}

AmountBreakdownCard::AmountBreakdownCard(const std::vector<ApprovalAmountItem>& items, std::int64_t total, QWidget* parent)
    : QWidget(parent) {
    // The bar and the rows below use this one list, so their indexes agree. The total is passed in
    // and isn't checked against the sum of the items.
    const std::vector<AmountShare> shares = computeAmountShares(items);
    auto* content = new QWidget;
    auto* col = plainColumn(content);
    col->addWidget(new CardHeader(QStringLiteral("금액 구성"), QStringLiteral("항목 %1개").arg(items.size())));
    col->addSpacing(8);
    auto* totalRow = new TotalRow(total, content);
    totalRow->setObjectName(QStringLiteral("appr-total"));
    col->addWidget(totalRow);
    // Without a positive amount the bar would have no segments, so it is left out together with
    // its spacing.
    const bool anyPositive = std::any_of(shares.begin(), shares.end(), [](const AmountShare& s) { return s.amount > 0; });
    if (anyPositive) {
        col->addSpacing(12);
        col->addWidget(new AmountShareBar(shares));
    }
    col->addSpacing(12);
    // Rows are made for each share, including those of zero or less that the bar skips.
    for (std::size_t i = 0; i < shares.size(); ++i) {
        if (i > 0) col->addWidget(new Divider);
        col->addWidget(new AmountShareRow(int(i), shares[i]));
    }
    auto* outer = plainColumn(this);
    outer->addWidget(approvalCard(content));
}

WaitingDayCell::WaitingDayCell(int index, const QDate& day, bool isToday, QWidget* parent)
    : QWidget(parent), text_(isToday ? QStringLiteral("오늘") : QString::number(day.day())), today_(isToday) {
    setObjectName(QStringLiteral("appr-wait-day-") + QString::number(index));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The track that holds the cells speaks for them with one label.
    hideFromAccessibility(this);
    repaintOnPaletteChange(this);
}

QSize WaitingDayCell::sizeHint() const {
    const QFontMetricsF fm(themeOf(this).font(KitText::captionStrong));
    // Bar 20, gap 4, then one text line. Measured in the strong caption font for both kinds of
    // day, so the cells ask for the same height and their bars line up; paintEvent starts its text
    // at the same 24.
    return {int(std::ceil(tabularTextWidth(text_, themeOf(this).font(KitText::captionStrong)))), 20 + 4 + int(std::ceil(fm.height()))};
}

// A minimum width of zero lets a narrow row squeeze the cells.
QSize WaitingDayCell::minimumSizeHint() const { return {0, sizeHint().height()}; }

void WaitingDayCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    const AppTheme& theme = themeOf(this);
    p.setPen(QPen(pal.warning, 1));
    p.setBrush(today_ ? pal.warningSolid : pal.warningSoft);
    // The half-pixel offset puts the 1 wide border on whole pixels: a rectangle from 0.5 to 19.5
    // with its pen fills exactly the 20 that sizeHint() counts.
    p.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, 19), 3.5, 3.5);
    const QFont f = today_ ? theme.font(KitText::captionStrong) : theme.font(TextRole::labelSmall);
    drawTabularText(p, QRectF(0, 24, width(), height() - 24), text_, f, today_ ? pal.warning : pal.textSecondary, Qt::AlignHCenter);
}

namespace {

// The sentence with its marked parts in bold primary text; words held together by word joiners.
class WaitingSentence : public QLabel {
public:
    explicit WaitingSentence(std::vector<std::pair<QString, bool>> parts, QWidget* parent = nullptr)
        : QLabel(parent), parts_(std::move(parts)) {
        setWordWrap(true);
        setTextFormat(Qt::RichText);
        setFont(themeOf(this).font(KitText::secondary));
        // The spoken name is built from the raw parts, so it has neither the markup nor the
        // joiners that rebuild() adds.
        QString plain;
        for (const auto& part : parts_) plain += part.first;
        setAccessibleName(plain);
        rebuild();
        // The colours are written into the HTML, so a repaint alone would keep the old ones; the
        // text has to be built again.
        bindTheme(this, [this] { rebuild(); });
    }

private:
    void rebuild() {
        const AppPalette& pal = AppPalette::of(this);
        QString html;
        for (const auto& [text, marked] : parts_) {
            // Each word is treated on its own and the words are joined with ordinary spaces, so
            // lines can break between words but not inside them. Escaping comes after the joiners
            // and before the tags.
            QStringList words = text.split(QLatin1Char(' '));
            for (QString& w : words) w = keepWordsTogether(w).toHtmlEscaped();
            const QString joined = words.join(QLatin1Char(' '));
            // Both values go into a single arg() call, which fills the places in one pass. With
            // chained calls, a "%1" inside a name would be taken for a place to fill.
            html += marked ? QStringLiteral("<b style=\"color:%1\">%2</b>").arg(pal.textPrimary.name(), joined) : joined;
        }
        setText(QStringLiteral("<div style=\"line-height:150%; color:%1\">%2</div>").arg(pal.textSecondary.name(), html));
    }
    std::vector<std::pair<QString, bool>> parts_;
};

}  // namespace

WaitingDaysCard::WaitingDaysCard(const QDateTime& since, const QDateTime& now, const QString& drafter,
                                 const std::optional<QString>& next, QWidget* parent)
    : QWidget(parent) {
    const AppTheme& theme = themeOf(this);
    const WaitingDayWindow window = waitingDayWindow(since, now);
    // Counted from the two times and not from the cells, so the sentence gives the full wait even
    // when the track shows just the latest days.
    const std::int64_t waited = kstDaysBetween(since, now);
    auto* content = new QWidget;
    auto* col = plainColumn(content);
    col->addWidget(new CardHeader(QStringLiteral("기다린 시간"), QStringLiteral("내 차례가 된 뒤")));
    col->addSpacing(12);
    auto* track = new QWidget;
    // One sentence for the whole track, in place of the silent cells and the silent "+" label.
    track->setAccessibleName(waitingTrackSpokenLabel(since, now));
    auto* row = new QHBoxLayout(track);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // Days that don't fit in the window are summed up in front of the cells: with extra at 3 the
    // label reads "+3일".
    if (window.extra > 0) {
        auto* more = new TabularLine(QStringLiteral("+%1일").arg(window.extra), theme.font(KitText::captionStrong), &AppPalette::textSecondary);
        more->setObjectName(QStringLiteral("appr-wait-more"));
        hideFromAccessibility(more);
        more->setContentsMargins(0, 0, 0, 2);
        auto* holder = new QWidget;
        auto* hc = plainColumn(holder, QMargins(0, 0, 0, 2));
        hc->addWidget(more);
        row->addWidget(holder, 0, Qt::AlignBottom);
    }
    for (std::size_t i = 0; i < window.days.size(); ++i)
        row->addWidget(new WaitingDayCell(int(i), window.days[i], i + 1 == window.days.size()), 1, Qt::AlignBottom);
    col->addWidget(track);
    col->addSpacing(12);
    col->addWidget(new WaitingSentence(waitingSentenceParts(drafter, waited, next)));
    auto* outer = plainColumn(this);
    outer->addWidget(approvalCard(content));
}

}  // namespace kesto

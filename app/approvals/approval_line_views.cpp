/*
 * Draws an approval line as a row of step nodes joined by connectors, and builds the card around
 * it from a header, the track, the approvers' comments and a progress bar. ApprovalLineCard turns
 * the steps into entries, and ApprovalStepTrack keeps these and derives its connector kinds from
 * them. Child widgets draw nodes and texts, while the track's own paint event draws connectors and
 * halos beneath them. The two meet only through shared numbers: 32 px slots, equal column widths
 * and the halo margin, so a change to one must be made in the other.
 */
#include "approvals/approval_line_views.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "core/helpers.h"
#include "ui/accessible_silence.h"
#include "ui/paint_utils.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"

namespace kesto {

namespace {

// The 32 px slot of a node: its disc, ring and mark; the halo of `now` and `current` is painted
// by the track behind it.
class StepNode : public QWidget {
public:
    // The node has a fixed size because the track paints its lines at half this height, 16 px.
    // Mouse events pass through to what lies behind.
    StepNode(NodeKind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
        setFixedSize(32, 32);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        repaintOnPaletteChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppPalette& pal = AppPalette::of(this);
        const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);  // the 2 px ring inside the slot
        const auto circle = [&](const QColor& fill, const QColor& ring) {
            p.setPen(QPen(ring, 2));
            p.setBrush(fill);
            p.drawEllipse(disc);
        };
        switch (kind_) {
        case NodeKind::done:
        case NodeKind::mine:
            circle(pal.successSolid, pal.successSolid);
            paintGlyph(p, QRectF(8, 8, 16, 16), glyph::check, pal.onSolid, 16);
            break;
        case NodeKind::rejected:
            circle(pal.dangerSolid, pal.dangerSolid);
            paintGlyph(p, QRectF(8, 8, 16, 16), glyph::close, pal.onSolid, 16);
            break;
        case NodeKind::next:
            circle(pal.accentSoft, pal.accent);
            paintGlyph(p, QRectF(7, 7, 18, 18), glyph::arrowRight, pal.accent, 18);
            break;
        case NodeKind::now:
        case NodeKind::current:
            circle(pal.surface, pal.accent);
            // The dot is centred in the slot: 10 + 12 + 10 = 32. The pen goes off first, or the
            // ring's 2 px outline would make it larger.
            p.setPen(Qt::NoPen);
            p.setBrush(pal.accent);
            p.drawEllipse(QRectF(10, 10, 12, 12));
            break;
        case NodeKind::waiting: circle(pal.surface, pal.border); break;
        }
    }

private:
    NodeKind kind_;
};

// Returns which palette field to use, not a colour, so the choice holds for whatever palette the
// label is painted with.
QColor AppPalette::*labelColour(NodeKind kind) {
    switch (kind) {
    case NodeKind::now:
    case NodeKind::current:
    case NodeKind::next: return &AppPalette::accent;
    case NodeKind::mine: return &AppPalette::success;
    case NodeKind::rejected: return &AppPalette::danger;
    case NodeKind::done:
    case NodeKind::waiting: return &AppPalette::textSecondary;
    }
    return &AppPalette::textSecondary;
}

// `current` shares the accent colour of `now` but not its weight, so colour and weight are decided
// apart.
bool boldLabel(NodeKind kind) {
    return kind == NodeKind::now || kind == NodeKind::next || kind == NodeKind::mine || kind == NodeKind::rejected;
}

constexpr int kHaloReach = 4;  // the halo reaches this far beyond the 32 px slot

}  // namespace

CardHeader::CardHeader(const QString& title, const QString& trailing, QWidget* parent) : QWidget(parent) {
    const AppTheme& theme = themeOf(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* head = new TextBlock(title, theme.font(TextRole::labelLarge), &AppPalette::textSecondary);
    head->setMaximumLines(1);
    // The title takes no more than its own width, and the trailing line gets the rest through its
    // stretch of 1. Its Ignored policy keeps a long trailing text from widening the card.
    head->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    row->addWidget(head, 0, Qt::AlignVCenter);
    trailing_ = new TabularLine(trailing, theme.font(TextRole::labelSmall), &AppPalette::textSecondary, Qt::AlignRight);
    trailing_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(trailing_, 1, Qt::AlignVCenter);
}

QString CardHeader::trailing() const { return trailing_->text(); }

void StepTrackPainter::paint(QPainter& p, double width, const AppPalette& palette) const {
    const int m = int(kinds_.size());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < m; ++i) {
        const auto span = connectorSpan(i, m, width);
        if (!span) continue;
        const TrackKind kind = kinds_[std::size_t(i)];
        const QColor colour = kind == TrackKind::done   ? palette.success
                              : kind == TrackKind::wait ? palette.warning
                              : kind == TrackKind::next ? palette.accent
                                                        : palette.border;
        // Flat ends, so a dash is as long as it is drawn; the pen's own dash pattern would scale
        // with its width.
        p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::FlatCap));
        if (kind == TrackKind::wait) {
            for (const auto& [a, b] : waitDashes(span->first, span->second)) p.drawLine(QPointF(a, 16), QPointF(b, 16));
        } else {
            p.drawLine(QPointF(span->first, 16), QPointF(span->second, 16));
        }
    }
    p.restore();
}

// entries_ is filled by the move before painter_ reads it, because members are initialised in
// declaration order: entries_ must stay declared ahead of painter_.
ApprovalStepTrack::ApprovalStepTrack(std::vector<StepTrackEntry> entries, const QString& keyPrefix, bool compact, QWidget* parent)
    : QWidget(parent), entries_(std::move(entries)), painter_(trackConnectors(entries_)) {
    setObjectName(keyPrefix + QStringLiteral("-track"));
    const AppTheme& theme = themeOf(this);
    auto* row = new QHBoxLayout(this);
    // Room on top for the halo: its radius of 20 passes the slot's 16 by 4 px. paintEvent() shifts
    // its canvas by the same amount.
    row->setContentsMargins(0, kHaloReach, 0, 0);
    row->setSpacing(0);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const StepTrackEntry& e = entries_[i];
        auto* column = new QWidget;
        column->setObjectName(keyPrefix + QLatin1Char('-') + QString::number(i));
        // Ignoring the preferred widths lets the equal stretch give every column the same width,
        // however long its name. paintEvent() finds the centres from that equal split.
        column->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->setAccessibleName(e.name + QLatin1Char(' ') + e.label);
        auto* col = plainColumn(column, QMargins(2, 0, 2, 0));
        auto* node = new StepNode(e.kind, column);
        if (keyPrefix == QLatin1String("appr-step")) node->setObjectName(QStringLiteral("appr-node-") + QString::number(i));
        col->addWidget(node, 0, Qt::AlignHCenter);
        col->addSpacing(4);
        auto* name = new TextBlock(e.name, compact ? theme.font(KitText::captionStrong) : theme.font(TextRole::labelLarge),
                                   e.kind == NodeKind::next ? &AppPalette::accent : &AppPalette::textPrimary);
        name->setMaximumLines(2);
        name->setAlignment(Qt::AlignHCenter);
        col->addWidget(name);
        col->addSpacing(2);
        auto* label = new TabularLine(e.label, boldLabel(e.kind) ? theme.font(KitText::captionStrong) : theme.font(TextRole::labelSmall),
                                      labelColour(e.kind), Qt::AlignHCenter);
        label->setLineHeight(1.4);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        col->addWidget(label);
        col->addStretch(1);
        // The column speaks for its node, name and label.
        for (QWidget* part : {static_cast<QWidget*>(node), static_cast<QWidget*>(name), static_cast<QWidget*>(label)})
            silenceForAccessibility(part);
        // Aligned to the top, so nodes stay level with the connectors when one name takes two
        // lines and its neighbour one.
        row->addWidget(column, 1, Qt::AlignTop);
    }
    repaintOnPaletteChange(this);
}

// Children are painted after their parent, so the order on screen is connectors, then halos, then
// nodes, which cover the line ends and the middle of the halos.
void ApprovalStepTrack::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    p.translate(0, kHaloReach);
    painter_.paint(p, width(), pal);
    // The halos of the current step, under its node.
    const double slot = double(width()) / double(std::max<std::size_t>(entries_.size(), 1));
    // With 4 entries on 400 px a slot is 100 wide and the second centre lies at 1.5 × 100 = 150.
    // The minimum of 1 above keeps an empty track from dividing by zero.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const NodeKind k = entries_[i].kind;
        if (k != NodeKind::now && k != NodeKind::current) continue;
        p.setPen(Qt::NoPen);
        p.setBrush(pal.accentSoft);
        p.drawEllipse(QPointF((double(i) + 0.5) * slot, 16), 20, 20);
    }
}

// The text is painted by hand, not held in a label, so the accessible name has to carry it in
// full. The fixed policy holds the widget to sizeHint().
StepProgressCounter::StepProgressCounter(int done, int total, double textSize, QWidget* parent)
    : QWidget(parent), count_(QString::number(done) + QLatin1Char('/') + QString::number(total)), textSize_(textSize) {
    setAccessibleName(count_ + QStringLiteral(" 단계 완료"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repaintOnPaletteChange(this);
}

// Measures the two parts with the same fonts and texts that paintEvent() draws; if one changes
// alone, the end is cut off or a gap appears. The width is rounded up and gets 1 px more, so
// fractions of a pixel are not lost.
QSize StepProgressCounter::sizeHint() const {
    const AppTheme& theme = themeOf(this);
    const QFont bold = theme.font(TextRole::labelSmall, textSize_, 700);
    const QFont plain = theme.font(TextRole::labelSmall, textSize_);
    const double w = tabularTextWidth(count_, bold) + tabularTextWidth(QStringLiteral(" 단계 완료"), plain);
    return {int(std::ceil(w)) + 1, int(std::ceil(QFontMetricsF(plain).height()))};
}

void StepProgressCounter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const AppTheme& theme = themeOf(this);
    const AppPalette& pal = AppPalette::of(this);
    const QFont bold = theme.font(TextRole::labelSmall, textSize_, 700);
    const QFont plain = theme.font(TextRole::labelSmall, textSize_);
    const double w = tabularTextWidth(count_, bold);
    drawTabularText(p, QRectF(0, 0, w, height()), count_, bold, pal.textPrimary);
    drawTabularText(p, QRectF(w, 0, width() - w, height()), QStringLiteral(" 단계 완료"), plain, pal.textSecondary, Qt::AlignLeft);
}

namespace {

// The bar alone: background, fill and outline, in that order. The fraction is expected between 0
// and 1, as StepProgressBar clamps it.
class ProgressTrack : public QWidget {
public:
    ProgressTrack(double fraction, QWidget* parent) : QWidget(parent), fraction_(fraction) {
        setFixedHeight(8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        repaintOnPaletteChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppPalette& pal = AppPalette::of(this);
        const QRectF r = QRectF(rect());
        QPainterPath clip;
        clip.addRoundedRect(r, 4, 4);
        // A small fill would stick out of the track's round ends: 1 % of 200 px is 2 px wide. The
        // clip cuts it to the track's shape.
        p.setClipPath(clip);
        p.fillRect(r, pal.background);
        if (fraction_ > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(pal.success);
            p.drawRoundedRect(QRectF(0, 0, r.width() * fraction_, r.height()), 4, 4);
        }
        p.setClipping(false);
        p.setPen(QPen(pal.border, 1));
        p.setBrush(Qt::NoBrush);
        // Half a pixel inwards with radius 3.5, the 1 px outline has its outer edge on the track's
        // own shape of radius 4.
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3.5, 3.5);
    }

private:
    double fraction_;
};

}  // namespace

// No steps gives an empty bar instead of a division by zero, and the clamp holds 5 of 4 at 1.0.
// The counter still shows the numbers as they were passed.
StepProgressBar::StepProgressBar(int done, int total, std::optional<QString> barKey, double textSize, QWidget* parent)
    : QWidget(parent), fraction_(total > 0 ? std::clamp(double(done) / double(total), 0.0, 1.0) : 0.0) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* bar = new ProgressTrack(fraction_, this);
    if (barKey) bar->setObjectName(*barKey);
    bar->setAccessibleName(QString());
    row->addWidget(bar, 1, Qt::AlignVCenter);
    row->addWidget(new StepProgressCounter(done, total, textSize), 0, Qt::AlignVCenter);
}

// Built once from its arguments; it has no way to take new steps later, so a changed line needs a
// new card.
ApprovalLineCard::ApprovalLineCard(const std::vector<ApprovalStep>& line, const QString& drafterEmployeeNo, bool actionable,
                                   const QString& myTurnLabel, const QDateTime& now, bool compact, QWidget* parent)
    : QWidget(parent) {
    const auto [approved, total] = countApprovedSteps(line, false);
    auto* content = new QWidget;
    auto* col = plainColumn(content);
    col->addWidget(new CardHeader(QStringLiteral("결재선"), lineSummaryText(line)));
    col->addSpacing(16);
    col->addWidget(new ApprovalStepTrack(lineEntries(line, drafterEmployeeNo, actionable, myTurnLabel, now), QStringLiteral("appr-step"), compact));
    const AppTheme& theme = themeOf(this);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const ApprovalStep& s = line[i];
        // A comment of white space alone counts as none. Names keep the step's own index, so
        // comments on steps 0 and 2 give appr-step-0-comment and appr-step-2-comment.
        const QString comment = s.comment ? s.comment->trimmed() : QString();
        if (comment.isEmpty()) continue;
        col->addSpacing(8);
        auto* text = new TextBlock(appendTitleToName(s.name, s.position, s.title) + QStringLiteral(" · ") + comment,
                                   theme.font(TextRole::labelSmall), &AppPalette::textSecondary);
        text->setLineHeight(1.5);
        text->setObjectName(QStringLiteral("appr-step-") + QString::number(i) + QStringLiteral("-comment"));
        col->addWidget(text);
    }
    // Without steps to count, the bar and the gap before it are left out.
    if (total > 0) {
        col->addSpacing(16);
        auto* progress = new StepProgressBar(approved, total, std::nullopt, 12);
        progress->setObjectName(QStringLiteral("appr-progress"));
        col->addWidget(progress);
    }
    auto* outer = plainColumn(this);
    outer->addWidget(approvalCard(content));
}

LinePreviewNode::LinePreviewNode(const QString& title, const QString& subtitle, QWidget* parent) : QWidget(parent) {
    const AppTheme& theme = themeOf(this);
    auto* col = plainColumn(this, QMargins(12, 8, 12, 8));
    auto* t = new TextBlock(title, theme.font(TextRole::titleSmall), &AppPalette::textPrimary);
    t->setAlignment(Qt::AlignHCenter);
    auto* s = new TextBlock(subtitle, theme.font(TextRole::labelSmall), &AppPalette::textSecondary);
    s->setAlignment(Qt::AlignHCenter);
    col->addWidget(t);
    col->addWidget(s);
    repaintOnPaletteChange(this);
}

void LinePreviewNode::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    p.setPen(QPen(pal.border, 1));
    p.setBrush(pal.background);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);
}

namespace {

// The card's box keeps to its content's preferred width: this content prefers all it can get, so
// the card fills the width it is given.
class FullWidthContent : public QWidget {
public:
    explicit FullWidthContent(QWidget* content) {
        auto* col = plainColumn(this);
        col->addWidget(content);
    }
    // A quarter of the largest widget size is far more than a window needs, yet leaves room for
    // insets to be added to it. The height stays that of the content.
    QSize sizeHint() const override { return {QWIDGETSIZE_MAX / 4, QWidget::sizeHint().height()}; }
};

}  // namespace

// The content goes through two wrappers: FullWidthContent asks for the width, and DetailCard, with
// no maximum set, draws the box. The layout makes the content a child, so the caller gives it up.
QWidget* approvalCard(QWidget* content, QWidget* parent) {
    return new DetailCard(new FullWidthContent(content), {.insets = QMargins(16, 16, 16, 16), .maxWidth = std::nullopt, .inset = true},
                          parent);
}

}  // namespace kesto

/*
 * Draws the card that confirms an approval while it can still be undone, and the matching
 * highlighted list row. The card builds its children once in its constructor; afterwards follow()
 * reads the shared remaining fraction and passes it to the ring inside the undo button and to the
 * strip at the bottom edge. Undo and close leave through the callbacks in DoneCardControls, so the
 * card runs no timer of its own. The row is not a widget: paintJustApprovedRow() draws it with the
 * caller's painter, and justApprovedRowHeight() repeats its vertical measures, so the two must
 * change together.
 */
#include "approvals/approval_done_views.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "approvals/approval_forms.h"
#include "approvals/approval_line_views.h"
#include "approvals/approval_view_rules.h"
#include "core/bind.h"
#include "core/helpers.h"
#include "ui/accessible_silence.h"
#include "ui/buttons.h"
#include "ui/icons/icon_motion_trigger_region.h"
#include "ui/icons/path_measure.h"
#include "ui/motion.h"
#include "ui/paint_utils.h"
#include "ui/progress_ring.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {

// Two bars, 14 px, in accent.
class PauseSign : public QWidget {
public:
    explicit PauseSign(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("appr-done-paused"));
        setFixedSize(14, 14);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppPalette::of(this).accent);
        // The bars span x 3 to 6 and 8 to 11, and y 2 to 12, so the pair is centred on 7, the
        // middle of the 14 px square.
        p.drawRoundedRect(QRectF(3, 2, 3, 10), 1, 1);
        p.drawRoundedRect(QRectF(8, 2, 3, 10), 1, 1);
    }
};

// The outlined undo button: the ring, 8 px, "되돌리기" in bold accent; at least 48 high.
class DoneUndoButton : public HoverButton {
public:
    // Adding the ring to the row layout makes this button its parent, so the ring lives as long as
    // the button does. The button's own text is set but paintEvent() does not draw it; the visible
    // words are the label, which is silenced because the accessible name already says them.
    DoneUndoButton(CountdownRing* ring, QWidget* parent) : HoverButton(parent) {
        setObjectName(QStringLiteral("appr-done-undo"));
        setText(QStringLiteral("되돌리기"));
        setAccessibleName(QStringLiteral("되돌리기"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 0, 16, 0);
        row->setSpacing(8);
        row->addWidget(ring, 0, Qt::AlignVCenter);
        auto* label = new TextBlock(QStringLiteral("되돌리기"), themeOf(this).font(TextRole::labelLarge, 14, 700), &AppPalette::accent);
        label->setMaximumLines(1);
        silenceForAccessibility(label);
        row->addWidget(label, 0, Qt::AlignVCenter);
        setMinimumHeight(48);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        new IconMotionTriggerRegion(this);
        repaintOnPaletteChange(this);
    }
    // Width follows the row, not the button's text: with a 52 px label it is 10 + 28 + 8 + 52 + 16
    // = 114. A 20 px label would give 82 and is raised to 96.
    QSize sizeHint() const override { return {std::max(layout()->sizeHint().width(), 96), 48}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppPalette& pal = AppPalette::of(this);
        // The outline is 39 px high inside the 48 px widget; the strips left above and below still
        // belong to the press area. The half pixels put the 1 px pen on whole pixels, and a radius
        // of half the height makes the ends round.
        const QRectF box = QRectF(rect()).adjusted(0.5, 4.5, -0.5, -4.5);
        if (isEnabled() && (isHovered() || isDown())) {
            QColor layer = pal.accent;
            layer.setAlphaF(isDown() ? 0.12 : 0.08);
            p.setPen(Qt::NoPen);
            p.setBrush(layer);
            p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        }
        p.setPen(QPen(isEnabled() ? pal.border : pal.divider, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        if (hasFocus()) {
            p.setPen(QPen(pal.accent, 2));
            p.drawRoundedRect(box.adjusted(-1, -1, 1, 1), box.height() / 2, box.height() / 2);
        }
    }
    void changeEvent(QEvent* event) override {
        HoverButton::changeEvent(event);
        if (event->type() == QEvent::EnabledChange) setWindowOpacity(isEnabled() ? 1.0 : 0.5);
    }
};

// The mark of the header: a 44 px success disc with a check, set in a success soft halo.
class DoneMark : public QWidget {
public:
    explicit DoneMark(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("appr-done-mark"));
        setFixedSize(56, 56);
        repaintOnPaletteChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppPalette& pal = AppPalette::of(this);
        p.setPen(Qt::NoPen);
        p.setBrush(pal.successSoft);
        p.drawEllipse(QRectF(rect()));
        p.setBrush(pal.successSolid);
        // Halo, disc and check share the centre 28: 56 / 2, 6 + 44 / 2 and 16 + 24 / 2. Changing
        // one size means moving its offset too.
        p.drawEllipse(QRectF(6, 6, 44, 44));
        paintGlyph(p, QRectF(16, 16, 24, 24), glyph::check, pal.onSolid, 24);
    }
};

// The box of the steps: page background, radius 14.
class StepsBox : public QWidget {
public:
    explicit StepsBox(QWidget* parent = nullptr) : QWidget(parent) { repaintOnPaletteChange(this); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppPalette::of(this).background);
        p.drawRoundedRect(QRectF(rect()), 14, 14);
    }
};

}  // namespace

// ---- the ring --------------------------------------------------------------------------------

CountdownRing::CountdownRing(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appr-done-ring"));
    setFixedSize(28, 28);
    // The ring lies on top of the undo button; letting mouse events through means a press on the
    // ring still reaches the button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    text_ = new TabularLine(QString(), themeOf(this).font(TextRole::labelSmall, 12, 700), &AppPalette::accent, Qt::AlignCenter, this);
    text_->setObjectName(QStringLiteral("appr-done-seconds"));
    text_->setGeometry(0, 0, 28, 28);
    pause_ = new PauseSign(this);
    // (28 - 14) / 2 = 7 centres the sign over the same spot as the seconds.
    pause_->move(7, 7);
    // Puts the two stacked children into a definite state, a full ring with the pause sign, before
    // the card passes its first values.
    show(1, std::nullopt);
    repaintOnPaletteChange(this);
}

// Exactly one of the two stacked children is visible afterwards: the number when `seconds` has a
// value, 0 included, otherwise the pause sign. This two-argument show() hides QWidget::show(), so
// a plain show() on a CountdownRing pointer does not compile.
void CountdownRing::show(double fraction, std::optional<int> seconds) {
    fraction_ = fraction;
    seconds_ = seconds;
    text_->setVisible(seconds.has_value());
    pause_->setVisible(!seconds);
    if (seconds) text_->setText(QString::number(*seconds));
    update();
}

void CountdownRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const AppPalette& pal = AppPalette::of(this);
    RingPainter ring{fraction_, 0, pal.accent, pal.border, 3, 2};
    ring.paint(p, QRectF(rect()));
}

// ---- the strip -------------------------------------------------------------------------------

DoneTimerStrip::DoneTimerStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("undo-snack-timer"));
    setFixedHeight(4);
    repaintOnPaletteChange(this);
}

void DoneTimerStrip::setFraction(double fraction) {
    // An unchanged fraction costs no repaint. The value is kept as given; paintEvent() limits it
    // to 0 to 1.
    if (fraction == fraction_) return;
    fraction_ = fraction;
    update();
}

void DoneTimerStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    // Inside the card's rounded outline, which the strip runs along at the bottom.
    if (QWidget* card = parentWidget()) {
        QPainterPath outline;
        // The clip is built in the card's coordinates and then shifted into the strip's. With a
        // card 200 high and the strip at y = 196, the outline ends at 199, which is y = 3 here, so
        // the last pixel row stays free for the card's border. Without the clip the strip's square
        // ends would cover the card's round corners.
        outline.addRoundedRect(QRectF(card->rect()).adjusted(1, 1, -1, -1), 15, 15);
        p.setClipPath(outline.translated(-QPointF(mapTo(card, QPoint(0, 0)))));
    }
    p.fillRect(rect(), pal.background);
    // A strip 400 px wide at fraction 0.25 is filled for 100 px; values outside 0 to 1 draw as
    // empty or full.
    p.fillRect(QRectF(0, 0, width() * std::clamp(fraction_, 0.0, 1.0), height()), pal.success);
}

// ---- the card --------------------------------------------------------------------------------

ApprovalDoneCard::ApprovalDoneCard(const QString& title, std::optional<std::int64_t> total, std::vector<ApprovalStep> line,
                                   const QString& drafterEmployeeNo, bool inPane, DoneCardControls controls, QWidget* parent)
    : QWidget(parent), controls_(std::move(controls)) {
    setObjectName(QStringLiteral("appr-done-card"));
    const AppTheme& theme = themeOf(this);
    // No value means nobody is left to approve after this step. That case changes the spoken
    // message, the status text and its colour.
    const std::optional<QString> next = nextApproverLabel(line);
    const auto [approvedNow, steps] = countApprovedSteps(line, true);
    spoken_ = approvedMessage(next, title, total);
    setAccessibleName(spoken_);

    auto* col = plainColumn(this);
    // Header, steps and progress sit in one silenced widget, since the card's accessible name
    // already carries the message as one sentence. The buttons are placed outside it so that they
    // keep their own names.
    auto* silent = new QWidget;
    silenceForAccessibility(silent);
    auto* sc = plainColumn(silent);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 12);
    header->setSpacing(12);
    header->addWidget(new DoneMark, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new TextBlock(QStringLiteral("승인했어요"), theme.font(TextRole::titleSmall, 16, 700), &AppPalette::textPrimary));
    auto* what = new QHBoxLayout;
    what->setSpacing(0);
    auto* titleText = new TextBlock(title, theme.font(TextRole::bodyMedium, 13), &AppPalette::textSecondary);
    titleText->setObjectName(QStringLiteral("appr-done-title"));
    titleText->setMaximumLines(2);
    what->addWidget(titleText, 1);
    // The separator is part of the amount's text, so a document without a total shows no stray
    // dot. The title has the stretch and may wrap to two lines, while the amount keeps its width
    // at the top right.
    if (total) {
        auto* amount = new TabularLine(QStringLiteral(" · ") + formatWon(*total), theme.font(TextRole::bodyMedium, 13, 700),
                                       &AppPalette::textPrimary, Qt::AlignRight);
        amount->setObjectName(QStringLiteral("appr-done-amount"));
        what->addWidget(amount, 0, Qt::AlignTop);
    }
    texts->addLayout(what);
    header->addLayout(texts, 1);
    sc->addLayout(header);

    auto* stepsBox = new StepsBox;
    auto* stepsCol = plainColumn(stepsBox, QMargins(8, 12, 8, 8));
    stepsCol->addWidget(new ApprovalStepTrack(doneStepEntries(line, drafterEmployeeNo), QStringLiteral("appr-done-step"), true));
    auto* stepsRow = new QHBoxLayout;
    stepsRow->setContentsMargins(16, 0, 16, 0);
    stepsRow->addWidget(stepsBox);
    sc->addLayout(stepsRow);
    // A line without countable steps gets no bar, which would otherwise be built for 0 of 0.
    if (inPane && steps > 0) {
        auto* progress = new StepProgressBar(approvedNow, steps, QStringLiteral("appr-done-progress-bar"), 13);
        progress->setObjectName(QStringLiteral("appr-done-progress"));
        auto* pr = new QHBoxLayout;
        pr->setContentsMargins(16, 12, 16, 0);
        pr->addWidget(progress);
        sc->addLayout(pr);
    }
    col->addWidget(silent);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 8, 8, 8);
    bottom->setSpacing(0);
    QWidget* status = nullptr;
    // In the pane the bar above carries the progress, so the bottom row holds the status text.
    // Elsewhere it holds the counter, built from 2 and 3 when two of three steps are approved,
    // unless no approver is left: then the status text appears there too, bold and in the success
    // colour.
    if (inPane || !next) {
        const bool ended = !next;
        status = new TextBlock(approvalDoneStatusText(next), theme.font(TextRole::labelSmall, 12, ended ? 700 : 400),
                               ended ? &AppPalette::success : &AppPalette::textSecondary);
        status->setObjectName(QStringLiteral("appr-done-status"));
    } else {
        status = new StepProgressCounter(approvedNow, steps, 12);
        status->setObjectName(QStringLiteral("appr-done-counter"));
    }
    silenceForAccessibility(status);
    bottom->addWidget(status, 1, Qt::AlignVCenter);
    bottom->addSpacing(8);
    // Made without a parent and handed straight to the undo button, which adopts it. ring_ is a
    // plain pointer for follow() and must not be used after undo_ is gone.
    ring_ = new CountdownRing;
    auto* undo = new DoneUndoButton(ring_, nullptr);
    undo_ = undo;
    // Decided once, at construction. The handler tests the callback again because calling an empty
    // std::function throws; the close button follows the same pattern.
    undo_->setEnabled(bool(controls_.undo));
    connect(undo_, &QAbstractButton::clicked, this, [this] {
        if (controls_.undo) controls_.undo();
    });
    bottom->addWidget(undo_, 0, Qt::AlignVCenter);
    auto* close = new AppIconButton(glyph::close, QStringLiteral("닫기"), 48, 22, &AppPalette::textSecondary);
    close->setObjectName(QStringLiteral("undo-snack-close"));
    new IconMotionTriggerRegion(close);
    close_ = close;
    close_->setEnabled(bool(controls_.close));
    connect(close_, &QAbstractButton::clicked, this, [this] {
        if (controls_.close) controls_.close();
    });
    bottom->addWidget(close_, 0, Qt::AlignVCenter);
    col->addLayout(bottom);

    // A card that waits for its snack to close has no countdown to draw, so strip_ stays null and
    // follow() has to test it.
    if (!controls_.keepUntilClosed) {
        strip_ = new DoneTimerStrip;
        col->addWidget(strip_);
    }
    // Has to come after the ring and the strip are made: follow() writes to both, and ring_ has no
    // initial value. Without a progress object there is nothing to listen to, so one direct call
    // sets the picture.
    if (controls_.remaining) bindView(this, controls_.remaining->changes, [this] { follow(); });
    else follow();
    repaintOnPaletteChange(this);
}

void ApprovalDoneCard::follow() {
    // Keeping wins over the remaining fraction: the ring stays full with the pause sign, whatever
    // the progress says.
    if (controls_.keepUntilClosed) {
        ring_->show(1, std::nullopt);
        return;
    }
    const double x = controls_.remaining ? controls_.remaining->value() : 1.0;
    // The reduced motion setting affects the drawn fraction alone. The seconds are worked out from
    // x itself, so the number is the same with and without motion.
    const double f = doneFraction(x, isReducedMotion());
    ring_->show(f, doneSeconds(x));
    if (strip_) strip_->setFraction(f);
}

void ApprovalDoneCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = themeOf(this);
    const AppPalette& pal = AppPalette::of(theme);
    // The half pixel inset lets the 1 px border fall on whole pixels at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    paintRaisedBox(p, box, 16, pal.raisedSurface, theme);
    p.setPen(QPen(theme.isDark() ? QColor(0x3A, 0x40, 0x49) : pal.border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 16, 16);
}

// ---- the just-approved row -------------------------------------------------------------------

void paintDashedBorder(QPainter& p, const QRectF& box, double radius, const QColor& color) {
    QPainterPath outline;
    outline.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    QPainterPath dashes;
    for (const PathContour& c : measureContours(outline)) {
        if (!c.isClosed()) continue;
        // Dashes are cut from the measured contour and gathered in one path, so they follow the
        // rounded corners. The pen below is therefore solid, and its flat caps keep the dashes at
        // their length; Qt's default square cap would add half a pixel at both ends.
        for (const auto& [from, to] : outlineDashes(c.length())) c.appendSegment(from, to, dashes);
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, 1, Qt::SolidLine, Qt::FlatCap));
    p.drawPath(dashes);
    p.restore();
}

int justApprovedRowHeight(const AppTheme& theme) {
    const QFontMetricsF title(theme.font(TextRole::titleSmall, 14, 700));
    const QFontMetricsF meta(theme.font(TextRole::labelSmall, 13, 700));
    // Same sum as in paintJustApprovedRow(): padding, first line of at least 20, gap, second line,
    // padding. With a 17 px title and a 16 px second line it is 10 + 20 + 2 + 16 + 10 = 58. The
    // second line is measured in the bold 13 amount font, which sets that line's height there as
    // well.
    return int(std::ceil(10 + std::max(title.height(), 20.0) + 2 + meta.height() + 10));
}

void paintJustApprovedRow(QPainter& p, const QRectF& box, const ApprovalSummary& s, const AppTheme& theme) {
    const AppPalette& pal = AppPalette::of(theme);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.successSoft);
    p.drawRoundedRect(box, 14, 14);
    // Saves and restores the painter, so the pen is still Qt::NoPen afterwards; the chip drawn
    // below relies on that to have no border.
    paintDashedBorder(p, box, 14, pal.success);

    const QRectF inner = box.adjusted(12, 10, -12, -10);
    const QFont titleFont = theme.font(TextRole::titleSmall, 14, 700);
    const QFont chipFont = theme.font(TextRole::labelSmall, 12, 700);
    const QFontMetricsF tm(titleFont);
    const double firstHeight = std::max(tm.height(), 20.0);
    // The chip: surface pill, 6 left, 8 right, the check (14) and "방금 승인".
    const QString chipText = QStringLiteral("방금 승인");
    const double chipTextWidth = QFontMetricsF(chipFont).horizontalAdvance(chipText);
    // Padding, check, gap, text, padding: a 50 px text gives 82. The text begins at 6 + 14 + 4 =
    // 24, the offset used when it is drawn, so these numbers move together.
    const double chipWidth = 6 + 14 + 4 + chipTextWidth + 8;
    const double chipHeight = std::ceil(QFontMetricsF(chipFont).height() * 1.0 + 2);
    const QRectF chip(inner.right() - chipWidth, inner.top() + (firstHeight - chipHeight) / 2, chipWidth, chipHeight);
    p.setBrush(pal.surface);
    p.drawRoundedRect(chip, chipHeight / 2, chipHeight / 2);
    paintGlyph(p, QRectF(chip.left() + 6, chip.center().y() - 7, 14, 14), glyph::check, pal.success, 14);
    p.setFont(chipFont);
    p.setPen(pal.success);
    p.drawText(QRectF(chip.left() + 24, chip.top(), chipTextWidth + 1, chip.height()), Qt::AlignVCenter | Qt::AlignLeft, chipText);

    // The title ends 8 px before the chip. In a box from 0 to 300 with an 82 px chip, the chip
    // starts at 288 - 82 = 206 and the title runs from 12 to 198. A box too narrow for both gives
    // width 0, not a negative one.
    const QRectF titleRect(inner.left(), inner.top(), std::max(0.0, chip.left() - 8 - inner.left()), firstHeight);
    p.setFont(titleFont);
    p.setPen(pal.success);
    p.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft, tm.elidedText(s.title, Qt::ElideRight, titleRect.width()));

    const QFont metaFont = theme.font(TextRole::labelSmall, 12);
    const QFont amountFont = theme.font(TextRole::labelSmall, 13, 700);
    const double second = inner.top() + firstHeight + 2;
    const double secondHeight = QFontMetricsF(amountFont).height();
    // The edge up to which the drafter may run. A 70 px amount moves it from 288 to 210; without a
    // total the drafter has the whole line.
    double right = inner.right();
    if (s.total) {
        const QString won = formatWon(*s.total);
        const double w = tabularTextWidth(won, amountFont);
        drawTabularText(p, QRectF(right - w, second, w, secondHeight), won, amountFont, pal.textPrimary, Qt::AlignRight);
        right -= w + 8;
    }
    QString drafter = appendTitleToName(s.drafter.name, s.drafter.position, s.drafter.title);
    if (!s.drafter.department.isEmpty()) drafter += QStringLiteral(" · ") + s.drafter.department;
    drawTabularText(p, QRectF(inner.left(), second, std::max(0.0, right - inner.left()), secondHeight), drafter, metaFont,
                    pal.textSecondary, Qt::AlignLeft);
    p.restore();
}

}  // namespace kesto

/*
 * Builds one approval document's screen and redraws it whenever the document or the pending
 * approvals change. Container state reaches refresh(), which picks the error, loading or document
 * state, swaps the body widget, and leaves the content to showDocument(). The comment field is
 * created once and moved between bodies, so typed text survives a rebuild, while the action bar
 * belongs to the current body and its pointer is cleared before each swap. A press travels from
 * the bar's signal to the view's signal of the same name, then to startFlow(), which runs the
 * approve or reject flow in the view's task scope. Buttons are held back while a reload or a busy
 * flow is under way, two flags that applyDisabled() joins.
 */
#include "approvals/approval_document_view.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPainter>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextLayout>
#include <cmath>

#include "approvals/approval_actions.h"
#include "approvals/approval_amount_views.h"
#include "approvals/approval_forms.h"
#include "approvals/approval_line_views.h"
#include "approvals/approvals_api.h"
#include "approvals/pending_approvals.h"
#include "core/bind.h"
#include "core/clock.h"
#include "core/helpers.h"
#include "files/intranet_views.h"
#include "ui/dialogs.h"
#include "ui/format.h"
#include "ui/icons/animated_line_icon.h"
#include "ui/icons/icon_motion_trigger_region.h"
#include "ui/kit_style.h"
#include "ui/marks.h"
#include "ui/paint_utils.h"
#include "ui/progress_ring.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {

// Upper width of the content in a pane, in pixels; outside a pane no cap is applied.
constexpr int kPaneMaxWidth = 1080;

// One label over its value in the action bar's summary; both may shrink.
QWidget* summaryPair(const QString& label, const QString& value, double valueSize) {
    // The pair starts without a parent, so the caller must put it in a layout, which then gives it
    // an owner.
    auto* pair = new QWidget;
    pair->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* col = plainColumn(pair);
    const AppTheme& theme = themeOf(pair);
    auto* l = new TabularLine(label, theme.font(TextRole::labelSmall), &AppPalette::textSecondary);
    l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    l->setMinimumWidth(0);
    col->addWidget(l);
    auto* v = new TabularLine(value, theme.font(TextRole::titleSmall, valueSize, 700), &AppPalette::textPrimary);
    v->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    col->addWidget(v);
    return pair;
}

}  // namespace

// ---- the comment field -------------------------------------------------------------------------

ApprovalCommentField::ApprovalCommentField(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("appr-comment"));
    setPlaceholderText(QStringLiteral("예: 영수증 확인했습니다."));
    setAccessibleName(QStringLiteral("의견"));
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setFont(themeOf(this).font(KitText::reading));
    // With no document margin, the viewport margins below are the only padding, and their 10 px
    // above and below are the 20 that sizeHint() adds.
    document()->setDocumentMargin(0);
    setViewportMargins(12, 10, 12, 10);
    // The rounded box is painted on the field behind the viewport, so a filled viewport would
    // cover its inside.
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The text is trimmed before the height is taken, so the field is measured on the text that
    // stays.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        keepWithinLimit();
        updateGeometry();
        setFixedHeight(sizeHint().height());
    });
    setFixedHeight(sizeHint().height());
    repaintOnPaletteChange(this);
}

// Cuts the text at the limit after the edit has happened, so typing, pasting and input methods all
// pass through here. setPlainText() emits textChanged again and re-enters this method, and
// trimming_ ends that inner call at once. A negative end means there is nothing to cut.
void ApprovalCommentField::keepWithinLimit() {
    if (trimming_) return;
    const QString text = toPlainText();
    const qsizetype end = graphemePrefixEnd(text, kMaxCharacters);
    if (end < 0) return;
    // What went past the limit is dropped, the caret kept where it was when it still exists.
    trimming_ = true;
    // setPlainText() moves the caret to the start, so its position is saved first and then limited
    // to the new length. With 1003 plain letters and the caret at 1003, the text is cut to 1000
    // and the caret lands at 1000; a caret at 40 stays at 40.
    const int caret = textCursor().position();
    const QString kept = text.left(end);
    setPlainText(kept);
    QTextCursor c = textCursor();
    c.setPosition(std::min<int>(caret, int(kept.size())));
    setTextCursor(c);
    trimming_ = false;
}

// Counts wrapped rows, not paragraphs: a paragraph wrapped over three rows followed by an empty
// one gives 4. A block without laid-out lines counts as one row. The result is held within the
// line range, so an empty field still reports 2 at the initial range.
int ApprovalCommentField::visibleLines() const {
    int lines = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        lines += b.layout() && b.layout()->lineCount() > 0 ? b.layout()->lineCount() : 1;
    return std::clamp(lines, fewestLines_, mostLines_);
}

// fewest must not exceed most, because visibleLines() passes both to std::clamp, which is
// undefined for a reversed range.
void ApprovalCommentField::setLineRange(int fewest, int most) {
    fewestLines_ = fewest;
    mostLines_ = most;
    updateGeometry();
    setFixedHeight(sizeHint().height());
}

// The height is rounded up so the last row is not clipped: three rows of 19.2 px make 57.6, so 58,
// plus 20 of padding gives 78.
QSize ApprovalCommentField::sizeHint() const {
    const double line = QFontMetricsF(font()).lineSpacing();
    return {200, int(std::ceil(line * visibleLines())) + 20};
}

QSize ApprovalCommentField::minimumSizeHint() const { return {80, sizeHint().height()}; }

void ApprovalCommentField::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    // A new width can wrap the text differently and change the row count. Setting the height may
    // cause another resize, which settles once the computed height repeats.
    setFixedHeight(sizeHint().height());
}

// The box around the text: painted on the field itself, around its viewport (whose own paint
// events draw the text).
bool ApprovalCommentField::event(QEvent* event) {
    if (event->type() != QEvent::Paint) return QPlainTextEdit::event(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    const bool focused = hasFocus();
    p.setPen(QPen(focused ? pal.accent : pal.border, focused ? 2 : 1));
    p.setBrush(pal.fieldFill);
    // Half the pen width is taken off each side, so the stroke stays inside the widget: 1 px for
    // the focused 2 px pen, 0.5 px for the 1 px pen.
    const double inset = focused ? 1 : 0.5;
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 10, 10);
    return true;
}

void ApprovalCommentField::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    // The border's colour and width depend on focus, so the field itself has to be repainted, not
    // just the text in its viewport.
    update();
}

void ApprovalCommentField::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    update();
}

// ---- the approve button ------------------------------------------------------------------------

ApproveButton::ApproveButton(const QString& label, QWidget* parent) : HoverButton(parent) {
    setObjectName(QStringLiteral("appr-approve"));
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(48);
    auto* icon = new AnimatedLineIcon(lineIcon(glyph::check), this);
    icon->setIconSize(18);
    icon->setColorRole(&AppPalette::onAccent);
    // Lets hover and presses on the mark go through to the button beneath it.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon_ = icon;
    motion_ = new IconMotionTriggerRegion(this, IconMotionTrigger::hover | IconMotionTrigger::press, true);
}

// The button and the icon's motion region are switched together, so the mark does not animate on a
// button that cannot be pressed.
void ApproveButton::setActionable(bool actionable) {
    setEnabled(actionable);
    motion_->setEnabled(actionable);
}

// Width is the label rounded up, 18 for the mark, 8 for the gap and 24 of padding at each end. A
// label of 60.2 px gives 61 + 74 = 135.
QSize ApproveButton::sizeHint() const {
    const QFont f = themeOf(this).font(TextRole::labelLarge);
    return {int(std::ceil(tabularTextWidth(text(), f))) + 18 + 8 + 48, 48};
}

// Room for the mark and the padding only; a button this narrow leaves no width for the label,
// which labelRect() elides.
QSize ApproveButton::minimumSizeHint() const { return {18 + 48, 48}; }

void ApproveButton::resizeEvent(QResizeEvent* event) {
    HoverButton::resizeEvent(event);
    placeIcon();
}

void ApproveButton::changeEvent(QEvent* event) {
    HoverButton::changeEvent(event);
    // The mark is a child widget with a colour of its own, so it must be given the new foreground
    // when the button is enabled or disabled.
    if (event->type() == QEvent::EnabledChange) placeIcon();
}

// The pill, the label and the mark all take their colours from this one look, which keeps them in
// step for a given state.
ButtonLook ApproveButton::look() const {
    return buttonLook(themeOf(this), ButtonKind::solid, {isEnabled(), isHovered(), isDown(), hasFocus()});
}

// The mark sits before the label, the two centred together.
QRectF ApproveButton::labelRect(QString* shown) const {
    // Returns where the label goes and writes the possibly elided text to shown, which must not be
    // null. Both placeIcon() and paintEvent() use it, so mark and label agree. At width 200 with a
    // 60 px label, the pair is 86 wide and starts at 100 - 43 = 57, so the label starts at 83 and
    // ends at 143.
    const QFont f = themeOf(this).font(TextRole::labelLarge);
    const QRectF r = QRectF(rect());
    const double room = std::max(0.0, r.width() - 2 * 24 - 18 - 8);
    *shown = elideTabularText(text(), f, room);
    const double textW = tabularTextWidth(*shown, f);
    const double x = r.center().x() - (18 + 8 + textW) / 2;
    return QRectF(x + 26, r.top(), textW, r.height());
}

void ApproveButton::placeIcon() {
    QString shown;
    const QRectF label = labelRect(&shown);
    // The cast holds because the constructor stores an AnimatedLineIcon in icon_, and nothing else
    // assigns it.
    auto* icon = static_cast<AnimatedLineIcon*>(icon_);
    icon->setColor(look().foreground);
    // The widget is 24 px around an 18 px mark, so it starts 3 px further left to put the mark
    // itself at the pair's edge. For a label at 83 in a 48 px high button, the widget sits at x
    // 54, y 12.
    icon->setGeometry(int(std::lround(label.left() - 26)) - 3, int(std::lround(height() / 2.0 - 12)), 24, 24);
}

void ApproveButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ButtonLook l = look();
    paintButtonPill(p, QRectF(rect()), l);
    QString shown;
    const QRectF label = labelRect(&shown);
    drawTabularText(p, label, shown, themeOf(this).font(TextRole::labelLarge), l.foreground);
}

// ---- the action bar ----------------------------------------------------------------------------

ApprovalActionBar::ApprovalActionBar(bool inPane, std::optional<std::int64_t> total, std::optional<QString> nextApprover,
                                     QWidget* parent)
    : QWidget(parent), inPane_(inPane) {
    setObjectName(QStringLiteral("appr-action-bar"));
    approve_ = new ApproveButton(approveButtonLabel(total), this);
    reject_ = new DangerButton(QStringLiteral("반려"), [this] {
        // The flag is checked here as well as through the enabled state, so no request leaves the
        // bar while it is disabled.
        if (!disabled_) emit rejectRequested();
    }, QStringLiteral("appr-reject"), this);
    reject_->setFixedSize(96, 48);
    connect(approve_, &QAbstractButton::clicked, this, [this] {
        if (!disabled_) emit approveRequested();
    });
    summary_ = new QWidget(this);
    summary_->setObjectName(QStringLiteral("appr-summary"));
    auto* row = new QHBoxLayout(summary_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // A document without a total gets no amount pair, and the next-approver pair moves to the
    // front.
    if (total) {
        row->addWidget(summaryPair(QStringLiteral("합계"), formatWon(*total), 16), 0);
        row->addSpacing(16);
    }
    row->addWidget(summaryPair(QStringLiteral("승인하면"), nextApprover ? *nextApprover + QStringLiteral("님께") : QStringLiteral("결재가 끝나요"), 14), 0);
    row->addStretch(1);
    summary_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    summary_->hide();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // 48 for the buttons, 12 above and below, and 1 for the top border line: 73 px in all.
    // arrange() starts its children at 13 for the same reason.
    setFixedHeight(48 + 2 * 12 + 1);
    repaintOnPaletteChange(this);
}

// Stores the flag for the click handlers and also disables both buttons, so they look inactive
// too.
void ApprovalActionBar::setDisabled(bool disabled) {
    disabled_ = disabled;
    approve_->setActionable(!disabled);
    reject_->setEnabled(!disabled);
}

void ApprovalActionBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(width());
}

// Places the children by hand, since the bar has no layout; the 16 px side margins are taken off
// first, and approvalBarLayout() decides on the rest whether the summary shows.
void ApprovalActionBar::arrange(int width) {
    const int inner = std::max(0, width - 2 * 16);
    layout_ = approvalBarLayout(inPane_, inner);
    arranged_ = true;
    const int top = 1 + 12;
    summary_->setVisible(layout_.summary);
    if (layout_.summary) {
        // Approve takes a third of the inner width, from 200 to 320 px, at the right edge. For a
        // bar of 1000, inner is 968, approve is 320 wide at 664, reject starts at 664 - 48 - 96 =
        // 520, and the summary gets 520 - 32 = 488, ending 16 px before reject.
        const int approveW = std::clamp(inner / 3, 200, 320);
        const int approveX = 16 + inner - approveW;
        const int rejectX = approveX - 48 - 96;
        approve_->setGeometry(approveX, top, approveW, 48);
        reject_->move(rejectX, top);
        const int summaryW = std::max(0, rejectX - 16 - 16);
        summary_->setGeometry(16, top, summaryW, 48);
    } else {
        // Without the summary, reject keeps its 96 px at the left and approve fills the rest. A
        // 375 px bar has an inner width of 343, so approve gets 247 px less the gap.
        reject_->move(16, top);
        const int approveX = 16 + 96 + layout_.gap;
        approve_->setGeometry(approveX, top, std::max(0, 16 + inner - approveX), 48);
    }
}

void ApprovalActionBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const AppPalette& pal = AppPalette::of(this);
    p.fillRect(rect(), pal.surface);
    p.fillRect(QRect(0, 0, width(), 1), pal.border);
}

// ---- the card area -----------------------------------------------------------------------------

ApprovalCardArea::ApprovalCardArea(QWidget* amount, QWidget* line, QWidget* waiting, bool inPane, int spacing, QWidget* parent)
    : QWidget(parent), amount_(amount), line_(line), waiting_(waiting), inPane_(inPane), spacing_(spacing) {
    // Any of the three cards may be null, so each loop over them has to check.
    for (QWidget* w : {amount_, line_, waiting_})
        if (w) w->setParent(this);
    // Gives the cards a first arrangement before a real width is known; the first resize replaces
    // it if the rules then choose another.
    arrange(0);
}

void ApprovalCardArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(width());
}

// Rebuilds the columns only when the rules give a different result, so dragging a window edge does
// not move the cards on every pixel.
void ApprovalCardArea::arrange(int width) {
    const CardAreaLayout next = approvalCardLayout(inPane_, width, amount_, line_, waiting_);
    if (arranged_ && next == layout_) return;
    arranged_ = true;
    layout_ = next;
    // A widget holds one layout at a time, so the old one must go before a new one is installed.
    // Deleting a layout leaves its widgets alive.
    delete layout();
    // The cards come back here before the columns that held them go.
    for (QWidget* w : {amount_, line_, waiting_})
        if (w) w->setParent(this);
    // Only direct children with the column's name are deleted; the cards have already been taken
    // out, or they would be destroyed with their column.
    for (QWidget* column : findChildren<QWidget*>(QStringLiteral("appr-card-column"), Qt::FindDirectChildrenOnly)) delete column;
    if (!layout_.row) {
        auto* col = plainColumn(this);
        bool first = true;
        for (QWidget* w : {amount_, line_, waiting_}) {
            if (!w) continue;
            if (!first) col->addSpacing(spacing_);
            first = false;
            w->setParent(this);
            col->addWidget(w);
            // Changing a widget's parent hides it, so each card is shown again once it is placed.
            w->show();
        }
        return;
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    QWidget* left = layout_.amountLeft ? amount_ : line_;
    auto* leftColumn = new QWidget(this);
    leftColumn->setObjectName(QStringLiteral("appr-card-column"));
    // Ignoring the columns' preferred widths lets the 11 : 10 stretch alone divide the space. With
    // 1066 px, 16 go to the gap and the columns get 550 and 500.
    leftColumn->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* lc = plainColumn(leftColumn);
    lc->addWidget(left);
    lc->addStretch(1);
    auto* rightColumn = new QWidget(this);
    rightColumn->setObjectName(QStringLiteral("appr-card-column"));
    rightColumn->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* rc = plainColumn(rightColumn);
    bool first = true;
    for (QWidget* w : {line_, waiting_}) {
        // The card already used on the left is skipped: when that is the line card, the right
        // column holds just the waiting card.
        if (!w || w == left) continue;
        if (!first) rc->addSpacing(16);
        first = false;
        rc->addWidget(w);
    }
    rc->addStretch(1);
    row->addWidget(leftColumn, 11, Qt::AlignTop);
    row->addWidget(rightColumn, 10, Qt::AlignTop);
    leftColumn->show();
    rightColumn->show();
    for (QWidget* w : {amount_, line_, waiting_})
        if (w) w->show();
}

// ---- the view ----------------------------------------------------------------------------------

ApprovalDocumentView::ApprovalDocumentView(Container& container, QString documentId, bool inPane, QWidget* parent)
    : QWidget(parent), container_(container), documentId_(std::move(documentId)), inPane_(inPane) {
    setObjectName(QStringLiteral("appr-view"));
    plainColumn(this);
    comment_ = new ApprovalCommentField(this);
    // The field is in no layout yet, so it stays hidden until showDocument() gives it a place.
    comment_->hide();
    bindViewAll(this, [this] { refresh(); }, on(container_, approvalDocumentProvider(documentId_)),
                on(container_, pendingApprovalsProvider));
    flows_ = std::make_unique<TaskScope>();
    connect(this, &ApprovalDocumentView::approveRequested, this, [this] { startFlow(true); });
    connect(this, &ApprovalDocumentView::rejectRequested, this, [this] { startFlow(false); });
}

void ApprovalDocumentView::startFlow(bool approve) {
    // A QPointer turns null when the view is destroyed, so the flow can tell that the view is
    // gone. The text beside it is the message for a failed approval or rejection.
    QPointer<ApprovalDocumentView> self = this;
    if (approve) flows_->start(runApproveFlow(self, &container_), QStringLiteral("승인하지 못했습니다"));
    else flows_->start(runRejectFlow(self, &container_), QStringLiteral("반려하지 못했습니다"));
}

ApprovalDocumentView::~ApprovalDocumentView() = default;

// Kept apart from reloading_, so a reload that finishes during a reject does not free the buttons
// early.
void ApprovalDocumentView::setBusy(bool busy) {
    busy_ = busy;
    applyDisabled();
}

void ApprovalDocumentView::reload() {
    // Error and attachment callbacks can arrive late, so the container's lifetime is checked
    // before the provider is invalidated.
    if (container_.lifetime()) container_.invalidate(approvalDocumentProvider(documentId_));
}

void ApprovalDocumentView::applyDisabled() {
    disabled_ = reloading_ || busy_;
    // There is no bar while loading, after an error, or for a document the user cannot act on.
    if (bar_) bar_->setDisabled(disabled_);
}

void ApprovalDocumentView::refresh() {
    const AsyncValue<ApprovalDocument>& state = container_.read(approvalDocumentProvider(documentId_));
    const bool scheduled = container_.read(pendingApprovalsProvider.notifier()).isScheduled(documentId_);
    // Loading with a value already present is a reload; loading without one is the first load and
    // shows the ring instead.
    reloading_ = state.isLoading() && state.value;
    auto replaceBody = [this](QWidget* next) {
        // The comment field outlives the screens it sits in.
        if (comment_) {
            // The field is taken back to the view before the old body is discarded, because Qt
            // deletes children along with their parent.
            comment_->hide();
            comment_->setParent(this);
        }
        // Deletion is deferred because the call may come from a control inside the old body, such
        // as the error view's reload callback.
        if (body_) body_->deleteLater();
        body_ = next;
        layout()->addWidget(next);
    };
    if (state.hasError()) {
        shown_.reset();
        shownState_ = QStringLiteral("error");
        // The bar is a child of the body about to be replaced, so the pointer is cleared first and
        // applyDisabled() cannot reach a dead widget.
        bar_ = nullptr;
        commentable_ = false;
        QPointer<ApprovalDocumentView> self = this;
        replaceBody(new IntranetErrorView(state.error, [self] {
            if (self) self->reload();
        }));
        applyDisabled();
        return;
    }
    if (!state.value) {
        // Repeated loading notices keep the existing ring, so its animation does not start over.
        if (shownState_ == QLatin1String("loading")) return;
        shown_.reset();
        shownState_ = QStringLiteral("loading");
        bar_ = nullptr;
        commentable_ = false;
        auto* centre = new QWidget;
        auto* col = plainColumn(centre);
        col->addStretch(1);
        col->addWidget(new ProgressRing(32), 0, Qt::AlignHCenter);
        col->addStretch(1);
        replaceBody(centre);
        applyDisabled();
        return;
    }
    // A reload keeps the document on screen; only its buttons wait.
    if (shownState_ == QLatin1String("document") && shown_ == *state.value && shownScheduled_ == scheduled) {
        // An unchanged document keeps its widgets, and with them the scroll position and the
        // caret. If a reload returns equal data, the first pass disables the buttons and the
        // second enables them again, with no rebuild.
        applyDisabled();
        return;
    }
    // These must be set before showDocument(), which reads shownScheduled_, and they are what the
    // next refresh compares against.
    shown_ = *state.value;
    shownScheduled_ = scheduled;
    shownState_ = QStringLiteral("document");
    bar_ = nullptr;
    // showDocument() fills body_, so an empty widget without a layout has to be in place first.
    replaceBody(new QWidget);
    showDocument(*state.value);
    applyDisabled();
}

void ApprovalDocumentView::showDocument(const ApprovalDocument& d) {
    const AppTheme& theme = themeOf(this);
    const QDateTime now = container_.read(clockProvider)->now();
    const bool scheduled = shownScheduled_;
    const bool actionable = d.summary.myTurn && d.summary.status == ApprovalStepState::pending;
    // An approval already scheduled from here hides the comment field and the bar, while the line
    // card still receives actionable as it is.
    commentable_ = actionable && !scheduled;
    const std::optional<std::int64_t> total = approvalDocumentTotal(d);
    const std::optional<QString> nextApprover = nextApproverLabel(d.line);
    const QDateTime waitingSince = approvalWaitingSince(d.line, d.summary.draftedAt);
    const std::int64_t waitingDays = kstDaysBetween(waitingSince, now);
    const int spacing = inPane_ ? 16 : 12;

    auto* screen = body_;
    auto* screenColumn = plainColumn(screen);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("appr-content"));
    auto* col = plainColumn(content);

    // The header.
    const DocumentChip chip = approvalDocumentChip(d.summary, now);
    auto* chipView = new StatusChip(chip.label, chip.tone);
    chipView->setObjectName(QStringLiteral("appr-doc-status"));
    col->addWidget(chipView, 0, Qt::AlignLeft);
    col->addSpacing(8);
    auto* title = new TextBlock(d.summary.title, theme.font(TextRole::titleLarge), &AppPalette::textPrimary);
    title->setLineHeight(1.4);
    title->setObjectName(QStringLiteral("appr-doc-title"));
    title->setAccessibleDescription(QStringLiteral("제목"));
    col->addWidget(title);
    col->addSpacing(4);
    const ApprovalDrafter& dr = d.summary.drafter;
    const QString drafter = appendTitleToName(dr.name, dr.position, dr.title);
    QString meta = QStringLiteral("기안 ") + drafter + QStringLiteral(" · ") + formatApprovalDateTime(d.summary.draftedAt);
    if (!dr.department.isEmpty()) meta += QStringLiteral(" · ") + dr.department;
    auto* metaLine = new TextBlock(meta, theme.font(KitText::secondary), &AppPalette::textSecondary);
    metaLine->setLineHeight(1.6);
    metaLine->setObjectName(QStringLiteral("appr-doc-meta"));
    col->addWidget(metaLine);

    // The cards.
    QWidget* amount = nullptr;
    if (!d.items.empty()) {
        std::int64_t sum = 0;
        // The sum is the fallback when the document has no total of its own: items of 30000 and
        // 12000 then show 42000 on the card. The action bar is given total itself, so in that case
        // it shows no amount.
        for (const ApprovalAmountItem& i : d.items) sum += i.amount;
        amount = new AmountBreakdownCard(d.items, total.value_or(sum));
        amount->setObjectName(QStringLiteral("appr-items"));
    }
    QWidget* line = nullptr;
    if (!d.line.empty()) {
        line = new ApprovalLineCard(d.line, dr.employeeNo, actionable, myTurnLabel(inPane_, waitingDays), now, !inPane_);
        line->setObjectName(QStringLiteral("appr-line"));
    }
    QWidget* waiting = nullptr;
    if (inPane_ && actionable) {
        waiting = new WaitingDaysCard(waitingSince, now, drafter, nextApprover);
        waiting->setObjectName(QStringLiteral("appr-wait"));
    }
    // With no card at all, the area and the spacing before it are both left out, so no double gap
    // appears.
    if (amount || line || waiting) {
        col->addSpacing(spacing);
        col->addWidget(new ApprovalCardArea(amount, line, waiting, inPane_, spacing));
    }

    // The document card: body, attachments and the comment.
    col->addSpacing(spacing);
    auto* doc = new QWidget;
    auto* dc = plainColumn(doc);
    dc->addWidget(new IntranetDocumentBody(container_, d.bodyHtml));
    dc->addSpacing(16);
    QPointer<ApprovalDocumentView> self = this;
    dc->addWidget(new IntranetAttachmentList(container_, d.attachments, [self] {
        if (self) self->reload();
    }));
    if (commentable_ && comment_) {
        dc->addSpacing(16);
        dc->addWidget(new TextBlock(QStringLiteral("의견 (승인할 때는 선택)"), theme.font(TextRole::labelLarge), &AppPalette::textPrimary));
        dc->addSpacing(8);
        // Moves the one shared field into the new card with its text intact; it was hidden when it
        // was parked, so it has to be shown again.
        comment_->setParent(doc);
        dc->addWidget(comment_);
        comment_->show();
    }
    auto* docCard = approvalCard(doc);
    docCard->setObjectName(QStringLiteral("appr-doc-card"));
    col->addWidget(docCard);
    col->addStretch(1);

    auto* padded = new QWidget;
    auto* pc = plainColumn(padded, inPane_ ? QMargins(24, 20, 24, 24) : QMargins(16, 16, 16, 24));
    pc->addWidget(new MaxWidthBox(content, inPane_ ? std::optional<int>(kPaneMaxWidth) : std::nullopt));
    auto* scroller = makeClearScrollArea(padded);
    scroller->setObjectName(QStringLiteral("appr-scroll"));
    // The scroller takes all spare height, and the bar is added outside it, so the buttons stay in
    // view while the document scrolls.
    screenColumn->addWidget(scroller, 1);

    if (commentable_) {
        bar_ = new ApprovalActionBar(inPane_, total, nextApprover);
        // The bar's signals are forwarded to the view's own signals, which the constructor
        // connected to startFlow(); outside listeners can use the same signals. These connections
        // end with the bar.
        connect(bar_, &ApprovalActionBar::approveRequested, this, &ApprovalDocumentView::approveRequested);
        connect(bar_, &ApprovalActionBar::rejectRequested, this, &ApprovalDocumentView::rejectRequested);
        screenColumn->addWidget(bar_);
    }
}

// ---- the sheets' layout ------------------------------------------------------------------------

ApprovalSheetLayout::ApprovalSheetLayout(const QString& title, std::vector<QWidget*> body, std::function<void()> cancel,
                                         QWidget* confirm, QWidget* parent)
    : QWidget(parent) {
    const AppTheme& theme = themeOf(this);
    auto* outer = plainColumn(this);
    auto* content = new QWidget;
    auto* col = plainColumn(content, QMargins(20, 20, 20, 20));
    auto* head = new TextBlock(title, theme.font(TextRole::titleMedium), &AppPalette::textPrimary);
    head->setLineHeight(1.4);
    col->addWidget(head);
    col->addSpacing(8);
    // Adding the body widgets to the layout gives them to the sheet, so callers must not delete
    // them afterwards.
    for (QWidget* w : body) col->addWidget(w);
    col->addSpacing(24);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* cancelButton = new AppButton(ButtonKind::outlined, QStringLiteral("취소"));
    cancelButton->setMinimumHeight(48);
    cancelButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(cancelButton, &QAbstractButton::clicked, this, [cancel = std::move(cancel)] {
        // An empty function is allowed; the button then does nothing.
        if (cancel) cancel();
    });
    row->addWidget(cancelButton, 1);
    auto* box = new QWidget;
    box->setFixedHeight(48);
    // Both halves ignore their preferred widths and have equal stretch, so a long label cannot
    // push the other button aside. On a 320 px sheet, 280 remain inside the margins, and each half
    // gets (280 - 8) / 2 = 136. The box fixes the height, and confirm, which must not be null,
    // stretches to fill it.
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* bc = plainColumn(box);
    confirm->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    bc->addWidget(confirm);
    row->addWidget(box, 1);
    col->addLayout(row);
    // The content scrolls, so the buttons stay reachable when the keyboard's margin leaves too
    // little height.
    outer->addWidget(makeClearScrollArea(content));
    // Lifted by the on-screen keyboard's height while it shows.
    QInputMethod* im = QGuiApplication::inputMethod();
    const auto lift = [this, outer, im] {
        // A hidden keyboard counts as 0 whatever its last rectangle was, and a height of 291.5 is
        // rounded up to 292 so no strip stays covered.
        const int keyboard = im->isVisible() ? int(std::ceil(im->keyboardRectangle().height())) : 0;
        outer->setContentsMargins(0, 0, 0, keyboard);
    };
    // The input method belongs to the application and outlives the sheet; passing this as context
    // drops the connection when the sheet is destroyed.
    connect(im, &QInputMethod::keyboardRectangleChanged, this, lift);
    connect(im, &QInputMethod::visibleChanged, this, lift);
    // Run once by hand for a keyboard that is already open, since no change signal would come for
    // it.
    lift();
}

}  // namespace kesto

/*
 * Carries an approve or reject press from the document view through a confirmation sheet to its
 * outcome. Each flow copies what it needs from the view, waits for the string its sheet pops, and
 * gets it back from askApprove as a yes or from askReject as a trimmed reason. An approval is
 * first scheduled with the pending approvals notifier; the end of the undo snack commits it, while
 * its undo button cancels it. A rejection is sent at once, with the view busy until the answer
 * comes. The view and the container can both go during a wait, so the flows check them again after
 * it.
 */
#include "approvals/approval_actions.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTextDocumentFragment>
#include <QTimer>

#include "approvals/approval_document_view.h"
#include "approvals/approval_done_views.h"
#include "approvals/approval_forms.h"
#include "approvals/approval_line_views.h"
#include "approvals/approval_view_rules.h"
#include "approvals/approvals_api.h"
#include "core/api_client.h"
#include "core/api_error.h"
#include "core/helpers.h"
#include "core/section_events.h"
#include "link/chat_session.h"
#include "ui/anchored_popover.h"
#include "ui/bottom_sheet.h"
#include "ui/buttons.h"
#include "ui/dialogs.h"
#include "ui/format.h"
#include "ui/marks.h"
#include "ui/paint_utils.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/timed_notice_card.h"
#include "ui/toast.h"

namespace kesto {

namespace {

// The result the approve sheet pops for a yes. Cancelling pops an empty string instead, and
// askApprove compares with this same constant, so both ends must keep using it.
const QString kApproved = QStringLiteral("true");

// A wrapping label with bold parts, in the secondary text colour.
QLabel* richLine(const QString& html, QWidget* parent = nullptr) {
    // The text is parsed as HTML, so callers must escape what users typed, as bold() does.
    auto* label = new QLabel(html, parent);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setFont(themeOf(label).font(TextRole::bodyMedium, 14));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, AppPalette::of(label).textSecondary);
    label->setPalette(pal);
    return label;
}

// Escapes before wrapping: a name such as "A<B" is shown as typed and can't open a tag in the
// sentence around it.
QString bold(const QString& text) { return QStringLiteral("<b>") + text.toHtmlEscaped() + QStringLiteral("</b>"); }

// The quote box of the comment: a bar at its left edge, the soft accent fill.
class QuoteBox : public QWidget {
public:
    explicit QuoteBox(const QString& text, QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("appr-approve-quote"));
        auto* col = plainColumn(this, QMargins(14, 10, 12, 10));
        auto* t = new TextBlock(text, themeOf(this).font(TextRole::bodyMedium, 13), &AppPalette::textPrimary);
        // A long comment is cut to four lines here; this affects the quote and not the text that
        // is sent.
        t->setMaximumLines(4);
        col->addWidget(t);
        repaintOnPaletteChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppPalette& pal = AppPalette::of(this);
        p.setPen(Qt::NoPen);
        p.setBrush(pal.background);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        // The bar is painted after the background so that it lies on top of the box's left edge.
        p.setBrush(pal.accent);
        p.drawRoundedRect(QRectF(0, 0, 3, height()), 1.5, 1.5);
    }
};

// The sheet's content as high as it asks (not its scroll area's hint); the reject sheet keeps
// room for its error row, which may show later.
std::function<int(const QWidget*, int)> sheetHeight() {
    return [](const QWidget* sheet, int width) {
        // Measures the content 24 narrower than the sheet, and at least 1 wide. A sheet 400 wide
        // asks for the height at 376.
        const int w = std::max(1, width - 24);
        const QWidget* content = sheet;
        if (auto* area = sheet->findChild<QScrollArea*>(); area && area->widget()) content = area->widget();
        // The height for this width counts, because wrapped text grows as the sheet narrows. The
        // size hint steps in when the content has no such height or gives none above zero.
        int h = content->hasHeightForWidth() && content->heightForWidth(w) > 0 ? content->heightForWidth(w) : content->sizeHint().height();
        // A hidden row takes no space in its layout, so its height is added by hand. Once it is
        // shown, the content's own height includes it and nothing is added, so the sheet need not
        // grow much when the error appears.
        if (auto* error = sheet->findChild<QWidget*>(QStringLiteral("appr-reject-error")); error && !error->isVisibleTo(sheet))
            h += error->sizeHint().height() + 8;
        return h;
    };
}

QWidget* sheetConfirmButton(const QString& key, const QString& label, bool danger, std::function<void()> press) {
    auto* b = new AppButton(ButtonKind::solid, label);
    b->setObjectName(key);
    b->setDanger(danger);
    // The button is also the context object, so the connection and the stored callback end with
    // it.
    QObject::connect(b, &QAbstractButton::clicked, b, [press = std::move(press)] { press(); });
    return b;
}

}  // namespace

// ---- the sheets ------------------------------------------------------------------------------

ApproveSheet::ApproveSheet(const QString& title, std::optional<std::int64_t> total, std::optional<QString> next,
                           const QString& comment, QWidget* parent)
    : QWidget(parent) {
    QString html;
    // Both parts are optional. With no total and no next approver, the text is just the sentence
    // that says the approval ends here.
    if (total) html += QStringLiteral("합계 ") + bold(formatWon(*total)) + QStringLiteral(". ");
    if (next) html += QStringLiteral("승인하면 다음 결재자 ") + bold(*next) + QStringLiteral("님께 넘어가요.");
    else html += QStringLiteral("승인하면 결재가 끝나요.");
    std::vector<QWidget*> body{richLine(html)};
    body.back()->setObjectName(QStringLiteral("appr-approve-text"));
    const QString trimmed = comment.trimmed();
    // A comment of nothing but spaces counts as none and gets no quote box.
    if (!trimmed.isEmpty()) {
        auto* spaced = new QWidget;
        auto* sc = plainColumn(spaced, QMargins(0, 12, 0, 0));
        sc->addWidget(new QuoteBox(QStringLiteral("내 의견: ") + trimmed));
        body.push_back(spaced);
    }
    // The callbacks are handed to the layout and hold the sheet weakly, so a press that arrives
    // after the sheet is gone does nothing.
    QPointer<ApproveSheet> self = this;
    std::function<void()> cancel = [self] {
        // The empty result differs from kApproved, so askApprove reads it as a no.
        if (self) popWithResult(self, QString());
    };
    QWidget* confirm = sheetConfirmButton(QStringLiteral("appr-approve-confirm"), QStringLiteral("승인하기"), false, [self] {
        if (self) popWithResult(self, kApproved);
    });
    fillWithChild(this, new ApprovalSheetLayout(approveSheetTitle(title), std::move(body), std::move(cancel), confirm));
}

// Finds the label by the object name set in the constructor and strips its markup, so the result
// reads as the user sees it. It is empty if the label isn't found.
QString ApproveSheet::bodyText() const {
    auto* label = findChild<QLabel*>(QStringLiteral("appr-approve-text"));
    return label ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : QString();
}

RejectSheet::RejectSheet(const QString& title, const QString& drafter, const QString& reason, QWidget* parent)
    : QWidget(parent) {
    const AppTheme& theme = themeOf(this);
    std::vector<QWidget*> body;
    body.push_back(richLine(QStringLiteral("반려하면 기안자 ") + bold(drafter) +
                            QStringLiteral("님께 사유와 함께 돌아가요. 고쳐서 다시 올릴 수 있어요.")));
    auto* fieldBox = new QWidget;
    auto* fc = plainColumn(fieldBox, QMargins(0, 16, 0, 0));
    auto* label = richLine(QStringLiteral("<span style='font-weight:700'>반려 사유 </span><span style='font-weight:400'>(필수)</span>"));
    // richLine gives the secondary colour; this label is a field heading, so it is raised to the
    // primary one.
    QPalette lp = label->palette();
    lp.setColor(QPalette::WindowText, AppPalette::of(label).textPrimary);
    label->setPalette(lp);
    fc->addWidget(label);
    fc->addSpacing(8);
    reason_ = new ApprovalCommentField;
    reason_->setObjectName(QStringLiteral("appr-reject-comment"));
    reason_->setAccessibleName(QStringLiteral("반려 사유"));
    reason_->setPlaceholderText(QStringLiteral("예: 숙박비 영수증이 빠졌어요."));
    reason_->setLineRange(3, 6);
    // The prefilled text goes in before textChanged is connected, so the counter needs the direct
    // count() call further down. The cursor then moves to the end, so typing continues the text.
    reason_->setPlainText(reason);
    reason_->moveCursor(QTextCursor::End);
    fc->addWidget(reason_);
    fc->addSpacing(4);
    counter_ = new TextBlock(QString(), theme.font(TextRole::labelSmall), &AppPalette::textTertiary);
    counter_->setObjectName(QStringLiteral("appr-reject-counter"));
    counter_->setAlignment(Qt::AlignRight);
    fc->addWidget(counter_);
    // The error row is built up front and hidden. Its object name is the one sheetHeight() looks
    // for to reserve room, so the two must stay the same.
    error_ = new QWidget;
    error_->setObjectName(QStringLiteral("appr-reject-error"));
    auto* er = new QHBoxLayout(error_);
    er->setContentsMargins(0, 4, 0, 0);
    er->setSpacing(6);
    er->addWidget(new GlyphMark(glyph::triangleAlert, 16, &AppPalette::danger, 18), 0, Qt::AlignTop);
    auto* errorText = new TextBlock(QStringLiteral("반려 사유를 적어 주세요. 기안자가 무엇을 고칠지 알 수 있어요."),
                                    theme.font(TextRole::labelSmall, 13), &AppPalette::danger);
    er->addWidget(errorText, 1);
    error_->hide();
    fc->addWidget(error_);
    body.push_back(fieldBox);
    const auto count = [this] {
        // Counts graphemes, not QChars: an emoji stored as two UTF-16 units should raise the
        // counter by one.
        counter_->setText(QString::number(graphemeCount(reason_->toPlainText())) + QStringLiteral("/") +
                          QString::number(ApprovalCommentField::kMaxCharacters));
        // The error goes as soon as the reason has a visible character; typing spaces leaves it
        // up. isVisibleTo(this) asks about the row itself, whether or not the sheet is on screen.
        if (error_->isVisibleTo(this) && !reason_->toPlainText().trimmed().isEmpty()) error_->hide();
    };
    connect(reason_, &QPlainTextEdit::textChanged, this, count);
    count();
    QPointer<RejectSheet> self = this;
    std::function<void()> cancel = [self] {
        if (self) popWithResult(self, QString());
    };
    QWidget* confirm = sheetConfirmButton(QStringLiteral("appr-reject-confirm"), QStringLiteral("반려하기"), true, [self] {
        // Goes through confirm() instead of popping directly, because a blank reason must keep the
        // sheet open.
        if (self) self->confirm();
    });
    fillWithChild(this, new ApprovalSheetLayout(rejectSheetTitle(title), std::move(body), std::move(cancel), confirm));
    // Focus waits for the next turn of the event loop, since the sheet is still being built here
    // and isn't shown yet. The field is the timer's context, so the call is dropped if the field
    // goes first.
    QTimer::singleShot(0, reason_, [field = QPointer<ApprovalCommentField>(reason_)] {
        if (field) field->setFocus(Qt::OtherFocusReason);
    });
}

bool RejectSheet::errorShown() const { return error_->isVisibleTo(this); }

void RejectSheet::confirm() {
    const QString trimmed = reason_->toPlainText().trimmed();
    // A blank reason shows the row and returns without popping, so the waiting askReject stays
    // suspended. updateGeometry() tells the parent layout that the wanted height may have changed.
    if (trimmed.isEmpty()) {
        error_->show();
        updateGeometry();
        return;
    }
    popWithResult(this, trimmed);
}

// The parameters are taken by value because the coroutine outlives the call that started it;
// references could dangle once it suspends at the sheet.
QCoro::Task<bool> askApprove(QWidget* context, QString title, std::optional<std::int64_t> total, std::optional<QString> next,
                             QString comment) {
    BottomSheetOptions options;
    options.key = QStringLiteral("appr-approve-sheet");
    options.barrierLabel = QStringLiteral("닫기");
    std::function<QWidget*()> content = [title, total, next, comment]() -> QWidget* {
        return new ApproveSheet(title, total, next, comment);
    };
    std::function<int(const QWidget*, int)> height = sheetHeight();
    const std::optional<QString> answer = co_await showBottomSheet(context, std::move(options), std::move(content), std::move(height));
    // No answer and the empty string of a cancel both give false.
    co_return answer && *answer == kApproved;
}

QCoro::Task<std::optional<QString>> askReject(QWidget* context, QString title, QString drafter, QString reason) {
    BottomSheetOptions options;
    options.key = QStringLiteral("appr-reject-sheet");
    options.barrierLabel = QStringLiteral("닫기");
    std::function<QWidget*()> content = [title, drafter, reason]() -> QWidget* { return new RejectSheet(title, drafter, reason); };
    std::function<int(const QWidget*, int)> height = sheetHeight();
    const std::optional<QString> answer = co_await showBottomSheet(context, std::move(options), std::move(content), std::move(height));
    // Folds a missing answer and the cancel's empty string into none, so a caller that gets a
    // value can rely on it not being blank.
    if (!answer || answer->trimmed().isEmpty()) co_return std::nullopt;
    co_return answer->trimmed();
}

// ---- the undo snack --------------------------------------------------------------------------

std::function<void()> showUndoSnack(QWidget* context, Container& container, const QString& id, const ApprovalDocument& document,
                                    bool inPane, std::shared_ptr<ApprovalProgress> progress, bool keepUntilClosed) {
    // A flag shared by the returned closer and the card's close signal. Setting it ends the card
    // by the same path as a timeout, so closing from outside sends the approval too.
    auto closed = std::make_shared<ViewValue<bool>>(false);
    std::function<void()> closer = [closed] { closed->set(true); };
    ToastPlacementScope* scope = ToastPlacementScope::of(context);
    // Without a scope no card is shown. The caller still gets a callable closer, but it sets a
    // flag that nothing here listens to, and no commit is started from here.
    if (!scope) return closer;
    // Held weakly so that a snack on screen doesn't keep the notifier alive. If the notifier is
    // gone, the callbacks below skip their calls.
    std::weak_ptr<PendingApprovalsNotifier> pending = container.read(pendingApprovalsProvider.notifier()).weak_from_this();
    // Turns true only on undo, and tells finished() not to commit.
    auto acted = std::make_shared<bool>(false);
    // An extra level of indirection, because finished() is built before the card exists. The
    // pointer is filled in after the card is made, and it clears itself if the card is deleted
    // elsewhere.
    auto card = std::make_shared<QPointer<TimedNoticeCard>>();
    // Once closed, for any reason: the card goes and, unless undone, the approval is sent now.
    const auto finished = [card, acted, pending, id] {
        // Deletion is deferred, because finished() is called from the card's own callbacks and the
        // card must outlast them.
        if (*card) (*card)->deleteLater();
        if (*acted) return;
        // A plain callback can't await, so the commit runs detached.
        if (auto n = pending.lock()) runDetached(n->commit(id), QStringLiteral("결재 승인 보내기"));
    };
    TimedNoticeCard::Options o;
    // The content callback captures copies of these fields, as the caller's document reference may
    // no longer be valid when the callback runs.
    const QString title = document.summary.title;
    const std::optional<std::int64_t> total = approvalDocumentTotal(document);
    const std::vector<ApprovalStep> line = document.line;
    const QString drafter = document.summary.drafter.employeeNo;
    o.content = [title, total, line, drafter, inPane, progress, keepUntilClosed](const TimedNoticeActions& a) -> QWidget* {
        return new ApprovalDoneCard(title, total, line, drafter, inPane, DoneCardControls{progress, keepUntilClosed, a.first, a.second});
    };
    // Pauses the notifier's entry for this approval while the pointer or focus is on the card, so
    // it isn't sent under the user's hand.
    o.onHoverOrFocus = [pending, id](bool paused) {
        if (auto n = pending.lock()) n->setPaused(id, paused);
    };
    o.closeSignal = closed;
    // Undo. acted is set before cancel(), so if cancelling closes the snack in turn, finished()
    // already sees it and doesn't commit.
    o.onFirst = [acted, pending, id, finished] {
        if (!*acted) {
            *acted = true;
            if (auto n = pending.lock()) n->cancel(id);
        }
        finished();
    };
    // The second button, the timeout and the outside close share one ending: remove the card and
    // commit, unless the approval was undone.
    o.onSecond = finished;
    o.onTimeout = finished;
    o.onSignalledClose = finished;
    auto* snack = new TimedNoticeCard(std::move(o));
    snack->setObjectName(QStringLiteral("undo-snack"));
    *card = snack;
    scope->showCard(snack, inPane ? SnackPlacement{12, 24, 24, 440} : SnackPlacement{12, 12, 12, std::nullopt});
    return closer;
}

// ---- the flows -------------------------------------------------------------------------------

QCoro::Task<void> runApproveFlow(QPointer<ApprovalDocumentView> view, Container* container) {
    // Needs a live, enabled view with a document; otherwise the press is ignored before a sheet
    // opens.
    if (!view || view->isDisabled() || !view->shownDocument()) co_return;
    // Document, id, comment and pane state are copied before the wait. The view may reload or be
    // destroyed while the sheet is open, and the approval must match what the user confirmed.
    const ApprovalDocument document = *view->shownDocument();
    const QString id = view->documentId();
    const QString comment = view->commentField()->toPlainText();
    const bool inPane = view->inPane();
    // The container is a raw pointer, so this guard must be taken before the wait and asked before
    // the pointer is used again.
    LifeGuard life = container->lifetime();
    const bool yes = co_await askApprove(view, document.summary.title, approvalDocumentTotal(document), nextApproverLabel(document.line),
                                         comment);
    if (!yes || !view || !life.alive()) co_return;
    PendingApprovalsNotifier& pending = container->read(pendingApprovalsProvider.notifier());
    // Failures show in the window's snack scope, which outlives this view.
    QPointer<ToastPlacementScope> scope = ToastPlacementScope::of(view);
    PendingApprovalsNotifier::ErrorHandler onError = [scope](std::exception_ptr failure) {
        // May run long after this flow has ended, hence the weak scope; a failure shows no snack
        // if the scope is gone or hidden.
        if (scope && scope->isVisible()) showApprovalSnack(scope, approveFailureText(failure));
    };
    // Scheduling comes first, since it returns the progress that the done card shows. The closer
    // can be stored on the entry only after the snack exists.
    std::shared_ptr<ApprovalProgress> progress = pending.schedule(id, comment, keepUndoSnackOpen(*container), std::move(onError));
    pending.setSnackCloser(id, showUndoSnack(view, *container, id, document, inPane, progress, keepUndoSnackOpen(*container)));
    // Comes last because the view serves as the context for the snack above, and leaving the page
    // may destroy it.
    navigateInShell(view, *container, QStringLiteral("/approvals"));
}

QCoro::Task<void> runRejectFlow(QPointer<ApprovalDocumentView> view, Container* container) {
    if (!view || view->isDisabled() || !view->shownDocument()) co_return;
    const ApprovalDocument document = *view->shownDocument();
    const QString id = view->documentId();
    // Refers into the local copy, which lives in the coroutine frame, so it stays valid across the
    // waits below.
    const ApprovalDrafter& dr = document.summary.drafter;
    LifeGuard life = container->lifetime();
    const std::optional<QString> reason = co_await askReject(view, document.summary.title, appendTitleToName(dr.name, dr.position, dr.title),
                                                             view->commentField()->toPlainText());
    if (!reason || !view || !life.alive()) co_return;
    std::shared_ptr<ChatSession> session = container->read(chatSessionProvider);
    if (!session || !session->chatApi) co_return;
    ApprovalsApi api(session->chatApi->clientPtr());
    // Set after the last early return, so the paths from here on reach the setBusy(false) below
    // while the view lives.
    view->setBusy(true);
    std::exception_ptr other;
    try {
        co_await api.reject(id, *reason);
        // The request may outlive the view. The snack and the cleared field need the view, but the
        // refresh needs only the container and so runs without it.
        if (view) {
            view->commentField()->clear();
            showApprovalSnack(view, QStringLiteral("반려했어요"));
        }
        if (life.alive()) refreshAfterApprovalAction(*container, id);
    } catch (const ApiError& e) {
        if (view) {
            showApprovalSnack(view, e.code() == QLatin1String("intranet_unavailable") ? QStringLiteral("사내 인트라넷에 연결할 수 없습니다")
                                                                                       : e.message());
            // Status 409 is a conflict: the server's state no longer fits this action, so the data
            // is loaded again as after a success.
            if (e.status() == 409 && life.alive()) refreshAfterApprovalAction(*container, id);
        }
    } catch (...) {
        // Kept instead of thrown on at once, so that the busy state is lifted before the exception
        // leaves the flow.
        other = std::current_exception();
    }
    if (view) view->setBusy(false);
    if (other) std::rethrow_exception(other);
}

}  // namespace kesto

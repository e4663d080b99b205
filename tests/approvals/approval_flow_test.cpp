// Approving, rejecting, the boxes and drafting on screen, against the dev server, on a clock moved
// by hand: the approve sheet schedules the approval and shows the done card; undo sends nothing;
// a second undo snack sends the first approval; the reject sheet refuses a blank reason; the to-do
// list hides a committed document and shows the just-approved row; the drafting button opens the
// sample composer or the draft address.

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "approval_routes.h"
#include "approvals/approval_actions.h"
#include "approvals/approval_document_view.h"
#include "approvals/approval_done_views.h"
#include "approvals/approval_draft.h"
#include "approvals/approval_list_view.h"
#include "approvals/approvals_api.h"
#include "approvals/intranet_fixture.h"
#include "approvals/pending_approvals.h"
#include "connection_routes.h"
#include "connections/sample_data_flags.h"
#include "core/helpers.h"
#include "support/manual_clock.h"
#include "ui/dialogs.h"
#include "ui/scaffolding.h"
#include "ui/toast.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;

// The id must be one that seedLayoutDocuments() creates. Its "layout" part also lets the second
// test skip the seeded documents when it looks for another one.
const QString kWide = QStringLiteral("u001-layout-wide");

// Runs real views on a container whose clock and link opener are replaced. Tests move time with
// clock->advance() and count the requests that reached the dev server, so a test can tell
// "scheduled" from "sent".
class ApprovalFlowTest : public IntranetSessionTest {
protected:
    void SetUp() override {
        // The base runs first because the next lines use its server. The seeding and the overrides
        // come before start(), so the session begins with both in place.
        IntranetSessionTest::SetUp();
        server.approvals().seedLayoutDocuments();
        // The container gets the base pointer type while the fixture keeps the ManualClock handle.
        // Both point at the same object, so advancing one moves the app's time.
        makeContainer({clockProvider.overrideWithValue(std::static_pointer_cast<Clock>(clock)),
                       linkOpenerProvider.overrideWithValue(LinkOpener([this](const QUrl& url) {
                           // The address is recorded before the answer is given, so a refused open
                           // leaves a trace too. openerWorks is read at each call, so a test can
                           // flip it halfway.
                           opened.push_back(url);
                           return openerWorks;
                       }))});
        start();
    }
    void TearDown() override {
        // The views were built on the container, so the window goes first, while the base
        // fixture's state still exists.
        window.reset();
        IntranetSessionTest::TearDown();
    }
    // A window with a snack scope around the widget.
    void show(QWidget* content, QSize size = {1000, 700}) {
        auto* w = new QWidget;
        // The scope gets the fixture's clock as well. On another clock the snack countdown and the
        // scheduled approval would drift apart.
        scope = new ToastPlacementScope(content, w, clock);
        fillWithChild(w, scope);
        // The fixture owns the window from here on; a window shown earlier in the same test is
        // deleted by this reset.
        window.reset(w);
        window->resize(size);
        window->show();
    }
    // Returns once the action bar exists and a view turn has passed, so a test can type a comment
    // or emit the view's signals straight away. The view belongs to the shown window, not to the
    // caller.
    ApprovalDocumentView* openDocument(const QString& id, bool inPane = true) {
        auto* view = new ApprovalDocumentView(*container, id, inPane);
        show(view);
        waitFor([&] { return view->actionBar() != nullptr; });
        test::viewTurn();
        return view;
    }
    // Searches every top-level widget, since a sheet or dialog need not be a descendant of the
    // test's own window. A null QString matches any object name, so find<RejectSheet>(QString())
    // searches by type alone. findChild() looks at descendants, so a top-level widget is not
    // itself a match.
    template <class T = QWidget>
    T* find(const QString& name) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (T* w = top->findChild<T*>(name)) return w;
        return nullptr;
    }
    // Clicks the named button once it shows.
    bool click(const QString& name) {
        // The button is looked up afresh at each poll, because a view may replace it while
        // waiting. A timeout returns false before the click, which lets the caller's ASSERT_TRUE
        // stop the test.
        if (!waitFor([&] { return find<QAbstractButton>(name) && find<QAbstractButton>(name)->isVisible(); })) return false;
        find<QAbstractButton>(name)->click();
        test::pump(20ms);
        return true;
    }
    PendingApprovalsNotifier& pending() { return container->read(pendingApprovalsProvider.notifier()); }
    // Counts the requests to one action of one document: posts(kWide, "reject") looks at that
    // document's path plus "/reject". Zero means nothing has been sent yet.
    int posts(const QString& id, const char* action = "approve") {
        return int(requestsTo(ApprovalsApi::documentPath(id) + QLatin1Char('/') + QLatin1String(action)).size());
    }
    QString snackText() {
        // Lets queued view updates run first, so the text read is that of the current snack. With
        // no snack the result is an empty string.
        test::viewTurn();
        return scope->currentView() ? scope->currentView()->text() : QString();
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<QWidget> window;
    // Not owned here: it is reassigned by show() and lives in the window's widget tree, so it must
    // not be used after the window is reset.
    ToastPlacementScope* scope = nullptr;
    std::vector<QUrl> opened;
    bool openerWorks = true;
};

TEST_F(ApprovalFlowTest, ApprovingSchedulesWithTheDoneCardAndUndoSendsNothing) {
    ApprovalDocumentView* view = openDocument(kWide);
    view->commentField()->setPlainText(QStringLiteral("  확인했습니다  "));
    // Emitting the view's own signal starts the approval without depending on how the action bar
    // lays out its buttons.
    emit view->approveRequested();
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("appr-approve-sheet")) != nullptr; }));
    auto* sheet = find<ApproveSheet>(QString());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->bodyText(), QStringLiteral("합계 11,760,000원. 승인하면 다음 결재자 최수아 재무팀장님께 넘어가요."));
    EXPECT_TRUE(find(QStringLiteral("appr-approve-quote")));
    ASSERT_TRUE(click(QStringLiteral("appr-approve-confirm")));
    // Confirming only schedules. The request waits for the delay to run out, which is what leaves
    // room for the undo below.
    ASSERT_TRUE(waitFor([&] { return pending().isScheduled(kWide); }));
    ASSERT_TRUE(waitFor([&] { return scope->currentCard() != nullptr; }));
    auto* card = scope->currentCard()->findChild<ApprovalDoneCard*>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->spokenText(), QStringLiteral("승인했어요. 하반기 개발 장비 일괄 구매 11,760,000원. 최수아 재무팀장님께 넘어갔어요."));
    EXPECT_EQ(card->ring()->seconds(), std::optional<int>(5));
    // One of the five seconds passes: the ring goes from 5 to 4 and the strip to 4/5 = 0.8.
    clock->advance(1s);
    test::viewTurn();
    // The card is looked up again after the view turn instead of reusing a pointer the update may
    // have replaced.
    card = scope->currentCard()->findChild<ApprovalDoneCard*>();
    EXPECT_EQ(card->ring()->seconds(), std::optional<int>(4));
    EXPECT_NEAR(card->strip()->fraction(), 0.8, 1e-9);
    // The action bar is gone while the approval waits.
    test::viewTurn();
    EXPECT_FALSE(view->actionBar());

    card->undoButton()->click();
    test::pump(20ms);
    EXPECT_FALSE(pending().isScheduled(kWide));
    // Sixty seconds is far past the five-second delay, so an approval that undo had failed to
    // cancel would be posted here and make the count 1.
    clock->advance(60s);
    test::pump(50ms);
    EXPECT_EQ(posts(kWide), 0);
    EXPECT_TRUE(waitFor([&] { return view->actionBar() != nullptr; }));
}

TEST_F(ApprovalFlowTest, ANewUndoSnackSendsTheApprovalShownBeforeItAndClosingSendsAtOnce) {
    ApprovalDocumentView* view = openDocument(kWide);
    // Asks the server directly for the to-do box, since the second approval needs a real document
    // that is waiting too.
    ListPage<ApprovalSummary> todo = test::await(ApprovalsApi(api()).list(ApprovalBoxKind::todo, 1));
    QString other;
    for (const ApprovalSummary& s : todo.items)
        if (s.id != kWide && !s.id.contains(QStringLiteral("layout"))) other = s.id;
    ASSERT_FALSE(other.isEmpty());
    // Copied out of the view, because scheduling below changes what the view shows. Both snacks
    // take their text from this copy; the ids alone tell the approvals apart.
    const ApprovalDocument doc = *view->shownDocument();
    // The third argument here goes with the last one of showUndoSnack(): false for a snack that
    // counts down, true for the kept one checked below.
    auto first = pending().schedule(kWide, std::nullopt, false, {});
    pending().setSnackCloser(kWide, showUndoSnack(view, *container, kWide, doc, true, first, false));
    test::viewTurn();
    auto second = pending().schedule(other, std::nullopt, true, {});
    pending().setSnackCloser(other, showUndoSnack(view, *container, other, doc, true, second, true));
    // The clock is never advanced in this test, so the first request can only come from the second
    // snack taking the first one's place, not from its delay running out.
    ASSERT_TRUE(waitFor([&] { return posts(kWide) == 1; }));
    EXPECT_EQ(posts(other), 0);
    // Kept: no strip, the pause sign; closing it sends it now.
    test::viewTurn();
    auto* card = scope->currentCard()->findChild<ApprovalDoneCard*>();
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->strip());
    EXPECT_FALSE(card->ring()->seconds());
    card->closeButton()->click();
    ASSERT_TRUE(waitFor([&] { return posts(other) == 1; }));
    test::viewTurn();
    EXPECT_FALSE(scope->currentCard());
}

TEST_F(ApprovalFlowTest, TheRejectSheetRefusesABlankReasonAndSendsTheTrimmedOne) {
    ApprovalDocumentView* view = openDocument(kWide);
    view->commentField()->setPlainText(QStringLiteral("   "));
    emit view->rejectRequested();
    ASSERT_TRUE(waitFor([&] { return find<RejectSheet>(QString()) != nullptr; }));
    RejectSheet* sheet = find<RejectSheet>(QString());
    EXPECT_EQ(sheet->reasonField()->toPlainText(), QStringLiteral("   "));  // the comment, as typed
    ASSERT_TRUE(click(QStringLiteral("appr-reject-confirm")));
    // The refused confirm leaves the sheet open, which is why the same pointer can be used for the
    // second try.
    EXPECT_TRUE(sheet->errorShown());
    sheet->reasonField()->setPlainText(QStringLiteral("  영수증이 빠졌어요 "));
    // Changing the text clears the error at once, without another confirm.
    EXPECT_FALSE(sheet->errorShown());
    ASSERT_TRUE(click(QStringLiteral("appr-reject-confirm")));
    ASSERT_TRUE(waitFor([&] { return posts(kWide, "reject") == 1; }));
    EXPECT_EQ(bodyOf(requestsTo(ApprovalsApi::documentPath(kWide) + QStringLiteral("/reject")).at(0)).value(QStringLiteral("comment")),
              QStringLiteral("영수증이 빠졌어요"));
    // Waits for the end of the busy state and for the snack together, as the comment field is
    // checked right after; it is emptied only when the rejection went through.
    ASSERT_TRUE(waitFor([&] { return !view->isBusy() && snackText() == QStringLiteral("반려했어요"); }));
    EXPECT_TRUE(view->commentField()->toPlainText().isEmpty());
}

TEST_F(ApprovalFlowTest, RejectFailuresKeepTheCommentAndAConflictReloads) {
    ApprovalDocumentView* view = openDocument(kWide);
    dev::Fault conflict;
    conflict.status = 409;
    conflict.body = R"({"error":"conflict","message":"이미 처리된 문서입니다"})";
    struct Case {
        const char* name;
        dev::Fault fault;
        QString shown;
    };
    const std::vector<Case> cases{{"409", conflict, QStringLiteral("이미 처리된 문서입니다")},
                                  {"intranet", dev::Fault::intranetUnavailable(), QStringLiteral("사내 인트라넷에 연결할 수 없습니다")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fault sits on the reject address alone, so loading the document still works and a
        // reload can be seen.
        server.injectFault(ApprovalsApi::documentPath(kWide) + QStringLiteral("/reject"), c.fault);
        const std::size_t loads = requestsTo(ApprovalsApi::documentPath(kWide)).size();
        // The 409 pass makes the view reload, so the second pass must wait until the bar is back
        // and the view accepts input.
        ASSERT_TRUE(waitFor([&] { return view->actionBar() && !view->isDisabled(); }));
        view->commentField()->setPlainText(QStringLiteral("사유"));
        emit view->rejectRequested();
        ASSERT_TRUE(click(QStringLiteral("appr-reject-confirm")));
        ASSERT_TRUE(waitFor([&] { return !view->isBusy() && snackText() == c.shown; }));
        EXPECT_EQ(view->commentField()->toPlainText(), QStringLiteral("사유"));
        // Gives a reload time to reach the server; without the pause, "no new load" in the
        // intranet case would prove little.
        test::pump(100ms);
        // Both sides are booleans: the load count must grow for the 409 and stay put for the
        // intranet failure. This needs requestsTo() to count the document's own path without the
        // reject request.
        EXPECT_EQ(requestsTo(ApprovalsApi::documentPath(kWide)).size() > loads, std::string(c.name) == "409");
        server.clearFaults();
        scope->toasts().hide();
    }
}

TEST_F(ApprovalFlowTest, TheToDoListShowsTheJustApprovedRowAndHidesACommittedDocument) {
    auto* list = new ApprovalListView(*container, ApprovalBoxKind::todo, false);
    show(list, {420, 700});
    ASSERT_TRUE(waitFor([&] { return list->shownState() == QStringLiteral("list"); }));
    ApprovalListModel* model = list->model();
    // Copied, because the rows change as soon as the approval is scheduled; later checks ask the
    // model for its rows again.
    const QString id = model->row(0)->summary.id;
    pending().schedule(id, std::nullopt, false, {});
    test::viewTurn();
    // The row keeps its place and changes kind and key, so the user sees the approval where the
    // document was.
    EXPECT_EQ(model->row(0)->kind, ApprovalListRow::Kind::justApproved);
    EXPECT_EQ(model->data(model->index(0), ApprovalListModel::KeyRole).toString(), QStringLiteral("appr-done-") + id);
    const int rowsBefore = model->rowCount();
    // Exactly the delay the done card counts down from, so the approval falls due now.
    clock->advance(5s);
    ASSERT_TRUE(waitFor([&] { return posts(id) == 1 && !pending().isScheduled(id); }));
    test::viewTurn();
    // Sent: left out at once (before the reload, which no longer lists it, comes back).
    EXPECT_EQ(model->positionOf(id), -1);
    EXPECT_LE(model->rowCount(), rowsBefore);
    // The footer shows the reload, then offers the next page while the server has more.
    ASSERT_TRUE(waitFor([&] {
        // The view turn is inside the condition so that each poll sees the model after its pending
        // updates.
        test::viewTurn();
        const ApprovalListRow* footer = model->row(model->rowCount() - 1);
        return footer && footer->kind == ApprovalListRow::Kind::more;
    }));
    list->activate(model->rowCount() - 1);
    EXPECT_EQ(list->pagesShown(), 2);
}

TEST_F(ApprovalFlowTest, AnEmptyToDoBoxOffersTheDoneBox) {
    // Emptied before the view is built, so its first load already finds nothing.
    server.approvals().documents(QStringLiteral("u001")).clear();
    auto* list = new ApprovalListView(*container, ApprovalBoxKind::todo, true);
    show(list, {420, 700});
    ASSERT_TRUE(waitFor([&] { return list->shownState() == QStringLiteral("empty"); }));
    ASSERT_TRUE(click(QStringLiteral("appr-empty-done")));
    EXPECT_EQ(container->read(selectedApprovalBoxProvider), ApprovalBoxKind::done);
}

TEST_F(ApprovalFlowTest, DraftingOpensTheSampleComposerOrTheDraftAddress) {
    auto* button = new DraftButton(*container, true);
    show(button, {1000, 700});
    // The sample intranet (the dev server's default): the composer, as a dialog from 600 wide.
    button->button()->click();
    ASSERT_TRUE(waitFor([&] { return find<DialogFrame>(QStringLiteral("draft-sample-dialog")) != nullptr; }));
    EXPECT_TRUE(opened.empty());
    // Closes the dialog so that it is not in the way of the clicks that follow.
    find<DialogFrame>(QStringLiteral("draft-sample-dialog"))->reject();
    test::pump(30ms);

    // A real intranet: the address goes to the link opener; a refusal and a bad address say so.
    server.connections().setSample(QJsonObject{{QStringLiteral("intranet"), false}});
    // The provider may still hold the earlier reply, so each change on the server below is
    // followed by an invalidation; otherwise the next click could act on the old value.
    container->invalidate(sampleDataFlagsProvider);
    server.approvals().setDraftUrlScheme(QStringLiteral("http"));
    container->invalidate(draftUrlProvider);
    button->button()->click();
    ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
    EXPECT_EQ(opened.back().scheme(), QStringLiteral("http"));
    openerWorks = false;
    button->button()->click();
    ASSERT_TRUE(waitFor([&] { return snackText() == QStringLiteral("기안 화면을 열 수 없어요"); }));
    // The opener still refuses at this point, yet a different text is expected: the ftp address
    // must be turned down before the opener's answer counts.
    server.approvals().setDraftUrlScheme(QStringLiteral("ftp"));
    container->invalidate(draftUrlProvider);
    button->button()->click();
    ASSERT_TRUE(waitFor([&] { return snackText() == QStringLiteral("기안 화면 주소가 올바르지 않습니다"); }));
}

TEST(SampleDraftComposerTest, ChecksOnSubmitAndKeepsTheAmountAcrossKinds) {
    SampleDraftComposer composer(true);
    composer.resize(560, 720);
    composer.show();
    QSignalSpy closed(&composer, &SampleDraftComposer::closeRequested);
    auto* title = composer.findChild<QLineEdit*>(QStringLiteral("draft-title"));
    auto* amount = composer.findChild<QLineEdit*>(QStringLiteral("draft-amount"));
    ASSERT_TRUE(title && amount);
    // isVisibleTo() asks whether the field would show with the composer, so the result does not
    // hang on the window really being on screen. The form starts with a kind that has no amount.
    EXPECT_FALSE(amount->isVisibleTo(&composer));
    composer.choose(SampleDraftForm::expense);
    EXPECT_TRUE(amount->isVisibleTo(&composer));
    // Typed key by key, as a QLineEdit validator acts on typing and not on setText(). Of "4x-5+"
    // the digits 4 and 5 stay.
    QTest::keyClicks(amount, QStringLiteral("4x-5+"));
    EXPECT_EQ(amount->text(), QStringLiteral("45"));
    composer.choose(SampleDraftForm::leave);
    EXPECT_FALSE(amount->isVisibleTo(&composer));
    composer.choose(SampleDraftForm::purchase);
    EXPECT_TRUE(amount->isVisibleTo(&composer));

    // A title of blanks counts as missing: submitting marks the field, opens no done dialog and
    // does not ask to close.
    title->setText(QStringLiteral("   "));
    composer.submit();
    EXPECT_TRUE(composer.findChild<QWidget*>(QStringLiteral("draft-title-error"))->isVisibleTo(&composer));
    EXPECT_FALSE(composer.window()->findChild<DialogFrame*>(QStringLiteral("draft-sample-done")));
    EXPECT_FALSE(composer.findChild<QAbstractButton*>(QStringLiteral("draft-attach"))->isEnabled());
    EXPECT_EQ(closed.size(), 0);
}

}  // namespace
}  // namespace kesto::test

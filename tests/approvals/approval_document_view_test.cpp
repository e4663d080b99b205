// The document view against the dev server's layout documents: on the user's turn the comment
// field and the action bar show, and while the document reloads or a reject runs the buttons do
// nothing; the pane's cards and bar follow the width; the phone page's title follows the box.

#include <QAbstractButton>
#include <QAccessible>
#include <QSignalSpy>

#include "approval_routes.h"
#include "approvals/approval_forms.h"
#include "approvals/approval_document_view.h"
#include "approvals/approval_line_views.h"
#include "approvals/approval_pages.h"
#include "approvals/approvals_api.h"
#include "approvals/intranet_fixture.h"
#include "files/intranet_views.h"
#include "ui/accessible_silence.h"
#include "ui/marks.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;

// Also the last part of the document's API path, so the faults below hit this document's request.
const QString kWide = QStringLiteral("u001-layout-wide");

class ApprovalDocumentViewTest : public IntranetSessionTest {
protected:
    // The layout documents are seeded before start(), so they are in place when the session
    // begins.
    void SetUp() override {
        IntranetSessionTest::SetUp();
        server.approvals().seedLayoutDocuments();
        start();
    }
    std::unique_ptr<ApprovalDocumentView> open(const QString& id, bool inPane, QSize size = {900, 700}) {
        auto view = std::make_unique<ApprovalDocumentView>(*container, id, inPane);
        view->resize(size);
        view->show();
        // Either outcome ends the wait, the document's card or the error view, so a test that
        // injects a fault can use open() too. The result is not checked here: after a timeout the
        // view is returned as it is and the caller's own assertions fail.
        waitFor([&] { return view->findChild<QWidget*>(QStringLiteral("appr-doc-card")) || view->findChild<IntranetErrorView*>(); });
        test::viewTurn();
        return view;
    }
};

TEST_F(ApprovalDocumentViewTest, OnTheUsersTurnTheFieldAndBarShowAndDoNothingWhileReloading) {
    auto view = open(kWide, true);
    ASSERT_TRUE(view->isCommentable());
    ASSERT_TRUE(view->actionBar());
    EXPECT_TRUE(view->commentField()->isVisible());
    auto* approve = view->findChild<QAbstractButton*>(QStringLiteral("appr-approve"));
    auto* reject = view->findChild<QAbstractButton*>(QStringLiteral("appr-reject"));
    ASSERT_TRUE(approve && reject);
    // The button carries the total that the amount bar below divides: 8,400,000 of 11,760,000 is
    // 71.4 percent and 1,600,000 is 13.6, spoken as 71 and 14.
    EXPECT_EQ(approve->text(), QStringLiteral("11,760,000원 승인"));
    EXPECT_EQ(view->findChild<StatusChip*>(QStringLiteral("appr-doc-status"))->label(), QStringLiteral("결재 대기 · 3일째"));
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("appr-node-2")));
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("appr-step-1-comment")));
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("appr-wait")));
    // 900 wide: the amount card beside the line and waiting cards, the summary beside the buttons.
    EXPECT_EQ(view->findChild<ApprovalCardArea*>()->currentLayout(), (CardAreaLayout{true, true}));
    EXPECT_TRUE(view->actionBar()->currentLayout().summary);
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("appr-summary"))->isVisible());
    // The bar and the day track speak once; their parts are silent.
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("appr-amount-bar"))
                    ->accessibleName()
                    .startsWith(QStringLiteral("노트북 6대 8,400,000원 71퍼센트, 모니터 4대 1,600,000원 14퍼센트")));
    QWidget* cell = view->findChild<QWidget*>(QStringLiteral("appr-wait-day-0"));
    ASSERT_TRUE(cell);
    // Checked twice: by the application's own mark and by the state Qt's accessibility interface
    // gives out for the same cell.
    EXPECT_TRUE(isSilencedForAccessibility(cell));
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(cell)->state().invisible);
    EXPECT_TRUE(isSilencedForAccessibility(view->findChild<QWidget*>(QStringLiteral("appr-seg-1-pattern"))));
    // At 560 the same view must drop both the card row and the summary that it had at 900. The new
    // layouts are read only after a turn of the event loop.
    view->resize(560, 700);  // the bar has 528 inside its padding
    test::viewTurn();
    EXPECT_FALSE(view->findChild<ApprovalCardArea*>()->currentLayout().row);
    EXPECT_FALSE(view->actionBar()->currentLayout().summary);

    // Both spies live to the end of the test and their counts add up. The first clicks prove that
    // the buttons work, so a count that stays at 1 later means that a click was held back.
    QSignalSpy approved(view.get(), &ApprovalDocumentView::approveRequested);
    QSignalSpy rejected(view.get(), &ApprovalDocumentView::rejectRequested);
    approve->click();
    reject->click();
    EXPECT_EQ(approved.size(), 1);
    EXPECT_EQ(rejected.size(), 1);

    // While the document reloads the old one stays with idle buttons; a failed reload shows the
    // error view, and the comment is still there when the document is back.
    view->commentField()->setPlainText(QStringLiteral("확인했습니다."));
    // The delay keeps the reload open for a second, long enough to click while the old document is
    // still shown. The fault strikes once, so the reload fails and the retry after it gets the
    // document.
    dev::Fault late = dev::Fault::intranetUnavailable();
    late.delay = 1000ms;
    late.times = 1;
    server.injectFault(QStringLiteral("/api/approvals/") + kWide, late);
    container->invalidate(approvalDocumentProvider(kWide));
    // The invalidation reaches the view in this turn; the disabled state is checked before the
    // delayed answer can arrive.
    test::viewTurn();
    ASSERT_TRUE(view->isDisabled());
    // Looked up again rather than reused, so the test does not depend on the reload keeping the
    // same button objects.
    approve = view->findChild<QAbstractButton*>(QStringLiteral("appr-approve"));
    reject = view->findChild<QAbstractButton*>(QStringLiteral("appr-reject"));
    ASSERT_TRUE(approve && reject);
    // A child of a disabled widget is disabled too, and click() on a disabled button emits
    // nothing.
    approve->click();
    reject->click();
    EXPECT_EQ(approved.size(), 1);
    EXPECT_EQ(rejected.size(), 1);
    // The limit of 5000 ms leaves ample room for the 1000 ms delay before the failure shows.
    ASSERT_TRUE(waitFor([&] { return view->findChild<IntranetErrorView*>() != nullptr; }, 5000));
    EXPECT_FALSE(view->isCommentable());
    view->findChild<IntranetErrorView*>()->findChild<QAbstractButton*>(QStringLiteral("intranet-error-retry"))->click();
    // Both conditions are needed: the document must be back and the view enabled again before the
    // comment is read and the buttons are clicked.
    ASSERT_TRUE(waitFor([&] { return view->isCommentable() && !view->isDisabled(); }, 5000));
    EXPECT_EQ(view->commentField()->toPlainText(), QStringLiteral("확인했습니다."));

    // A reject in flight stops both buttons as well.
    view->setBusy(true);
    // This time the document is loaded and only the busy state holds the clicks back; the approval
    // after setBusy(false) shows that it is lifted again.
    view->findChild<QAbstractButton*>(QStringLiteral("appr-approve"))->click();
    view->findChild<QAbstractButton*>(QStringLiteral("appr-reject"))->click();
    EXPECT_EQ(approved.size(), 1);
    EXPECT_EQ(rejected.size(), 1);
    view->setBusy(false);
    view->findChild<QAbstractButton*>(QStringLiteral("appr-approve"))->click();
    EXPECT_EQ(approved.size(), 2);

    // No more than 1000 characters.
    view->commentField()->setPlainText(QString(1001, QLatin1Char('a')));
    // One character over the limit is cut off, 1001 to 1000; the text is not refused as a whole.
    EXPECT_EQ(view->commentField()->toPlainText().size(), 1000);
}

TEST_F(ApprovalDocumentViewTest, NotTheUsersTurnRejectedAndLinelessDocuments) {
    auto rejected = open(QStringLiteral("u001-layout-rejected"), true);
    EXPECT_FALSE(rejected->isCommentable());
    // The action bar is not there at all, while the comment field exists and is only hidden, hence
    // the two kinds of check.
    EXPECT_FALSE(rejected->findChild<QWidget*>(QStringLiteral("appr-action-bar")));
    EXPECT_FALSE(rejected->commentField()->isVisible());
    EXPECT_EQ(rejected->findChild<StatusChip*>(QStringLiteral("appr-doc-status"))->label(), QStringLiteral("반려"));
    EXPECT_TRUE(rejected->findChild<QWidget*>(QStringLiteral("appr-line")));
    EXPECT_FALSE(rejected->findChild<QWidget*>(QStringLiteral("appr-wait")));

    auto lineless = open(QStringLiteral("u001-layout-noline"), true);
    EXPECT_FALSE(lineless->findChild<QWidget*>(QStringLiteral("appr-line")));
    EXPECT_EQ(lineless->findChild<StatusChip*>(QStringLiteral("appr-doc-status"))->label(), QStringLiteral("진행"));

    // A document the intranet cannot serve: the error view, and "다시 시도" loads it again.
    server.injectFault(QStringLiteral("/api/approvals/") + kWide, dev::Fault::intranetUnavailable());
    // The fault is in place before the view is made, so its first load fails and open() returns on
    // the error view.
    auto failed = open(kWide, true);
    auto* error = failed->findChild<IntranetErrorView*>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), QStringLiteral("사내 인트라넷에 연결할 수 없습니다"));
    // Cleared before the retry, so the second load is free to succeed.
    server.clearFaults();
    error->findChild<QAbstractButton*>(QStringLiteral("intranet-error-retry"))->click();
    EXPECT_TRUE(waitFor([&] { return failed->isCommentable(); }, 5000));
}

// Reads the seeded documents through the API without a view, to pin down the data the other tests
// rest on: negative and zero amounts, a table and a file link in the body, an empty approval line
// and a rejected document.
TEST_F(ApprovalDocumentViewTest, TheLayoutDocumentsHoldEveryCase) {
    ApprovalsApi approvals(api());
    const ApprovalDocument wide = test::await(approvals.document(kWide));
    EXPECT_EQ(wide.items.size(), 7u);
    EXPECT_TRUE(std::any_of(wide.items.begin(), wide.items.end(), [](const auto& i) { return i.amount < 0; }));
    EXPECT_TRUE(std::any_of(wide.items.begin(), wide.items.end(), [](const auto& i) { return i.amount == 0; }));
    EXPECT_TRUE(wide.summary.myTurn);
    EXPECT_TRUE(wide.bodyHtml.contains(QStringLiteral("<table>")) && wide.bodyHtml.contains(QStringLiteral("/api/intranet-files/")));
    // Stops the test on a wrong count, because the lines below index the first and the third
    // attachment.
    ASSERT_EQ(wide.attachments.size(), 3u);
    // The size the document states must equal the number of bytes the file request delivers.
    EXPECT_EQ(intranetFile(wide.attachments[0].id).size(), wide.attachments[0].size);
    ApiRequest refused;
    refused.path = intranetFilePath(wide.attachments[2].id);
    // The third attachment is listed in the document, yet its file is refused with 403, so a
    // listed file is not always one that can be fetched.
    const ApiError error = apiErrorOf(api()->sendAuthorized(std::move(refused)));
    EXPECT_EQ(error.status(), 403);
    EXPECT_EQ(error.code(), QStringLiteral("file_grant_missing"));

    const ApprovalDocument last = test::await(approvals.document(QStringLiteral("u001-layout-last")));
    EXPECT_TRUE(last.items.empty());
    // The user is the last approver here, so there is no next one to name.
    EXPECT_FALSE(nextApproverLabel(last.line));
    EXPECT_TRUE(test::await(approvals.document(QStringLiteral("u001-layout-noline"))).line.empty());
    EXPECT_EQ(test::await(approvals.document(QStringLiteral("u001-layout-rejected"))).summary.status, ApprovalStepState::rejected);
}

TEST_F(ApprovalDocumentViewTest, PhoneLabelsAndThePagesTitle) {
    auto phone = open(kWide, false, {390, 700});
    auto* track = phone->findChild<ApprovalStepTrack*>(QStringLiteral("appr-step-track"));
    ASSERT_TRUE(track);
    // The step says day 1 while the status chip of the same document says day 3 in the pane test,
    // so the two day counts are not interchangeable.
    EXPECT_EQ(track->entries()[2].label, QStringLiteral("내 차례 · 1일째"));
    // The pane form shows a waiting card for this same document; the phone form has none.
    EXPECT_FALSE(phone->findChild<QWidget*>(QStringLiteral("appr-wait")));
    EXPECT_FALSE(phone->actionBar()->currentLayout().summary);
    EXPECT_EQ(phone->actionBar()->currentLayout().gap, 48);

    // The page holds a phone form and a pane form of one document, and its title comes from the
    // selected box, not from the document: the id stays the same while the title changes below.
    ApprovalDocumentPage page(*container, kWide);
    test::viewTurn();
    EXPECT_EQ(page.phoneTitle(), QStringLiteral("결재할 문서"));
    container->read(selectedApprovalBoxProvider.notifier()).set(ApprovalBoxKind::cc);
    test::viewTurn();
    EXPECT_EQ(page.phoneTitle(), QStringLiteral("참조 문서"));
    // What is typed in one form is there in the other.
    page.phoneView()->commentField()->setPlainText(QStringLiteral("영수증 확인"));
    // Tried once in each direction, with a different text the second time, so the second check
    // cannot pass on what the first one left behind.
    EXPECT_EQ(page.paneView()->commentField()->toPlainText(), QStringLiteral("영수증 확인"));
    page.paneView()->commentField()->setPlainText(QStringLiteral("확인했습니다"));
    EXPECT_EQ(page.phoneView()->commentField()->toPlainText(), QStringLiteral("확인했습니다"));
}

}  // namespace
}  // namespace kesto::test

// The approval calls and holders against the dev server: what goes over the wire (the server's
// recorded requests), the seeded boxes and documents, approve and reject moving the line and the
// rail's count, the draft address, and the holders following the session and their invalidation.

#include <QJsonArray>
#include <QUrlQuery>
#include <set>

#include "approval_routes.h"
#include "approvals/approval_forms.h"
#include "approvals/approvals_api.h"
#include "approvals/intranet_fixture.h"
#include "intranet_routes.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;
using S = ApprovalStepState;

// Runs the approval calls and holders in a signed-in session and compares what comes back with the
// requests the dev server recorded. The tests go through approvals(), list(), document() or a
// watched holder, then look up the traffic with requestsTo(). That lookup goes by the decoded
// path, while the query and the encoded path are compared apart. Server state carries over within
// a test: an approved document leaves the to-do box, so later steps fetch a fresh one and the
// counts fall. Requests to a path are counted before further calls add to them.
const QString kList = QStringLiteral("/api/approvals");

// The helpers wait for their call with test::await, so the tests read results as plain values in
// the order they were asked for.
class ApprovalsApiTest : public IntranetSessionTest {
protected:
    // Built anew on each call from the current session's client, so after a sign-out and another
    // start() it speaks for the new user. There must be a session: api() dereferences it.
    ApprovalsApi approvals() { return ApprovalsApi(api()); }
    ListPage<ApprovalSummary> list(ApprovalBoxKind box, int page = 1) { return test::await(approvals().list(box, page)); }
    // Every document of a box, page by page.
    std::vector<ApprovalSummary> all(ApprovalBoxKind box) {
        std::vector<ApprovalSummary> out;
        // Stops at the first page that says nothing follows. With 25 documents and 20 to a page,
        // page 1 brings 20 with hasMore set and page 2 brings 5 without it, so two requests go
        // out; a box of 10 ends after one.
        for (int page = 1;; ++page) {
            const ListPage<ApprovalSummary> p = list(box, page);
            out.insert(out.end(), p.items.begin(), p.items.end());
            if (!p.hasMore) return out;
        }
    }
    ApprovalDocument document(const QString& id) { return test::await(approvals().document(id)); }
    const ApprovalSummary& firstTodo() {
        todo = list(ApprovalBoxKind::todo);
        return todo.items.at(0);
    }
    ListPage<ApprovalSummary> todo;
};

TEST_F(ApprovalsApiTest, BoxesArePagedAsAskedAndSeededInEveryState) {
    start();
    const ListPage<ApprovalSummary> first = list(ApprovalBoxKind::todo);
    EXPECT_EQ(first.items.size(), std::size_t(dev::DevApprovals::kPageSize));
    EXPECT_TRUE(first.hasMore);
    // Page 3 lies past the 25 documents: an empty page with no more to come, not an error.
    const ListPage<ApprovalSummary> third = list(ApprovalBoxKind::todo, 3);
    EXPECT_TRUE(third.items.empty());
    EXPECT_FALSE(third.hasMore);
    const auto lists = requestsTo(kList);
    // Counted here because all() below sends more requests to the same path.
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].query, QStringLiteral("box=todo&page=1"));
    EXPECT_EQ(lists[1].query, QStringLiteral("box=todo&page=3"));
    EXPECT_TRUE(lists[1].body.isEmpty());

    // About 25 to do, 10 in each other box; what the rail's count says comes from the same data.
    const std::vector<ApprovalSummary> todoBox = all(ApprovalBoxKind::todo);
    EXPECT_EQ(todoBox.size(), 25u);
    for (const ApprovalSummary& s : todoBox) EXPECT_TRUE(s.myTurn && s.status == S::pending) << s.id.toStdString();
    EXPECT_EQ(all(ApprovalBoxKind::mine).size(), 10u);
    EXPECT_EQ(all(ApprovalBoxKind::cc).size(), 10u);
    EXPECT_EQ(all(ApprovalBoxKind::done).size(), 10u);
    // The counts are read after running badge loads have ended; before that they could still be
    // the old numbers.
    ASSERT_TRUE(badgesSettled());
    EXPECT_EQ(counts().approvals, 25);
    EXPECT_EQ(counts().notices, 5);

    // Every document reads; together they hold lines of 2 to 5 steps in every state with
    // comments, 1 to 7 items with a negative and a zero, given and missing totals, bodies with a
    // table and an intranet picture, and attachments the intranet files serve.
    std::set<S> stepStates, documentStates;
    std::set<std::size_t> lineLengths, itemCounts;
    bool negative = false, zero = false, givenTotal = false, summedTotal = false, comments = false;
    std::size_t attachments = 0;
    std::optional<ApprovalAttachment> sample;
    for (ApprovalBoxKind box : {ApprovalBoxKind::todo, ApprovalBoxKind::mine, ApprovalBoxKind::cc, ApprovalBoxKind::done}) {
        for (const ApprovalSummary& s : all(box)) {
            const ApprovalDocument d = document(s.id);
            // A document read alone must carry the same summary as its row in the box.
            EXPECT_EQ(d.summary, s);
            documentStates.insert(d.summary.status);
            lineLengths.insert(d.line.size());
            itemCounts.insert(d.items.size());
            for (const ApprovalStep& step : d.line) {
                stepStates.insert(step.state);
                comments = comments || step.comment.has_value();
                // Checks both directions at once: an approved or rejected step has a time, a
                // pending or waiting one has none.
                EXPECT_EQ(step.actedAt.has_value(), step.state == S::approved || step.state == S::rejected);
            }
            for (const ApprovalAmountItem& item : d.items) {
                negative = negative || item.amount < 0;
                zero = zero || item.amount == 0;
            }
            (d.summary.total ? givenTotal : summedTotal) = true;
            // Must hold for documents whose summary gives no total too, so the result cannot hang
            // on that field alone.
            EXPECT_TRUE(approvalDocumentTotal(d).has_value());
            EXPECT_TRUE(d.bodyHtml.contains(QStringLiteral("<table>")));
            EXPECT_TRUE(d.bodyHtml.contains(QStringLiteral("src=\"/api/intranet-files/")));
            attachments += d.attachments.size();
            // Overwritten by each document that has attachments; the last one found is downloaded
            // below.
            if (!d.attachments.empty()) sample = d.attachments.front();
        }
    }
    EXPECT_EQ(stepStates, (std::set<S>{S::pending, S::approved, S::rejected, S::waiting}));
    // Waiting is a state of steps here, not of documents: no seeded document has it.
    EXPECT_EQ(documentStates, (std::set<S>{S::pending, S::approved, S::rejected}));
    EXPECT_EQ(lineLengths, (std::set<std::size_t>{2, 3, 4, 5}));
    EXPECT_EQ(itemCounts, (std::set<std::size_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(negative && zero && givenTotal && summedTotal && comments);
    EXPECT_GT(attachments, 20u);
    ASSERT_TRUE(sample);
    // The size the document names must equal the number of bytes the file path serves.
    EXPECT_EQ(intranetFile(sample->id).size(), sample->size);

    // Another user has boxes of their own.
    const ListPage<ApprovalSummary> own = list(ApprovalBoxKind::todo);
    signOut();
    // Without this wait start() could find the old session still in place and return before the
    // new user is in.
    ASSERT_TRUE(waitFor([&] { return !session(); }));
    start(QStringLiteral("u003"));
    EXPECT_NE(list(ApprovalBoxKind::todo).items.front().id, own.items.front().id);
    // Someone else's document is answered with 404, as if it did not exist.
    EXPECT_EQ(apiErrorOf(approvals().document(own.items.front().id)).status(), 404);
}

// Sent raw, the slash would split the id into two segments. Encoded, a/b c becomes a%2Fb%20c and
// stays one segment, also with /approve after it.
TEST_F(ApprovalsApiTest, IdsAreOneEncodedPathSegment) {
    dev::DevApprovalDocument odd;
    odd.id = QStringLiteral("a/b c");
    odd.title = QStringLiteral("이상한 번호");
    odd.draftedAt = QStringLiteral("2024-03-05T10:00:00+09:00");
    dev::DevApprovalStep me;
    me.employeeNo = QStringLiteral("1001");
    me.name = QStringLiteral("김민준");
    me.status = QStringLiteral("pending");
    // A line of a single pending step, so reading it as u001 must give myTurn and one approval can
    // act on it.
    odd.line = {me};
    server.approvals().add(QStringLiteral("u001"), odd);
    start();
    EXPECT_EQ(ApprovalsApi::documentPath(QStringLiteral("a/b c")), QStringLiteral("/api/approvals/a%2Fb%20c"));
    const ApprovalDocument d = document(QStringLiteral("a/b c"));
    EXPECT_EQ(d.summary.id, QStringLiteral("a/b c"));
    EXPECT_TRUE(d.summary.myTurn);
    test::await(approvals().approve(QStringLiteral("a/b c")));
    // The id is written raw because requestsTo() compares the decoded path; encodedPath shows what
    // really went out.
    const auto sent = requestsTo(QStringLiteral("/api/approvals/a/b c/approve"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].encodedPath, QStringLiteral("/api/approvals/a%2Fb%20c/approve"));
    EXPECT_EQ(requestsTo(QStringLiteral("/api/approvals/a/b c")).at(0).encodedPath, QStringLiteral("/api/approvals/a%2Fb%20c"));

    // A number for an id is its digits, in the list and in the path.
    server.injectFault(kList, dev::Fault{.status = 200, .body = R"({"items": [{"id": 42, "draftedAt": "2024-03-05"}]})", .times = 1});
    // This load uses up the injected reply, which has no hasMore; the missing field reads as
    // false.
    const ListPage<ApprovalSummary> page = list(ApprovalBoxKind::mine);
    ASSERT_EQ(page.items.size(), 1u);
    EXPECT_EQ(page.items[0].id, QStringLiteral("42"));
    EXPECT_FALSE(page.hasMore);
    // The id 42 exists in the injected reply alone, so the dev server answers 404. What matters is
    // the path that request took.
    EXPECT_EQ(apiErrorOf(approvals().document(page.items[0].id)).status(), 404);
    EXPECT_EQ(server.requests().back().encodedPath, QStringLiteral("/api/approvals/42"));
}

TEST_F(ApprovalsApiTest, ApproveAndRejectBodiesMoveTheLineAndTheRailCount) {
    start();
    // The lower count arrives by push, so the link must be up before the first approval.
    ASSERT_TRUE(waitOnline());
    ASSERT_TRUE(badgesSettled());
    ASSERT_EQ(counts().approvals, 25);
    const QString id = firstTodo().id;
    const ApprovalDocument before = document(id);

    // A blank comment sends no body at all; a comment goes trimmed.
    test::await(approvals().approve(id, QStringLiteral("  \n ")));
    // documentPath() returns the encoded path while requestsTo() compares decoded ones. The two
    // agree as long as encoding leaves the seeded id unchanged.
    auto sent = requestsTo(ApprovalsApi::documentPath(id) + QStringLiteral("/approve"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, QByteArray("POST"));
    EXPECT_TRUE(sent[0].body.isEmpty());
    EXPECT_TRUE(sent[0].contentType.isEmpty());
    // The server pushed the new count: one fewer to do.
    ASSERT_TRUE(waitFor([&] { return counts().approvals == 24; }));

    const ApprovalDocument after = document(id);
    // The user's own step is the first pending one in the copy from before the approval. The
    // search has no end check and relies on a to-do document having a pending step.
    std::size_t mine = 0;
    while (before.line[mine].state != S::pending) ++mine;
    EXPECT_EQ(after.line[mine].state, S::approved);
    EXPECT_TRUE(after.line[mine].actedAt.has_value());
    EXPECT_EQ(after.line[mine].comment, std::nullopt);
    // An approval passes the turn on. In a line of three with the user at index 1, the step at
    // index 2 becomes pending and the document stays pending; with the user at index 2 nobody is
    // left and the document is approved.
    if (mine + 1 < after.line.size()) {
        EXPECT_EQ(after.line[mine + 1].state, S::pending);
        EXPECT_EQ(after.summary.status, S::pending);
    } else {
        EXPECT_EQ(after.summary.status, S::approved);
    }
    EXPECT_FALSE(after.summary.myTurn);
    // No longer the user's turn: 409, nothing changes.
    EXPECT_EQ(apiErrorOf(approvals().approve(id, QStringLiteral("또"))).status(), 409);
    EXPECT_EQ(apiErrorOf(approvals().reject(id, QStringLiteral("또"))).status(), 409);
    // Comparing the whole document shows that neither refused call left a comment, a time or a
    // state behind.
    EXPECT_EQ(document(id), after);

    // The approved document has left the to-do box, so the first row is now another one.
    const QString second = firstTodo().id;
    test::await(approvals().approve(second, QStringLiteral("  예산 범위 안입니다  ")));
    sent = requestsTo(ApprovalsApi::documentPath(second) + QStringLiteral("/approve"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, QByteArray(R"({"comment":"예산 범위 안입니다"})"));
    // Compares 16 characters, the length of application/json, so a charset after it does not
    // matter.
    EXPECT_EQ(sent[0].contentType.left(16), QByteArray("application/json"));
    const ApprovalDocument approved = document(second);
    const auto acted = std::find_if(approved.line.begin(), approved.line.end(), [](const ApprovalStep& s) {
        return s.comment == QStringLiteral("예산 범위 안입니다");
    });
    EXPECT_NE(acted, approved.line.end());

    // A reason always goes, blank or not; the document ends rejected.
    const QString third = firstTodo().id;
    // A null QString still goes out as an empty comment, unlike approve(), which drops a blank one
    // together with the body.
    test::await(approvals().reject(third, QString()));
    sent = requestsTo(ApprovalsApi::documentPath(third) + QStringLiteral("/reject"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, QByteArray(R"({"comment":""})"));
    EXPECT_EQ(document(third).summary.status, S::rejected);
    // 25 less two approvals and one rejection is 22, and the same three move to the done box: 10 +
    // 3 = 13.
    ASSERT_TRUE(waitFor([&] { return counts().approvals == 22; }));
    EXPECT_EQ(all(ApprovalBoxKind::todo).size(), 22u);
    EXPECT_EQ(all(ApprovalBoxKind::done).size(), 13u);
}

TEST_F(ApprovalsApiTest, TheDraftAddressIsChecked) {
    start();
    EXPECT_EQ(test::await(approvals().draftUrl()), QUrl(QStringLiteral("https://intranet.kesto.example/approval/draft")));
    EXPECT_EQ(requestsTo(QStringLiteral("/api/approvals/draft-url")).size(), 1u);
    server.approvals().setDraftUrl(QJsonObject{{"url", "ftp://intranet.kesto.example/draft"}});
    // The reply itself arrives; its ftp scheme is what gets refused. The error therefore has
    // status 0 instead of an HTTP status, and a code of its own.
    const ApiError refused = apiErrorOf(approvals().draftUrl());
    EXPECT_EQ(refused.status(), 0);
    EXPECT_EQ(refused.code(), QStringLiteral("bad_draft_url"));
}

TEST_F(ApprovalsApiTest, HoldersFollowTheSessionAndReloadWhenInvalidated) {
    start();
    const AsyncProvider<ListPage<ApprovalSummary>> firstPage = approvalPageProvider({ApprovalBoxKind::todo, 1});
    // Each subscription keeps its holder alive; the page's and the document's are dropped by hand
    // at the end.
    std::unique_ptr<Subscription> keepPage, keepDoc, keepDraft;
    const AsyncValue<ListPage<ApprovalSummary>>& page = settled(firstPage, keepPage);
    ASSERT_TRUE(page.hasValue());
    EXPECT_EQ(page.value->items.size(), 20u);
    // Copied out before the reloads below change what the container holds.
    const QString id = page.value->items[0].id;
    const AsyncProvider<ApprovalDocument> doc = approvalDocumentProvider(id);
    ASSERT_TRUE(settled(doc, keepDoc).hasValue());
    EXPECT_EQ(container->read(doc).value->summary.id, id);
    ASSERT_TRUE(settled(draftUrlProvider, keepDraft).hasValue());

    // The whole family again: every watched page; one document alone.
    EXPECT_EQ(requestsTo(kList).size(), 1u);
    // One page is watched, so the list requests go from 1 to 2 while the document's count stays at
    // 1.
    container->invalidateFamily(approvalPageProvider);
    EXPECT_TRUE(container->read(firstPage).isLoading());
    EXPECT_TRUE(container->read(firstPage).value.has_value());  // the last page stays while it loads
    ASSERT_TRUE(waitFor([&] { return container->read(firstPage).hasValue(); }));
    EXPECT_EQ(requestsTo(kList).size(), 2u);
    EXPECT_EQ(requestsTo(ApprovalsApi::documentPath(id)).size(), 1u);
    container->invalidate(doc);
    ASSERT_TRUE(waitFor([&] { return container->read(doc).hasValue(); }));
    EXPECT_EQ(requestsTo(ApprovalsApi::documentPath(id)).size(), 2u);

    // The intranet down: the load's error is the server's, unchanged.
    server.injectFault(kList, dev::Fault::intranetUnavailable());
    container->invalidateFamily(approvalPageProvider);
    ASSERT_TRUE(waitFor([&] { return container->read(firstPage).hasError(); }));
    EXPECT_EQ(apiErrorIn(container->read(firstPage)).code(), QStringLiteral("intranet_unavailable"));
    EXPECT_EQ(apiErrorIn(container->read(firstPage)).status(), 503);
    // Left in place, the fault could also answer the list loads of the next user.
    server.clearFaults();

    // Signed out: loaded again, without a request; signed in as another user: that user's boxes.
    const std::size_t sentBefore = server.requests().size();
    signOut();
    ASSERT_TRUE(waitFor([&] { return !session() && container->read(firstPage).hasError(); }));
    ASSERT_TRUE(waitFor([&] { return container->read(doc).hasError(); }));
    // Starts at the requests logged since the sign-out. The prefix covers lists, single documents
    // and the draft address.
    for (const auto& r : std::vector<dev::RecordedRequest>(server.requests().begin() + std::ptrdiff_t(sentBefore), server.requests().end()))
        EXPECT_FALSE(r.path.startsWith(kList)) << r.path.toStdString();
    // The container and its watchers stay, so the holders load again for the new user without
    // being invalidated.
    start(QStringLiteral("u003"));
    ASSERT_TRUE(waitFor([&] { return container->read(firstPage).hasValue(); }));
    EXPECT_NE(container->read(firstPage).value->items[0].id, id);
    // Waits for the end of loading rather than for a value, as this load is meant to fail.
    ASSERT_TRUE(waitFor([&] { return !container->read(doc).isLoading(); }));
    EXPECT_EQ(apiErrorIn(container->read(doc)).status(), 404);  // not this user's document

    // Nobody watches: the members go and are fetched anew by the next watcher.
    keepPage.reset();
    keepDoc.reset();
    // A view turn passes before exists() is asked, as a holder need not go the moment its last
    // subscription ends.
    test::viewTurn();
    EXPECT_FALSE(container->exists(firstPage));
    EXPECT_FALSE(container->exists(doc));
}

}  // namespace
}  // namespace kesto::test

// The notice calls, holders and seen mark against the dev server: the requests it recorded, the
// seeded notices, the rail's notices count after the mark (and a late count answer that cannot
// bring it back), and the holders following the session.

#include <QPointer>
#include <set>

#include "approvals/intranet_fixture.h"
#include "intranet_routes.h"
#include "notice_routes.h"
#include "notices/notices_api.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;

// requestsTo and requestCount match the whole path, not a prefix: the requests for categories,
// details and the mark are not counted under this one. The totals in the tests below rely on that.
const QString kNotices = QStringLiteral("/api/notices");
const QString kSeen = QStringLiteral("/api/notices/seen");
const QString kBadges = QStringLiteral("/api/intranet/badges");

// The helpers wait for each coroutine to finish, so the tests read as plain steps. markSeen hands
// over a QPointer, which turns null when the view is destroyed; that is how the mark can notice
// that its view has gone.
class NoticesApiTest : public IntranetSessionTest {
protected:
    NoticesApi notices() { return NoticesApi(api()); }
    ListPage<Notice> page(std::optional<QString> category, int n = 1) { return test::await(notices().page(std::move(category), n)); }
    void markSeen(QObject* view) { test::await(markNoticesSeen(*container, QPointer<QObject>(view))); }
};

TEST_F(NoticesApiTest, RequestsCarryOnlyWhatIsChosen) {
    // The id holds a slash and a space and the category an ampersand and an equals sign,
    // characters that would change the address if they were sent unencoded.
    dev::DevNotice odd;
    odd.id = QStringLiteral("a/b c");
    odd.categoryId = QStringLiteral("a&b=c");
    odd.title = QStringLiteral("이상한 번호");
    odd.postedAt = QDateTime::currentDateTimeUtc();
    server.notices().add(odd);
    start();
    const ListPage<Notice> all = page(std::nullopt);
    EXPECT_EQ(all.items.size(), std::size_t(dev::DevNotices::kPageSize));
    EXPECT_TRUE(all.hasMore);
    // The added notice makes 46, and with 20 to a page the third page holds the remaining 6.
    EXPECT_EQ(page(std::nullopt, 3).items.size(), 6u);  // 46 notices
    EXPECT_FALSE(page(std::nullopt, 3).hasMore);
    const ListPage<Notice> hr = page(QStringLiteral("hr"), 1);
    EXPECT_EQ(hr.items.size(), 15u);
    EXPECT_EQ(page(QStringLiteral("a&b=c")).items.size(), 1u);
    // Each call of page sends its own request, so the five calls above leave five records. Page 3
    // was asked for twice, which makes sent[2] a repeat of sent[1].
    const auto sent = requestsTo(kNotices);
    ASSERT_EQ(sent.size(), 5u);
    // All notices: no `category` key at all, not an empty one.
    EXPECT_EQ(sent[0].query, QStringLiteral("page=1"));
    EXPECT_EQ(sent[1].query, QStringLiteral("page=3"));
    EXPECT_EQ(sent[3].query, QStringLiteral("category=hr&page=1"));
    // Left as they are, the & would end the value and start another parameter. Encoded, "a&b=c"
    // arrives as one category and finds its single notice.
    EXPECT_EQ(sent[4].query, QStringLiteral("category=a%26b%3Dc&page=1"));

    const std::vector<NoticeCategory> categories = test::await(notices().categories());
    EXPECT_EQ(categories, (std::vector<NoticeCategory>{{"general", "일반"}, {"hr", "인사"}, {"event", "행사"}}));

    const NoticeDetail detail = test::await(notices().detail(QStringLiteral("a/b c")));
    EXPECT_EQ(detail.notice.title, QStringLiteral("이상한 번호"));
    // The record is looked up by the decoded path, but the check reads the path as it was sent.
    // The slash must travel as %2F, or the id would become two segments.
    EXPECT_EQ(requestsTo(QStringLiteral("/api/notices/a/b c")).at(0).encodedPath, QStringLiteral("/api/notices/a%2Fb%20c"));

    // The mark carries nothing but its address, so neither a body nor a content type may be sent.
    test::await(notices().markSeen());
    const auto seen = requestsTo(kSeen);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, QByteArray("POST"));
    EXPECT_TRUE(seen[0].body.isEmpty());
    EXPECT_TRUE(seen[0].contentType.isEmpty());
}

TEST_F(NoticesApiTest, SeededNoticesAreNewUntilSeen) {
    start();
    std::vector<Notice> every;
    // The loop follows hasMore and not a fixed number of pages: 20, 20 and 5 make the 45 seeded
    // notices. It ends only if the server clears the flag on the last page.
    for (int n = 1;; ++n) {
        const ListPage<Notice> p = page(std::nullopt, n);
        every.insert(every.end(), p.items.begin(), p.items.end());
        if (!p.hasMore) break;
    }
    ASSERT_EQ(every.size(), 45u);
    // The comparison is strict, so notices posted at the same instant may stand in either order.
    EXPECT_TRUE(std::is_sorted(every.begin(), every.end(), [](const Notice& a, const Notice& b) { return a.postedAt > b.postedAt; }));
    EXPECT_EQ(std::count_if(every.begin(), every.end(), [](const Notice& n) { return n.isNew; }), 5);
    int pictures = 0, files = 0;
    for (const Notice& n : every) {
        const NoticeDetail d = test::await(notices().detail(n.id));
        // The list row and the detail must describe the same notice in every field, including
        // isNew. Reading a detail therefore does not mark the notice as seen.
        EXPECT_EQ(d.notice, n);
        // This counts notices with a picture, not pictures: a body with several still adds one.
        pictures += d.bodyHtml.contains(QStringLiteral("src=\"/api/intranet-files/")) ? 1 : 0;
        files += int(d.attachments.size());
        for (const ApprovalAttachment& a : d.attachments) {
            // The size given in the detail must equal the number of bytes the file really has.
            EXPECT_EQ(intranetFile(a.id).size(), a.size);
        }
    }
    // Without these two checks the loop would also pass on seeds that hold no pictures or files,
    // having tested nothing about them.
    EXPECT_GT(pictures, 0);
    EXPECT_GT(files, 0);
    // The count comes from a separate request, so it is read only after that request has settled.
    ASSERT_TRUE(badgesSettled());
    EXPECT_EQ(counts().notices, 5);

    // The mark clears the rail's count at once, and the server counts none from then on.
    QObject view;
    markSeen(&view);
    EXPECT_EQ(counts().notices, 0);
    // The mark changes the notices count alone; the approvals beside it keep their 25.
    EXPECT_EQ(counts().approvals, 25);
    for (const Notice& n : page(std::nullopt).items) EXPECT_FALSE(n.isNew) << n.id.toStdString();
    // The first zero was set on this side. Fetching again shows that the server counts zero as
    // well, and the last check that the refresh sent no second mark.
    badges().refresh();
    ASSERT_TRUE(badgesSettled());
    EXPECT_EQ(counts().notices, 0);
    EXPECT_EQ(server.requestCount(kSeen), 1);
}

TEST_F(NoticesApiTest, ACountAnswerStartedBeforeTheMarkCannotBringTheCountBack) {
    start();
    ASSERT_TRUE(badgesSettled());
    ASSERT_EQ(counts().notices, 5);
    // The server reads its count now (5) and answers late, after the mark.
    server.injectFault(kBadges, dev::Fault::slow(400ms));
    badges().refresh();
    // The first request came with the start, so a count of 2 means the slow one has reached the
    // server. Marking before that could let the server count zero, and the late answer would then
    // prove nothing.
    ASSERT_TRUE(waitFor([&] { return server.requestCount(kBadges) == 2; }));
    QObject view;
    markSeen(&view);
    EXPECT_EQ(counts().notices, 0);
    ASSERT_TRUE(badgesSettled());
    // The wait is longer than the 400 ms delay, so the old answer with its 5 has had time to
    // arrive before the count is read again.
    test::pump(450ms);
    EXPECT_EQ(counts().notices, 0);
    EXPECT_EQ(counts().approvals, 25);
}

TEST_F(NoticesApiTest, WithoutSessionViewOrSuccessTheCountStays) {
    // The container is made without signing in, which gives the first mark a working container but
    // no session.
    makeContainer();
    captureLog();
    // No session: nothing is sent.
    QObject view;
    markSeen(&view);
    EXPECT_EQ(server.requestCount(kSeen), 0);

    start();
    ASSERT_TRUE(badgesSettled());
    // The view went while the mark was out: the server knows, the rail keeps its count.
    server.injectFault(kSeen, dev::Fault::slow(200ms));
    auto gone = std::make_unique<QObject>();
    // The mark is started but not awaited, so the view can be destroyed between the request and
    // its answer. Waiting for the request first makes sure the mark was really sent, and reset
    // then turns the QPointer null.
    auto running = markNoticesSeen(*container, QPointer<QObject>(gone.get()));
    ASSERT_TRUE(waitFor([&] { return server.requestCount(kSeen) == 1; }));
    gone.reset();
    test::await(std::move(running));
    EXPECT_EQ(counts().notices, 5);

    // A failure is only logged, once, and not tried again.
    server.clearFaults();
    // The slow fault from the step before is cleared first, so that only the intranet error
    // applies to this request.
    server.injectFault(kSeen, dev::Fault::intranetUnavailable());
    logLines.clear();
    markSeen(&view);
    // A retry would need a moment to show up, so the event loop runs on before the requests are
    // counted. The 2 are the mark whose view went and this failed one; the mark without a session
    // sent none.
    test::pump(100ms);
    EXPECT_EQ(counts().notices, 5);
    EXPECT_EQ(server.requestCount(kSeen), 2);
    EXPECT_EQ(logLines.filter(QStringLiteral("공지 확인을 보내지 못했습니다: ")).size(), 1) << logLines.join("\n").toStdString();
    EXPECT_TRUE(logLines.join("\n").contains(QStringLiteral("intranet_unavailable")));
}

TEST_F(NoticesApiTest, HoldersFollowTheSession) {
    start();
    // The subscriptions live to the end of the test and keep the holders in use. That is why they
    // load again by themselves after the invalidation and after the new sign-in.
    std::unique_ptr<Subscription> keepAll, keepHr, keepCategories, keepDetail;
    const AsyncProvider<ListPage<Notice>> all = noticesProvider({std::nullopt, 1});
    const AsyncProvider<ListPage<Notice>> hr = noticesProvider({QStringLiteral("hr"), 1});
    ASSERT_TRUE(settled(all, keepAll).hasValue());
    ASSERT_TRUE(settled(hr, keepHr).hasValue());
    // The category is part of the key, so the two lists are held apart and neither replaces the
    // other.
    EXPECT_NE(all.key(), hr.key());
    EXPECT_EQ(container->read(all).value->items.size(), 20u);
    EXPECT_EQ(container->read(hr).value->items.size(), 15u);
    // All five new notices are on the first page, since the list runs from the newest.
    EXPECT_EQ(std::count_if(container->read(all).value->items.begin(), container->read(all).value->items.end(),
                            [](const Notice& n) { return n.isNew; }),
              5);
    ASSERT_TRUE(settled(noticeCategoriesProvider, keepCategories).hasValue());
    EXPECT_EQ(container->read(noticeCategoriesProvider).value->size(), 3u);
    const QString first = container->read(all).value->items[0].id;
    const AsyncProvider<NoticeDetail> detail = noticeDetailProvider(first);
    ASSERT_TRUE(settled(detail, keepDetail).hasValue());
    EXPECT_EQ(container->read(detail).value->notice.id, first);

    // After the mark a retry shows them seen.
    QObject view;
    markSeen(&view);
    // Invalidating the family reloads each page in use, whatever its category. Two requests before
    // and two after make the 4 counted below.
    container->invalidateFamily(noticesProvider);
    ASSERT_TRUE(waitFor([&] { return container->read(all).hasValue() && container->read(hr).hasValue(); }));
    for (const Notice& n : container->read(all).value->items) EXPECT_FALSE(n.isNew);
    EXPECT_EQ(requestsTo(kNotices).size(), 4u);

    // The intranet down: the server's error, unchanged.
    server.injectFault(QStringLiteral("/api/notices/categories"), dev::Fault::intranetUnavailable());
    container->invalidate(noticeCategoriesProvider);
    ASSERT_TRUE(waitFor([&] { return container->read(noticeCategoriesProvider).hasError(); }));
    // The holder passes on the server's own code, so a view can tell this error from others.
    EXPECT_EQ(apiErrorIn(container->read(noticeCategoriesProvider)).code(), QStringLiteral("intranet_unavailable"));
    server.clearFaults();

    // Signed out: nothing of the user is fetched; signed in again: loaded anew.
    signOut();
    // Signing out must also replace values already loaded with an error, or the next user could
    // see the last one's notices.
    ASSERT_TRUE(waitFor([&] { return !session() && container->read(all).hasError() && container->read(detail).hasError(); }));
    // The count is taken after the sign-out has settled, so the difference below holds only what
    // the new session asked for.
    const int before = int(requestsTo(kNotices).size());
    start(QStringLiteral("u002"));
    ASSERT_TRUE(waitFor([&] { return container->read(all).hasValue() && container->read(noticeCategoriesProvider).hasValue(); }));
    EXPECT_EQ(int(requestsTo(kNotices).size()), before + 2);  // both pages
    EXPECT_EQ(std::count_if(container->read(all).value->items.begin(), container->read(all).value->items.end(),
                            [](const Notice& n) { return n.isNew; }),
              5);  // another user has seen nothing yet
}

}  // namespace
}  // namespace kesto::test

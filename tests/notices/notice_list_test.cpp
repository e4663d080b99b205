// The notices list against the dev server: one seen mark a visit and only from all notices, the
// new marks kept for the visit, the title filter over fetched pages, a chip starting at one page,
// and one notice's page.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLayout>

#include "approvals/intranet_fixture.h"
#include "ui/page_forms.h"
#include "files/intranet_views.h"
#include "notice_routes.h"
#include "notices/notice_views.h"
#include "notices/notices_api.h"
#include "support/coro_test.h"
#include "ui/text_block.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;

// The tests open a notice list or section page on a signed-in container and check its state, its
// rows and the requests that reached the dev server. Posts to this path are the measure of a visit
// being marked as seen. Fetched pages live in the container and outlast a widget, while the seen
// flag, page count and filter belong to one list, so a fresh list stands for a new visit. Results
// arrive later, so most checks poll, running viewTurn() to bring the widgets up to date.
const QString kSeen = QStringLiteral("/api/notices/seen");

class NoticeListTest : public IntranetSessionTest {
protected:
    // The list works on the fixture's container, so it has to go before the base class takes that
    // down.
    void TearDown() override {
        list.reset();
        IntranetSessionTest::TearDown();
    }
    // Calling it again replaces the list but keeps the container, which is what makes a second
    // visit in the same session.
    NoticeList& open() {
        list = std::make_unique<NoticeList>(*container, std::nullopt, false, true);
        list->resize(320, 700);
        list->show();
        viewTurn();
        return *list;
    }
    // The view is turned inside the poll, because data that has arrived does not show in the
    // widget's state until the view has caught up.
    bool shows(const QString& state) {
        return waitFor([&] {
            viewTurn();
            return list->shownState() == state;
        });
    }
    // Returns null when the notice has no row. The position is looked up on each call, since
    // loading and filtering move rows.
    const NoticeListRow* row(const QString& id) {
        const int at = list->list()->rowOf(QStringLiteral("notice-item-") + id);
        return at < 0 ? nullptr : list->list()->rows()->row(at);
    }
    // Counts from the start of the test, not from the latest open(), so a second visit is expected
    // to bring it to 2.
    std::size_t seenPosts() { return requestsTo(kSeen).size(); }
    std::unique_ptr<NoticeList> list;
};

TEST_F(NoticeListTest, OneSeenMarkAVisitOnceThePageArrivedAndNoneFromACategory) {
    start();
    open();
    ASSERT_TRUE(shows(QStringLiteral("list")));
    ASSERT_TRUE(waitFor([&] { return seenPosts() == 1; }));
    EXPECT_TRUE(list->state().seenSent);
    // Other categories, the next page and a reload send nothing more.
    list->chooseCategory(QStringLiteral("hr"));
    ASSERT_TRUE(shows(QStringLiteral("list")));
    list->chooseCategory(std::nullopt);
    ASSERT_TRUE(waitFor([&] {
        viewTurn();
        return list->list()->rowOf(QStringLiteral("notice-more")) >= 0;
    }));
    // The row for more is activated by its position, as a click would do. n25 showing up proves
    // that the second page arrived.
    list->activate(list->list()->rowOf(QStringLiteral("notice-more")));
    ASSERT_TRUE(waitFor([&] {
        viewTurn();
        return list->list()->rowOf(QStringLiteral("notice-item-n25")) >= 0;
    }));
    container->invalidateFamily(noticesProvider);
    // A request that must not happen cannot be waited for, so this gives a wrong one time to reach
    // the server before the count.
    test::pump(100ms);
    EXPECT_EQ(seenPosts(), 1u);
    // A new visit marks again.
    open();
    ASSERT_TRUE(waitFor([&] { return seenPosts() == 2; }));
}

TEST_F(NoticeListTest, TheSectionPagesHiddenPhoneListSendsNoMarkOfItsOwn) {
    start();
    // Wide: the frame's list column marks; the section page's phone list is kept hidden.
    open();
    // Shares the container with the open list, so both see the same notices. A total of one post
    // means that just one of the two marked the visit.
    auto wide = std::make_unique<NoticesSectionPage>(*container);
    wide->resize(1000, 700);
    wide->show();
    ASSERT_TRUE(waitFor([&] { return seenPosts() == 1; }));
    ASSERT_TRUE(waitFor([&] {
        viewTurn();
        return wide->list()->shownState() == QLatin1String("list");
    }));
    test::pump(100ms);
    EXPECT_FALSE(wide->forms()->showsPhone());
    // The total alone could not tell which list sent the mark; this shows that it was not the
    // hidden one.
    EXPECT_FALSE(wide->list()->state().seenSent);
    EXPECT_EQ(seenPosts(), 1u);
    // On a phone the section page's list is the one on show, and it marks.
    list.reset();
    wide.reset();
    auto phone = std::make_unique<NoticesSectionPage>(*container);
    phone->resize(390, 700);
    phone->show();
    ASSERT_TRUE(waitFor([&] { return seenPosts() == 2; }));
    EXPECT_TRUE(phone->forms()->showsPhone());
    EXPECT_TRUE(phone->list()->state().seenSent);
}

TEST_F(NoticeListTest, ACategoryChosenBeforeThePageSendsNothingUntilBackOnAll) {
    start();
    // Holds back the answer for all notices long enough for the chip to change before the page
    // arrives.
    server.injectFault(QStringLiteral("/api/notices"), dev::Fault::slow(300ms));
    open();
    list->chooseCategory(QStringLiteral("hr"));
    server.clearFaults();
    ASSERT_TRUE(shows(QStringLiteral("list")));
    // Both first pages were asked for; the one of all notices was let go when the chip changed.
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/api/notices")).size() >= 2; }));
    viewTurn();
    // Category rows are on show by now, yet they do not count as having seen all notices. Going
    // back to all below is what sends the mark.
    EXPECT_EQ(seenPosts(), 0u);
    EXPECT_FALSE(list->state().seenSent);
    list->chooseCategory(std::nullopt);
    ASSERT_TRUE(waitFor([&] { return seenPosts() == 1; }));
}

TEST_F(NoticeListTest, ANewNoticeKeepsItsMarkAfterAReloadSaysSeen) {
    start();
    open();
    ASSERT_TRUE(shows(QStringLiteral("list")));
    ASSERT_NE(row(QStringLiteral("n01")), nullptr);
    EXPECT_TRUE(row(QStringLiteral("n01"))->unread);
    // n10 is not new to begin with, so the mark on n01 comes from the data and is not put on all
    // rows.
    EXPECT_FALSE(row(QStringLiteral("n10"))->unread);
    ASSERT_TRUE(waitFor([&] { return seenPosts() == 1; }));
    // Lets the server finish with the mark before the reload, whose answer should no longer call
    // the notice new.
    test::pump(50ms);
    container->invalidateFamily(noticesProvider);
    // Waits on the provider's data and not on the row, because the row is meant to stay as it was.
    // Loading is ruled out too, so the value read is that of a finished reload.
    ASSERT_TRUE(waitFor([&] {
        viewTurn();
        const AsyncValue<ListPage<Notice>>& p = container->read(noticesProvider(NoticePageKey{std::nullopt, 1}));
        return !p.isLoading() && p.value && !p.value->items.front().isNew;
    }));
    viewTurn();
    EXPECT_TRUE(row(QStringLiteral("n01"))->unread);
}

TEST_F(NoticeListTest, TheFilterSearchesFetchedTitlesOnlyAndAChipStartsAtOnePage) {
    dev::DevNotice own;
    own.id = QStringLiteral("own");
    own.categoryId = QStringLiteral("general");
    own.title = QStringLiteral("Quarterly REPORT");
    own.department = QStringLiteral("부서전용");
    // Posted now, so that it is among the newest notices and can be found without loading further
    // pages.
    own.postedAt = QDateTime::currentDateTimeUtc();
    server.notices().add(own);
    start();
    open();
    ASSERT_TRUE(shows(QStringLiteral("list")));
    // Blanks around the words are trimmed and case is ignored, so this matches "Quarterly REPORT".
    list->setFilter(QStringLiteral(" report "));
    viewTurn();
    EXPECT_EQ(list->shown().notices.size(), 1u);
    // The word stands in the notice's department but in no title, so a filter that looked at
    // departments would find a row here.
    list->setFilter(QStringLiteral("부서전용"));  // a department only
    viewTurn();
    EXPECT_TRUE(list->shown().notices.empty());
    EXPECT_TRUE(list->shown().notFetchedNote);  // more pages are left
    EXPECT_GE(list->list()->rowOf(QStringLiteral("notice-not-fetched")), 0);
    EXPECT_GE(list->list()->rowOf(QStringLiteral("notice-more")), 0);
    // Two more pages on top of the first make the three expected below. Each load has to end
    // before the row for more is activated again.
    for (int i = 0; i < 2; ++i) {
        list->activate(list->list()->rowOf(QStringLiteral("notice-more")));
        ASSERT_TRUE(waitFor([&] {
            viewTurn();
            return list->shown().footer != NoticeFooter::loading;
        }));
    }
    EXPECT_EQ(list->state().pageCount, 3);
    EXPECT_TRUE(shows(QStringLiteral("no-match")));  // every page fetched
    // The chip takes the page count from 3 back to 1 but leaves the filter text in place.
    list->chooseCategory(QStringLiteral("event"));
    EXPECT_EQ(list->state().pageCount, 1);
    EXPECT_EQ(list->state().filterText, QStringLiteral("부서전용"));
}

TEST_F(NoticeListTest, TheFirstPageFailedShowsTheIntranetErrorAndItsRetryLoads) {
    start();
    // Injected before the list opens, so its very first page fails and there are no rows to fall
    // back on.
    server.injectFault(QStringLiteral("/api/notices"), dev::Fault::intranetUnavailable());
    open();
    ASSERT_TRUE(shows(QStringLiteral("error")));
    auto* error = list->findChild<IntranetErrorView*>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), QStringLiteral("사내 인트라넷에 연결할 수 없습니다"));
    // The fault has to be gone before the click, or the retry would meet it again.
    server.clearFaults();
    error->findChild<QAbstractButton*>()->click();
    ASSERT_TRUE(shows(QStringLiteral("list")));
}

TEST_F(NoticeListTest, ANoticesPageShowsItsDateAndFilesAndNoFallbackDepartment) {
    // The department is left unset on purpose. The exact comparison of the meta text below then
    // fails if any word is put in its place next to the date.
    dev::DevNotice own;
    own.id = QStringLiteral("plain");
    own.title = QStringLiteral("부서 없는 공지");
    // 10:00 at +09:00 is 01:00 UTC on the same day, so the expected date holds in both zones.
    own.postedAt = QDateTime::fromString(QStringLiteral("2023-12-25T10:00:00+09:00"), Qt::ISODate);
    own.bodyHtml = QStringLiteral("<p>본문입니다</p><ul><li>하나</li></ul>");
    own.attachments.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("f1")}, {QStringLiteral("name"), QStringLiteral("a.pdf")},
                                       {QStringLiteral("size"), 10}});
    own.attachments.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("f2")}, {QStringLiteral("name"), QStringLiteral("b.pdf")},
                                       {QStringLiteral("size"), 20}});
    server.notices().add(own);
    start();
    NoticeView view(*container, QStringLiteral("plain"));
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(waitFor([&] {
        viewTurn();
        return view.shownState() == QLatin1String("notice");
    }));
    auto* meta = view.findChild<TextBlock*>(QStringLiteral("notice-detail-meta"));
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->text(), QStringLiteral("2023년 12월 25일"));
    // The notice state comes before the body has its final height, so the size is polled
    // separately. The body is looked up anew each time, as it may not exist on the first tries.
    ASSERT_TRUE(waitFor([&] {
        viewTurn();
        auto* body = view.findChild<IntranetDocumentBody*>();
        return body && body->height() > 20;  // the body takes the room its text needs
    }));
    auto* files = view.findChild<IntranetAttachmentList*>();
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->attachments().size(), 2u);
}

}  // namespace
}  // namespace kesto::test

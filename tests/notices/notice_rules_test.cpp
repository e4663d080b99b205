// The notices' dates in Korean time whatever the machine's zone (this suite runs in New York's),
// the row and page meta lines, the location's notice, and the list's body and footer by the
// states of its pages.

#include <gtest/gtest.h>

#include "notices/notice_rules.h"
#include "support/qt_printers.h"

namespace kesto {
namespace {

// The offset or Z in the text fixes the instant, so the inputs mean the same moment in whatever
// zone the suite runs. Latin-1 is enough because ISO dates are plain ASCII.
QDateTime at(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate); }

TEST(NoticeDatesTest, TheYearIsKoreasEvenInAnotherZone) {
    // The year is printed only when the posted date and now fall in different Korean years. In the
    // fourth case now is 15:10 UTC on 31 December 2024, so both dates share a year in UTC and in
    // New York, and only Korean time gives "2024.12.31". In the last case a UTC reading would show
    // December instead of "1.1".
    const struct {
        const char *posted, *now, *list, *detail;
    } cases[] = {
        {"2024-03-05T10:00:00+09:00", "2024-11-01T09:00:00+09:00", "3.5", "3월 5일"},
        {"2023-12-25T10:00:00+09:00", "2024-01-02T09:00:00+09:00", "2023.12.25", "2023년 12월 25일"},
        // 31 December 23:30 in Seoul is still that year there (14:30 UTC, 09:30 in New York).
        {"2024-12-31T23:30:00+09:00", "2024-12-31T23:50:00+09:00", "12.31", "12월 31일"},
        {"2024-12-31T23:30:00+09:00", "2025-01-01T00:10:00+09:00", "2024.12.31", "2024년 12월 31일"},
        // 1 January 00:30 in Seoul is 31 December in UTC: the new year.
        {"2025-01-01T00:30:00+09:00", "2025-03-01T12:00:00Z", "1.1", "1월 1일"},
    };
    // Passing now as an argument keeps the expected texts from changing with the real clock.
    for (const auto& c : cases) {
        EXPECT_EQ(formatNoticeListDate(at(c.posted), at(c.now)), QString::fromUtf8(c.list)) << c.posted;
        EXPECT_EQ(formatNoticeDetailDate(at(c.posted), at(c.now)), QString::fromUtf8(c.detail)) << c.posted;
    }
}

TEST(NoticeDatesTest, MetaLinesWithAndWithoutADepartment) {
    // The department is left empty for the first pair of checks. The list line then puts "공지" in
    // its place, while the detail line drops the separator too and shows the date alone.
    Notice n;
    n.postedAt = at("2024-03-05T10:00:00+09:00");
    const QDateTime now = at("2024-06-01T10:00:00+09:00");
    EXPECT_EQ(noticeListMeta(n, now), QStringLiteral("공지 · 3.5"));
    EXPECT_EQ(noticeDetailMeta(n, now), QStringLiteral("3월 5일"));
    n.department = QStringLiteral("인사팀");
    EXPECT_EQ(noticeListMeta(n, now), QStringLiteral("인사팀 · 3.5"));
    EXPECT_EQ(noticeDetailMeta(n, now), QStringLiteral("인사팀 · 3월 5일"));
}

TEST(NoticeLocationTest, OnlyOneEncodedSegmentUnderNotices) {
    EXPECT_EQ(noticeIdOfLocation(QStringLiteral("/notices/n01")), QStringLiteral("n01"));
    // The query is cut off and the segment is decoded only after the path is split. Decoding first
    // would turn %2F into a separator, and "a/b c" would look like two segments.
    EXPECT_EQ(noticeIdOfLocation(QStringLiteral("/notices/a%2Fb%20c?x=1")), QStringLiteral("a/b c"));
    EXPECT_EQ(noticeIdOfLocation(QStringLiteral("/notices")), std::nullopt);
    // A trailing slash leaves an empty segment, which counts as no notice and not as a notice with
    // an empty id.
    EXPECT_EQ(noticeIdOfLocation(QStringLiteral("/notices/")), std::nullopt);
    EXPECT_EQ(noticeIdOfLocation(QStringLiteral("/mail/n01")), std::nullopt);
}

// postedAt keeps its default, since the list cases using this helper check titles, departments and
// counts, not dates. The id must stay ASCII because it is read as Latin-1, while the title and
// department are read as UTF-8.
Notice notice(const char* id, const char* title, const char* department = "") {
    Notice n;
    n.id = QString::fromLatin1(id);
    n.title = QString::fromUtf8(title);
    n.department = QString::fromUtf8(department);
    return n;
}

// Only the value is set, so loading and failed keep their defaults and the page counts as fetched.
NoticePageStatus loaded(std::vector<Notice> items, bool hasMore) {
    NoticePageStatus s;
    s.value = ListPage<Notice>{std::move(items), hasMore};
    return s;
}

TEST(NoticeListRulesTest, BodyFooterAndTheTitleOnlyFilter) {
    NoticePageStatus failed;
    failed.failed = true;
    // A retry keeps the earlier failure and adds loading. The table expects busy for this state,
    // so loading has to win over failed.
    NoticePageStatus retrying = failed;
    retrying.loading = true;
    NoticePageStatus loading;
    loading.loading = true;
    // The word "report" stands in the title of a but in the department of b. The filter "  report
    // " must therefore keep one notice: it is trimmed, case is ignored and the department is not
    // searched.
    const NoticePageStatus first = loaded({notice("a", "Quarterly REPORT", "재무팀"), notice("b", "휴가 안내", "Report팀")}, true);
    const NoticePageStatus last = loaded({notice("c", "행사 안내")}, false);
    // When a filter keeps nothing, the result depends on the last page. With hasMore true the body
    // stays a list with the more footer and the note, because a match may still be on a page not
    // fetched. With hasMore false it becomes noMatch. The footer also follows the last page:
    // loading, retry after a failure, or more.
    const struct {
        const char* name;
        std::vector<NoticePageStatus> pages;
        const char* filter;
        NoticeListBody body;
        NoticeFooter footer;
        std::size_t kept;
        bool note;
    } cases[] = {
        {"first failed", {failed}, "", NoticeListBody::error, NoticeFooter::none, 0, false},
        {"first failed, loading again", {retrying}, "", NoticeListBody::busy, NoticeFooter::none, 0, false},
        {"first loading", {loading}, "", NoticeListBody::busy, NoticeFooter::none, 0, false},
        {"no notices", {loaded({}, false)}, "", NoticeListBody::empty, NoticeFooter::none, 0, false},
        {"more to fetch", {first}, "", NoticeListBody::list, NoticeFooter::more, 2, false},
        {"the next page loading", {first, loading}, "", NoticeListBody::list, NoticeFooter::loading, 2, false},
        {"the next page failed", {first, failed}, "", NoticeListBody::list, NoticeFooter::retry, 2, false},
        {"latin case ignored", {first, last}, "  report ", NoticeListBody::list, NoticeFooter::none, 1, false},
        {"a department never matches", {first, last}, "재무", NoticeListBody::noMatch, NoticeFooter::none, 0, false},
        {"not in fetched pages", {first}, "없는 말", NoticeListBody::list, NoticeFooter::more, 0, true},
        {"nothing left to fetch", {first, last}, "없는 말", NoticeListBody::noMatch, NoticeFooter::none, 0, false},
    };
    for (const auto& c : cases) {
        // The trace names the row in each failure below, as the four checks alone would not tell
        // which case broke.
        SCOPED_TRACE(c.name);
        const NoticeListComposition v = composeNoticeList(c.pages, QString::fromUtf8(c.filter));
        EXPECT_EQ(v.body, c.body);
        EXPECT_EQ(v.footer, c.footer);
        EXPECT_EQ(v.notices.size(), c.kept);
        EXPECT_EQ(v.notFetchedNote, c.note);
    }
}

}  // namespace
}  // namespace kesto

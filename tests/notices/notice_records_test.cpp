// The notice records' readers: ids as text, defaults, and a value of the wrong type failing the
// whole page, detail or category list.

#include <gtest/gtest.h>

#include "notices/notice_records.h"
#include "support/qt_printers.h"

namespace kesto {
namespace {

// QByteArray takes the bytes up to the terminating zero, so the Korean text in the raw literals
// reaches the parser as the UTF-8 it was written in.
Json parsed(const char* text) { return json::parse(QByteArray(text)); }

TEST(NoticeRecordsTest, NoticesReadWithTheirDefaults) {
    // The id arrives as the number 42 and is kept as the text "42".
    const Notice n = Notice::fromJson(
        parsed(R"({"id": 42, "title": "보안 교육", "department": "인사팀", "postedAt": "2024-03-05T09:00:00+09:00", "isNew": true})"));
    // 09:00 at +09:00 is midnight UTC of the same day, so the expected value states the instant in
    // UTC and does not depend on the machine's zone.
    EXPECT_EQ(n, (Notice{"42", "보안 교육", "인사팀", QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC), true}));
    // The id key is absent here and a null in the next read, and both end up as the text "null".
    // The date has no dashes, time or zone: it is read as midnight in Korea, which is 15:00 UTC on
    // 4 March.
    const Notice bare = Notice::fromJson(parsed(R"({"postedAt": "20240305", "title": null, "department": null, "isNew": null})"));
    EXPECT_EQ(bare, (Notice{"null", "", "", QDateTime(QDate(2024, 3, 4), QTime(15, 0), Qt::UTC), false}));
    EXPECT_EQ(Notice::fromJson(parsed(R"({"id": null, "postedAt": "2024-03-05"})")).id, QStringLiteral("null"));

    const ListPage<Notice> page = readNoticePage(parsed(R"({"items": [{"id": "n1", "postedAt": "2024-03-05"}]})"));
    ASSERT_EQ(page.items.size(), 1u);
    EXPECT_FALSE(page.hasMore);
    // Both keys may be missing: an empty object reads as a page without items and with nothing
    // more to fetch.
    EXPECT_EQ(readNoticePage(parsed("{}")), ListPage<Notice>{});

    // The first attachment covers the defaults and conversions: the number 3 becomes "3", a
    // missing name becomes "파일" and the size 10.5 becomes 10.
    const NoticeDetail d = NoticeDetail::fromJson(parsed(R"({"id": "n1", "postedAt": "2024-03-05", "bodyHtml": "<p>안내</p>",
        "attachments": [{"id": 3, "size": 10.5}, {"id": "f", "name": "안내문.pdf", "size": 584}]})"));
    EXPECT_EQ(d.notice.id, QStringLiteral("n1"));
    EXPECT_EQ(d.bodyHtml, QStringLiteral("<p>안내</p>"));
    EXPECT_EQ(d.attachments, (std::vector<ApprovalAttachment>{{"3", "파일", 10}, {"f", "안내문.pdf", 584}}));
    // A missing key and an explicit null must give the same empty result. The body is streamed
    // into each failure, because the loop has no other sign of which input was being read.
    for (const char* body : {R"({"postedAt": "2024-03-05"})", R"({"postedAt": "2024-03-05", "attachments": null, "bodyHtml": null})"}) {
        const NoticeDetail empty = NoticeDetail::fromJson(parsed(body));
        EXPECT_TRUE(empty.attachments.empty()) << body;
        EXPECT_TRUE(empty.bodyHtml.isEmpty()) << body;
    }

    // Only the list itself is required: an entry without a name gets an empty one, and an entry
    // without an id gets "null".
    EXPECT_EQ(readNoticeCategories(parsed(R"([{"id": "hr", "name": "인사"}, {"id": 2}, {"name": null}])")),
              (std::vector<NoticeCategory>{{"hr", "인사"}, {"2", ""}, {"null", ""}}));
    EXPECT_TRUE(readNoticeCategories(parsed("[]")).empty());
}

TEST(NoticeRecordsTest, AValueOfTheWrongTypeFailsTheWholeRead) {
    // Each body has one thing wrong. The second holds a good item before one without postedAt, so
    // a bad item may not simply be skipped. "2024-02-30" has the right type but is no calendar
    // day, and the hasMore body has no items, so its error can come only from the flag.
    const char* pages[] = {
        R"({"items": [{"id": 1, "postedAt": "2024-03-05", "title": 5}]})",
        R"({"items": [{"id": 1, "postedAt": "2024-03-05"}, {"id": 2}]})",
        R"({"items": [{"id": 1, "postedAt": 20240305}]})",
        R"({"items": [{"id": 1, "postedAt": "2024-02-30"}]})",
        R"({"items": [{"id": 1, "postedAt": "2024-03-05", "department": ["인사팀"]}]})",
        R"({"items": [{"id": 1, "postedAt": "2024-03-05", "isNew": "true"}]})",
        R"({"items": [{"id": 1, "postedAt": "2024-03-05", "isNew": 1}]})",
        R"({"items": ["n1"]})",
        R"({"items": {"id": 1}})",
        R"({"hasMore": 1})",
        R"([{"id": 1, "postedAt": "2024-03-05"}])",
    };
    for (const char* body : pages) EXPECT_THROW(readNoticePage(parsed(body)), FormatError) << body;
    // postedAt is required in a detail as in a list row. The size "584" fails for being text,
    // although a fractional number is accepted.
    const char* details[] = {
        R"({"id": "n1"})",
        R"({"id": "n1", "postedAt": "2024-03-05", "bodyHtml": 5})",
        R"({"id": "n1", "postedAt": "2024-03-05", "attachments": {"id": "f"}})",
        R"({"id": "n1", "postedAt": "2024-03-05", "attachments": [{"id": "f", "name": false}]})",
        R"({"id": "n1", "postedAt": "2024-03-05", "attachments": [{"id": "f", "size": "584"}]})",
    };
    for (const char* body : details) EXPECT_THROW(NoticeDetail::fromJson(parsed(body)), FormatError) << body;
    // Categories come as a bare list, so the object with items that suits a notice page is refused
    // here. A null reply is refused too, unlike a null attachments field, which reads as empty.
    for (const char* body : {R"({"items": []})", R"(["hr"])", R"([{"id": "hr", "name": 3}])", "null"})
        EXPECT_THROW(readNoticeCategories(parsed(body)), FormatError) << body;
}

}  // namespace
}  // namespace kesto

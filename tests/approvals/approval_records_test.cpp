// The approval records' readers, the server time reader, the draft address check and the forms
// derived from the records. The tests run in New York's zone: no reading may depend on it.

#include <gtest/gtest.h>

#include <QLocale>
#include <limits>

#include "approvals/approval_forms.h"
#include "approvals/approval_records.h"
#include "core/api_error.h"
#include "support/qt_printers.h"

namespace kesto {
namespace {

// Takes the text as UTF-8 bytes, so the Korean literals reach the reader unchanged.
Json parsed(const char* text) { return json::parse(QByteArray(text)); }

// Expected instants are written in UTC, so they mean the same whatever zone the machine is set to.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// The message of the FormatError a read fails with ("" when it does not fail so).
template <class F>
std::string formatErrorOf(F read) {
    // Only FormatError is turned into text. Any other exception passes through and fails the
    // calling test, so a wrong error type cannot look like a match.
    try {
        read();
    } catch (const FormatError& e) {
        return e.what();
    }
    return {};
}

// Mixes full and sparse entries on purpose: a step without status, a null actedAt, an attachment
// with just a numeric id, and a fractional size. The amounts are there but no "total", which keeps
// the two sources of a total apart.
const char* kDocument = R"({
  "id": "d1", "title": "노트북 구매", "draftedAt": "2024-03-05T10:00:00+09:00", "status": "pending", "myTurn": true,
  "drafter": {"employeeNo": "1002", "name": "이서연", "position": "팀장", "title": "인사팀장", "department": "인사팀"},
  "line": [
    {"employeeNo": "1001", "name": "김민준", "status": "approved", "actedAt": "2024-03-05T11:00:00+09:00", "comment": "확인"},
    {"employeeNo": "1003", "name": "박지훈", "position": "대리", "status": "pending", "actedAt": null},
    {"employeeNo": "1004", "name": "최수아", "title": "재무팀장"}
  ],
  "items": [{"label": "노트북", "amount": 300}, {"label": "가방", "amount": 200}],
  "bodyHtml": "<p>본문</p>",
  "attachments": [{"id": 7}, {"id": "f2", "name": "견적서.pdf", "size": 1024.9}]
})";

TEST(ApprovalRecordsTest, ADocumentReadsItsSummaryLineItemsAndAttachments) {
    const ApprovalDocument d = ApprovalDocument::fromJson(parsed(kDocument));
    EXPECT_EQ(d.summary.id, QStringLiteral("d1"));
    EXPECT_EQ(d.summary.title, QStringLiteral("노트북 구매"));
    EXPECT_EQ(d.summary.drafter, (ApprovalDrafter{"1002", "이서연", QStringLiteral("팀장"), QStringLiteral("인사팀장"), "인사팀"}));
    // 10:00 at +09:00 is 01:00 UTC on the same day.
    EXPECT_EQ(d.summary.draftedAt, utc(2024, 3, 5, 1));
    EXPECT_EQ(d.summary.status, ApprovalStepState::pending);
    EXPECT_TRUE(d.summary.myTurn);
    // The summary's total is only what the server sent under that key; it is not filled in from
    // the items. approvalDocumentTotal() below does the adding: 300 + 200 = 500.
    EXPECT_EQ(d.summary.total, std::nullopt);
    ASSERT_EQ(d.line.size(), 3u);  // in the server's order
    EXPECT_EQ(d.line[0].name, QStringLiteral("김민준"));
    EXPECT_EQ(d.line[0].actedAt, utc(2024, 3, 5, 2));
    EXPECT_EQ(d.line[0].comment, QStringLiteral("확인"));
    EXPECT_EQ(d.line[1].state, ApprovalStepState::pending);
    EXPECT_EQ(d.line[1].actedAt, std::nullopt);
    // This step came without a status, which reads as waiting, the same as an unknown one.
    EXPECT_EQ(d.line[2].state, ApprovalStepState::waiting);
    EXPECT_EQ(d.line[2].title, QStringLiteral("재무팀장"));
    EXPECT_EQ(d.items, (std::vector<ApprovalAmountItem>{{"노트북", 300}, {"가방", 200}}));
    EXPECT_EQ(d.bodyHtml, QStringLiteral("<p>본문</p>"));
    // The numeric id 7 becomes the text "7", the missing name becomes the default "파일" and the
    // missing size 0. The size 1024.9 is cut to 1024, not rounded to 1025.
    EXPECT_EQ(d.attachments, (std::vector<ApprovalAttachment>{{"7", "파일", 0}, {"f2", "견적서.pdf", 1024}}));
    EXPECT_EQ(approvalDocumentTotal(d), 500);

    // The least a document can be: its time; everything else takes its default.
    const ApprovalDocument bare = ApprovalDocument::fromJson(parsed(R"({"draftedAt": "2024-03-05", "drafter": null})"));
    // A missing id does not fail the read; it becomes the text "null", just like an explicit null.
    EXPECT_EQ(bare.summary.id, QStringLiteral("null"));
    EXPECT_EQ(bare.summary.drafter, ApprovalDrafter{});
    EXPECT_EQ(bare.summary.status, ApprovalStepState::waiting);
    EXPECT_FALSE(bare.summary.myTurn);
    EXPECT_TRUE(bare.line.empty() && bare.items.empty() && bare.attachments.empty() && bare.bodyHtml.isEmpty());
    // Without items there is no total at all, which is different from a total of 0.
    EXPECT_EQ(approvalDocumentTotal(bare), std::nullopt);
}

TEST(ApprovalRecordsTest, IdsStatesAndTruncatedCounts) {
    // An id may be any plain JSON value: a text is taken as it is, including the empty one, and
    // other values give their JSON text, so 42 and "42" name the same document.
    const std::pair<const char*, const char*> ids[] = {
        {R"({"id": 42})", "42"},       {R"({"id": "a/b c"})", "a/b c"}, {R"({})", "null"},
        {R"({"id": null})", "null"},   {R"({"id": 1.5})", "1.5"},       {R"({"id": true})", "true"},
        {R"({"id": -7})", "-7"},       {R"({"id": ""})", ""},
    };
    for (const auto& [body, want] : ids) EXPECT_EQ(jsonIdText(parsed(body), "id"), QString::fromUtf8(want)) << body;

    using S = ApprovalStepState;
    // The match is exact in case and blanks: "Approved" and " pending" both fall back to waiting.
    // An unknown status text is therefore tolerated, while a status that is not a text fails the
    // read, as the two checks after the table show.
    const std::pair<const char*, S> states[] = {
        {R"({"status": "pending"})", S::pending},   {R"({"status": "approved"})", S::approved},
        {R"({"status": "rejected"})", S::rejected}, {R"({"status": "Approved"})", S::waiting},
        {R"({"status": "waiting"})", S::waiting},   {R"({"status": " pending"})", S::waiting},
        {R"({"status": ""})", S::waiting},          {R"({"status": null})", S::waiting},
        {R"({})", S::waiting},
    };
    for (const auto& [body, want] : states) EXPECT_EQ(readApprovalStepState(parsed(body), "status"), want) << body;
    EXPECT_THROW(readApprovalStepState(parsed(R"({"status": 1})"), "status"), FormatError);
    EXPECT_THROW(readApprovalStepState(parsed(R"({"status": ["pending"]})"), "status"), FormatError);

    struct Count {
        // Raw JSON, pasted into the body as it stands: "\"3\"" makes a JSON string and "null" a
        // JSON null.
        const char* total;
        std::optional<std::int64_t> want;  // none with `fails`: the read fails
        bool fails;
    };
    // Fractions are cut toward zero, so -2.9 gives -2 and not -3. The largest 64-bit value must
    // come through exactly; a detour through double would round it up to 2^63, out of range. One
    // more, or 1e19, fails the read instead of wrapping or being clamped.
    const Count counts[] = {
        {"1250000.7", 1250000, false}, {"-2.9", -2, false},     {"0", 0, false},       {"null", std::nullopt, false},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max(), false},
        {"9223372036854775808", std::nullopt, true},             {"1e19", std::nullopt, true},
        {"\"3\"", std::nullopt, true}, {"true", std::nullopt, true},
    };
    for (const Count& c : counts) {
        // draftedAt is included because a summary without a time fails, which would hide what the
        // total does.
        const std::string body = std::string(R"({"draftedAt": "2024-03-05", "total": )") + c.total + "}";
        SCOPED_TRACE(body);
        const Json j = json::parse(QByteArray::fromStdString(body));
        if (c.fails) {
            EXPECT_THROW(ApprovalSummary::fromJson(j), FormatError);
        } else {
            EXPECT_EQ(ApprovalSummary::fromJson(j).total, c.want);
        }
    }
    EXPECT_EQ(ApprovalSummary::fromJson(parsed(R"({"draftedAt": "2024-03-05"})")).total, std::nullopt);
    // The same cut applies to item amounts, 99.99 to 99. Unlike the summary's total, a missing
    // item amount is 0 and not "none".
    EXPECT_EQ(ApprovalAmountItem::fromJson(parsed(R"({"amount": 99.99})")).amount, 99);
    EXPECT_EQ(ApprovalAmountItem::fromJson(parsed(R"({})")), (ApprovalAmountItem{"", 0}));
    EXPECT_EQ(readApprovalAttachment(parsed(R"({"size": 2048.6, "name": null})")), (ApprovalAttachment{"null", "파일", 2048}));
}

TEST(ApprovalRecordsTest, AValueOfTheWrongTypeFailsTheWholeRead) {
    // Apart from the cases about the time itself and the last one, about the outer shape, each
    // body carries a valid draftedAt, so the failure comes from the field under test. Nested
    // values count too: one step that is a text, or one amount given as "300", refuses the whole
    // document rather than dropping the entry.
    const char* documents[] = {
        R"({"draftedAt": "2024-03-05", "title": 5})",
        R"({"draftedAt": 20240305})",
        R"({"title": "no time"})",
        R"({"draftedAt": null})",
        R"({"draftedAt": "2024-03-05", "drafter": "이서연"})",
        R"({"draftedAt": "2024-03-05", "drafter": {"name": 3}})",
        R"({"draftedAt": "2024-03-05", "myTurn": "yes"})",
        R"({"draftedAt": "2024-03-05", "items": {"label": "a"}})",
        R"({"draftedAt": "2024-03-05", "items": [{"amount": "300"}]})",
        R"({"draftedAt": "2024-03-05", "line": [{"name": "a"}, "b"]})",
        R"({"draftedAt": "2024-03-05", "line": [{"actedAt": "yesterday"}]})",
        R"({"draftedAt": "2024-03-05", "line": [{"comment": false}]})",
        R"({"draftedAt": "2024-03-05", "bodyHtml": ["<p>"]})",
        R"({"draftedAt": "2024-03-05", "attachments": [{"name": 5}]})",
        R"({"draftedAt": "2024-03-05", "attachments": [{"size": "1k"}]})",
        R"(["not", "an", "object"])",
    };
    for (const char* body : documents) EXPECT_THROW(ApprovalDocument::fromJson(parsed(body)), FormatError) << body;

    // A page: items must be a list of objects, hasMore a bool; one bad row fails the page.
    EXPECT_EQ(readApprovalPage(parsed("{}")), ListPage<ApprovalSummary>{});
    EXPECT_EQ(readApprovalPage(parsed(R"({"items": null, "hasMore": null})")), ListPage<ApprovalSummary>{});
    const ListPage<ApprovalSummary> page =
        readApprovalPage(parsed(R"({"items": [{"id": 1, "draftedAt": "2024-03-05"}], "hasMore": true})"));
    ASSERT_EQ(page.items.size(), 1u);
    EXPECT_EQ(page.items[0].id, QStringLiteral("1"));
    EXPECT_TRUE(page.hasMore);
    // In the last body the first row is fine and the second lacks its time. The page must fail as
    // a whole, since a silently shortened list would hide a document.
    const char* pages[] = {
        R"({"items": {}})", R"({"items": [1]})", R"({"hasMore": "yes"})", R"([])",
        R"({"items": [{"id": 1, "draftedAt": "2024-03-05"}, {"id": 2}]})",
    };
    for (const char* body : pages) EXPECT_THROW(readApprovalPage(parsed(body)), FormatError) << body;
}

// The rule checked here: the sum of the absolute amounts must fit in a signed 64-bit integer. Once
// it does, adding the signed amounts in whatever order cannot overflow, so approvalDocumentTotal()
// can add up a document that was read.
TEST(ApprovalRecordsTest, AmountsWhoseMagnitudesPass64BitsFailTheRead) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // Builds a document from amounts given as decimal text, with a comma before each but the
    // first. The read itself is what may throw, before a total is asked for.
    const auto read = [](const std::vector<std::string>& amounts) {
        std::string body = R"({"draftedAt": "2024-03-05", "items": [)";
        for (std::size_t i = 0; i < amounts.size(); ++i) body += (i ? "," : "") + std::string(R"({"amount": )") + amounts[i] + "}";
        return ApprovalDocument::fromJson(json::parse(QByteArray::fromStdString(body + "]}")));
    };
    const std::string max = std::to_string(kMax);
    const std::string min = std::to_string(std::numeric_limits<std::int64_t>::min());
    // kMax is odd, so the division drops one half and twice this value is kMax - 1. That leaves
    // room for exactly 1 more, which is why adding "2" below fails.
    const std::string half = std::to_string(kMax / 2);
    EXPECT_EQ(approvalDocumentTotal(read({max})), kMax);
    EXPECT_EQ(approvalDocumentTotal(read({max, "0"})), kMax);
    EXPECT_EQ(approvalDocumentTotal(read({half, half})), kMax - 1);
    EXPECT_EQ(approvalDocumentTotal(read({"-" + half, "-" + half})), -(kMax - 1));
    EXPECT_EQ(approvalDocumentTotal(read({"-" + max})), -kMax);
    // Beyond: a sum that would wrap, also when the signed total would come back into range.
    EXPECT_THROW(read({max, "1"}), FormatError);
    // The signed total would be kMax - 1 and fit, but the magnitudes add up to kMax + 1.
    EXPECT_THROW(read({max, "-1"}), FormatError);
    // The smallest value has the magnitude kMax + 1, so it is refused even alone, while -kMax
    // passes.
    EXPECT_THROW(read({min}), FormatError);
    EXPECT_THROW(read({half, half, "2"}), FormatError);
    EXPECT_THROW(read({"-" + max, "-1"}), FormatError);
}

TEST(ServerTimeTest, FormsAndTheirInstants) {
    // A text without a zone is read as Korean time, nine hours ahead of UTC: "2024-03-05" is
    // midnight in Seoul, so 15:00 UTC the day before. An offset is subtracted: 10:00 at -05:30
    // gives 15:30 UTC. Fractions may follow a point or a comma and are cut to milliseconds,
    // .1239999999 to 123. Blanks around the whole text are ignored.
    const std::pair<const char*, QDateTime> cases[] = {
        {"2024-03-05T10:00:00+09:00", utc(2024, 3, 5, 1)},
        {"2024-03-05T01:00:00Z", utc(2024, 3, 5, 1)},
        {"2024-03-05T01:00:00z", utc(2024, 3, 5, 1)},
        {"2024-03-05 10:00", utc(2024, 3, 5, 1)},  // no zone: KST, never the machine's
        {"2024-03-05T10", utc(2024, 3, 5, 1)},
        {"2024-03-05", utc(2024, 3, 4, 15)},
        {"20240305", utc(2024, 3, 4, 15)},
        {"20240305T10:00:00Z", utc(2024, 3, 5, 10)},
        {"2024-03-05T10:00:00.5Z", utc(2024, 3, 5, 10, 0, 0, 500)},
        {"2024-03-05T10:00:00,25Z", utc(2024, 3, 5, 10, 0, 0, 250)},
        {"2024-03-05T10:00:00.123456Z", utc(2024, 3, 5, 10, 0, 0, 123)},
        {"2024-03-05T10:00:00.1239999999Z", utc(2024, 3, 5, 10, 0, 0, 123)},
        {"2024-03-05T10:00:00+0900", utc(2024, 3, 5, 1)},
        {"2024-03-05T10:00:00+09", utc(2024, 3, 5, 1)},
        {"2024-03-05T10:00:00-05:30", utc(2024, 3, 5, 15, 30)},
        {"2024-03-10T02:30:00", utc(2024, 3, 9, 17, 30)},  // New York skips that hour; Seoul does not
        {"2024-02-29T23:59:59+00:00", utc(2024, 2, 29, 23, 59, 59)},
        {" 2024-03-05T10:00:00Z ", utc(2024, 3, 5, 10)},
    };
    for (const auto& [text, want] : cases) {
        // Wraps the text as a JSON string directly, so it needs no quotes or escapes.
        const QDateTime t = parseServerTime(Json(std::string(text)));
        EXPECT_EQ(t, want) << text;
        // Checked separately because QDateTime compares instants: a time in another zone would
        // pass the line above if it meant the same moment.
        EXPECT_EQ(t.timeSpec(), Qt::UTC) << text;
    }
}

TEST(ServerTimeTest, RefusalsSayWhy) {
    // These have the right form but a number that cannot be: 2023 has no 29 February, 24:00 and
    // second 60 are not accepted, year 0 is refused, and an offset stops short of 24 hours and of
    // 60 minutes. The message differs from that of a malformed text, so a case must be in the
    // right table.
    const char* outOfRange[] = {
        "2024-02-30", "2023-02-29", "2024-13-01", "2024-00-10", "2024-03-00", "2024-03-05T25:00", "2024-03-05T24:00",
        "2024-03-05T10:60", "2024-03-05T10:00:60", "0000-01-01", "2024-03-05T10:00:00+24:00", "2024-03-05T10:00:00+09:60",
    };
    for (const char* text : outOfRange)
        EXPECT_EQ(formatErrorOf([&] { parseServerTime(Json(std::string(text))); }), "Time out of range") << text;
    // Here the form itself is wrong: single digits, a date half with and half without hyphens, a
    // zone after a bare date, a T or point with nothing behind it, or leftover characters.
    // Full-width digits do not count as digits. A blank before the Z is refused, though blanks
    // around the whole text pass in the test above.
    const char* badForm[] = {
        "", "yesterday", "2024/03/05", "24-03-05", "2024-3-5", "2024-0305", "202403-05", "2024-03-05T", "2024-03-05Z",
        "2024-03-05T1", "2024-03-05T10:0", "2024-03-05T10:00:00.", "2024-03-05T10:00:00+9", "2024-03-05T10:00:00+09:0",
        "2024-03-05T10:00:00 Z", "2024-03-05T10:00Zjunk", "２０２４-03-05", "2024-03-05T10:00:00.5+09:00x",
    };
    for (const char* text : badForm)
        EXPECT_EQ(formatErrorOf([&] { parseServerTime(Json(std::string(text))); }), "Invalid date format") << text;
    // Not a text at all: a type error of its own.
    for (const char* body : {"5", "null", "true", "{}", "[\"2024-03-05\"]"}) {
        // Parsed as JSON here, so the reader gets a number, null, bool, object or array instead of
        // a text. A non-empty result shows that a FormatError was thrown; its wording is left open
        // as long as it is not the one for a bad form.
        const std::string why = formatErrorOf([&] { parseServerTime(parsed(body)); });
        EXPECT_FALSE(why.empty()) << body;
        EXPECT_NE(why, "Invalid date format") << body;
    }
}

TEST(DraftAddressTest, OnlyHttpAddressesWithAHostPass) {
    struct Case {
        const char* reply;
        const char* want;  // null: refused
    };
    const Case cases[] = {
        {R"({"url": "https://intranet.kesto.example/approval/draft"})", "https://intranet.kesto.example/approval/draft"},
        {R"({"url": "  HTTPS://Intranet.kesto.example/draft?x=1  "})", "https://intranet.kesto.example/draft?x=1"},
        {R"({"url": "http://10.0.0.5:8080/draft"})", "http://10.0.0.5:8080/draft"},
        {R"({"url": "ftp://intranet.kesto.example/draft"})", nullptr},
        {R"({"url": "intranet.kesto.example/draft"})", nullptr},
        {R"({"url": "https:///draft"})", nullptr},
        {R"({"url": "https://"})", nullptr},
        {R"x({"url": "javascript:alert(1)"})x", nullptr},
        {R"({"url": "file:///etc/passwd"})", nullptr},
        {R"({"url": ""})", nullptr},
        {R"({"url": 5})", nullptr},
        {R"({"url": null})", nullptr},
        {R"({})", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        if (c.want) {
            EXPECT_EQ(checkDraftUrl(parsed(c.reply)), QUrl(QString::fromUtf8(c.want)));
            continue;
        }
        // Caught by hand instead of with EXPECT_THROW, because the error's fields are checked too.
        // Every refusal looks alike, whether the url is missing, of the wrong type or has a bad
        // scheme.
        try {
            checkDraftUrl(parsed(c.reply));
            ADD_FAILURE() << "accepted";
        } catch (const ApiError& e) {
            EXPECT_EQ(e.status(), 0);
            EXPECT_EQ(e.code(), QStringLiteral("bad_draft_url"));
            EXPECT_EQ(e.message(), QStringLiteral("기안 화면 주소가 올바르지 않습니다"));
            EXPECT_EQ(e.details(), Json::object());
        }
    }
    // Only a reply that is not an object at all is a format error; a bad value inside an object is
    // an ApiError with its own message for the user.
    EXPECT_THROW(checkDraftUrl(parsed(R"(["https://intranet.kesto.example"])")), FormatError);
}

// Builds one step of an approval line with just the fields a case needs. The optional arguments
// come in the order time, position, title; the cases pass {} to leave the time out.
ApprovalStep step(ApprovalStepState state, const char* name = "", std::optional<QDateTime> actedAt = std::nullopt,
                  std::optional<QString> position = std::nullopt, std::optional<QString> title = std::nullopt) {
    ApprovalStep s;
    s.name = QString::fromUtf8(name);
    s.state = state;
    s.actedAt = actedAt;
    s.position = position;
    s.title = title;
    return s;
}

TEST(ApprovalFormsTest, NextApproverAndWaitingSince) {
    using S = ApprovalStepState;
    // Two different instants, so the result shows whether the drafting time or the time of an
    // earlier step was taken.
    const QDateTime drafted = utc(2024, 3, 1);
    const QDateTime acted = utc(2024, 3, 2);
    struct Case {
        const char* what;
        std::vector<ApprovalStep> line;
        std::optional<QString> next;
        QDateTime since;
    };
    // The next approver is the first waiting step after the pending one, or from the start when
    // none is pending. The label adds the title, or the trimmed position when the title is blank:
    // " 대리 " with title " " gives "최 대리". Waiting starts when the step just before the pending one
    // was acted on. Drafting time stands in when the pending step is first, when that earlier step
    // has no time, or when nothing is pending.
    const Case cases[] = {
        {"the step after the pending one",
         {step(S::approved, "김", acted), step(S::pending, "박"), step(S::waiting, "최", {}, QStringLiteral("대리"), QStringLiteral("재무팀장")),
          step(S::waiting, "정")},
         QStringLiteral("최 재무팀장"), acted},
        {"its position without a title", {step(S::pending, "박"), step(S::waiting, "최", {}, QStringLiteral(" 대리 "), QStringLiteral(" "))},
         QStringLiteral("최 대리"), drafted},
        {"the pending step is the last", {step(S::approved, "김", acted), step(S::pending, "박")}, std::nullopt, acted},
        {"a first pending step waits since drafting, whatever its own time",
         {step(S::pending, "박", acted), step(S::waiting, "최")}, QStringLiteral("최"), drafted},
        {"the step before has no time", {step(S::approved, "김"), step(S::pending, "박")}, std::nullopt, drafted},
        {"no pending step: the first waiting one from the start",
         {step(S::approved, "김", acted), step(S::rejected, "박", acted), step(S::waiting, "최")}, QStringLiteral("최"), drafted},
        {"an empty line", {}, std::nullopt, drafted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(nextApproverLabel(c.line), c.next);
        EXPECT_EQ(approvalWaitingSince(c.line, drafted), c.since);
    }
}

TEST(ApprovalFormsTest, DaysDatesAndLabelsInKoreanTime) {
    // 2024-03-04 23:59 and 2024-03-05 00:00 in Korea.
    EXPECT_EQ(kstDaysBetween(utc(2024, 3, 4, 14, 59), utc(2024, 3, 4, 15, 0)), 1);
    EXPECT_EQ(kstDaysBetween(utc(2024, 3, 4, 15, 0), utc(2024, 3, 5, 14, 59)), 0);  // both on the 5th in Korea
    EXPECT_EQ(kstDaysBetween(utc(2024, 2, 28, 3), utc(2024, 3, 1, 3)), 2);         // over the leap day
    EXPECT_EQ(kstDaysBetween(utc(2024, 3, 5), utc(2024, 3, 1)), 0);                // never negative
    // Day 0 has a wording of its own; from then on the label gives the number.
    EXPECT_EQ(approvalWaitingLabel(0), QStringLiteral("결재 대기 · 오늘 올라옴"));
    EXPECT_EQ(approvalWaitingLabel(3), QStringLiteral("결재 대기 · 3일째"));

    EXPECT_EQ(formatApprovalDateTime(utc(2024, 3, 5, 0, 7)), QStringLiteral("2024.03.05 09:07"));
    // Adding nine hours moves this into the next day, month and year at once.
    EXPECT_EQ(formatApprovalDateTime(utc(2023, 12, 31, 23, 30)), QStringLiteral("2024.01.01 08:30"));
    // The second argument is the current time. The year is left out when both fall in the same
    // Korean year: 23:30 UTC on 31 December is already 1 January 2024 in Seoul, while 14:00 UTC is
    // still 23:00 on the 31st, so that one keeps its 2023.
    EXPECT_EQ(formatApprovalShortDate(utc(2023, 12, 31, 23, 30), utc(2024, 6, 1)), QStringLiteral("01.01"));
    EXPECT_EQ(formatApprovalShortDate(utc(2023, 12, 31, 14, 0), utc(2024, 6, 1)), QStringLiteral("2023.12.31"));
    EXPECT_EQ(formatApprovalShortDate(utc(2024, 6, 1), utc(2023, 12, 31, 15, 0)), QStringLiteral("06.01"));  // now already 2024 in Korea
}

TEST(ApprovalFormsTest, ObjectParticles) {
    // The particle is 을 after a final consonant and 를 after a vowel: 산 ends in one, 서 does not.
    // Unicode orders the syllables in groups of 28 whose first has no final consonant: 가 has
    // offset 0, 각 offset 1, and the last, 힣, offset 11171 = 28 × 398 + 27. Trailing blanks are
    // skipped. What does not end in a full syllable takes 을: Latin letters, digits, a lone ㄱ, an
    // emoji or nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"출장비 정산", "을"}, {"보고서", "를"},   {"보고서  \n", "를"}, {"Report", "을"}, {"", "을"},   {"   ", "을"},
        {"가", "를"},          {"힣", "을"},       {"각", "을"},         {"ㄱ", "을"},     {"2024", "을"}, {"회의 🎉", "을"},
    };
    for (const auto& [title, want] : cases) EXPECT_EQ(objectParticle(QString::fromUtf8(title)), QString::fromUtf8(want)) << title;
}

TEST(ApprovalFormsTest, WonAmountsUseTheKoreanGroupingOnAnyDesktop) {
    // A default-built QLocale is a copy of the current default. It is kept because setDefault()
    // below acts on the whole process and would leak into other tests.
    const QLocale before;
    // German groups with points, so a formatter that used the default locale would give 1.250.000
    // and fail.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Asked of the locale rather than written out, since the sign it uses need not be the ASCII
    // hyphen.
    const QString minus = QLocale(QLocale::Korean).negativeSign();
    EXPECT_EQ(formatWon(0), QStringLiteral("0원"));
    EXPECT_EQ(formatWon(999), QStringLiteral("999원"));
    EXPECT_EQ(formatWon(1250000), QStringLiteral("1,250,000원"));
    EXPECT_EQ(formatWon(-5000), minus + QStringLiteral("5,000원"));
    // The smallest value has no positive counterpart in 64 bits, so negating it first to print the
    // digits would overflow.
    EXPECT_EQ(formatWon(std::numeric_limits<std::int64_t>::min()), minus + QStringLiteral("9,223,372,036,854,775,808원"));
    // Reached even after a mismatch, because the checks above are EXPECT and not ASSERT; an ASSERT
    // there could return early and leave the German default in place.
    QLocale::setDefault(before);
}

}  // namespace
}  // namespace kesto

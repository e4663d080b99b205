// What the document view decides without widgets: the line's entries, connectors and summary,
// the amount shares, the waiting days, the header chip and the layouts by width. The tests run
// in New York's zone: the days are Korean ones whatever the machine's.

#include <gtest/gtest.h>

#include "approvals/approval_view_rules.h"
#include "calendar/kst_time.h"
#include "support/qt_printers.h"

namespace kesto {
namespace {

// Builds the instant for a Korean wall-clock time: the fields are read as UTC, then nine hours
// come off. kst(2024, 3, 5, 0, 10) is 2024-03-04 15:10 UTC, still the 4th in New York, so code
// that took the machine's local date would get a different day. The default noon keeps a case away
// from midnight when the hour doesn't matter.
QDateTime kst(int y, int mo, int d, int h = 12, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC).addSecs(-9 * 3600);
}

// Sets just the fields these rules read. Without an acted time or a title the optionals stay
// empty, which is how a step that nobody has acted on yet is written below.
ApprovalStep step(const QString& no, const QString& name, ApprovalStepState state, std::optional<QDateTime> acted = {},
                  std::optional<QString> title = {}) {
    ApprovalStep s;
    s.employeeNo = no;
    s.name = name;
    s.title = std::move(title);
    s.state = state;
    s.actedAt = std::move(acted);
    return s;
}

using S = ApprovalStepState;
using K = NodeKind;
using T = TrackKind;

// Drafter approved, A approved, B pending, C waiting; the user is B.
std::vector<ApprovalStep> fourSteps() {
    // A alone has a title, and B and C have no acted time, so one line covers names with and
    // without a title and labels with and without a date.
    return {step("d", "이서연", S::approved, kst(2024, 3, 4)), step("a", "김민준", S::approved, kst(2024, 3, 5), QStringLiteral("팀장")),
            step("b", "박지훈", S::pending), step("c", "최수아", S::waiting)};
}

TEST(ApprovalLineRulesTest, EntriesForTheUserAndForSomeoneElse) {
    const QDateTime now = kst(2024, 3, 6);
    // The arguments after the line are the drafter's employee number, whether it is the user's
    // turn, the label for the user's own step, and the current time.
    const auto mine = lineEntries(fourSteps(), "d", true, QStringLiteral("내 차례"), now);
    // The drafter's number picks the drafting label for the first step, a title follows the name
    // after a space, and the pending step takes the passed label unchanged with no date added.
    const std::vector<StepTrackEntry> expected{{QStringLiteral("기안 · 03.04"), K::done, QStringLiteral("이서연")},
                                               {QStringLiteral("승인 · 03.05"), K::done, QStringLiteral("김민준 팀장")},
                                               {QStringLiteral("내 차례"), K::now, QStringLiteral("박지훈")},
                                               {QStringLiteral("예정"), K::waiting, QStringLiteral("최수아")}};
    EXPECT_EQ(mine, expected);
    // Four nodes give three connectors, each chosen from the kinds at its two ends: done to now is
    // solid progress, now to waiting is the waiting kind.
    EXPECT_EQ(trackConnectors(mine), (std::vector<T>{T::done, T::done, T::wait}));

    // The same line when it is not the user's turn: the passed label is ignored, the pending step
    // becomes current instead of now, and so the connector after it turns plain.
    const auto other = lineEntries(fourSteps(), "d", false, QStringLiteral("내 차례"), now);
    EXPECT_EQ(other[2].label, QStringLiteral("결재 중"));
    EXPECT_EQ(other[2].kind, K::current);
    EXPECT_EQ(trackConnectors(other), (std::vector<T>{T::done, T::done, T::plain}));

    // A first step by someone other than the drafter reads as an approval; a date of an earlier
    // year carries the year.
    const auto notDrafter = lineEntries(fourSteps(), "x", false, {}, kst(2025, 1, 2));
    // No step carries the number "x", so the first one gets the approval label. The year appears
    // because the step is from 2024 while now is in 2025.
    EXPECT_EQ(notDrafter[0].label, QStringLiteral("승인 · 2024.03.04"));
    // The drafter's step takes its kind from its state like any other.
    auto pendingDrafter = fourSteps();
    // State and acted time change together, since a pending step with a date left on it would not
    // be a realistic line. The drafting label wins over the user's turn label, while the kind
    // still becomes now.
    pendingDrafter[0].state = S::pending;
    pendingDrafter[0].actedAt.reset();
    EXPECT_EQ(lineEntries(pendingDrafter, "d", true, QStringLiteral("내 차례"), now)[0],
              (StepTrackEntry{QStringLiteral("기안"), K::now, QStringLiteral("이서연")}));
}

TEST(ApprovalLineRulesTest, SummaryAndApprovedCounts) {
    struct Case {
        std::vector<S> states;
        QString summary;
        int approved, approvedWithPending;
    };
    // The rejection text names the position of the rejected step, but a pending step takes
    // precedence over it, as the fifth case shows. With neither, the total stands alone. The empty
    // line must give zero steps and not "all approved", which a plain check that every step is
    // approved would also accept.
    const std::vector<Case> cases{
        {{S::approved, S::approved, S::pending, S::waiting}, QStringLiteral("4단계 중 3단계"), 2, 3},
        {{S::approved, S::rejected, S::waiting}, QStringLiteral("3단계 중 2단계에서 반려"), 1, 1},
        {{S::approved, S::approved}, QStringLiteral("2단계 모두 승인"), 2, 2},
        {{S::waiting, S::waiting}, QStringLiteral("2단계"), 0, 0},
        {{S::pending, S::waiting, S::rejected}, QStringLiteral("3단계 중 1단계"), 0, 1},
        {{}, QStringLiteral("0단계"), 0, 0},
    };
    // The steps share one number and name because the summary and counts depend on the states. The
    // second half of each count is the length of the whole line, and the flag adds the pending
    // step to the approved ones: two approved and one pending give 2 or 3 of 4.
    for (const Case& c : cases) {
        std::vector<ApprovalStep> line;
        for (const S s : c.states) line.push_back(step("e", "이름", s));
        EXPECT_EQ(lineSummaryText(line), c.summary);
        EXPECT_EQ(countApprovedSteps(line, false), std::pair(c.approved, int(line.size()))) << c.summary.toStdString();
        EXPECT_EQ(countApprovedSteps(line, true), std::pair(c.approvedWithPending, int(line.size()))) << c.summary.toStdString();
    }
}

TEST(ApprovalLineRulesTest, ConnectorKinds) {
    struct Case {
        K from, to;
        T kind;
    };
    // A next node at the far end decides first, whatever comes before it. From done or mine, the
    // connector is done when the far node has been reached, which includes current and rejected,
    // but plain towards waiting. Now to done is plain, so the direction matters.
    const std::vector<Case> cases{
        {K::done, K::next, T::next},        {K::waiting, K::next, T::next},   {K::now, K::waiting, T::wait},
        {K::current, K::waiting, T::plain}, {K::done, K::done, T::done},      {K::mine, K::now, T::done},
        {K::done, K::current, T::done},     {K::done, K::rejected, T::done},  {K::mine, K::mine, T::done},
        {K::done, K::waiting, T::plain},    {K::rejected, K::waiting, T::plain}, {K::now, K::done, T::plain},
    };
    for (const Case& c : cases) EXPECT_EQ(connectorKind(c.from, c.to), c.kind) << int(c.from) << " -> " << int(c.to);
}

TEST(ApprovalLineRulesTest, ConnectorSpansAndDashes) {
    // Three nodes on 300: slots of 100, the connectors from 66 to 134 and 166 to 234.
    EXPECT_EQ(connectorSpan(0, 2, 300), (std::pair<double, double>{66, 134}));
    // The second argument counts connectors, not nodes. Node centres are at 50, 150 and 250, and a
    // connector stops 16 short of each centre: 150 + 16 = 166 and 250 - 16 = 234.
    EXPECT_EQ(connectorSpan(1, 2, 300), (std::pair<double, double>{166, 234}));
    // Slots of 32 or less leave no room between the nodes.
    EXPECT_FALSE(connectorSpan(0, 1, 64));
    // Two nodes on 66 have slots of 33, which leaves a connector one pixel long, from 32.5 to
    // 33.5. On 64 both ends would meet at 32, so there is no span at all.
    EXPECT_TRUE(connectorSpan(0, 1, 66));

    // Dashes are 6 long and start every 10, counted from x1 and not from zero. The third ends at
    // 92, inside the limit of 93, and the next would start at 96, past it.
    const auto dashes = waitDashes(66, 93);
    EXPECT_EQ(dashes, (std::vector<std::pair<double, double>>{{66, 72}, {76, 82}, {86, 92}}));
    // The last dash is cut at x2; a start on x2 draws nothing.
    EXPECT_EQ(waitDashes(0, 24), (std::vector<std::pair<double, double>>{{0, 6}, {10, 16}, {20, 24}}));
    // The third dash would start at 20, exactly on the end, so two remain and no dash of zero
    // length is returned.
    EXPECT_EQ(waitDashes(0, 20).size(), 2u);
    EXPECT_TRUE(waitDashes(5, 5).empty());
}

// Labels are decoded as UTF-8 because the cases hold Korean text in plain char strings.
std::vector<ApprovalAmountItem> items(std::vector<std::pair<const char*, std::int64_t>> list) {
    std::vector<ApprovalAmountItem> out;
    for (const auto& [label, amount] : list) out.push_back({QString::fromUtf8(label), amount});
    return out;
}

std::vector<int> percents(const std::vector<AmountShare>& shares) {
    std::vector<int> out;
    for (const AmountShare& s : shares) out.push_back(s.percent);
    return out;
}

TEST(AmountSharesTest, LargestRemainderInItemOrder) {
    struct Case {
        std::vector<std::pair<const char*, std::int64_t>> items;
        std::vector<int> percents;
    };
    // Each share is rounded down and the missing points go to the largest remainders, with ties to
    // the earlier item. Three equal items floor to 33 each, 99 in all, so the first becomes 34.
    // Negative and zero amounts get 0 percent, and when nothing is positive all shares are 0
    // instead of a division by zero.
    const std::vector<Case> cases{
        {{{"식비", 300000}, {"교통비", 200000}}, {60, 40}},
        {{{"a", 100}, {"b", 100}, {"c", 100}}, {34, 33, 33}},
        {{{"a", 1}, {"b", 1}, {"c", 2}}, {25, 25, 50}},
        // The larger remainder wins over the earlier position: 2/3 of a point before 1/3.
        {{{"a", 1}, {"b", 2}}, {33, 67}},
        {{{"a", 100}, {"할인", -5000}, {"면세", 0}}, {100, 0, 0}},
        {{{"a", 0}, {"b", -1}}, {0, 0}},
        {{{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}, {"e", 1}}, {20, 20, 20, 20, 20}},
    };
    for (const Case& c : cases) {
        const auto shares = computeAmountShares(items(c.items));
        EXPECT_EQ(percents(shares), c.percents) << c.items.front().first;
        // Up to five items keep their order and their real amounts, so a discount still shows as
        // -5000 although its share is 0.
        for (std::size_t i = 0; i < shares.size(); ++i) EXPECT_EQ(shares[i].amount, c.items[i].second);
    }
    EXPECT_EQ(amountBarSpokenLabel(computeAmountShares(items({{"식비", 300000}, {"교통비", 200000}}))),
              QStringLiteral("식비 300,000원 60퍼센트, 교통비 200,000원 40퍼센트"));
}

TEST(AmountSharesTest, MoreThanFiveItemsKeepTheFourLargestAndTheRest) {
    const auto shares =
        computeAmountShares(items({{"a", 10}, {"b", 70}, {"c", 5}, {"d", 40}, {"e", 20}, {"f", 30}, {"g", -5}}));
    ASSERT_EQ(shares.size(), 5u);
    // The percentages are based on the five shown amounts, 70 + 40 + 30 + 20 + 10 = 170, so 70 is
    // 41.2 and becomes 41. Based on the positive items alone, 175, it would be exactly 40.
    EXPECT_EQ(shares[0], (AmountShare{QStringLiteral("b"), 70, 41}));
    EXPECT_EQ(shares[1].label, QStringLiteral("d"));
    EXPECT_EQ(shares[2].label, QStringLiteral("f"));
    EXPECT_EQ(shares[3].label, QStringLiteral("e"));
    // The others (10, 5 and -5) add up to 10; the negative takes its part of the sum.
    EXPECT_EQ(shares[4].label, QStringLiteral("그 외"));
    EXPECT_EQ(shares[4].amount, 10);
    int sum = 0;
    for (const AmountShare& s : shares) sum += s.percent;
    // Rounding down gives 41, 23, 17, 11 and 5, which is 97. The three missing points go to the
    // remainders of the last three, for 41, 23, 18, 12 and 6.
    EXPECT_EQ(sum, 100);
    // Position 4 and those past it share the rest fill, so an index beyond the five shares still
    // maps to a fill.
    EXPECT_EQ(fillOfPosition(4), Fill::rest);
    EXPECT_EQ(fillOfPosition(7), Fill::rest);
    EXPECT_EQ(fillOfPosition(1), Fill::hatch);
}

TEST(WaitingDaysTest, WindowInKoreanDays) {
    struct Case {
        QDateTime since, now;
        QDate first;
        std::size_t cells;
        std::int64_t extra;
        QString spoken;
    };
    // Days are differences between Korean dates, not spans of 24 hours: the second case lasts two
    // days and twenty minutes but counts as three. The window includes both end dates and holds at
    // most seven cells, so 1 to 11 March shows the 5th to the 11th and leaves 4 in extra, while
    // the spoken count stays 10.
    const std::vector<Case> cases{
        {kst(2024, 3, 5, 9), kst(2024, 3, 5, 23), QDate(2024, 3, 5), 1, 0, QStringLiteral("오늘 내 차례가 되었어요")},
        {kst(2024, 3, 2, 23, 50), kst(2024, 3, 5, 0, 10), QDate(2024, 3, 2), 4, 0, QStringLiteral("3월 2일부터 3일째 기다리는 중")},
        // Across a month end: the 30th and 31st before the 1st, by the Korean date (New York is
        // still on the day before at these hours).
        {kst(2024, 3, 30, 8), kst(2024, 4, 2, 8), QDate(2024, 3, 30), 4, 0, QStringLiteral("3월 30일부터 3일째 기다리는 중")},
        {kst(2024, 3, 1), kst(2024, 3, 11), QDate(2024, 3, 5), 7, 4, QStringLiteral("3월 1일부터 10일째 기다리는 중")},
        // A start after now counts as today.
        {kst(2024, 3, 6), kst(2024, 3, 5), QDate(2024, 3, 5), 1, 0, QStringLiteral("오늘 내 차례가 되었어요")},
    };
    for (const Case& c : cases) {
        const WaitingDayWindow w = waitingDayWindow(c.since, c.now);
        // This has to stop the test on a mismatch, because front() and back() below are undefined
        // on an empty list.
        ASSERT_EQ(w.days.size(), c.cells) << c.spoken.toStdString();
        EXPECT_EQ(w.days.front(), c.first);
        // The last cell is today in Korea even when the start lies after now, and older days are
        // the ones dropped from a long wait.
        EXPECT_EQ(w.days.back(), kstWallClock(c.now).date());
        for (std::size_t i = 1; i < w.days.size(); ++i) EXPECT_EQ(w.days[i - 1].addDays(1), w.days[i]);
        EXPECT_EQ(w.extra, c.extra);
        EXPECT_EQ(waitingTrackSpokenLabel(c.since, c.now), c.spoken);
    }
    EXPECT_EQ(waitingDayWindow(kst(2024, 3, 30), kst(2024, 4, 1)).days,
              (std::vector<QDate>{QDate(2024, 3, 30), QDate(2024, 3, 31), QDate(2024, 4, 1)}));
}

TEST(WaitingDaysTest, SentenceAndWordJoiners) {
    // Joins the text of the parts and drops their flags, which are checked separately below.
    auto text = [](const std::vector<std::pair<QString, bool>>& parts) {
        QString s;
        for (const auto& p : parts) s += p.first;
        return s;
    };
    EXPECT_EQ(text(waitingSentenceParts(QStringLiteral("이서연 팀장"), 3, QStringLiteral("최수아"))),
              QStringLiteral("기안자 이서연 팀장님이 3일째 기다리고 있어요. 승인하면 최수아님께 넘어가요."));
    // Zero days reads as "from today" instead of a number, and without a next approver the
    // sentence says the approval ends here.
    const auto last = waitingSentenceParts(QStringLiteral("이서연"), 0, std::nullopt);
    EXPECT_EQ(text(last), QStringLiteral("기안자 이서연님이 오늘부터 기다리고 있어요. 승인하면 결재가 끝나요."));
    EXPECT_TRUE(last[3].second);
    EXPECT_FALSE(last[4].second);

    // U+2060 is the word joiner, which forbids a line break at its place. Korean text may
    // otherwise break between any two syllables. It goes between characters, so a text of one
    // character or none comes back unchanged.
    EXPECT_EQ(keepWordsTogether(QStringLiteral("결재")), QStringLiteral("결\u2060재"));
    EXPECT_EQ(keepWordsTogether(QStringLiteral("a")), QStringLiteral("a"));
    EXPECT_EQ(keepWordsTogether(QString()), QString());
    // A character outside the basic plane stays whole.
    EXPECT_EQ(keepWordsTogether(QStringLiteral("\U0001F600b")), QStringLiteral("\U0001F600\u2060b"));
}

TEST(ApprovalDocumentRulesTest, ChipRulesInOrder) {
    const QDateTime now = kst(2024, 3, 8);
    struct Case {
        bool myTurn;
        S status;
        QDateTime drafted;
        DocumentChip chip;
    };
    // The waiting chip with its day count needs both the user's turn and a pending status. With
    // any other status the turn is ignored, as for the approved case. The second case spans two
    // and a half days but reads as three, because dates are compared.
    const std::vector<Case> cases{
        {true, S::pending, kst(2024, 3, 8, 1), {QStringLiteral("결재 대기 · 오늘 올라옴"), StatusMarkTone::waiting}},
        // Counted from the drafting day, not from the user's turn.
        {true, S::pending, kst(2024, 3, 5, 23), {QStringLiteral("결재 대기 · 3일째"), StatusMarkTone::waiting}},
        {true, S::approved, kst(2024, 3, 5), {QStringLiteral("승인"), StatusMarkTone::done}},
        {false, S::rejected, kst(2024, 3, 5), {QStringLiteral("반려"), StatusMarkTone::rejected}},
        {false, S::pending, kst(2024, 3, 5), {QStringLiteral("진행"), StatusMarkTone::progress}},
        {true, S::waiting, kst(2024, 3, 5), {QStringLiteral("대기"), StatusMarkTone::waiting}},
    };
    for (const Case& c : cases) {
        ApprovalSummary s;
        s.myTurn = c.myTurn;
        s.status = c.status;
        s.draftedAt = c.drafted;
        EXPECT_EQ(approvalDocumentChip(s, now), c.chip) << c.chip.label.toStdString();
    }
    EXPECT_EQ(myTurnLabel(false, 0), QStringLiteral("내 차례 · 오늘"));
    EXPECT_EQ(myTurnLabel(false, 2), QStringLiteral("내 차례 · 2일째"));
    // With true as the first argument the day part is left out, even though two days are passed.
    EXPECT_EQ(myTurnLabel(true, 2), QStringLiteral("내 차례"));
    EXPECT_EQ(approveButtonLabel(std::nullopt), QStringLiteral("승인"));
    EXPECT_EQ(approveButtonLabel(1250000), QStringLiteral("1,250,000원 승인"));
}

TEST(ApprovalDocumentRulesTest, LayoutByWidth) {
    struct Case {
        bool inPane;
        int width;
        bool amount, line, waiting;
        CardAreaLayout layout;
    };
    // Two columns need the pane, a width of at least 640 and at least two cards to place. The
    // second flag follows the amount card: it stays true for amount and waiting without a line,
    // and is false once the line card takes the left side.
    const std::vector<Case> cards{
        {true, 640, true, true, true, {true, true}},
        {true, 639, true, true, true, {false, false}},
        {false, 1200, true, true, false, {false, false}},
        {true, 900, false, true, true, {true, false}},     // the line card moves left
        {true, 900, false, true, false, {false, false}},   // the line card alone: one column
        {true, 900, false, false, true, {false, false}},
        {true, 900, true, false, false, {false, false}},   // the amount card alone
        {true, 900, true, false, true, {true, true}},
    };
    for (const Case& c : cards)
        EXPECT_EQ(approvalCardLayout(c.inPane, c.width, c.amount, c.line, c.waiting), c.layout)
            << c.width << " " << c.amount << c.line << c.waiting;

    struct Bar {
        bool inPane;
        int width;
        ActionBarLayout layout;
    };
    // Both thresholds apply inside the pane only: the first flag turns on at 560, and the number
    // falls from 48 to 12 below 320. Outside the pane even a width of 300 keeps 48.
    const std::vector<Bar> bars{
        {true, 560, {true, 48}}, {true, 559, {false, 48}}, {true, 319, {false, 12}},
        {true, 300, {false, 12}}, {true, 320, {false, 48}}, {false, 300, {false, 48}}, {false, 900, {false, 48}},
    };
    for (const Bar& b : bars) EXPECT_EQ(approvalBarLayout(b.inPane, b.width), b.layout) << b.inPane << " " << b.width;
}

// ---- approving, the done card and the boxes ----

TEST(ApprovalDoneRulesTest, TheDoneCardsStepsAndTexts) {
    // Drafter approved, me pending, B waiting, C waiting.
    const std::vector<ApprovalStep> line{step("d", "이서연", S::approved), step("me", "김민준", S::pending),
                                         step("b", "박지훈", S::waiting, {}, QStringLiteral("팀장")), step("c", "최수아", S::waiting)};
    // The line still has the user's step as pending, so the function itself presents it as just
    // approved and promotes the waiting step after it to next.
    const std::vector<StepTrackEntry> entries = doneStepEntries(line, QStringLiteral("d"));
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0], (StepTrackEntry{QStringLiteral("기안"), K::done, QStringLiteral("이서연")}));
    EXPECT_EQ(entries[1], (StepTrackEntry{QStringLiteral("방금 승인"), K::mine, QStringLiteral("김민준")}));
    EXPECT_EQ(entries[2], (StepTrackEntry{QStringLiteral("이제 차례"), K::next, QStringLiteral("박지훈 팀장")}));
    EXPECT_EQ(entries[3], (StepTrackEntry{QStringLiteral("예정"), K::waiting, QStringLiteral("최수아")}));
    // The last connector is plain: a next node as the starting end has no special kind, in
    // contrast to a now node, whose connector to a waiting node is dashed.
    EXPECT_EQ(trackConnectors(entries), (std::vector<T>{T::done, T::next, T::plain}));
    // Counting the pending step makes the total agree with the card, which already shows the
    // user's step as approved: 1 + 1 of 4.
    EXPECT_EQ(countApprovedSteps(line, true), (std::pair<int, int>{2, 4}));

    // Two pending steps: the first is the one just approved, the second waits its turn.
    const std::vector<StepTrackEntry> twice =
        doneStepEntries({step("me", "김민준", S::pending), step("x", "이서연", S::pending)}, QStringLiteral("z"));
    EXPECT_EQ(twice[0].label, QStringLiteral("방금 승인"));
    EXPECT_EQ(twice[1].label, QStringLiteral("예정"));
    // Approved by someone else first: "승인", never "기안".
    EXPECT_EQ(doneStepEntries({step("a", "A", S::approved), step("me", "B", S::pending)}, QStringLiteral("d"))[0].label,
              QStringLiteral("승인"));

    // An absent next approver selects the closing sentence, and an absent amount is dropped
    // together with its space, so the full stop follows the title directly.
    EXPECT_EQ(approvedMessage(std::nullopt, QStringLiteral("출장비 정산"), 1250000),
              QStringLiteral("승인했어요. 출장비 정산 1,250,000원. 결재가 끝났어요."));
    EXPECT_EQ(approvedMessage(QStringLiteral("박지훈 팀장"), QStringLiteral("비품"), std::nullopt),
              QStringLiteral("승인했어요. 비품. 박지훈 팀장님께 넘어갔어요."));
    EXPECT_EQ(approvalDoneStatusText(std::nullopt), QStringLiteral("결재가 끝났어요"));
    // The object particle depends on the title's last syllable: 산 ends in a consonant and takes 을,
    // while 매 in the next title ends in a vowel and takes 를.
    EXPECT_EQ(approveSheetTitle(QStringLiteral("출장비 정산")), QStringLiteral("‘출장비 정산’을 승인할까요?"));
    EXPECT_EQ(rejectSheetTitle(QStringLiteral("비품 구매")), QStringLiteral("‘비품 구매’를 반려할까요?"));
}

TEST(ApprovalDoneRulesTest, RingSecondsAndFifths) {
    struct Case {
        double remaining;
        int seconds;
        double smooth, stepped;
    };
    // The fraction is limited to 0 to 1, and the seconds are five times that, rounded up: 0.78
    // gives 3.9, shown as 4, and 0.02 still shows 1. Zero appears when nothing is left. The
    // stepped ring is those seconds divided by five, so ring and number change together.
    const std::vector<Case> cases{
        {1.0, 5, 1.0, 1.0}, {0.98, 5, 0.98, 1.0}, {0.8, 4, 0.8, 0.8}, {0.78, 4, 0.78, 0.8},
        {0.02, 1, 0.02, 0.2}, {0.0, 0, 0.0, 0.0}, {-0.1, 0, 0.0, 0.0}, {1.3, 5, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(doneSeconds(c.remaining), c.seconds) << c.remaining;
        EXPECT_DOUBLE_EQ(doneFraction(c.remaining, false), c.smooth) << c.remaining;
        // A tolerance is used here because fifths such as 0.2 have no exact binary form.
        EXPECT_NEAR(doneFraction(c.remaining, true), c.stepped, 1e-9) << c.remaining;
    }
    // 6 px dashes every 10 px, the last cut at the end.
    EXPECT_EQ(outlineDashes(25), (std::vector<std::pair<double, double>>{{0, 6}, {10, 16}, {20, 25}}));
    EXPECT_TRUE(outlineDashes(0).empty());
}

TEST(ApprovalBoxRulesTest, ToDoCountsAndRowStatus) {
    // The second and third numbers are both taken off the first: 3 - 1 - 1 = 1.
    EXPECT_EQ(todoTabCount(3, 1, 1), 1);
    EXPECT_EQ(todoTabCount(1, 2, 0), 0);  // never below 0
    EXPECT_EQ(todoTabCount(0, 0, 0), 0);

    const QDateTime now = kst(2024, 3, 6, 0, 30);
    ApprovalSummary s;
    s.draftedAt = kst(2024, 3, 5, 23, 50);  // yesterday in Korea, forty minutes ago
    // The to-do row counts days from the drafting date, and crossing midnight in Korea is enough
    // to make it one day.
    EXPECT_EQ(approvalRowStatus(ApprovalBoxKind::todo, s, now), (DocumentChip{QStringLiteral("1일째 대기"), StatusMarkTone::waiting}));
    s.draftedAt = kst(2024, 3, 6, 0, 10);
    EXPECT_EQ(approvalRowStatus(ApprovalBoxKind::todo, s, now).label, QStringLiteral("오늘 올라옴"));
    // The same summary is changed step by step from here on, so each check relies on the
    // assignments before it.
    s.status = S::rejected;
    EXPECT_EQ(approvalRowStatus(ApprovalBoxKind::done, s, now), (DocumentChip{QStringLiteral("반려"), StatusMarkTone::rejected}));
    s.status = S::approved;
    EXPECT_EQ(approvalRowStatus(ApprovalBoxKind::cc, s, now), (DocumentChip{QStringLiteral("승인"), StatusMarkTone::done}));
    s.status = S::pending;
    s.myTurn = false;
    EXPECT_EQ(approvalRowStatus(ApprovalBoxKind::mine, s, now), (DocumentChip{QStringLiteral("진행"), StatusMarkTone::progress}));
    s.myTurn = true;
    // Outside the to-do box the user's turn changes a pending row from progress to waiting, but
    // without the day count that a to-do row shows.
    EXPECT_EQ(approvalRowStatus(ApprovalBoxKind::mine, s, now), (DocumentChip{QStringLiteral("대기"), StatusMarkTone::waiting}));
}

}  // namespace
}  // namespace kesto

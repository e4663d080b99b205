/*
 * Turns loaded approval records into the labels, node kinds, amount shares and layout choices that
 * the document view, the done card and the box lists show. The functions keep no state and take
 * the current time as `now`. A line of steps becomes entries through lineEntries while the
 * document is open, or through doneStepEntries after an approval; trackConnectors then derives the
 * connectors from the kinds of neighbouring entries, and connectorSpan and waitDashes give their
 * geometry. Amount items go through computeAmountShares first, because the spoken label reads the
 * percents it fills in. Waiting times all come from kstDaysBetween, so the texts agree on when a
 * day has passed.
 */
#include "approvals/approval_view_rules.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "approvals/approval_forms.h"
#include "calendar/kst_time.h"
#include "core/helpers.h"

namespace kesto {

std::pair<int, int> countApprovedSteps(const std::vector<ApprovalStep>& line, bool countPending) {
    int approved = 0;
    for (const ApprovalStep& s : line)
        if (s.state == ApprovalStepState::approved || (countPending && s.state == ApprovalStepState::pending)) ++approved;
    return {approved, int(line.size())};
}

// The first match decides, in this order: a pending step, a rejected one, all approved, and the
// bare count. With approved, pending, waiting the pending step has index 1, which gives "3단계 중
// 2단계"; a line that holds both a pending and a rejected step is described by the pending one.
QString lineSummaryText(const std::vector<ApprovalStep>& line) {
    const QString n = QString::number(line.size());
    const auto firstIn = [&](ApprovalStepState state) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < line.size(); ++i)
            if (line[i].state == state) return i;
        return std::nullopt;
    };
    if (const auto k = firstIn(ApprovalStepState::pending))
        return n + QStringLiteral("단계 중 ") + QString::number(*k + 1) + QStringLiteral("단계");
    if (const auto r = firstIn(ApprovalStepState::rejected))
        return n + QStringLiteral("단계 중 ") + QString::number(*r + 1) + QStringLiteral("단계에서 반려");
    // all_of is true for an empty line, so the emptiness test is what keeps a document without
    // steps from reading as fully approved; it falls through to "0단계".
    const bool allApproved = !line.empty() && std::all_of(line.begin(), line.end(), [](const ApprovalStep& s) {
        return s.state == ApprovalStepState::approved;
    });
    if (allApproved) return n + QStringLiteral("단계 모두 승인");
    return n + QStringLiteral("단계");
}

std::vector<StepTrackEntry> lineEntries(const std::vector<ApprovalStep>& line, const QString& drafterEmployeeNo, bool actionable,
                                        const QString& myTurnLabel, const QDateTime& now) {
    std::vector<StepTrackEntry> out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        const ApprovalStep& s = line[i];
        StepTrackEntry e;
        e.name = appendTitleToName(s.name, s.position, s.title);
        // Both conditions matter: the drafter may appear again later in the line as an approver,
        // and the first step may belong to someone else. Neither of those steps is labelled as the
        // drafting.
        const bool drafter = i == 0 && s.employeeNo == drafterEmployeeNo;
        const QString acted = s.actedAt ? QStringLiteral(" · ") + formatApprovalShortDate(*s.actedAt, now) : QString();
        switch (s.state) {
        case ApprovalStepState::rejected:
            e.label = QStringLiteral("반려") + acted;
            e.kind = NodeKind::rejected;
            break;
        case ApprovalStepState::approved:
            e.label = QStringLiteral("승인") + acted;
            e.kind = NodeKind::done;
            break;
        case ApprovalStepState::waiting:
            e.label = QStringLiteral("예정");
            e.kind = NodeKind::waiting;
            break;
        case ApprovalStepState::pending:
            // The same pending step looks different to the person who can act on it: `actionable`
            // selects the caller's label and the kind `now`, while other viewers see `current`.
            // connectorKind relies on this difference, since a dashed waiting connector starts
            // from `now` but not from `current`.
            e.label = actionable ? myTurnLabel : QStringLiteral("결재 중");
            e.kind = actionable ? NodeKind::now : NodeKind::current;
            break;
        }
        // Runs after the switch because it replaces the label chosen there. The kind stays as the
        // state set it, so an approved drafting step reads "기안" but is still drawn as `done`.
        if (drafter) e.label = QStringLiteral("기안") + acted;
        out.push_back(std::move(e));
    }
    return out;
}

// The order of the tests matters. A `next` node takes its own connector whatever precedes it, so
// mine to next is `next` and not `done`. Pairs that no test names, such as current to waiting or
// rejected to waiting, are `plain`.
TrackKind connectorKind(NodeKind from, NodeKind to) {
    if (to == NodeKind::next) return TrackKind::next;
    if (from == NodeKind::now && to == NodeKind::waiting) return TrackKind::wait;
    const bool fromDone = from == NodeKind::done || from == NodeKind::mine;
    const bool toReached = to == NodeKind::done || to == NodeKind::mine || to == NodeKind::now || to == NodeKind::current ||
                           to == NodeKind::rejected;
    if (fromDone && toReached) return TrackKind::done;
    return TrackKind::plain;
}

std::vector<TrackKind> trackConnectors(const std::vector<StepTrackEntry>& entries) {
    std::vector<TrackKind> out;
    // The bound is written i + 1 < size because size() - 1 would wrap around for an empty list.
    // Three entries give two connectors; none or one gives no connector.
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) out.push_back(connectorKind(entries[i].kind, entries[i + 1].kind));
    return out;
}

std::optional<std::pair<double, double>> connectorSpan(int index, int connectors, double width) {
    // The track has one more node than connectors, and each node sits in the middle of an equal
    // slot. Width 300 with 2 connectors makes slots of 100, so connector 0 runs from 50 + 16 = 66
    // to 150 - 16 = 134. The length is the slot less 32, so slots of 32 or narrower have no
    // connector.
    const double slot = width / double(connectors + 1);
    const double x1 = (index + 0.5) * slot + 16;
    const double x2 = (index + 1.5) * slot - 16;
    if (x2 <= x1) return std::nullopt;
    return std::pair{x1, x2};
}

std::vector<std::pair<double, double>> waitDashes(double x1, double x2) {
    std::vector<std::pair<double, double>> out;
    for (int k = 0;; ++k) {
        // Computed from k instead of adding 10 to a running value, so rounding errors do not build
        // up along the track. From 0 to 25 the dashes are 0-6, 10-16 and 20-25.
        const double start = x1 + 10.0 * k;
        if (start >= x2) break;
        out.emplace_back(start, std::min(start + 6, x2));
    }
    return out;
}

// Positions follow the list from computeAmountShares, which has at most five entries. The fifth
// falls to `rest`, whether it is the combined "그 외" share or simply the last of exactly five
// items.
Fill fillOfPosition(int position) {
    switch (position) {
    case 0: return Fill::solid;
    case 1: return Fill::hatch;
    case 2: return Fill::dots;
    case 3: return Fill::plain;
    default: return Fill::rest;
    }
}

// Up to five items keep the document's order; a longer list is reordered by amount, largest first.
// The sums stay within 64 bits because ApprovalDocument::fromJson refuses a document whose
// absolute amounts do not add up within that range; items from another source must meet the same
// condition.
std::vector<AmountShare> computeAmountShares(const std::vector<ApprovalAmountItem>& items) {
    std::vector<AmountShare> shares;
    for (const ApprovalAmountItem& item : items) shares.push_back({item.label, item.amount, 0});
    if (shares.size() > 5) {
        std::vector<AmountShare> sorted = shares;
        // Stable, so items of equal amount keep the document's order and the same document always
        // folds the same items into "그 외".
        std::stable_sort(sorted.begin(), sorted.end(), [](const AmountShare& a, const AmountShare& b) { return a.amount > b.amount; });
        std::int64_t others = 0;
        for (std::size_t i = 4; i < sorted.size(); ++i) others += sorted[i].amount;
        sorted.resize(4);
        sorted.push_back({QStringLiteral("그 외"), others, 0});
        shares = std::move(sorted);
    }
    std::int64_t positiveTotal = 0;
    for (const AmountShare& s : shares)
        if (s.amount > 0) positiveTotal += s.amount;
    // Without a positive amount there is nothing to divide by: the shares go back with their
    // amounts and with 0 percent each. This also covers an empty list.
    if (positiveTotal <= 0) return shares;
    std::vector<double> fraction(shares.size());
    int sum = 0;
    for (std::size_t i = 0; i < shares.size(); ++i) {
        // Whole numbers first, so 100 of 300 is exactly 33 with the fraction 1/3.
        const std::int64_t amount = std::max<std::int64_t>(shares[i].amount, 0);
        // Widened before the multiplication, because a large amount times 100 can exceed 64 bits
        // even when the amount itself fits.
        const long double scaled = (long double)amount * 100;
        const std::int64_t whole = std::int64_t(scaled / positiveTotal);
        shares[i].percent = int(whole);
        fraction[i] = double((scaled - (long double)whole * positiveTotal) / positiveTotal);
        sum += shares[i].percent;
    }
    std::vector<std::size_t> order(shares.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return fraction[a] > fraction[b]; });
    // Rounding down leaves the sum short of 100, and the missing points go one by one to the
    // largest fractions. Amounts 1 and 2 give 33 and 66 with fractions 1/3 and 2/3, so the one
    // missing point makes the second 67. On equal fractions the earlier share gets the point,
    // since the sort is stable.
    for (int k = 0; k < 100 - sum && k < int(order.size()); ++k) shares[order[std::size_t(k)]].percent += 1;
    return shares;
}

QString amountBarSpokenLabel(const std::vector<AmountShare>& shares) {
    QStringList parts;
    for (const AmountShare& s : shares)
        parts << s.label + QLatin1Char(' ') + formatWon(s.amount) + QLatin1Char(' ') + QString::number(s.percent) + QStringLiteral("퍼센트");
    return parts.join(QStringLiteral(", "));
}

WaitingDayWindow waitingDayWindow(const QDateTime& since, const QDateTime& now) {
    const std::int64_t waited = kstDaysBetween(since, now);
    // Today counts as a day too, hence waited + 1, and at most seven are shown. After 2 days of
    // waiting there are 3 days and `extra` is 0; after 9 days there are 7 and `extra` is 3. If
    // `since` lies a day or more after `now`, the window is empty and `extra` is 0.
    const std::int64_t count = std::min<std::int64_t>(waited + 1, 7);
    const QDate today = kstWallClock(now).date();
    WaitingDayWindow w;
    for (std::int64_t i = count - 1; i >= 0; --i) w.days.push_back(today.addDays(-i));
    w.extra = waited + 1 - count;
    return w;
}

QString keepWordsTogether(const QString& word) {
    QString out;
    // Split by code point and not by QChar, so a character stored as a surrogate pair is not torn
    // apart. U+2060, the word joiner, forbids a line break at its place; a word of three
    // characters gets two of them.
    const QList<uint> points = word.toUcs4();
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (i > 0) out += QChar(0x2060);
        const char32_t c = points[i];
        out += QString::fromUcs4(&c, 1);
    }
    return out;
}

QString waitingTrackSpokenLabel(const QDateTime& since, const QDateTime& now) {
    const std::int64_t waited = kstDaysBetween(since, now);
    if (waited <= 0) return QStringLiteral("오늘 내 차례가 되었어요");
    // The start date is counted back from today's KST date, so the date and the number of days in
    // the sentence always agree: 3 days on 5 March name 2 March.
    const QDate start = kstWallClock(now).date().addDays(-waited);
    return QStringLiteral("%1월 %2일부터 %3일째 기다리는 중").arg(start.month()).arg(start.day()).arg(waited);
}

std::vector<std::pair<QString, bool>> waitingSentenceParts(const QString& drafter, std::int64_t waited,
                                                           const std::optional<QString>& next) {
    // The parts are meant to be joined as they stand, so the spaces between words are inside the
    // unmarked texts. The marked parts are the drafter, the waiting time and, when there is one,
    // the next approver; no `next` means this approval ends the line.
    std::vector<std::pair<QString, bool>> parts{
        {QStringLiteral("기안자 "), false},
        {drafter, true},
        {QStringLiteral("님이 "), false},
        {waited > 0 ? QString::number(waited) + QStringLiteral("일째") : QStringLiteral("오늘부터"), true},
        {QStringLiteral(" 기다리고 있어요. "), false}};
    if (!next) {
        parts.emplace_back(QStringLiteral("승인하면 결재가 끝나요."), false);
    } else {
        parts.emplace_back(QStringLiteral("승인하면 "), false);
        parts.emplace_back(*next, true);
        parts.emplace_back(QStringLiteral("님께 넘어가요."), false);
    }
    return parts;
}

// The viewer's own pending turn comes first and shows the days. A finished state wins over
// `myTurn`, so a rejected document stays "반려" even with the flag set. "대기" remains for a document
// that is the viewer's turn but whose state was read as `waiting`.
DocumentChip approvalDocumentChip(const ApprovalSummary& summary, const QDateTime& now) {
    if (summary.myTurn && summary.status == ApprovalStepState::pending)
        return {approvalWaitingLabel(kstDaysBetween(summary.draftedAt, now)), StatusMarkTone::waiting};
    if (summary.status == ApprovalStepState::approved) return {QStringLiteral("승인"), StatusMarkTone::done};
    if (summary.status == ApprovalStepState::rejected) return {QStringLiteral("반려"), StatusMarkTone::rejected};
    if (!summary.myTurn) return {QStringLiteral("진행"), StatusMarkTone::progress};
    return {QStringLiteral("대기"), StatusMarkTone::waiting};
}

QString myTurnLabel(bool inPane, std::int64_t waitingDays) {
    if (inPane) return QStringLiteral("내 차례");
    return QStringLiteral("내 차례 · ") + (waitingDays > 0 ? QString::number(waitingDays) + QStringLiteral("일째") : QStringLiteral("오늘"));
}

// A row needs a pane at least 640 wide and two cards to put side by side. The amount card is on
// the left when present; without it the line card goes left and the waiting card right. A single
// card stays in one column, which is what {} stands for.
CardAreaLayout approvalCardLayout(bool inPane, int width, bool hasAmount, bool hasLine, bool hasWaiting) {
    if (!inPane || width < 640 || !(hasLine || hasWaiting)) return {};
    if (hasAmount) return {true, true};
    if (hasLine && hasWaiting) return {true, false};
    return {};
}

// The narrow gap of 12 applies only to panes under 320. A pane of 400 gets no summary and the gap
// 48, as does a phone page of any width.
ActionBarLayout approvalBarLayout(bool inPane, int width) {
    if (inPane && width >= 560) return {true, 48};
    return {false, inPane && width < 320 ? 12 : 48};
}

QString approveButtonLabel(const std::optional<std::int64_t>& total) {
    return total ? formatWon(*total) + QStringLiteral(" 승인") : QStringLiteral("승인");
}

// ---- approving, the done card and the boxes ----

QString approvedMessage(const std::optional<QString>& next, const QString& title, const std::optional<std::int64_t>& amount) {
    QString out = QStringLiteral("승인했어요. ") + title;
    if (amount) out += QLatin1Char(' ') + formatWon(*amount);
    out += QStringLiteral(". ");
    out += next ? *next + QStringLiteral("님께 넘어갔어요.") : QStringLiteral("결재가 끝났어요.");
    return out;
}

QString approvalDoneStatusText(const std::optional<QString>& next) {
    return next ? *next + QStringLiteral("님께 넘어갔어요") : QStringLiteral("결재가 끝났어요");
}

// Expects the line as it was before the approval, with the approved step still pending. The
// drafter's approved step, a pending and two waiting ones become "기안", "방금 승인", "이제 차례" and "예정".
// Without a pending step the first waiting one is marked as next; a second pending step falls
// through to "예정".
std::vector<StepTrackEntry> doneStepEntries(const std::vector<ApprovalStep>& line, const QString& drafterEmployeeNo) {
    std::optional<std::size_t> pending;
    for (std::size_t i = 0; i < line.size() && !pending; ++i)
        if (line[i].state == ApprovalStepState::pending) pending = i;
    bool nextMarked = false;
    std::vector<StepTrackEntry> out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        const ApprovalStep& s = line[i];
        StepTrackEntry e;
        e.name = appendTitleToName(s.name, s.position, s.title);
        if (pending && i == *pending) {
            e.label = QStringLiteral("방금 승인");
            e.kind = NodeKind::mine;
        } else if (s.state == ApprovalStepState::approved) {
            e.label = i == 0 && s.employeeNo == drafterEmployeeNo ? QStringLiteral("기안") : QStringLiteral("승인");
            e.kind = NodeKind::done;
        } else if (s.state == ApprovalStepState::waiting && (!pending || i > *pending) && !nextMarked) {
            nextMarked = true;
            e.label = QStringLiteral("이제 차례");
            e.kind = NodeKind::next;
        } else if (s.state == ApprovalStepState::rejected) {
            e.label = QStringLiteral("반려");
            e.kind = NodeKind::rejected;
        } else {
            e.label = QStringLiteral("예정");
            e.kind = NodeKind::waiting;
        }
        out.push_back(std::move(e));
    }
    return out;
}

double doneFraction(double remaining, bool stepped) {
    const double x = std::clamp(remaining, 0.0, 1.0);
    // Stepped, 0.5 becomes ceil(2.5) / 5 = 0.6. The small subtraction keeps a product that lands
    // just above a whole number from jumping to the next fifth. doneSeconds uses the same formula,
    // so the stepped outline and the number change together.
    return stepped ? std::ceil(x * 5 - 1e-9) / 5 : x;
}

int doneSeconds(double remaining) { return int(std::ceil(std::clamp(remaining, 0.0, 1.0) * 5 - 1e-9)); }

std::vector<std::pair<double, double>> outlineDashes(double length) {
    std::vector<std::pair<double, double>> out;
    for (double d = 0; d < length; d += 10) out.push_back({d, std::min(d + 6, length)});
    return out;
}

std::int64_t todoTabCount(std::int64_t serverCount, std::size_t scheduled, std::size_t committedListed) {
    // The three counts can disagree for a while, for example when the server has already dropped a
    // document that is still listed here, so the difference is limited: 2 less 1 less 2 shows 0.
    return std::max<std::int64_t>(0, serverCount - std::int64_t(scheduled) - std::int64_t(committedListed));
}

QString approveSheetTitle(const QString& title) {
    // The particle is chosen from the bare title, although it is printed after the closing
    // quotation mark.
    return QStringLiteral("‘") + title + QStringLiteral("’") + objectParticle(title) + QStringLiteral(" 승인할까요?");
}

QString rejectSheetTitle(const QString& title) {
    return QStringLiteral("‘") + title + QStringLiteral("’") + objectParticle(title) + QStringLiteral(" 반려할까요?");
}

DocumentChip approvalRowStatus(ApprovalBoxKind box, const ApprovalSummary& s, const QDateTime& now) {
    // In the to-do box the waiting time is shown without looking at the state or `myTurn`. The
    // days count from the drafting, as in the header's chip.
    if (box == ApprovalBoxKind::todo) {
        const std::int64_t days = kstDaysBetween(s.draftedAt, now);
        return {days > 0 ? QString::number(days) + QStringLiteral("일째 대기") : QStringLiteral("오늘 올라옴"), StatusMarkTone::waiting};
    }
    if (s.status == ApprovalStepState::approved) return {QStringLiteral("승인"), StatusMarkTone::done};
    if (s.status == ApprovalStepState::rejected) return {QStringLiteral("반려"), StatusMarkTone::rejected};
    return s.myTurn ? DocumentChip{QStringLiteral("대기"), StatusMarkTone::waiting} : DocumentChip{QStringLiteral("진행"), StatusMarkTone::progress};
}

}  // namespace kesto

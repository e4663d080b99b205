#pragma once

// What the document view decides from a loaded document, free of widgets: the line's entries and
// connectors, the amount shares, the waiting days, the header chip and the layout by width.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "approvals/approval_records.h"
#include "ui/marks.h"

namespace kesto {

// The look of one step node.
enum class NodeKind { mine, done, now, current, next, waiting, rejected };
// The look of the connector between two neighbouring nodes.
enum class TrackKind { done, wait, next, plain };

struct StepTrackEntry {
    QString label;
    NodeKind kind = NodeKind::waiting;
    QString name;
    bool operator==(const StepTrackEntry&) const = default;
};

// (approved, total); pending steps count as approved when countPending is true.
std::pair<int, int> countApprovedSteps(const std::vector<ApprovalStep>& line, bool countPending);
// "3단계 중 2단계", "3단계 중 2단계에서 반려", "2단계 모두 승인" or "2단계".
QString lineSummaryText(const std::vector<ApprovalStep>& line);
std::vector<StepTrackEntry> lineEntries(const std::vector<ApprovalStep>& line, const QString& drafterEmployeeNo, bool actionable,
                                        const QString& myTurnLabel, const QDateTime& now);
TrackKind connectorKind(NodeKind from, NodeKind to);
std::vector<TrackKind> trackConnectors(const std::vector<StepTrackEntry>& entries);

// Where connector i of a track w wide runs: from the right edge of node i to the left edge of
// node i + 1; none when the nodes are too close.
std::optional<std::pair<double, double>> connectorSpan(int index, int connectors, double width);
// The dashes of a waiting connector from x1 to x2: 6 long, one every 10, the last cut at x2.
std::vector<std::pair<double, double>> waitDashes(double x1, double x2);

// One share of the amount breakdown.
struct AmountShare {
    QString label;
    std::int64_t amount = 0;
    int percent = 0;
    bool operator==(const AmountShare&) const = default;
};
// The pattern of a share, by its position in the share list.
enum class Fill { solid, hatch, dots, plain, rest };
Fill fillOfPosition(int position);

// At most 5 shares (the 4 largest and "그 외" beyond 5 items); percents by largest remainder,
// adding up to 100 when some amount is above 0; amounts below 0 count as 0.
std::vector<AmountShare> computeAmountShares(const std::vector<ApprovalAmountItem>& items);
// The bar's one spoken label: "식비 300,000원 60퍼센트, ...".
QString amountBarSpokenLabel(const std::vector<AmountShare>& shares);

struct WaitingDayWindow {
    std::vector<QDate> days;  // oldest first, the last one today (KST)
    std::int64_t extra = 0;   // earlier waiting days not shown
    bool operator==(const WaitingDayWindow&) const = default;
};
WaitingDayWindow waitingDayWindow(const QDateTime& since, const QDateTime& now);
// The word with U+2060 between every two of its characters.
QString keepWordsTogether(const QString& word);
// The day track's spoken label: "3월 2일부터 3일째 기다리는 중" or "오늘 내 차례가 되었어요".
QString waitingTrackSpokenLabel(const QDateTime& since, const QDateTime& now);
// The waiting card's sentence as its parts: text and whether it is marked (bold).
std::vector<std::pair<QString, bool>> waitingSentenceParts(const QString& drafter, std::int64_t waited,
                                                           const std::optional<QString>& next);

struct DocumentChip {
    QString label;
    StatusMarkTone tone = StatusMarkTone::waiting;
    bool operator==(const DocumentChip&) const = default;
};
// The header's status chip; its days count from the drafting day.
DocumentChip approvalDocumentChip(const ApprovalSummary& summary, const QDateTime& now);
// "내 차례 · 2일째" / "내 차례 · 오늘" on a phone page, "내 차례" in the pane.
QString myTurnLabel(bool inPane, std::int64_t waitingDays);

// The card area: a row (left column flex 11, right column flex 10) or one column.
struct CardAreaLayout {
    bool row = false;
    bool amountLeft = false;  // else the line card is the left column (in a row)
    bool operator==(const CardAreaLayout&) const = default;
};
CardAreaLayout approvalCardLayout(bool inPane, int width, bool hasAmount, bool hasLine, bool hasWaiting);

// The action bar: the summary beside the buttons (wide panes), else the gap between them.
struct ActionBarLayout {
    bool summary = false;
    int gap = 48;
    bool operator==(const ActionBarLayout&) const = default;
};
ActionBarLayout approvalBarLayout(bool inPane, int width);
// "승인" or "1,250,000원 승인".
QString approveButtonLabel(const std::optional<std::int64_t>& total);

// ---- approving, the done card and the boxes ----

// "승인했어요. " + title [+ " " + amount] + ". " + "결재가 끝났어요." or next + "님께 넘어갔어요.".
QString approvedMessage(const std::optional<QString>& next, const QString& title, const std::optional<std::int64_t>& amount);
// next + "님께 넘어갔어요", or "결재가 끝났어요".
QString approvalDoneStatusText(const std::optional<QString>& next);
// The done card's steps: the first pending one "방금 승인", the first waiting one after it
// "이제 차례", approved ones "기안" or "승인" without dates.
std::vector<StepTrackEntry> doneStepEntries(const std::vector<ApprovalStep>& line, const QString& drafterEmployeeNo);
// The drawn share of the undo window: limited to 0..1, raised to the next fifth when stepped.
double doneFraction(double remaining, bool stepped);
// The whole seconds left of the 5 s window: ceil(remaining * 5).
int doneSeconds(double remaining);
// The dashes along an outline of that length: 6 long from 0, 10, 20, ... (the last cut at the end).
std::vector<std::pair<double, double>> outlineDashes(double length);
// The to-do tab's count: the server's, less the scheduled ones and the committed ones still
// listed; never below 0.
std::int64_t todoTabCount(std::int64_t serverCount, std::size_t scheduled, std::size_t committedListed);
// "‘" + title + "’" + particle + " 승인할까요?" (or " 반려할까요?").
QString approveSheetTitle(const QString& title);
QString rejectSheetTitle(const QString& title);
// A status mark of a list row: the waiting time in the to-do box, else the state.
DocumentChip approvalRowStatus(ApprovalBoxKind box, const ApprovalSummary& summary, const QDateTime& now);

}  // namespace kesto

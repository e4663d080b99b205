#pragma once

// What the approval list, the action flows and the document view derive from the records, and
// the display forms they share. Times are instants; every form reads them in Korea Standard Time.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "approvals/approval_records.h"

namespace kesto {

// The summary's total when given; else the items' sum when there are items; else none. The
// document reader bounds the items, so the sum never overflows.
std::optional<std::int64_t> approvalDocumentTotal(const ApprovalDocument& document);

// The first waiting step after the pending one (after none: from the start), as name and
// title or position; none when there is no such step.
std::optional<QString> nextApproverLabel(const std::vector<ApprovalStep>& line);

// Since when the document waits for its pending step: the previous step's action, or the
// drafting time when the pending step is the first, there is none, or the previous step has no time.
QDateTime approvalWaitingSince(const std::vector<ApprovalStep>& line, const QDateTime& draftedAt);

// Whole KST calendar days from `from` to `to`; 0 when `to` is the earlier day.
std::int64_t kstDaysBetween(const QDateTime& from, const QDateTime& to);

// 2024.03.05 09:07 in KST.
QString formatApprovalDateTime(const QDateTime& instant);
// 03.05 when in the same KST year as `now`, else 2023.12.31.
QString formatApprovalShortDate(const QDateTime& instant, const QDateTime& now);
// "결재 대기 · 3일째", or "결재 대기 · 오늘 올라옴" for 0 days.
QString approvalWaitingLabel(std::int64_t days);

// "을" after a final consonant, "를" after a Hangul syllable without one; "을" for anything else,
// the empty text included. Trailing white space is not looked at.
QString objectParticle(const QString& title);

// 1,250,000원. Always the Korean grouping, whatever the desktop's locale.
QString formatWon(std::int64_t amount);

}  // namespace kesto

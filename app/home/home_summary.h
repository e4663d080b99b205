#pragma once

// The home page's vocabulary: the four summary cards and the header lines' texts.

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace kesto {

struct RailCounts;

enum class HomeSummaryKind { approvals, unreadChats, notices, todayEvents };
inline constexpr std::array<HomeSummaryKind, 4> kHomeSummaryKinds{HomeSummaryKind::approvals, HomeSummaryKind::unreadChats,
                                                                  HomeSummaryKind::notices, HomeSummaryKind::todayEvents};
QString homeSummaryKindName(HomeSummaryKind kind);  // the member name
QString homeSummaryKindText(HomeSummaryKind kind);  // "HomeSummaryKind.approvals"
int homeSummaryPosition(HomeSummaryKind kind);
QString homeSummaryLabel(HomeSummaryKind kind);
QString homeSummaryPath(HomeSummaryKind kind);
QString homeSummaryUnit(HomeSummaryKind kind);
QString homeSummaryTarget(HomeSummaryKind kind);
char32_t homeSummaryIcon(HomeSummaryKind kind);
// Whether the kind's count comes from an intranet system that may serve sample data.
bool homeSummaryUsesIntranet(HomeSummaryKind kind);

// The count of a rail-count kind (todayEvents has its own source and gives 0 here).
std::int64_t summaryCountOf(HomeSummaryKind kind, const RailCounts& counts);
// "결재할 문서 3건 (예시 데이터), 결재로 이동"; an absent count reads "알 수 없음".
QString homeSummarySpokenLabel(HomeSummaryKind kind, std::optional<std::int64_t> count, bool sample);

// The greeting by the local hour, with ", <name>님" when the trimmed name is not empty.
QString homeGreetingText(const QDateTime& time, const QString& name);
// Approvals, chats and notices to look at (mail is left out).
std::int64_t homeTodoCount(const RailCounts& counts);
QString homeTodoText(std::int64_t n);

}  // namespace kesto

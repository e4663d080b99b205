/*
 * Turns a summary kind, the rail counts, the clock and a user name into the words, paths, icons
 * and numbers shown on the home page. The functions keep no state and touch no widgets, so the
 * same input gives the same text, apart from the local time zone used by the greeting. A new kind
 * needs an entry in the switches here, and the two functions that test for approvals and notices
 * would otherwise treat it like chats and events.
 */
#include "home/home_summary.h"

#include "frame_model/badge_counts.h"
#include "ui/format.h"

namespace kesto {

QString homeSummaryKindName(HomeSummaryKind kind) {
    switch (kind) {
    case HomeSummaryKind::approvals: return QStringLiteral("approvals");
    case HomeSummaryKind::unreadChats: return QStringLiteral("unreadChats");
    case HomeSummaryKind::notices: return QStringLiteral("notices");
    case HomeSummaryKind::todayEvents: return QStringLiteral("todayEvents");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler that
    // checks enum switches can point out a kind that was added without a name.
    return {};
}

QString homeSummaryKindText(HomeSummaryKind kind) { return QStringLiteral("HomeSummaryKind.") + homeSummaryKindName(kind); }

// The declaration order is the position, from 0 for approvals to 3 for todayEvents.
// kHomeSummaryKinds lists the kinds in the same order, so reorder both together to keep the
// position equal to the array index.
int homeSummaryPosition(HomeSummaryKind kind) { return int(kind); }

QString homeSummaryLabel(HomeSummaryKind kind) {
    switch (kind) {
    case HomeSummaryKind::approvals: return QStringLiteral("결재할 문서");
    case HomeSummaryKind::unreadChats: return QStringLiteral("안 읽은 대화");
    case HomeSummaryKind::notices: return QStringLiteral("새 공지");
    case HomeSummaryKind::todayEvents: return QStringLiteral("오늘 일정");
    }
    return {};
}

QString homeSummaryPath(HomeSummaryKind kind) {
    switch (kind) {
    case HomeSummaryKind::approvals: return QStringLiteral("/approvals");
    case HomeSummaryKind::unreadChats: return QStringLiteral("/talk");
    case HomeSummaryKind::notices: return QStringLiteral("/notices");
    case HomeSummaryKind::todayEvents: return QStringLiteral("/calendar");
    }
    return {};
}

QString homeSummaryUnit(HomeSummaryKind kind) {
    return kind == HomeSummaryKind::approvals || kind == HomeSummaryKind::notices ? QStringLiteral("건") : QStringLiteral("개");
}

QString homeSummaryTarget(HomeSummaryKind kind) {
    switch (kind) {
    case HomeSummaryKind::approvals: return QStringLiteral("결재");
    case HomeSummaryKind::unreadChats: return QStringLiteral("사내대화");
    case HomeSummaryKind::notices: return QStringLiteral("공지");
    case HomeSummaryKind::todayEvents: return QStringLiteral("캘린더");
    }
    return {};
}

char32_t homeSummaryIcon(HomeSummaryKind kind) {
    switch (kind) {
    case HomeSummaryKind::approvals: return 0xE241;    // a badge with a check mark
    case HomeSummaryKind::unreadChats: return 0xE40D;  // speech bubbles
    case HomeSummaryKind::notices: return 0xE235;      // a megaphone
    case HomeSummaryKind::todayEvents: return 0xE2B9;  // a calendar page with day marks
    }
    return 0;
}

bool homeSummaryUsesIntranet(HomeSummaryKind kind) {
    return kind == HomeSummaryKind::approvals || kind == HomeSummaryKind::notices;
}

std::int64_t summaryCountOf(HomeSummaryKind kind, const RailCounts& counts) {
    switch (kind) {
    case HomeSummaryKind::approvals: return counts.approvals;
    // Direct and group rooms share one card: 3 direct and 2 group give 5.
    case HomeSummaryKind::unreadChats: return counts.direct + counts.group;
    case HomeSummaryKind::notices: return counts.notices;
    case HomeSummaryKind::todayEvents: return 0;
    }
    return 0;
}

// An absent count differs from zero: no count for unreadChats without sample data gives "안 읽은 대화 알
// 수 없음, 사내대화로 이동", with no unit, while a count of 0 still goes through the badge format and gets
// its unit.
QString homeSummarySpokenLabel(HomeSummaryKind kind, std::optional<std::int64_t> count, bool sample) {
    QString s = homeSummaryLabel(kind) + QLatin1Char(' ');
    s += count ? formatRailBadge(*count) + homeSummaryUnit(kind) : QStringLiteral("알 수 없음");
    if (sample) s += QStringLiteral(" (예시 데이터)");
    return s + QStringLiteral(", ") + homeSummaryTarget(kind) + QStringLiteral("로 이동");
}

// The bounds are whole hours and inclusive, so 10:59 is still morning and 11:00 is afternoon. The
// last branch takes what is left, 22:00 to 04:59, which spans midnight and so has no simple range
// test.
QString homeGreetingText(const QDateTime& time, const QString& name) {
    const int h = time.toLocalTime().time().hour();
    QString greeting;
    if (h >= 5 && h <= 10) greeting = QStringLiteral("좋은 아침이에요");
    else if (h >= 11 && h <= 16) greeting = QStringLiteral("좋은 오후예요");
    else if (h >= 17 && h <= 21) greeting = QStringLiteral("좋은 저녁이에요");
    else greeting = QStringLiteral("늦은 시간까지 수고 많아요");
    // Trimming first keeps a name made only of spaces from leaving a bare ", 님" behind the
    // greeting.
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? greeting : greeting + QStringLiteral(", ") + trimmed + QStringLiteral("님");
}

// Equals the sum of summaryCountOf over the four kinds, since todayEvents adds 0 there: approvals
// 2, direct 3, group 1 and notices 1 give 7. A change to one sum belongs in the other too.
std::int64_t homeTodoCount(const RailCounts& counts) { return counts.approvals + counts.direct + counts.group + counts.notices; }

// Zero and negative counts both read as all done; 1 is the first value to show a number.
QString homeTodoText(std::int64_t n) {
    return n < 1 ? QStringLiteral("모두 확인했어요") : QStringLiteral("확인할 일 ") + QString::number(n) + QStringLiteral("개");
}

}  // namespace kesto

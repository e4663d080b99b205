/*
 * Turns approval records into the values and Korean texts that screens show: amounts, the next
 * approver, waiting time and dates. What depends on the approval line first looks for the first
 * pending step and works outwards from it. Every date goes through kstWallClock, so day and year
 * changes follow Korea.
 */
#include "approvals/approval_forms.h"

#include <QLocale>

#include "calendar/kst_time.h"
#include "core/helpers.h"
#include "core/date_text.h"

namespace kesto {

namespace {

std::optional<std::size_t> firstPending(const std::vector<ApprovalStep>& line) {
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i].state == ApprovalStepState::pending) return i;
    return std::nullopt;
}

QString dotDate(const QDate& d, bool withYear) {
    const QString monthDay = twoDigits(d.month()) + QLatin1Char('.') + twoDigits(d.day());
    return withYear ? QString::number(d.year()) + QLatin1Char('.') + monthDay : monthDay;
}

}  // namespace

std::optional<std::int64_t> approvalDocumentTotal(const ApprovalDocument& document) {
    if (document.summary.total) return document.summary.total;
    if (document.items.empty()) return std::nullopt;
    std::int64_t sum = 0;
    for (const ApprovalAmountItem& item : document.items) sum += item.amount;
    return sum;
}

std::optional<QString> nextApproverLabel(const std::vector<ApprovalStep>& line) {
    const std::optional<std::size_t> pending = firstPending(line);
    // For approved, pending, waiting the pending index is 1 and the search starts at 2; waiting
    // steps before the pending one are passed over.
    for (std::size_t i = pending ? *pending + 1 : 0; i < line.size(); ++i) {
        const ApprovalStep& step = line[i];
        if (step.state == ApprovalStepState::waiting) return appendTitleToName(step.name, step.position, step.title);
    }
    return std::nullopt;
}

QDateTime approvalWaitingSince(const std::vector<ApprovalStep>& line, const QDateTime& draftedAt) {
    const std::optional<std::size_t> pending = firstPending(line);
    // A pending first step has no predecessor, and index 0 minus 1 would wrap round to a huge
    // number.
    if (!pending || *pending == 0) return draftedAt;
    return line[*pending - 1].actedAt.value_or(draftedAt);
}

std::int64_t kstDaysBetween(const QDateTime& from, const QDateTime& to) {
    // Both sides are cut to dates first, so 23:50 to 00:10 the next day is 1 day, not 0.
    const qint64 days = kstDateOnly(kstWallClock(from)).date().daysTo(kstDateOnly(kstWallClock(to)).date());
    return days < 0 ? 0 : days;
}

QString formatApprovalDateTime(const QDateTime& instant) {
    const QDateTime w = kstWallClock(instant);
    return dotDate(w.date(), true) + QLatin1Char(' ') + formatClockTime(w);
}

QString formatApprovalShortDate(const QDateTime& instant, const QDateTime& now) {
    const QDate d = kstWallClock(instant).date();
    return dotDate(d, d.year() != kstWallClock(now).date().year());
}

QString approvalWaitingLabel(std::int64_t days) {
    const QString rest = days > 0 ? QString::number(days) + QStringLiteral("일째") : QStringLiteral("오늘 올라옴");
    return QStringLiteral("결재 대기 · ") + rest;
}

QString objectParticle(const QString& title) {
    qsizetype end = title.size();
    while (end > 0 && title.at(end - 1).isSpace()) --end;
    if (end == 0) return QStringLiteral("을");
    const char16_t last = title.at(end - 1).unicode();
    if (last < 0xAC00 || last > 0xD7A3) return QStringLiteral("을");
    // Syllables come in runs of 28, the first of each run without a final consonant: 서 (0xC11C)
    // gives 5404 % 28 = 0, so 를; 안 (0xC548) gives 6472 % 28 = 4, so 을.
    return (last - 0xAC00) % 28 != 0 ? QStringLiteral("을") : QStringLiteral("를");
}

QString formatWon(std::int64_t amount) {
    // Made once: the grouping is the Korean one on every desktop (a German one would write dots).
    static const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    return korean.toString(qlonglong(amount)) + QStringLiteral("원");
}

}  // namespace kesto

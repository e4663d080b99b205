#pragma once

// Korea Standard Time without a zone database: a fixed +9 hours, no daylight saving, weeks from
// Sunday. Two kinds of value are used, both as QDateTime in UTC:
//  - an instant: the absolute point in time;
//  - a wall-clock value: the instant shifted by +9 hours, so its fields and weekday read as the
//    time in Korea without any zone logic. A wall-clock day is one at 00:00:00.
// The machine's own zone never takes part.

#include <QDateTime>
#include <QString>
#include <optional>
#include <utility>

namespace kesto {

inline constexpr int kKstOffsetSeconds = 9 * 3600;

QDateTime kstWallClock(const QDateTime& instant);
// Fields of the value read as KST; milliseconds dropped.
QDateTime kstWallClockToInstant(const QDateTime& wallClock);
QDateTime kstDateOnly(const QDateTime& wallClock);
// Day of month plus days, carried over months and years; the time of day is dropped.
QDateTime kstAddDays(const QDateTime& wallClock, int days);
// The Sunday of the value's week.
QDateTime kstWeekStart(const QDateTime& wallClock);
// The week of the value as instants [from, to).
std::pair<QDateTime, QDateTime> kstWeekRange(const QDateTime& wallClock);

// 2026-10-24T09:30:00+09:00 of an instant: the form of times sent in queries.
QString formatKstIso(const QDateTime& instant);
// The same form of a wall-clock value's own fields: the form of times sent in event bodies.
QString formatKstWallClockIso(const QDateTime& wallClock);
// 2026-03-05
QString formatDateField(const QDateTime& wallClock);
// 09:05
QString formatClockTime(const QDateTime& wallClock);
// 3월 5일(목)
QString formatMonthDayWeekday(const QDateTime& wallClock);
// 2026년 3월 5일(목)
QString formatFullDateWeekday(const QDateTime& wallClock);
// "일" for Sunday ... "토" for Saturday.
QString koreanWeekdayLetter(const QDateTime& wallClock);

// "2026-3-5" (blanks around allowed) as a wall-clock day; none for anything else or a date
// the calendar does not have.
std::optional<QDateTime> parseDateField(const QString& text);
struct ClockTime {
    int hour = 0;
    int minute = 0;
    bool operator==(const ClockTime&) const = default;
};
// "9:05" or "23:59"; none otherwise.
std::optional<ClockTime> parseTimeField(const QString& text);

// Why a time text was refused: not of the form, or of the form with a part out of range (the
// 30th of February, 25:00).
enum class TimeTextRefusal { format, range };

// An ISO 8601 date-time as an instant: a date YYYY-MM-DD or YYYYMMDD, optionally T or a space
// and HH, HH:mm or HH:mm:ss with a fraction (milliseconds kept, finer digits dropped), then
// optionally "Z" or an offset +HH, +HH:mm (or +HHmm). A text with "Z" or an offset gives that
// instant; one without is read as KST (the server's zone), never the machine's. None when it does
// not parse; `refusal`, when given, says why.
std::optional<QDateTime> parseKstInstant(const QString& text, TimeTextRefusal* refusal = nullptr);

}  // namespace kesto

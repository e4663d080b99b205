/*
 * Converts between instants and Korean wall-clock time, and reads and writes both as text. A wall
 * clock here is a QDateTime labelled UTC whose date and time fields already show KST, so no
 * daylight-saving rule of the machine can touch it. Both kinds share one C++ type, so callers must
 * keep track of which they hold: kstWallClock goes one way and kstWallClockToInstant the other.
 * The text readers return none for malformed or impossible values instead of adjusting them.
 */
#include "calendar/kst_time.h"

#include <QRegularExpression>
#include <initializer_list>

#include "core/date_text.h"

namespace kesto {

namespace {
QDateTime utc(const QDate& date, const QTime& time = QTime(0, 0)) { return QDateTime(date, time, Qt::UTC); }

// The +09:00 suffix is fixed text, so w must already be a wall clock; a plain instant would come
// out nine hours off.
QString isoFields(const QDateTime& w) {
    const QDate d = w.date();
    const QTime t = w.time();
    return QString::number(d.year()) + QLatin1Char('-') + twoDigits(d.month()) + QLatin1Char('-') + twoDigits(d.day()) +
           QLatin1Char('T') + twoDigits(t.hour()) + QLatin1Char(':') + twoDigits(t.minute()) + QLatin1Char(':') +
           twoDigits(t.second()) + QStringLiteral("+09:00");
}
}  // namespace

// 2026-10-24 15:30 UTC becomes 2026-10-25 00:30, still labelled UTC. Applying this to a value that
// is already a wall clock shifts it a second time.
QDateTime kstWallClock(const QDateTime& instant) { return instant.toUTC().addSecs(kKstOffsetSeconds); }

// Rebuilds the time from hour, minute and second, so milliseconds are dropped and a round trip
// through kstWallClock can lose them.
QDateTime kstWallClockToInstant(const QDateTime& wallClock) {
    const QTime t = wallClock.time();
    return utc(wallClock.date(), QTime(t.hour(), t.minute(), t.second())).addSecs(-kKstOffsetSeconds);
}

QDateTime kstDateOnly(const QDateTime& wallClock) { return utc(wallClock.date()); }

// Returns midnight of the target day, discarding the time of day. Negative counts go back, which
// kstWeekStart relies on.
QDateTime kstAddDays(const QDateTime& wallClock, int days) { return utc(wallClock.date().addDays(days)); }

// Qt numbers Monday 1 to Sunday 7, so the remainder makes Sunday 0 and weeks start on Sunday.
// Saturday 2026-10-24 gives 6 and goes back to 2026-10-18.
QDateTime kstWeekStart(const QDateTime& wallClock) {
    return kstAddDays(wallClock, -(wallClock.date().dayOfWeek() % 7));
}

// Returns instants, not wall clocks. The second is the first moment of the next week: for
// 2026-10-24 the pair is 2026-10-17 15:00 UTC and 2026-10-24 15:00 UTC.
std::pair<QDateTime, QDateTime> kstWeekRange(const QDateTime& wallClock) {
    const QDateTime start = kstWeekStart(wallClock);
    return {kstWallClockToInstant(start), kstWallClockToInstant(kstAddDays(start, 7))};
}

QString formatKstIso(const QDateTime& instant) { return isoFields(kstWallClock(instant)); }

QString formatKstWallClockIso(const QDateTime& wallClock) { return isoFields(wallClock); }

QString formatDateField(const QDateTime& wallClock) {
    const QDate d = wallClock.date();
    return QString::number(d.year()) + QLatin1Char('-') + twoDigits(d.month()) + QLatin1Char('-') + twoDigits(d.day());
}

QString formatClockTime(const QDateTime& wallClock) {
    return twoDigits(wallClock.time().hour()) + QLatin1Char(':') + twoDigits(wallClock.time().minute());
}

QString koreanWeekdayLetter(const QDateTime& wallClock) {
    static const QString letters[7] = {QStringLiteral("일"), QStringLiteral("월"), QStringLiteral("화"), QStringLiteral("수"),
                                       QStringLiteral("목"), QStringLiteral("금"), QStringLiteral("토")};
    return letters[wallClock.date().dayOfWeek() % 7];
}

QString formatMonthDayWeekday(const QDateTime& wallClock) {
    const QDate d = wallClock.date();
    return QStringLiteral("%1월 %2일(%3)").arg(d.month()).arg(d.day()).arg(koreanWeekdayLetter(wallClock));
}

QString formatFullDateWeekday(const QDateTime& wallClock) {
    return QString::number(wallClock.date().year()) + QStringLiteral("년 ") + formatMonthDayWeekday(wallClock);
}

std::optional<QDateTime> parseDateField(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const int y = m.captured(1).toInt(), mo = m.captured(2).toInt(), d = m.captured(3).toInt();
    // QDate refuses the 30th of February and a 13th month itself.
    const QDate date(y, mo, d);
    if (!date.isValid() || date.year() != y || date.month() != mo || date.day() != d) return std::nullopt;
    return utc(date);
}

// The hour may have one digit but the minute needs two: 9:05 is read, 9:5 is not. 24:00 is
// refused, so an end at midnight is written as 00:00 of the next day.
std::optional<ClockTime> parseTimeField(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const int h = m.captured(1).toInt(), mi = m.captured(2).toInt();
    if (h >= 24 || mi >= 60) return std::nullopt;
    return ClockTime{h, mi};
}

namespace {

// Reads the fields of an instant text one character at a time (no regular expression: records
// are read on the API client's worker thread too).
class TimeTextReader {
public:
    explicit TimeTextReader(const QString& text) : s_(text) {}
    bool atEnd() const { return i_ == s_.size(); }
    // Moves on only when the character matches, so callers can try one alternative after another
    // at the same position.
    bool take(char16_t c) {
        if (atEnd() || s_[i_] != QChar(c)) return false;
        ++i_;
        return true;
    }
    bool takeAny(std::initializer_list<char16_t> cs) {
        for (char16_t c : cs)
            if (take(c)) return true;
        return false;
    }
    bool digitNext() const { return !atEnd() && s_[i_] >= u'0' && s_[i_] <= u'9'; }
    // Exactly n ASCII digits.
    std::optional<int> number(int n) {
        // A failure midway leaves the digits before it consumed, so the caller has to give up
        // rather than try another reading.
        int v = 0;
        for (int k = 0; k < n; ++k) {
            if (!digitNext()) return std::nullopt;
            v = v * 10 + (s_[i_++].unicode() - u'0');
        }
        return v;
    }
    // One or more digits: the first three as milliseconds, the rest dropped.
    std::optional<int> fractionMs() {
        if (!digitNext()) return std::nullopt;
        // k counts every digit but only three enter ms: "5" is padded to 500, and "123456" is cut
        // to 123 without rounding.
        int ms = 0, k = 0;
        for (; digitNext(); ++k, ++i_)
            if (k < 3) ms = ms * 10 + (s_[i_].unicode() - u'0');
        for (; k < 3; ++k) ms *= 10;
        return ms;
    }

private:
    // Held by reference, so the text must outlive the reader.
    const QString& s_;
    qsizetype i_ = 0;
};

struct TimeFields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    std::optional<int> offsetSeconds;  // none: no zone written
    // Kept apart from offsetSeconds for the range check in parseKstInstant: +05:75 and +06:15 both
    // add up to 22500 seconds, so the sum alone could not reveal the bad minutes.
    int offsetHours = 0, offsetMinutes = 0;
};

// Checks only the shape of the text; month 13 or hour 99 gets through here and is refused by
// parseKstInstant.
std::optional<TimeFields> readTimeFields(const QString& text) {
    TimeTextReader r(text);
    TimeFields f;
    const auto year = r.number(4);
    if (!year) return std::nullopt;
    f.year = *year;
    // The first dash decides the second: 2026-10-24 and 20261024 are read, while 2026-1024 and
    // 202610-24 are refused.
    const bool dashed = r.take(u'-');
    const auto month = r.number(2);
    if (!month || (dashed && !r.take(u'-'))) return std::nullopt;
    const auto day = r.number(2);
    if (!day) return std::nullopt;
    f.month = *month;
    f.day = *day;
    if (r.atEnd()) return f;
    if (!r.takeAny({u'T', u't', u' '})) return std::nullopt;
    const auto hour = r.number(2);
    if (!hour) return std::nullopt;
    f.hour = *hour;
    // Minutes and seconds are optional but need their colons, so T09 is read and T0930 is refused
    // by the end check below.
    if (r.take(u':')) {
        const auto minute = r.number(2);
        if (!minute) return std::nullopt;
        f.minute = *minute;
        if (r.take(u':')) {
            const auto second = r.number(2);
            if (!second) return std::nullopt;
            f.second = *second;
            if (r.takeAny({u'.', u','})) {
                const auto ms = r.fractionMs();
                if (!ms) return std::nullopt;
                f.ms = *ms;
            }
        }
    }
    if (r.takeAny({u'Z', u'z'})) {
        f.offsetSeconds = 0;
    } else if (const bool plus = r.take(u'+'); plus || r.take(u'-')) {
        const auto h = r.number(2);
        if (!h) return std::nullopt;
        // Offset minutes default to zero, so +09, +0900 and +09:00 mean the same; a colon with no
        // digits after it fails.
        std::optional<int> m = 0;
        if (r.take(u':') || r.digitNext()) m = r.number(2);
        if (!m) return std::nullopt;
        f.offsetHours = *h;
        f.offsetMinutes = *m;
        f.offsetSeconds = (plus ? 1 : -1) * (*h * 3600 + *m * 60);
    }
    if (!r.atEnd()) return std::nullopt;
    return f;
}

}  // namespace

// refusal may be null and is written only on failure, so its value means nothing after a success.
std::optional<QDateTime> parseKstInstant(const QString& text, TimeTextRefusal* refusal) {
    const auto refuse = [refusal](TimeTextRefusal why) -> std::optional<QDateTime> {
        if (refusal) *refusal = why;
        return std::nullopt;
    };
    const std::optional<TimeFields> f = readTimeFields(text.trimmed());
    if (!f) return refuse(TimeTextRefusal::format);
    // QDate refuses the 30th of February, a 13th month and the year 0 itself.
    const QDate date(f->year, f->month, f->day);
    if (!date.isValid() || date.month() != f->month || date.day() != f->day || f->hour > 23 || f->minute > 59 ||
        f->second > 59 || f->offsetHours > 23 || f->offsetMinutes > 59)
        return refuse(TimeTextRefusal::range);
    // Without an offset the text is the server's zone, KST: the machine's zone never reads it (nor
    // refuses a time that falls into its daylight-saving gap).
    const int offset = f->offsetSeconds.value_or(kKstOffsetSeconds);
    // Subtracting the offset gives UTC: 09:00 with no zone becomes 00:00 UTC, and 09:00-05:00
    // becomes 14:00 UTC. A bare date counts as midnight KST, which falls on the previous day in
    // UTC.
    return utc(date, QTime(f->hour, f->minute, f->second, f->ms)).addSecs(-offset);
}

}  // namespace kesto

#include "calendar/kst_time.h"

#include <QRegularExpression>

#include "core/date_text.h"

namespace kesto {

namespace {
QDateTime utc(const QDate& date, const QTime& time = QTime(0, 0)) { return QDateTime(date, time, Qt::UTC); }

QString isoFields(const QDateTime& w) {
    const QDate d = w.date();
    const QTime t = w.time();
    return QString::number(d.year()) + QLatin1Char('-') + twoDigits(d.month()) + QLatin1Char('-') + twoDigits(d.day()) +
           QLatin1Char('T') + twoDigits(t.hour()) + QLatin1Char(':') + twoDigits(t.minute()) + QLatin1Char(':') +
           twoDigits(t.second()) + QStringLiteral("+09:00");
}
}  // namespace

QDateTime kstWallClock(const QDateTime& instant) { return instant.toUTC().addSecs(kKstOffsetSeconds); }

QDateTime kstWallClockToInstant(const QDateTime& wallClock) {
    const QTime t = wallClock.time();
    return utc(wallClock.date(), QTime(t.hour(), t.minute(), t.second())).addSecs(-kKstOffsetSeconds);
}

QDateTime kstDateOnly(const QDateTime& wallClock) { return utc(wallClock.date()); }

QDateTime kstAddDays(const QDateTime& wallClock, int days) { return utc(wallClock.date().addDays(days)); }

QDateTime kstWeekStart(const QDateTime& wallClock) {
    return kstAddDays(wallClock, -(wallClock.date().dayOfWeek() % 7));
}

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

std::optional<ClockTime> parseTimeField(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const int h = m.captured(1).toInt(), mi = m.captured(2).toInt();
    if (h >= 24 || mi >= 60) return std::nullopt;
    return ClockTime{h, mi};
}

std::optional<QDateTime> parseKstInstant(const QString& text) {
    static const QRegularExpression zoned(QStringLiteral("[T ].*(Z|[+-]\\d{2}(:?\\d{2})?)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString s = text.trimmed();
    // Without an offset the text is the server's zone, KST. Spelled out, so the machine's zone
    // never reads it (nor refuses a time that falls into its daylight-saving gap).
    if (!zoned.match(s).hasMatch())
        s += s.contains(QLatin1Char('T')) || s.contains(QLatin1Char(' ')) ? QStringLiteral("+09:00") : QStringLiteral("T00:00:00+09:00");
    const QDateTime t = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!t.isValid()) return std::nullopt;
    return t.toUTC();
}

}  // namespace kesto

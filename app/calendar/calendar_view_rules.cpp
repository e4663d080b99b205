/*
 * Works out the words and choices the calendar's views draw, without touching a widget or keeping
 * state. Where a function compares days it compares whole QDateTime values, so a day passed in has
 * to be a wall-clock day value as startDay and endDay give it; an instant later in that day would
 * not match.
 */
#include "calendar/calendar_view_rules.h"

#include <algorithm>

#include "calendar/kst_time.h"
#include "core/api_error.h"

namespace kesto {

namespace {
QString monthDay(const QDateTime& day) {
    return QString::number(day.date().month()) + QStringLiteral("월 ") + QString::number(day.date().day()) + QStringLiteral("일");
}
}  // namespace

QString agendaTimeText(const CalendarEvent& event, const QDateTime& day) {
    if (event.allDay) return QStringLiteral("종일");
    if (event.startDay() == day) return formatClockTime(kstWallClock(event.occurrenceStart));
    return QStringLiteral("계속");
}

QString weekEventTimeText(const CalendarEvent& event, const QDateTime& day) {
    if (event.allDay) return QStringLiteral("하루 종일");
    const bool starts = event.startDay() == day;
    const bool ends = event.endDay() == day;
    if (starts && ends) return event.timeLabel();
    if (starts) return formatClockTime(kstWallClock(event.occurrenceStart)) + QStringLiteral(" ~");
    if (ends) return QStringLiteral("~ ") + formatClockTime(kstWallClock(event.occurrenceEnd));
    return QStringLiteral("계속");
}

QString dayAgendaTitle(const QDateTime& day) {
    return monthDay(day) + QStringLiteral(" (") + koreanWeekdayLetter(day) + QStringLiteral(")");
}

// The button needs 24 and a chip 20, so the button's room is set aside before chips are counted.
// With avail 60, three events just fit; four do not, and (60 - 24) / 20 gives 1 chip with 3 events
// behind the button. Below 24 there is no room for the button either, and the count moves to the
// header.
MonthCellFit fitMonthCell(int eventCount, int avail) {
    if (eventCount * 20 <= avail) return {eventCount, 0, false};
    if (avail >= 24) {
        const int shown = std::max(0, (avail - 24) / 20);
        return {shown, eventCount - shown, false};
    }
    return {0, eventCount, true};
}

DayTone monthDayTone(const QDateTime& day, const QDateTime& anchorDay, const std::set<QDateTime>& holidays) {
    // The year is compared too, so the same month of another year is muted.
    if (day.date().year() != anchorDay.date().year() || day.date().month() != anchorDay.date().month()) return DayTone::muted;
    if (day.date().dayOfWeek() == 7 || holidays.count(day)) return DayTone::holiday;
    return DayTone::normal;
}

std::vector<CalendarEvent> compactDayMarks(const std::vector<CalendarEvent>& dayEvents) {
    std::vector<CalendarEvent> marks;
    std::set<QString> seen;
    for (const CalendarEvent& e : dayEvents) {
        if (marks.size() == 4) break;
        // insert tells whether the key was new: a second event of a calendar already marked is
        // passed over, and the input order decides which event stands for it.
        if (seen.insert(calendarSourceKey(e)).second) marks.push_back(e);
    }
    return marks;
}

QString dayNumberLabel(const QDateTime& day, const QDateTime& today) {
    return monthDay(day) + (day == today ? QStringLiteral(", 오늘") : QString()) + QStringLiteral(" 일정 보기");
}

QString moreEventsLabel(const QDateTime& day, int count) {
    return monthDay(day) + QStringLiteral(" 일정 ") + QString::number(count) + QStringLiteral("개 더 보기");
}

QString compactCellLabel(const QDateTime& day, const QDateTime& today, int eventCount) {
    QString label = monthDay(day);
    if (day == today) label += QStringLiteral(", 오늘");
    if (eventCount > 0) label += QStringLiteral(", 일정 ") + QString::number(eventCount) + QStringLiteral("개");
    return label;
}

QString calendarErrorText(bool stale, const std::exception_ptr& error) {
    if (stale) return QStringLiteral("최신 일정을 받지 못했어요 · 보이는 일정은 앞서 받은 것입니다");
    // Rethrowing a null exception_ptr is undefined, hence the test. An exception that is no
    // ApiError ends at the plain text.
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const ApiError& e) {
            return e.message();
        } catch (...) {
        }
    }
    return QStringLiteral("일정을 불러오지 못했어요");
}

}  // namespace kesto

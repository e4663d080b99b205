/*
 * Carries an event between its stored instants and the text a user edits, in both directions.
 * Loading shifts instants to Korean wall-clock time and writes them as date and time strings;
 * checking parses those strings back and stops at the first error. The startsAt and endsAt that a
 * check yields are wall-clock values labelled UTC, not real instants, so turning them into
 * instants still takes kstWallClockToInstant.
 */
#include "calendar/event_editor_form.h"

#include "calendar/kst_time.h"

namespace kesto {

namespace {
// Blank text becomes none, the reverse of the value_or(QString()) used when loading, so a cleared
// location or memo is absent rather than an empty string.
std::optional<QString> trimmedOrNone(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}
QDateTime at(const QDateTime& day, int h, int m, int s = 0) { return QDateTime(day.date(), QTime(h, m, s), Qt::UTC); }
}  // namespace

EventEditorForm eventEditorFormFor(const QDateTime& initialDay, const CalendarEvent* event) {
    EventEditorForm f;
    f.startTime = QStringLiteral("09:00");
    f.endTime = QStringLiteral("10:00");
    // Without an event, initialDay is read as a wall-clock day: its date is taken as it stands,
    // with no shift to KST.
    if (!event) {
        f.startDate = f.endDate = formatDateField(initialDay);
        return f;
    }
    const QDateTime start = kstWallClock(event->startsAt);
    // With an all-day end of 2026-10-25 00:00 KST, taking off 1 ms gives 23:59:59.999 on the 24th,
    // so the field shows 2026-10-24. The end > start condition keeps a zero-length event from
    // ending the day before it starts.
    QDateTime end = kstWallClock(event->endsAt);
    // An all-day event stored up to 00:00 of the next day shows its last day.
    if (event->allDay && event->endsAt > event->startsAt) end = kstWallClock(event->endsAt.addMSecs(-1));
    f.title = event->title;
    f.location = event->location.value_or(QString());
    f.memo = event->memo.value_or(QString());
    f.startDate = formatDateField(start);
    f.endDate = formatDateField(end);
    // An all-day event keeps the 09:00 and 10:00 defaults, so the form still holds valid times if
    // all-day is switched off.
    if (!event->allDay) {
        f.startTime = formatClockTime(start);
        f.endTime = formatClockTime(end);
    }
    f.repeatUntil = event->repeatUntil.value_or(QString());
    f.kind = event->kind;
    f.allDay = event->allDay;
    f.repeat = event->repeat;
    return f;
}

EventEditorCheck checkEventEditorForm(const EventEditorForm& form) {
    EventEditorCheck out;
    const auto fail = [&](const char16_t* text) {
        out.error = QString::fromUtf16(text);
        return out;
    };
    if (form.title.trimmed().isEmpty()) return fail(u"제목을 입력해 주세요");
    const std::optional<QDateTime> startDay = parseDateField(form.startDate);
    if (!startDay) return fail(u"시작 날짜는 2026-10-24처럼 적어 주세요");
    const std::optional<QDateTime> endDay = parseDateField(form.endDate);
    if (!endDay) return fail(u"끝 날짜는 2026-10-24처럼 적어 주세요");
    QDateTime start, end;
    if (form.allDay) {
        start = at(*startDay, 0, 0);
        // Ending at 23:59:59 lets a one-day event pass the order check below, and it loads back
        // onto the same date.
        end = at(*endDay, 23, 59, 59);
    } else {
        const std::optional<ClockTime> s = parseTimeField(form.startTime);
        if (!s) return fail(u"시작 시간은 09:00처럼 적어 주세요");
        const std::optional<ClockTime> e = parseTimeField(form.endTime);
        if (!e) return fail(u"끝 시간은 09:00처럼 적어 주세요");
        start = at(*startDay, s->hour, s->minute);
        end = at(*endDay, e->hour, e->minute);
    }
    // Equal times pass. An event from 22:00 to 02:00 needs the next day as its end date.
    if (end < start) return fail(u"끝 시간이 시작보다 앞입니다");
    std::optional<QString> until;
    // Text left in repeatUntil is ignored when nothing repeats, so it cannot block a save.
    if (form.repeat && !form.repeatUntil.trimmed().isEmpty()) {
        const std::optional<QDateTime> last = parseDateField(form.repeatUntil);
        if (!last) return fail(u"반복 끝은 2026-12-31처럼 적어 주세요");
        if (*last < *startDay) return fail(u"반복 끝이 시작보다 앞입니다");
        until = formatDateField(*last);
    }
    out.fields.title = form.title.trimmed();
    out.fields.startsAt = start;
    out.fields.endsAt = end;
    out.fields.allDay = form.allDay;
    out.fields.location = trimmedOrNone(form.location);
    out.fields.memo = trimmedOrNone(form.memo);
    out.fields.repeat = form.repeat;
    out.fields.repeatUntil = form.repeat ? until : std::nullopt;
    return out;
}

bool opensAsDetail(const CalendarEvent& event) { return event.kind == CalendarEventKind::company || event.readOnly; }

QString eventDetailDateLine(const CalendarEvent& event) {
    const QDateTime first = event.startDay();
    const QDateTime last = event.endDay();
    if (first == last)
        return formatFullDateWeekday(first) + QStringLiteral(" ") + (event.allDay ? QStringLiteral("하루 종일") : event.timeLabel());
    if (event.allDay) return formatFullDateWeekday(first) + QStringLiteral(" ~ ") + formatFullDateWeekday(last);
    // Uses the occurrence's times, whereas the editor loads startsAt and endsAt of the series.
    return formatFullDateWeekday(first) + QStringLiteral(" ") + formatClockTime(kstWallClock(event.occurrenceStart)) +
           QStringLiteral(" ~ ") + formatFullDateWeekday(last) + QStringLiteral(" ") + formatClockTime(kstWallClock(event.occurrenceEnd));
}

QString deleteEventQuestion(const CalendarEvent& event) {
    if (event.repeat) return QStringLiteral("반복 일정입니다. 모든 회차가 함께 삭제됩니다. 지울까요?");
    return QStringLiteral("이 일정을 지울까요?");
}

}  // namespace kesto

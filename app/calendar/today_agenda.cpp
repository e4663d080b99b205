/*
 * Computes what is left of today's calendar in Korean time and paints one event of it as a
 * clickable row. The provider reads the clock once, derives the day and its range from that
 * reading, watches the events of the range and filters them by hidden calendars and end time. The
 * row keeps its own copy of the event and the day, and draws from these on each paint.
 */
#include "calendar/today_agenda.h"

#include <QPainter>

#include "calendar/kst_time.h"
#include "core/clock.h"
#include "core/main_window.h"
#include "calendar/calendar_view_rules.h"
#include "ui/marks.h"
#include "ui/paint_utils.h"
#include "ui/theme.h"

namespace kesto {

const Provider<TodayAgenda> todayAgendaProvider{"todayAgendaProvider", [](Ref& ref) {
    // Watched only to run the computation again; the value is not used. Without it, ended events
    // would stay until the data changed.
    ref.watch(mainWindowFocusedProvider);
    const QDateTime now = ref.watch(clockProvider)->now();
    TodayAgenda agenda;
    // At 2026-03-05 16:30 UTC the wall clock reads 01:30 on 6 March, so today is 6 March at 00:00.
    agenda.today = kstDateOnly(kstWallClock(now));
    agenda.range = calendarRangeOfDays(agenda.today, kstAddDays(agenda.today, 1));
    const AsyncValue<std::vector<CalendarEvent>>& day = ref.watch(calendarRangeEventsProvider(agenda.range));
    const HiddenCalendars& hidden = ref.watch(hiddenCalendarsProvider);
    // Copies loading and error state along with the data; below, only the data is replaced.
    agenda.events = day;
    if (day.value) {
        std::vector<CalendarEvent> remaining;
        // The end is compared strictly: an event ending at 10:00 is gone at exactly 10:00:00.
        for (CalendarEvent& e : eventsOnDay(*day.value, agenda.today))
            if (!hidden.count(calendarSourceKey(e)) && (e.allDay || e.occurrenceEnd > now)) remaining.push_back(std::move(e));
        agenda.events.value = std::move(remaining);
    }
    return agenda;
}};

HomeAgendaRow::HomeAgendaRow(const CalendarEvent& event, const QDateTime& today, std::function<void()> onTap,
                             const QString& keyPrefix, QWidget* parent)
    : QAbstractButton(parent), event_(event), day_(today) {
    setObjectName(keyPrefix + QStringLiteral("-") + event.id);
    setAccessibleName(agendaTimeText(event, today) + QStringLiteral(", ") + event.title + QStringLiteral(", 캘린더 열기"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(36);
    // An empty function is not connected, since calling one would throw.
    if (onTap) connect(this, &QAbstractButton::clicked, this, std::move(onTap));
    repaintOnPaletteChange(this);
}

QSize HomeAgendaRow::sizeHint() const { return {260, 36}; }

void HomeAgendaRow::paintEvent(QPaintEvent*) {
    const AppPalette& pal = AppPalette::of(this);
    const AppTheme& theme = themeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (hovered_ || isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.hoverFill);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    // "종일", the start time or "계속" in a column 42 wide, the calendar's mark, the title.
    drawTabularText(p, QRectF(8, 0, 42, height()), agendaTimeText(event_, day_), theme.font(KitText::note, {}, 700), pal.textPrimary,
                    Qt::AlignLeft | Qt::AlignVCenter);
    const CalendarKindStyle style = CalendarKindStyle::forEvent(event_, &pal);
    ShapeMark::paintMark(p, QRectF(8 + 42, height() / 2.0 - 6, 12, 12), style.mark, style.accent);
    const QFont titleFont = theme.font(KitText::secondary);
    p.setFont(titleFont);
    p.setPen(pal.textPrimary);
    // The title starts at 8 + 42 + 12 + 8 = 70 and stops 6 before the right edge: 184 wide in a
    // row of 260.
    const QRectF titleBox(8 + 42 + 12 + 8, 0, width() - (8 + 42 + 12 + 8) - 6, height());
    drawTextLine(p, titleBox, Qt::AlignVCenter | Qt::AlignLeft, elidedTextLine(event_.title, titleFont, titleBox.width()));
}

// The row paints itself, so a hover change needs a flag and an explicit update().
void HomeAgendaRow::enterEvent(QEnterEvent* e) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void HomeAgendaRow::leaveEvent(QEvent* e) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

}  // namespace kesto

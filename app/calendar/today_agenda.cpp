#include "calendar/today_agenda.h"

#include <QPainter>

#include "calendar/kst_time.h"
#include "core/clock.h"
#include "core/main_window.h"
#include "ui/theme.h"

namespace kesto {

const Provider<TodayAgenda> todayAgendaProvider{"todayAgendaProvider", [](Ref& ref) {
    ref.watch(mainWindowFocusedProvider);
    const QDateTime now = ref.watch(clockProvider)->now();
    TodayAgenda agenda;
    agenda.today = kstDateOnly(kstWallClock(now));
    agenda.range = calendarRangeOfDays(agenda.today, kstAddDays(agenda.today, 1));
    const AsyncValue<std::vector<CalendarEvent>>& day = ref.watch(calendarRangeEventsProvider(agenda.range));
    const HiddenCalendars& hidden = ref.watch(hiddenCalendarsProvider);
    agenda.events = day;
    if (day.value) {
        std::vector<CalendarEvent> remaining;
        for (CalendarEvent& e : eventsOnDay(*day.value, agenda.today))
            if (!hidden.count(calendarSourceKey(e)) && (e.allDay || e.occurrenceEnd > now)) remaining.push_back(std::move(e));
        agenda.events.value = std::move(remaining);
    }
    return agenda;
}};

AgendaRow::AgendaRow(const CalendarEvent& event, const QDateTime&, std::function<void()> onTap, const QString& keyPrefix,
                     QWidget* parent)
    : QAbstractButton(parent), event_(event) {
    setObjectName(keyPrefix + QStringLiteral("-") + event.id);
    setAccessibleName(event.timeLabel() + QStringLiteral(", ") + event.title + QStringLiteral(", 캘린더 열기"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    if (onTap) connect(this, &QAbstractButton::clicked, this, std::move(onTap));
    repaintOnPaletteChange(this);
}

QSize AgendaRow::sizeHint() const { return {260, 36}; }

void AgendaRow::paintEvent(QPaintEvent*) {
    const AppPalette& pal = AppPalette::of(this);
    const AppTheme& theme = themeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (hovered_) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.hoverFill);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    const QFont timeFont = theme.font(KitText::fieldLabel);
    const QString time = event_.timeLabel();
    p.setFont(timeFont);
    p.setPen(pal.textSecondary);
    const QRectF timeBox(8, 0, 84, height());
    p.drawText(timeBox, Qt::AlignVCenter | Qt::AlignLeft, QFontMetricsF(timeFont).elidedText(time, Qt::ElideRight, timeBox.width()));
    const CalendarKindStyle style = CalendarKindStyle::forEvent(event_, &pal);
    p.setPen(Qt::NoPen);
    p.setBrush(style.accent);
    p.drawEllipse(QPointF(100, height() / 2.0), 4, 4);
    const QFont titleFont = theme.font(KitText::panelRow);
    p.setFont(titleFont);
    p.setPen(pal.textPrimary);
    const QRectF titleBox(112, 0, width() - 120, height());
    p.drawText(titleBox, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(titleFont).elidedText(event_.title, Qt::ElideRight, titleBox.width()));
}

void AgendaRow::enterEvent(QEnterEvent* e) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void AgendaRow::leaveEvent(QEvent* e) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

}  // namespace kesto

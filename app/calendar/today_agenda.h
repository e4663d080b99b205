#pragma once

// Today's agenda as the frame's side panel and the home page read it, and its row.

#include <QAbstractButton>
#include <QDateTime>
#include <functional>
#include <vector>

#include "calendar/calendar_holders.h"
#include "calendar/calendar_records.h"
#include "core/async_value.h"
#include "core/state_container.h"

namespace kesto {

struct TodayAgenda {
    // Today's remaining events of the visible calendars, in day order: all-day ones and those
    // ending after now. Loading and failures of the day's events pass through.
    AsyncValue<std::vector<CalendarEvent>> events;
    CalendarRange range;  // today, as instants
    QDateTime today;      // a wall-clock day
    bool operator==(const TodayAgenda&) const = default;
};
// Takes now from the clock each time it is computed: when the main window gains or loses the
// focus, and when the day's events or the hidden calendars change.
extern const Provider<TodayAgenda> todayAgendaProvider;

// A row of today's agenda on the home page and its side panel, 36 high: the agenda time, the
// calendar's mark and the title; keyed prefix + "-" + id; the tap is the owner's.
class HomeAgendaRow : public QAbstractButton {
    Q_OBJECT
public:
    HomeAgendaRow(const CalendarEvent& event, const QDateTime& today, std::function<void()> onTap, const QString& keyPrefix,
              QWidget* parent = nullptr);
    const CalendarEvent& event() const { return event_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    CalendarEvent event_;
    QDateTime day_;
    bool hovered_ = false;
};

}  // namespace kesto

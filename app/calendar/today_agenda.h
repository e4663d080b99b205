#pragma once

// Today's agenda as the frame's side panel and the home page read it, and its row.

#include <QAbstractButton>
#include <QDateTime>
#include <functional>
#include <vector>

#include "calendar/calendar_records.h"
#include "core/async_value.h"
#include "core/state_container.h"

namespace kesto {

struct TodayAgenda {
    // Today's remaining events of the visible calendars: all-day ones and those ending after now.
    AsyncValue<std::vector<CalendarEvent>> events;
    // Today to tomorrow, Korea Standard Time (wall-clock values).
    QDateTime rangeStart;
    QDateTime rangeEnd;
    QDateTime today;
    bool operator==(const TodayAgenda&) const = default;
};
// Computed again when the main window regains the focus or the clock moves to another day.
// The calendar screens give it their events; until then the agenda is empty.
extern const Provider<TodayAgenda> todayAgendaProvider;
// Loads the events of a date range again (the agenda cards' retry).
void refreshCalendarEvents(Container& container, const QDateTime& rangeStart, const QDateTime& rangeEnd);

// An agenda row: time label, calendar mark and the title on one line; keyed prefix + "-" + id.
class AgendaRow : public QAbstractButton {
    Q_OBJECT
public:
    AgendaRow(const CalendarEvent& event, const QDateTime& today, std::function<void()> onTap, const QString& keyPrefix,
              QWidget* parent = nullptr);
    const CalendarEvent& event() const { return event_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    CalendarEvent event_;
    bool hovered_ = false;
};

}  // namespace kesto

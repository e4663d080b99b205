#pragma once

// The calendar's views: the month grid (painted whole: a month may hold thousands of events), the
// week view, the selected day's agenda, the error line they share and the legend of visible
// calendars. They show what the page gives them or what the shared state holds; taps call back.

#include <QAbstractButton>
#include <QAccessible>
#include <QDateTime>
#include <QVariantAnimation>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "calendar/calendar_holders.h"
#include "calendar/calendar_page_state.h"
#include "calendar/calendar_records.h"
#include "calendar/calendar_view_rules.h"
#include "core/state_container.h"

class QVBoxLayout;

namespace kesto {

class TextBlock;
class AppButton;
class ToggleSwitch;

// What the month grid and the week view show.
struct CalendarViewData {
    CalendarPageState state;
    QDateTime today, selected;
    std::vector<CalendarEvent> events;  // visible, of the shown range
    CalendarSources sources;
    std::set<QDateTime> holidays;
};

struct CalendarViewActions {
    std::function<void(const QDateTime&)> onDay;
    std::function<void(const CalendarEvent&)> onEvent;
    std::function<void(const QDateTime&)> onSelect;  // optional
};

// Where a point of the month grid lands.
struct MonthGridHit {
    enum Kind { none, background, dayNumber, more, chip } kind = none;
    QDateTime day;
    std::optional<CalendarEvent> event;
};

// One item of the month grid for assistive technology: a day cell, an event chip or a
// more-events button, with what a tap on it does.
struct MonthGridItem {
    MonthGridHit hit;
    QRect rect;
    QString label, key;
};

// The text role that carries an assistive item's key (the platform has no identifier role yet).
inline constexpr QAccessible::Text kAccessibleKeyText = QAccessible::UserText;

class MonthGrid : public QWidget {
    Q_OBJECT
public:
    MonthGrid(bool compact, CalendarViewActions actions, QWidget* parent = nullptr);
    void setData(CalendarViewData data);
    const CalendarViewData& data() const { return data_; }
    bool compact() const { return compact_; }
    int rows() const { return int(days_.size() / 7); }
    // The cell of a day of the shown range (an empty box for another day).
    QRect cellRect(const QDateTime& day) const;
    // How the day's cell fits its events at the present size (full grid).
    MonthCellFit fitOf(const QDateTime& day) const;
    MonthGridHit hitAt(const QPoint& point) const;
    // For assistive technology: the cells in order, with the label each says.
    int dayCount() const { return int(days_.size()); }
    QDateTime dayAt(int index) const;
    QString cellLabel(int index) const;
    // The day cells in order, then each day's chips and more-events button as painted now.
    std::vector<MonthGridItem> accessibleItems() const;
    // Taps as a click there would make them.
    void tap(const MonthGridHit& hit);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return compact_; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int indexOf(const QDateTime& day) const;
    void paintFullCell(QPainter& p, int index, const QRect& cell) const;
    void paintCompactCell(QPainter& p, int index, const QRect& cell) const;
    QRectF chipRect(const QRect& cell, int line) const;
    // Where the day's more-events button stands; empty when it has none.
    QRectF moreRect(const QRect& cell, const MonthCellFit& fit) const;

    bool compact_;
    CalendarViewActions actions_;
    CalendarViewData data_;
    QDateTime start_;
    std::vector<std::vector<CalendarEvent>> days_;
    QPoint hover_{-1, -1};
};

// Seven day rows from the shown week's Sunday, each with its events and their times.
class WeekView : public QWidget {
    Q_OBJECT
public:
    explicit WeekView(CalendarViewActions actions, QWidget* parent = nullptr);
    void setData(CalendarViewData data);
    const std::vector<std::vector<CalendarEvent>>& days() const { return days_; }
    QRect rowRect(int day) const;
    QRect eventRect(int day, int index) const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return sizeHint().height(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int rowHeight(int day) const;
    CalendarViewActions actions_;
    CalendarViewData data_;
    QDateTime start_;
    std::vector<std::vector<CalendarEvent>> days_;
};

// The error line with "다시 시도".
class CalendarErrorBanner : public QWidget {
    Q_OBJECT
public:
    CalendarErrorBanner(const QString& key, std::function<void()> retry, QWidget* parent = nullptr);
    void show(bool stale, const std::exception_ptr& error);
    QString text() const;

private:
    TextBlock* text_;
};

// A thin line that runs while something loads.
class CalendarRunningLine : public QWidget {
    Q_OBJECT
public:
    explicit CalendarRunningLine(QWidget* parent = nullptr);
    void setRunning(bool running);
    bool running() const { return running_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool running_ = false;
    double phase_ = 0;
    QVariantAnimation run_;
};

// One agenda event: colour bar, time, mark and title over the calendar's label.
class AgendaEventRow : public QAbstractButton {
    Q_OBJECT
public:
    AgendaEventRow(const CalendarEvent& event, const QDateTime& day, const CalendarSources& sources, QWidget* parent = nullptr);
    const CalendarEvent& event() const { return event_; }
    QSize sizeHint() const override { return {280, 56}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    CalendarEvent event_;
    QDateTime day_;
    QString calendarLabel_;
    bool hovered_ = false;
};

// The selected day's events, from the agenda range of the shared state.
class DayAgenda : public QWidget {
    Q_OBJECT
public:
    DayAgenda(Container& container, bool compact, QWidget* parent = nullptr);
    QString title() const;
    std::vector<AgendaEventRow*> rows() const;

private:
    void follow();
    void rebuild();
    Container& container_;
    bool compact_;
    std::optional<CalendarRange> range_;
    QObject* eventsBinding_ = nullptr;
    TextBlock* title_;
    CalendarErrorBanner* error_;
    QVBoxLayout* list_;
};

// Each calendar the user can see, with its switch, and the button that adds other teams.
class VisibleCalendarsLegend : public QWidget {
    Q_OBJECT
public:
    explicit VisibleCalendarsLegend(Container& container, QWidget* parent = nullptr);
    // The entries' keys in order.
    std::vector<QString> keys() const;

private:
    void rebuild();
    Container& container_;
    QVBoxLayout* column_;
    std::vector<QString> keys_;
};

}  // namespace kesto

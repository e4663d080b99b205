#pragma once

// The calendar's screens: the page with its heading, navigation, month or week and error line,
// and the side panel of the list pane with the visible calendars and the day's agenda. Both keep
// no state of their own: the period, the selection and the hidden calendars are shared holders.

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "calendar/calendar_holders.h"
#include "core/state_container.h"
#include "ui/scaffolding.h"

class QScrollArea;
class QStackedLayout;

namespace kesto {

class MonthGrid;
class WeekView;
class DayAgenda;
class CalendarErrorBanner;
class CalendarRunningLine;
class SegmentedSwitch;
class ContentHeader;
class TextBlock;

// The period's title, made smaller to fit its width, never larger.
class CalendarHeading : public QWidget {
    Q_OBJECT
public:
    explicit CalendarHeading(QWidget* parent = nullptr);
    void setText(const QString& text);
    const QString& text() const { return text_; }
    // The point size it is drawn at in its present width.
    double fittedSize() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {40, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

class CalendarPage : public QWidget {
    Q_OBJECT
public:
    CalendarPage(Container& container, bool compact, QWidget* parent = nullptr);
    // The heading's form at the present width: the one-bar header or the two rows.
    bool wideHead() const { return wideHead_; }
    // Below 260 wide the heading and the navigation share the row equally.
    bool sharedHeadRow() const { return sharedRow_; }
    MonthGrid* monthGrid() const { return month_; }
    WeekView* weekView() const { return week_; }
    CalendarErrorBanner* errorLine() const { return error_; }
    CalendarRunningLine* loadingLine() const { return loading_; }
    QSize sizeHint() const override { return {900, 640}; }
    QSize minimumSizeHint() const override { return {200, 300}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();
    void show(const AsyncValue<std::vector<CalendarEvent>>& value);
    void placeHead();
    // The touch sizes of the navigation on a phone-sized window.
    void setPhoneSized(bool phone);

    Container& container_;
    bool compact_;
    bool wideHead_ = true;
    bool sharedRow_ = false;
    std::optional<CalendarRange> range_;
    QObject* eventsBinding_ = nullptr;
    QWidget* head_;
    ContentHeader* bar_ = nullptr;  // the wide form's header; made when the page turns wide
    CalendarHeading* heading_;
    QWidget* nav_;
    std::vector<QWidget*> arrows_;
    QWidget* today_;
    SegmentedSwitch* mode_;
    CalendarRunningLine* loading_;
    CalendarErrorBanner* error_;
    QStackedLayout* body_;
    MonthGrid* month_ = nullptr;
    WeekView* week_ = nullptr;
    QWidget* monthHost_ = nullptr;
    QWidget* weekHost_ = nullptr;
    QWidget* note_;
};

// The list pane of the calendar section: "캘린더" with "일정 추가", the legend and the agenda.
class CalendarSidePanel : public QWidget {
    Q_OBJECT
public:
    explicit CalendarSidePanel(Container& container, QWidget* parent = nullptr);
};

// The phone form of "/calendar": a bar with "뒤로", "캘린더" and "보이는 캘린더" over the compact
// page, and the floating "일정 추가" on the selected day. Back, by button or key, goes to "/talk".
class CalendarPhoneScreen : public QWidget {
    Q_OBJECT
public:
    explicit CalendarPhoneScreen(Container& container, QWidget* parent = nullptr);
    CalendarPage* page() const { return page_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    BackOrGoTalk back_;
    CalendarPage* page_;
    QWidget* add_;
};

// The phone's "보이는 캘린더" sheet: the title over the legend.
QCoro::Task<> showVisibleCalendarsSheet(QPointer<QWidget> context, Container* container);

// The calendar page of a workspace block: compact while the block is narrower than 480.
class CalendarPiecePage : public QWidget {
    Q_OBJECT
public:
    explicit CalendarPiecePage(Container& container, QWidget* parent = nullptr);
    bool compact() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QStackedLayout* stack_;
    CalendarPage* full_;
    CalendarPage* compact_;
};

// The calendar block of the workspace: a bar with "달력 보기" over the side panel.
class CalendarWorkspacePiece : public SurfaceFill {
    Q_OBJECT
public:
    explicit CalendarWorkspacePiece(Container& container, QWidget* parent = nullptr);
};

// "/calendar": the phone screen on a phone-sized window, else the full page.
QWidget* makeCalendarPage(Container& container);

}  // namespace kesto

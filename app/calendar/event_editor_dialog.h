#pragma once

// The one dialog for adding, changing and deleting an event, and for looking at one the user may
// not change (company days, other teams' calendars) as a read-only detail. Its result is true
// after a save or delete (which loads every range of events again), false when cancelled.

#include <QCoroTask>
#include <QDateTime>
#include <optional>

#include "calendar/calendar_records.h"
#include "calendar/event_editor_form.h"
#include "core/async.h"
#include "core/state_container.h"
#include "ui/dialogs.h"

class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

namespace kesto {

class SegmentedSwitch;
class CheckBoxRow;
class TextBlock;

class EventEditorDialog : public DialogFrame {
    Q_OBJECT
public:
    EventEditorDialog(Container& container, QDateTime initialDay, std::optional<CalendarEvent> event, QWidget* parent = nullptr);
    bool isDetail() const { return detail_; }
    bool busy() const { return busy_; }
    // The fields as typed, with the choices.
    EventEditorForm form() const;
    void save();
    void remove();

private:
    QWidget* buildEditor(int width);
    QWidget* buildDetail(int width);
    QWidget* dateTimeRow(const QString& label, const QString& id, QLineEdit*& date, QLineEdit*& time, QWidget*& timeBox);
    void refresh();  // shows what the choices ask for, busy and the error
    void setError(std::optional<QString> error);
    QCoro::Task<void> send(EventEditorForm form, CalendarEventFields fields);
    QCoro::Task<void> confirmAndDelete();
    // After a save or a delete: closes the dialog, or shows why not and takes input again.
    void finishChange(const std::optional<QString>& failure);
    QCoro::Task<void> pickTimeFor(QLineEdit* field);
    QCoro::Task<void> pickDateFor(QLineEdit* field);

    Container& container_;
    QDateTime initialDay_;
    std::optional<CalendarEvent> event_;
    bool detail_ = false;
    bool busy_ = false;
    CalendarEventKind kind_ = CalendarEventKind::personal;
    bool allDay_ = false;
    std::optional<QString> repeat_;
    QLineEdit* title_ = nullptr;
    QLineEdit* startDate_ = nullptr;
    QLineEdit* startTime_ = nullptr;
    QLineEdit* endDate_ = nullptr;
    QLineEdit* endTime_ = nullptr;
    QLineEdit* location_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QLineEdit* repeatUntil_ = nullptr;
    QWidget* startTimeBox_ = nullptr;
    QWidget* endTimeBox_ = nullptr;
    QWidget* repeatUntilSection_ = nullptr;
    CheckBoxRow* allDayBox_ = nullptr;
    TextBlock* error_ = nullptr;
    DialogActions* actions_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    TaskScope scope_;
};

// Shows the editor for a day (adding) or an event, and waits for its result.
QCoro::Task<bool> openEventEditor(Container& container, QWidget* context, QDateTime day, std::optional<CalendarEvent> event);

}  // namespace kesto

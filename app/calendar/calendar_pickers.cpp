/*
 * Builds the small dialogs that ask for a time or a day, plus a few helpers for the calendar's
 * dialogs. Each picker is a coroutine that sets up its dialog, suspends until it is answered, then
 * reads the child widget and schedules the dialog for deletion. The dialog may be destroyed during
 * the wait, so it is held by QPointer and checked before its children are touched.
 */
#include "calendar/calendar_pickers.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTimeEdit>
#include <algorithm>
#include <memory>

#include "core/async.h"
#include "ui/confirm_dialog.h"
#include "ui/dialogs.h"
#include "ui/theme.h"

namespace kesto {

namespace {

// The prefix keeps the two buttons' keys distinct per dialog, such as "pick-time-ok" and
// "pick-time-cancel".
void addChoiceActions(DialogFrame* dialog, const QString& keyPrefix) {
    DialogActions::Options o;
    o.confirmLabel = QStringLiteral("확인");
    o.confirmFirst = true;
    o.confirmKey = keyPrefix + QStringLiteral("-ok");
    o.cancelKey = keyPrefix + QStringLiteral("-cancel");
    QPointer<DialogFrame> d = dialog;
    o.onConfirm = [d] {
        if (d) d->accept();
    };
    o.onCancel = [d] {
        if (d) d->reject();
    };
    dialog->setActions(new DialogActions(o, dialog));
}
}  // namespace

QCoro::Task<std::optional<ClockTime>> pickTime(QWidget* context, ClockTime initial) {
    QPointer<DialogFrame> dialog = new DialogFrame(QStringLiteral("시간 고르기"), context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("pick-time"));
    auto* edit = new QTimeEdit(QTime(initial.hour, initial.minute), dialog);
    edit->setObjectName(QStringLiteral("pick-time-edit"));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    edit->setFont(themeOf(dialog).font(TextRole::titleMedium));
    dialog->setBody(edit);
    addChoiceActions(dialog, QStringLiteral("pick-time"));
    const bool accepted = co_await awaitDialogAccepted(dialog.data());
    std::optional<ClockTime> out;
    // The editor is a child of the dialog, so its raw pointer is valid only while the dialog
    // exists. If the dialog is gone, the answer is none even when accepted.
    if (dialog) {
        if (accepted) out = ClockTime{edit->time().hour(), edit->time().minute()};
        dialog->deleteLater();
    }
    co_return out;
}

QCoro::Task<std::optional<QDateTime>> pickDate(QWidget* context, QDateTime first, QDateTime initial, QDateTime last) {
    QPointer<DialogFrame> dialog = new DialogFrame(QStringLiteral("날짜 고르기"), context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("pick-date"));
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("pick-date-calendar"));
    // Set before the selected date, so that the initial day is held to these bounds.
    calendar->setDateRange(first.date(), last.date());
    calendar->setSelectedDate(initial.date());
    calendar->setFirstDayOfWeek(Qt::Sunday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    dialog->setBody(calendar);
    addChoiceActions(dialog, QStringLiteral("pick-date"));
    // Double-clicking a day or pressing Enter on it confirms at once, without the button.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, [d = QPointer<DialogFrame>(dialog)] {
        if (d) d->accept();
    });
    const bool accepted = co_await awaitDialogAccepted(dialog.data());
    std::optional<QDateTime> out;
    if (dialog) {
        if (accepted) out = QDateTime(calendar->selectedDate(), QTime(0, 0), Qt::UTC);
        dialog->deleteLater();
    }
    co_return out;
}

void setFieldText(QLineEdit* field, const QString& text) {
    field->setText(text);
    field->deselect();
    field->setCursorPosition(int(text.size()));
}

// The row has no parent yet, so the caller must place it; the layout makes it the button's parent.
QWidget* calendarActionAtEnd(QWidget* button) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch(1);
    h->addWidget(button);
    return row;
}

int calendarDialogWidth(const QWidget* owner, int wanted) {
    if (!owner) return wanted;
    constexpr int kFrameAndMargin = 48 + 32;  // the dialog's own padding and some window around it
    // The lower bound is 260, or the wanted width if that is smaller, since std::clamp needs its
    // bounds in order. For a wanted 420, a window 360 wide gives 280 and one 300 wide gives 260.
    return std::clamp(owner->window()->width() - kFrameAndMargin, std::min(wanted, 260), wanted);
}

}  // namespace kesto

#pragma once

// The editor's pickers: a time in a 24-hour field and a day in a month calendar (2000-01-01 to
// 2100-01-01), each in a small dialog that answers none when dismissed.

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <optional>

#include "calendar/kst_time.h"

class QLineEdit;
class QWidget;

namespace kesto {

QCoro::Task<std::optional<ClockTime>> pickTime(QWidget* context, ClockTime initial);
// Days are wall-clock days; the result is cut to its date.
QCoro::Task<std::optional<QDateTime>> pickDate(QWidget* context, QDateTime first, QDateTime initial, QDateTime last);
// Replaces the field's whole text, leaving nothing selected.
void setFieldText(QLineEdit* field, const QString& text);
// The calendar dialogs' content width: the width they ask for, narrower on a window that has no
// room for it (a phone-sized one), so the dialog stays inside the window.
int calendarDialogWidth(const QWidget* owner, int wanted);
// A dialog's one button at the end of its row, where the actions of the others stand.
QWidget* calendarActionAtEnd(QWidget* button);

}  // namespace kesto

#pragma once

// A person's busy week: a dialog titled with the name and "님의 이번 주 일정", closed with
// "닫기". Its busy times come with the calendar's own screens.

#include <QString>

#include "ui/dialogs.h"

namespace kesto {

class BusyWeekDialog : public DialogFrame {
    Q_OBJECT
public:
    BusyWeekDialog(QString userId, QString name, QWidget* parent = nullptr);
    const QString& userId() const { return userId_; }
    static QString titleFor(const QString& name) { return name + QStringLiteral("님의 이번 주 일정"); }

private:
    QString userId_;
};

// Opens the dialog over the context's window.
void showBusyWeekDialog(QWidget* context, const QString& userId, const QString& name);

}  // namespace kesto

#pragma once

// The shared confirmation: a message, "취소" and an action; true only when the action closed it.

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QString>

class QWidget;

namespace kesto {

struct ConfirmOptions {
    QString title;
    QString cancelLabel = QStringLiteral("취소");
    bool confirmIsDefault = true;
    bool destructive = false;
    QString confirmKey;
    QString cancelKey;
    QString dialogKey;
};

// Focus starts on the confirm button only when it is the default and not destructive.
QCoro::Task<bool> showConfirmDialog(QWidget* context, QString confirmLabel, QString message, ConfirmOptions options = {});

// Opens the dialog and ends with its answer: true when accepted, false when rejected or when it
// went without one (its window closed). The caller keeps the dialog.
QCoro::Task<bool> awaitDialogAccepted(QPointer<QDialog> dialog);

}  // namespace kesto

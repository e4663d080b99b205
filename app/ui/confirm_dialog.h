#pragma once

// The shared confirmation: a message, "취소" and an action; true only when the action closed it.

#include <QCoroTask>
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

}  // namespace kesto

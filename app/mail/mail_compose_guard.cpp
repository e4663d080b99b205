#include "mail/mail_compose_guard.h"

#include "ui/confirm_dialog.h"

namespace kesto {

QCoro::Task<bool> confirmDiscardMail(QWidget* context) {
    ConfirmOptions o;
    o.cancelLabel = QStringLiteral("계속 쓰기");
    o.destructive = true;
    o.confirmKey = QStringLiteral("piece-mail-discard");
    o.cancelKey = QStringLiteral("piece-mail-keep");
    o.dialogKey = QStringLiteral("mail-discard-dialog");
    co_return co_await showConfirmDialog(context, QStringLiteral("버리기"), QStringLiteral("쓰던 메일을 버릴까요?"), o);
}

}  // namespace kesto

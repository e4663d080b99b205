#include "mail/mail_compose_guard.h"

#include <QPointer>

#include "files/confirm_dialog.h"
#include "frame/layout_edit.h"
#include "mail/mail_api.h"

namespace kesto {

QCoro::Task<bool> confirmDiscardMail(QWidget* context) {
    ConfirmOptions o;
    o.cancelLabel = QStringLiteral("계속 쓰기");
    o.destructive = true;
    o.confirmKey = QStringLiteral("mail-discard");
    o.cancelKey = QStringLiteral("mail-keep-writing");
    o.dialogKey = QStringLiteral("mail-discard-dialog");
    co_return co_await showConfirmDialog(context, QStringLiteral("버리기"), QStringLiteral("쓰던 메일을 버릴까요?"), o);
}

QCoro::Task<void> removePieceGuarded(QWidget* context, Container& container, LayoutBlock block) {
    QPointer<QWidget> guard = context;
    if (block == LayoutBlock::mail && isMailComposeDirty(container)) {
        const bool discard = co_await confirmDiscardMail(context);
        if (!discard || !guard) co_return;
        container.read(mailComposeRegistryProvider.notifier()).setDirty(false);
    }
    container.read(layoutEditProvider.notifier()).removeBlockFromEditedLayout(block);
}

}  // namespace kesto

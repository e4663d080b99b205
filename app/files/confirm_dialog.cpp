#include "files/confirm_dialog.h"

#include <QCoroSignal>
#include <QPointer>

#include "ui/dialogs.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

QCoro::Task<bool> showConfirmDialog(QWidget* context, QString confirmLabel, QString message, ConfirmOptions options) {
    QPointer<DialogFrame> dialog = new DialogFrame(options.title, context ? context->window() : nullptr);
    if (!options.dialogKey.isEmpty()) dialog->setObjectName(options.dialogKey);
    auto* body = new TextBlock(message, themeOf(dialog).font(14, 400), &AppPalette::textSecondary, dialog);
    body->setObjectName(QStringLiteral("confirm-message"));
    body->setLineHeight(1.5);
    // A fixed measure: the dialog's size comes from its size hint, which knows nothing of wrapping.
    constexpr int kBodyWidth = 400;
    body->setFixedWidth(kBodyWidth);
    body->setMinimumHeight(body->heightForWidth(kBodyWidth));
    dialog->setBody(body);
    DialogActions::Options o;
    o.confirmLabel = confirmLabel;
    o.cancelLabel = options.cancelLabel;
    o.destructive = options.destructive;
    o.confirmFirst = options.confirmIsDefault && !options.destructive;
    o.confirmKey = options.confirmKey;
    o.cancelKey = options.cancelKey;
    o.onConfirm = [dialog] {
        if (dialog) dialog->accept();
    };
    o.onCancel = [dialog] {
        if (dialog) dialog->reject();
    };
    dialog->setActions(new DialogActions(o, dialog));
    dialog->open();
    // Deleted only after we were resumed: the wait is a queued call to the dialog itself.
    const auto result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog) dialog->deleteLater();
    co_return result == QDialog::Accepted;
}

}  // namespace kesto

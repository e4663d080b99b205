#include "mail/mail_pages.h"

#include <QPointer>

#include "files/confirm_dialog.h"
#include "frame/layout_edit.h"
#include "core/mail_compose_registry.h"
#include "ui/scaffolding.h"
#include "ui/paint_utils.h"

namespace kesto {

namespace {
}  // namespace

MailPage::MailPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mail-page"));
    fillWithChild(this, new EmptyPane(QStringLiteral("메일"), QStringLiteral("이 칸은 아직 준비 중이에요"), glyph::mail));
}

MailComposePage::MailComposePage(std::optional<MailComposeArgs> args, QWidget* parent)
    : QWidget(parent), args_(std::move(args)) {
    setObjectName(QStringLiteral("mail-compose"));
    if (args_) setProperty("subject", args_->subject);
    fillWithChild(this, new EmptyPane(QStringLiteral("메일 쓰기"), args_ ? args_->subject : QString(), glyph::mail));
}

MailMessagePage::MailMessagePage(const QString& folder, const QString& messageId, QWidget* parent)
    : QWidget(parent), folder_(folder), messageId_(messageId) {
    setObjectName(QStringLiteral("mail-reader"));
    setProperty("folder", folder);
    setProperty("uid", messageId);
    fillWithChild(this, new EmptyPane(QStringLiteral("메일"), messageId, glyph::mail));
}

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

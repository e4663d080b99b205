/*
 * Stands between the source of mail locations and the view showing them, so that unsent content is
 * not replaced without a question. follow() either shows a location at once or holds it and starts
 * ask(), which waits for the answer and then shows the held location or hands the shown one to
 * putBack_. start() gives the first location, against which later ones are compared.
 */
#include "mail/mail_compose_guard.h"

#include "core/mail_compose_registry.h"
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

MailLocationGuard::MailLocationGuard(Container& container, QWidget* context, Step show, Step putBack)
    : container_(container), context_(context), show_(std::move(show)), putBack_(std::move(putBack)) {}

void MailLocationGuard::start(const SectionTarget& first) { show(first); }

void MailLocationGuard::show(const SectionTarget& target) {
    shown_ = target;
    show_(target);
}

void MailLocationGuard::follow(const SectionTarget& entry) {
    // putBack_ can lead straight back into this method. Only the event is taken over then, so the
    // guard's own step raises no new question. The flag covers just the duration of that call.
    if (puttingBack_) {
        if (shown_) shown_->event = entry.event;
        return;
    }
    // The shown location again: nothing changes, a held one is dropped. An extra value cannot be
    // compared, so a location with one is always another.
    const bool same = shown_ && entry.location == shown_->location && !entry.extra.has_value() && !shown_->extra.has_value();
    if (same) {
        held_.reset();
        return;
    }
    if (!isMailComposeDirty(container_)) {
        show(entry);
        return;
    }
    held_ = entry;
    // One dialog at a time: if A and then B arrive while it is open, B replaces A and the same
    // answer decides on B.
    if (!asking_) scope_.start(ask(), QStringLiteral("메일 위치를 바꾸지 못했습니다"));
}

QCoro::Task<void> MailLocationGuard::ask() {
    LifeGuard alive = scope_.guard();
    asking_ = true;
    const bool discard = co_await confirmDiscardMail(context_);
    if (!alive) co_return;
    asking_ = false;
    // The held location was dropped while the dialog was open, so the answer has nothing left to
    // decide.
    if (!held_) co_return;
    if (discard) {
        const SectionTarget next = *held_;
        held_.reset();
        show(next);
        co_return;
    }
    held_.reset();
    if (!shown_) co_return;
    // The compose form stays: the source goes back to what is shown.
    const SectionTarget back = *shown_;
    puttingBack_ = true;
    putBack_(back);
    puttingBack_ = false;
}

}  // namespace kesto

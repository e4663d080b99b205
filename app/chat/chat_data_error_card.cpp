/*
 * Builds the card for a failed chat session start and runs the reset of the local history. The
 * kind of error decides the message and whether a reset is offered. Retry and a finished reset
 * both end in the session notifier's queue, while a failed reset writes a new failure for the same
 * user. The reset is a free coroutine that takes the question as a parameter, so it can run with
 * another dialog or none.
 */
#include "chat/chat_data_error_card.h"

#include <QCoroSignal>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/async.h"
#include "core/log.h"
#include "ui/confirm_dialog.h"
#include "session/session_notifier.h"
#include "store/chat_database_open.h"
#include "store/sqlite_error.h"
#include "ui/buttons.h"
#include "ui/dialogs.h"
#include "ui/paint_utils.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {

constexpr int kIconSize = 48;
constexpr char32_t kDatabaseIcon = 0xE0AD;  // "database"

// The shared confirmation dialog: "취소" and the destructive "초기화".
QCoro::Task<bool> askInDialog(QWidget* context, QString question) {
    ConfirmOptions o;
    o.title = kChatDataErrorTitle;
    o.destructive = true;
    co_return co_await showConfirmDialog(context, QStringLiteral("초기화"), std::move(question), o);
}

}  // namespace

const Provider<SignOutAction> chatDataSignOutProvider{"chatDataSignOutProvider", [](Ref&) -> SignOutAction {
    return [](Container& c) {
        // The logout runs detached, so the click handler returns at once and does not wait for the
        // result.
        runDetached(c.read(sessionProvider.notifier()).logout(), QStringLiteral("로그아웃하지 못했습니다"));
    };
}};

ChatDataErrorCard::ChatDataErrorCard(Container& container, ChatSessionFailure failure, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("session-error-card"));
    setMaximumWidth(420);
    const AppTheme& theme = themeOf(this);
    // Decides two things below: an unreadable database gets its own message and the reset button,
    // while other errors get the retry-later text and leave reset_ null.
    const bool unreadable = isUnreadableDatabaseError(failure.error);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(12);
    // An empty widget that only reserves 48 by 48 pixels in the layout; paintEvent draws the glyph
    // on the card at this widget's geometry.
    iconArea_ = new QWidget(this);
    iconArea_->setFixedSize(kIconSize, kIconSize);
    col->addWidget(iconArea_, 0, Qt::AlignHCenter);
    auto* title = new TextBlock(kChatDataErrorTitle, theme.font(KitText::panelTitle), &AppPalette::textPrimary, this);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    col->addWidget(title);
    message_ = new TextBlock(unreadable ? kChatDataUnreadableMessage : kChatDataRetryLaterMessage, theme.font(TextRole::bodyMedium),
                             &AppPalette::textSecondary, this);
    message_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    message_->setLineHeight(1.5);
    col->addWidget(message_);
    col->addSpacing(4);

    // The retry and sign-out handlers capture this pointer instead of the card, since they need
    // nothing else from it.
    Container* c = &container_;
    retry_ = new AppButton(ButtonKind::solid, QStringLiteral("다시 시도"), this);
    connect(retry_, &QAbstractButton::clicked, this, [c] { c->read(chatSessionProvider.notifier()).enqueue(); });
    col->addWidget(retry_, 0, Qt::AlignHCenter);
    if (unreadable) {
        reset_ = new AppButton(ButtonKind::outlined, QStringLiteral("대화 기록 초기화 후 다시 받기"), this);
        connect(reset_, &QAbstractButton::clicked, this, [this, c] {
            runDetached(confirmResetChatHistory(this, *c), QStringLiteral("대화 기록을 초기화하지 못했습니다"));
        });
        col->addWidget(reset_, 0, Qt::AlignHCenter);
    }
    signOut_ = new AppButton(ButtonKind::text, QStringLiteral("로그아웃"), this);
    connect(signOut_, &QAbstractButton::clicked, this, [c] { c->read(chatDataSignOutProvider)(*c); });
    col->addWidget(signOut_, 0, Qt::AlignHCenter);
    // The glyph's colour is looked up at each paint, so a palette change needs a repaint to show.
    repaintOnPaletteChange(this);
}

QString ChatDataErrorCard::message() const { return message_->text(); }

void ChatDataErrorCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintGlyph(p, QRectF(iconArea_->geometry()), kDatabaseIcon, AppPalette::of(this).textTertiary, kIconSize);
}

QCoro::Task<void> confirmResetChatHistory(QWidget* context, Container& container, ConfirmQuestion ask) {
    Container* c = &container;
    // An empty `ask` falls back to the shared dialog. The callable is kept in a local because a
    // coroutine lambda reads its captures from it while suspended.
    const ConfirmQuestion question = ask ? ask : ConfirmQuestion(askInDialog);
    const bool confirmed = co_await question(context, kResetChatHistoryQuestion);
    if (!confirmed) co_return;
    // Read after the answer, because the failure may have changed or cleared while the question
    // was open. With none left, nothing is deleted; otherwise the user id comes from the current
    // failure, not from the one the card was built with.
    const std::optional<ChatSessionFailure> failure = c->read(chatSessionFailure);
    if (!failure) co_return;
    std::exception_ptr deleting;
    try {
        const ChatDatabaseFilesDeleter remove = c->read(deleteChatDatabaseFilesProvider);
        co_await remove(failure->userId);
    } catch (...) {
        // The exception is kept and handled after the block, so a deleter that fails at any point,
        // even before its first suspension, takes the same path.
        deleting = std::current_exception();
    }
    if (deleting) {
        // The deletion error replaces the earlier one but keeps the user id, so a later reset
        // still knows whose files to delete. The session start is not queued in this case.
        c->read(chatSessionFailure.notifier()).set(ChatSessionFailure{failure->userId, deleting});
        co_return;
    }
    // Queued only once the deletion has completed, so the new start does not run alongside it.
    c->read(chatSessionProvider.notifier()).enqueue();
}

}  // namespace kesto

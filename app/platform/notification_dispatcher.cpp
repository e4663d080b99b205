/*
 * Shows and closes system notifications in step with the signed-in session.
 * notificationFeedProvider follows chatSessionProvider, connects to the session's RealtimeClient,
 * and starts one coroutine in its TaskScope for each event. Those coroutines apply the rules, such
 * as classifyArrivalOnce for messages and approvalToastAllowed for approvals, then call the
 * NotificationDispatcher, which words the text and passes it to the service. Failures are logged
 * in the coroutine, so one bad event does not stop the feed.
 */
#include "platform/notification_dispatcher.h"

#include <QObject>

#include "core/clock.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/router.h"
#include "link/chat_session.h"
#include "session/app_lock_state.h"
#include "session/session_notifier.h"
#include "settings_model/appearance_settings.h"

namespace kesto {

// In a group, sender "A" in room "B" gives "A · B"; a direct chat shows the sender alone.
QString messageToastTitle(bool groupRoom, const QString& roomTitle, const QString& senderName) {
    return groupRoom ? senderName + QStringLiteral(" · ") + roomTitle : senderName;
}

QCoro::Task<void> NotificationDispatcher::showMessage(ChatMessage message, bool groupRoom, QString roomTitle, QString senderName) {
    if (!service_) co_return;
    // The room id goes in as the payload and the message id as the last argument. closeRoom and
    // closeForMessage cancel by these same values, so changing either here means changing it
    // there.
    co_await service_->show(messageToastTitle(groupRoom, roomTitle, senderName), notificationPreviewText(message), message.roomId,
                            message.id);
}

QCoro::Task<void> NotificationDispatcher::showApprovals(qint64 count) {
    if (!service_) co_return;
    // The payload is a path, not a room id, and there is no message id, so closing a room or a
    // message does not name this notification.
    co_await service_->show(QStringLiteral("결재 요청: ") + QString::number(count) + QStringLiteral("건"),
                            QStringLiteral("결재할 문서를 확인해 주세요"), QStringLiteral("/approvals"), std::nullopt);
}

QCoro::Task<void> NotificationDispatcher::showNotice(QString title, QString body, std::optional<QString> payload) {
    if (!service_) co_return;
    co_await service_->show(std::move(title), std::move(body), std::move(payload), std::nullopt);
}

QCoro::Task<void> NotificationDispatcher::closeForMessage(QString messageId) {
    if (service_) co_await service_->cancelForMessage(std::move(messageId));
}

QCoro::Task<void> NotificationDispatcher::closeRoom(QString roomId) {
    if (service_) co_await service_->cancelForPayload(std::move(roomId));
}

QCoro::Task<void> NotificationDispatcher::closeAll() {
    if (service_) co_await service_->cancelAll();
}

// Holds null unless overridden, so each handler below tests for a dispatcher before using it.
const Provider<std::shared_ptr<NotificationDispatcher>> notificationDispatcherProvider{
    "notificationDispatcherProvider", [](Ref&) { return std::shared_ptr<NotificationDispatcher>(); }};

bool cardReplacesToast(Container& c, const std::shared_ptr<ChatSession>& session, const MessageArrival& arrival) {
    // The decision may be older than this moment, so session, user and lock are read again. If one
    // no longer fits, the system notification is shown instead of the card.
    return arrival.decision.card && c.read(chatSessionProvider) == session && c.read(currentUserIdProvider) == arrival.userId &&
           !c.read(appLockProvider).covered();
}

bool approvalToastAllowed(Container& c, const std::shared_ptr<ChatSession>& session) {
    const SessionSignedIn* in = c.read(sessionProvider.notifier()).signedIn();
    if (!in || !session || in->user.id != session->account.id) return false;
    if (!c.read(notificationsEnabledProvider)) return false;
    if (isInQuietHours(in->user.dndStart, in->user.dndEnd, c.read(clockProvider)->now())) return false;
    // The page counts as seen only with the main window focused; comparing the first segment alone
    // includes pages below it.
    if (c.read(mainWindowFocusedProvider)) {
        const QStringList segments = locationSegments(c.read(mainLocationProvider));
        if (!segments.isEmpty() && segments.first() == QLatin1String("approvals")) return false;
    }
    return true;
}

namespace {

std::shared_ptr<NotificationDispatcher> dispatcherOf(Container& c) { return c.read(notificationDispatcherProvider); }

QCoro::Task<void> onNewMessage(Container* c, LifeGuard life, std::shared_ptr<ChatSession> session, ChatMessage message) {
    const QString context = QStringLiteral("알림 처리 오류 (메시지 ") + message.id + QStringLiteral(", 방 ") + message.roomId +
                            QStringLiteral(")");
    try {
        // Without a dispatcher the classification is not even started.
        if (!dispatcherOf(*c)) co_return;
        const std::optional<MessageArrival> arrival = co_await classifyArrivalOnce(*c, session, message);
        if (!life || !arrival || !arrival->toast) co_return;
        // After the classification: a deletion that came meanwhile still withholds it.
        if (isMessageHandled(*c, message.id)) co_return;
        if (cardReplacesToast(*c, session, *arrival)) co_return;
        // Read again because the provider's value may have changed during the await.
        std::shared_ptr<NotificationDispatcher> dispatcher = dispatcherOf(*c);
        if (!dispatcher) co_return;
        const MessageToastContent& t = *arrival->toast;
        co_await dispatcher->showMessage(t.message, t.groupRoom, t.roomTitle, t.senderName);
    } catch (const CancelledError&) {
        // Cancellation is passed on to whoever runs the task, not logged as a failure; the
        // handlers below do the same.
        throw;
    } catch (...) {
        logError(context, std::current_exception());
    }
}

QCoro::Task<void> onApprovalRequested(Container* c, std::shared_ptr<ChatSession> session, qint64 count) {
    try {
        // Both checks come before the await and nothing reads the container after it, so this
        // handler takes no LifeGuard.
        std::shared_ptr<NotificationDispatcher> dispatcher = dispatcherOf(*c);
        if (!dispatcher || !approvalToastAllowed(*c, session)) co_return;
        co_await dispatcher->showApprovals(count);
    } catch (const CancelledError&) {
        throw;
    } catch (...) {
        logError(QStringLiteral("결재 알림 처리 오류"), std::current_exception());
    }
}

QCoro::Task<void> onRoomRead(Container* c, QString roomId) {
    try {
        if (std::shared_ptr<NotificationDispatcher> dispatcher = dispatcherOf(*c)) co_await dispatcher->closeRoom(roomId);
    } catch (const CancelledError&) {
        throw;
    } catch (...) {
        logError(QStringLiteral("알림 닫기 오류 (") + roomId + QStringLiteral(")"), std::current_exception());
    }
}

QCoro::Task<void> onMessageDeleted(Container* c, QString messageId) {
    try {
        // Marked first, even without a dispatcher: an onNewMessage still waiting for its
        // classification then finds the mark and shows nothing, where closing alone would come too
        // early for it.
        markMessageHandled(*c, messageId);
        if (std::shared_ptr<NotificationDispatcher> dispatcher = dispatcherOf(*c)) co_await dispatcher->closeForMessage(messageId);
    } catch (const CancelledError&) {
        throw;
    } catch (...) {
        logError(QStringLiteral("지운 메시지의 알림 처리 오류 (") + messageId + QStringLiteral(")"), std::current_exception());
    }
}

QCoro::Task<void> onSessionUserChanged(Container* c) {
    try {
        if (std::shared_ptr<NotificationDispatcher> dispatcher = dispatcherOf(*c)) co_await dispatcher->closeAll();
    } catch (const CancelledError&) {
        throw;
    } catch (...) {
        logError(QStringLiteral("로그아웃 뒤 알림 닫기 오류"), std::current_exception());
    }
}

}  // namespace

const BackgroundHolder notificationFeedProvider{"notificationFeedProvider", [](Ref& ref) {
    Container* c = &ref.container();
    LifeGuard guard = ref.guard();
    TaskScope* scope = &ref.scope();
    auto context = std::make_shared<std::unique_ptr<QObject>>();
    auto previous = std::make_shared<std::optional<QString>>();  // the previous session's account
    // `previous` starts empty, so the first session closes nothing. Going from account a to b, or
    // from a to no session, closes everything; no session to b does not, since the sign-out
    // already did.
    auto follow = [c, guard, scope, context, previous](const std::shared_ptr<ChatSession>& session) {
        // Another account (or none) closes everything; a rebuilt session of the same one nothing.
        if (*previous && (!session || session->account.id != **previous))
            scope->start(onSessionUserChanged(c), QStringLiteral("알림 닫기"));
        *previous = session ? std::optional(session->account.id) : std::nullopt;
        // Destroying the context object drops the old link's connections. It comes before the null
        // test so that they end even when no new link follows.
        context->reset();
        if (!session || !session->realtime) return;
        *context = std::make_unique<QObject>();
        RealtimeClient* link = session->realtime.get();
        // The session owns the link, and the link's connections hold these lambdas, so a strong
        // pointer in them would keep the session alive.
        std::weak_ptr<ChatSession> weak = session;
        QObject* ctx = context->get();
        QObject::connect(link, &RealtimeClient::newMessages, ctx, [c, guard, scope, weak](const ChatMessage& m) {
            std::shared_ptr<ChatSession> s = weak.lock();
            if (guard && s) scope->start(onNewMessage(c, c->lifetime(), s, m), QStringLiteral("알림"));
        });
        QObject::connect(link, &RealtimeClient::approvalRequests, ctx, [c, guard, scope, weak](qint64 count) {
            std::shared_ptr<ChatSession> s = weak.lock();
            if (guard && s) scope->start(onApprovalRequested(c, s, count), QStringLiteral("결재 알림"));
        });
        QObject::connect(link, &RealtimeClient::roomsReadByMe, ctx, [c, guard, scope](const QString& roomId) {
            if (guard) scope->start(onRoomRead(c, roomId), QStringLiteral("알림 닫기"));
        });
        QObject::connect(link, &RealtimeClient::deletedMessages, ctx, [c, guard, scope](const DeletedMessageRef& r) {
            if (guard) scope->start(onMessageDeleted(c, r.messageId), QStringLiteral("알림 닫기"));
        });
    };
    // The listener's own previous value is ignored: `previous` keeps just the account id, so no
    // old session is held for the comparison.
    ref.listen(chatSessionProvider, [follow](const std::shared_ptr<ChatSession>*, const std::shared_ptr<ChatSession>& s) { follow(s); },
               true);
    // `follow` shares both objects, so the reset here disconnects the link it connected last.
    ref.onDispose([context, previous] {
        context->reset();
        previous->reset();
    });
    return std::monostate{};
}};

}  // namespace kesto

/*
 * Carries new chat messages from the realtime link to the in-window preview and its sound, and
 * opens direct rooms. The background holder subscribes to the current session's link and starts
 * one task per new message; the task classifies it, checks that session and message still count,
 * and hands the result to applyArrival, which posts to the notifier. Read and deletion signals
 * come back through the same link and dismiss a matching card. Classification suspends, so
 * whatever was true before it is checked again afterwards.
 */
#include "chat/frame_services.h"

#include "link/chat_api_calls.h"
#include "link/sync_engine.h"
#include "core/api_facade.h"
#include "core/platform_kind.h"
#include "core/service_holders.h"
#include "core/main_window.h"
#include "session/session_notifier.h"
#include "link/chat_session.h"
#include "platform/notification_service.h"
#include "session/app_lock_state.h"
#include "settings_model/appearance_settings.h"

namespace kesto {

// Works on a copy of the state and publishes it once, so listeners never see a card without its
// pulse. With the counter at 4, a card gets 5, the pulse 6, and 5 is returned; a pulse alone gets
// 5 and returns that. A bump alone returns none although the state changed.
std::optional<int> ArrivalPreviewNotifier::post(std::optional<ArrivalPreviewItem> card, const QString& pulseRoomId,
                                                bool bump) {
    if (blocked_) return std::nullopt;
    ArrivalPreviewState next = state();
    std::optional<int> number;
    if (card) {
        // The counter belongs to the notifier and reset() leaves it alone, so a number held from
        // an earlier card cannot match a later one.
        number = ++counter_;
        card->number = *number;
        next.item = std::move(card);
    }
    if (!pulseRoomId.isEmpty()) {
        const int pulse = ++counter_;
        next.pulses[pulseRoomId] = pulse;
        if (!number) number = pulse;
    }
    if (bump) ++next.bump;
    setState(std::move(next));
    return number;
}

void applyArrival(ArrivalPreviewNotifier& notifier, const MessageArrival& arrival, bool lockCovers) {
    // The arrival may have been classified for a user who has since signed out or changed.
    if (!notifier.userId() || *notifier.userId() != arrival.userId) return;
    if (lockCovers) return;
    const ArrivalDecision& d = arrival.decision;
    if (!d.pop && !d.card && !d.rail) return;
    std::optional<ArrivalPreviewItem> card;
    if (d.card)
        card = ArrivalPreviewItem{0,
                                  arrival.message.id,
                                  arrival.message.roomId,
                                  arrival.roomKind,
                                  arrival.message.senderId,
                                  arrival.senderName,
                                  arrival.senderPhoto,
                                  notificationPreviewText(arrival.message)};
    // An empty room id tells post to skip the pulse. The card's placeholder number 0 is replaced
    // there.
    notifier.post(std::move(card), d.pop ? arrival.message.roomId : QString(), d.rail);
}

void ArrivalPreviewNotifier::dismiss() {
    if (!state().item) return;
    setState(ArrivalPreviewState{std::nullopt, state().pulses, state().bump});
}

// A late request for card 5 does nothing once card 7 is showing.
void ArrivalPreviewNotifier::dismissIfCurrent(int number) {
    if (state().item && state().item->number == number) dismiss();
}

const NotifierProvider<ArrivalPreviewNotifier> arrivalPreviewProvider{"arrivalPreviewProvider", [](Ref& ref) {
    ref.watch(currentUserIdProvider);  // a new user starts from nothing
    auto notifier = std::make_shared<ArrivalPreviewNotifier>();
    notifier->setUserId(ref.read(currentUserIdProvider));
    // The listeners hold the notifier weakly, so they don't keep a replaced one alive.
    std::weak_ptr<ArrivalPreviewNotifier> weak = notifier;
    notifier->setBlocked(ref.read(appSessionBlockedProvider));
    ref.listen(appSessionBlockedProvider, [weak](const bool*, const bool& blocked) {
        auto n = weak.lock();
        if (!n) return;
        // The flag is set before the reset, so a post made in reaction to the cleared state is
        // already refused.
        n->setBlocked(blocked);
        if (blocked) n->reset();
    });
    ref.listen(mainWindowVisibleProvider, [weak](const bool*, const bool& visible) {
        if (auto n = weak.lock(); n && !visible) n->dismiss();
    });
    // On Windows a card stays when the window merely loses the focus.
    if (ref.read(platformKindProvider) != PlatformKind::windows)
        ref.listen(mainWindowFocusedProvider, [weak](const bool*, const bool& focused) {
            if (auto n = weak.lock(); n && !focused) n->dismiss();
        });
    return notifier;
}};

const Provider<int> arrivalCounterProvider{
    "arrivalCounterProvider", [](Ref& ref) { return ref.watch(arrivalPreviewProvider).bump; }};

namespace {

// The parameters are taken by value because the coroutine outlives the signal that started it; the
// shared session stays alive across the suspension.
QCoro::Task<void> announceArrival(Container* c, LifeGuard life, std::shared_ptr<ChatSession> session, ChatMessage message) {
    // Copied first, since the message is moved into the classification and the id is needed
    // afterwards, also for the error log.
    const QString id = message.id;
    try {
        const std::optional<MessageArrival> arrival = co_await classifyArrivalOnce(*c, session, std::move(message));
        if (!arrival || !life) co_return;
        // A deletion during the classification withholds everything.
        if (c->read(chatSessionProvider) != session || isMessageHandled(*c, id)) co_return;
        ArrivalPreviewNotifier& notifier = c->read(arrivalPreviewProvider.notifier());
        // The number is copied out because applyArrival replaces the state. If the post is refused
        // or the lock covers the window, an older card keeps its number and no sound plays: 5
        // before and 5 after is silent, 5 then 7 plays.
        const std::optional<int> before = notifier.state().item ? std::optional(notifier.state().item->number) : std::nullopt;
        applyArrival(notifier, *arrival, c->read(appLockProvider).covered());
        const std::optional<ArrivalPreviewItem>& after = notifier.state().item;
        if (!arrival->decision.card || !after || after->number == before || !c->read(cardSoundProvider)) co_return;
        if (std::shared_ptr<CardSoundPlayer> player = c->read(cardSoundPlayerProvider)) {
            try {
                player->play();  // it plays on its own; nothing waits for it
            } catch (...) {
                logError(QStringLiteral("알림 소리를 내지 못했습니다"), std::current_exception());
            }
        }
    } catch (const CancelledError&) {
        // Cancellation is passed on to whoever runs the task instead of being logged as an error.
        throw;
    } catch (...) {
        logError(QStringLiteral("도착 움직임 처리 오류 (메시지 ") + id + QStringLiteral(")"), std::current_exception());
    }
}

}  // namespace

const BackgroundHolder messageArrivalProvider{"messageArrivalProvider", [](Ref& ref) {
    Container* c = &ref.container();
    LifeGuard guard = ref.guard();
    TaskScope* scope = &ref.scope();
    auto context = std::make_shared<std::unique_ptr<QObject>>();
    auto follow = [c, guard, scope, context](const std::shared_ptr<ChatSession>& session) {
        // Destroying the context object disconnects every connection made with it, so this comes
        // before the checks that may return without a new session.
        context->reset();  // the previous session's subscriptions
        c->read(notificationMemoProvider)->clear();
        if (!session || !session->realtime) return;
        *context = std::make_unique<QObject>();
        RealtimeClient* link = session->realtime.get();
        // Held weakly because the connection belongs to the session's own link; a strong reference
        // there would let the session keep itself alive.
        std::weak_ptr<ChatSession> weak = session;
        QObject::connect(link, &RealtimeClient::newMessages, context->get(), [c, guard, scope, weak](const ChatMessage& m) {
            std::shared_ptr<ChatSession> s = weak.lock();
            if (guard && s) scope->start(announceArrival(c, c->lifetime(), s, m), QStringLiteral("도착 움직임"));
        });
        QObject::connect(link, &RealtimeClient::roomsReadByMe, context->get(), [c, guard](const QString& roomId) {
            if (!guard) return;
            ArrivalPreviewNotifier& n = c->read(arrivalPreviewProvider.notifier());
            if (n.state().item && n.state().item->roomId == roomId) n.dismiss();
        });
        QObject::connect(link, &RealtimeClient::deletedMessages, context->get(), [c, guard](const DeletedMessageRef& ref) {
            if (!guard) return;
            // Marked even when no card shows it, so an announcement still being classified finds
            // the mark and stops.
            markMessageHandled(*c, ref.messageId);
            ArrivalPreviewNotifier& n = c->read(arrivalPreviewProvider.notifier());
            if (n.state().item && n.state().item->messageId == ref.messageId) n.dismiss();
        });
    };
    ref.listen(chatSessionProvider, [follow](const std::shared_ptr<ChatSession>*, const std::shared_ptr<ChatSession>& s) { follow(s); },
               true);
    ref.onDispose([context] { context->reset(); });
    return std::monostate{};
}};

QCoro::Task<RoomRef> openDirectRoom(std::shared_ptr<ChatSession> session, QString personId) {
    std::shared_ptr<ChatApi> api = session->chatApi;
    RoomDetail detail = co_await api->openDirectRoom(personId);
    // Built before the detail is moved into the save below.
    RoomRef ref{detail.id, roomKindFromText(detail.type)};
    // Awaited before returning, so the save has finished when the caller gets the room. Without a
    // sync engine the room is returned unsaved.
    if (session->syncEngine) co_await session->syncEngine->saveRoomDetail(std::move(detail));
    co_return ref;
}

}  // namespace kesto

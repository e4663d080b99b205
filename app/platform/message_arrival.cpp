/*
 * Turns a chat message into a MessageArrival: the toast, if one is due, and the motion the open
 * window makes. classifyArrivalOnce keys the work by session and message and hands it to
 * NotificationMemo, which keeps the result for later callers. The work, classifyArrival, finds the
 * room, lets shouldNotifyMessage judge the toast, and feeds that answer into decideArrival. The
 * container is held as a raw pointer, so the LifeGuard is tested after an await before it is read
 * again.
 */
#include "platform/message_arrival.h"

#include <QRegularExpression>

#include "core/clock.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/router.h"
#include "frame_model/frame_sections.h"
#include "link/chat_session.h"
#include "platform/chat_window_registry.h"
#include "platform/idle_watcher.h"
#include "platform/notification_service.h"
#include "session/app_lock_state.h"
#include "session/session_notifier.h"
#include "store/room_store.h"

namespace kesto {

namespace {

QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// The viewed room and whether it is in front: a pop-out window with the focus, else the main
// window's location and focus.
struct ViewedRoom {
    std::optional<QString> roomId;
    bool focus = false;
};
// A pop-out in front wins over the main window. Otherwise the id may come with focus false: the
// room is open but does not hold back a toast.
ViewedRoom viewedRoom(Container& c) {
    if (std::optional<QString> key = c.read(chatWindowRegistryProvider.notifier()).foregroundRoomKey()) return {*key, true};
    return {roomIdOfPath(c.read(mainLocationProvider)), c.read(mainWindowFocusedProvider)};
}

// The signed-in user when it is the session's account.
const UserProfile* signedInAs(Container& c, const ChatSession& session) {
    // The result points into what the notifier returned, so the coroutines below fetch it after
    // their awaits and do not suspend while holding it.
    const SessionSignedIn* in = c.read(sessionProvider.notifier()).signedIn();
    if (!in || in->user.id != session.account.id) return nullptr;
    return &in->user;
}

ToastRuleInputs toastInputs(Container& c, const UserProfile& me, bool muted) {
    const ViewedRoom viewed = viewedRoom(c);
    ToastRuleInputs in;
    in.notificationsEnabled = c.read(notificationsEnabledProvider);
    in.myId = me.id;
    in.quietHours = isInQuietHours(me.dndStart, me.dndEnd, c.read(clockProvider)->now());
    in.roomMuted = muted;
    in.viewingFocus = viewed.focus;
    in.viewedRoomId = viewed.roomId;
    return in;
}

std::optional<MessageToastContent> buildMessageToast(Container& c, const ChatSession& session, const ChatMessage& message,
                                                     const RoomWithMembers& room) {
    // None has two causes here, a session that is not signed in and a refused message, so
    // classifyArrival checks the account again itself.
    const UserProfile* me = signedInAs(c, session);
    if (!me) return std::nullopt;
    if (!shouldNotifyMessage(message, toastInputs(c, *me, room.room.muted))) return std::nullopt;
    QString sender = QStringLiteral("새 메시지");
    for (const UserRow& m : room.members)
        if (m.id == message.senderId) sender = m.name;
    return MessageToastContent{message, sender, room.title(me->id), room.room.type != QLatin1String("direct")};
}

QCoro::Task<std::optional<MessageArrival>> unknownRoomArrival(Container* c, LifeGuard life, std::shared_ptr<ChatSession> session,
                                                              ChatMessage message) {
    // Tells a room missing from the store from one that is stored but absent from the list. The
    // latter gets no arrival; the former gets a minimal toast without motion.
    const std::optional<RoomRow> stored = co_await RoomStore::findRoom(*session->database, message.roomId);
    if (stored || !life) co_return std::nullopt;
    const UserProfile* me = signedInAs(*c, *session);
    if (!me) co_return std::nullopt;
    // Muting is passed as false because there is no room row to read it from; the other refusals
    // still apply.
    if (!shouldNotifyMessage(message, toastInputs(*c, *me, false))) co_return std::nullopt;
    logError(QStringLiteral("알림: 모르는 방 ") + message.roomId + QStringLiteral("의 메시지 — 최소 알림"),
             QStringLiteral("room missing"));
    const QString title = QStringLiteral("새 대화");
    co_return MessageArrival{message, me->id, MessageToastContent{message, title, QString(), false}, title, kNoArrivalMotion,
                             QString(), std::nullopt};
}

const RoomWithMembers* findIn(const RoomList& rooms, const QString& roomId) {
    for (const auto& r : rooms)
        if (r.room.id == roomId) return &r;
    return nullptr;
}

QCoro::Task<std::optional<MessageArrival>> classifyArrival(Container* c, LifeGuard life, std::shared_ptr<ChatSession> session,
                                                           ChatMessage message) {
    if (!session->database) co_return std::nullopt;
    // The room list the screens hold answers at once; a room it does not hold yet (just stored,
    // or the list still loading) is read from the store as the list would show it.
    std::optional<RoomWithMembers> room;
    // The cached list is used for the current session only; another session's rooms come from its
    // own database. The row is copied because `fresh` below ends with its block.
    if (c->read(chatSessionProvider) == session)
        if (const RoomList* cached = c->read(roomListProvider).valueOrNull())
            if (const RoomWithMembers* r = findIn(*cached, message.roomId)) room = *r;
    if (!room) {
        const RoomList fresh = co_await session->database->usersRoomsMembers();
        if (!life) co_return std::nullopt;
        if (const RoomWithMembers* r = findIn(fresh, message.roomId)) room = *r;
    }
    if (!room) co_return co_await unknownRoomArrival(c, life, session, std::move(message));

    std::optional<MessageToastContent> toast = buildMessageToast(*c, *session, message, *room);
    const UserProfile* me = signedInAs(*c, *session);
    if (!me) co_return std::nullopt;
    const bool direct = room->room.type == QLatin1String("direct");
    const bool mentioned = std::find(message.mentions.begin(), message.mentions.end(), me->id) != message.mentions.end();
    // The cheap checks first: the platform's is asked only when they all pass.
    const bool cardAllowed = c->read(mainWindowFocusedProvider) && !c->read(appLockProvider).covered() &&
                             c->read(userActiveProvider) && !screenAlertBlocked(*c);
    // The toast's presence is the toastWorthy flag, so a muted room or quiet hours also stops pop,
    // card and rail, while the slide depends on the motion setting alone.
    const ArrivalDecision decision = decideArrival(direct, mentioned, toast.has_value(), c->read(arrivalMotionProvider), cardAllowed);
    const UserRow* sender = nullptr;
    for (const UserRow& m : room->members)
        if (m.id == message.senderId) sender = &m;
    co_return MessageArrival{message,
                             me->id,
                             std::move(toast),
                             sender ? sender->name : QStringLiteral("새 메시지"),
                             decision,
                             room->room.type,
                             sender ? sender->photoUrl : std::nullopt};
}

}  // namespace

QString ArrivalDecision::toString() const {
    return QStringLiteral("ArrivalDecision(slide: ") + boolText(slide) + QStringLiteral(", pop: ") + boolText(pop) +
           QStringLiteral(", card: ") + boolText(card) + QStringLiteral(", rail: ") + boolText(rail) + QStringLiteral(")");
}

// Each test refuses by itself, so their order does not affect the answer. With room r1 viewed, the
// last test refuses a message for r1 only while that window has the focus, and lets one for r2
// pass.
bool shouldNotifyMessage(const ChatMessage& message, const ToastRuleInputs& in) {
    if (!in.notificationsEnabled) return false;
    if (message.senderId == in.myId) return false;
    if (message.kind == QLatin1String("system")) return false;
    if (message.kind == QLatin1String("notice") || message.deleted || in.roomMuted) return false;
    if (in.quietHours) return false;
    if (in.viewingFocus && in.viewedRoomId == message.roomId) return false;
    return true;
}

// With a setting other than off or all, a toast-worthy group message without a mention yields the
// slide alone. With a mention it yields slide, pop and rail, plus the card when cardAllowed is
// true.
ArrivalDecision decideArrival(bool direct, bool mentioned, bool toastWorthy, ArrivalMotion motion, bool cardAllowed) {
    if (motion == ArrivalMotion::off) return kNoArrivalMotion;
    const bool moves = toastWorthy && (motion == ArrivalMotion::all || direct || mentioned);
    return {true, moves, moves && cardAllowed, moves};
}

// "7:05" gives 7 * 60 + 5 = 425 and "23:59" gives 1439, the largest result. "24:00" fails the
// range test and "7:5" the pattern.
std::optional<int> parseQuietTime(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,2}):([0-9]{2})$"));
    const QRegularExpressionMatch m = form.match(text->trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    if (hour > 23 || minute >= 60) return std::nullopt;
    return hour * 60 + minute;
}

bool isInQuietHours(const std::optional<QString>& start, const std::optional<QString>& end, const QDateTime& now) {
    const std::optional<int> from = parseQuietTime(start);
    const std::optional<int> to = parseQuietTime(end);
    if (!from || !to || *from == *to) return false;
    const QTime local = now.toLocalTime().time();
    const int t = local.hour() * 60 + local.minute();
    // The start is inside and the end outside: 09:00 to 12:00 is 540 to 720, so 11:59 (719) is
    // quiet and 12:00 is not.
    if (*from < *to) return *from <= t && t < *to;
    // A later start runs over midnight: for 22:00 to 07:00 (1320 to 420), 23:00 (1380) and 06:59
    // (419) are quiet and 07:00 is not.
    return t >= *from || t < *to;
}

QString notificationPreviewText(const ChatMessage& message) {
    if (message.kind == QLatin1String("image")) return QStringLiteral("사진을 보냈습니다");
    if (message.kind == QLatin1String("file")) return QStringLiteral("파일을 보냈습니다");
    const QString folded = message.body.value_or(QString()).simplified();
    // Fifty code points, never half of a surrogate pair.
    const QList<uint> points = folded.toUcs4();
    // Thirty emoji outside the basic plane take 60 UTF-16 units but are 30 points, so they are
    // returned whole. Longer text is cut without an ellipsis.
    if (points.size() <= 50) return folded;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), 50);
}

// ---- the memo -------------------------------------------------------------------------------

QCoro::Task<std::optional<MessageArrival>> NotificationMemo::once(const QString& key, Classify classify) {
    std::shared_ptr<Entry> entry;
    if (auto it = entries_.find(key); it != entries_.end()) {
        entry = it->second;
    } else {
        entry = std::make_shared<Entry>();
        // entries_ and order_ must gain and lose keys together. The 65th key pushes out the first
        // inserted, however recently that one was asked for; a call waiting on it keeps the entry
        // through its own shared_ptr, but a later call classifies again.
        entries_.emplace(key, entry);
        order_.push_back(key);
        while (order_.size() > kLimit) {
            entries_.erase(order_.front());
            order_.pop_front();
        }
    }
    if (entry->done) co_return entry->value;
    // Named, never a temporary inside the await: GCC 12 destroys those twice.
    std::weak_ptr<Entry> weak = entry;
    // The work holds its entry weakly, so the entry that owns the flight is not kept alive by the
    // flight's own work.
    std::size_t* started = &started_;
    std::function<QCoro::Task<std::optional<MessageArrival>>()> work =
        [weak, classify, started]() -> QCoro::Task<std::optional<MessageArrival>> {
        ++*started;
        // If classify throws, `done` stays false, so a later call does not mistake the empty value
        // for a finished result.
        std::optional<MessageArrival> result = co_await classify();
        if (auto e = weak.lock()) {
            e->value = result;
            e->done = true;
        }
        co_return result;
    };
    QCoro::Task<std::optional<MessageArrival>> shared = entry->flight.run(std::move(work));
    co_return co_await std::move(shared);
}

void NotificationMemo::markHandled(const QString& messageId) {
    // Marking an id again moves it to the newest end, so the limit drops it last.
    std::erase(handled_, messageId);
    handled_.push_back(messageId);
    while (handled_.size() > kLimit) handled_.pop_front();
}

bool NotificationMemo::isHandled(const QString& messageId) const {
    return std::find(handled_.begin(), handled_.end(), messageId) != handled_.end();
}

// Calls in progress hold their entry themselves, but their results can no longer be found by key.
// started_ is not reset.
void NotificationMemo::clear() {
    entries_.clear();
    order_.clear();
    handled_.clear();
}

const Provider<std::shared_ptr<NotificationMemo>> notificationMemoProvider{
    "notificationMemoProvider", [](Ref&) { return std::make_shared<NotificationMemo>(); }};

QString arrivalMemoKey(const ChatSession* session, const QString& messageId) {
    // The address separates live sessions: one at 0x1f0 with message m7 gives "1f0/m7".
    return QString::number(quintptr(session), 16) + QLatin1Char('/') + messageId;
}

QCoro::Task<std::optional<MessageArrival>> classifyArrivalOnce(Container& container, std::shared_ptr<ChatSession> session,
                                                                ChatMessage message) {
    if (!session) co_return std::nullopt;
    // This local shared_ptr keeps the memo during the await, as the work writes to its counter
    // through a plain pointer.
    std::shared_ptr<NotificationMemo> memo = container.read(notificationMemoProvider);
    Container* c = &container;
    LifeGuard life = container.lifetime();
    const QString key = arrivalMemoKey(session.get(), message.id);
    NotificationMemo::Classify classify = [c, life, session, message]() { return classifyArrival(c, life, session, message); };
    QCoro::Task<std::optional<MessageArrival>> shared = memo->once(key, std::move(classify));
    co_return co_await std::move(shared);
}

void markMessageHandled(Container& container, const QString& messageId) {
    container.read(notificationMemoProvider)->markHandled(messageId);
}

bool isMessageHandled(Container& container, const QString& messageId) {
    return container.read(notificationMemoProvider)->isHandled(messageId);
}

bool screenAlertBlocked(Container& container) {
    try {
        return container.read(screenAlertBlockedProvider)();  // an empty function throws too
    } catch (...) {
        logError(QStringLiteral("화면 알림 차단 상태를 읽지 못해 OS 알림으로 보냅니다"), std::current_exception());
        // Blocked turns off just the card: cardAllowed becomes false in classifyArrival, and a
        // toast that is due still stands.
        return true;
    }
}

}  // namespace kesto

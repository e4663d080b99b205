/*
 * Pairs chat messages with the toasts raised for them and drives the platform plug-in from that
 * list. Showing and withdrawing both change the list before they first wait, so it follows the
 * order of the calls and not the order of the platform's answers. A coroutine keeps what it needs
 * after a wait in its own shared pointers. Clicks travel the other way, from the plug-in through
 * the handler installed at initialisation to the function given to onOpen. Openings by payload
 * then end in a pop-out window or a route of the main window.
 */
#include "platform/notification_service.h"

#include <QCryptographicHash>
#include <algorithm>

#include "core/async.h"
#include "core/chat_records.h"
#include "core/log.h"
#include "core/router.h"
#include "core/section_events.h"
#include "desktop/window_controller.h"
#include "platform/chat_window_registry.h"

namespace kesto {

namespace {
// Cannot collide with a payload's key, since those start with "r." or "h.".
const QString kNoticeGroup = QStringLiteral("kesto.notice");

QString printed(const std::optional<QString>& payload) { return payload ? *payload : QStringLiteral("null"); }
}  // namespace

// The prefixes keep a short payload that looks like a digest apart from a hashed one. A payload of
// 62 characters gives a key of 64; one of 63 is hashed and gives 2 + 40 = 42.
QString notificationGroupKey(const std::optional<QString>& payload) {
    if (!payload || payload->isEmpty()) return kNoticeGroup;
    if (payload->size() <= 62) return QStringLiteral("r.") + *payload;
    const QByteArray digest = QCryptographicHash::hash(payload->toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("h.") + QString::fromLatin1(digest.left(40));
}

// Shared with the running calls, so a call that resumes after the service is gone touches
// nothing freed.
struct NotificationService::State {
    // Counts in 64 bits and is cut to a non-negative int where a toast takes its number.
    std::int64_t nextNumber = 0;
    struct Entry {
        QString messageId;
        QString group;
        int number = 0;
    };
    // Holds at most one entry per message id, because show takes the old one out before it
    // appends.
    std::vector<Entry> messages;  // insertion order, oldest first
    std::function<void(QString)> open;

    // Copies the entry before erasing it, as the erase invalidates the iterator.
    std::optional<Entry> take(const QString& messageId) {
        auto it = std::find_if(messages.begin(), messages.end(), [&](const Entry& e) { return e.messageId == messageId; });
        if (it == messages.end()) return std::nullopt;
        Entry e = *it;
        messages.erase(it);
        return e;
    }
};

NotificationService::NotificationService() : NotificationService(platformToastPlugin()) {}

NotificationService::NotificationService(std::shared_ptr<ToastPlugin> plugin)
    : plugin_(std::move(plugin)), state_(std::make_shared<State>()) {}

std::vector<QString> NotificationService::rememberedMessages() const {
    std::vector<QString> out;
    for (const State::Entry& e : state_->messages) out.push_back(e.messageId);
    return out;
}

void NotificationService::onOpen(std::function<void(QString payload)> handler) {
    openHandler_ = handler;
    state_->open = std::move(handler);
}

QCoro::Task<void> NotificationService::initialize() {
    // The handler reads the open handler when a click comes, so one set later is used.
    std::weak_ptr<State> weak = state_;
    // Holds the state weakly: a click that arrives after the service is gone finds nothing to lock
    // and is dropped. A toast without a payload, or with an empty one, opens nothing.
    ToastResponseHandler onResponse = [weak](std::optional<QString> payload) {
        std::shared_ptr<State> state = weak.lock();
        if (!payload || payload->isEmpty() || !state || !state->open) return;
        // Runs a copy, so a handler that calls onOpen again does not destroy the function being
        // executed.
        const std::function<void(QString)> open = state->open;
        open(*payload);
    };
    const ToastIdentity identity{QString::fromUtf8(kToastAppName), QString::fromLatin1(kToastAppUserModelId),
                                 QString::fromLatin1(kToastActivatorClassId)};
    // The local copy keeps the plug-in alive while this call is suspended. There is no catch here,
    // so a failure reaches whoever awaits the call.
    std::shared_ptr<ToastPlugin> plugin = plugin_;
    co_await plugin->initialize(identity, std::move(onResponse));
}

QCoro::Task<void> NotificationService::show(QString title, QString body, std::optional<QString> payload,
                                            std::optional<QString> messageId) {
    // The number and the map first, before any wait: toasts started in turn keep their order.
    std::shared_ptr<State> state = state_;
    std::shared_ptr<ToastPlugin> plugin = plugin_;
    // The mask keeps the number within 0 to 2147483647; after the highest it starts again at 0.
    const int number = int(state->nextNumber++ & 0x7FFFFFFF);
    const QString group = notificationGroupKey(payload);
    if (messageId) {
        // A repeated show for the same message replaces its entry and moves it to the newest end,
        // so a later withdrawal uses the latest number.
        state->take(*messageId);
        state->messages.push_back({*messageId, group, number});
        // The 65th entry pushes out the oldest. That toast is not closed; cancelForMessage no
        // longer finds it, but cancelForPayload still reaches it through its group.
        if (int(state->messages.size()) > kRememberedMessageToasts) state->messages.erase(state->messages.begin());
    }
    // Carries the error out of the handler, because co_await is not allowed inside a catch block
    // and the second attempt has to wait.
    std::exception_ptr grouped;
    try {
        co_await plugin->showInGroup(number, title, body, payload, group);
        co_return;
    } catch (...) {
        grouped = std::current_exception();
    }
    logError(QStringLiteral("묶음을 붙인 알림을 띄우지 못했습니다 — 묶음 없이 다시 띄웁니다 (") + printed(payload) + QStringLiteral(")"),
             grouped);
    // The second attempt has no group, while cancelForMessage withdraws by number and group, so
    // the entry would no longer match the toast.
    if (messageId) {
        // A later show for the same message may hold the entry now: only its own goes.
        auto it = std::find_if(state->messages.begin(), state->messages.end(),
                               [&](const State::Entry& e) { return e.messageId == *messageId; });
        // If toast 5 fails after a second show stored number 6 for the same message, the numbers
        // differ and entry 6 stays.
        if (it != state->messages.end() && it->number == number) state->messages.erase(it);
    }
    try {
        co_await plugin->showInGroup(number, title, body, payload, std::nullopt);
    } catch (...) {
        logError(QStringLiteral("알림을 띄우지 못했습니다 (") + printed(payload) + QStringLiteral(")"), std::current_exception());
    }
}

QCoro::Task<void> NotificationService::cancelForMessage(QString messageId) {
    std::shared_ptr<ToastPlugin> plugin = plugin_;
    // Taken out before the wait, so a second call for the same id returns at once. An id may also
    // be absent because it was pushed out or its toast went up without a group.
    const std::optional<State::Entry> entry = state_->take(messageId);
    if (!entry) co_return;
    try {
        co_await plugin->cancelInGroup(entry->number, entry->group);
    } catch (...) {
        logError(QStringLiteral("지운 메시지의 알림을 닫지 못했습니다 (") + messageId + QStringLiteral(")"), std::current_exception());
    }
}

QCoro::Task<void> NotificationService::cancelForPayload(QString payload) {
    // An empty payload maps to the group of plain notices, so going on would withdraw all of
    // those.
    if (payload.isEmpty()) co_return;
    std::shared_ptr<ToastPlugin> plugin = plugin_;
    const QString group = notificationGroupKey(payload);
    // Entries go before the wait, so one added by a show during it survives. The plug-in is asked
    // even if none matched, since toasts without a message id, or forgotten ones, can be in the
    // group.
    std::erase_if(state_->messages, [&](const State::Entry& e) { return e.group == group; });
    try {
        co_await plugin->cancelGroup(group);
    } catch (...) {
        logError(QStringLiteral("알림을 닫지 못했습니다 (") + payload + QStringLiteral(")"), std::current_exception());
    }
}

QCoro::Task<void> NotificationService::cancelAll() {
    std::shared_ptr<ToastPlugin> plugin = plugin_;
    state_->messages.clear();
    try {
        co_await plugin->cancelAll();
    } catch (...) {
        logError(QStringLiteral("알림을 모두 닫지 못했습니다"), std::current_exception());
    }
}

// A payload starting with "/" is a page and skips the search for a pop-out window. For a room, a
// pop-out brought forward ends the work, and the main window stays as it is.
void openFromNotification(Container& container, const QString& payload) {
    const bool page = payload.startsWith(QLatin1Char('/'));
    if (!page && container.read(chatWindowRegistryProvider.notifier()).focusExisting(payload)) return;
    if (std::shared_ptr<WindowController> window = container.read(windowControllerProvider))
        runDetached(window->show(), QStringLiteral("알림 열기: 창을 띄우지 못했습니다"));
    // Encoded as roomRoutePath does: a raw id with "/" or "?" would name another location.
    const QString location = page ? payload : QStringLiteral("/chats/") + encodePathSegment(payload);
    // Does not depend on the window having come up, as that runs detached. Without a router the
    // click only raises the window.
    if (std::shared_ptr<Router> router = container.read(shellRouterHookProvider)->router()) router->go(location);
}

const Provider<bool> notificationsUnavailableProvider{"notificationsUnavailableProvider", [](Ref&) { return false; }};
const Provider<std::shared_ptr<CardSoundPlayer>> cardSoundPlayerProvider{
    "cardSoundPlayerProvider", [](Ref&) { return std::make_shared<CardSoundPlayer>(); }};
// Provides a function and not a bool, so a holder gets the answer at the moment it asks.
const Provider<std::function<bool()>> screenAlertBlockedProvider{
    "screenAlertBlockedProvider", [](Ref&) -> std::function<bool()> { return [] { return false; }; }};

}  // namespace kesto

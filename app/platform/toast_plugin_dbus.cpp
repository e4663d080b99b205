/*
 * Shows and withdraws desktop toasts by D-Bus calls awaited on the event loop, and turns the
 * server's signals back into clicks and removals. Two maps describe the same toasts: ids_ finds
 * the server's id for a group and number, shown_ finds group, number and payload for an id.
 * Showing fills both after the server's reply; the cancel calls collect ids and hand them to
 * closeIds, which clears both. initialize has to succeed first, and code resuming after a wait
 * checks alive_ before it touches members.
 */
#include "platform/toast_plugin_dbus.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QVariantMap>
#include <stdexcept>

#include "core/async.h"
#include "core/errors.h"

namespace kesto {

namespace {

// The call's answer, awaited without blocking the loop. QtDBus's own time-out (25 s) ends a call
// nobody answers; callers that need less put their own limit around it.
QCoro::Task<QDBusMessage> answerOf(QDBusConnection bus, QDBusMessage call) {
    struct Done {
        bool done = false;
        QDBusMessage reply;
        Wakeup wake;
    };
    // Held by the waiting coroutine and the callback together, so the callback can still store a
    // late reply if the waiter has gone.
    auto done = std::make_shared<Done>();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    std::function<void(QDBusPendingCallWatcher*)> finished = [done](QDBusPendingCallWatcher* w) {
        done->reply = w->reply();
        done->done = true;
        done->wake.fire();
        // Deleted later, not now, because this runs inside the watcher's own signal.
        w->deleteLater();
    };
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, finished);
    while (!done->done) co_await done->wake.wait();
    co_return done->reply;
}

QDBusMessage serverCall(const char* method) {
    return QDBusMessage::createMethodCall(QString::fromLatin1(kNotificationsService), QString::fromLatin1(kNotificationsPath),
                                          QString::fromLatin1(kNotificationsInterface), QString::fromLatin1(method));
}

// Turns an error reply into an exception reading "<call>: <error name> <message>"; other replies
// pass.
void throwIfError(const QDBusMessage& reply, const QString& what) {
    if (reply.type() != QDBusMessage::ErrorMessage) return;
    throw std::runtime_error((what + QStringLiteral(": ") + reply.errorName() + QStringLiteral(" ") + reply.errorMessage())
                                 .toStdString());
}

}  // namespace

FreedesktopToastPlugin::FreedesktopToastPlugin(const QDBusConnection& bus, std::shared_ptr<Clock> clock)
    : bus_(bus), clock_(clock ? std::move(clock) : systemClock()) {}

FreedesktopToastPlugin::~FreedesktopToastPlugin() {
    *alive_ = false;
    if (!bus_.isConnected()) return;
    bus_.disconnect(QString::fromLatin1(kNotificationsService), QString::fromLatin1(kNotificationsPath),
                    QString::fromLatin1(kNotificationsInterface), QStringLiteral("ActionInvoked"), this,
                    SLOT(onActionInvoked(uint, QString)));
    bus_.disconnect(QString::fromLatin1(kNotificationsService), QString::fromLatin1(kNotificationsPath),
                    QString::fromLatin1(kNotificationsInterface), QStringLiteral("NotificationClosed"), this,
                    SLOT(onNotificationClosed(uint, uint)));
}

QCoro::Task<void> FreedesktopToastPlugin::initialize(ToastIdentity identity, ToastResponseHandler onResponse) {
    // The identity and handler of a repeated call are dropped; the first ones stay in force.
    if (ready_) co_return;
    if (!bus_.isConnected()) throw std::runtime_error("세션 버스에 닿지 못했습니다");
    std::weak_ptr<bool> alive = alive_;
    // Signals only from the server's owner: QtDBus matches the sender to the name's owner.
    bus_.connect(QString::fromLatin1(kNotificationsService), QString::fromLatin1(kNotificationsPath),
                 QString::fromLatin1(kNotificationsInterface), QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
    bus_.connect(QString::fromLatin1(kNotificationsService), QString::fromLatin1(kNotificationsPath),
                 QString::fromLatin1(kNotificationsInterface), QStringLiteral("NotificationClosed"), this,
                 SLOT(onNotificationClosed(uint, uint)));
    QCoro::Task<QDBusMessage> asked = answerOf(bus_, serverCall("GetServerInformation"));
    // The 2 s limit ends the wait well before QtDBus's own.
    const QDBusMessage reply = co_await withTimeout(std::move(asked), kToastServerAnswerLimit, nullptr, clock_);
    throwIfError(reply, QStringLiteral("GetServerInformation"));
    auto a = alive.lock();
    // The plug-in may have been destroyed during the wait; the members below would then no longer
    // exist.
    if (!a || !*a) throw CancelledError();
    identity_ = std::move(identity);
    onResponse_ = std::move(onResponse);
    // Set last, so that after a failed attempt the other calls still refuse to run.
    ready_ = true;
}

void FreedesktopToastPlugin::requireReady() const {
    if (!ready_) throw StateError(kToastsNotReady);
}

QCoro::Task<void> FreedesktopToastPlugin::showInGroup(int number, QString title, QString body, std::optional<QString> payload,
                                                      std::optional<QString> group) {
    requireReady();
    QDBusMessage call = serverCall("Notify");
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("kesto_v2")}};
    // Arguments in the order the server expects: application, id to replace (0 for a new toast),
    // icon, title, body, actions as key and label pairs, hints, expiry (-1 leaves it to the
    // server). The uint and int casts fix the D-Bus types.
    call << identity_.appName << uint(0) << QString() << title << body
         << QStringList{QStringLiteral("default"), QStringLiteral("열기")} << hints << int(-1);
    std::weak_ptr<bool> alive = alive_;
    const QDBusMessage reply = co_await answerOf(bus_, call);
    throwIfError(reply, QStringLiteral("Notify"));
    if (reply.arguments().isEmpty()) throw std::runtime_error("Notify: 알림 번호가 오지 않았습니다");
    const uint id = reply.arguments().constFirst().toUInt();
    auto a = alive.lock();
    // The toast is on screen but its plug-in is gone, so there is nothing left to record it in.
    if (!a || !*a) co_return;
    const std::pair<QString, int> key{group.value_or(QString()), number};
    // A toast outside every group is filed under the empty text. Showing the same key again makes
    // this entry point to the newer id.
    ids_[key] = id;
    shown_.insert(id, Shown{group, number, payload});
}

// Takes the ids by value, as the list must last across the waits. An empty list finishes without a
// call to the server.
QCoro::Task<void> FreedesktopToastPlugin::closeIds(std::vector<uint> ids) {
    // Forgotten at once: a toast asked to close is never closed again.
    for (uint id : ids) onNotificationClosed(id, 0);
    const QDBusConnection bus = bus_;  // the plug-in may be gone between the calls
    // One refusal does not stop the rest: each id is still asked to close, and the first error is
    // thrown at the end.
    std::exception_ptr first;
    for (uint id : ids) {
        QDBusMessage call = serverCall("CloseNotification");
        call << id;
        const QDBusMessage reply = co_await answerOf(bus, call);
        try {
            throwIfError(reply, QStringLiteral("CloseNotification"));
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

QCoro::Task<void> FreedesktopToastPlugin::cancelInGroup(int number, QString group) {
    requireReady();
    std::vector<uint> ids;
    // An unknown pair leaves the list empty, and the call succeeds without effect.
    if (auto it = ids_.find({group, number}); it != ids_.end()) ids.push_back(it->second);
    co_await closeIds(std::move(ids));
}

QCoro::Task<void> FreedesktopToastPlugin::cancelGroup(QString group) {
    requireReady();
    std::vector<uint> ids;
    // Ids are gathered before closing because closeIds erases from ids_, which would invalidate
    // this loop's iterator.
    for (const auto& [key, id] : ids_)
        if (key.first == group) ids.push_back(id);
    co_await closeIds(std::move(ids));
}

QCoro::Task<void> FreedesktopToastPlugin::cancelAll() {
    requireReady();
    std::vector<uint> ids;
    for (const auto& [key, id] : ids_) ids.push_back(id);
    co_await closeIds(std::move(ids));
}

QCoro::Task<void> FreedesktopToastPlugin::cancel(int number) {
    requireReady();
    std::vector<uint> ids;
    // Compares the number only: with ("a", 0), ("b", 0) and ("a", 1) held, cancel(0) closes the
    // first two.
    for (const auto& [key, id] : ids_)
        if (key.second == number) ids.push_back(id);
    co_await closeIds(std::move(ids));
}

void FreedesktopToastPlugin::onActionInvoked(uint id, const QString& action) {
    if (action != QLatin1String("default")) return;
    auto it = shown_.constFind(id);
    if (it == shown_.cend() || !onResponse_) return;  // another program's toast, or one we forgot
    // Payload and handler are copied before the call, since the handler may cancel toasts and so
    // remove the entry behind `it`.
    const std::optional<QString> payload = it->payload;
    ToastResponseHandler handler = onResponse_;
    handler(payload);
}

// Serves the server's signal and closeIds alike. The signal that follows our own close request
// finds no entry and ends here.
void FreedesktopToastPlugin::onNotificationClosed(uint id, uint) {
    auto it = shown_.find(id);
    if (it == shown_.end()) return;
    const std::pair<QString, int> key{it->group.value_or(QString()), it->number};
    // Erased only if the key still means this toast. Shown twice under one key as id 7 and then 9,
    // ids_ holds 9; the closing of 7 must leave that entry alone.
    if (auto held = ids_.find(key); held != ids_.end() && held->second == id) ids_.erase(held);
    shown_.erase(it);
}

// Callers share one instance, so a single successful initialize makes it ready for all of them.
std::shared_ptr<ToastPlugin> platformToastPlugin() {
    // Kept to the end of the process: its bus connection outlives the application object.
    static auto* plugin = new std::shared_ptr<ToastPlugin>(std::make_shared<FreedesktopToastPlugin>(QDBusConnection::sessionBus()));
    return *plugin;
}

}  // namespace kesto

#pragma once

// The services that belong to the signed-in user alone, made at sign-in and taken down in a
// fixed order at sign-out or when another user signs in; the holder that keeps the current one
// and the record of a session that could not start.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "core/api_facade.h"
#include "core/async.h"
#include "core/person.h"
#include "core/async_value.h"
#include "core/state_container.h"
#include "link/file_service.h"
#include "link/upload_manager.h"
#include "core/clock.h"
#include "store/chat_database.h"
#include "link/realtime_client.h"

namespace kesto {

class ChatDatabase;
class MessageOutbox;
class SyncEngine;
class TokenStore;

class ChatSession : public std::enable_shared_from_this<ChatSession> {
public:
    UserProfile account;
    std::shared_ptr<ChatApi> chatApi;
    std::shared_ptr<ChatDatabase> database;
    std::shared_ptr<SyncEngine> syncEngine;
    std::shared_ptr<MessageOutbox> outbox;
    std::shared_ptr<RealtimeClient> realtime;
    std::shared_ptr<UploadManager> uploads;
    std::shared_ptr<FileService> files;
    std::unique_ptr<QObject> statusSubscription;  // the listening of the link's status
    // The token pair the session started with; read marks are flushed only while it lasts.
    std::shared_ptr<TokenStore> tokens;
    std::uint64_t tokenGeneration = 0;
    // Removes the session's sign-out hook (which flushes read marks before the tokens go).
    std::function<void()> removeSignOutHook;

    // In order: the API client closed, the status listening ended, the link stopped (waited
    // for), uploads stopped, file reads dropped, the outbox stopped, the sync engine disposed,
    // the database closed. A second call waits for the first.
    QCoro::Task<void> dispose();
    bool disposed() const { return disposed_; }
    // Before anything is closed: read marks still waiting for their report go out, briefly.
    static constexpr std::chrono::seconds kReadFlushLimit{3};

private:
    bool disposing_ = false;
    bool disposed_ = false;
    Wakeup done_;
};

// A chat session that could not start for a user.
struct ChatSessionFailure {
    QString userId;
    std::exception_ptr error;
    bool operator==(const ChatSessionFailure&) const = default;
};

class ChatSessionFailureNotifier : public Notifier<std::optional<ChatSessionFailure>> {
public:
    ChatSessionFailureNotifier() : Notifier(std::nullopt) {}
    void set(ChatSessionFailure failure) { setState(std::move(failure)); }
    void clear() { setState(std::nullopt); }
};

class ChatSessionNotifier : public Notifier<std::shared_ptr<ChatSession>>,
                            public std::enable_shared_from_this<ChatSessionNotifier> {
public:
    explicit ChatSessionNotifier(Container& container);

    // Appends one run of startUserSession to the queue of session operations.
    void enqueue();
    // The profile of a signed-in session without the forced password change; none otherwise.
    std::optional<UserProfile> signedInAccount() const;
    const std::shared_ptr<ChatSession>& current() const { return session_; }
    // The queue has nothing running or waiting (tests).
    bool idle() const { return queue_.idle(); }

    // While paused, a session is built and published but its realtime link does not start.
    void setRealtimePaused(bool paused) { realtimePaused_ = paused; }
    bool realtimePaused() const { return realtimePaused_; }

    // From the holder's build and disposal.
    void onSessionChanged();
    void holderDisposed();

private:
    QCoro::Task<void> startUserSession();
    void startSession(const UserProfile& account, std::shared_ptr<ChatDatabase> database, const QString& folder);
    bool stillSignedInAs(const QString& userId) const;
    void recordFailure(const QString& userId, std::exception_ptr error);

    Container* container_;
    LifeGuard life_;  // the container's
    std::shared_ptr<ChatSession> session_;
    SerialQueue queue_;  // session operations one after another, the first without waiting
    bool disposed_ = false;
    bool realtimePaused_ = false;
};

// True while the container lives: callbacks that outlive a holder's build check it.

using OutgoingFolderFunction = std::function<QCoro::Task<QString>(QString userId)>;

extern const NotifierProvider<ChatSessionNotifier> chatSessionProvider;
// True while a chat session exists for the signed-in user.
extern const Provider<bool> chatSessionActiveProvider;

// The room list of the current session's database (visible rooms in list order, each with its
// members), read again after every change of users, rooms or room_members; one empty list
// without a session.
extern const Provider<AsyncValue<RoomList>> roomListProvider;
extern const NotifierProvider<ChatSessionFailureNotifier> chatSessionFailure;
// The user's outgoing-upload folder under the application-data folder (not created).
extern const Provider<OutgoingFolderFunction> outgoingFolderProvider;
// Opens the realtime link's websocket; with certificate pins in force, through their checks.
extern const Provider<RealtimeConnector> realtimeConnector;
// The jitter fraction of the link's reconnect delays.
extern const Provider<double> reconnectJitterFraction;
// The random source of the link (tests replace it).
extern const Provider<std::function<double()>> realtimeRandomProvider;
// The link status of the current chat session: its status now, then every change; none
// without a session.
class RealtimeStatusNotifier;
extern const NotifierProvider<RealtimeStatusNotifier> realtimeStatusProvider;

class RealtimeStatusNotifier : public Notifier<std::optional<RealtimeLinkState>> {
public:
    RealtimeStatusNotifier() : Notifier(std::nullopt) {}
    void follow(const std::shared_ptr<RealtimeClient>& client);

private:
    std::unique_ptr<QObject> context_;
};

}  // namespace kesto

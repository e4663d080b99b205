/*
 * Keeps one chat session for the account that is signed in and swaps it when the account changes.
 * A change of the sign-in state withdraws the published session at once and queues a run, which
 * tears the old session down, picks the upload folder, opens the database and wires up the new
 * services. Runs go one after another, and as a wait may outlast the sign-in, the account is
 * checked again after the folder and after the database. A failed start is recorded with its user
 * in a separate holder. The providers further down publish the session, its link status and its
 * room list.
 */
#include "link/chat_session.h"

#include <QDir>
#include <QRandomGenerator>
#include <QStandardPaths>

#include "link/message_outbox.h"
#include "core/config.h"
#include "core/known_folders.h"
#include "core/log.h"
#include "core/service_holders.h"
#include "core/platform_kind.h"
#include "session/session_notifier.h"
#include "session/session_service.h"
#include "core/token_store.h"
#include "store/chat_database.h"
#include "store/chat_database_open.h"
#include "link/sync_engine.h"

namespace kesto {

namespace {

QString describe(std::exception_ptr error) { return describeException(error); }

// Logs every failure instead of passing it on, so a resume that fails leaves the session running;
// the next online status tries again. The shared pointer in the parameter keeps the manager alive
// until the resume ends.
QCoro::Task<void> resumeUploads(std::shared_ptr<UploadManager> uploads) {
    try {
        co_await uploads->resumePending();
    } catch (...) {
        logDebugLine(QStringLiteral("업로드 이어 올리기 오류: "), describe(std::current_exception()));
    }
}

QString applicationDataFolder() { return applicationSupportFolder(); }

}  // namespace

// ---- the session -----------------------------------------------------------------------------

QCoro::Task<void> ChatSession::dispose() {
    // The holder may drop its pointer while the steps below wait, so the coroutine keeps the
    // session alive itself.
    auto self = shared_from_this();
    // A second caller returns only when the teardown is complete, not merely begun; the flag is
    // tested again after each wake.
    if (disposing_) {
        while (!disposed_) co_await done_.wait();
        co_return;
    }
    disposing_ = true;
    std::shared_ptr<ApiClient> api = chatApi->clientPtr();
    // Best effort before the client closes: a read mark the user made moments ago still
    // reaches the server (only with the tokens the session started with).
    if (!api->isClosed() && !syncEngine->pendingReadSeq.empty() && tokens && tokens->generation() == tokenGeneration) {
        // A timeout or a failed flush is dropped: the teardown must go on either way, since the
        // next account's start waits for it in the queue.
        try {
            co_await withTimeout(syncEngine->flushPendingReads(), kReadFlushLimit);
        } catch (...) {
        }
    }
    // Emptied before it is called, so the removal runs once. Left in place, the hook would still
    // be on the list at a later sign-out.
    if (removeSignOutHook) std::exchange(removeSignOutHook, nullptr)();
    api->close();
    // Gone before the link is stopped, so no status change during the shutdown can start another
    // upload resume.
    statusSubscription.reset();
    co_await realtime->disconnect();
    uploads->dispose();
    files->dispose();
    outbox->dispose();
    syncEngine->dispose();
    // Last of the services, since the link, the uploads, the outbox and the sync engine were all
    // built on this database.
    co_await database->close();
    // Set before the wake: a waiter that woke to a false flag would wait again, with no second
    // wake to come.
    disposed_ = true;
    done_.fire();
}

// ---- the holder ------------------------------------------------------------------------------

ChatSessionNotifier::ChatSessionNotifier(Container& container)
    : Notifier(nullptr), container_(&container), life_(container.lifetime()),
      queue_([](std::exception_ptr e) { logDebugLine(QStringLiteral("세션 처리 오류: "), describe(e)); }) {}

// An account that must still change its password counts as no account here, so it gets no chat
// session until that flag is cleared.
std::optional<UserProfile> ChatSessionNotifier::signedInAccount() const {
    const SessionState& state = container_->read(sessionProvider);
    if (const auto* in = std::get_if<SessionSignedIn>(&state); in && !in->mustChangePassword) return in->user;
    return std::nullopt;
}

bool ChatSessionNotifier::stillSignedInAs(const QString& userId) const {
    const auto account = signedInAccount();
    return account && account->id == userId;
}

// The published value goes to null at once when the account no longer matches, but session_ stays
// for the queued run, which does the teardown. If the same user is back before that run (A, signed
// out, A again), the run finds a match and publishes the session it still has.
void ChatSessionNotifier::onSessionChanged() {
    if (disposed_) return;
    const auto account = signedInAccount();
    if (session_ && (!account || account->id != session_->account.id)) setState(nullptr);
    enqueue();
}

// Works only on a notifier owned by a shared_ptr: called from the constructor, the weak pointer
// would be empty and the run would do nothing. Waiting runs do not keep a dropped holder alive;
// they end as empty tasks.
void ChatSessionNotifier::enqueue() {
    std::weak_ptr<ChatSessionNotifier> weak = weak_from_this();
    queue_.append([weak]() -> QCoro::Task<void> {
        auto self = weak.lock();
        if (!self) return []() -> QCoro::Task<void> { co_return; }();
        return self->startUserSession();
    });
}

// The flag makes queued and suspended runs stop at their next check. The teardown outlives this
// call, so it runs detached on a session pointer moved out of the holder.
void ChatSessionNotifier::holderDisposed() {
    disposed_ = true;
    std::shared_ptr<ChatSession> session = std::move(session_);
    session_.reset();
    if (session) runDetached(session->dispose(), QStringLiteral("세션 처리 오류"));
}

// An error that arrives after a switch from user A to user B is not recorded, so A's failure does
// not show up during B's sign-in.
void ChatSessionNotifier::recordFailure(const QString& userId, std::exception_ptr error) {
    if (disposed_ || !stillSignedInAs(userId)) return;
    if (!life_) return;
    container_->read(chatSessionFailure.notifier()).set(ChatSessionFailure{userId, error});
}

// Each failed step stores its exception and is handled after the catch block, because C++ allows
// no co_await inside a handler. A run may be repeated: with the right session in place it only
// publishes that session again.
QCoro::Task<void> ChatSessionNotifier::startUserSession() {
    auto self = shared_from_this();
    if (disposed_) co_return;
    const std::optional<UserProfile> account = signedInAccount();
    std::shared_ptr<ChatSession> current = session_;
    if (current && account && account->id == current->account.id) {
        setState(current);
        co_return;
    }
    // Cleared even when nobody is signed in, so signing out also removes an old failure.
    container_->read(chatSessionFailure.notifier()).clear();
    if (current) {
        // Cleared before the wait, so a holder disposed meanwhile does not start a second teardown
        // of the same session.
        session_.reset();
        setState(nullptr);
        co_await current->dispose();
    }
    // The account was read before the teardown and may be out of date; the check after the folder
    // step catches a user who has changed since.
    if (!account || disposed_) co_return;
    const QString userId = account->id;

    QString folder;
    std::exception_ptr failure;
    try {
        const OutgoingFolderFunction folderOf = container_->read(outgoingFolderProvider);
        folder = co_await folderOf(userId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logDebugLine(QStringLiteral("올릴 파일 폴더를 정하지 못했습니다: "), describe(failure));
        recordFailure(userId, failure);
        co_return;
    }
    if (disposed_ || !stillSignedInAs(userId)) co_return;

    std::shared_ptr<ChatDatabase> database;
    try {
        const ChatDatabaseOpener open = container_->read(openChatDatabaseProvider);
        database = co_await open(userId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logDebugLine(QStringLiteral("DB를 열지 못했습니다: "), describe(failure));
        recordFailure(userId, failure);
        co_return;
    }
    // No session owns the database yet, so a run that gives up here must close it itself.
    if (disposed_ || !stillSignedInAs(userId)) {
        co_await database->close();
        co_return;
    }

    try {
        // Nothing is awaited between the check above and this call, so the account is still there
        // to dereference.
        startSession(*signedInAccount(), database, folder);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logDebugLine(QStringLiteral("세션을 열지 못했습니다: "), describe(failure));
        co_await database->close();
        recordFailure(userId, failure);
    }
}

// Builds and publishes everything without a single wait. The container and its life guard are
// copied into locals because the callbacks below capture them instead of the notifier, which may
// be gone when they run.
void ChatSessionNotifier::startSession(const UserProfile& account, std::shared_ptr<ChatDatabase> database,
                                       const QString& folder) {
    Container* container = container_;
    LifeGuard life = life_;
    std::shared_ptr<ApiClient> api = container->read(apiClientFactoryProvider)();
    auto chatApi = std::make_shared<ChatApi>(api);
    std::weak_ptr<ApiClient> weakApi = api;
    ErrorReporter reportSyncError = [weakApi](std::exception_ptr error) {
        auto client = weakApi.lock();
        if (!client || client->isClosed()) return;  // a closed session's failures are nobody's business
        logDebugLine(QStringLiteral("동기화 오류: "), describe(error));
    };
    std::shared_ptr<Clock> clock = container->read(clockProvider);

    auto syncEngine = std::make_shared<SyncEngine>(chatApi, database, account.id, reportSyncError, clock);
    auto outbox = std::make_shared<MessageOutbox>(chatApi, database, account.id, clock);

    RealtimeClientParts parts;
    parts.connector = container->read(realtimeConnector);
    // Reads the configuration at each call, so a changed server address applies from the next call
    // on. The file service is given the same function.
    parts.baseUrl = [container, life]() -> QUrl {
        if (!life) throw StateError("the state container has ended");
        return serverBaseUrl(container->read(appConfigProvider));
    };
    parts.api = api;
    parts.tokens = container->read(tokenStoreProvider);
    parts.sync = syncEngine;
    parts.outbox = outbox;
    parts.database = database;
    // The link does not end its session itself: a change of sessionProvider comes back through
    // onSessionChanged, which queues the teardown.
    parts.onRevoked = [container, life] {
        if (life) container->read(sessionProvider.notifier()).expireSession();
    };
    parts.reportError = reportSyncError;
    parts.jitterFraction = container->read(reconnectJitterFraction);
    parts.random = container->read(realtimeRandomProvider);
    // True on the web platform alone; a browser's WebSocket interface offers no way to set request
    // headers.
    parts.useTicket = container->read(platformKindProvider) == PlatformKind::web;
    parts.clock = clock;
    auto realtime = RealtimeClient::create(parts);

    auto uploads = std::make_shared<UploadManager>(chatApi, database, outbox, folder, clock);
    auto files = FileService::create(api, parts.baseUrl);

    auto session = std::make_shared<ChatSession>();
    session->account = account;
    session->chatApi = chatApi;
    session->database = database;
    session->syncEngine = syncEngine;
    session->outbox = outbox;
    session->realtime = realtime;
    session->uploads = uploads;
    session->files = files;
    session->tokens = parts.tokens;
    // Lets dispose tell whether the tokens are still those of this session; under a later
    // sign-in's tokens the read marks could go out for the wrong account.
    session->tokenGeneration = parts.tokens->generation();
    // A sign-out clears the tokens before the session goes: the read marks leave first.
    std::shared_ptr<SignOutHooks> hooks = container->read(signOutHooksProvider);
    std::weak_ptr<SyncEngine> weakSync = syncEngine;
    const int hook = hooks->add([weakSync]() -> QCoro::Task<void> {
        if (auto engine = weakSync.lock(); engine && !engine->disposed()) co_await engine->flushPendingReads();
    });
    session->removeSignOutHook = [hooks, hook] { hooks->remove(hook); };
    session_ = session;
    setState(session);

    // A bare QObject that serves as the connection's context: destroying it disconnects the slot,
    // which is how dispose ends the listening.
    session->statusSubscription = std::make_unique<QObject>();
    std::weak_ptr<UploadManager> weakUploads = uploads;
    QObject::connect(realtime.get(), &RealtimeClient::statusChanged, session->statusSubscription.get(),
                     [weakUploads](RealtimeLinkState status) {
                         if (!isOnlineStatus(status)) return;
                         if (auto u = weakUploads.lock()) runDetached(resumeUploads(u), QStringLiteral("업로드 이어 올리기 오류"));
                     });
    // One resume at once, without waiting for the link; further ones follow each online status.
    runDetached(resumeUploads(uploads), QStringLiteral("업로드 이어 올리기 오류"));
    // Started last, with the session published and the status slot connected, so the first online
    // status is not missed.
    if (!realtimePaused_) realtime->start();
}

// ---- holders ---------------------------------------------------------------------------------

const NotifierProvider<ChatSessionNotifier> chatSessionProvider{"chatSessionProvider", [](Ref& ref) {
    auto notifier = std::make_shared<ChatSessionNotifier>(ref.container());
    std::weak_ptr<ChatSessionNotifier> weak = notifier;
    // Listened to, not watched: a session change must not rebuild the holder.
    ref.listen(sessionProvider, [weak](const SessionState*, const SessionState&) {
        if (auto n = weak.lock()) n->onSessionChanged();
    });
    ref.onDispose([weak] {
        if (auto n = weak.lock()) n->holderDisposed();
    });
    // Called by hand for an account that is already signed in when the holder is built.
    notifier->onSessionChanged();
    return notifier;
}};

// Turns false as soon as the session is withdrawn, while its teardown may still be running.
const Provider<bool> chatSessionActiveProvider{"chatSessionActiveProvider",
                                               [](Ref& ref) { return ref.watch(chatSessionProvider) != nullptr; }};

const NotifierProvider<ChatSessionFailureNotifier> chatSessionFailure{
    "chatSessionFailure", [](Ref&) { return std::make_shared<ChatSessionFailureNotifier>(); }};

// Without a data folder the task throws; startUserSession records that as the user's failure and
// opens no database.
const Provider<OutgoingFolderFunction> outgoingFolderProvider{"outgoingFolderProvider", [](Ref&) -> OutgoingFolderFunction {
    return [](QString userId) -> QCoro::Task<QString> {
        const QString base = applicationDataFolder();
        if (base.isEmpty()) throw StateError("no application data folder");
        QString folder = outgoingFolderFor(base, userId);
        co_return folder;
    };
}};

const Provider<RealtimeConnector> realtimeConnector{"realtimeConnector", [](Ref& ref) -> RealtimeConnector {
    const CertificatePins pins = ref.watch(certificatePinsProvider);
    // The link's clock: the opening's and closing's limits move with the link's other times.
    std::shared_ptr<Clock> clock = ref.watch(clockProvider);
    if (!pins.activeNow())
        return [clock](QUrl address, WebSocketHeaders headers) { return connectWebSocket(address, headers, nullptr, clock); };
    return [pins, clock](QUrl address, WebSocketHeaders headers) -> QCoro::Task<std::shared_ptr<WebSocketChannel>> {
        // A pinned client per attempt, as the API client has; the websocket follows its rules
        // (the default client's when the pins expired between the two checks).
        std::shared_ptr<HttpClient> client = createPinnedHttpClient(pins);
        std::shared_ptr<WebSocketChannel> socket;
        std::exception_ptr failure;
        try {
            socket = co_await connectWebSocket(address, headers, client, clock);
        } catch (...) {
            failure = std::current_exception();
        }
        // The client of this attempt is closed on both outcomes, which is why the exception is
        // kept aside and thrown again only afterwards.
        if (client) client->close(true);
        if (failure) std::rethrow_exception(failure);
        co_return socket;
    };
}};

const Provider<double> reconnectJitterFraction{"reconnectJitterFraction", [](Ref&) { return 0.2; }};

const Provider<std::function<double()>> realtimeRandomProvider{"realtimeRandomProvider", [](Ref&) -> std::function<double()> {
    return [] { return QRandomGenerator::global()->generateDouble(); };
}};


// Dropping the old context first disconnects the former client, so its late changes cannot
// overwrite the new state. The slot may use a bare this because the context is a member and goes
// with the notifier.
void RealtimeStatusNotifier::follow(const std::shared_ptr<RealtimeClient>& client) {
    context_.reset();
    if (!client) {
        setState(std::nullopt);
        return;
    }
    setState(client->status());
    context_ = std::make_unique<QObject>();
    QObject::connect(client.get(), &RealtimeClient::statusChanged, context_.get(),
                     [this](RealtimeLinkState status) { setState(status); });
}

const NotifierProvider<RealtimeStatusNotifier> realtimeStatusProvider{"realtimeStatusProvider", [](Ref& ref) {
    auto notifier = std::make_shared<RealtimeStatusNotifier>();
    const std::shared_ptr<ChatSession>& session = ref.watch(chatSessionProvider);
    notifier->follow(session ? session->realtime : nullptr);
    return notifier;
}};

}  // namespace kesto

namespace kesto {

namespace {

// The session database's room list stream; replaced with the session.
class RoomListNotifier : public Notifier<AsyncValue<RoomList>> {
public:
    // Loading lasts until the database delivers its first list or an error; without a session the
    // provider sets an empty list instead, so a signed-out view does not wait for ever.
    RoomListNotifier() : Notifier(AsyncValue<RoomList>::loading()) {}
    void set(AsyncValue<RoomList> next) { setState(std::move(next)); }
};

const NotifierProvider<RoomListNotifier> roomListWatchProvider{"roomListWatchProvider", [](Ref& ref) {
    std::shared_ptr<ChatSession> session = ref.watch(chatSessionProvider);
    auto n = std::make_shared<RoomListNotifier>();
    if (!session || !session->database) {
        n->set(AsyncValue<RoomList>::data({}));
        return n;
    }
    std::weak_ptr<RoomListNotifier> weak = n;
    // The callbacks hold the notifier weakly, while the dispose callback owns the subscription and
    // closes it when the session changes or the holder goes.
    auto watch = std::make_shared<Subscription>(session->database->watchUsersRoomsMembers(
        [weak](const RoomList& rooms) {
            if (auto self = weak.lock()) self->set(AsyncValue<RoomList>::data(rooms));
        },
        [weak](std::exception_ptr e) {
            if (auto self = weak.lock()) self->set(AsyncValue<RoomList>::failure(e));
        }));
    ref.onDispose([watch] { watch->close(); });
    return n;
}};

}  // namespace

const Provider<AsyncValue<RoomList>> roomListProvider{"roomListProvider",
                                                      [](Ref& ref) { return ref.watch(roomListWatchProvider); }};

}  // namespace kesto

/*
 * Keeps the numbers behind the section badges, fed by server requests, realtime pushes and a
 * database watch. Pushes and local setters change the state at once, while the loads are
 * coroutines that store an answer only if the notifier is still live and nothing newer arrived
 * meanwhile. Generation counters decide that, one for approvals and notices and one for mail, so a
 * change on one side does not void a load on the other. The providers tie each notifier to the
 * chat session and dispose of it when the session changes. Counts not yet known stay empty until
 * the rail turns them into 0.
 */
#include "frame_model/badge_counts.h"

#include "core/api_client.h"
#include "core/async.h"
#include "core/json.h"
#include "core/log.h"
#include "mail/data/mail_api.h"
#include "link/chat_session.h"
#include "link/realtime_client.h"

namespace kesto {

// Takes the client by value, so the coroutine keeps it alive across the await. Failures leave as
// exceptions for the awaiting caller to catch.
QCoro::Task<FetchedBadgeCounts> fetchBadgeCounts(std::shared_ptr<ApiClient> api) {
    const Json body = co_await api->get(QStringLiteral("/api/intranet/badges"));
    json::requireObject(body, "badge counts");
    FetchedBadgeCounts out;
    out.approvalsTodo = json::optTruncatedInt(body, "approvalsTodo");
    out.newNotices = json::optTruncatedInt(body, "newNotices");
    co_return out;
}

namespace {

// Needs a non-null pointer, which the callers check first. ApiError is caught ahead of
// std::exception so that its own toString() text is used.
QString errorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        return e.toString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

// After sign-out the client is closed and its failures are no news.
void logUnlessClosed(const std::shared_ptr<ApiClient>& api, const QString& prefix, std::exception_ptr error) {
    if (!api->isClosed()) logDebugLine(prefix, errorText(error));
}

}  // namespace

// With a session, mail starts at 0 while approvals and notices start unknown; without one all
// three are empty. The base is initialised before session_, so the test reads the argument before
// it is moved from.
BadgeCountsNotifier::BadgeCountsNotifier(Container& container, std::shared_ptr<ChatSession> session)
    : Notifier(session ? BadgeCounts{0, std::nullopt, std::nullopt} : BadgeCounts{}),
      container_(&container),
      session_(std::move(session)) {}

// The loads ask this again after each await, because the notifier may have been disposed while
// they were suspended. A null session is never current.
bool BadgeCountsNotifier::current(const std::shared_ptr<ChatSession>& session) const {
    return !disposed_ && session && session == session_;
}

// Needs a shared_ptr to own the object already, for weak_from_this(), so it cannot run from the
// constructor. The signals are connected before the loads start, so a push that arrives during a
// load is seen and wins over its answer.
void BadgeCountsNotifier::start() {
    if (!session_) return;
    // Serves as context object for all three connections; destroying it disconnects them together.
    links_ = std::make_unique<QObject>();
    RealtimeClient* link = session_->realtime.get();
    std::weak_ptr<BadgeCountsNotifier> weak = weak_from_this();
    QObject::connect(link, &RealtimeClient::intranetBadges, links_.get(), [weak](const IntranetBadgeCounts& counts) {
        auto self = weak.lock();
        if (!self || self->disposed_) return;
        // Makes any server load still under way stale, since this push is newer than what that
        // load will bring.
        ++self->serverGeneration_;
        self->setState(BadgeCounts{self->state().mail, counts.approvalsTodo, counts.newNotices});
    });
    QObject::connect(link, &RealtimeClient::mailUnseenCounts, links_.get(), [weak](qint64 unseen) {
        if (auto self = weak.lock(); self && !self->disposed_) self->setMailUnseen(unseen);
    });
    QObject::connect(link, &RealtimeClient::statusChanged, links_.get(), [weak](RealtimeLinkState status) {
        auto self = weak.lock();
        if (!self || self->disposed_ || status != RealtimeLinkState::online) return;
        // Reads the server counts again whenever the link comes online; if a load is already in
        // flight, this one returns at once.
        runDetached(self->loadServerCounts(self->session_), QStringLiteral("배지를 받지 못했습니다"));
    });
    runDetached(loadServerCounts(session_), QStringLiteral("배지를 받지 못했습니다"));
    runDetached(loadMailUnseen(session_), QStringLiteral("메일 수를 받지 못했습니다"));
}

void BadgeCountsNotifier::dispose() {
    // A suspended load holds its own reference and can outlive this call, so the flag is what
    // stops it from writing state later.
    disposed_ = true;
    links_.reset();
}

void BadgeCountsNotifier::refresh() {
    if (!session_ || disposed_) return;
    // Both steps are needed: the new generation voids the answer on its way, and clearing the flag
    // lets the new load past the in-flight guard.
    ++serverGeneration_;
    inFlight_ = false;
    runDetached(loadServerCounts(session_), QStringLiteral("배지를 받지 못했습니다"));
}

void BadgeCountsNotifier::setMailUnseen(std::int64_t count) {
    if (!session_ || disposed_) return;
    // A mail load begun earlier now drops its result instead of overwriting this count.
    ++mailGeneration_;
    setState(BadgeCounts{count, state().approvals, state().notices});
}

void BadgeCountsNotifier::clearNewNotices() {
    if (!session_ || disposed_) return;
    // An answer already on its way may still carry the old notice count and would bring the badge
    // back.
    ++serverGeneration_;
    setState(BadgeCounts{state().mail, state().approvals, 0});
}

QCoro::Task<void> BadgeCountsNotifier::loadServerCounts(std::shared_ptr<ChatSession> session) {
    auto self = shared_from_this();
    if (inFlight_ || !current(session)) co_return;
    inFlight_ = true;
    // Say load 1 takes flight 1 and generation 0, then refresh() starts load 2 with flight 2 and
    // generation 1. Load 1's answer fails the generation test, and its flight number keeps it from
    // clearing the flag; load 2 does both.
    const std::uint64_t flight = ++flight_;
    const std::uint64_t generation = serverGeneration_;
    std::shared_ptr<ApiClient> api = session->chatApi->clientPtr();
    std::optional<FetchedBadgeCounts> counts;
    std::exception_ptr failure;
    try {
        counts = co_await fetchBadgeCounts(api);
    } catch (...) {
        // Caught here so that the flag below is cleared after a failure too; otherwise later loads
        // would stop at the guard until a refresh().
        failure = std::current_exception();
    }
    if (counts && current(session) && serverGeneration_ == generation)
        setState(BadgeCounts{state().mail, counts->approvalsTodo, counts->newNotices});
    if (failure) logUnlessClosed(api, QStringLiteral("배지를 받지 못했습니다: "), failure);
    // A newer load (after refresh) owns the flag now: leave it to that one.
    if (current(session) && flight_ == flight) inFlight_ = false;
}

QCoro::Task<void> BadgeCountsNotifier::loadMailUnseen(std::shared_ptr<ChatSession> session) {
    auto self = shared_from_this();
    if (!current(session)) co_return;
    const std::uint64_t generation = mailGeneration_;
    std::shared_ptr<ApiClient> api = session->chatApi->clientPtr();
    MailApi mail(api);
    std::exception_ptr failure;
    try {
        const MailAccount account = co_await mail.account();
        // Without a mail address there is nothing to count, and the state stays as it is.
        if (!account.address || !current(session)) co_return;
        const std::vector<MailFolder> folders = co_await mail.folders();
        // The generation was taken before the first request, so a count set during either request
        // wins over this answer.
        if (!current(session) || mailGeneration_ != generation) co_return;
        for (const MailFolder& f : folders)
            if (f.kind == MailFolderKind::inbox) setState(BadgeCounts{f.unseen, state().approvals, state().notices});
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) logUnlessClosed(api, QStringLiteral("메일 수를 받지 못했습니다: "), failure);
}

const NotifierProvider<BadgeCountsNotifier> badgeCountsProvider{"badgeCountsProvider", [](Ref& ref) {
    std::shared_ptr<ChatSession> session = ref.watch(chatSessionProvider);
    auto n = std::make_shared<BadgeCountsNotifier>(ref.container(), std::move(session));
    std::weak_ptr<BadgeCountsNotifier> weak = n;
    // Held weakly, so the dispose callback does not itself keep the notifier alive.
    ref.onDispose([weak] {
        if (auto self = weak.lock()) self->dispose();
    });
    n->start();
    return n;
}};

const NotifierProvider<ChatUnreadNotifier> chatUnreadByKindProvider{"chatUnreadByKindProvider", [](Ref& ref) {
    std::shared_ptr<ChatSession> session = ref.watch(chatSessionProvider);
    // Without a session or database the counts are a known zero, not the empty state that means
    // the database has yet to answer.
    if (!session || !session->database) return std::make_shared<ChatUnreadNotifier>(ChatUnreadByKind{});
    auto n = std::make_shared<ChatUnreadNotifier>(std::nullopt);
    std::weak_ptr<ChatUnreadNotifier> weak = n;
    // Shared with the dispose callback below, which keeps the subscription alive until the
    // provider is disposed and then closes it.
    auto watch = std::make_shared<Subscription>(watchUnreadTotalsByKind(
        *session->database,
        [weak](const UnreadTotalsByKind& totals) {
            if (auto self = weak.lock()) self->set(totals);
        },
        [](std::exception_ptr e) { logError(QStringLiteral("안 읽은 수를 읽지 못했습니다"), e); }));
    ref.onDispose([watch] { watch->close(); });
    return n;
}};

const Provider<RailCounts> railCountsProvider{"railCountsProvider", [](Ref& ref) {
    // From here on, unknown and zero look the same: both give 0.
    const ChatUnreadByKind unread = ref.watch(chatUnreadByKindProvider).value_or(ChatUnreadByKind{});
    const BadgeCounts& badges = ref.watch(badgeCountsProvider);
    return RailCounts{badges.approvals.value_or(0), unread.direct, unread.group, badges.mail.value_or(0),
                      badges.notices.value_or(0)};
}};

std::int64_t sectionBadgeCount(ShellSection section, const RailCounts& counts) {
    switch (section) {
    case ShellSection::dm: return counts.direct;
    case ShellSection::groups: return counts.group;
    // With 2 unread in direct rooms and 3 in groups, this section shows 5.
    case ShellSection::talk: return counts.direct + counts.group;
    case ShellSection::mail: return counts.mail;
    case ShellSection::approvals: return counts.approvals;
    case ShellSection::notices: return counts.notices;
    // Sections without a count of their own show 0.
    default: return 0;
    }
}

}  // namespace kesto

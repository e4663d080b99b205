#pragma once

// The five counts on the rail and in the alert centre: unread direct and group chats from the
// local database; unseen inbox mail, approvals to do and new notices from the server, kept
// current by the realtime link.

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/shell_section.h"
#include "core/state_container.h"
#include "store/chat_queries.h"
#include "ui/format.h"

namespace kesto {

class ApiClient;
class ChatSession;

struct BadgeCounts {
    std::optional<std::int64_t> mail;
    std::optional<std::int64_t> approvals;
    std::optional<std::int64_t> notices;
    bool operator==(const BadgeCounts&) const = default;
};

struct FetchedBadgeCounts {
    std::optional<std::int64_t> approvalsTodo;
    std::optional<std::int64_t> newNotices;
};
// GET "/api/intranet/badges"; a count with a fraction is truncated; another type fails.
QCoro::Task<FetchedBadgeCounts> fetchBadgeCounts(std::shared_ptr<ApiClient> api);

class BadgeCountsNotifier : public Notifier<BadgeCounts>, public std::enable_shared_from_this<BadgeCountsNotifier> {
public:
    BadgeCountsNotifier(Container& container, std::shared_ptr<ChatSession> session);
    // Follows the session's realtime link and runs both loads once.
    void start();
    void dispose();

    // Fresh server counts now; an answer still on its way becomes stale.
    void refresh();
    void setMailUnseen(std::int64_t count);
    // Once the notices are marked seen: notices 0, approvals kept.
    void clearNewNotices();
    QCoro::Task<void> loadServerCounts(std::shared_ptr<ChatSession> session);
    QCoro::Task<void> loadMailUnseen(std::shared_ptr<ChatSession> session);

    bool inFlight() const { return inFlight_; }
    const std::shared_ptr<ChatSession>& session() const { return session_; }

private:
    bool current(const std::shared_ptr<ChatSession>& session) const;

    Container* container_;
    std::shared_ptr<ChatSession> session_;
    bool disposed_ = false;
    bool inFlight_ = false;
    std::uint64_t flight_ = 0;  // which load set the in-flight flag last
    std::uint64_t serverGeneration_ = 0;
    std::uint64_t mailGeneration_ = 0;
    std::unique_ptr<QObject> links_;
};

// Rebuilt on every change of the chat session.
extern const NotifierProvider<BadgeCountsNotifier> badgeCountsProvider;

// Unread messages of rooms neither hidden nor muted, by room kind.
using ChatUnreadByKind = UnreadTotalsByKind;
class ChatUnreadNotifier : public Notifier<std::optional<ChatUnreadByKind>> {
public:
    explicit ChatUnreadNotifier(std::optional<ChatUnreadByKind> initial) : Notifier(initial) {}
    void set(const ChatUnreadByKind& value) { setState(value); }
};
// None until the database has answered.
extern const NotifierProvider<ChatUnreadNotifier> chatUnreadByKindProvider;

struct RailCounts {
    std::int64_t approvals = 0;
    std::int64_t direct = 0;
    std::int64_t group = 0;
    std::int64_t mail = 0;
    std::int64_t notices = 0;
    bool operator==(const RailCounts&) const = default;
};
extern const Provider<RailCounts> railCountsProvider;

// The badge count of a section: dm direct, groups group, talk both, mail, approvals, notices.
std::int64_t sectionBadgeCount(ShellSection section, const RailCounts& counts);

}  // namespace kesto

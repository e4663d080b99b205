#pragma once

// The approvals the user has sent off but that may still be undone (scheduled) and those the
// server has taken while the to-do list still shows them (committed). An approval waits 5 s
// (ticks of 100 ms on the one clock) before it is sent; a pause or a kept snack stops the
// countdown, but one minute after scheduling it goes whatever happens. Sign-out, quitting and the
// window going out of sight send every waiting approval first.

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/async.h"
#include "core/bind.h"
#include "core/clock.h"
#include "core/state_container.h"

class QWidget;

namespace kesto {

class ChatSession;
class SignOutHooks;

struct PendingApprovalsState {
    std::set<QString> committed;
    std::set<QString> scheduled;
    bool operator==(const PendingApprovalsState&) const = default;
};

using ApprovalProgress = ViewValue<double>;

// What a commit came to: the failure, null when sent (or when nothing was waiting).
struct ApprovalCommitResult {
    std::exception_ptr failure;
};

class PendingApprovalsNotifier : public Notifier<PendingApprovalsState>,
                                 public std::enable_shared_from_this<PendingApprovalsNotifier> {
public:
    static constexpr std::chrono::milliseconds kTick{100};
    static constexpr std::chrono::milliseconds kWindow{5000};
    static constexpr std::chrono::milliseconds kLongest{60000};
    using ErrorHandler = std::function<void(std::exception_ptr)>;

    // Without a container (or a session) nothing can be sent: commits fail at once.
    PendingApprovalsNotifier(Container* container = nullptr, std::shared_ptr<ChatSession> session = nullptr);
    ~PendingApprovalsNotifier() override;

    // Starts (or restarts) the undo window of one document; gives its remaining fraction.
    std::shared_ptr<ApprovalProgress> schedule(const QString& id, const std::optional<QString>& comment,
                                               bool keepUntilClosed, ErrorHandler onError);
    void setPaused(const QString& id, bool paused);
    void setSnackCloser(const QString& id, std::function<void()> closer);
    // The undo: nothing is sent.
    void cancel(const QString& id);
    // Sends the approval once (the entry goes first); gives the failure, null on success or
    // when nothing was waiting.
    QCoro::Task<ApprovalCommitResult> commit(QString id);
    // Every waiting approval, in the order they were scheduled; ends when all have finished.
    QCoro::Task<void> flushAll();
    // Drops every entry unsent (the session ended otherwise); closes their snacks.
    void dispose();

    bool isScheduled(const QString& id) const { return state().scheduled.count(id) > 0; }
    bool hasEntry(const QString& id) const { return entries_.count(id) > 0; }
    std::vector<QString> entryOrder() const;

    // A load of to-do page `page` starts: the mark to hand back when it has loaded.
    std::uint64_t todoLoadMark() const { return commits_; }
    // A to-do page loaded with these ids; a committed id leaves `committed` once every to-do page
    // still held has loaded after its commit without listing it.
    void todoPageLoaded(int page, std::uint64_t mark, std::set<QString> ids);

private:
    struct Entry {
        std::optional<QString> comment;
        ErrorHandler onError;
        bool keepUntilClosed = false;
        std::shared_ptr<ApprovalProgress> progress;
        TimerHandle timer;
        std::chrono::milliseconds remaining = kWindow;
        std::chrono::milliseconds elapsed{0};
        bool paused = false;
        std::function<void()> closeSnack;
        std::uint64_t order = 0;
    };
    struct LoadedPage {
        std::uint64_t mark = 0;
        std::set<QString> ids;
    };
    void tick(const QString& id);
    void releaseCommitted();

    Container* container_;
    std::shared_ptr<ChatSession> session_;
    std::map<QString, Entry> entries_;
    std::map<QString, std::uint64_t> commitMarks_;  // committed id → the commit count after it
    std::map<int, LoadedPage> loadedTodo_;
    std::uint64_t commits_ = 0;
    std::uint64_t nextOrder_ = 0;
    bool disposed_ = false;
    TaskScope scope_;
};

// Follows the chat session: a new session starts with both sets empty. Registers its flush with
// the sign-out and quit hooks and flushes when the main window goes out of sight.
extern const NotifierProvider<PendingApprovalsNotifier> pendingApprovalsProvider;

// After an approval, a rejection or a conflict: every box page, the document and the rail's
// server counts load again.
void refreshAfterApprovalAction(Container& container, const QString& id);

// Undo snacks stay until closed: the "keepSnacks" setting, or a screen reader in use.
bool keepUndoSnackOpen(Container& container);

// A floating snack message 16 from the sides and 84 above the bottom, clear of the action bar;
// nothing when the view has no snack scope.
void showApprovalSnack(QWidget* context, const QString& text);

// The message of a failed approval: the server's for 400 to 499, else the plain retry text.
QString approveFailureText(std::exception_ptr failure);

}  // namespace kesto

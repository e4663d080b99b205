/*
 * Holds an approval back for an undo window and then sends it once. schedule makes an entry whose
 * repeating timer drives tick; tick, flushAll or a direct commit takes the entry out of the map
 * and sends it, while cancel drops it unsent. Listeners see two id sets, scheduled for waiting
 * approvals and committed for sent ones, and releaseCommitted later clears the second by comparing
 * load marks with commit marks. The provider at the end ties one notifier to the chat session, the
 * sign-out and quit hooks and the window's visibility.
 */
#include "approvals/pending_approvals.h"

#include <QAccessible>
#include <QPointer>

#include "approvals/approvals_api.h"
#include "core/api_error.h"
#include "core/main_window.h"
#include "frame_model/badge_counts.h"
#include "link/chat_session.h"
#include "session/session_service.h"
#include "settings_model/appearance_settings.h"
#include "ui/toast.h"

namespace kesto {

namespace {
// A commit's failure has been shown by its entry; nothing more to do with it.
QCoro::Task<void> settle(QCoro::Task<ApprovalCommitResult> commit) { co_await std::move(commit); }
}  // namespace

PendingApprovalsNotifier::PendingApprovalsNotifier(Container* container, std::shared_ptr<ChatSession> session)
    : Notifier<PendingApprovalsState>({}), container_(container), session_(std::move(session)) {}

PendingApprovalsNotifier::~PendingApprovalsNotifier() { dispose(); }

std::shared_ptr<ApprovalProgress> PendingApprovalsNotifier::schedule(const QString& id, const std::optional<QString>& comment,
                                                                     bool keepUntilClosed, ErrorHandler onError) {
    entries_.erase(id);  // scheduled again: the window starts over (its timer goes with it)
    Entry e;
    if (comment) {
        const QString trimmed = comment->trimmed();
        // A comment of spaces alone counts as none, so "  " is sent as an absent comment and " ok
        // " as "ok".
        if (!trimmed.isEmpty()) e.comment = trimmed;
    }
    e.onError = std::move(onError);
    e.keepUntilClosed = keepUntilClosed;
    e.progress = std::make_shared<ApprovalProgress>(1.0);
    e.order = ++nextOrder_;
    if (container_ && !disposed_) {
        std::weak_ptr<PendingApprovalsNotifier> weak = weak_from_this();
        // The timer callback holds a weak pointer and its own copy of the id: the entry owned by
        // the notifier owns the timer, so a strong pointer here would make a cycle.
        e.timer = container_->read(clockProvider)->startRepeating(kTick, [weak, id] {
            if (auto self = weak.lock()) self->tick(id);
        });
    }
    // Taken before the entry is moved into the map on the next line. The caller shares this value,
    // so it stays readable after the entry has gone.
    std::shared_ptr<ApprovalProgress> progress = e.progress;
    entries_.emplace(id, std::move(e));
    PendingApprovalsState next = state();
    next.scheduled.insert(id);
    setState(std::move(next));
    return progress;
}

void PendingApprovalsNotifier::tick(const QString& id) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    Entry& e = it->second;
    e.elapsed += kTick;
    // Elapsed time always grows, but the countdown stands still while paused or kept. With 100 ms
    // ticks, a free entry falls from 5000 to 0 in 50 ticks; after 10 of them the progress is 4000
    // / 5000 = 0.8.
    if (!e.paused && !e.keepUntilClosed) e.remaining -= kTick;
    e.progress->set(double(e.remaining.count()) / double(kWindow.count()));
    // A kept or paused entry still goes after 600 ticks, when elapsed reaches 60000 ms. The commit
    // runs in scope_ because a timer callback cannot await it.
    if (e.remaining.count() <= 0 || e.elapsed >= kLongest) scope_.start(settle(commit(id)), QStringLiteral("결재 승인 보내기"));
}

void PendingApprovalsNotifier::setPaused(const QString& id, bool paused) {
    if (auto it = entries_.find(id); it != entries_.end()) it->second.paused = paused;
}

void PendingApprovalsNotifier::setSnackCloser(const QString& id, std::function<void()> closer) {
    if (auto it = entries_.find(id); it != entries_.end()) it->second.closeSnack = std::move(closer);
}

void PendingApprovalsNotifier::cancel(const QString& id) {
    // Once commit has taken the entry out, there is nothing left to cancel, and the state stays as
    // it is: an approval already being sent cannot be undone here.
    if (entries_.erase(id) == 0) return;
    PendingApprovalsState next = state();
    next.scheduled.erase(id);
    setState(std::move(next));
}

std::vector<QString> PendingApprovalsNotifier::entryOrder() const {
    // The map is sorted by id, not by time, so the order numbers given out by schedule restore the
    // sequence. Rescheduling an id gives it a new number and moves it to the end.
    std::vector<std::pair<std::uint64_t, QString>> sorted;
    for (const auto& [id, e] : entries_) sorted.push_back({e.order, id});
    std::sort(sorted.begin(), sorted.end());
    std::vector<QString> out;
    for (auto& [order, id] : sorted) out.push_back(id);
    return out;
}

QCoro::Task<ApprovalCommitResult> PendingApprovalsNotifier::commit(QString id) {
    auto it = entries_.find(id);
    if (it == entries_.end()) co_return ApprovalCommitResult{};
    // Out of the map first: a tick, a closing snack and a flush for the same id send it once.
    Entry entry = std::move(it->second);
    entries_.erase(it);
    entry.timer.reset();
    // Runs after the erase, so a closer that calls back into commit or cancel for this id finds no
    // entry and does nothing.
    if (entry.closeSnack) entry.closeSnack();
    std::weak_ptr<PendingApprovalsNotifier> weak = weak_from_this();
    Container* container = container_;
    std::shared_ptr<ChatSession> session = session_;
    std::exception_ptr failure;
    try {
        // Thrown inside the try so that a missing session takes the same failure path as a refused
        // request, including the state change and onError.
        if (!session || !session->chatApi || !container) throw StateError("approvals: no chat session");
        ApprovalsApi api(session->chatApi->clientPtr());
        co_await api.approve(id, entry.comment);
    } catch (...) {
        failure = std::current_exception();
    }
    // The notifier may have been destroyed or disposed during the await. From here on members are
    // reached through self, and a disposed notifier changes no state and calls no error handler,
    // though the failure is still returned.
    auto self = weak.lock();
    if (!self || self->disposed_) co_return ApprovalCommitResult{failure};
    PendingApprovalsState next = self->state();
    next.scheduled.erase(id);
    if (!failure) {
        next.committed.insert(id);
        // The mark is the commit count including this one. A to-do load that began earlier carries
        // a smaller mark and so cannot prove that the id has left the list.
        self->commitMarks_[id] = ++self->commits_;
        self->setState(std::move(next));
        refreshAfterApprovalAction(*container, id);
        co_return ApprovalCommitResult{};
    }
    self->setState(std::move(next));
    bool conflict = false;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError& e) {
        // A 409 says the server's state differs from what was shown, so the pages are reloaded as
        // well as the error being reported.
        conflict = e.status() == 409;
    } catch (...) {
    }
    if (conflict) refreshAfterApprovalAction(*container, id);
    if (entry.onError) entry.onError(failure);
    co_return ApprovalCommitResult{failure};
}

QCoro::Task<void> PendingApprovalsNotifier::flushAll() {
    auto self = shared_from_this();
    std::vector<QCoro::Task<ApprovalCommitResult>> running;
    // QCoro tasks start running when called, so the requests are begun in order and overlap; the
    // loop below only waits for them. A failure does not stop the others, since commit returns it
    // instead of throwing.
    for (const QString& id : entryOrder()) running.push_back(commit(id));  // each has left the map once started
    for (auto& task : running) co_await std::move(task);
}

void PendingApprovalsNotifier::dispose() {
    if (disposed_) return;
    disposed_ = true;
    // The map is emptied before the closers run, so a closer that calls back finds nothing to send
    // and cannot disturb this loop.
    std::map<QString, Entry> dropped = std::exchange(entries_, {});
    for (auto& [id, e] : dropped) {
        e.timer.reset();
        if (e.closeSnack) e.closeSnack();
    }
}

void PendingApprovalsNotifier::todoPageLoaded(int page, std::uint64_t mark, std::set<QString> ids) {
    // A reload of the same page replaces its earlier record, mark and ids together.
    loadedTodo_[page] = LoadedPage{mark, std::move(ids)};
    releaseCommitted();
}

void PendingApprovalsNotifier::releaseCommitted() {
    if (!container_ || state().committed.empty()) return;
    // The to-do pages still held, from 1 on.
    std::vector<int> held;
    for (int n = 1; container_->exists(approvalPageProvider(ApprovalPageKey{ApprovalBoxKind::todo, n})); ++n) held.push_back(n);
    PendingApprovalsState next = state();
    for (auto it = next.committed.begin(); it != next.committed.end();) {
        const std::uint64_t mark = commitMarks_.count(*it) ? commitMarks_[*it] : 0;
        // With no page held there is no evidence, so nothing is released. Otherwise one page that
        // is unloaded, too old or still listing the id keeps it. Say a commit gets mark 4: a page
        // whose load began at mark 3 keeps the id, and a reload begun at 4 without the id lets it
        // go.
        bool gone = !held.empty();
        for (int n : held) {
            auto loaded = loadedTodo_.find(n);
            if (loaded == loadedTodo_.end() || loaded->second.mark < mark || loaded->second.ids.count(*it)) {
                gone = false;
                break;
            }
        }
        if (gone) {
            commitMarks_.erase(*it);
            it = next.committed.erase(it);
        } else {
            ++it;
        }
    }
    setState(std::move(next));
}

const NotifierProvider<PendingApprovalsNotifier> pendingApprovalsProvider{"pendingApprovalsProvider", [](Ref& ref) {
    std::shared_ptr<ChatSession> session = ref.watch(chatSessionProvider);
    Container& container = ref.container();
    auto n = std::make_shared<PendingApprovalsNotifier>(&container, std::move(session));
    // The hooks and the visibility listener hold only weak pointers, so they do not keep a
    // replaced notifier alive.
    std::weak_ptr<PendingApprovalsNotifier> weak = n;
    SignOutHooks::Hook flush = [weak]() -> QCoro::Task<void> {
        if (auto self = weak.lock()) co_await self->flushAll();
    };
    std::shared_ptr<SignOutHooks> signOut = ref.read(signOutHooksProvider);
    std::shared_ptr<SignOutHooks> quit = ref.read(quitHooksProvider);
    const int signOutHook = signOut->add(flush);
    const int quitHook = quit->add(flush);
    // Hidden or minimised: the approvals go now. Losing the focus alone sends nothing.
    ref.listen(mainWindowVisibleProvider, [weak](const bool*, const bool& visible) {
        if (visible) return;
        if (auto self = weak.lock()) runDetached(self->flushAll(), QStringLiteral("결재 승인 보내기"));
    });
    ref.onDispose([weak, signOut, quit, signOutHook, quitHook] {
        // Both hooks are removed before dispose, which drops whatever is still waiting without
        // sending it.
        signOut->remove(signOutHook);
        quit->remove(quitHook);
        if (auto self = weak.lock()) self->dispose();
    });
    return n;
}};

void refreshAfterApprovalAction(Container& container, const QString& id) {
    if (container.disposed()) return;
    container.invalidateFamily(approvalPageProvider);
    // The document and the badge counts are refreshed only if they already exist.
    if (container.exists(approvalDocumentProvider(id))) container.invalidate(approvalDocumentProvider(id));
    if (container.exists(badgeCountsProvider)) container.read(badgeCountsProvider.notifier()).refresh();
}

bool keepUndoSnackOpen(Container& container) { return container.read(keepSnacksProvider) || QAccessible::isActive(); }

void showApprovalSnack(QWidget* context, const QString& text) {
    if (ToastPlacementScope* scope = ToastPlacementScope::of(context))
        scope->toasts().show(text, std::nullopt, SnackPlacement{16, 16, 84, std::nullopt});
}

QString approveFailureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError& e) {
        if (e.status() >= 400 && e.status() <= 499) return e.message();
    } catch (...) {
    }
    return QStringLiteral("승인하지 못했어요. 다시 해 주세요.");
}

}  // namespace kesto

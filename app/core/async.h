#pragma once

// The async core: detached tasks, an exclusive lock, a serial queue, single-flight sharing,
// an await with a time limit and a worker thread for blocking work. Everything else runs on
// the one event-loop thread.

#include <QCoroSignal>
#include <QCoroTask>
#include <QCoroTimer>
#include <QObject>
#include <QTimer>
#include <QCoreApplication>
#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <deque>
#include <functional>
#include <set>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <type_traits>

#include "core/clock.h"
#include "core/log.h"

namespace kesto {

// Runs a task nobody awaits. A failure is logged with the context; nothing leaves the loop.
void runDetached(QCoro::Task<void> task, QString context);

template <class T>
void runDetached(QCoro::Task<T> task, QString context) {
    runDetached([](QCoro::Task<T> t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(task)), std::move(context));
}

class TimeoutError : public std::runtime_error {
public:
    TimeoutError() : std::runtime_error("time limit reached") {}
};

// The work's scope ended (or its handle was cancelled) before it finished.
class CancelledError : public std::runtime_error {
public:
    CancelledError() : std::runtime_error("cancelled") {}
};

// Cancels every exchange waiting on it; exchanges started after that fail at once. A scope's
// handle is cancelled when the scope ends.
class CancelHandle : public QObject {
    Q_OBJECT
public:
    void cancel(const QString& reason = QStringLiteral("cancelled"));
    bool isCancelled() const { return cancelled_; }
    const QString& reason() const { return reason_; }

signals:
    void cancelled(const QString& reason);

private:
    bool cancelled_ = false;
    QString reason_;
};

// The one wake-up: coroutines wait on it and fire() resumes every waiter of the moment, once,
// through a queued call (never inside the firer's own stack). A fire with nobody waiting is kept
// for the next wait, so a fire between a check and its wait is never lost; waiters therefore
// re-check their condition in a loop.
class Wakeup {
public:
    Wakeup() = default;
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;
    ~Wakeup();

    struct Waiter {
        std::coroutine_handle<> handle;
        bool fired = false;
    };
    // QCoro copies lvalue awaitables, so the wait goes through a small proxy that points here.
    struct Awaiter {
        Wakeup* self;
        bool await_ready() noexcept { return std::exchange(self->kept_, false); }
        void await_suspend(std::coroutine_handle<> h) {
            self->waiters_.push_back(std::make_shared<Waiter>(Waiter{h}));
        }
        void await_resume() noexcept {}
    };
    Awaiter wait() { return Awaiter{this}; }
    // Every waiter of the moment; none waiting: the next wait returns at once.
    void fire();
    // Only the longest waiting one (a lock's hand-over); none waiting: kept as with fire().
    void fireOne();
    std::size_t waiting() const { return waiters_.size(); }

private:
    static void resume(std::shared_ptr<Waiter> w);
    std::deque<std::shared_ptr<Waiter>> waiters_;
    bool kept_ = false;
};

// Expires with the scope or build that made it; checked after every await.
class LifeGuard {
public:
    LifeGuard() = default;
    explicit LifeGuard(std::weak_ptr<const bool> alive) : alive_(std::move(alive)) {}
    bool alive() const { auto a = alive_.lock(); return a && *a; }
    explicit operator bool() const { return alive(); }
    // Throws CancelledError when expired.
    void check() const { if (!alive()) throw CancelledError(); }

private:
    std::weak_ptr<const bool> alive_;
};

// The one lifetime of running work. Whatever starts coroutines (a holder build, a session, a
// view) owns a scope; when it ends, its cancel handle is cancelled (HTTP exchanges given it
// abort), its waits and sleeps wake with CancelledError and its guards expire, so nothing
// resumes into the owner. Work outlives nothing: it ends by its own failure.
class TaskScope {
public:
    // Its sleeps run on `clock` (the system clock when none is given).
    explicit TaskScope(std::shared_ptr<Clock> clock = nullptr);
    ~TaskScope() { end(); }
    TaskScope(const TaskScope&) = delete;
    TaskScope& operator=(const TaskScope&) = delete;

    void end(const QString& reason = QStringLiteral("scope ended"));
    bool ended() const { return !*state_->alive; }
    LifeGuard guard() const { return LifeGuard(state_->alive); }
    // For the HTTP exchanges and the sockets of this scope's work.
    std::shared_ptr<CancelHandle> cancelHandle() const { return state_->cancel; }

    // Runs the task detached under this scope: a failure is logged with the context, a
    // cancellation by the scope is not.
    void start(QCoro::Task<void> task, QString context);
    // Waits for a fire of the wake-up; throws CancelledError when the scope ends first.
    QCoro::Task<void> wait(Wakeup& wake) const;
    // Sleeps on the scope's clock; throws CancelledError when the scope ends first.
    QCoro::Task<void> sleep(std::chrono::milliseconds delay) const;

private:
    struct State {
        std::shared_ptr<bool> alive = std::make_shared<bool>(true);
        std::shared_ptr<CancelHandle> cancel = std::make_shared<CancelHandle>();
        std::multiset<Wakeup*> waits;  // fired at the end
        std::shared_ptr<Clock> clock;
    };
    std::shared_ptr<State> state_;
};

// One holder at a time; waiters are served in order. Release happens with the guard,
// on success and on failure alike.
class AsyncLock {
public:
    class Guard {
    public:
        Guard() = default;
        explicit Guard(AsyncLock* lock) : lock_(lock) {}
        Guard(Guard&& o) noexcept : lock_(std::exchange(o.lock_, nullptr)) {}
        Guard& operator=(Guard&& o) noexcept {
            if (this != &o) { release(); lock_ = std::exchange(o.lock_, nullptr); }
            return *this;
        }
        ~Guard() { release(); }
        void release() { if (auto l = std::exchange(lock_, nullptr)) l->unlock(); }

    private:
        AsyncLock* lock_ = nullptr;
    };

    AsyncLock() = default;
    AsyncLock(const AsyncLock&) = delete;
    QCoro::Task<Guard> acquire();
    bool locked() const { return locked_; }
    std::size_t waiting() const { return handOver_.waiting(); }

private:
    void unlock();
    bool locked_ = false;
    Wakeup handOver_;
};

// Runs work one piece after another, in order of submission: awaited with run(), or appended
// (a failing step goes to the error callback and the queue goes on). The one serial queue.
class SerialQueue {
public:
    using Step = std::function<QCoro::Task<void>()>;
    explicit SerialQueue(std::function<void(std::exception_ptr)> onError = {});

    template <class T>
    QCoro::Task<T> run(std::function<QCoro::Task<T>()> work) {
        auto state = state_;
        auto guard = co_await state->lock.acquire();
        co_return co_await work();
    }
    void append(Step step);
    // Steps appended so far that have not started are skipped (they count as finished); the
    // running one goes on. For a stop: nothing queued runs into what is being torn down.
    void dropPending() { state_->dropBelow = state_->appended; }
    // Completes when every step appended before this call has finished.
    QCoro::Task<void> drained();
    bool idle() const { return state_->finished == state_->appended && !state_->lock.locked(); }
    bool busy() const { return state_->lock.locked(); }

private:
    struct State {
        AsyncLock lock;
        std::function<void(std::exception_ptr)> onError;
        std::uint64_t appended = 0;
        std::uint64_t finished = 0;
        // Steps numbered up to this one are skipped when their turn comes.
        std::uint64_t dropBelow = 0;
        Wakeup changed;
    };
    static QCoro::Task<void> runStep(std::shared_ptr<State> state, std::uint64_t number, Step step);
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Shares one running task among every caller until it ends; the next call starts anew. With a
// key (a token generation, say), a call for another key starts its own flight; the one before
// goes on for those already waiting on it.
template <class T>
class SingleFlight {
public:
    QCoro::Task<T> run(std::function<QCoro::Task<T>()> work, std::optional<std::uint64_t> key = std::nullopt) {
        auto flight = flight_;
        if (!flight || flight->key != key) flight = start(std::move(work), key, nullptr);
        co_return co_await outcome(flight);
    }
    // A new run that starts once the running one has ended (its callers stay with it); later
    // calls of run() join the new one.
    QCoro::Task<T> runNext(std::function<QCoro::Task<T>()> work) {
        auto flight = start(std::move(work), std::nullopt, flight_);
        co_return co_await outcome(flight);
    }
    // Waits for the run of the moment to end, if there is one, without starting any; its
    // failure stays with its callers.
    QCoro::Task<void> join() {
        auto flight = flight_;
        if (flight) co_await settled(flight);
    }
    bool running() const { return flight_ != nullptr; }

private:
    struct Empty {};
    using Stored = std::conditional_t<std::is_void_v<T>, Empty, T>;
    struct Flight {
        std::optional<std::uint64_t> key;
        bool done = false;
        std::optional<Stored> value;
        std::exception_ptr error;
        Wakeup wake;
    };
    std::shared_ptr<Flight> start(std::function<QCoro::Task<T>()> work, std::optional<std::uint64_t> key,
                                  std::shared_ptr<Flight> after) {
        auto flight = flight_ = std::make_shared<Flight>();
        flight->key = key;
        // The work may end before drive() returns: keep our own handle on the flight.
        runDetached(drive(flight, std::move(work), this, std::move(after)), QStringLiteral("single-flight"));
        return flight;
    }
    static QCoro::Task<void> settled(std::shared_ptr<Flight> flight) {
        while (!flight->done) co_await flight->wake.wait();
    }
    static QCoro::Task<T> outcome(std::shared_ptr<Flight> flight) {
        co_await settled(flight);
        if (flight->error) std::rethrow_exception(flight->error);
        if constexpr (!std::is_void_v<T>) {
            T copy = *flight->value;  // every waiter gets its own (co_return would move from it)
            co_return copy;
        }
    }
    static QCoro::Task<void> drive(std::shared_ptr<Flight> flight, std::function<QCoro::Task<T>()> work,
                                   SingleFlight* self, std::shared_ptr<Flight> after) {
        // Weak link back: the owner may be gone when the work ends.
        LifeGuard alive = self->scope_.guard();
        if (after) co_await settled(std::move(after));
        try {
            if constexpr (std::is_void_v<T>) {
                co_await work();
                flight->value.emplace();
            } else {
                flight->value.emplace(co_await work());
            }
        } catch (...) {
            flight->error = std::current_exception();
        }
        flight->done = true;
        if (alive && self->flight_ == flight) self->flight_.reset();
        flight->wake.fire();
    }
    std::shared_ptr<Flight> flight_;
    TaskScope scope_;
};

// Awaits a task for at most the given time on `clock` (the system clock when none is given). On
// time-out the work is abandoned: its cancel handle (the one the task was given) is cancelled,
// so what it bound to it aborts, and its result is dropped.
template <class T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit,
                           std::shared_ptr<CancelHandle> cancel = nullptr, std::shared_ptr<Clock> clock = nullptr) {
    struct State {
        bool done = false;
        std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
        std::exception_ptr error;
        Wakeup wake;
    };
    auto state = std::make_shared<State>();
    auto drive = [](QCoro::Task<T> t, std::shared_ptr<State> s) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                s->value.emplace(true);
            } else {
                s->value.emplace(co_await std::move(t));
            }
        } catch (...) {
            s->error = std::current_exception();
        }
        s->done = true;
        s->wake.fire();
    };
    auto running = drive(std::move(task), state);
    if (!state->done) {
        TimerHandle timer = (clock ? clock : systemClock())->startTimer(limit, [state] { state->wake.fire(); });
        co_await state->wake.wait();
    }
    if (!state->done) {
        if (cancel) cancel->cancel(QStringLiteral("time limit reached"));
        throw TimeoutError();
    }
    if (state->error) std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>) co_return std::move(*state->value);
}

// The same for work that takes its own cancel handle, cancelled when it is abandoned.
template <class T>
QCoro::Task<T> withTimeout(std::function<QCoro::Task<T>(std::shared_ptr<CancelHandle>)> work,
                           std::chrono::milliseconds limit, std::shared_ptr<Clock> clock = nullptr) {
    auto cancel = std::make_shared<CancelHandle>();
    auto task = work(cancel);
    co_return co_await withTimeout(std::move(task), limit, cancel, std::move(clock));
}

namespace detail {
template <class R>
struct WorkerReply {
    std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> value;
    std::exception_ptr error;
    bool done = false;
    Wakeup wake;
};

template <class R>
QCoro::Task<R> awaitWorkerReply(std::shared_ptr<WorkerReply<R>> reply) {
    while (!reply->done) co_await reply->wake.wait();
    if (reply->error) std::rethrow_exception(reply->error);
    if constexpr (!std::is_void_v<R>) co_return std::move(*reply->value);
}

// Runs on the loop thread in a later turn (the application object's thread).
void postToLoop(std::function<void()> call);
}  // namespace detail

// One background thread that runs jobs one after another, in the order they were given, for
// work that blocks (files, the database). A job takes copies of what it needs and gives back a
// plain value: nothing of the application's state crosses. The awaiting coroutine resumes on
// the loop thread, so one caller's results arrive in the order of its calls.
class WorkerThread {
public:
    WorkerThread();
    // Runs the jobs already given, then ends the thread.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // The job's value, or its exception, on the loop thread. After stop() the task fails with
    // a StateError.
    template <class F>
    auto run(F job) -> QCoro::Task<std::invoke_result_t<F&>> {
        using R = std::invoke_result_t<F&>;
        auto reply = std::make_shared<detail::WorkerReply<R>>();
        const bool taken = post([reply, job = std::move(job)]() mutable {
            try {
                if constexpr (std::is_void_v<R>) {
                    job();
                    reply->value.emplace(true);
                } else {
                    reply->value.emplace(job());
                }
            } catch (...) {
                reply->error = std::current_exception();
            }
            detail::postToLoop([reply] {
                reply->done = true;
                reply->wake.fire();
            });
        });
        if (!taken) {
            reply->error = stoppedError();
            reply->done = true;
        }
        return detail::awaitWorkerReply<R>(std::move(reply));
    }

    // Lets the jobs already given finish, refuses new ones and waits for the thread to end.
    // Never from a job.
    void stop();
    bool stopped() const;
    // True inside a job.
    bool isWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    bool post(std::function<void()> job);
    static std::exception_ptr stoppedError();
    void loop();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace kesto

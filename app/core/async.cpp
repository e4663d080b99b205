#include "core/async.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "core/errors.h"

namespace kesto {

void runDetached(QCoro::Task<void> task, QString context) {
    // The wrapper is itself dropped; QCoro keeps its frame alive until it ends.
    [](QCoro::Task<void> t, QString ctx) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (...) {
            logError(ctx, std::current_exception());
        }
    }(std::move(task), std::move(context));
}

void CancelHandle::cancel(const QString& reason) {
    if (cancelled_) return;
    cancelled_ = true;
    reason_ = reason;
    emit cancelled(reason);
}

// ---- the wake-up ---------------------------------------------------------------------------

Wakeup::~Wakeup() = default;

void Wakeup::resume(std::shared_ptr<Waiter> w) {
    // Queued: the waiter runs from the event loop, never inside the caller of fire().
    QMetaObject::invokeMethod(
        qApp ? static_cast<QObject*>(qApp) : nullptr, [w] { w->handle.resume(); }, Qt::QueuedConnection);
}

void Wakeup::fire() {
    if (waiters_.empty()) {
        kept_ = true;
        return;
    }
    // Taken from the front in place: a new queue would allocate its blocks at every fire. The
    // resumes are queued, so no waiter joins while this runs.
    while (!waiters_.empty()) {
        auto w = std::move(waiters_.front());
        waiters_.pop_front();
        w->fired = true;
        resume(std::move(w));
    }
}

void Wakeup::fireOne() {
    if (waiters_.empty()) {
        kept_ = true;
        return;
    }
    auto w = std::move(waiters_.front());
    waiters_.pop_front();
    w->fired = true;
    resume(std::move(w));
}

// ---- the scope -----------------------------------------------------------------------------

TaskScope::TaskScope(std::shared_ptr<Clock> clock) : state_(std::make_shared<State>()) {
    state_->clock = clock ? std::move(clock) : systemClock();
}

void TaskScope::end(const QString& reason) {
    if (!*state_->alive) return;
    *state_->alive = false;
    auto state = state_;  // a cancelled exchange may end the owner of this scope
    state->cancel->cancel(reason);
    const auto waits = state->waits;
    for (Wakeup* w : waits) w->fire();
}

void TaskScope::start(QCoro::Task<void> task, QString context) {
    [](QCoro::Task<void> t, QString ctx) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (const CancelledError&) {
            // Its scope ended: nothing to report.
        } catch (...) {
            logError(ctx, std::current_exception());
        }
    }(std::move(task), std::move(context));
}

QCoro::Task<void> TaskScope::wait(Wakeup& wake) const {
    auto state = state_;
    if (!*state->alive) throw CancelledError();
    // The end of the scope fires the wake-up we wait on (its other waiters re-check and wait on).
    state->waits.insert(&wake);
    co_await wake.wait();
    state->waits.erase(state->waits.find(&wake));
    if (!*state->alive) throw CancelledError();
}

QCoro::Task<void> TaskScope::sleep(std::chrono::milliseconds delay) const {
    auto state = state_;
    if (!*state->alive) throw CancelledError();
    Wakeup timeUp;
    // Dropped with this frame, so it never fires into a finished sleep.
    TimerHandle timer = state->clock->startTimer(delay, [&timeUp] { timeUp.fire(); });
    co_await wait(timeUp);
}

// ---- lock and queue ------------------------------------------------------------------------

QCoro::Task<AsyncLock::Guard> AsyncLock::acquire() {
    if (!locked_) {
        locked_ = true;
        co_return Guard(this);
    }
    co_await handOver_.wait();
    // unlock() handed the lock straight to us: it stays locked.
    co_return Guard(this);
}

void AsyncLock::unlock() {
    if (handOver_.waiting() == 0) {
        locked_ = false;
        return;
    }
    handOver_.fireOne();
}

SerialQueue::SerialQueue(std::function<void(std::exception_ptr)> onError) { state_->onError = std::move(onError); }

void SerialQueue::append(Step step) {
    const std::uint64_t number = ++state_->appended;
    runDetached(runStep(state_, number, std::move(step)), QStringLiteral("serial queue"));
}

QCoro::Task<void> SerialQueue::runStep(std::shared_ptr<State> state, std::uint64_t number, Step step) {
    {
        auto guard = co_await state->lock.acquire();
        try {
            if (number > state->dropBelow) co_await step();
        } catch (...) {
            if (state->onError) {
                try {
                    state->onError(std::current_exception());
                } catch (...) {
                }
            }
        }
    }
    ++state->finished;
    state->changed.fire();
}

QCoro::Task<void> SerialQueue::drained() {
    auto state = state_;
    const std::uint64_t target = state->appended;
    while (state->finished < target) co_await state->changed.wait();
}

void detail::postToLoop(std::function<void()> call) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
}

WorkerThread::WorkerThread() : thread_([this] { loop(); }) {}

WorkerThread::~WorkerThread() { stop(); }

bool WorkerThread::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return false;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void WorkerThread::loop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, and everything given has run
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();  // a job never throws: run() catches inside it
        job = nullptr;  // its copies go here, on this thread
    }
}

void WorkerThread::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

bool WorkerThread::stopped() const {
    std::lock_guard lock(mutex_);
    return stopping_;
}

std::exception_ptr WorkerThread::stoppedError() {
    return std::make_exception_ptr(StateError("the worker thread has stopped"));
}

}  // namespace kesto

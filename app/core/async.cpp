#include "core/async.h"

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

QCoro::Task<AsyncLock::Guard> AsyncLock::acquire() {
    if (!locked_) {
        locked_ = true;
        co_return Guard(this);
    }
    auto wake = std::make_shared<detail::Wakeup>();
    waiters_.push_back(wake);
    co_await qCoro(wake.get(), &detail::Wakeup::fired);
    // unlock() handed the lock straight to us: it stays locked.
    co_return Guard(this);
}

void AsyncLock::unlock() {
    if (waiters_.empty()) {
        locked_ = false;
        return;
    }
    auto next = waiters_.front();
    waiters_.pop_front();
    emit next->fired();
}

}  // namespace kesto

#pragma once

// Steps that run one after another in the order they were appended; a step begins only when
// the one before it has finished. A failing step is handed to the error callback and the chain
// goes on.

#include <QCoroTask>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include <QObject>

namespace kesto {

// Coroutines waiting for "something changed". QCoro resumes a signal's waiter through a queued
// call, so a wakeup emitted twice before the first call runs would resume a finished waiter:
// here every waiter has a wakeup of its own, emitted once.
class WaitSet {
public:
    QCoro::Task<void> wait();
    void notifyAll();
    std::size_t size() const { return waiters_.size(); }

private:
    std::vector<std::shared_ptr<QObject>> waiters_;
};

class TaskChain {
public:
    using Step = std::function<QCoro::Task<void>()>;
    explicit TaskChain(std::function<void(std::exception_ptr)> onError = {});

    void append(Step step);
    // Completes when every step appended before this call has finished.
    QCoro::Task<void> drained();
    bool idle() const;

private:
    struct State;
    static QCoro::Task<void> run(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

}  // namespace kesto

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

namespace kesto {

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

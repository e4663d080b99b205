#pragma once

// Asynchronous holders: a three-state load value (loading, value, error) that keeps the
// previous value while reloading.

#include <QCoroSignal>
#include <QCoroTask>
#include <exception>
#include <optional>

#include "core/async.h"
#include "core/state_container.h"

namespace kesto {

template <class T>
struct AsyncValue {
    enum class Kind { loading, data, error };
    Kind kind = Kind::loading;
    std::optional<T> value;  // also the previous value while loading or after an error
    std::exception_ptr error;

    static AsyncValue loading(std::optional<T> previous = std::nullopt) { return {Kind::loading, std::move(previous), nullptr}; }
    static AsyncValue data(T v) { return {Kind::data, std::move(v), nullptr}; }
    static AsyncValue failure(std::exception_ptr e, std::optional<T> previous = std::nullopt) {
        return {Kind::error, std::move(previous), std::move(e)};
    }
    bool isLoading() const { return kind == Kind::loading; }
    bool hasError() const { return kind == Kind::error; }
    bool hasValue() const { return kind == Kind::data; }
    const T* valueOrNull() const { return value ? &*value : nullptr; }
    bool operator==(const AsyncValue& o) const
        requires std::equality_comparable<T>
    {
        return kind == o.kind && value == o.value && error == o.error;
    }
};

namespace detail {

template <class T>
QCoro::Task<void> completeInto(QCoro::Task<T> task, Element* element, LifeGuard guard, std::optional<T> previous) {
    AnyValue out;
    try {
        T v = co_await std::move(task);
        out = std::make_shared<AsyncValue<T>>(AsyncValue<T>::data(std::move(v)));
    } catch (...) {
        out = std::make_shared<AsyncValue<T>>(AsyncValue<T>::failure(std::current_exception(), std::move(previous)));
    }
    if (guard.alive()) element->publish(std::move(out));
}

}  // namespace detail

// A holder whose build is a coroutine; watching it gives the AsyncValue.
template <class T>
class AsyncProvider : public HolderBase {
public:
    using Value = AsyncValue<T>;
    using Create = std::function<QCoro::Task<T>(Ref&)>;

    AsyncProvider(std::string key, Create create)
        : HolderBase(std::move(key), wrap(std::move(create)), [](const void* a, const void* b) {
              return detail::valuesEqual(*static_cast<const Value*>(a), *static_cast<const Value*>(b));
          }) {}

    const Value& project(Element& e) const { return *static_cast<const Value*>(e.value().get()); }
    static const Value& unwrap(const AnyValue& v) { return *static_cast<const Value*>(v.get()); }

    Override overrideWith(Create create) const { return {key(), wrap(std::move(create)), false}; }
    Override overrideWithValue(T value) const {
        auto shared = std::make_shared<Value>(Value::data(std::move(value)));
        return {key(), [shared](Ref&) -> AnyValue { return shared; }, true};
    }

private:
    static Builder wrap(Create create) {
        return [create = std::move(create)](Ref& ref) -> AnyValue {
            const Value* prev = ref.previous<Value>();
            std::optional<T> previous = prev ? prev->value : std::nullopt;
            auto initial = std::make_shared<Value>(Value::loading(previous));
            detail::completeInto<T>(create(ref), &ref.element(), ref.guard(), previous);
            return initial;
        };
    }
};

// A family of async holders, one per argument, disposed when unused like ProviderFamily: a page
// or document nobody shows any more is fetched again when it is shown again. The maker takes its
// argument by value: a coroutine must not hold a reference into the member's maker.
template <class T, class Arg>
using AsyncProviderFamily = HolderFamily<AsyncProvider<T>, Arg, std::function<QCoro::Task<T>(Ref&, Arg)>>;

// Waits until the holder has a value (or fails with its error).
template <class T>
QCoro::Task<T> awaitValue(Container& container, const AsyncProvider<T>& holder) {
    // Listening keeps the holder alive while we wait and wakes us at each new value.
    auto wake = std::make_shared<Wakeup>();
    Subscription keep = container.listen(holder, [wake](const auto*, const auto&) { wake->fire(); });
    for (;;) {
        const AsyncValue<T>& v = container.read(holder);
        if (v.hasValue()) {
            T copy = *v.value;  // the holder keeps its value
            co_return copy;
        }
        if (v.hasError()) std::rethrow_exception(v.error);
        co_await wake->wait();
    }
}

// Re-types a load state: a value is mapped, loading and errors carry over.
template <class U, class T, class F>
AsyncValue<U> convertLoadState(const AsyncValue<T>& state, F map) {
    switch (state.kind) {
    case AsyncValue<T>::Kind::data: return AsyncValue<U>::data(map(*state.value));
    case AsyncValue<T>::Kind::loading: return AsyncValue<U>::loading();
    case AsyncValue<T>::Kind::error: return AsyncValue<U>::failure(state.error);
    }
    return AsyncValue<U>::loading();
}

}  // namespace kesto

#pragma once

// The one state container: named holders, created on first read, rebuilt when a holder they
// watch changes, disposed with the container. Holder definitions are constants; the container
// keeps their elements by key.

#include <QObject>
#include <QPointer>
#include <any>
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/async.h"
#include "core/errors.h"

namespace kesto {

class Container;
class Element;
class Ref;

namespace detail {

template <class T>
bool valuesEqual(const T& a, const T& b) {
    if constexpr (std::equality_comparable<T>) return a == b;
    else return false;  // no comparison: every new value is a change
}

}  // namespace detail

// A change listener; removed when closed or destroyed.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> close) : close_(std::move(close)) {}
    Subscription(Subscription&& o) noexcept : close_(std::exchange(o.close_, nullptr)) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) { close(); close_ = std::exchange(o.close_, nullptr); }
        return *this;
    }
    ~Subscription() { close(); }
    void close() { if (auto c = std::exchange(close_, nullptr)) c(); }

private:
    std::function<void()> close_;
};

using AnyValue = std::shared_ptr<void>;
using Builder = std::function<AnyValue(Ref&)>;
using Equality = std::function<bool(const void*, const void*)>;

// What every holder definition tells the container.
class HolderBase {
public:
    HolderBase(std::string key, Builder build, Equality equals)
        : key_(std::move(key)), build_(std::move(build)), equals_(std::move(equals)) {}
    virtual ~HolderBase() = default;
    const std::string& key() const { return key_; }
    const Builder& builder() const { return build_; }
    const Equality& equality() const { return equals_; }
    // Disposed at the end of a turn in which nothing listens to it or watches it.
    bool disposedWhenUnused() const { return disposedWhenUnused_; }
    void setDisposedWhenUnused(bool on) { disposedWhenUnused_ = on; }

private:
    bool disposedWhenUnused_ = false;
    std::string key_;
    Builder build_;
    Equality equals_;
};

// A fixed value, or another builder, for one holder (start-up values, test doubles).
struct Override {
    std::string key;
    Builder build;
    bool fixed = false;
};

class Element {
public:
    Element(Container& container, std::string key, Builder build, Equality equals, bool fixed);
    ~Element();

    const std::string& key() const { return key_; }
    bool built() const { return built_; }
    const AnyValue& value();
    const AnyValue& previous() const { return previous_; }
    // Publishes a new value: listeners hear it, watchers are rebuilt.
    void publish(AnyValue next);
    void invalidate();
    // The scope of the current build: ended when the build is disposed or replaced.
    TaskScope& scope() const { return *scope_; }
    LifeGuard guard() const { return scope_->guard(); }
    std::size_t listenerCount() const { return listeners_.size(); }

private:
    friend class Container;
    friend class Ref;
    void build();
    void disposeBuild();
    void notifyListeners(const AnyValue& prev, const AnyValue& next);

    Container& container_;
    std::string key_;
    Builder build_;
    Equality equals_;
    bool fixed_;
    bool disposedWhenUnused_ = false;
    bool built_ = false;
    bool everBuilt_ = false;
    bool building_ = false;
    AnyValue value_;
    AnyValue previous_;
    AnyValue pending_;
    std::unique_ptr<TaskScope> scope_ = std::make_unique<TaskScope>();
    std::vector<std::function<void()>> disposers_;
    std::set<Element*> dependencies_;
    std::set<Element*> dependents_;
    std::map<std::uint64_t, std::function<void(const AnyValue&, const AnyValue&)>> listeners_;
};

// What a holder's build sees: watch, read, listen and clean-up, tied to that build.
class Ref {
public:
    Ref(Container& c, Element& e) : container_(&c), element_(&e), guard_(e.guard()) {}

    template <class H>
    decltype(auto) watch(const H& holder);
    template <class H>
    decltype(auto) read(const H& holder);
    template <class H, class F>
    void listen(const H& holder, F callback, bool fireImmediately = false);
    void onDispose(std::function<void()> fn) { element_->disposers_.push_back(std::move(fn)); }
    void invalidateSelf();
    Container& container() const { return *container_; }
    // Expires when this build is disposed or replaced; checked after every await.
    LifeGuard guard() const { return guard_; }
    // Owns the coroutines of this build: disposing the build cancels them (HTTP exchanges given
    // scope().cancelHandle() abort, scope waits and sleeps throw CancelledError).
    TaskScope& scope() const { return element_->scope(); }
    // The value of the build this one replaces, when it had one of type T.
    template <class T>
    const T* previous() const {
        return element_->previous_ ? static_cast<const T*>(element_->previous_.get()) : nullptr;
    }
    Element& element() const { return *element_; }

private:
    Container* container_;
    Element* element_;
    LifeGuard guard_;
};

class Container {
public:
    explicit Container(std::vector<Override> overrides = {});
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    template <class H>
    decltype(auto) read(const H& holder) { return holder.project(element(holder)); }
    // The listener gets (previous, next) projections; none before the first value.
    template <class H, class F>
    Subscription listen(const H& holder, F callback, bool fireImmediately = false);
    template <class H>
    void invalidate(const H& holder) { element(holder).invalidate(); }
    template <class H>
    bool exists(const H& holder) const { return elements_.count(holder.key()) != 0; }
    // Every built member of a family fetches again (those listened to at once, the others on
    // their next read).
    template <class F>
    void invalidateFamily(const F& family) { invalidateMembers(family.name() + "("); }

    Element& element(const HolderBase& holder);
    bool disposed() const { return disposing_; }
    // Expires when the container goes; for work that may outlive it.
    LifeGuard lifetime() const { return scope_.guard(); }
    // Work that lives as long as the container (cancelled when it goes).
    TaskScope& scope() { return scope_; }

private:
    friend class Element;
    friend class Ref;
    std::uint64_t addListener(Element& e, std::function<void(const AnyValue&, const AnyValue&)> fn);
    void removeListener(const std::string& key, std::uint64_t id);
    // Unused members of families go at the end of the turn.
    void noteMaybeUnused(Element& e);
    void invalidateMembers(const std::string& keyPrefix);
    void sweepUnused();
    bool sweepScheduled_ = false;

    std::map<std::string, Override> overrides_;
    std::map<std::string, std::unique_ptr<Element>> elements_;
    std::vector<Element*> creationOrder_;
    std::vector<Element*> builtOrder_;  // first builds, in the order they finished
    std::uint64_t nextListener_ = 1;
    bool disposing_ = false;
    TaskScope scope_;  // ends first when the container goes
};

// ---- holder kinds ---------------------------------------------------------------------------

// A plain holder of a value of type T.
template <class T>
class Provider : public HolderBase {
public:
    using Value = T;
    using Create = std::function<T(Ref&)>;

    Provider(std::string key, Create create)
        : HolderBase(std::move(key), wrap(std::move(create)),
                     [](const void* a, const void* b) { return detail::valuesEqual(*static_cast<const T*>(a), *static_cast<const T*>(b)); }) {}

    const T& project(Element& e) const { return *static_cast<const T*>(e.value().get()); }
    static const T& unwrap(const AnyValue& v) { return *static_cast<const T*>(v.get()); }

    Override overrideWithValue(T value) const {
        auto shared = std::make_shared<T>(std::move(value));
        return {key(), [shared](Ref&) -> AnyValue { return shared; }, true};
    }
    Override overrideWith(Create create) const { return {key(), wrap(std::move(create)), false}; }

private:
    static Builder wrap(Create create) {
        return [create = std::move(create)](Ref& ref) -> AnyValue { return std::make_shared<T>(create(ref)); };
    }
};

// Whether a family's members go when unused (the usual case) or stay with the container.
enum class FamilyLife { disposedWhenUnused, keptAlive };

// A family of holders, one per argument; the argument's text form is part of the key. A member
// nothing listens to or watches is disposed at the end of the turn and built anew on its next
// read, so families of rooms, folders and people do not only grow. `H` is the member's holder
// kind and `C` the maker it is given with the argument.
template <class H, class Arg, class C>
class HolderFamily {
public:
    using Create = C;
    HolderFamily(std::string name, Create create, std::function<std::string(const Arg&)> keyOf,
                 FamilyLife life = FamilyLife::disposedWhenUnused)
        : name_(std::move(name)), create_(std::move(create)), keyOf_(std::move(keyOf)), life_(life) {}

    H operator()(const Arg& arg) const {
        auto create = create_;
        H member(name_ + "(" + keyOf_(arg) + ")", [create, arg](Ref& ref) { return create(ref, arg); });
        member.setDisposedWhenUnused(life_ == FamilyLife::disposedWhenUnused);
        return member;
    }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    Create create_;
    std::function<std::string(const Arg&)> keyOf_;
    FamilyLife life_;
};

template <class T, class Arg>
using ProviderFamily = HolderFamily<Provider<T>, Arg, std::function<T(Ref&, const Arg&)>>;

// An object with an immutable state and a change signal. Watchers see the state.
template <class S>
class Notifier {
public:
    using State = S;
    virtual ~Notifier() = default;
    const S& state() const { return state_; }

protected:
    explicit Notifier(S initial) : state_(std::move(initial)) {}
    // Replaces the state; watchers and listeners hear it only when it differs.
    void setState(S next) {
        if (detail::valuesEqual(state_, next)) return;
        state_ = std::move(next);
        if (changed_) changed_();
    }

private:
    template <class N>
    friend class NotifierProvider;
    S state_;
    std::function<void()> changed_;
};

// A notifier whose state is set from outside (a database watch, a stream of events).
template <class S>
class ValueNotifier : public Notifier<S> {
public:
    explicit ValueNotifier(S initial) : Notifier<S>(std::move(initial)) {}
    void set(S next) { this->setState(std::move(next)); }
};

// A holder whose value is a notifier; watching it gives the notifier's state.
template <class N>
class NotifierProvider : public HolderBase {
public:
    using Value = typename N::State;
    using Create = std::function<std::shared_ptr<N>(Ref&)>;

    NotifierProvider(std::string key, Create create)
        : HolderBase(std::move(key), wrap(std::move(create)), [](const void*, const void*) { return false; }) {}

    const Value& project(Element& e) const { return static_cast<Slot*>(e.value().get())->notifier->state(); }
    static const Value& unwrap(const AnyValue& v) { return static_cast<const Slot*>(v.get())->state; }

    // The notifier object itself, for calling its operations.
    class NotifierOf : public HolderBase {
    public:
        explicit NotifierOf(const NotifierProvider& p)
            : HolderBase(p.key(), p.builder(), p.equality()) {}
        N& project(Element& e) const { return *static_cast<Slot*>(e.value().get())->notifier; }
    };
    NotifierOf notifier() const { return NotifierOf(*this); }

    Override overrideWith(Create create) const { return {key(), wrap(std::move(create)), false}; }

private:
    // The published value: the notifier and a snapshot of its state for listeners.
    struct Slot {
        std::shared_ptr<N> notifier;
        Value state;
    };
    static Builder wrap(Create create) {
        return [create = std::move(create)](Ref& ref) -> AnyValue {
            auto n = create(ref);
            auto slot = std::make_shared<Slot>(Slot{n, n->state()});
            Element* e = &ref.element();
            LifeGuard guard = ref.guard();
            n->changed_ = [e, guard, weak = std::weak_ptr<N>(n)] {
                auto self = weak.lock();
                if (!self || !guard.alive()) return;
                e->publish(std::make_shared<Slot>(Slot{self, self->state()}));
            };
            ref.onDispose([weak = std::weak_ptr<N>(n)] { if (auto s = weak.lock()) s->changed_ = nullptr; });
            return slot;
        };
    }
};

// A family of notifier holders, one per argument, disposed when unused like ProviderFamily.
template <class N, class Arg>
using NotifierProviderFamily = HolderFamily<NotifierProvider<N>, Arg, std::function<std::shared_ptr<N>(Ref&, const Arg&)>>;

// ---- Ref and Container templates -------------------------------------------------------------

template <class H>
decltype(auto) Ref::watch(const H& holder) {
    Element& dep = container_->element(holder);
    if (&dep != element_) {
        element_->dependencies_.insert(&dep);
        dep.dependents_.insert(element_);
    }
    return holder.project(dep);
}

template <class H>
decltype(auto) Ref::read(const H& holder) {
    return holder.project(container_->element(holder));
}

template <class H, class F>
void Ref::listen(const H& holder, F callback, bool fireImmediately) {
    auto sub = std::make_shared<Subscription>(container_->listen(holder, std::move(callback), fireImmediately));
    onDispose([sub] { sub->close(); });
}

template <class H, class F>
Subscription Container::listen(const H& holder, F callback, bool fireImmediately) {
    Element& e = element(holder);
    e.value();  // a listened holder is alive: build it now
    using V = std::decay_t<decltype(H::unwrap(std::declval<AnyValue>()))>;
    auto id = addListener(e, [callback](const AnyValue& prev, const AnyValue& next) mutable {
        const V* p = prev ? &H::unwrap(prev) : nullptr;
        callback(p, H::unwrap(next));
    });
    if (fireImmediately) callback(static_cast<const V*>(nullptr), H::unwrap(e.value()));
    LifeGuard alive = scope_.guard();
    std::string key = holder.key();
    return Subscription([this, alive, key, id] {
        if (alive) removeListener(key, id);
    });
}

// A holder that works by itself once created; whoever needs it running keeps it alive.
using BackgroundHolder = Provider<std::monostate>;

}  // namespace kesto

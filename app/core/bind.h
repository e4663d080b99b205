#pragma once

// The one way a view follows state. bindView() ties a callback to a QObject's life: it runs once at
// once with the current value, then once per event-loop turn after any change, the latest value
// winning, and never after the object is gone. Services that need every change in order keep
// listening synchronously through Container::listen or Ref::listen.
//
//     bindView(this, container, appLockProvider, [this](const AppLockState& s) { setCovered(s.covered()); });
//     bindTheme(this, [this] { update(); });
//     bindViewAll(this, [this] { rebuild(); }, on(container, sessionProvider), state_->changes);
//     bindLocation(this, [this](const QString& location) { follow(location); });

#include <QObject>
#include <functional>
#include <optional>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/state_container.h"

class QWidget;

namespace kesto {

class Router;

// The change signal of a plain object (a screen's state, the theme): listeners hear notify()
// synchronously, in the order they were added; a view reaches them through bindView().
class Changes {
public:
    Changes() = default;
    Changes(const Changes&) = delete;
    Changes& operator=(const Changes&) = delete;

    Subscription listen(std::function<void()> fn);
    void notify();
    std::size_t listeners() const { return state_->listeners.size(); }

private:
    struct State {
        std::map<std::uint64_t, std::function<void()>> listeners;
        std::uint64_t next = 1;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A value one view owns and others follow (a child's place, a close request).
template <class T>
class ViewValue {
public:
    explicit ViewValue(T initial = T{}) : value_(std::move(initial)) {}
    const T& value() const { return value_; }
    // Listeners hear it only when the value really changes.
    void set(T v) {
        if (v == value_) return;
        value_ = std::move(v);
        changes.notify();
    }
    Subscription listen(std::function<void()> fn) { return changes.listen(std::move(fn)); }

    Changes changes;

private:
    T value_;
};

namespace detail {

// The delivery of one binding, owned by its view as a child object: it goes with the view.
// Changes only mark it; the callback runs from the event loop, at most once per turn.
class ViewBinding : public QObject {
    Q_OBJECT
public:
    ViewBinding(QObject* view, std::function<void()> deliver);
    void hold(Subscription s) { subs_.push_back(std::move(s)); }
    void mark();
    bool pending() const { return scheduled_; }
    // Runs the callback now (the first delivery, at bind time).
    void deliver();

private:
    std::shared_ptr<std::function<void()>> deliver_;
    std::vector<Subscription> subs_;
    bool scheduled_ = false;
};

}  // namespace detail

// A holder of a container, for bindViewAll().
template <class H>
struct HolderSource {
    Container* container;
    const H* holder;
    Subscription listen(std::function<void()> fn) const {
        return container->listen(*holder, [fn](const auto*, const auto&) { fn(); });
    }
};
template <class H>
HolderSource<H> on(Container& c, const H& holder) { return {&c, &holder}; }

// Follows one holder: fn(value) now and after changes, once per turn, the latest value. The
// binding returned is a child of the view; deleting it stops the following early.
template <class H, class F>
QObject* bindView(QObject* view, Container& container, const H& holder, F fn) {
    LifeGuard alive = container.lifetime();
    Container* c = &container;
    // The holder definition may be a temporary (a family member): keep a copy.
    auto h = std::make_shared<H>(holder);
    auto* b = new detail::ViewBinding(view, [c, alive, h, fn = std::move(fn)]() mutable {
        if (alive) fn(c->read(*h));
    });
    b->hold(container.listen(*h, [b](const auto*, const auto&) { b->mark(); }));
    b->deliver();
    return b;
}

// Follows one holder's changes only: fn() once per turn after it changed, never at binding time.
// For a view whose one binding reads many holders that come and go (a list's pages): each keeps
// its holder alive and tells that binding; deleting it stops the following.
template <class H, class F>
QObject* bindViewChanges(QObject* view, Container& container, const H& holder, F fn) {
    auto* b = new detail::ViewBinding(view, std::move(fn));
    b->hold(container.listen(holder, [b](const auto*, const auto&) { b->mark(); }));
    return b;
}

// Follows one holder's changes: fn(before, now) once per turn when the latest value differs from
// the one last seen (the value at binding time is the first "before"). For views that react to a
// transition (focus gained, lock lifted) rather than to the value itself.
template <class H, class F>
QObject* bindViewTransitions(QObject* view, Container& container, const H& holder, F fn) {
    using T = std::decay_t<decltype(container.read(holder))>;
    auto seen = std::make_shared<std::optional<T>>();
    return bindView(view, container, holder, [seen, fn = std::move(fn)](const T& now) mutable {
        if (!*seen) {
            *seen = now;
            return;
        }
        if (**seen == now) return;
        const T before = std::exchange(**seen, now);
        fn(before, now);
    });
}

// Follows several sources with one callback: fn() now and once per turn after any change.
template <class F, class... S>
QObject* bindViewAll(QObject* view, F fn, S&&... sources) {
    auto* b = new detail::ViewBinding(view, std::move(fn));
    (b->hold(sources.listen([b] { b->mark(); })), ...);
    b->deliver();
    return b;
}

// Follows a plain source (Changes, ViewValue, the theme): fn() now and once per turn after changes.
template <class S, class F>
    requires requires(S& s) { s.listen(std::function<void()>{}); }
QObject* bindView(QObject* view, S& source, F fn) {
    return bindViewAll(view, std::move(fn), source);
}

// Follows the location of the router whose view holds the view (routerOf): fn(location) in the
// turn after the router is found (never inside the call: pages are bound while the router builds
// them), then once per turn after the location moved, the latest location; never after the view
// is gone. A view not under a router yet is looked at again in the next turn and whenever it is
// parented or shown; moved under another router, it follows that one.
QObject* bindLocation(QWidget* view, std::function<void(const QString&)> fn);
// The same with the router given, for a view outside the router's view (a page over the window).
QObject* bindLocation(QObject* view, Router& router, std::function<void(const QString&)> fn);

}  // namespace kesto

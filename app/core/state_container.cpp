/*
 * Runs a graph of lazily built values. The container keeps one element per holder key; reading an
 * element builds it, and the links between elements record who depends on whom. A published or
 * invalidated value spreads along those links: dependents drop their values, and those with
 * listeners rebuild at once while the rest wait for the next read. Holders marked for disposal
 * when unused are swept in a later event-loop turn.
 */
#include "core/state_container.h"

#include <QCoreApplication>
#include <algorithm>

#include "core/log.h"

namespace kesto {

Element::Element(Container& container, std::string key, Builder build, Equality equals, bool fixed)
    : container_(container), key_(std::move(key)), build_(std::move(build)), equals_(std::move(equals)), fixed_(fixed) {}

Element::~Element() { disposeBuild(); }

const AnyValue& Element::value() {
    if (!built_) build();
    return value_;
}

void Element::build() {
    // Catches cycles: if A reads B and B reads A, the second read of A arrives while A is still
    // building.
    if (building_) throw StateError("holder " + key_ + " reads itself while it is built");
    building_ = true;
    scope_->end();
    scope_ = std::make_unique<TaskScope>();
    Ref ref(container_, *this);
    try {
        value_ = build_(ref);
    } catch (...) {
        building_ = false;
        // Releases the disposers and dependencies the failed builder had already registered. The
        // element stays unbuilt, so the next read tries again.
        disposeBuild();
        value_.reset();
        throw;
    }
    building_ = false;
    // Recorded once, at the first successful build. A holder first built by this builder's reads
    // is already in the list, which gives the container its order of disposal.
    if (!everBuilt_) {
        everBuilt_ = true;
        container_.builtOrder_.push_back(this);
    }
    built_ = true;
    previous_.reset();
    // Work that finished inside the build (an async value that needed no wait) wins.
    if (pending_) value_ = std::exchange(pending_, nullptr);
}

void Element::disposeBuild() {
    scope_->end(QStringLiteral("holder disposed"));
    // Moved out first, so a disposer that touches the list does not disturb the loop. They run in
    // reverse order, and one that throws is logged without stopping the others.
    auto disposers = std::move(disposers_);
    disposers_.clear();
    for (auto it = disposers.rbegin(); it != disposers.rend(); ++it) {
        try {
            (*it)();
        } catch (...) {
            logError(QStringLiteral("상태 정리 실패: %1").arg(QString::fromStdString(key_)), std::current_exception());
        }
    }
    for (Element* dep : dependencies_) {
        dep->dependents_.erase(this);
        container_.noteMaybeUnused(*dep);
    }
    dependencies_.clear();
}

void Element::notifyListeners(const AnyValue& prev, const AnyValue& next) {
    if (prev && next && equals_(prev.get(), next.get())) return;
    // Copy: a listener may add or remove listeners.
    auto listeners = listeners_;
    for (auto& [id, fn] : listeners) {
        // Skips a listener that an earlier one removed during this round; one added during it
        // waits for the next change.
        if (!listeners_.count(id)) continue;
        fn(prev, next);
    }
}

void Element::publish(AnyValue next) {
    // A value published during the build is parked, since the builder's own return value would
    // otherwise overwrite it.
    if (building_) {
        pending_ = std::move(next);
        return;
    }
    AnyValue prev = std::exchange(value_, std::move(next));
    built_ = true;
    if (prev && value_ && equals_(prev.get(), value_.get())) return;
    // The set is taken away before the walk because invalidate() makes each dependent erase itself
    // from it, which would break iteration over the live set.
    auto dependents = std::exchange(dependents_, {});
    for (Element* d : dependents) d->invalidate();
    notifyListeners(prev, value_);
}

void Element::invalidate() {
    if (fixed_ && built_) return;  // start-up values never change
    AnyValue prev = value_;
    disposeBuild();
    previous_ = prev;
    value_.reset();
    built_ = false;
    auto dependents = std::exchange(dependents_, {});
    for (Element* d : dependents) d->invalidate();
    if (!listeners_.empty()) {
        // A dependent invalidated just above may have rebuilt at once and read this element,
        // building it already. The test avoids a second build.
        if (!built_) build();
        // Compared with the value from before the invalidation, so a rebuild that ends in an equal
        // value stays silent.
        notifyListeners(prev, value_);
    }
}

void Ref::invalidateSelf() { element_->invalidate(); }

Container::Container(std::vector<Override> overrides) {
    for (auto& o : overrides) overrides_[o.key] = std::move(o);
}

Container::~Container() {
    // Set before anything is torn down: from here element() throws and no new sweep is queued,
    // whatever the disposers do.
    disposing_ = true;
    scope_.end(QStringLiteral("container disposed"));
    // Last built, first gone: a holder is disposed before those it read.
    for (auto it = builtOrder_.rbegin(); it != builtOrder_.rend(); ++it) (*it)->disposeBuild();
    for (Element* e : creationOrder_) {
        e->listeners_.clear();
        e->dependents_.clear();
    }
    // Dependencies and dependents are cleared by now, so the elements can be destroyed in key
    // order without one reaching another that is gone.
    elements_.clear();
}

Element& Container::element(const HolderBase& holder) {
    if (disposing_) throw StateError("the state container is disposed");
    auto it = elements_.find(holder.key());
    if (it != elements_.end()) return *it->second;
    std::unique_ptr<Element> e;
    if (auto o = overrides_.find(holder.key()); o != overrides_.end())
        e = std::make_unique<Element>(*this, holder.key(), o->second.build, holder.equality(), o->second.fixed);
    else
        e = std::make_unique<Element>(*this, holder.key(), holder.builder(), holder.equality(), false);
    Element& ref = *e;
    ref.disposedWhenUnused_ = holder.disposedWhenUnused();
    elements_.emplace(holder.key(), std::move(e));
    creationOrder_.push_back(&ref);
    noteMaybeUnused(ref);  // read once and never listened to: gone at the end of the turn
    return ref;
}

std::uint64_t Container::addListener(Element& e, std::function<void(const AnyValue&, const AnyValue&)> fn) {
    std::uint64_t id = nextListener_++;
    e.listeners_.emplace(id, std::move(fn));
    return id;
}

void Container::removeListener(const std::string& key, std::uint64_t id) {
    // Looked up by key, so removing a listener after its element was swept does nothing.
    if (auto it = elements_.find(key); it != elements_.end()) {
        it->second->listeners_.erase(id);
        noteMaybeUnused(*it->second);
    }
}

void Container::noteMaybeUnused(Element& e) {
    if (!e.disposedWhenUnused_ || disposing_ || sweepScheduled_) return;
    if (!e.listeners_.empty() || !e.dependents_.empty()) return;
    // One queued sweep serves all holders that fall unused before it runs. The delay lets a holder
    // that loses its last listener and gains another in the same turn keep its value.
    sweepScheduled_ = true;
    LifeGuard alive = scope_.guard();
    QMetaObject::invokeMethod(
        qApp, [this, alive] {
            if (alive) sweepUnused();
        },
        Qt::QueuedConnection);
}

void Container::invalidateMembers(const std::string& keyPrefix) {
    if (disposing_) return;
    // Keys first: rebuilding one member may make elements of its own.
    std::vector<std::string> keys;
    // Keys are sorted, so those sharing the prefix lie side by side from lower_bound() on. Unbuilt
    // members are left out, as their next read builds them afresh anyway.
    for (auto it = elements_.lower_bound(keyPrefix); it != elements_.end() && it->first.starts_with(keyPrefix); ++it)
        if (it->second->built()) keys.push_back(it->first);
    for (const std::string& key : keys)
        if (auto it = elements_.find(key); it != elements_.end()) it->second->invalidate();
}

void Container::sweepUnused() {
    // Still marked while it runs: what disposal leaves unused is handled here, not next turn.
    // Disposing one member may leave those it watched unused: go on until nothing changes.
    for (bool again = true; again;) {
        again = false;
        // Say "b" watches "a" and neither is used otherwise: the first pass skips "a", which still
        // has a dependent, and removes "b"; the second removes "a"; the third finds nothing and
        // ends the loop.
        for (auto it = elements_.begin(); it != elements_.end();) {
            Element* e = it->second.get();
            if (!e->disposedWhenUnused_ || e->building_ || !e->listeners_.empty() || !e->dependents_.empty()) {
                ++it;
                continue;
            }
            e->disposeBuild();
            // Both lists hold raw pointers, so the entries must go before the element is
            // destroyed.
            std::erase(creationOrder_, e);
            std::erase(builtOrder_, e);
            it = elements_.erase(it);
            again = true;
        }
    }
    sweepScheduled_ = false;
}

}  // namespace kesto

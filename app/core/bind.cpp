#include "core/bind.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <stdexcept>

#include "core/router.h"

namespace kesto {

Subscription Changes::listen(std::function<void()> fn) {
    const std::uint64_t id = state_->next++;
    state_->listeners.emplace(id, std::move(fn));
    std::weak_ptr<State> weak = state_;
    return Subscription([weak, id] {
        if (auto s = weak.lock()) s->listeners.erase(id);
    });
}

void Changes::notify() {
    // Hold the state and copy: a listener may close itself, others, or the owner of this object.
    auto state = state_;
    auto listeners = state->listeners;
    for (auto& [id, fn] : listeners)
        if (state->listeners.count(id)) fn();
}

namespace detail {

ViewBinding::ViewBinding(QObject* view, std::function<void()> deliver)
    : QObject(view), deliver_(std::make_shared<std::function<void()>>(std::move(deliver))) {}

void ViewBinding::mark() {
    if (scheduled_) return;
    scheduled_ = true;
    // Queued on this object: dropped when the view (and so this binding) is gone first.
    QMetaObject::invokeMethod(this, &ViewBinding::deliver, Qt::QueuedConnection);
}

void ViewBinding::deliver() {
    scheduled_ = false;
    // Held here: the callback may delete the view, and this binding with it.
    auto fn = deliver_;
    (*fn)();
}

namespace {

// The router a view follows and the callback; shared with the delivery, which may outlive the
// binding by the rest of one call (the callback may delete the view).
struct LocationTarget {
    QPointer<Router> router;
    std::function<void(const QString&)> fn;
};

// Follows one router's location changes, looking the router up again for a view that moves.
class LocationBinding : public QObject {
public:
    LocationBinding(QObject* view, QWidget* lookUpFrom, Router* router, std::function<void(const QString&)> fn)
        : QObject(view), lookUpFrom_(lookUpFrom), target_(std::make_shared<LocationTarget>()) {
        target_->fn = std::move(fn);
        delivery_ = new ViewBinding(this, [target = target_] {
            if (target->router) target->fn(target->router->location());
        });
        if (router) {
            follow(router);
            return;
        }
        lookUpFrom_->installEventFilter(this);
        lookUp();
        // Built but not placed yet: placed by the end of this turn, as a routed page is.
        if (!target_->router)
            QMetaObject::invokeMethod(this, [this] { lookUp(); }, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == lookUpFrom_ && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)) lookUp();
        return false;
    }

private:
    void lookUp() {
        Router* found = nullptr;
        try {
            found = &routerOf(lookUpFrom_);
        } catch (const std::logic_error&) {
        }
        follow(found);
    }
    void follow(Router* router) {
        if (router == target_->router.data()) return;
        QObject::disconnect(link_);
        target_->router = router;
        if (!router) return;
        link_ = connect(router, &Router::locationChanged, delivery_, [d = delivery_] { d->mark(); });
        delivery_->mark();
    }

    QWidget* lookUpFrom_;  // the view itself, when the router is looked up
    std::shared_ptr<LocationTarget> target_;
    ViewBinding* delivery_;
    QMetaObject::Connection link_;
};

}  // namespace
}  // namespace detail

QObject* bindLocation(QWidget* view, std::function<void(const QString&)> fn) {
    return new detail::LocationBinding(view, view, nullptr, std::move(fn));
}

QObject* bindLocation(QObject* view, Router& router, std::function<void(const QString&)> fn) {
    return new detail::LocationBinding(view, nullptr, &router, std::move(fn));
}

}  // namespace kesto

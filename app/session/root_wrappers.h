#pragma once

// The wrappers of the root views' chain. Those of subsystems not built yet pass their child
// through under the names the chain gives them.

#include <QPointer>
#include <QStackedLayout>
#include <QWidget>

#include "core/router.h"
#include "core/state_container.h"
#include "ui/theme.h"

namespace kesto {


// Holds one child, filling it.
class PassThroughWrapper : public QWidget {
    Q_OBJECT
public:
    explicit PassThroughWrapper(QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return child_; }

private:
    QPointer<QWidget> child_;
};

// The phone's system-bar style for the palette and brightness in force (no bars on a desktop).
class SystemBarsAnnotation : public PassThroughWrapper {
    Q_OBJECT
public:
    explicit SystemBarsAnnotation(QWidget* child, QWidget* parent = nullptr);
    void setSignedIn(bool signedIn);
    const SystemBarsStyle& style() const { return style_; }
    bool alternate() const { return alternate_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    bool signedIn_ = false;
    bool alternate_ = false;
    SystemBarsStyle style_;
};

// Opens the routes that notifications name.
class NotificationRouteOpener : public PassThroughWrapper {
    Q_OBJECT
public:
    using PassThroughWrapper::PassThroughWrapper;
};

// A wrapper without settings.
class PlainRootWrapper : public PassThroughWrapper {
    Q_OBJECT
public:
    using PassThroughWrapper::PassThroughWrapper;
};

// Who owns the app among browser tabs. Starts free, is kept for the whole run, and this desktop
// build never changes it.
enum class WebTabState { checking, free, taken };
extern const Provider<WebTabState> webTabStateProvider;

// Shows a blank page while ownership is checked, the content when free, and the
// other-tab card when another tab holds the app.
class TabGate : public QWidget {
    Q_OBJECT
public:
    explicit TabGate(QWidget* child, QWidget* parent = nullptr);
    void bind(Container& container);
    void showTabState(WebTabState state);
    QWidget* child() const { return child_; }

private:
    QPointer<QWidget> child_;
    QStackedLayout* stack_;
    QWidget* blank_;
    QWidget* otherTab_ = nullptr;
};

// A wrapper given the router's back-button dispatcher.
class BackAwareWrapper : public PassThroughWrapper {
    Q_OBJECT
public:
    BackAwareWrapper(Router* backDispatcher, QWidget* child, QWidget* parent = nullptr);
    Router* backDispatcher() const { return back_; }

private:
    QPointer<Router> back_;
};

// Lays the lock page over the app while the app lock covers it (the phone build only; the
// lock is unsupported elsewhere and the gate just passes its child through).
class AppLockGate : public BackAwareWrapper {
    Q_OBJECT
public:
    AppLockGate(Router* backDispatcher, QWidget* child, QWidget* parent = nullptr);
    ~AppLockGate() override;
    // Follows the app lock of the container; unbound, the gate never covers.
    void bindLock(Container& container);
    bool covered() const { return layer_ != nullptr; }
    QWidget* lockLayer() const { return layer_; }
    // The back action while covered: taken here, so the router underneath never sees it.
    bool handleBack();
    bool backHandlerRegistered() const { return backHandler_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setCovered(bool on);
    void setBackHandler(bool on);
    Container* container_ = nullptr;
    QWidget* layer_ = nullptr;
    bool backHandler_ = false;
};

}  // namespace kesto

#pragma once

// The phone build's lock layer: the page over the app while the lock covers it, and the named
// channel that sends the app to the background when back is pressed on the lock. The gate
// itself is AppLockGate in session/root_wrappers.h.

#include <QString>
#include <QWidget>
#include <memory>

#include "core/state_container.h"

namespace kesto {

inline const QString kSecureScreenChannelName = QStringLiteral("kesto/secure_screen");

// The phone build's side of "kesto/secure_screen"; the native side lives outside this program,
// so here a method call goes nowhere.
class SecureScreenChannel {
public:
    virtual ~SecureScreenChannel() = default;
    QString name() const { return kSecureScreenChannelName; }
    // Fire and forget: nothing waits for the answer and a failure is not reported.
    virtual void invokeMethod(const QString& method) { (void)method; }
};
extern const Provider<std::shared_ptr<SecureScreenChannel>> secureScreenChannelProvider;

// Sends "moveTaskToBack" over the channel.
void moveAppToBack(Container& container);

// The only page of the lock layer: the PIN screen while locked, else empty (the lock decision
// or a forced sign-out is still running). Neither can be popped.
class LockPage : public QWidget {
    Q_OBJECT
public:
    explicit LockPage(Container& container, QWidget* parent = nullptr);
    // The PIN screen when shown, else null.
    QWidget* pinScreen() const { return pin_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(bool locked);
    Container& container_;
    QWidget* pin_ = nullptr;
};

}  // namespace kesto

#pragma once

// What the rest of the program reads of the app lock: whether it covers the app for the
// signed-in user, and the operations of the lock screens. Only the phone build supports the
// lock; every other build is unsupported from the first read on and never covers anything.

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/async.h"
#include "core/state_container.h"

namespace kesto {

struct AppLockState {
    bool supported = false;
    std::optional<QString> userId;
    bool enabled = false;
    bool locked = false;
    bool pending = false;
    bool biometrics = false;
    bool biometricsAvailable = false;
    int failures = 0;

    // While covered the app counts as not in use.
    bool covered() const { return locked || pending; }
    bool biometricUnlockOffered() const { return enabled && biometrics && biometricsAvailable; }

    static AppLockState unsupported() { return {}; }
    static AppLockState idle() {
        AppLockState s;
        s.supported = true;
        return s;
    }
    bool operator==(const AppLockState&) const = default;
};

// The PIN hash could not be computed; nothing was counted.
class PinHashError : public std::runtime_error {
public:
    PinHashError() : std::runtime_error("PIN hash failed") {}
};

inline constexpr int kMaxPinFailures = 5;
inline constexpr int kRelockAfterSeconds = 30;
inline const QString kPinRetryLaterMessage = QStringLiteral("잠시 후 다시 시도해 주세요");
inline const QString kBiometricReason = QStringLiteral("KESTO 잠금을 풉니다");
// "PIN이 맞지 않습니다 (남은 횟수 N번)" for the failures counted so far.
QString wrongPinMessage(int failures);

// The device's fingerprint or face check.
class BiometricService {
public:
    virtual ~BiometricService() = default;
    // A check is possible and at least one biometric is enrolled.
    virtual QCoro::Task<bool> isAvailable() = 0;
    // The user passed the platform's prompt.
    virtual QCoro::Task<bool> authenticate(QString reason) = 0;
};

// This machine has no biometric prompt: never available, never passed.
class UnavailableBiometricService : public BiometricService {
public:
    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<bool> authenticate(QString reason) override;
};

extern const Provider<std::shared_ptr<BiometricService>> biometricServiceProvider;

class AppLockNotifier : public Notifier<AppLockState>, public std::enable_shared_from_this<AppLockNotifier> {
public:
    // Without a container the lock is unsupported and every operation does nothing.
    explicit AppLockNotifier(Container* container = nullptr);

    QCoro::Task<bool> verifyPin(QString pin);
    QCoro::Task<bool> unlockWithPin(QString pin);
    QCoro::Task<bool> unlockWithBiometrics();
    QCoro::Task<void> setPin(QString pin);
    QCoro::Task<void> setBiometrics(bool on);
    QCoro::Task<void> turnOff();
    QCoro::Task<void> signOutForLock(QString userId, QString message);

    // The session turned to next user (none when not signed in); lockNow when a stored
    // session was restored rather than signed in with the password.
    void onSession(std::optional<QString> nextUser, bool lockNow);
    // The session in force when the holder is built is signed in: covered until loaded.
    void startFor(QString userId);
    void detach() { container_ = nullptr; }
    // The app left the foreground (false) or came back (true): back after more than
    // kRelockAfter away, an unlocked lock locks again.
    void foregroundChanged(bool active);

private:
    QCoro::Task<void> load(QString userId, int generation, bool lockNow);
    bool forUser(const QString& userId) const { return state().userId == userId; }
    void failAndSignOut(const QString& userId, std::exception_ptr error);

    Container* container_;
    int generation_ = 0;
    std::optional<QDateTime> leftAt_;
    AsyncLock exclusive_;
};

extern const NotifierProvider<AppLockNotifier> appLockProvider;

}  // namespace kesto

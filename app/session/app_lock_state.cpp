#include "session/app_lock_state.h"

#include <QGuiApplication>
#include <QTimer>
#include <chrono>

#include "core/clock.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/platform_kind.h"
#include "session/app_lock_record.h"
#include "session/session_notifier.h"

namespace kesto {

namespace {
const QString kFiveWrongMessage = QStringLiteral("PIN을 5번 틀려 로그아웃되었습니다");
const QString kUnreadableMessage = QStringLiteral("잠금 정보를 읽지 못해 로그아웃되었습니다");
const QString kDeleteFailedLine = QStringLiteral("앱 잠금 정보를 지우지 못했습니다: ");

[[noreturn]] void throwMissingRecord() { throw StateError("잠금 정보가 없습니다"); }
}  // namespace

QString wrongPinMessage(int failures) {
    return QStringLiteral("PIN이 맞지 않습니다 (남은 횟수 %1번)").arg(std::max(0, kMaxPinFailures - failures));
}

QCoro::Task<bool> UnavailableBiometricService::isAvailable() { co_return false; }
QCoro::Task<bool> UnavailableBiometricService::authenticate(QString) { co_return false; }

const Provider<std::shared_ptr<BiometricService>> biometricServiceProvider{
    "biometricServiceProvider",
    [](Ref&) -> std::shared_ptr<BiometricService> { return std::make_shared<UnavailableBiometricService>(); }};

AppLockNotifier::AppLockNotifier(Container* container)
    : Notifier<AppLockState>(container ? AppLockState::idle() : AppLockState::unsupported()), container_(container) {}

void AppLockNotifier::onSession(std::optional<QString> nextUser, bool lockNow) {
    if (!container_) return;
    if (!nextUser) {
        ++generation_;
        setState(AppLockState::idle());
        return;
    }
    if (state().userId == nextUser) return;  // a refreshed profile does not reload the lock
    ++generation_;
    AppLockState s = AppLockState::idle();
    s.userId = nextUser;
    s.pending = lockNow;
    setState(s);
    runDetached(load(*nextUser, generation_, lockNow), QStringLiteral("앱 잠금 정보를 읽지 못했습니다"));
}

void AppLockNotifier::startFor(QString userId) {
    const int generation = ++generation_;
    AppLockState s = AppLockState::idle();
    s.userId = userId;
    s.pending = true;
    setState(s);
    // After the build step: the holder must exist before the load reads others.
    std::weak_ptr<AppLockNotifier> weak = weak_from_this();
    QTimer::singleShot(0, [weak, userId, generation] {
        if (auto l = weak.lock())
            runDetached(l->load(userId, generation, true), QStringLiteral("앱 잠금 정보를 읽지 못했습니다"));
    });
}

QCoro::Task<void> AppLockNotifier::load(QString userId, int generation, bool lockNow) {
    auto self = shared_from_this();
    if (!container_) co_return;
    std::shared_ptr<SecureStore> store = container_->read(secureStoreProvider);
    std::shared_ptr<BiometricService> bio = container_->read(biometricServiceProvider);
    std::optional<AppLockRecord> record;
    std::exception_ptr failure;
    try {
        record = co_await readLockRecord(*store, userId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (generation != generation_) co_return;
    if (failure) {
        logDebugLine(QStringLiteral("앱 잠금 정보를 읽지 못했습니다: "), describeException(failure));
        co_await signOutForLock(userId, kUnreadableMessage);
        co_return;
    }
    if (record && record->failures >= kMaxPinFailures) {
        if (lockNow) {
            co_await signOutForLock(userId, kFiveWrongMessage);
            co_return;
        }
        // A fresh sign-in proved the user: the exhausted lock goes.
        try {
            co_await deleteLockRecord(*store, userId);
        } catch (...) {
            logDebugLine(kDeleteFailedLine, describeException(std::current_exception()));
        }
        record.reset();
    }
    bool available = false;
    try {
        available = co_await withTimeout(bio->isAvailable(), std::chrono::seconds(3));
    } catch (...) {
        available = false;
    }
    if (generation != generation_) co_return;
    AppLockState s = AppLockState::idle();
    s.userId = userId;
    s.enabled = record.has_value();
    s.locked = record.has_value() && lockNow;
    s.biometrics = record ? record->biometrics : false;
    s.biometricsAvailable = available;
    s.failures = record ? record->failures : 0;
    setState(s);
}

void AppLockNotifier::foregroundChanged(bool active) {
    if (!container_) return;
    const QDateTime now = container_->read(clockProvider)->now();
    if (!active) {
        if (!leftAt_) leftAt_ = now;
        return;
    }
    const std::optional<QDateTime> left = std::exchange(leftAt_, std::nullopt);
    const AppLockState& s = state();
    if (!left || !s.userId || !s.enabled || s.covered()) return;
    if (left->secsTo(now) <= kRelockAfterSeconds) return;
    AppLockState next = s;
    next.locked = true;
    setState(next);
}

void AppLockNotifier::failAndSignOut(const QString& userId, std::exception_ptr error) {
    logDebugLine(QStringLiteral("앱 잠금 정보를 읽거나 쓰지 못했습니다: "), describeException(error));
    runDetached(signOutForLock(userId, kUnreadableMessage), QStringLiteral("잠금 로그아웃"));
}

QCoro::Task<bool> AppLockNotifier::verifyPin(QString pin) {
    auto self = shared_from_this();
    if (!container_ || !state().userId || !state().enabled) co_return false;
    const QString userId = *state().userId;
    std::shared_ptr<SecureStore> store = container_->read(secureStoreProvider);
    const PinHasher hasher = container_->read(pinHasherProvider);
    AsyncLock::Guard guard = co_await exclusive_.acquire();
    std::exception_ptr failure;
    bool result = false;
    bool signOut = false;
    try {
        std::optional<AppLockRecord> record = co_await readLockRecord(*store, userId);
        if (!forUser(userId)) co_return false;
        if (!record) throwMissingRecord();
        bool match = false;
        if (isValidPin(pin)) {
            try {
                match = co_await pinMatchesHash(hasher, pin, record->pin);
            } catch (...) {
                logDebugLine(QStringLiteral("PIN을 계산하지 못했습니다: "), describeException(std::current_exception()));
                throw PinHashError();
            }
        }
        if (!forUser(userId)) co_return false;
        AppLockRecord next = *record;
        if (match) {
            if (next.failures != 0) {
                next.failures = 0;
                co_await writeLockRecord(*store, userId, next);
            }
            if (forUser(userId)) {
                AppLockState s = state();
                s.failures = 0;
                setState(s);
            }
            result = true;
        } else {
            next.failures = record->failures + 1;
            co_await writeLockRecord(*store, userId, next);
            if (next.failures >= kMaxPinFailures) {
                signOut = true;
            } else if (forUser(userId)) {
                AppLockState s = state();
                s.failures = next.failures;
                setState(s);
            }
        }
    } catch (const PinHashError&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    guard.release();
    if (failure) {
        if (forUser(userId)) failAndSignOut(userId, failure);
        co_return false;
    }
    if (signOut) co_await signOutForLock(userId, kFiveWrongMessage);
    co_return result;
}

QCoro::Task<bool> AppLockNotifier::unlockWithPin(QString pin) {
    auto self = shared_from_this();
    if (!state().locked) co_return true;
    const std::optional<QString> userId = state().userId;
    const bool ok = co_await verifyPin(pin);
    if (!ok || state().userId != userId) co_return false;
    AppLockState s = state();
    s.locked = false;
    setState(s);
    co_return true;
}

QCoro::Task<bool> AppLockNotifier::unlockWithBiometrics() {
    auto self = shared_from_this();
    if (!state().locked) co_return true;
    if (!container_ || !state().biometricUnlockOffered() || !state().userId) co_return false;
    const QString userId = *state().userId;
    std::shared_ptr<BiometricService> bio = container_->read(biometricServiceProvider);
    std::shared_ptr<SecureStore> store = container_->read(secureStoreProvider);
    const bool passed = co_await bio->authenticate(kBiometricReason);
    if (!passed || !state().locked || !forUser(userId)) co_return false;
    std::exception_ptr failure;
    {
        AsyncLock::Guard guard = co_await exclusive_.acquire();
        try {
            std::optional<AppLockRecord> record = co_await readLockRecord(*store, userId);
            if (!record) throwMissingRecord();
            if (record->failures != 0) {
                AppLockRecord next = *record;
                next.failures = 0;
                co_await writeLockRecord(*store, userId, next);
            }
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        if (forUser(userId)) failAndSignOut(userId, failure);
        co_return false;
    }
    if (!forUser(userId)) co_return false;
    AppLockState s = state();
    s.locked = false;
    s.failures = 0;
    setState(s);
    co_return true;
}

QCoro::Task<void> AppLockNotifier::setPin(QString pin) {
    auto self = shared_from_this();
    if (!isValidPin(pin)) throw std::invalid_argument("PIN은 4~6자리 숫자입니다");
    if (!container_ || !state().supported || !state().userId) throw StateError("로그인한 직원이 없습니다");
    const QString userId = *state().userId;
    std::shared_ptr<SecureStore> store = container_->read(secureStoreProvider);
    const PinHasher hasher = container_->read(pinHasherProvider);
    AsyncLock::Guard guard = co_await exclusive_.acquire();
    PinHash hash = co_await makePinHash(hasher, pin);
    AppLockRecord record;
    record.pin = hash;
    record.biometrics = state().enabled ? state().biometrics : state().biometricsAvailable;
    record.failures = 0;
    co_await writeLockRecord(*store, userId, record);
    if (forUser(userId)) {
        AppLockState s = state();
        s.enabled = true;
        s.locked = false;
        s.biometrics = record.biometrics;
        s.failures = 0;
        setState(s);
    }
}

QCoro::Task<void> AppLockNotifier::setBiometrics(bool on) {
    auto self = shared_from_this();
    if (!container_ || !state().userId || !state().enabled) co_return;
    const QString userId = *state().userId;
    std::shared_ptr<SecureStore> store = container_->read(secureStoreProvider);
    AsyncLock::Guard guard = co_await exclusive_.acquire();
    std::optional<AppLockRecord> record = co_await readLockRecord(*store, userId);
    if (!record) co_return;
    AppLockRecord next = *record;
    next.biometrics = on;
    co_await writeLockRecord(*store, userId, next);
    if (forUser(userId)) {
        AppLockState s = state();
        s.biometrics = on;
        setState(s);
    }
}

QCoro::Task<void> AppLockNotifier::turnOff() {
    auto self = shared_from_this();
    if (!container_ || !state().userId) co_return;
    const QString userId = *state().userId;
    std::shared_ptr<SecureStore> store = container_->read(secureStoreProvider);
    AsyncLock::Guard guard = co_await exclusive_.acquire();
    co_await deleteLockRecord(*store, userId);
    if (forUser(userId)) {
        AppLockState s = state();
        s.enabled = false;
        s.locked = false;
        s.biometrics = false;
        s.failures = 0;
        setState(s);
    }
}

QCoro::Task<void> AppLockNotifier::signOutForLock(QString userId, QString message) {
    auto self = shared_from_this();
    if (!container_) co_return;
    if (forUser(userId) && !state().locked && !state().pending) {
        AppLockState s = state();
        s.pending = true;  // stays covered while the sign-out runs
        setState(s);
    }
    std::shared_ptr<SecureStore> store = container_->read(secureStoreProvider);
    SessionNotifier& session = container_->read(sessionProvider.notifier());
    std::shared_ptr<SessionNotifier> keep = session.shared_from_this();
    const bool cleared = co_await keep->logout(message);
    if (!cleared) co_return;
    try {
        co_await deleteLockRecord(*store, userId);
    } catch (...) {
        logDebugLine(kDeleteFailedLine, describeException(std::current_exception()));
    }
}

const NotifierProvider<AppLockNotifier> appLockProvider{"appLockProvider", [](Ref& ref) {
    // Only the phone build has the lock; elsewhere no record is ever read.
    if (ref.read(platformKindProvider) != PlatformKind::android) return std::make_shared<AppLockNotifier>();
    auto lock = std::make_shared<AppLockNotifier>(&ref.container());
    std::weak_ptr<AppLockNotifier> weak = lock;
    ref.onDispose([weak] {
        if (auto l = weak.lock()) l->detach();
    });
    auto userOf = [](const SessionState& s) -> std::optional<QString> {
        const auto* in = std::get_if<SessionSignedIn>(&s);
        return in ? std::optional<QString>(in->user.id) : std::nullopt;
    };
    ref.listen(sessionProvider, [weak, userOf](const SessionState* prev, const SessionState& next) {
        auto l = weak.lock();
        if (!l) return;
        // A restored session locks; one signed in with the password does not.
        const bool lockNow = !prev || std::holds_alternative<SessionRestoring>(*prev);
        l->onSession(userOf(next), lockNow);
    });
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        auto conn = QObject::connect(app, &QGuiApplication::applicationStateChanged, app, [weak](Qt::ApplicationState st) {
            if (auto l = weak.lock()) l->foregroundChanged(st == Qt::ApplicationActive);
        });
        ref.onDispose([conn] { QObject::disconnect(conn); });
    }
    const std::optional<QString> user = userOf(ref.read(sessionProvider));
    if (user) {
        lock->startFor(*user);
    }
    return lock;
}};

}  // namespace kesto

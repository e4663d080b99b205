#pragma once

// The phone build's app lock: the per-user record in the key store and PIN hashing.
// Desktop builds never reach this code; it runs when the platform is android.

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

#include "core/json.h"
#include "core/state_container.h"
#include "secure_storage/secure_store.h"

namespace kesto {

struct PinHash {
    QString alg = QStringLiteral("pbkdf2-hmac-sha256");
    std::int64_t iter = 100000;
    QByteArray salt;
    QByteArray hash;
    bool operator==(const PinHash&) const = default;
};

struct AppLockRecord {
    int v = 1;
    PinHash pin;
    bool biometrics = false;
    int failures = 0;

    Json toJson() const;
    static AppLockRecord fromJson(const Json& json);  // FormatError on any other shape
    bool operator==(const AppLockRecord&) const = default;
};

// The iteration count for new hashes and the worker the derivation runs on.
struct PinHasher {
    std::int64_t iterations = 100000;
    // Runs a self-contained computation off the event-loop thread.
    std::function<QCoro::Task<QByteArray>(std::function<QByteArray()>)> runOnWorker;
    static PinHasher standard();
};
extern const Provider<PinHasher> pinHasherProvider;

inline QString appLockKey(const QString& userId) { return QStringLiteral("appLock.") + userId; }

QCoro::Task<std::optional<AppLockRecord>> readLockRecord(SecureStore& store, QString userId);
QCoro::Task<void> writeLockRecord(SecureStore& store, QString userId, AppLockRecord record);
QCoro::Task<void> deleteLockRecord(SecureStore& store, QString userId);

bool isValidPin(const QString& pin);
// PBKDF2 with HMAC-SHA-256 on the worker; iterations or length below 1 is an argument failure.
QCoro::Task<QByteArray> derivePinKey(PinHasher hasher, QString pin, QByteArray salt, std::int64_t iterations,
                                     int length);
QCoro::Task<PinHash> makePinHash(PinHasher hasher, QString pin);
QCoro::Task<bool> pinMatchesHash(PinHasher hasher, QString pin, PinHash stored);

// Bounds on what a stored record may ask of the worker: a tampered count must not hang it,
// and a shortened hash must not shrink the check.
inline constexpr std::int64_t kMaxPinIterations = 1'000'000;
inline constexpr int kMinPinHashBytes = 16;
inline constexpr int kMaxPinHashBytes = 64;

}  // namespace kesto

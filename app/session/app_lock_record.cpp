#include "session/app_lock_record.h"

#include <QRegularExpression>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <memory>
#include <stdexcept>

#include "core/async.h"

namespace kesto {

namespace {

QByteArray fromBase64Strict(const Json& object, const char* key) {
    const QString text = json::requireString(object, key);
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw FormatError(std::string("JSON key \"") + key + "\": expected Base64");
    return *decoded;
}

QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, std::int64_t iterations, int length) {
    QByteArray out(length, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), int(iterations), EVP_sha256(), length,
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw std::runtime_error("pbkdf2 failed");
    return out;
}

bool constantTimeEqual(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

Json AppLockRecord::toJson() const {
    Json pinJson = Json::object();
    pinJson["alg"] = json::sstr(pin.alg);
    pinJson["iter"] = pin.iter;
    pinJson["salt"] = pin.salt.toBase64().toStdString();
    pinJson["hash"] = pin.hash.toBase64().toStdString();
    Json j = Json::object();
    j["v"] = 1;
    j["pin"] = pinJson;
    j["biometrics"] = biometrics;
    j["failures"] = failures;
    return j;
}

AppLockRecord AppLockRecord::fromJson(const Json& j) {
    json::requireObject(j, "app lock record");
    const Json* pin = json::field(j, "pin");
    if (!pin || !pin->is_object()) throw FormatError("app lock record: \"pin\" must be an object");
    AppLockRecord r;
    r.pin.alg = json::requireString(*pin, "alg");
    r.pin.iter = json::requireInt(*pin, "iter");
    r.pin.salt = fromBase64Strict(*pin, "salt");
    r.pin.hash = fromBase64Strict(*pin, "hash");
    r.biometrics = json::optBool(j, "biometrics").value_or(false);
    r.failures = int(json::optInt(j, "failures", 0, 5).value_or(0));
    return r;
}

namespace {
// The hasher's own thread, started on its first derivation and ended with the last copy of the
// hasher (the holder's value, and the calls still running with one).
struct PinWorker {
    std::unique_ptr<WorkerThread> thread;
    WorkerThread& get() {
        if (!thread) thread = std::make_unique<WorkerThread>();
        return *thread;
    }
};

QCoro::Task<QByteArray> runPinWork(std::shared_ptr<PinWorker> worker, std::function<QByteArray()> work) {
    // The job gets only copies: nothing of the event-loop thread is shared.
    QByteArray result = co_await worker->get().run(std::move(work));
    co_return result;
}
}  // namespace

PinHasher PinHasher::standard() {
    PinHasher h;
    auto worker = std::make_shared<PinWorker>();
    h.runOnWorker = [worker](std::function<QByteArray()> work) { return runPinWork(worker, std::move(work)); };
    return h;
}

const Provider<PinHasher> pinHasherProvider{"pinHasherProvider", [](Ref&) { return PinHasher::standard(); }};

QCoro::Task<std::optional<AppLockRecord>> readLockRecord(SecureStore& store, QString userId) {
    std::optional<QString> text = co_await withTimeout(store.read(appLockKey(userId)), std::chrono::seconds(10));
    if (!text || text->isEmpty()) co_return std::nullopt;
    std::optional<AppLockRecord> record = AppLockRecord::fromJson(json::parse(text->toUtf8()));
    co_return record;
}

QCoro::Task<void> writeLockRecord(SecureStore& store, QString userId, AppLockRecord record) {
    co_await store.write(appLockKey(userId), QString::fromUtf8(json::dump(record.toJson())));
}

QCoro::Task<void> deleteLockRecord(SecureStore& store, QString userId) { co_await store.remove(appLockKey(userId)); }

bool isValidPin(const QString& pin) {
    static const QRegularExpression rule(QStringLiteral("^[0-9]{4,6}$"));
    return rule.match(pin).hasMatch();
}

QCoro::Task<QByteArray> derivePinKey(PinHasher hasher, QString pin, QByteArray salt, std::int64_t iterations,
                                     int length) {
    if (iterations < 1 || length < 1) throw std::invalid_argument("iterations/length");
    if (iterations > std::numeric_limits<int>::max()) throw std::invalid_argument("iterations/length");
    QByteArray password = pin.toUtf8();
    auto work = [password, salt, iterations, length] { return pbkdf2(password, salt, iterations, length); };
    if (!hasher.runOnWorker) co_return work();
    QByteArray key = co_await hasher.runOnWorker(work);
    co_return key;
}

QCoro::Task<PinHash> makePinHash(PinHasher hasher, QString pin) {
    PinHash h;
    h.iter = hasher.iterations;
    h.salt.resize(16);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(h.salt.data()), 16) != 1) throw std::runtime_error("no secure random bytes");
    h.hash = co_await derivePinKey(hasher, pin, h.salt, h.iter, 32);
    co_return h;
}

QCoro::Task<bool> pinMatchesHash(PinHasher hasher, QString pin, PinHash stored) {
    if (stored.alg != QLatin1String("pbkdf2-hmac-sha256") || stored.iter <= 0 || stored.hash.isEmpty()) co_return false;
    if (stored.iter > kMaxPinIterations || stored.hash.size() < kMinPinHashBytes || stored.hash.size() > kMaxPinHashBytes)
        co_return false;
    const QByteArray derived = co_await derivePinKey(hasher, pin, stored.salt, stored.iter, int(stored.hash.size()));
    co_return constantTimeEqual(derived, stored.hash);
}

}  // namespace kesto

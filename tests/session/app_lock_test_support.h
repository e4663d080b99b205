#pragma once

// The session fixture on the phone platform, with a quick PIN hasher and a biometric service
// whose answers the test sets.

#include "core/platform_kind.h"
#include "session/app_lock_record.h"
#include "session/app_lock_state.h"
#include "session_test_support.h"

namespace kesto::test {

class FakeBiometrics : public BiometricService {
public:
    bool available = false;
    bool pass = false;
    int prompts = 0;
    QCoro::Task<bool> isAvailable() override { co_return available; }
    QCoro::Task<bool> authenticate(QString) override {
        ++prompts;
        co_return pass;
    }
};

inline PinHasher quickHasher() {
    PinHasher h = PinHasher::standard();
    h.iterations = 500;  // the real count is far higher; the logic is the same
    return h;
}

class AppLockTest : public SessionTest {
protected:
    std::vector<Override> phone(PlatformKind platform = PlatformKind::android) {
        return {platformKindProvider.overrideWithValue(platform), pinHasherProvider.overrideWithValue(quickHasher()),
                biometricServiceProvider.overrideWith([this](Ref&) -> std::shared_ptr<BiometricService> { return bio; })};
    }
    void seedRecord(const QString& pin, int failures = 0, bool biometrics = false, const QString& userId = QStringLiteral("u002")) {
        AppLockRecord r;
        r.pin = await(makePinHash(quickHasher(), pin));
        r.failures = failures;
        r.biometrics = biometrics;
        await(writeLockRecord(*store, userId, r));
    }
    std::optional<AppLockRecord> record(const QString& userId = QStringLiteral("u002")) {
        return await(readLockRecord(*store, userId));
    }
    // A stored session restored on the phone, waited until the lock has decided.
    const AppLockState& restoredOnPhone(PlatformKind platform = PlatformKind::android) {
        seedTokens();
        started(phone(platform));
        lockState();
        EXPECT_TRUE(waitUntil([this] { return !lockState().pending; }));
        return lockState();
    }
    const AppLockState& lockState() { return container->read(appLockProvider); }
    AppLockNotifier& lock() { return container->read(appLockProvider.notifier()); }

    std::shared_ptr<FakeBiometrics> bio = std::make_shared<FakeBiometrics>();
};

}  // namespace kesto::test

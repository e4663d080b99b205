// Against the session's real Secret Service (scripts/test starts an unlocked keyring).

#include <QUuid>
#include <gtest/gtest.h>

#include "secure_storage/keychain_secure_store.h"
#include "support/coro_test.h"

using namespace kesto;

TEST(KeychainSecureStore, WriteReadDeleteAndAbsent) {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus (run through scripts/test)";
    // A fresh UUID in the service name gives each run entries of its own, so the first read finds
    // nothing even if an earlier run stopped before its remove.
    KeychainSecureStore store(QStringLiteral("KESTO v2 test ") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString key = QStringLiteral("accessToken");
    EXPECT_EQ(test::await(store.read(key)), std::nullopt);
    // Hangul and a check mark show that text outside ASCII survives the round trip.
    test::await(store.write(key, QStringLiteral("값 ✓ token")));
    EXPECT_EQ(test::await(store.read(key)), QStringLiteral("값 ✓ token"));
    test::await(store.remove(key));
    EXPECT_EQ(test::await(store.read(key)), std::nullopt);
    EXPECT_NO_THROW(test::await(store.remove(key)));  // deleting a missing key is fine
}

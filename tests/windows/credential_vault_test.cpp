// The key store on the system's own credential vault and data protection (Wine runs them).

#include <QUuid>
#include <gtest/gtest.h>

#include "secure_storage/credential_secure_store.h"
#include "support/coro_test.h"

using namespace kesto;

namespace {

QString uniqueService() { return QStringLiteral("KESTO v2 test ") + QUuid::createUuid().toString(QUuid::WithoutBraces); }

}  // namespace

TEST(SystemCredentialVault, RoundTripSealedAndAbsentAfterDelete) {
    CredentialSecureStore store(systemCredentialVault(), uniqueService());
    const QString key = QStringLiteral("accessToken");
    EXPECT_EQ(test::await(store.read(key)), std::nullopt);
    test::await(store.write(key, QStringLiteral("값 ✓ token")));
    EXPECT_EQ(test::await(store.read(key)), QStringLiteral("값 ✓ token"));

    // What the vault holds is the sealed form, never the text.
    auto vault = systemCredentialVault();
    const auto raw = vault->read(store.targetFor(key));
    ASSERT_EQ(raw.status, CredentialVault::Status::Ok);
    EXPECT_FALSE(raw.bytes.contains(QStringLiteral("값 ✓ token").toUtf8()));
    EXPECT_FALSE(raw.bytes.contains("token"));

    test::await(store.remove(key));
    EXPECT_EQ(test::await(store.read(key)), std::nullopt);
    EXPECT_NO_THROW(test::await(store.remove(key)));
}

TEST(SystemCredentialVault, RefusesWhatDoesNotFitOrDoesNotUnseal) {
    CredentialSecureStore store(systemCredentialVault(), uniqueService());
    const QString key = QStringLiteral("deviceKey");
    test::await(store.write(key, QStringLiteral("old")));
    const QString tooLong(CredentialSecureStore::kMaxBlobBytes, QLatin1Char('x'));
    EXPECT_THROW(test::await(store.write(key, tooLong)), SecureStoreError);
    EXPECT_EQ(test::await(store.read(key)), QStringLiteral("old"));

    // A blob written past the store (not sealed by this user) reads as an error, not a text.
    auto vault = systemCredentialVault();
    ASSERT_EQ(vault->write(store.targetFor(key), QByteArray("plain, not sealed")).status, CredentialVault::Status::Ok);
    EXPECT_THROW(test::await(store.read(key)), SecureStoreError);
    test::await(store.remove(key));
}

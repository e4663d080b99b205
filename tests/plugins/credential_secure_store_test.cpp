// The Windows key store's rules, against a vault of our own in memory: the sealing is a
// reversible scramble whose damage and refusals the tests choose.

#include <QHash>
#include <gtest/gtest.h>

#include "secure_storage/credential_secure_store.h"
#include "support/coro_test.h"

using namespace kesto;

namespace {

struct FakeVault final : CredentialVault {
    QHash<QString, QByteArray> blobs;
    bool failWrites = false;
    bool failUnseal = false;

    static Result done(QByteArray bytes = {}) { return {Status::Ok, std::move(bytes), {}}; }
    static Result refused() { return {Status::Failed, {}, QStringLiteral("0x00000005")}; }

    Result read(const QString& target) override {
        if (!blobs.contains(target)) return {Status::NotFound, {}, QStringLiteral("0x00000490")};
        return done(blobs.value(target));
    }
    Result write(const QString& target, const QByteArray& blob) override {
        if (failWrites) return refused();
        blobs.insert(target, blob);
        return done();
    }
    Result remove(const QString& target) override {
        if (!blobs.remove(target)) return {Status::NotFound, {}, QStringLiteral("0x00000490")};
        return done();
    }
    // Sealing grows the bytes as the real one does (a header of 200 bytes) and hides them.
    Result protect(const QByteArray& plain) override {
        QByteArray sealed(200, 'H');
        for (char c : plain) sealed.append(char(c ^ 0x5a));
        return done(sealed);
    }
    Result unprotect(const QByteArray& sealed) override {
        if (failUnseal || !sealed.startsWith(QByteArray(200, 'H'))) return refused();
        QByteArray plain;
        for (char c : sealed.mid(200)) plain.append(char(c ^ 0x5a));
        return done(plain);
    }
};

struct Store {
    FakeVault* vault = new FakeVault;
    CredentialSecureStore store{std::unique_ptr<CredentialVault>(vault), QStringLiteral("KESTO v2")};
};

}  // namespace

TEST(CredentialSecureStore, RoundTripKeepsTheTextSealedUnderItsTarget) {
    Store s;
    const QString key = QStringLiteral("accessToken");
    EXPECT_EQ(test::await(s.store.read(key)), std::nullopt);
    test::await(s.store.write(key, QStringLiteral("값 ✓ token")));
    ASSERT_TRUE(s.vault->blobs.contains(QStringLiteral("KESTO v2/accessToken")));
    EXPECT_FALSE(s.vault->blobs.value(QStringLiteral("KESTO v2/accessToken")).contains("token"));
    EXPECT_EQ(test::await(s.store.read(key)), QStringLiteral("값 ✓ token"));
    test::await(s.store.write(key, QString()));   // an empty secret is a value, not an absence
    EXPECT_EQ(test::await(s.store.read(key)), QString());
    test::await(s.store.remove(key));
    EXPECT_EQ(test::await(s.store.read(key)), std::nullopt);
    EXPECT_NO_THROW(test::await(s.store.remove(key)));
}

TEST(CredentialSecureStore, RefusalsAreErrorsAndLeaveTheOldValue) {
    Store s;
    const QString key = QStringLiteral("deviceKey");
    test::await(s.store.write(key, QStringLiteral("old")));

    // Too long for one credential once sealed: refused before the vault would cut it.
    const QString tooLong(CredentialSecureStore::kMaxBlobBytes, QLatin1Char('x'));
    EXPECT_THROW(test::await(s.store.write(key, tooLong)), SecureStoreError);
    s.vault->failWrites = true;
    EXPECT_THROW(test::await(s.store.write(key, QStringLiteral("new"))), SecureStoreError);
    s.vault->failWrites = false;
    EXPECT_EQ(test::await(s.store.read(key)), QStringLiteral("old"));

    // A blob that does not unseal (another user's) or unseals to bad UTF-8 is damage, not absence.
    s.vault->failUnseal = true;
    EXPECT_THROW(test::await(s.store.read(key)), SecureStoreError);
    s.vault->failUnseal = false;
    QByteArray bad(200, 'H');
    bad.append(char(0xff ^ 0x5a));
    s.vault->blobs.insert(s.store.targetFor(key), bad);
    EXPECT_THROW(test::await(s.store.read(key)), SecureStoreError);

    EXPECT_THROW(test::await(s.store.read(QString())), SecureStoreError);
    CredentialSecureStore none(nullptr);
    EXPECT_THROW(test::await(none.read(key)), SecureStoreError);
}

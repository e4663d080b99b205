#include "secure_storage/credential_secure_store.h"

#include <QStringDecoder>

namespace kesto {

namespace {

[[noreturn]] void fail(const QString& what, const CredentialVault::Result& result) {
    throw SecureStoreError(QStringLiteral("보안 저장소 오류 (%1): %2").arg(what, result.error));
}

void checkKey(const QString& key) {
    if (key.isEmpty()) throw SecureStoreError(QStringLiteral("보안 저장소 오류: 빈 키"));
}

}  // namespace

CredentialSecureStore::CredentialSecureStore(std::unique_ptr<CredentialVault> vault, QString service)
    : vault_(std::move(vault)), service_(std::move(service)) {}

QCoro::Task<std::optional<QString>> CredentialSecureStore::read(QString key) {
    checkKey(key);
    if (!vault_) throw SecureStoreError(QStringLiteral("보안 저장소를 사용할 수 없습니다"));
    const auto stored = vault_->read(targetFor(key));
    if (stored.status == CredentialVault::Status::NotFound) co_return std::nullopt;
    if (stored.status != CredentialVault::Status::Ok) fail(QStringLiteral("read"), stored);
    // A blob that does not unseal (another user's, or damaged) is a failure, never an empty text.
    const auto plain = vault_->unprotect(stored.bytes);
    if (plain.status != CredentialVault::Status::Ok) fail(QStringLiteral("unprotect"), plain);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(plain.bytes);
    if (utf8.hasError()) throw SecureStoreError(QStringLiteral("보안 저장소 오류: 손상된 항목"));
    co_return text;
}

QCoro::Task<void> CredentialSecureStore::write(QString key, QString value) {
    checkKey(key);
    if (!vault_) throw SecureStoreError(QStringLiteral("보안 저장소를 사용할 수 없습니다"));
    const auto sealed = vault_->protect(value.toUtf8());
    if (sealed.status != CredentialVault::Status::Ok) fail(QStringLiteral("protect"), sealed);
    // Refused here rather than cut by the vault: a cut secret would read back as damage.
    if (sealed.bytes.size() > kMaxBlobBytes)
        throw SecureStoreError(QStringLiteral("보안 저장소 오류: 값이 너무 깁니다"));
    const auto written = vault_->write(targetFor(key), sealed.bytes);
    if (written.status != CredentialVault::Status::Ok) fail(QStringLiteral("write"), written);
    co_return;
}

QCoro::Task<void> CredentialSecureStore::remove(QString key) {
    checkKey(key);
    if (!vault_) throw SecureStoreError(QStringLiteral("보안 저장소를 사용할 수 없습니다"));
    const auto removed = vault_->remove(targetFor(key));
    if (removed.status == CredentialVault::Status::Failed) fail(QStringLiteral("delete"), removed);
    co_return;
}

#ifndef _WIN32
std::unique_ptr<CredentialVault> systemCredentialVault() { return nullptr; }
#endif

}  // namespace kesto

#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

#include "secure_storage/secure_store.h"
#include "secure_storage/secure_storage_export.h"

namespace kesto {

// What the Windows key store needs of the system: the user's credential vault, one blob per
// target name, and sealing bytes to the signed-in user (the data protection API). Behind an
// interface so that the store's rules run in the Linux tests against a fake.
class CredentialVault {
public:
    enum class Status { Ok, NotFound, Failed };
    struct Result {
        Status status = Status::Failed;
        QByteArray bytes;   // the blob read, or the sealed / unsealed bytes
        QString error;      // the system's error text when it failed
    };
    virtual ~CredentialVault() = default;
    virtual Result read(const QString& target) = 0;
    virtual Result write(const QString& target, const QByteArray& blob) = 0;
    virtual Result remove(const QString& target) = 0;
    virtual Result protect(const QByteArray& plain) = 0;
    virtual Result unprotect(const QByteArray& sealed) = 0;
};

// The system's vault: the Windows credential API with the data protection API. Null elsewhere.
KESTO_SECURE_STORAGE_API std::unique_ptr<CredentialVault> systemCredentialVault();

// Secret texts in the credential vault as generic credentials "<service>/<key>"; each blob
// holds the text's UTF-8 sealed to the user, never the text itself.
class KESTO_SECURE_STORAGE_API CredentialSecureStore final : public SecureStore {
public:
    // The vault's limit for one credential blob.
    static constexpr int kMaxBlobBytes = 5 * 512;

    explicit CredentialSecureStore(std::unique_ptr<CredentialVault> vault,
                                   QString service = QStringLiteral("KESTO v2"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    QString targetFor(const QString& key) const { return service_ + QLatin1Char('/') + key; }

private:
    std::unique_ptr<CredentialVault> vault_;
    QString service_;
};

}  // namespace kesto

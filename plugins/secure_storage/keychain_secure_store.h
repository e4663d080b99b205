#pragma once

#include <chrono>

#include "secure_storage/secure_store.h"
#include "secure_storage/secure_storage_export.h"

namespace kesto {

// The platform key store (Secret Service here) through QtKeychain. Every call has a time limit:
// a locked keyring may open a prompt nobody answers.
class KESTO_SECURE_STORAGE_API KeychainSecureStore final : public SecureStore {
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("KESTO v2"),
                                 std::chrono::milliseconds timeout = std::chrono::seconds(10));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString service_;
    std::chrono::milliseconds timeout_;
};

}  // namespace kesto

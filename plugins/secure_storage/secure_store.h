#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>
#include <stdexcept>

namespace kesto {

// A key store failure other than "entry not found": locked, unavailable, refused, timed out.
class SecureStoreError : public std::runtime_error {
public:
    explicit SecureStoreError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Secret texts by key. A text written is read back unchanged; a deleted key reads as absent.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    // Absent only for "entry not found"; every other failure throws SecureStoreError.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Deleting a missing key is not a failure.
    virtual QCoro::Task<void> remove(QString key) = 0;
};

}  // namespace kesto

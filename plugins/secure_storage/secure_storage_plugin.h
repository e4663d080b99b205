#pragma once

#include <QObject>

#include "engine/plugin_registrar.h"
#include "secure_storage/secure_storage_export.h"
#include <memory>

#include "secure_storage/secure_store.h"

namespace kesto::plugins {

// The secure key store: Secret Service through QtKeychain; on Windows the credential vault
// with the data protection API.
class KESTO_SECURE_STORAGE_API SecureStoragePlugin : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kName = "secure_storage";
    explicit SecureStoragePlugin(QObject* parent = nullptr);
    SecureStore& store() { return *store_; }

private:
    std::shared_ptr<SecureStore> store_;
};

KESTO_SECURE_STORAGE_API void registerSecureStoragePlugin(kesto::engine::PluginRegistrar* registrar);

}  // namespace kesto::plugins

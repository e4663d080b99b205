#pragma once

#include <QObject>

#include "engine/plugin_registrar.h"
#include <memory>

#include "secure_storage/secure_store.h"

namespace kesto::plugins {

// The secure key store: Secret Service through QtKeychain; on Windows the credential vault
// with the data protection API.
class SecureStoragePlugin : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kName = "secure_storage";
    explicit SecureStoragePlugin(QObject* parent = nullptr);
    SecureStore& store() { return *store_; }

private:
    std::shared_ptr<SecureStore> store_;
};

void registerSecureStoragePlugin(kesto::engine::PluginRegistrar* registrar);

}  // namespace kesto::plugins

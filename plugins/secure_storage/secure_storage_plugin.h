#pragma once

#include <QObject>

#include "engine/plugin_registrar.h"
#include <memory>

#include "secure_storage/keychain_secure_store.h"

namespace kesto::plugins {

// The secure key store: Secret Service through QtKeychain.
class SecureStoragePlugin : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kName = "secure_storage";
    using QObject::QObject;
    SecureStore& store() { return store_; }

private:
    KeychainSecureStore store_;
};

void registerSecureStoragePlugin(kesto::engine::PluginRegistrar* registrar);

}  // namespace kesto::plugins

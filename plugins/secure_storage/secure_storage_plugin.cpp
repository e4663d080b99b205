#include "secure_storage/secure_storage_plugin.h"
#include "engine/engine.h"
#include "secure_storage/platform_secure_store.h"

#ifdef _WIN32
#include "secure_storage/credential_secure_store.h"
#else
#include "secure_storage/keychain_secure_store.h"
#endif

namespace kesto {

std::shared_ptr<SecureStore> makePlatformSecureStore() {
#ifdef _WIN32
    return std::make_shared<CredentialSecureStore>(systemCredentialVault());
#else
    return std::make_shared<KeychainSecureStore>();
#endif
}

}  // namespace kesto

namespace kesto::plugins {

SecureStoragePlugin::SecureStoragePlugin(QObject* parent) : QObject(parent), store_(makePlatformSecureStore()) {}

void registerSecureStoragePlugin(kesto::engine::PluginRegistrar* registrar) {
    registrar->registerService(new SecureStoragePlugin(&registrar->engine()));
}

}  // namespace kesto::plugins

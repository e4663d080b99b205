#include "secure_storage/secure_storage_plugin.h"
#include "engine/engine.h"

#ifdef _WIN32
#include "secure_storage/credential_secure_store.h"
#else
#include "secure_storage/keychain_secure_store.h"
#endif

namespace kesto::plugins {

SecureStoragePlugin::SecureStoragePlugin(QObject* parent)
    : QObject(parent)
#ifdef _WIN32
    , store_(std::make_unique<CredentialSecureStore>(systemCredentialVault()))
#else
    , store_(std::make_unique<KeychainSecureStore>())
#endif
{
}

void registerSecureStoragePlugin(kesto::engine::PluginRegistrar* registrar) {
    registrar->registerService(new SecureStoragePlugin(&registrar->engine()));
}

}  // namespace kesto::plugins

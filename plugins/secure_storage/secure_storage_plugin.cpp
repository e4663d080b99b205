#include "secure_storage/secure_storage_plugin.h"
#include "engine/engine.h"


namespace kesto::plugins {

void registerSecureStoragePlugin(kesto::engine::PluginRegistrar* registrar) {
    registrar->registerService(new SecureStoragePlugin(&registrar->engine()));
}

}  // namespace kesto::plugins

#include "file_drop/file_drop_plugin.h"
#include "engine/engine.h"


namespace kesto::plugins {

void registerFileDropPlugin(kesto::engine::PluginRegistrar* registrar) {
    registrar->registerService(new FileDropPlugin(&registrar->engine()));
}

}  // namespace kesto::plugins

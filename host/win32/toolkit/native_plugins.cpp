#include "toolkit/native_plugins.h"

namespace kesto::toolkit {

namespace {

// A plug-in with no native side yet: it registers and does nothing else.
class StandInPlugin : public Plugin {};

void registerStandIn(PluginRegistrar* registrar) { registrar->addPlugin(std::make_unique<StandInPlugin>()); }

}  // namespace

const std::array<NativePlugin, 8> kNativePlugins = {{
    {"file_drop", registerStandIn},
    {"file_selector", registerStandIn},
    {"secure_storage", registerStandIn},
    {"screen_retriever", registerStandIn},
    {"share", registerStandIn},
    {"tray_icon", registerStandIn},
    {"url_launcher", registerStandIn},
    {"window_manager", registerStandIn},
}};

}  // namespace kesto::toolkit

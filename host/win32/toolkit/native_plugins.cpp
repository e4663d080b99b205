/*
 * Builds the table that ties plug-in names to registration calls of one common type. An entry's
 * call takes the host's registrar, passes the engine's registrar inside it to the plug-in library,
 * then traces the name.
 */
#include "toolkit/native_plugins.h"

#include "engine/plugin_registrar.h"
#include "file_drop/file_drop_plugin.h"
#include "file_selector/file_selector_plugin.h"
#include "screen_retriever/screen_retriever_plugin.h"
#include "secure_storage/secure_storage_plugin.h"
#include "share/share_plugin.h"
#include "test_log.h"
#include "tray_icon/tray_icon_plugin.h"
#include "url_launcher/url_launcher_plugin.h"
#include "window_manager/window_manager_plugin.h"

namespace kesto::toolkit {

namespace {

// Each plug-in library registers itself with the engine's registrar for its name.
template <void (*Register)(engine::PluginRegistrar*)>
void registerPlugin(PluginRegistrar* registrar) {
    Register(registrar->engineRegistrar());
    // Traced after Register returns, so the line means the call completed. The name comes from the
    // registrar, not from the table.
    host::testLog("plugin " + registrar->pluginName());
}

}  // namespace

using namespace kesto::plugins;

// The order here is the registration order. The size is part of the type: a ninth entry won't
// compile, while a removed one leaves a null name and call at the end unless the size changes here
// and in the header.
const std::array<NativePlugin, 8> kNativePlugins = {{
    {FileDropPlugin::kName, registerPlugin<registerFileDropPlugin>},
    {FileSelectorPlugin::kName, registerPlugin<registerFileSelectorPlugin>},
    {SecureStoragePlugin::kName, registerPlugin<registerSecureStoragePlugin>},
    {ScreenRetrieverPlugin::kName, registerPlugin<registerScreenRetrieverPlugin>},
    {SharePlugin::kName, registerPlugin<registerSharePlugin>},
    {TrayIconPlugin::kName, registerPlugin<registerTrayIconPlugin>},
    {UrlLauncherPlugin::kName, registerPlugin<registerUrlLauncherPlugin>},
    {WindowManagerPlugin::kName, registerPlugin<registerWindowManagerPlugin>},
}};

}  // namespace kesto::toolkit

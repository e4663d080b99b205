#pragma once

// The eight native plug-ins, in the order the host registers them. Each entry pairs the
// plug-in's name with its registration call; the Windows stand-ins only record that they
// registered (a full Windows build links the real plug-in libraries here).

#include <array>

#include "toolkit/engine.h"

namespace kesto::toolkit {

struct NativePlugin {
    const char* name;
    void (*registerWithRegistrar)(PluginRegistrar* registrar);
};

extern const std::array<NativePlugin, 8> kNativePlugins;

}  // namespace kesto::toolkit

#pragma once

#include <QtGlobal>

// What the window manager plug-in library gives out (imported by every other module; see
// engine/engine_export.h).
#if defined(kesto_plugin_window_manager_EXPORTS)
#define KESTO_WINDOW_MANAGER_API Q_DECL_EXPORT
#else
#define KESTO_WINDOW_MANAGER_API Q_DECL_IMPORT
#endif

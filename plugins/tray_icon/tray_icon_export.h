#pragma once

#include <QtGlobal>

// What the tray icon plug-in library gives out (imported by every other module; see
// engine/engine_export.h).
#if defined(kesto_plugin_tray_icon_EXPORTS)
#define KESTO_TRAY_ICON_API Q_DECL_EXPORT
#else
#define KESTO_TRAY_ICON_API Q_DECL_IMPORT
#endif

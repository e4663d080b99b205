#pragma once

#include <QtGlobal>

// What the url launcher plug-in library gives out (imported by every other module; see
// engine/engine_export.h).
#if defined(kesto_plugin_url_launcher_EXPORTS)
#define KESTO_URL_LAUNCHER_API Q_DECL_EXPORT
#else
#define KESTO_URL_LAUNCHER_API Q_DECL_IMPORT
#endif

#pragma once

#include <QtGlobal>

// What the share plug-in library gives out (imported by every other module; see
// engine/engine_export.h).
#if defined(kesto_plugin_share_EXPORTS)
#define KESTO_SHARE_API Q_DECL_EXPORT
#else
#define KESTO_SHARE_API Q_DECL_IMPORT
#endif

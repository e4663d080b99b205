#pragma once

#include <QtGlobal>

// What the secure storage plug-in library gives out (imported by every other module; see
// engine/engine_export.h).
#if defined(kesto_plugin_secure_storage_EXPORTS)
#define KESTO_SECURE_STORAGE_API Q_DECL_EXPORT
#else
#define KESTO_SECURE_STORAGE_API Q_DECL_IMPORT
#endif

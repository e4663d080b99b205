#pragma once

#include <QtGlobal>

// What the file drop plug-in library gives out (imported by every other module; see
// engine/engine_export.h).
#if defined(kesto_plugin_file_drop_EXPORTS)
#define KESTO_FILE_DROP_API Q_DECL_EXPORT
#else
#define KESTO_FILE_DROP_API Q_DECL_IMPORT
#endif

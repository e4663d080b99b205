#pragma once

#include <QtGlobal>

// What the screen retriever plug-in library gives out (imported by every other module; see
// engine/engine_export.h).
#if defined(kesto_plugin_screen_retriever_EXPORTS)
#define KESTO_SCREEN_RETRIEVER_API Q_DECL_EXPORT
#else
#define KESTO_SCREEN_RETRIEVER_API Q_DECL_IMPORT
#endif

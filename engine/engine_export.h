#pragma once

#include <QtGlobal>

// The engine's classes as the engine library gives them out. On Windows the other modules
// must import them: a member function's address taken through the import table is the
// library's own, which signal connections by member pointer depend on.
#if defined(kesto_engine_EXPORTS)
#define KESTO_ENGINE_API Q_DECL_EXPORT
#else
#define KESTO_ENGINE_API Q_DECL_IMPORT
#endif

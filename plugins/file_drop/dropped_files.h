#pragma once

// Dropped files as paths the system writes them: from Qt's URLs everywhere, and on Windows from
// the shell's drop handle (WM_DROPFILES) of a window that accepts files.

#include <QList>
#include <QStringList>
#include <QUrl>
#include <cstdint>

#include "file_drop/file_drop_export.h"

namespace kesto::plugins {

class FileDropPlugin;

// The local files among `urls`, in their order, with the system's separators; others are left out.
KESTO_FILE_DROP_API QStringList localPathsOf(const QList<QUrl>& urls);

#ifdef _WIN32
// The paths of a shell drop in the drop's order, each read whole (longer than 260 characters
// too). The handle stays the caller's.
KESTO_FILE_DROP_API QStringList droppedFilePaths(std::uintptr_t drop);
// Reads the drop, finishes it (also when reading failed) and hands a list that is not empty to
// the plug-in's listeners on the next turn, after the window procedure has returned.
KESTO_FILE_DROP_API void deliverShellDrop(FileDropPlugin& plugin, std::uintptr_t drop);
#endif

}  // namespace kesto::plugins

#pragma once

// Starting another program on Windows: the command line written so the program reads back
// exactly the arguments it was given, and the program started by its full path, no shell.

#include <QString>
#include <QStringList>

namespace kesto {

// One argument as the C runtime's splitting reads it back; a leading switch such as "/select,"
// stays outside the quotes, as Explorer reads its switches.
QString windowsCommandLineArgument(const QString& argument);
// The program's name quoted whole (a Windows path holds no quote), then each argument.
QString windowsCommandLine(const QString& program, const QStringList& arguments);

#ifdef _WIN32
// CreateProcessW with the program's full path (the search path is never consulted), its own
// folder as the working folder, no handle inherited; does not wait. False with the system's
// error in `error` when it did not start.
bool startWindowsProcess(const QString& program, const QStringList& arguments, QString* error = nullptr);
#endif

}  // namespace kesto

// Opening and revealing files on Windows: the shell's open verb, and Explorer from the Windows
// folder. The two system calls are declared here as the system documents them.
#include "files/file_opener.h"

#include <QDir>
#include <QRegularExpression>

#include <windows.h>

#include "core/known_folders.h"

namespace {

extern "C" {
__declspec(dllimport) HINSTANCE WINAPI ShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                                                     LPCWSTR directory, INT show);
}

// The system's splitting rule: backslashes count only before a quotation mark.
QString quoted(const QString& text) {
    QString out = QStringLiteral("\"");
    int backslashes = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"')) out += QString(backslashes * 2 + 1, QLatin1Char('\\'));
        else out += QString(backslashes, QLatin1Char('\\'));
        backslashes = 0;
        out += c;
    }
    out += QString(backslashes * 2, QLatin1Char('\\'));
    out += QLatin1Char('"');
    return out;
}

}  // namespace

namespace kesto {

QString windowsCommandLineArgument(const QString& argument) {
    // "/select,C:\a b\c.txt" is written /select,"C:\a b\c.txt": one argument for the system's
    // splitting, and the form Explorer takes its switch in.
    static const QRegularExpression switchPrefix(QStringLiteral("^/[A-Za-z]+,"));
    const QRegularExpressionMatch m = switchPrefix.match(argument);
    if (m.hasMatch()) return m.captured(0) + quoted(argument.mid(m.capturedLength()));
    return quoted(argument);
}

bool startWindowsProcess(const QString& program, const QStringList& arguments) {
    QString line = quoted(QDir::toNativeSeparators(program));
    for (const QString& a : arguments) line += QLatin1Char(' ') + windowsCommandLineArgument(a);
    std::wstring application = QDir::toNativeSeparators(program).toStdWString();
    std::wstring commandLine = line.toStdWString();   // the call may write into it
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The program by its full path: the search path is never consulted.
    if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool DesktopFileOpener::open(const QString& path) {
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    // The document itself, with no parameters: no command interpreter reads the name.
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

QCoro::Task<void> DesktopFileOpener::reveal(QString path) {
    const QString explorer = windowsSystemPath(QStringLiteral("explorer.exe"));
    if (!start_(explorer, {QStringLiteral("/select,") + QDir::toNativeSeparators(path)}))
        throw std::runtime_error("Explorer did not start");
    co_return;
}

}  // namespace kesto

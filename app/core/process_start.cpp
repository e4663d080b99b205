#include "core/process_start.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#ifdef _WIN32
#include <windows.h>
#endif

namespace kesto {

namespace {

// Backslashes count only before a quotation mark: there they are doubled and the quote escaped.
QString quoted(const QString& text) {
    static const QString special = QStringLiteral(" \t\n\v\"");
    bool plain = !text.isEmpty();
    for (const QChar c : text) plain = plain && !special.contains(c);
    if (plain) return text;
    QString out = QStringLiteral("\"");
    qsizetype backslashes = 0;
    for (const QChar c : text) {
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

QString windowsCommandLineArgument(const QString& argument) {
    // "/select,C:\a b\c.txt" is written /select,"C:\a b\c.txt": still one argument for the C
    // runtime, and the form Explorer takes its switch in.
    static const QRegularExpression switchPrefix(QStringLiteral("^/[A-Za-z]+,"));
    const QRegularExpressionMatch m = switchPrefix.match(argument);
    if (m.hasMatch() && m.capturedLength() < argument.size())
        return m.captured(0) + quoted(argument.mid(m.capturedLength()));
    return quoted(argument);
}

QString windowsCommandLine(const QString& program, const QStringList& arguments) {
    QString line = QLatin1Char('"') + program + QLatin1Char('"');
    for (const QString& argument : arguments) line += QLatin1Char(' ') + windowsCommandLineArgument(argument);
    return line;
}

#ifdef _WIN32
bool startWindowsProcess(const QString& program, const QStringList& arguments, QString* error) {
    const QString native = QDir::toNativeSeparators(QFileInfo(program).absoluteFilePath());
    const std::wstring application = native.toStdWString();
    std::wstring commandLine = windowsCommandLine(native, arguments).toStdWString();  // the call may write into it
    const std::wstring folder = QDir::toNativeSeparators(QFileInfo(native).path()).toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                          CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_PROCESS_GROUP, nullptr, folder.c_str(), &startup, &started)) {
        if (error) *error = QStringLiteral("Windows error %1").arg(::GetLastError());
        return false;
    }
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    return true;
}
#endif

}  // namespace kesto

// Start with the desktop session on Windows: the per-user Run value, written and read with the
// registry calls themselves (no reg.exe: no second command line to quote, no output to parse).
#include "platform/autostart.h"

#include <QDir>

#include <windows.h>

#include "core/errors.h"
#include "core/log.h"
#include "core/process_start.h"

namespace kesto {

namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kRunValue = L"KESTO v2";
constexpr const wchar_t* kInstallerKey = L"Software\\KESTO v2";
constexpr const wchar_t* kInstallerValue = L"InstallerAutostart";

QString statusText(LSTATUS status) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, DWORD(status), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const QString message = n && text ? QString::fromWCharArray(text, int(n)).trimmed() : QString();
    if (text) LocalFree(text);
    return QStringLiteral("%1 %2").arg(long(status)).arg(message).trimmed();
}

// The Run value's text; none when it is absent or not a string.
std::optional<QString> readRunValue() {
    for (int attempt = 0; attempt < 3; ++attempt) {  // it may grow between the two calls
        DWORD size = 0;
        LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kRunKey, kRunValue, RRF_RT_REG_SZ, nullptr, nullptr, &size);
        if (status != ERROR_SUCCESS) return std::nullopt;
        std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
        size = DWORD(data.size() * sizeof(wchar_t));
        status = RegGetValueW(HKEY_CURRENT_USER, kRunKey, kRunValue, RRF_RT_REG_SZ, nullptr, data.data(), &size);
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) return std::nullopt;
        return QString::fromWCharArray(data.c_str());  // the call ends the text with a zero
    }
    return std::nullopt;
}

}  // namespace

AutostartService::AutostartService(QString executablePath) : executablePath_(std::move(executablePath)) {}

QString AutostartService::commandLine() const {
    return windowsCommandLine(QDir::toNativeSeparators(executablePath_), {QStringLiteral("--minimized")});
}

QCoro::Task<bool> AutostartService::isRegistered() const {
    const std::optional<QString> data = readRunValue();
    // Blanks around the data aside, as the value reads in the registry editor.
    co_return data && data->trimmed().toLower() == commandLine().toLower();
}

QCoro::Task<void> AutostartService::setEnabled(bool enabled) {
    LSTATUS status;
    if (enabled) {
        HKEY key = nullptr;
        status = RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
        if (status == ERROR_SUCCESS) {
            const std::wstring data = commandLine().toStdWString();
            status = RegSetValueExW(key, kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                    DWORD((data.size() + 1) * sizeof(wchar_t)));
            RegCloseKey(key);
        }
    } else {
        status = RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kRunValue);
    }
    if (status == ERROR_SUCCESS) co_return;
    // Removing a value that is not there (or no longer ours) is done.
    if (!enabled && !co_await isRegistered()) co_return;
    logDebugLine(QStringLiteral("시작 프로그램 항목을 바꾸지 못했습니다: "), statusText(status));
    throw StateError(kAutostartFailed.toStdString());
}

QCoro::Task<std::optional<bool>> AutostartService::readInstallerAutostartChoice() {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, kInstallerKey, kInstallerValue, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        co_return std::nullopt;
    const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, kInstallerKey, kInstallerValue);
    if (status != ERROR_SUCCESS) {
        logError(QStringLiteral("설치 때 고른 시작 프로그램 값을 지우지 못했습니다"),
                 QStringLiteral("RegDeleteKeyValue ") + statusText(status));
        co_return std::nullopt;
    }
    co_return value != 0;
}

}  // namespace kesto

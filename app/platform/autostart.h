#pragma once

// Start with the desktop session, hidden in the tray. On Linux the entry is the XDG autostart
// file "kesto_v2.desktop" in $XDG_CONFIG_HOME/autostart; a package may leave the user's choice
// beside it ("kesto_v2.installer-choice"), applied once at the next start. On Windows
// (autostart_win.cpp) it is the per-user Run value "KESTO v2", and the installer's choice the
// DWORD "InstallerAutostart" under HKCU\Software\KESTO v2.

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "core/async_value.h"
#include "core/preferences.h"
#include "core/state_container.h"

namespace kesto {

inline const QString kAutostartInitializedKey = QStringLiteral("autostartInitialized");
inline const QString kAutostartEnabledKey = QStringLiteral("autostartEnabled");
inline const QString kAutostartFailed = QStringLiteral("시작 프로그램 설정에 실패했습니다");

class AutostartService {
public:
#ifdef _WIN32
    explicit AutostartService(QString executablePath);
#else
    // `configHome` empty: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
    explicit AutostartService(QString executablePath, QString configHome = {});
#endif
    virtual ~AutostartService() = default;

    const QString& executablePath() const { return executablePath_; }
    // The quoted path and "--minimized". On Linux escaped as a desktop entry's Exec wants it
    // inside quotes (", `, $ and \ behind a backslash, % doubled); on Windows the native path as
    // `windowsCommandLine` writes it.
    QString commandLine() const;
#ifndef _WIN32
    QString entryPath() const;
    QString installerChoicePath() const;
#endif

    // The entry is there, not hidden, and its Exec is the command line (letter case aside).
    virtual QCoro::Task<bool> isRegistered() const;
    // Writes or removes the entry; removing an absent one succeeds. Fails with kAutostartFailed.
    virtual QCoro::Task<void> setEnabled(bool enabled);
    // The package's choice, only once its file is removed (so it cannot override the user's later
    // choice at every start); none without one.
    virtual QCoro::Task<std::optional<bool>> readInstallerAutostartChoice();

private:
    QString executablePath_;
#ifndef _WIN32
    QString folder() const;
    QString configHome_;
#endif
};

// The running executable's, symbolic links followed.
std::shared_ptr<AutostartService> makeAutostartService();
extern const Provider<std::shared_ptr<AutostartService>> autostartProvider;

// Reconciles the entry with the stored choice before the desktop shell starts; never fails.
QCoro::Task<void> syncAutostartOnStart(std::shared_ptr<Preferences> prefs, AutostartService& service);

// The settings switch: whether the entry is registered as expected; `set` writes it, stores the
// choice and reads the entry again. A failure goes to the caller.
class AutostartToggle : public Notifier<AsyncValue<bool>>, public std::enable_shared_from_this<AutostartToggle> {
public:
    AutostartToggle(std::shared_ptr<AutostartService> service, std::shared_ptr<Preferences> prefs);
    QCoro::Task<void> set(bool enabled);
    QCoro::Task<void> reload();

private:
    std::shared_ptr<AutostartService> service_;
    std::shared_ptr<Preferences> prefs_;
};
extern const NotifierProvider<AutostartToggle> autostartToggleProvider;

}  // namespace kesto

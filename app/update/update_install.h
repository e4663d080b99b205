#pragma once

// The prepared update in the preferences and the start of its installer: the record is written
// only for a file that passed its digest check, and read back only into paths of the updater's
// own folders; the installer starts only after its digest is checked again through a handle
// that keeps writers out until the start has returned, with fixed arguments and no shell.

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "core/state_container.h"
#include "update/prepared_update.h"
#include "update/update_notice.h"

namespace kesto {

class Preferences;
class UpdateDownloadJob;

enum class InstallerRelaunchMode { none, normal, minimized };
// "none", "normal" or "minimized", as the installer's relaunch switch takes it.
QString installerRelaunchModeName(InstallerRelaunchMode mode);

// The unattended installer's switches: the four of every install, then the relaunch switch.
QStringList installerSwitches();
QStringList unattendedInstallerArguments(InstallerRelaunchMode mode);

// Starts a program detached with these arguments, no shell between; completes once it started
// and throws when it could not start.
using ProcessStarter = std::function<QCoro::Task<void>(QString program, QStringList arguments)>;
extern const Provider<ProcessStarter> processStarterProvider;
// The platform's form: on Unix QProcess::startDetached, the program made executable for its
// owner first; on Windows startWindowsProcess (core/process_start.h).
QCoro::Task<void> startDetachedProcess(QString program, QStringList arguments);

// Writes the record of a job that has a file and a digest; errors are logged, never raised.
void storePreparedUpdate(Preferences& preferences, const UpdateDownloadJob& job);
std::optional<PreparedUpdate> readPreparedUpdate(const Preferences& preferences);
void clearPreparedUpdate(Preferences& preferences);
// Clears the record, then deletes its file and emptied folder when the path is the updater's
// own; never through a linked folder.
void dropPreparedUpdate(Preferences& preferences, const PreparedUpdate& record, const std::optional<QString>& tempFolder);
UpdateNotice noticeFromRecord(const PreparedUpdate& record, const QString& runningVersion);

// Gets the verified installer's path and starts it; completes once it has started.
using InstallerLaunch = std::function<QCoro::Task<void>(QString path)>;
// The job's file checked again and launched; a file that fails is deleted (corrupt). An error
// of the launch passes through.
QCoro::Task<bool> launchVerified(std::shared_ptr<UpdateDownloadJob> job, InstallerLaunch launch);
// Opens the file for reading with writers kept out and a lock taken without waiting, hashes it
// through that handle, and launches it while the handle stays open; false when it is missing
// or differs from `expected`.
QCoro::Task<bool> launchIfIntact(InstallerLaunch launch, QString path, QString expected);
// Marks the stored record of this path attempted, then starts the installer unattended.
QCoro::Task<void> startWindowsInstaller(std::shared_ptr<Preferences> preferences, ProcessStarter starter,
                                        InstallerRelaunchMode mode, QString path);

}  // namespace kesto

/*
 * Starts an installer only after checking its bytes, and looks after the stored record of a
 * prepared update. launchVerified() passes a job's path and digest to launchIfIntact(), which
 * locks the file, hashes it through that same handle and launches it while the lock is held.
 * startWindowsInstaller() marks a matching record as attempted before it calls the process
 * starter. The record functions turn a finished job into a stored record, read it back as a
 * notice, and drop it together with its file.
 */
#include "update/update_install.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <stdexcept>

#include "core/async.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/preferences.h"
#include "core/process_start.h"
#include "update/update_download.h"

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#endif

namespace kesto {

namespace {

const QString kRecordContext = QStringLiteral("받아 둔 업데이트 기록");
const QString kCheckFailed = QStringLiteral("설치 파일을 확인하지 못했습니다: ");
constexpr qint64 kHashChunk = 1024 * 1024;

std::runtime_error failure(const QString& text) { return std::runtime_error(text.toStdString()); }

#ifdef Q_OS_WIN
using NativeHandle = HANDLE;
// Each platform branch defines the same names (NativeHandle, kNoHandle, openLocked, closeLocked,
// readSome), and the code after the #endif relies on these alone.
const NativeHandle kNoHandle = INVALID_HANDLE_VALUE;

// Call it straight after the failing call, since a later Windows call may replace the thread's
// error code.
QString lastErrorText() { return QStringLiteral("Windows error %1").arg(::GetLastError()); }

// Read access shared with readers only: nobody may write, rename or delete the file meanwhile.
NativeHandle openLocked(const QString& path) {
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    // OPEN_REPARSE_POINT opens a link itself instead of its target, so the attribute test below
    // can see and refuse it. The open also fails while another process has the file open for
    // writing.
    HANDLE h = ::CreateFileW(native.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw failure(lastErrorText() + QStringLiteral(": ") + path);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        ::CloseHandle(h);
        throw failure(QStringLiteral("not a plain file: ") + path);
    }
    return h;
}

void closeLocked(NativeHandle h) { ::CloseHandle(h); }

qint64 readSome(NativeHandle h, char* buffer, qint64 size) {
    DWORD n = 0;
    // The size must fit a DWORD; hashHandle() asks for 1 MiB. At the end of the file the call
    // succeeds with n at 0.
    if (!::ReadFile(h, buffer, DWORD(size), &n, nullptr)) throw failure(lastErrorText());
    return qint64(n);
}
#else
using NativeHandle = int;
// 0 is a valid descriptor, so the "none" value has to be negative.
const NativeHandle kNoHandle = -1;

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// The lock is advisory here; the download folder, open to its owner alone, keeps others out.
NativeHandle openLocked(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // O_NOFOLLOW fails when the last part of the path is a link, and O_CLOEXEC keeps the
    // descriptor out of the installer's process.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) throw failure(errnoText() + QStringLiteral(": ") + path);
    struct stat info {};
    // Asks the open descriptor, not the path, so the answer concerns the very file that gets
    // hashed. A folder can be opened read-only too and is refused here.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw failure(QStringLiteral("not a plain file: ") + path);
    }
    // LOCK_NB turns a lock held elsewhere into an immediate error instead of a wait.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Taken before close(), which may change errno.
        const QString why = errnoText();
        ::close(fd);
        throw failure(why + QStringLiteral(": ") + path);
    }
    return fd;
}

void closeLocked(NativeHandle fd) {
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

qint64 readSome(NativeHandle fd, char* buffer, qint64 size) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, std::size_t(size));
        if (n >= 0) return qint64(n);
        // EINTR means a signal came before any byte was read, so the read is simply repeated.
        if (errno != EINTR) throw failure(errnoText());
    }
}
#endif

// Reads from the handle's current position to the end, so the handle must be freshly opened and
// can be hashed once. The result is lower-case hex, like that of sha256OfFile().
QString hashHandle(NativeHandle h) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray buffer(kHashChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = readSome(h, buffer.data(), buffer.size());
        if (n == 0) break;
        hash.addData(QByteArrayView(buffer.constData(), n));
    }
    return QString::fromLatin1(hash.result().toHex());
}

// Unlocks and closes on every way out, errors ignored.
struct LockedFile {
    // Stays at this value when openLocked() throws, and the destructor then has nothing to close.
    NativeHandle handle = kNoHandle;
    ~LockedFile() {
        if (handle != kNoHandle) closeLocked(handle);
    }
};

bool isLinkedFolder(const QString& folder) {
    const QFileInfo info(folder);
    // A Windows junction is not a symbolic link to Qt, so it is asked for separately.
    return info.isSymLink() || info.isJunction();
}

}  // namespace

QString installerRelaunchModeName(InstallerRelaunchMode mode) {
    switch (mode) {
    case InstallerRelaunchMode::none: return QStringLiteral("none");
    case InstallerRelaunchMode::normal: return QStringLiteral("normal");
    case InstallerRelaunchMode::minimized: return QStringLiteral("minimized");
    }
    return QStringLiteral("none");
}

QStringList installerSwitches() {
    return {QStringLiteral("/SILENT"), QStringLiteral("/SUPPRESSMSGBOXES"), QStringLiteral("/NORESTART"),
            QStringLiteral("/CLOSEAPPLICATIONS")};
}

QStringList unattendedInstallerArguments(InstallerRelaunchMode mode) {
    QStringList arguments = installerSwitches();
    // The + binds tighter than the <<, so one argument is appended, for example
    // "/KESTORELAUNCH=minimized".
    arguments << QStringLiteral("/KESTORELAUNCH=") + installerRelaunchModeName(mode);
    return arguments;
}

QCoro::Task<void> startDetachedProcess(QString program, QStringList arguments) {
#ifdef Q_OS_WIN
    // The installer file stays locked by this process until the start has returned.
    QString error;
    if (!startWindowsProcess(program, arguments, &error)) throw failure(error + QStringLiteral(": ") + program);
#else
    QFile file(program);
    // A freshly downloaded file has no execute bit. The owner's is added to the permissions it
    // already has, and without it the start would fail.
    if (!file.setPermissions(file.permissions() | QFileDevice::ExeOwner))
        throw failure(file.errorString() + QStringLiteral(": ") + program);
    // The program itself, never a shell: no argument is read as a command.
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(QFileInfo(program).path());
    if (!process.startDetached()) throw failure(QStringLiteral("cannot start ") + program);
#endif
    // Nothing above waits; the coroutine form fits ProcessStarter, and a throw reaches whoever
    // awaits the task.
    co_return;
}

const Provider<ProcessStarter> processStarterProvider{"processStarterProvider", [](Ref&) -> ProcessStarter {
                                                          return [](QString program, QStringList arguments) {
                                                              return startDetachedProcess(std::move(program), std::move(arguments));
                                                          };
                                                      }};

void storePreparedUpdate(Preferences& preferences, const UpdateDownloadJob& job) {
    try {
        const UpdateManifest& manifest = job.notice().manifest;
        // An unfinished job or a notice without a digest stores nothing, and a record already
        // stored stays as it is.
        if (!job.path() || !manifest.sha256) return;
        PreparedUpdate record;
        record.platform = job.notice().platform;
        record.version = manifest.version;
        record.sha256 = *manifest.sha256;
        // The encoded form is plain text that noticeFromRecord() can parse back into the URL.
        record.url = job.notice().fileUri.toString(QUrl::FullyEncoded);
        record.path = *job.path();
        record.size = manifest.size;
        if (!preferences.setString(kPreparedUpdateKey, QString::fromUtf8(record.toJson())))
            throw failure(QStringLiteral("the preferences could not be written"));
    } catch (...) {
        // Logged, not thrown: the job still has its file, and only the record for later is lost.
        logError(kRecordContext, std::current_exception());
    }
}

std::optional<PreparedUpdate> readPreparedUpdate(const Preferences& preferences) {
    try {
        const auto text = preferences.getString(kPreparedUpdateKey);
        if (!text) return std::nullopt;
        return PreparedUpdate::fromJson(text->toUtf8());
    } catch (...) {
        // A damaged record reads as no record at all.
        return std::nullopt;
    }
}

void clearPreparedUpdate(Preferences& preferences) {
    try {
        preferences.remove(kPreparedUpdateKey);
    } catch (...) {
    }
}

void dropPreparedUpdate(Preferences& preferences, const PreparedUpdate& record, const std::optional<QString>& tempFolder) {
    // The record goes first and in every case, even when a check below leaves the file in place.
    clearPreparedUpdate(preferences);
    try {
        // Without a temporary folder, or with a path that isOwnUpdatePath() rejects, nothing on
        // disk is touched.
        if (!tempFolder || !isOwnUpdatePath(record, *tempFolder)) return;
        const QString folder = QFileInfo(record.path).path();
        // A planted link must not lead the deletion out of the temporary folder.
        if (isLinkedFolder(folder)) return;
        const QFileInfo file(record.path);
        if (file.isSymLink() || file.isFile()) QFile::remove(record.path);
        const QFileInfo info(folder);
        // Other content, hidden files included, keeps the folder in place.
        if (info.isDir() && QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty())
            QDir().rmdir(folder);
    } catch (...) {
    }
}

UpdateNotice noticeFromRecord(const PreparedUpdate& record, const QString& runningVersion) {
    UpdateNotice notice;
    notice.platform = record.platform;
    // The version running now, passed in by the caller, since the record holds only the new one.
    notice.currentVersion = runningVersion;
    notice.manifest.version = record.version;
    notice.manifest.url = record.url;
    notice.manifest.sha256 = record.sha256;
    notice.manifest.size = record.size;
    notice.fileUri = QUrl(record.url);
    return notice;
}

QCoro::Task<bool> launchVerified(std::shared_ptr<UpdateDownloadJob> job, InstallerLaunch launch) {
    // Copies, because the job may change while the check is awaited.
    const std::optional<QString> path = job->path();
    const std::optional<QString> expected = job->notice().manifest.sha256;
    // A missing digest refuses the launch here, whereas verifyFile() answers true for it.
    if (!path || !expected) co_return false;
    const bool ok = co_await launchIfIntact(std::move(launch), *path, *expected);
    // False also covers a file that is missing or could not be locked, so those are marked corrupt
    // too. An error thrown by the launch skips this line and leaves the file.
    if (!ok) job->markCorrupt(*path);
    co_return ok;
}

QCoro::Task<bool> launchIfIntact(InstallerLaunch launch, QString path, QString expected) {
    if (!fileIsPresent(path)) co_return false;
    // Declared outside the try block so that the lock lasts past it, until the launch has
    // finished.
    LockedFile locked;
    try {
        locked.handle = openLocked(path);
        const NativeHandle handle = locked.handle;
        std::function<QString()> hash = [handle] { return hashHandle(handle); };
        WorkerThread worker;
        // Hashing through the locked handle ties the digest to the file that stays locked;
        // reopening the path could reach another one.
        const QString digest = co_await worker.run(std::move(hash));
        if (digest != expected) co_return false;
    } catch (...) {
        logDebugLine(kCheckFailed, describeException(std::current_exception()));
        co_return false;
    }
    // Still open and locked while the installer starts; an error of the start passes on.
    co_await launch(path);
    co_return true;
}

QCoro::Task<void> startWindowsInstaller(std::shared_ptr<Preferences> preferences, ProcessStarter starter,
                                        InstallerRelaunchMode mode, QString path) {
    if (const auto record = readPreparedUpdate(*preferences); record && isSameFilePath(record->path, path)) {
        // Written before the start, because the installer is told to close applications and this
        // process may not get to write afterwards. If the write fails, the installer is not
        // started. Without a record for this path it starts unmarked.
        if (!preferences->setString(kPreparedUpdateKey, QString::fromUtf8(record->withAttempted().toJson())))
            throw failure(QStringLiteral("the preferences could not be written"));
    }
    co_await starter(path, unattendedInstallerArguments(mode));
}

}  // namespace kesto

#pragma once

// The prepared update: an installer that passed its digest check, kept for a later install as
// the record "preparedUpdate" in the preferences, and the checks that tie a record to a file of
// the updater's own. Pure data and path rules (no network, no preferences, no coroutine code),
// so the fuzz build compiles it as it is. Start-up removes the record: it lives within one run.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace kesto {

inline const QString kPreparedUpdateKey = QStringLiteral("preparedUpdate");
// Every download folder is made in the temporary folder under this prefix.
inline const QString kUpdateFolderPrefix = QStringLiteral("kesto-v2-update-");

struct PreparedUpdate {
    QString platform;  // "windows" or "android"
    QString version;
    QString sha256;  // 64 lower-case hex digits
    QString url;     // the resolved download address
    QString path;    // absolute path of the installer
    std::optional<std::int64_t> size;
    bool attempted = false;  // the installer was started for this record

    PreparedUpdate withAttempted() const;
    // Compact JSON with the keys in a fixed order; "size" left out when unknown.
    QByteArray toJson() const;
    // None for anything but an object with text "platform", "version", "sha256", "url" and
    // "path", an integer (or absent, or null) "size" and a truth value (or absent, or null)
    // "attempted".
    static std::optional<PreparedUpdate> fromJson(const QByteArray& text);
    bool operator==(const PreparedUpdate&) const = default;
};

// The same file or folder under the platform's rules (case-insensitive on Windows).
bool isSameFilePath(const QString& a, const QString& b);

// The path is absolute and already normal, names this record's installer, and lies in a
// "kesto-v2-update-" folder right inside the temporary folder.
bool isOwnUpdatePath(const PreparedUpdate& record, const QString& tempFolder);

// None when the record may be installed; else the first field that fails: "platform",
// "version", "sha256", "path" or "url".
std::optional<QString> preparedUpdateProblem(const PreparedUpdate& record, const QString& runningVersion,
                                             const std::optional<QString>& platform, bool releaseBuild,
                                             const QString& tempFolder);

}  // namespace kesto

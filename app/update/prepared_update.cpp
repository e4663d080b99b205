/*
 * Turns the record of a prepared installer into JSON and back, and decides whether such a record
 * may be installed. Reading it checks only the shape and the types; preparedUpdateProblem then
 * judges the values against the running version, the platform, the build and the temporary folder.
 * Everything here works on text and paths: the installer is not opened, so a record that passes
 * says nothing about whether the file is there or matches its digest.
 */
#include "update/prepared_update.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "core/json.h"
#include "update/update_notice.h"

namespace kesto {

namespace {


std::optional<QString> textOf(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return json::qstr(it->get<std::string>());
}

}  // namespace

PreparedUpdate PreparedUpdate::withAttempted() const {
    PreparedUpdate copy = *this;
    copy.attempted = true;
    return copy;
}

QByteArray PreparedUpdate::toJson() const {
    Json object = Json::object();
    object["platform"] = json::sstr(platform);
    object["version"] = json::sstr(version);
    object["sha256"] = json::sstr(sha256);
    object["url"] = json::sstr(url);
    object["path"] = json::sstr(path);
    // An unknown size leaves the key out, and fromJson reads a missing key back as unknown.
    if (size) object["size"] = *size;
    object["attempted"] = attempted;
    return json::dump(object);
}

std::optional<PreparedUpdate> PreparedUpdate::fromJson(const QByteArray& text) {
    Json object;
    try {
        object = json::parse(text);
    } catch (const FormatError&) {
        return std::nullopt;
    }
    if (!object.is_object()) return std::nullopt;
    PreparedUpdate record;
    const auto platform = textOf(object, "platform");
    const auto version = textOf(object, "version");
    const auto sha256 = textOf(object, "sha256");
    const auto url = textOf(object, "url");
    const auto path = textOf(object, "path");
    if (!platform || !version || !sha256 || !url || !path) return std::nullopt;
    record.platform = *platform;
    record.version = *version;
    record.sha256 = *sha256;
    record.url = *url;
    record.path = *path;
    if (const auto size = object.find("size"); size != object.end() && !size->is_null()) {
        record.size = json::asInt(*size, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
        if (!record.size) return std::nullopt;  // a fraction, another type or past 64 bits
    }
    if (const auto attempted = object.find("attempted"); attempted != object.end() && !attempted->is_null()) {
        if (!attempted->is_boolean()) return std::nullopt;
        record.attempted = attempted->get<bool>();
    }
    return record;
}

bool isSameFilePath(const QString& a, const QString& b) {
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity rule = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity rule = Qt::CaseSensitive;
#endif
    // Compares by name only. Relative paths are made absolute and "." and ".." are folded, so
    // /t/a/../b equals /t/b, but links are not resolved: a link and its target differ.
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()).compare(QDir::cleanPath(QFileInfo(b).absoluteFilePath()), rule) == 0;
}

bool isOwnUpdatePath(const PreparedUpdate& record, const QString& tempFolder) {
    const QString& path = record.path;
    // A path that cleaning would change is refused, so ".." cannot slip past the folder tests
    // below: /tmp/kesto-v2-update-1/../x cleans to /tmp/x and fails here.
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path) return false;
    const QFileInfo file(path);
    if (file.fileName() != installerFileName(record.platform, record.version)) return false;
    const QString folder = file.path();
    if (!QFileInfo(folder).fileName().startsWith(kUpdateFolderPrefix)) return false;
    // The parent must be the temporary folder itself. With /tmp, the folder /tmp/kesto-v2-update-1
    // passes, while /tmp/a/kesto-v2-update-1 has /tmp/a above it and fails.
    const QString above = QFileInfo(folder).path();
    return !tempFolder.isEmpty() && isSameFilePath(above, tempFolder);
}

std::optional<QString> preparedUpdateProblem(const PreparedUpdate& record, const QString& runningVersion,
                                             const std::optional<QString>& platform, bool releaseBuild,
                                             const QString& tempFolder) {
    // Past this test the record's platform is the running one, so the file name and address tests
    // below can rely on it.
    if (!platform || record.platform != *platform) return QStringLiteral("platform");
    // The version already running is not newer, so a record left behind by a finished install
    // stops here.
    if (!parseVersion(record.version) || !isNewerVersion(record.version, runningVersion)) return QStringLiteral("version");
    static const QRegularExpression digest(QStringLiteral("^[0-9a-f]{64}$"));
    if (!digest.match(record.sha256).hasMatch()) return QStringLiteral("sha256");
    if (!isOwnUpdatePath(record, tempFolder)) return QStringLiteral("path");
    const QUrl url(record.url, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || !isInstallerUrl(url, record.platform) || (releaseBuild && scheme != QLatin1String("https")) ||
        url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return QStringLiteral("url");
    return std::nullopt;
}

}  // namespace kesto

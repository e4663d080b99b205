#pragma once

// The update check: asks the server for the newest release of this app's platform, runs the
// notice through its checks and answers with an accepted notice or nothing. On the way it
// sweeps download folders that earlier runs left behind. It never downloads and never shows
// anything; refusals and failures go to the log.

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "core/async_value.h"
#include "core/config.h"
#include "core/state_container.h"
#include "update/prepared_update.h"
#include "update/update_notice.h"

namespace kesto {

class Clock;
class HttpAdapter;
class Preferences;

// The keys this build was made to trust (KESTO_UPDATE_KEYS), parsed on first use.
const TrustedUpdateKeys& builtInTrustedUpdateKeys();

// "windows" or "android"; none (no updater at all) in the guest trial build and on the web.
extern const Provider<std::optional<QString>> updatePlatformProvider;
extern const Provider<TrustedUpdateKeys> trustedUpdateKeysProvider;
// The folder the download folders live in: the user's temporary folder.
using UpdateTempFolder = std::function<QString()>;
extern const Provider<UpdateTempFolder> updateTempFolderProvider;
// The newest notice of a platform; none when the server has none.
using UpdateNoticeFetcher = std::function<QCoro::Task<std::optional<UpdateManifest>>(QString platform)>;
// With pins in force and trusted keys, a direct exchange without the session's token (the
// signature vouches for the notice); otherwise the API client's call.
extern const Provider<UpdateNoticeFetcher> updateNoticeFetcherProvider;
using AppVersionReader = std::function<QCoro::Task<QString>()>;

struct UpdateCheckResult {
    std::optional<UpdateNotice> notice;
    // False when the check was not made or failed: whatever was prepared stays as it is.
    bool answered = false;
    bool operator==(const UpdateCheckResult&) const = default;
};

// GET "/api/app/latest" over a client of its own (10 s to connect, 10 s of silence while the
// answer comes), without a token; the client is closed on every path. 404 is none; another
// answer than 200 with a JSON object fails with "app/latest <status>".
QCoro::Task<std::optional<UpdateManifest>> fetchLatestAppDirect(std::shared_ptr<HttpAdapter> client, QUrl serverBase,
                                                                bool release, QString platform,
                                                                std::shared_ptr<Clock> clock);

// The check over the container's holders; the stored prepared update's folder is kept too.
QCoro::Task<UpdateCheckResult> checkForUpdate(Container& container, QStringList foldersToKeep = {});
// The check's steps over given inputs. Without a temporary-folder function nothing is swept.
QCoro::Task<UpdateCheckResult> evaluateUpdateNotice(AppVersionReader readVersion, QStringList foldersToKeep,
                                                    TrustedUpdateKeys keys, UpdateNoticeFetcher fetch,
                                                    std::optional<QString> platform, AppConfig server,
                                                    std::optional<UpdateTempFolder> tempFolder);

// Deletes the temporary folder's "kesto-v2-update-" folders except the kept ones. Links and
// junctions are never followed: one in the temporary folder is left alone, one inside a swept
// folder is removed itself. Folders of another user are left alone. Errors are ignored.
void removeStaleUpdateFolders(const QString& tempFolder, const QStringList& foldersToKeep);
// The folder of the installer named by the stored "preparedUpdate" record, when it is a
// download folder.
std::optional<QString> storedPreparedUpdateFolder(const Preferences& preferences);

// The check made once per container at start (nothing refreshes it).
extern const AsyncProvider<std::optional<UpdateNotice>> startupUpdateNoticeProvider;

}  // namespace kesto

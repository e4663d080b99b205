/*
 * Asks the server for the latest release and turns the answer into a notice to offer, or into
 * none. checkForUpdate gathers the inputs from the container and hands them to
 * evaluateUpdateNotice, which fetches the manifest, sweeps old download folders and puts the
 * manifest through the signature, version, digest and address tests in turn. The fetcher picks its
 * way at each call: a direct exchange without a token, or the container's API client. The result
 * keeps two outcomes apart: an answer with nothing to offer, and a check that got no answer. The
 * prepared update's folder has to be on the keep list before the sweep, or its installer would be
 * deleted.
 */
#include "update/update_check.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "core/api_client.h"
#include "core/api_facade.h"
#include "core/certificate_pins.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/helpers.h"
#include "core/log.h"
#include "core/platform_kind.h"
#include "core/preferences.h"
#include "core/service_holders.h"
#include "session/guest_trial.h"
#include "session/server_address.h"
#include "update/prepared_update.h"
#include "update/update_keys_config.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace kesto {

namespace {

const QString kLatestPath = QStringLiteral("/api/app/latest");
const QString kCheckFailed = QStringLiteral("새 버전을 확인하지 못했습니다: ");
const QString kRefusedContext = QStringLiteral("새 버전 안내를 받아들이지 않습니다");
const QString kNoDigest = QStringLiteral("새 버전 안내에 sha256이 없어 업데이트를 건너뜁니다");
const QString kNotInstaller = QStringLiteral("새 버전 안내의 파일이 이 앱의 설치 파일이 아니어서 업데이트를 건너뜁니다");

// Closes a client on every way out of the exchange.
struct ClosesClient {
    std::shared_ptr<ApiClient> client;
    ~ClosesClient() { client->close(); }
};

// A 404 means there is no release. Any other status but 200 throws, and so does a 200 whose body
// is not a JSON object, so a login page served in place of the answer counts as a failed check and
// not as "no update".
std::optional<UpdateManifest> readLatestAnswer(int status, const QString& text) {
    if (status == 404) return std::nullopt;
    Json body;
    if (status == 200) {
        try {
            body = ApiClient::decodeBody(text);
        } catch (const ApiError&) {
            body = nullptr;  // not JSON: told apart from the status below
        }
    }
    if (status != 200 || !body.is_object()) throw std::runtime_error(QStringLiteral("app/latest %1").arg(status).toStdString());
    return parseUpdateManifest(body);
}

// The arguments come by value because the coroutine's frame must own them across its waits. The
// direct way needs both pins active at this moment and trusted keys; if either is missing, the
// request goes through the container's API client.
QCoro::Task<std::optional<UpdateManifest>> fetchLatestNotice(CertificatePins pins, TrustedUpdateKeys keys, AppConfig config,
                                                             HttpAdapterMaker adapterOverride, std::shared_ptr<Clock> clock,
                                                             Container* container, LifeGuard alive, QString platform) {
    if (pins.activeAt(clock->now()) && hasTrustedKeys(keys)) {
        std::shared_ptr<HttpAdapter> client = adapterOverride ? adapterOverride() : createPinnedHttpClient(pins);
        if (!client) client = createDefaultHttpAdapter();  // the pins ran out just now
        const QUrl base = serverBaseUrl(config);
        co_return co_await fetchLatestAppDirect(std::move(client), base, config.release, std::move(platform), std::move(clock));
    }
    // Only this way touches the container, so only here must it still be alive; a direct fetch
    // does without it.
    alive.check();
    std::shared_ptr<ChatApi> api = container->read(chatApiProvider);
    co_return co_await api->fetchLatestApp(std::move(platform));
}

// Asked before isDir(), which is true for a link to a folder.
bool isLink(const QFileInfo& entry) { return entry.isSymLink() || entry.isJunction(); }

bool isMine(const QFileInfo& entry) {
#ifdef Q_OS_UNIX
    // A Unix temporary folder is commonly shared, so a folder with the right prefix may belong to
    // another user. The effective user is compared because deletions run with its rights.
    return entry.ownerId() == uint(::geteuid());
#else
    return true;  // the user's own temporary folder
#endif
}

void removeLink(const QString& path) {
    // A link to a folder on Windows goes as a folder does; its target stays either way.
    if (!QFile::remove(path)) QDir().rmdir(path);
}

// Depth first, never through a link.
void removeTree(const QString& folder) {
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo entry = it.fileInfo();
        if (isLink(entry)) removeLink(entry.filePath());
        else if (entry.isDir()) removeTree(entry.filePath());
        else QFile::remove(entry.filePath());
    }
    // Comes last because rmdir takes only an empty folder. If an entry above could not be removed,
    // the folder stays and a later sweep finds it again by its prefix.
    QDir().rmdir(folder);
}

}  // namespace

// Parsed at the first call and kept until the process ends, so the reference stays valid for
// callers.
const TrustedUpdateKeys& builtInTrustedUpdateKeys() {
    static const TrustedUpdateKeys keys = parseTrustedUpdateKeys(QStringLiteral(KESTO_UPDATE_KEYS));
    return keys;
}

const Provider<std::optional<QString>> updatePlatformProvider{
    "updatePlatformProvider", [](Ref& ref) -> std::optional<QString> {
        // With no platform, evaluateUpdateNotice returns before it reads the version or sends
        // anything, so a guest trial build makes no request.
        if (ref.watch(guestTrialBuild)) return std::nullopt;
        switch (ref.watch(platformKindProvider)) {
        case PlatformKind::windows: return QStringLiteral("windows");
        case PlatformKind::android: return QStringLiteral("android");
        case PlatformKind::web: return std::nullopt;
        }
        return std::nullopt;
    }};

const Provider<TrustedUpdateKeys> trustedUpdateKeysProvider{"trustedUpdateKeysProvider",
                                                            [](Ref&) { return builtInTrustedUpdateKeys(); }};

// Holds a function and not a path, so the folder is looked up anew at each check and a test can
// put its own in place.
const Provider<UpdateTempFolder> updateTempFolderProvider{
    "updateTempFolderProvider", [](Ref&) -> UpdateTempFolder { return [] { return QDir::tempPath(); }; }};

const Provider<UpdateNoticeFetcher> updateNoticeFetcherProvider{
    "updateNoticeFetcherProvider", [](Ref& ref) -> UpdateNoticeFetcher {
        const CertificatePins pins = ref.watch(certificatePinsProvider);
        const TrustedUpdateKeys keys = ref.watch(trustedUpdateKeysProvider);
        const AppConfig config = ref.watch(appConfigProvider);
        const HttpAdapterMaker adapterOverride = ref.watch(adapterOverrideProvider);
        const std::shared_ptr<Clock> clock = ref.watch(clockProvider);
        Container* container = &ref.container();
        // The closure below may outlive the container, and its plain pointer keeps nothing alive.
        // The guard travels with it so that the pointer is tested before use.
        LifeGuard alive(ref.container().lifetime());
        // Whether the pins are in force is asked at each call: they may run out meanwhile.
        return [=](QString platform) {
            return fetchLatestNotice(pins, keys, config, adapterOverride, clock, container, alive, std::move(platform));
        };
    }};

QCoro::Task<std::optional<UpdateManifest>> ChatApi::fetchLatestApp(QString platform) {
    // This local share keeps the client alive until the answer is in, even if its holder lets go
    // of it during the wait.
    std::shared_ptr<ApiClient> client = clientPtr();
    std::function<std::optional<UpdateManifest>(Json)> read = [](Json body) -> std::optional<UpdateManifest> {
        return parseUpdateManifest(body);
    };
    const ApiQuery query{{QStringLiteral("platform"), platform}};
    try {
        co_return co_await client->getAs<std::optional<UpdateManifest>>(kLatestPath, query, std::move(read));
    } catch (const ApiError& e) {
        if (e.status() != 404) throw;  // 404: the server has no release for the platform
    }
    co_return std::nullopt;
}

// Makes a client for this one exchange and closes it whether the exchange returns or throws. Since
// sendOnce hands back every status, readLatestAnswer alone decides what counts as no release and
// what as a failure.
QCoro::Task<std::optional<UpdateManifest>> fetchLatestAppDirect(std::shared_ptr<HttpAdapter> adapter, QUrl serverBase,
                                                                bool release, QString platform,
                                                                std::shared_ptr<Clock> clock) {
    HttpOptions options = apiHttpOptions();
    options.connectTimeout = std::chrono::seconds(10);
    options.receiveTimeout = std::chrono::seconds(10);
    options.clock = std::move(clock);
    ApiClient::BaseUrlSupplier baseSupplier = [serverBase] { return serverBase; };
    std::function<void()> noAuthFailure;  // no token, so nothing the server could refuse for good
    const ClosesClient closes{
        ApiClient::create(std::move(baseSupplier), release, nullptr, std::move(noAuthFailure), std::move(adapter), options)};
    ApiQuery query;
    query.emplace_back(QStringLiteral("platform"), platform);
    ApiRequest request;
    request.path = kLatestPath;
    request.query = std::move(query);
    // One exchange without a token: every status comes back as it is.
    const HttpResponse answer = co_await closes.client->sendOnce(std::move(request), std::nullopt);
    // A short body is parsed right here. From kWorkerDecodeBytes upwards the parsing moves to a
    // worker so that it does not hold up the loop; the lambda carries its own copies of the status
    // and the text, so the worker shares nothing with this frame.
    if (answer.body.size() < ApiClient::kWorkerDecodeBytes) co_return readLatestAnswer(answer.status, answer.text());
    auto decode = [status = answer.status, text = answer.text()] { return readLatestAnswer(status, text); };
    WorkerThread worker;
    co_return co_await worker.run(std::move(decode));
}

// Whatever throws inside, be it the version, the fetch or the tests, is logged and becomes an
// unanswered result, so callers look at the result and need no handler for a failed fetch.
QCoro::Task<UpdateCheckResult> evaluateUpdateNotice(AppVersionReader readVersion, QStringList foldersToKeep,
                                                    TrustedUpdateKeys keys, UpdateNoticeFetcher fetch,
                                                    std::optional<QString> platform, AppConfig server,
                                                    std::optional<UpdateTempFolder> tempFolder) {
    UpdateCheckResult result;  // not answered
    if (!platform) co_return result;
    try {
        if (!isServerAddressUsable(server)) co_return result;
        // Read before the fetch, so a version that cannot be read ends the check without a
        // request.
        const QString current = co_await readVersion();
        const std::optional<UpdateManifest> manifest = co_await fetch(*platform);
        // Runs after any fetch that returned, even one that found no release; a fetch that threw
        // skips it. Deleting whole trees can take long, hence the worker, and the inner try keeps
        // a disk error from spoiling the server's answer.
        if (tempFolder) {
            try {
                const QString folder = (*tempFolder)();
                auto sweep = [folder, foldersToKeep] { removeStaleUpdateFolders(folder, foldersToKeep); };
                WorkerThread worker;
                co_await worker.run(std::move(sweep));
            } catch (...) {
                // A sweep that could not run waits for the next check.
            }
        }
        // Set only once the fetch has returned. A missing release, a refused signature or an old
        // version below all count as answered with no notice.
        result.answered = true;
        if (!manifest) co_return result;

        const QUrl serverUrl = storedServerUrl(server);
        // The name is taken from the resolved address, so the signature check sees the name of the
        // file a download would ask for.
        const QString fileName = urlFileName(resolveServerUrl(serverUrl, manifest->url));
        const SignedNoticeCheck check = verifySignedNotice(*manifest, fileName, keys, *platform);
        if (!check.accepted) {
            logError(kRefusedContext, check.reason.value_or(QString()));
            co_return result;
        }
        // From here on only the manifest handed back by the check is used, not the fetched one;
        // even the address is resolved again from it.
        const UpdateManifest& accepted = *check.accepted;
        // Running 2.4.0 with 2.4.0 announced ends here: answered, and nothing to offer.
        if (!isNewerVersion(accepted.version, current)) co_return result;
        if (!accepted.sha256) {
            logDebugLine(kNoDigest, QString());
            co_return result;
        }
        const QUrl address = resolveServerUrl(serverUrl, accepted.url);
        if (server.release && address.scheme() != QLatin1String("https")) co_return result;
        if (!isInstallerUrl(address, *platform)) {
            logDebugLine(kNotInstaller, QString());
            co_return result;
        }
        UpdateNotice notice;
        notice.platform = *platform;
        notice.currentVersion = current;
        notice.manifest = accepted;
        notice.fileUri = address;
        result.notice = std::move(notice);
        co_return result;
    } catch (...) {
        logDebugLine(kCheckFailed, describeException(std::current_exception()));
    }
    // A fresh result, because the one above may already be marked as answered when a later step
    // throws.
    UpdateCheckResult failed;
    co_return failed;
}

QCoro::Task<UpdateCheckResult> checkForUpdate(Container& container, QStringList foldersToKeep) {
    AppVersionReader readVersion;
    std::optional<QString> platform;
    AppConfig server;
    UpdateNoticeFetcher fetch;
    TrustedUpdateKeys keys;
    UpdateTempFolder tempFolder;
    bool ready = false;
    try {
        // Added to the caller's folders before anything can sweep, so an installer waiting for its
        // install survives the check that runs meanwhile.
        if (auto prepared = storedPreparedUpdateFolder(*container.read(preferencesProvider))) foldersToKeep << *prepared;
        platform = container.read(updatePlatformProvider);
        server = container.read(appConfigProvider);
        Container* c = &container;
        readVersion = [c] { return awaitValue(*c, appVersionProvider); };
        fetch = container.read(updateNoticeFetcherProvider);
        keys = container.read(trustedUpdateKeysProvider);
        tempFolder = container.read(updateTempFolderProvider);
        // Reached only when every read above succeeded. If one throws, the check ends as
        // unanswered and no request is sent.
        ready = true;
    } catch (...) {
        logDebugLine(kCheckFailed, describeException(std::current_exception()));
    }
    UpdateCheckResult result;
    if (!ready) co_return result;
    result = co_await evaluateUpdateNotice(std::move(readVersion), std::move(foldersToKeep), std::move(keys),
                                           std::move(fetch), std::move(platform), std::move(server),
                                           std::move(tempFolder));
    co_return result;
}

void removeStaleUpdateFolders(const QString& tempFolder, const QStringList& foldersToKeep) {
    try {
        QDirIterator it(tempFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            const QFileInfo entry = it.fileInfo();
            // Looks only at entries directly inside the temporary folder, and leaves everything
            // without the updater's prefix alone.
            if (!entry.fileName().startsWith(kUpdateFolderPrefix)) continue;
            const QString path = entry.filePath();
            bool kept = false;
            // Compared as paths and not as plain text, so a different letter case on Windows does
            // not make a kept folder look stale.
            for (const QString& keep : foldersToKeep) kept = kept || isSameFilePath(path, keep);
            if (kept) continue;
            // A link planted in a shared temporary folder must not lead the deletion elsewhere.
            if (isLink(entry) || !entry.isDir() || !isMine(entry)) continue;
            removeTree(path);
        }
    } catch (...) {
        // The next check sweeps again.
    }
}

// Reads nothing but the path, and so is more lenient than PreparedUpdate::fromJson: a record
// without a version is refused there, yet its folder is still kept from the sweep here. Text that
// cannot be parsed gives none.
std::optional<QString> storedPreparedUpdateFolder(const Preferences& preferences) {
    try {
        const auto text = preferences.getString(kPreparedUpdateKey);
        if (!text) return std::nullopt;
        const Json record = json::parse(text->toUtf8());
        if (!record.is_object()) return std::nullopt;
        const auto path = record.find("path");
        if (path == record.end() || !path->is_string()) return std::nullopt;
        const QString file = json::qstr(path->get<std::string>());
        if (!QDir::isAbsolutePath(file)) return std::nullopt;
        const QFileInfo info(file);
        const QString folder = QDir::cleanPath(info.absolutePath());
        // /tmp/kesto-v2-update-7/setup.exe gives /tmp/kesto-v2-update-7. A file lying straight in
        // /tmp gives /tmp, which lacks the prefix, so the result is none.
        if (!QFileInfo(folder).fileName().startsWith(kUpdateFolderPrefix)) return std::nullopt;
        return folder;
    } catch (...) {
        return std::nullopt;
    }
}

const AsyncProvider<std::optional<UpdateNotice>> startupUpdateNoticeProvider{
    "startupUpdateNoticeProvider", [](Ref& ref) -> QCoro::Task<std::optional<UpdateNotice>> {
        // Read, never watched: computed once per container.
        UpdateCheckResult result = co_await checkForUpdate(ref.container());
        // Only the notice is passed on, so a failed check and an answer with nothing to offer look
        // the same to whoever reads this provider.
        co_return result.notice;
    }};

}  // namespace kesto

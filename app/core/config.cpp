/*
 * Decides which server address is used and supplies the holders for preferences, build kind and
 * secret storage. appConfigProvider joins the loaded preferences with the build's values through
 * AppConfig::make; storedServerUrl picks and parses the address from that record, and
 * serverBaseUrl adds the release rule. preferencesProvider must be overridden before
 * appConfigProvider is read, since its own body just throws.
 */
#include "core/config.h"

#include "core/api_error.h"
#include "core/build_config.h"
#include "engine/engine.h"
#include "secure_storage/platform_secure_store.h"
#include "secure_storage/secure_storage_plugin.h"

namespace kesto {

QString buildDefaultServerUrl() { return QStringLiteral(KESTO_DEFAULT_SERVER_URL); }
bool buildIsRelease() { return KESTO_RELEASE != 0; }
bool buildGuestTrial() { return KESTO_GUEST_TRIAL != 0; }

AppConfig AppConfig::make(std::shared_ptr<Preferences> prefs, QString defaultUrl, bool release) {
    AppConfig c;
    c.preferences = std::move(prefs);
    c.serverAddressLocked = defaultUrl.startsWith(QLatin1String("https://"));
    c.defaultServerUrl = std::move(defaultUrl);
    c.release = release;
    return c;
}

QUrl storedServerUrl(const AppConfig& config) {
    QString text = config.defaultServerUrl;
    if (!config.serverAddressLocked && config.preferences) {
        if (auto stored = config.preferences->getString(kServerUrlKey)) text = *stored;
    }
    // Strict parsing makes malformed text an invalid URL instead of quietly repairing it.
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) throw FormatError(QStringLiteral("서버 주소 형식이 올바르지 않습니다: ") + url.errorString());
    return url;
}

QUrl serverBaseUrl(const AppConfig& config) {
    QUrl url = storedServerUrl(config);
    // QUrl stores the scheme in lower case, so one comparison is enough.
    if (config.release && url.scheme() != QLatin1String("https")) throw InsecureServerError();
    return url;
}

const Provider<std::shared_ptr<Preferences>> preferencesProvider{
    "preferencesProvider", [](Ref&) -> std::shared_ptr<Preferences> {
        throw StateError("preferencesProvider must be overridden with the loaded Preferences at start-up");
    }};

const Provider<bool> releaseBuildProvider{"releaseBuildProvider", [](Ref&) { return buildIsRelease(); }};

const Provider<AppConfig> appConfigProvider{"appConfigProvider", [](Ref& ref) {
    return AppConfig::make(ref.watch(preferencesProvider), buildDefaultServerUrl(), ref.watch(releaseBuildProvider));
}};

const Provider<std::shared_ptr<SecureStore>> secureStoreProvider{
    "secureStoreProvider", [](Ref&) -> std::shared_ptr<SecureStore> {
        // The host's secure-storage plug-in when running in the engine; a store of our own otherwise.
        if (auto* engine = engine::Engine::current()) {
            // The plug-in keeps ownership of its store, hence the empty deleter: the returned
            // pointer doesn't keep the store alive and must not be used after the plug-in is gone.
            if (auto* plugin = engine->plugin<plugins::SecureStoragePlugin>(QStringLiteral("secure_storage")))
                return std::shared_ptr<SecureStore>(&plugin->store(), [](SecureStore*) {});
        }
        return makePlatformSecureStore();
    }};

}  // namespace kesto

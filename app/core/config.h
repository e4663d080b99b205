#pragma once

#include <QString>
#include <QUrl>
#include <memory>

#include "core/preferences.h"
#include "core/state_container.h"
#include "secure_storage/secure_store.h"

namespace kesto {

// Fixed at build time.
QString buildDefaultServerUrl();
bool buildIsRelease();
bool buildGuestTrial();

struct AppConfig {
    std::shared_ptr<Preferences> preferences;
    QString defaultServerUrl;
    bool release = false;
    // The shipped https default can't be replaced by a stored address.
    bool serverAddressLocked = false;

    static AppConfig make(std::shared_ptr<Preferences> prefs, QString defaultUrl, bool release);
    bool operator==(const AppConfig&) const = default;
};

inline const QString kServerUrlKey = QStringLiteral("serverUrl");

// The address to use; FormatError when the chosen text is no URI.
QUrl storedServerUrl(const AppConfig& config);
// storedServerUrl under the release rule: InsecureServerError for a non-https release address.
QUrl serverBaseUrl(const AppConfig& config);

// Start-up supplies the value; reading it without that is a state error.
extern const Provider<std::shared_ptr<Preferences>> preferencesProvider;
extern const Provider<bool> releaseBuildProvider;
extern const Provider<AppConfig> appConfigProvider;
extern const Provider<std::shared_ptr<SecureStore>> secureStoreProvider;

}  // namespace kesto

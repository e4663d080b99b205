#pragma once

// The screenshot tools' start: the whole application's root view, signed in against a dev
// server as 김민준 (u001), its window focused, after the link, the room list and the first
// catch-ups.

#include <QCommandLineParser>
#include <QDir>
#include <QSize>
#include <QWidget>
#include <memory>

#include "core/config.h"
#include "core/preferences.h"
#include "composition/root_view.h"
#include "core/service_holders.h"
#include "core/state_container.h"
#include "dev_server.h"
#include "core/main_window.h"
#include "session/session_notifier.h"
#include "support/memory_secure_store.h"
#include "support/screenshot.h"
#include "ui/theme.h"

namespace kesto::test {

struct SignedInRoot {
    std::shared_ptr<MemorySecureStore> store;
    std::unique_ptr<Container> container;
    QWidget* root = nullptr;
};

// With u001's tokens from a server at `baseUrl` (one on a thread of its own is asked beforehand).
inline SignedInRoot signInRoot(const dev::IssuedTokens& t, const QString& baseUrl, const QString& dir, bool dark,
                               const QString& size, std::vector<Override> more = {}) {
    SignedInRoot s;
    s.store = std::make_shared<MemorySecureStore>();
    s.store->entries[TokenStore::kAccessTokenKey] = t.accessToken;
    s.store->entries[TokenStore::kRefreshTokenKey] = t.refreshToken;
    auto prefs = Preferences::load(QDir(dir).filePath(QStringLiteral("prefs.json")));
    more.insert(more.end(), {
        preferencesProvider.overrideWithValue(prefs),
        appConfigProvider.overrideWithValue(AppConfig::make(prefs, baseUrl, false)),
        secureStoreProvider.overrideWithValue(std::static_pointer_cast<SecureStore>(s.store)),
        sessionProvider.overrideWith([](Ref& ref) { return std::make_shared<SessionNotifier>(&ref.container()); })});
    s.container = std::make_unique<Container>(std::move(more));
    Container& c = *s.container;
    c.read(themeModeProvider.notifier()).set(dark ? AppThemeMode::dark : AppThemeMode::light);
    c.read(mainWindowFocusedProvider.notifier()).set(true);
    s.root = makeRootView(c);
    const QStringList wh = size.split(QLatin1Char('x'));
    s.root->resize(wh.value(0).toInt(), wh.value(1).toInt());
    s.root->show();
    UserProfile me;
    me.id = QStringLiteral("u001");
    me.employeeNo = QStringLiteral("1001");
    me.name = QStringLiteral("김민준");
    c.read(sessionProvider.notifier()).setSession(SessionSignedIn{me, false});
    wait(1500);
    return s;
}

// `dir` holds the preferences file; `size` is "WxH".
inline SignedInRoot signInRoot(dev::DevServer& server, const QString& dir, bool dark, const QString& size) {
    return signInRoot(server.issueTokens(QStringLiteral("u001")), server.baseUrl(), dir, dark, size);
}

// The options every signed-in screenshot tool takes: --page (`pages` lists them), --theme, --size, --shot.
inline void addShotOptions(QCommandLineParser& cli, const QString& pages, const QString& defaultPage, const QString& defaultShot) {
    cli.addOption({QStringLiteral("page"), pages, QStringLiteral("page"), defaultPage});
    cli.addOption({QStringLiteral("theme"), QStringLiteral("light or dark"), QStringLiteral("theme"), QStringLiteral("light")});
    cli.addOption({QStringLiteral("size"), QStringLiteral("WxH"), QStringLiteral("size"), QStringLiteral("1280x720")});
    cli.addOption({QStringLiteral("shot"), QStringLiteral("PNG file"), QStringLiteral("file"), defaultShot});
}

// Signed in with the theme and the size the command line asks for.
inline SignedInRoot signInRoot(dev::DevServer& server, const QString& dir, const QCommandLineParser& cli) {
    return signInRoot(server, dir, cli.value(QStringLiteral("theme")) == QLatin1String("dark"), cli.value(QStringLiteral("size")));
}

}  // namespace kesto::test

#pragma once

// The start the offline screenshot tools share: the output folder (the first argument, made when
// missing), the kit, and the overrides they all begin with: preferences from a fresh file in that
// folder and a session that restores nothing, so each tool sets the session itself.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <memory>
#include <vector>

#include "core/config.h"
#include "core/preferences.h"
#include "core/state_container.h"
#include "session/session_notifier.h"
#include "ui/ui_kit.h"

namespace kesto::test {

struct OfflineShot {
    QString out;
    std::shared_ptr<Preferences> prefs;
    std::vector<Override> overrides;
};

// `more` follows the common overrides; the tool may still change `prefs` before building views.
inline OfflineShot startOfflineShot(const QApplication& app, std::vector<Override> more = {}) {
    OfflineShot s;
    s.out = app.arguments().value(1, QStringLiteral("."));
    QDir().mkpath(s.out);
    installUiKit();
    const QString prefsFile = QDir(s.out).filePath(QStringLiteral("shot-prefs.json"));
    QFile::remove(prefsFile);
    s.prefs = Preferences::load(prefsFile);
    s.overrides = {preferencesProvider.overrideWithValue(s.prefs),
                   sessionProvider.overrideWith([](Ref&) { return std::make_shared<SessionNotifier>(); })};
    for (Override& o : more) s.overrides.push_back(std::move(o));
    return s;
}

}  // namespace kesto::test

#pragma once

// Small pieces the router and root-view tests share.

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include "core/config.h"
#include "core/person.h"
#include "core/preferences.h"
#include "core/state_container.h"
#include "session/session_notifier.h"

namespace kesto::test {

inline UserProfile demoUser() {
    UserProfile u;
    u.id = QStringLiteral("u1");
    u.employeeNo = QStringLiteral("1001");
    u.name = QStringLiteral("김하나");
    return u;
}

// The session holder without the start-up restore: these tests set the state themselves.
inline Override sessionWithoutRestore() {
    return sessionProvider.overrideWith([](Ref&) { return std::make_shared<SessionNotifier>(); });
}

// The preferences the app loads at start-up, in a folder of its own for each container.
inline Override scratchPreferences() {
    static QTemporaryDir dir;
    static int next = 0;
    return preferencesProvider.overrideWithValue(
        Preferences::load(QDir(dir.path()).filePath(QStringLiteral("prefs-%1.json").arg(++next))));
}

// A state value a test sets by hand.
template <class T>
class Settable : public Notifier<T> {
public:
    explicit Settable(T initial = T{}) : Notifier<T>(std::move(initial)) {}
    void set(T v) { this->setState(std::move(v)); }
};

}  // namespace kesto::test

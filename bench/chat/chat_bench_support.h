#pragma once

// What the chat bench programs share: a signed-in user "u1" whose chat session is the given
// database (no server behind it), and waits on the event loop.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "chat/chat_state.h"
#include "chat/composer.h"
#include "core/config.h"
#include "core/preferences.h"
#include "session/session_notifier.h"
#include "settings_model/shortcut_settings.h"
#include "link/chat_session.h"
#include "store/chat_database.h"
#include "store/chat_database_open.h"
#include "support/coro_test.h"
#include "support/memory_secure_store.h"

namespace kesto::bench {

class BenchSessions : public ChatSessionNotifier {
public:
    using ChatSessionNotifier::ChatSessionNotifier;
    void put(std::shared_ptr<ChatSession> s) { setState(std::move(s)); }
};

// A fresh application-data folder with the database of "u1" in it, opened (again) on demand.
struct BenchStore {
    QTemporaryDir dir;
    std::shared_ptr<test::MemorySecureStore> keys = std::make_shared<test::MemorySecureStore>();
    BenchStore() { qputenv("APPDATA", dir.path().toUtf8()); }
    std::shared_ptr<ChatDatabase> open() { return test::await(openChatDatabase(QStringLiteral("u1"), keys)); }
};

// The resident set now, in MiB.
inline double residentMb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.value(1).toDouble() * 4096 / (1024.0 * 1024.0);
}

inline void settle(int rounds = 5) {
    for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents();
}

template <class F>
bool waitFor(F done, int limitMs = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// A container signed in as "u1" ("사용자 1") with the rooms cached and the database as its chat
// session. No server: the synced settings stay their defaults.
inline std::unique_ptr<Container> signedInContainer(std::shared_ptr<Preferences> prefs, RoomList rooms,
                                                    std::shared_ptr<ChatDatabase> db, std::vector<Override> more = {}) {
    more.insert(more.end(), {
        preferencesProvider.overrideWithValue(prefs),
        sessionProvider.overrideWith([](Ref&) { return std::make_shared<SessionNotifier>(); }),
        chatSessionProvider.overrideWith([](Ref& ref) { return std::make_shared<BenchSessions>(ref.container()); }),
        roomListProvider.overrideWithValue(AsyncValue<RoomList>::data(std::move(rooms))),
        sendKeyProvider.overrideWithValue(ComposerSendKey::enter),
        shortcutSettingsProvider.overrideWithValue(ShortcutSettings{})});
    auto c = std::make_unique<Container>(std::move(more));
    UserProfile me;
    me.id = QStringLiteral("u1");
    me.name = QStringLiteral("사용자 1");
    c->read(sessionProvider.notifier()).setSession(SessionSignedIn{me, false});
    auto session = std::make_shared<ChatSession>();
    session->account = me;
    session->database = std::move(db);
    static_cast<BenchSessions&>(c->read(chatSessionProvider.notifier())).put(session);
    return c;
}

}  // namespace kesto::bench

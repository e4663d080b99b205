// New messages announced to an unfocused window: 200 "message.new" in 20 rooms pushed within
// one second by the in-process dev server to the signed-in window on the chat list. Each message
// is classified once and shown once; printed: the classifications, the notifications and their
// groups (a recording notification service stands in for the desktop's; the group is the
// payload's, as the service keys it), the synchronous work of both followers per message
// (median and worst), and the event-loop turns while receiving (worst, and those over 16 ms; a
// turn holds the server's own work too, since it runs on the same loop).
//   build/bin/arrival_bench [messages=200] [rooms=20] [span ms=1000]
// Offscreen unless QT_QPA_PLATFORM says otherwise.

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "chat_routes.h"
#include "composition/app_router.h"
#include "composition/root_view.h"
#include "core/config.h"
#include "core/main_window.h"
#include "core/memory_release.h"
#include "core/router.h"
#include "core/service_holders.h"
#include "dev_server.h"
#include "link/chat_session.h"
#include "platform/message_arrival.h"
#include "platform/notification_dispatcher.h"
#include "session/session_notifier.h"
#include "support/memory_secure_store.h"
#include "support/screenshot.h"
#include "ui/ui_kit.h"

using namespace kesto;

namespace {

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

class RecordingService : public NotificationService {
public:
    int shows = 0;
    QSet<QString> groups;
    QCoro::Task<void> show(QString, QString, std::optional<QString> payload, std::optional<QString>) override {
        ++shows;
        groups.insert(payload.value_or(QString()));
        co_return;
    }
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    keepLargeBlocksApart();
    installUiKit();
    const int messages = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    const int rooms = argc > 2 ? std::max(1, atoi(argv[2])) : 20;
    const int spanMs = argc > 3 ? std::max(0, atoi(argv[3])) : 1000;
    QTemporaryDir dir;
    qputenv("APPDATA", dir.path().toUtf8());

    dev::DevServer server;
    if (!server.start({})) return 1;
    dev::DevChat& chat = server.chat();
    const QString me = QStringLiteral("u001");
    QStringList roomIds, senders;
    for (int i = 0; i < rooms; ++i) {
        const QString partner = QStringLiteral("u%1").arg(2 + i, 3, 10, QLatin1Char('0'));
        const bool direct = i % 2 == 0;
        const QString id = QStringLiteral("r-bench-%1").arg(i);
        chat.createRoom(id, direct ? QStringLiteral("direct") : QStringLiteral("group"),
                        direct ? QStringList{me, partner} : QStringList{me, partner, QStringLiteral("u030")},
                        direct ? std::nullopt : std::optional<QString>(QStringLiteral("벤치 방 %1").arg(i)));
        chat.post(partner, id, QStringLiteral("seed-%1").arg(i), QStringLiteral("text"), QStringLiteral("어제 회의록 공유드립니다"));
        roomIds << id;
        senders << partner;
    }

    auto store = std::make_shared<test::MemorySecureStore>();
    const dev::IssuedTokens t = server.issueTokens(me);
    store->entries[TokenStore::kAccessTokenKey] = t.accessToken;
    store->entries[TokenStore::kRefreshTokenKey] = t.refreshToken;
    auto prefs = Preferences::load(QDir(dir.path()).filePath(QStringLiteral("prefs.json")));
    auto service = std::make_shared<RecordingService>();
    auto container = std::make_unique<Container>(std::vector<Override>{
        preferencesProvider.overrideWithValue(prefs),
        appConfigProvider.overrideWithValue(AppConfig::make(prefs, server.baseUrl(), false)),
        secureStoreProvider.overrideWithValue(std::static_pointer_cast<SecureStore>(store)),
        sessionProvider.overrideWith([](Ref& ref) { return std::make_shared<SessionNotifier>(&ref.container()); }),
        notificationDispatcherProvider.overrideWithValue(std::make_shared<NotificationDispatcher>(service))});
    Container& c = *container;
    c.read(mainWindowFocusedProvider.notifier()).set(false);  // the window is behind another

    // Stamps around both followers' handling of each message: the first slot connected before
    // theirs, the last one after.
    std::vector<double> perMessage;
    double started = 0;
    std::unique_ptr<QObject> stamps;
    Subscription first = c.listen(chatSessionProvider, [&](const auto*, const std::shared_ptr<ChatSession>& s) {
        stamps.reset();
        if (!s || !s->realtime) return;
        stamps = std::make_unique<QObject>();
        QObject::connect(s->realtime.get(), &RealtimeClient::newMessages, stamps.get(), [&](const ChatMessage&) { started = threadCpuMs(); });
    });
    Subscription feed = c.listen(notificationFeedProvider, [](const auto*, const auto&) {});
    QWidget* root = makeRootView(c);
    root->resize(1280, 720);
    root->show();
    UserProfile profile;
    profile.id = me;
    profile.employeeNo = QStringLiteral("1001");
    profile.name = QStringLiteral("김민준");
    c.read(sessionProvider.notifier()).setSession(SessionSignedIn{profile, false});
    test::wait(1500);
    std::shared_ptr<ChatSession> session = c.read(chatSessionProvider);
    if (!session || !session->realtime) {
        std::fprintf(stderr, "no chat session\n");
        return 1;
    }
    QObject after;
    QObject::connect(session->realtime.get(), &RealtimeClient::newMessages, &after,
                     [&](const ChatMessage&) { perMessage.push_back(threadCpuMs() - started); });
    c.read(routerProvider)->go(QStringLiteral("/talk"));
    test::wait(2000);

    // Loop turns while receiving: the thread's CPU time between one blocking wait and the next.
    std::vector<double> turns;
    double lastBlock = -1;
    bool measuring = false;
    QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
    QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, [&] {
        const double now = threadCpuMs();
        if (measuring && lastBlock >= 0) turns.push_back(now - lastBlock);
        lastBlock = now;
    });

    std::shared_ptr<NotificationMemo> memo = c.read(notificationMemoProvider);
    const std::size_t classifiedBefore = memo->started();
    const int shownBefore = service->shows;
    service->groups.clear();
    measuring = true;
    QElapsedTimer wall;
    wall.start();
    int sent = 0;
    QTimer tick;
    tick.setInterval(std::max(0, spanMs / messages));
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const int r = sent % rooms;
        chat.post(senders[r], roomIds[r], QStringLiteral("bench-%1").arg(sent), QStringLiteral("text"),
                  QStringLiteral("배포는 내일 오전으로 미루겠습니다 #%1").arg(sent));
        if (++sent == messages) tick.stop();
    });
    tick.start();
    while (sent < messages) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double pushMs = double(wall.elapsed());
    QElapsedTimer limit;
    limit.start();
    QTimer wake;  // the wait blocks between events, so the turns stay the loop's own
    wake.start(50);
    while (service->shows - shownBefore < messages && limit.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    test::wait(300);
    measuring = false;

    const std::size_t classified = memo->started() - classifiedBefore;
    const double over16 = double(std::count_if(turns.begin(), turns.end(), [](double t) { return t > 16; }));
    std::printf("pushed %d messages in %d rooms over %.0f ms\n", sent, rooms, pushMs);
    std::printf("classified: %zu (once each: %s)\n", classified, classified == std::size_t(messages) ? "yes" : "NO");
    std::printf("notifications: %d in %lld groups\n", service->shows - shownBefore, qlonglong(service->groups.size()));
    std::printf("followers' work per message (main thread CPU): median %.3f ms, worst %.3f ms (%zu messages)\n",
                percentile(perMessage, 0.5), percentile(perMessage, 1.0), perMessage.size());
    std::printf("loop turns while receiving: %zu, median %.3f ms, worst %.3f ms, over 16 ms: %.0f\n", turns.size(),
                percentile(turns, 0.5), percentile(turns, 1.0), over16);
    delete root;
    return 0;
}

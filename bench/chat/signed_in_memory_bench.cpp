// The resident set of the whole signed-in window (1280 by 720) with 500 rooms and 50,000 messages
// in the local cache: on the chat list, then with the room of 10,000 messages open. The dev server
// runs in a process of its own (this program with "--serve"), so the figures are the client's
// alone; it keeps only each room's last message.
//   build/bin/signed_in_memory_bench [shot.png]
// Offscreen unless QT_QPA_PLATFORM says otherwise.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <malloc.h>

#include "chat_routes.h"
#include "chat_bench_support.h"
#include "composition/app_router.h"
#include "composition/root_view.h"
#include "core/config.h"
#include "core/main_window.h"
#include "core/memory_release.h"
#include "core/preferences.h"
#include "core/router.h"
#include "core/service_holders.h"
#include "dev_server.h"
#include "session/session_notifier.h"
#include "settings_model/appearance_settings.h"
#include "store/message_store.h"
#include "support/memory_secure_store.h"
#include "support/screenshot.h"
#include "ui/ui_kit.h"

using namespace kesto;
using bench::residentMb;

namespace {

constexpr int kRooms = 500;
constexpr int kMessages = 50000;
constexpr int kBigRoom = 10000;

// The resident pages of mapped files (the program's and its libraries' code, the fonts), in MB.
double residentFilesMb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("RssFile:")) return line.mid(8).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Resident now, and after the allocator gave freed pages back (with what the heap holds then).
void report(const char* where) {
    const double now = residentMb();
    malloc_trim(0);
    const struct mallinfo2 mi = mallinfo2();
    std::printf("%-34s resident %.1f MB (%.1f MB after malloc_trim; heap in use %.1f MB; mapped files %.1f MB)\n", where, now,
                residentMb(), double(mi.uordblks + mi.hblkhd) / (1024.0 * 1024.0), residentFilesMb());
}

QString roomId(int i) { return i == 0 ? QStringLiteral("r-big") : QStringLiteral("r-%1").arg(i); }
int messagesIn(int i) {
    const int rest = (kMessages - kBigRoom) / (kRooms - 1);
    return i == 0 ? kBigRoom : i == 1 ? kMessages - kBigRoom - rest * (kRooms - 2) : rest;
}
QString partner(int i) { return QStringLiteral("u%1").arg(2 + i % 8, 3, 10, QLatin1Char('0')); }

ChatMessage cachedMessage(const QString& room, qint64 seq, const QString& sender, const QDateTime& start) {
    static const QStringList texts{QStringLiteral("오늘 회의 자료 공유드립니다"), QStringLiteral("확인했습니다"),
                                   QStringLiteral("배포는 내일 오전으로 미루겠습니다. 검토 부탁드리고 의견 있으시면 오늘 중으로 알려 주세요"),
                                   QStringLiteral("네 좋습니다")};
    ChatMessage m;
    m.id = QStringLiteral("c-%1-%2").arg(room).arg(seq);
    m.roomId = room;
    m.seq = seq;
    m.senderId = seq % 3 == 0 ? QStringLiteral("u001") : sender;
    m.clientId = QStringLiteral("cc-%1-%2").arg(room).arg(seq);
    m.kind = QStringLiteral("text");
    m.body = texts.at(int(seq % texts.size())) + QStringLiteral(" #%1").arg(seq);
    m.createdAt = start.addSecs(seq * 40);
    return m;
}

}  // namespace

// "--serve": the rooms, each with its last message only (at the sequence the cache ends at); then
// the address, u001's tokens and the last messages, a line each, and it serves until ended.
int serve(QCoreApplication& app) {
    dev::DevServer server;
    if (!server.start({})) return 1;
    dev::DevChat& chat = server.chat();
    const QString me = QStringLiteral("u001");
    QByteArray out;
    for (int i = 0; i < kRooms; ++i) {
        const bool direct = i % 3 == 1;
        dev::DevRoom& room = chat.createRoom(roomId(i), direct ? QStringLiteral("direct") : QStringLiteral("group"),
                                             direct ? QStringList{me, partner(i)} : QStringList{me, partner(i), partner(i + 3)},
                                             direct ? std::nullopt : std::optional<QString>(i == 0 ? QStringLiteral("큰 방") : QStringLiteral("방 %1").arg(i)));
        room.lastSeq = messagesIn(i) - 1;
        const dev::DevMessage& m = chat.post(partner(i), roomId(i), QStringLiteral("cc-%1-%2").arg(roomId(i)).arg(messagesIn(i)),
                                             QStringLiteral("text"), QStringLiteral("마지막 메시지 %1").arg(i));
        out += QJsonDocument(chat.messageJson(room, m)).toJson(QJsonDocument::Compact) + '\n';
    }
    const dev::IssuedTokens t = server.issueTokens(me);
    const QByteArray head = server.baseUrl().toUtf8() + '\n' + t.accessToken.toUtf8() + '\n' + t.refreshToken.toUtf8() + '\n';
    std::fwrite(head.constData(), 1, size_t(head.size()), stdout);
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout);
    return app.exec();
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--serve") == 0) return serve(app);
    keepLargeBlocksApart();  // as the program's start-up does
    installUiKit();
    QTemporaryDir dir;
    qputenv("APPDATA", dir.path().toUtf8());

    // The server, in a process of its own: its address, u001's tokens and each room's last message.
    QProcess serverProcess;
    serverProcess.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve")});
    QList<QByteArray> lines;
    while (lines.size() < 3 + kRooms) {
        if (!serverProcess.canReadLine() && !serverProcess.waitForReadyRead(30000)) return 1;
        while (serverProcess.canReadLine()) lines.push_back(serverProcess.readLine().trimmed());
    }
    const QString baseUrl = QString::fromUtf8(lines.at(0));
    std::vector<ChatMessage> lasts;
    for (int i = 0; i < kRooms; ++i) lasts.push_back(ChatMessage::fromJson(json::parse(lines.at(3 + i))));
    const QString me = QStringLiteral("u001");

    // The local cache of u001: every room's messages up to the server's last one.
    auto store = std::make_shared<test::MemorySecureStore>();
    {
        auto db = test::await(openChatDatabase(me, store));
        const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-qint64(kBigRoom) * 40 - 3600);
        for (int i = 0; i < kRooms; ++i) {
            std::vector<ChatMessage> rows;
            for (qint64 s = 1; s < messagesIn(i); ++s) rows.push_back(cachedMessage(roomId(i), s, partner(i), start));
            rows.push_back(lasts[std::size_t(i)]);
            test::await(MessageStore::saveServerMessages(*db, std::move(rows)));
        }
        test::await(db->close());
    }

    store->entries[TokenStore::kAccessTokenKey] = QString::fromUtf8(lines.at(1));
    store->entries[TokenStore::kRefreshTokenKey] = QString::fromUtf8(lines.at(2));
    auto prefs = Preferences::load(QDir(dir.path()).filePath(QStringLiteral("prefs.json")));
    auto container = std::make_unique<Container>(std::vector<Override>{
        preferencesProvider.overrideWithValue(prefs),
        appConfigProvider.overrideWithValue(AppConfig::make(prefs, baseUrl, false)),
        secureStoreProvider.overrideWithValue(std::static_pointer_cast<SecureStore>(store)),
        sessionProvider.overrideWith([](Ref& ref) { return std::make_shared<SessionNotifier>(&ref.container()); })});
    Container& c = *container;
    c.read(mainWindowFocusedProvider.notifier()).set(true);
    report("before signing in:");
    QWidget* root = makeRootView(c);
    root->resize(1280, 720);
    root->show();
    UserProfile profile;
    profile.id = me;
    profile.employeeNo = QStringLiteral("1001");
    profile.name = QStringLiteral("김민준");
    c.read(sessionProvider.notifier()).setSession(SessionSignedIn{profile, false});
    test::wait(3000);
    c.read(routerProvider)->go(QStringLiteral("/talk"));
    test::wait(3000);
    std::printf("%d rooms, %d cached messages, 1280x720\n", kRooms, kMessages);
    report("on the chat list:");
    c.read(routerProvider)->go(QStringLiteral("/groups/r-big"));
    test::wait(4000);
    report("with the 10,000-message room open:");
    c.read(routerProvider)->go(QStringLiteral("/talk"));
    test::wait(2000);
    report("back on the chat list:");
    if (argc > 1) test::shoot(*root, QString::fromLocal8Bit(argv[1]));
    delete root;
    serverProcess.kill();
    serverProcess.waitForFinished();
    return 0;
}

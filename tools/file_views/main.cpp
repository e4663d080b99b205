// The attachment card in each of its states, the room file box, and on request the unsafe-file
// notice, the unmarked-file question or the image viewer, against an in-process dev server.
//   kesto-file-views [--theme dark|light] [--size 1280x720] [--show notice|unmarked|viewer|viewer-failed]
//                    [--box error|empty] [--shot out.png]

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include "chat_routes.h"
#include "core/api_client.h"
#include "core/service_holders.h"
#include "dev_server.h"
#include "file_routes.h"
#include "files/downloads.h"
#include "files/file_card.h"
#include "files/file_opener.h"
#include "files/image_viewer.h"
#include "files/room_files.h"
#include "core/token_store.h"
#include "support/coro_test.h"
#include "support/memory_secure_store.h"
#include "support/screenshot.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/toast.h"
#include "ui/ui_kit.h"

using namespace kesto;

namespace {

using Surface = test::ShotSurface;

// A message bubble around a card, with a caption naming the state shown.
QWidget* bubble(const QString& caption, QWidget* card) {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addWidget(new TextBlock(caption, themeOf(box).font(12, 400), &AppPalette::textTertiary, box));
    auto* b = new Surface(&AppPalette::bubbleOther, 14, box);
    auto* in = new QVBoxLayout(b);
    in->setContentsMargins(12, 10, 12, 10);
    in->addWidget(card);
    // With the side margins of 12 the card gets at most 396 pixels; the left alignment below keeps
    // the bubble from stretching over the column.
    b->setMaximumWidth(420);
    col->addWidget(b, 0, Qt::AlignLeft);
    return box;
}

// Copies the dev server's record into the client's form, since no chat message is fetched here.
// The id must already be seeded or added. A file without an expiry gets an invalid QDateTime.
ChatFile chatFileOf(dev::DevFiles& files, const QString& id) {
    const dev::DevFile* f = files.file(id);
    ChatFile c;
    c.id = f->id;
    c.name = f->name;
    c.size = f->size;
    c.mime = f->mime;
    c.hasThumbnail = f->hasThumbnail();
    c.expired = f->expired;
    c.expiresAt = f->expiresAt.value_or(QDateTime());
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addHelpOption();
    cli.addOption({QStringLiteral("theme"), QStringLiteral("dark or light"), QStringLiteral("theme"), QStringLiteral("light")});
    cli.addOption({QStringLiteral("size"), QStringLiteral("Window size WxH"), QStringLiteral("size"), QStringLiteral("1280x720")});
    cli.addOption({QStringLiteral("show"), QStringLiteral("notice, unmarked, viewer or viewer-failed"), QStringLiteral("what")});
    cli.addOption({QStringLiteral("shot"), QStringLiteral("Write a PNG screenshot and quit"), QStringLiteral("file")});
    cli.addOption({QStringLiteral("box"), QStringLiteral("The file box failing (error) or of a room without files (empty)"),
                   QStringLiteral("state")});
    cli.process(app);
    // Set before any widget is built, as bubble() reads the caption's font from the theme while it
    // builds.
    ThemeController::instance().setBrightness(
        cli.value(QStringLiteral("theme")) == QLatin1String("dark") ? Brightness::dark : Brightness::light, false);
    installUiKit();

    dev::DevServer server;
    if (!server.start({})) return 1;
    server.chat().seedDemoRooms();
    server.files().seedDemoFiles();
    dev::DevFile doc;
    doc.id = QStringLiteral("f-doc-1");
    doc.name = QStringLiteral("주간 회의록 - 2026년 12월 마지막 주 안건 정리.docx");
    doc.size = 3 * 1024 * 1024 + 40000;
    server.files().add(doc);
    dev::DevFile sheet = doc;
    sheet.id = QStringLiteral("f-sheet-1");
    sheet.name = QStringLiteral("예산 집행 현황.xlsx");
    sheet.size = 84512;
    server.files().add(sheet);

    auto store = std::make_shared<test::MemorySecureStore>();
    const dev::IssuedTokens t = server.issueTokens(QStringLiteral("u001"));
    // Written straight into the store under TokenStore's own keys, so the client starts signed in
    // as u001 without a login request.
    store->entries[TokenStore::kAccessTokenKey] = t.accessToken;
    store->entries[TokenStore::kRefreshTokenKey] = t.refreshToken;
    const QUrl base(server.baseUrl());
    auto api = ApiClient::create([base] { return base; }, false, std::make_shared<TokenStore>(store), {});
    const QString show = cli.value(QStringLiteral("show"));
    // The callback does nothing in the other modes. With --show unmarked every call throws, which
    // stands for a file that cannot be marked and leads to the question that mode is for.
    auto files = FileService::create(api, [base] { return base; }, [show](const QString&, const QString&) {
        if (show == QLatin1String("unmarked")) throw std::runtime_error("no user attributes");
    });
    QTemporaryDir dir;
    const QString folder = dir.path();
    Container container({fileServiceProvider.overrideWithValue(files), apiClientProvider.overrideWithValue(api),
                         downloadFolderProvider.overrideWithValue([folder] { return folder; })});

    // A saved copy for the done card.
    const QString savedPath = QDir(folder).filePath(QStringLiteral("3분기 실적 보고서.pdf"));
    // The done entry below names this path, so a file must really be there when the card is
    // opened.
    QFile saved(savedPath);
    saved.open(QIODevice::WriteOnly);
    saved.write("%PDF-1.4");
    saved.close();
    // The entries are set by hand before the cards exist, and no transfer runs behind them: the
    // busy one stays at 42 percent. f-setup-1 gets no entry, which gives the card not yet
    // downloaded; f-old-1 needs none, as its state comes from the file's own expiry.
    DownloadsNotifier& downloads = container.read(downloadsProvider.notifier());
    downloads.setEntry(downloadKeyOf(QStringLiteral("f-doc-1")), DownloadEntry{DownloadProgressState::busy, 0.42, {}});
    downloads.setEntry(downloadKeyOf(QStringLiteral("f-pdf-1")), DownloadEntry{DownloadProgressState::done, std::nullopt, savedPath});
    downloads.setEntry(downloadKeyOf(QStringLiteral("f-sheet-1")), DownloadEntry{DownloadProgressState::failed, std::nullopt, {}});

    // Declared after the container, so the widgets that refer to it are destroyed first.
    QWidget window;
    window.setWindowTitle(QStringLiteral("KESTO v2 파일"));
    // 1280x720 splits into 1280 and 720. A missing or unreadable part counts as 0, and the
    // layout's minimum size then decides.
    const QStringList size = cli.value(QStringLiteral("size")).split(QLatin1Char('x'));
    window.resize(size.value(0).toInt(), size.value(1).toInt());
    auto* outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new Surface(&AppPalette::background);
    auto* scope = new ToastPlacementScope(page);
    outer->addWidget(scope);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* messages = new QWidget(page);
    auto* grid = new QGridLayout(messages);
    grid->setContentsMargins(24, 20, 24, 20);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(16);
    dev::DevFiles& df = server.files();
    // The photo spans rows 0 to 2 of the first column beside three file cards; the expired card
    // sits under it in row 3.
    grid->addWidget(bubble(QStringLiteral("사진 (썸네일)"), new FileAttachmentCard(container, chatFileOf(df, QStringLiteral("f-photo-1")), QStringLiteral("image"))), 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(bubble(QStringLiteral("받기 전"), new FileAttachmentCard(container, chatFileOf(df, QStringLiteral("f-setup-1")), QStringLiteral("file"))), 0, 1);
    grid->addWidget(bubble(QStringLiteral("받는 중"), new FileAttachmentCard(container, chatFileOf(df, QStringLiteral("f-doc-1")), QStringLiteral("file"))), 1, 1);
    grid->addWidget(bubble(QStringLiteral("받음"), new FileAttachmentCard(container, chatFileOf(df, QStringLiteral("f-pdf-1")), QStringLiteral("file"))), 2, 1);
    grid->addWidget(bubble(QStringLiteral("실패"), new FileAttachmentCard(container, chatFileOf(df, QStringLiteral("f-sheet-1")), QStringLiteral("file"))), 3, 1);
    grid->addWidget(bubble(QStringLiteral("보관 기간 지남"), new FileAttachmentCard(container, chatFileOf(df, QStringLiteral("f-old-1")), QStringLiteral("file"))), 3, 0);
    // Row 4 and column 2 hold nothing and take the spare space, so the cards keep together at the
    // top left.
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(2, 1);
    row->addWidget(messages, 1);

    const QString box = cli.value(QStringLiteral("box"));
    // Must come before the RoomFilesView is made, so its first request already meets the fault.
    // The path names r-all, the room shown in this mode.
    if (box == QLatin1String("error")) server.injectFault(QStringLiteral("/api/rooms/r-all/files"), dev::Fault::serverError());
    RoomWithMembers room;
    if (box == QLatin1String("empty"))
        server.chat().createRoom(QStringLiteral("r-empty"), QStringLiteral("group"), {QStringLiteral("u001"), QStringLiteral("u002")},
                                 QStringLiteral("새 프로젝트"));
    room.room.id = box == QLatin1String("empty") ? QStringLiteral("r-empty") : QStringLiteral("r-all");
    room.room.name = QStringLiteral("전체 공지방");
    for (const QString& id : server.chat().room(room.room.id)->members) {
        UserRow u;
        u.id = id;
        if (const dev::DemoUser* d = server.data().userById(id)) u.name = d->profile.value(QStringLiteral("name")).toString();
        if (id != QLatin1String("u003")) room.members.push_back(u);  // u003 has left: "알 수 없음"
    }
    row->addWidget(new RoomFilesView(container, room, nullptr, [] {}, false, true, page));
    window.show();

    // The window gets 300 ms to show and lay out before anything opens over it. Capturing by
    // reference works because exec() below runs inside main, while the locals still exist.
    QTimer::singleShot(300, &window, [&] {
        if (show == QLatin1String("notice")) {
            runDetached(showUnsafeFileNotice(messages, container, QDir(folder).filePath(QStringLiteral("setup.exe"))), QStringLiteral("notice"));
        } else if (show == QLatin1String("unmarked")) {
            if (auto* c = messages->findChild<FileAttachmentCard*>(QStringLiteral("file-card-f-photo-1"))) c->openViewer();
            for (auto* c : messages->findChildren<FileAttachmentCard*>())
                if (c->file().id == QLatin1String("f-pdf-1")) {
                    // The pdf was set to done earlier; that entry is dropped first, so that open()
                    // does not start from the saved copy and the throwing callback gets its turn.
                    container.read(downloadsProvider.notifier()).forgetUnlessBusy(c->key());
                    c->open();
                }
        } else if (show == QLatin1String("viewer") || show == QLatin1String("viewer-failed")) {
            // The failure: a picture whose keeping time is over and that has no thumbnail.
            const ChatFile f = chatFileOf(df, show == QLatin1String("viewer") ? QStringLiteral("f-photo-1") : QStringLiteral("f-old-1"));
            auto* viewer = new ImageViewerDialog(f, files, [] {}, &window);
            viewer->open();
        }
    });
    if (cli.isSet(QStringLiteral("shot"))) {
        const QString file = cli.value(QStringLiteral("shot"));
        // Both timers start together, so this comes 1500 ms after --show had its turn.
        QTimer::singleShot(1800, &window, [&window, file] {
            // On xcb the whole screen is taken, as grabWindow(0) also catches dialogs that are
            // windows of their own; grab() renders just this window and its children.
            const QPixmap shot = QGuiApplication::platformName() == QLatin1String("xcb") ? window.screen()->grabWindow(0)
                                                                                          : window.grab();
            QCoreApplication::exit(shot.save(file, "PNG") ? 0 : 1);
        });
    }
    // With --shot this is the exit code passed by the timer, 1 when the picture could not be
    // saved; otherwise the loop runs until the window is closed.
    const int rc = QApplication::exec();
    // The service goes before the client it was created with, and both before the server, which is
    // destroyed when main returns.
    files->dispose();
    api->close();
    return rc;
}

// The attachment card, the file row button, the viewer and the room file box against the dev
// server, with a recording opener in place of the desktop's.

#include <QApplication>
#include <QBuffer>
#include <QVBoxLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "chat_routes.h"
#include "core/service_holders.h"
#include "files/downloads.h"
#include "link/file_names.h"
#include "files/file_card.h"
#include "files/file_opener.h"
#include "files/image_viewer.h"
#include "files/room_files.h"
#include "files_fixture.h"
#include "ui/buttons.h"
#include "ui/dialogs.h"
#include "ui/morph_button.h"
#include "ui/reordering_list.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/toast.h"

using namespace kesto;
using namespace kesto::test;

namespace {

// Keeps each path it is given and starts nothing, so a test can tell opening from revealing.
// openResult is what open() reports back to its caller, true unless a test changes it.
class RecordingOpener : public FileOpener {
public:
    bool open(const QString& path) override {
        opened << path;
        return openResult;
    }
    bool canReveal() const override { return true; }
    // The path is taken by value because a coroutine can run on after the caller's string has
    // gone.
    QCoro::Task<void> reveal(QString path) override {
        revealed << path;
        co_return;
    }
    QCoro::Task<void> share(QString) override { co_return; }
    QStringList opened, revealed;
    bool openResult = true;
};

// Puts the recording opener behind the provider, so the widgets under test reach it the way they
// would reach the desktop's. fileOf() registers a file on the server and returns the ChatFile for
// it, and card() shows one in the host layout. The opener is a member with an initializer, so it
// exists before SetUp runs and whenever the overrides are asked for.
class FileViewsTest : public FileWindowTest {
protected:
    std::vector<Override> extraOverrides() override {
        return {fileOpenerProvider.overrideWithValue(std::static_pointer_cast<FileOpener>(opener))};
    }
    ChatFile fileOf(const QString& id, const QString& name, qint64 size, const QString& kind = QStringLiteral("file")) {
        dev::DevFile& f = addFile(id, name, size);
        // The kind decides here only whether the server has a thumbnail for the file. A card is
        // told its kind separately, so a test has to pass "image" to card() as well.
        if (kind == QLatin1String("image")) f.thumbnail = pngBytes(40, 30);
        ChatFile c = chatFile(f);
        c.hasThumbnail = f.hasThumbnail();
        return c;
    }
    static QByteArray pngBytes(int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        // The buffer writes into bytes through a pointer, so the array has to outlive it;
        // declaring the array first sees to that.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    FileAttachmentCard* card(const ChatFile& f, const QString& kind = QStringLiteral("file"), bool interactive = true) {
        // The card becomes a child of host, which deletes it, so a test can add several without
        // cleaning up.
        auto* c = new FileAttachmentCard(*container, f, kind, interactive, host);
        hostLayout->addWidget(c);
        viewTurn();
        return c;
    }
    // Finds a dialog by object name among the visible top-level windows. It returns null while
    // there is none, so tests poll it through waitFor. The visibility test passes over a closed
    // dialog that has not been deleted yet.
    static QDialog* dialog(const QString& key) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == key) return d;
        return nullptr;
    }
    static QString dialogText(QDialog* d) { return d->findChild<TextBlock*>(QStringLiteral("confirm-message"))->text(); }
    DownloadsNotifier& downloads() { return container->read(downloadsProvider.notifier()); }

    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
};

// The last extension decides and letter case does not: "a.pdf.exe" is refused although it contains
// ".pdf". A name without an extension is refused as well, and so are "svg" and "html", which can
// carry script. For the icon the kind goes before the extension, so "a.pdf" of kind "image" gets
// the picture glyph.
TEST(SafeFileTypes, AreTheTwentyTwoExtensionsInLowerCase) {
    for (const char* name : {"report.PDF", "a.txt", "a.csv", "a.doc", "a.docx", "a.xls", "a.xlsx", "a.ppt", "a.pptx", "a.hwp",
                             "a.hwpx", "a.jpg", "a.JPEG", "a.png", "a.gif", "a.webp", "a.bmp", "a.mp4", "a.mov", "a.mp3",
                             "a.wav", "a.zip"})
        EXPECT_TRUE(isSafeFileType(QString::fromLatin1(name))) << name;
    for (const char* name : {"pdf", "report.", "setup.exe", "a.pdf.exe", "a.js", "a.svg", "a.html", "a.lnk", ""})
        EXPECT_FALSE(isSafeFileType(QString::fromLatin1(name))) << name;
    EXPECT_EQ(fileIconFor(QStringLiteral("a.pdf"), QStringLiteral("image")), fileglyph::picture);
    EXPECT_EQ(fileIconFor(QStringLiteral("a.PPTX"), QStringLiteral("file")), fileglyph::presentation);
    EXPECT_EQ(fileIconFor(QStringLiteral("a.csv"), QStringLiteral("file")), fileglyph::spreadsheet);
    EXPECT_EQ(fileIconFor(QStringLiteral("a.zip"), QStringLiteral("file")), fileglyph::archive);
    EXPECT_EQ(fileIconFor(QStringLiteral("a.hwp"), QStringLiteral("file")), fileglyph::document);
}

// Walks down the order in which a card picks its form: expired, then thumbnail, then file row. A
// form that is not chosen leaves its widgets out, so the lookups for them return null, and that is
// what tells the forms apart.
TEST_F(FileViewsTest, TheCardShowsOneOfItsFormsInTheOrderOfItsTests) {
    ChatFile expired = fileOf(QStringLiteral("old"), QStringLiteral("old.xlsx"), 100);
    expired.expired = true;
    auto* e = card(expired);
    EXPECT_NE(e->findChild<QWidget*>(QStringLiteral("expired-notice")), nullptr);
    EXPECT_EQ(e->downloadButton(), nullptr);
    // Past its keeping date it is expired too, even when saved earlier.
    ChatFile dated = fileOf(QStringLiteral("dated"), QStringLiteral("d.pdf"), 100);
    // The expired flag stays unset, so the date alone has to decide, and it has to win over the
    // finished download entered below.
    dated.expiresAt = QDateTime::currentDateTimeUtc().addSecs(-60);
    downloads().setEntry(downloadKeyOf(dated.id), DownloadEntry{DownloadProgressState::done, std::nullopt, QStringLiteral("/x")});
    EXPECT_NE(card(dated)->findChild<QWidget*>(QStringLiteral("expired-notice")), nullptr);

    const ChatFile photo = fileOf(QStringLiteral("ph"), QStringLiteral("photo.png"), 100, QStringLiteral("image"));
    auto* t = card(photo, QStringLiteral("image"));
    ASSERT_NE(t->thumbnail(), nullptr);
    EXPECT_EQ(t->thumbnail()->objectName(), QStringLiteral("thumb-ph"));
    // The picture comes from the server, so the thumbnail is still loading right after the card is
    // built.
    EXPECT_TRUE(t->thumbnail()->isLoading());
    EXPECT_TRUE(waitFor([&] { return t->thumbnail()->hasPicture(); }));
    EXPECT_EQ(t->downloadButton(), nullptr);

    // A picture without a thumbnail, or a card that is not interactive, shows the file row.
    ChatFile bare = photo;
    // The server still has a thumbnail for this id; the card goes by the flag in its ChatFile.
    bare.hasThumbnail = false;
    auto* r = card(bare, QStringLiteral("image"));
    EXPECT_EQ(r->thumbnail(), nullptr);
    EXPECT_NE(r->findChild<QWidget*>(QStringLiteral("file-type-tile")), nullptr);
    auto* still = card(photo, QStringLiteral("image"), false);
    EXPECT_EQ(still->thumbnail(), nullptr);
    EXPECT_EQ(still->downloadButton(), nullptr);

    ChatFile unnamed = fileOf(QStringLiteral("nn"), QString(), 0);
    auto* n = card(unnamed);
    EXPECT_EQ(n->findChild<TextBlock*>(QStringLiteral("file-name"))->text(), QStringLiteral("파일"));
    // Size 0 leaves the size line out altogether, where a literal reading would show an empty
    // file.
    EXPECT_EQ(n->findChild<TextBlock*>(QStringLiteral("file-size")), nullptr);
}

TEST_F(FileViewsTest, GetSavesAndTheCardFollowsItsEntry) {
    const ChatFile f = fileOf(QStringLiteral("f1"), QStringLiteral("보고서.pdf"), 200000);
    auto* c = card(f);
    EXPECT_EQ(c->downloadButton()->objectName(), QStringLiteral("file-download-f1"));
    EXPECT_EQ(c->downloadButton()->state(), MorphState::idle);
    // isVisibleTo asks whether the button would show inside the card, whatever the state of the
    // windows around it. Open and reveal take turns: open before the file is saved, reveal
    // afterwards.
    EXPECT_TRUE(c->openButton()->isVisibleTo(c));
    EXPECT_FALSE(c->revealButton()->isVisibleTo(c));
    c->download();
    // The entry is tested before its phase is read, because the first polls may come before there
    // is one.
    ASSERT_TRUE(waitFor([&] { return downloads().entry(downloadKeyOf(f.id)) &&
                                      downloads().entry(downloadKeyOf(f.id))->phase == DownloadProgressState::done; }));
    viewTurn();
    const QString saved = downloads().entry(downloadKeyOf(f.id))->file;
    EXPECT_EQ(QFileInfo(saved).fileName(), QStringLiteral("보고서.pdf"));
    EXPECT_EQ(c->downloadButton()->state(), MorphState::done);
    EXPECT_FALSE(c->openButton()->isVisibleTo(c));
    EXPECT_TRUE(c->revealButton()->isVisibleTo(c));
    EXPECT_EQ(snackText(), QStringLiteral("저장했습니다: ") + saved);

    // A second card of the same file shows the same state.
    auto* twin = card(f);
    // The state belongs to the notifier, under the file's key, and not to the card, so a card
    // built after the download starts out as done.
    EXPECT_EQ(twin->downloadButton()->state(), MorphState::done);

    // Open: a safe type opens at once.
    c->open();
    ASSERT_TRUE(waitFor([&] { return !opener->opened.isEmpty(); }));
    EXPECT_EQ(opener->opened, QStringList{saved});

    // Deleted in the folder: reveal forgets the entry, open downloads anew.
    QFile::remove(saved);
    c->reveal();
    viewTurn();
    // The path was checked before use: nothing reached the opener, and with the entry gone the
    // button can offer the download again.
    EXPECT_TRUE(opener->revealed.isEmpty());
    EXPECT_EQ(downloads().entry(downloadKeyOf(f.id)), std::nullopt);
    EXPECT_EQ(c->downloadButton()->state(), MorphState::idle);
    c->open();
    // The first path is still in the list, so the newly saved file is the one at index 1.
    ASSERT_TRUE(waitFor([&] { return opener->opened.size() == 2; }));
    EXPECT_TRUE(QFileInfo::exists(opener->opened[1]));
}

TEST_F(FileViewsTest, AnExecutableIsSavedWithoutAskingAndNeverStarted) {
    const ChatFile f = fileOf(QStringLiteral("exe"), QStringLiteral("setup.exe"), 5000);
    auto* c = card(f);
    c->open();  // not saved yet: downloads first, then the notice
    QDialog* notice = nullptr;
    // The assignment inside the condition keeps the pointer found by the last poll for the checks
    // that follow.
    ASSERT_TRUE(waitFor([&] { return (notice = dialog(QStringLiteral("unsafe-file-notice"))) != nullptr; }));
    EXPECT_EQ(dialogText(notice), QStringLiteral("이 파일은 실행 파일일 수 있어 바로 열지 않습니다. 보낸 사람을 확인한 뒤 폴더에서 직접 여세요."));
    auto* reveal = notice->findChild<AppButton*>(QStringLiteral("unsafe-file-reveal"));
    auto* close = notice->findChild<AppButton*>(QStringLiteral("unsafe-file-close"));
    ASSERT_TRUE(reveal && close);
    EXPECT_EQ(reveal->text(), QStringLiteral("폴더에서 보기"));
    EXPECT_EQ(close->text(), QStringLiteral("닫기"));
    // Checked here and again after the button: neither the end of the download nor the reveal may
    // start the program.
    EXPECT_TRUE(opener->opened.isEmpty());
    reveal->click();
    ASSERT_TRUE(waitFor([&] { return !opener->revealed.isEmpty(); }));
    EXPECT_TRUE(opener->opened.isEmpty());
    // One entry shows that the file was fetched once and that the notice took nothing away.
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("setup.exe")});
}

TEST_F(FileViewsTest, AnUnmarkedFileAsksFirstAndCloseOpensNothing) {
    // Set before the download starts, because the mark is written while the file is being saved.
    // It stays on for both halves of this test.
    failMarks = true;
    const ChatFile safe = fileOf(QStringLiteral("m1"), QStringLiteral("a.txt"), 100);
    auto* c = card(safe);
    c->open();
    QDialog* ask = nullptr;
    ASSERT_TRUE(waitFor([&] { return (ask = dialog(QStringLiteral("unmarked-open-dialog"))) != nullptr; }));
    auto* cancel = ask->findChild<AppButton*>(QStringLiteral("unmarked-open-cancel"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("닫기"));
    // The confirm button is not the default: focus starts on "닫기".
    EXPECT_EQ(ask->findChild<DialogActions*>()->initialFocus(), cancel);
    cancel->click();
    // There is no event to wait for when nothing should happen, so the loop runs for 20 ms to give
    // an unwanted open the time to show.
    pump(std::chrono::milliseconds(20));
    EXPECT_TRUE(opener->opened.isEmpty());

    // The unsafe notice says so too.
    const ChatFile exe = fileOf(QStringLiteral("m2"), QStringLiteral("run.bat"), 100);
    // Marks still fail here, so this notice has to carry the extra sentence after its usual text.
    // For the text file the failed mark brought up a question of its own instead.
    card(exe)->open();
    QDialog* notice = nullptr;
    ASSERT_TRUE(waitFor([&] { return (notice = dialog(QStringLiteral("unsafe-file-notice"))) != nullptr; }));
    EXPECT_TRUE(dialogText(notice).endsWith(QStringLiteral(" 이 파일에는 Windows의 '인터넷에서 받음' 표시를 붙이지 못해, 열 때 Windows나 Office가 따로 확인하지 않을 수 있습니다.")));
}

TEST_F(FileViewsTest, FailuresEndAsSnackMessagesAndNeverLeaveTheCardBusy) {
    ChatFile gone = fileOf(QStringLiteral("gone"), QStringLiteral("g.pdf"), 100);
    server.files().file(QStringLiteral("gone"))->expired = true;  // the server knows before the card
    // The ChatFile was made before the server's copy expired, so this card still offers the
    // download and meets the refusal only when it asks.
    auto* c = card(gone);
    c->download();
    ASSERT_TRUE(waitFor([&] { return snackText() == QStringLiteral("보관 기간이 지난 파일입니다"); }));
    viewTurn();
    EXPECT_EQ(c->downloadButton()->state(), MorphState::failed);

    // The copy is not flagged as expired either, so its card has a download to offer. An id of
    // ".." is refused as invalid, and that error is shown to the user as the general message.
    ChatFile hostile = gone;
    hostile.id = QStringLiteral("..");
    auto* h = card(hostile);
    h->download();
    ASSERT_TRUE(waitFor([&] { return snackText() == QStringLiteral("파일을 받지 못했습니다"); }));
    // Calls the mapping directly with a made-up disk failure. The user gets a fixed text, without
    // the detail "full" or the path.
    EXPECT_EQ(downloadErrorMessage(std::make_exception_ptr(FileSystemError(QStringLiteral("full"), QStringLiteral("/x")))),
              QStringLiteral("파일을 저장하지 못했습니다"));
}

TEST_F(FileViewsTest, CancelFromTheButtonLeavesNoEntryAndNoFile) {
    // 16 MiB keeps the download running long enough to be caught in the middle.
    const ChatFile f = fileOf(QStringLiteral("big"), QStringLiteral("big.bin"), 16 * 1024 * 1024);
    auto* c = card(f);
    c->download();
    ASSERT_TRUE(waitFor([&] {
        auto e = downloads().entry(downloadKeyOf(f.id));
        // Progress can still be empty after the entry appears; waiting for a value above 0 makes
        // sure that bytes are arriving before the cancel.
        return e && e->progress && *e->progress > 0;
    }));
    // While it downloads, "열기" has no action: disabled, 32 by 32 all the same.
    EXPECT_TRUE(waitFor([&] { return !c->openButton()->hasAction(); }));
    EXPECT_FALSE(c->openButton()->isEnabled());
    EXPECT_EQ(c->openButton()->size(), QSize(32, 32));
    EXPECT_EQ(c->openButton()->toolTip(), QStringLiteral("열기"));
    c->cancel();
    // A cancel removes the entry instead of marking it as failed, so the card goes back to where
    // it began.
    ASSERT_TRUE(waitFor([&] { return !downloads().entry(downloadKeyOf(f.id)); }));
    EXPECT_TRUE(waitFor([&] { return c->openButton()->hasAction() && c->openButton()->isEnabled(); }));
    // The entry and the partial file need not vanish at the same moment, so the folder is polled
    // on its own.
    EXPECT_TRUE(waitFor([&] { return folderEntries().isEmpty(); }));
}

TEST_F(FileViewsTest, TheViewerShowsTheWholeFileOrTheThumbnailOrTheFailure) {
    // The whole picture.
    dev::DevFile& photo = addFile(QStringLiteral("pic"), QStringLiteral("p.png"), 0);
    // A real picture replaces the pattern bytes, and size has to follow it or it would stay at the
    // 0 given above.
    photo.content = pngBytes(800, 600);
    photo.size = photo.content.size();
    photo.thumbnail = pngBytes(80, 60);
    ChatFile pic = chatFile(photo);
    ImageViewerDialog whole(pic, service, {}, window.get());
    // open() returns at once, unlike exec(), so the test can go on and wait for the picture. The
    // dialog lives on the stack and is destroyed before its parent window, which by then no longer
    // has it as a child and will not delete it again.
    whole.open();
    EXPECT_EQ(whole.objectName(), QStringLiteral("image-viewer"));
    ASSERT_TRUE(waitFor([&] { return whole.shown() == ImageViewerDialog::Shown::whole; }));
    EXPECT_LE(whole.width(), 1000);
    EXPECT_LE(whole.height(), 800);

    // Expired without a thumbnail: the expiry text.
    dev::DevFile& old = addFile(QStringLiteral("oldpic"), QStringLiteral("o.png"), 10);
    old.expired = true;
    ImageViewerDialog expired(chatFile(old), service, {}, window.get());
    expired.open();
    ASSERT_TRUE(waitFor([&] { return expired.shown() == ImageViewerDialog::Shown::failure; }));
    EXPECT_EQ(expired.failureText(), QStringLiteral("보관 기간이 지난 파일입니다"));

    // Expired with a thumbnail at hand: the thumbnail stays.
    dev::DevFile& kept = addFile(QStringLiteral("keptpic"), QStringLiteral("k.png"), 10);
    kept.thumbnail = pngBytes(80, 60);
    // This has to come before the expiry: the service keeps the thumbnail it has fetched, and that
    // copy is what the viewer can still show afterwards.
    await(service->thumbnailFor(QStringLiteral("keptpic")));
    kept.expired = true;
    ImageViewerDialog stays(chatFile(kept), service, {}, window.get());
    stays.open();
    // The failure text tells that loading the whole file has ended badly. The thumbnail may be on
    // screen before that, so waiting for shown() alone could pass too early.
    ASSERT_TRUE(waitFor([&] { return !stays.failureText().isEmpty(); }));
    EXPECT_EQ(stays.shown(), ImageViewerDialog::Shown::thumbnail);

    // Bytes that are no picture: the placeholder.
    dev::DevFile& junk = addFile(QStringLiteral("junk"), QStringLiteral("j.png"), 1000);
    ImageViewerDialog broken(chatFile(junk), service, {}, window.get());
    broken.open();
    // The 1000 pattern bytes arrive without an error but cannot be decoded, which is why this ends
    // in the placeholder and not in the failure form.
    ASSERT_TRUE(waitFor([&] { return broken.shown() == ImageViewerDialog::Shown::placeholder; }));
}

// ---- the room file box -----------------------------------------------------------------------

class RoomFilesTest : public FileViewsTest {
protected:
    void SetUp() override {
        // The base set-up goes first. After it, room r1 exists twice, on the server and as the
        // local copy handed to the view, so the room and member ids have to match on both sides.
        FileViewsTest::SetUp();
        server.chat().createRoom(QStringLiteral("r1"), QStringLiteral("group"), {QStringLiteral("u001"), QStringLiteral("u002")},
                                 QStringLiteral("기획팀"));
        room.room.id = QStringLiteral("r1");
        UserRow me;
        me.id = QStringLiteral("u001");
        me.name = QStringLiteral("김민준");
        UserRow peer;
        peer.id = QStringLiteral("u002");
        peer.name = QStringLiteral("이서연");
        room.members = {me, peer};
    }
    void post(const QString& sender, const QString& fileId, const QString& kind = QStringLiteral("file")) {
        server.files().postFileMessage(sender, QStringLiteral("r1"), fileId, kind);
    }
    // page chooses between the side panel and the full page, which carry different object names.
    // The callback just counts requests to close, so the view stays in place and can still be
    // looked at.
    RoomFilesView* view(bool page = false) {
        auto* v = new RoomFilesView(*container, room, nullptr, [this] { ++closed; }, page, true, host);
        hostLayout->addWidget(v);
        return v;
    }
    // Gives null as long as the view has no row for the file, so it can be polled while the list
    // loads.
    QWidget* row(RoomFilesView* v, const QString& fileId) { return v->findChild<QWidget*>(QStringLiteral("room-file-") + fileId); }
    RoomWithMembers room;
    int closed = 0;
};

TEST_F(RoomFilesTest, ARoomWithoutFilesSaysSo) {
    auto* v = view();
    EXPECT_EQ(v->objectName(), QStringLiteral("room-files-panel"));
    EXPECT_EQ(v->width(), 300);
    // The first load runs in the background; before it ends, an empty list would not yet mean a
    // room without files.
    ASSERT_TRUE(waitFor([&] { return !v->state()->loading(); }));
    viewTurn();
    auto* empty = v->findChild<EmptyState*>();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisibleTo(v));
    EXPECT_EQ(empty->title(), QStringLiteral("파일이 없어요"));
    v->findChild<AppIconButton*>(QStringLiteral("room-files-close"))->click();
    EXPECT_EQ(closed, 1);
}

TEST_F(RoomFilesTest, PagesGoBackFromTheLastSeqAndRowsSayWhatTheyAre) {
    // These 55 files and the expired one below make 56. With 50 to a page and the newest first,
    // page one holds "old" and p54 down to p6, leaving p5 to p0 for page two. The text message
    // posted in between must not use up a place.
    for (int i = 0; i < 55; ++i) {
        addFile(QStringLiteral("p") + QString::number(i), QStringLiteral("file%1.pdf").arg(i), 1024 * (i + 1));
        post(QStringLiteral("u002"), QStringLiteral("p") + QString::number(i));
    }
    server.chat().post(QStringLiteral("u002"), QStringLiteral("r1"), QStringLiteral("text-1"), QStringLiteral("text"), QStringLiteral("hi"));
    dev::DevFile& old = addFile(QStringLiteral("old"), QStringLiteral("old.pdf"), 10);
    old.expired = true;
    post(QStringLiteral("u009"), QStringLiteral("old"));  // a sender who is not a member
    // Clears the log so that index 0 is the view's own first request.
    server.clearRequests();

    auto* v = view();
    ASSERT_TRUE(waitFor([&] { return !v->state()->loading(); }));
    viewTurn();
    EXPECT_EQ(v->state()->files().size(), 50u);
    EXPECT_TRUE(v->state()->hasMore());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].query, QStringLiteral("limit=50"));

    QWidget* expired = row(v, QStringLiteral("old"));
    ASSERT_NE(expired, nullptr);
    EXPECT_EQ(expired->findChild<TextBlock*>(QStringLiteral("room-file-subtitle"))->text(), QStringLiteral("보관 기간이 지났습니다"));
    EXPECT_EQ(expired->findChild<MorphButton*>(), nullptr);
    QWidget* newest = row(v, QStringLiteral("p54"));
    ASSERT_NE(newest, nullptr);
    const QString subtitle = newest->findChild<TextBlock*>(QStringLiteral("room-file-subtitle"))->text();
    // p54 was added with 1024 * 55 bytes, hence 55.0 KB; the sender is shown by name and not by
    // id.
    EXPECT_TRUE(subtitle.startsWith(QStringLiteral("55.0 KB · 이서연 · "))) << subtitle.toStdString();
    EXPECT_TRUE(subtitle.endsWith(QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd"))));
    EXPECT_NE(newest->findChild<MorphButton*>(QStringLiteral("room-file-download-p54")), nullptr);

    // The list runs from newest to oldest, so back() is the oldest file loaded so far. Its seq is
    // read now, because the next page will move the end of the list.
    const std::int64_t lastSeq = v->state()->files().back().seq;
    v->list()->scrollToOffset(1 << 20);  // the footer at the end of the list
    viewTurn();
    auto* more = v->findChild<AppButton*>(QStringLiteral("room-files-more"));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text(), QStringLiteral("더 보기"));
    more->click();
    viewTurn();
    // The footer may be rebuilt when the state changes, so the button is looked up again and the
    // old pointer is not used.
    more = v->findChild<AppButton*>(QStringLiteral("room-files-more"));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text(), QStringLiteral("불러오는 중…"));
    EXPECT_FALSE(more->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !v->state()->loading(); }));
    viewTurn();
    EXPECT_EQ(v->findChild<AppButton*>(QStringLiteral("room-files-more")), nullptr);  // nothing more to load
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].query, QStringLiteral("before=%1&limit=50").arg(lastSeq));
    // 50 and 6 make 56: the file whose seq was sent as "before" is left out of the second page and
    // does not appear twice.
    EXPECT_EQ(v->state()->files().size(), 56u);
    EXPECT_FALSE(v->state()->hasMore());
}

TEST_F(RoomFilesTest, AnErrorKeepsWhatWasLoadedAndOffersToTryAgain) {
    const QString path = QStringLiteral("/api/rooms/r1/files");
    dev::Fault once = dev::Fault::serverError();
    // One fault fails the first load and leaves the retry to a working server.
    once.times = 1;
    server.injectFault(path, once);
    auto* v = view(true);
    EXPECT_EQ(v->objectName(), QStringLiteral("room-files-page"));
    ASSERT_TRUE(waitFor([&] { return !v->state()->loading(); }));
    viewTurn();
    EXPECT_EQ(v->state()->error(), QStringLiteral("서버 오류가 발생했습니다"));
    auto* retry = v->findChild<AppButton*>(QStringLiteral("room-files-retry"));
    ASSERT_TRUE(retry && retry->isVisibleTo(v));
    // Added while the error is showing, so that the retry has something to bring; with an empty
    // room, success could not be told from the state before it.
    addFile(QStringLiteral("a"), QStringLiteral("a.pdf"), 10);
    post(QStringLiteral("u002"), QStringLiteral("a"));
    retry->click();
    // Just after the click the load may not have started, and "not loading" alone could end the
    // wait at once. A file in the list can come only from a load that succeeded.
    ASSERT_TRUE(waitFor([&] { return !v->state()->loading() && !v->state()->files().empty(); }));
    EXPECT_EQ(v->state()->error(), std::nullopt);
}

TEST_F(RoomFilesTest, ASavedFileDeletedSinceIsDownloadedAgain) {
    addFile(QStringLiteral("a"), QStringLiteral("a.pdf"), 1000);
    post(QStringLiteral("u002"), QStringLiteral("a"));
    auto* v = view();
    ASSERT_TRUE(waitFor([&] { return row(v, QStringLiteral("a")) != nullptr; }));
    // The list may lay its rows out anew between steps: the button is looked up each time.
    auto button = [&] { return row(v, QStringLiteral("a"))->findChild<MorphButton*>(QStringLiteral("room-file-download-a")); };
    button()->click();
    // The key is spelled out here instead of built with downloadKeyOf, which pins its "file:"
    // prefix for this row.
    ASSERT_TRUE(waitFor([&] { auto e = downloads().entry(QStringLiteral("file:a")); return e && e->phase == DownloadProgressState::done; }));
    const QString first = downloads().entry(QStringLiteral("file:a"))->file;
    viewTurn();
    EXPECT_EQ(button()->state(), MorphState::done);
    QFile::remove(first);
    button()->click();
    // Right after the click the old entry still says done, so the wait also asks for the file to
    // exist; otherwise it would end with the path that was just deleted.
    ASSERT_TRUE(waitFor([&] { auto e = downloads().entry(QStringLiteral("file:a")); return e && e->phase == DownloadProgressState::done && QFileInfo::exists(e->file); }));
    // Unlike open() on a card, this button stops once the file is saved again; opening it takes
    // one more click.
    EXPECT_TRUE(opener->opened.isEmpty());
    button()->click();  // saved and there: opened
    ASSERT_TRUE(waitFor([&] { return !opener->opened.isEmpty(); }));
}

}  // namespace

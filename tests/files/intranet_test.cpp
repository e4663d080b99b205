// Intranet files: which picture sources load, attachments saved like every download, the list's
// one download per id and its messages, the error view and the document body's loaders.

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QVBoxLayout>

#include "core/helpers.h"
#include "core/platform_kind.h"
#include "core/service_holders.h"
#include "files/downloads.h"
#include "link/file_names.h"
#include "files/intranet_views.h"
#include "files_fixture.h"
#include "intranet_routes.h"
#include "mail/html/html_body_view.h"
#include "mail/html/mail_image_loader.h"
#include "ui/buttons.h"
#include "ui/text_block.h"
#include "ui/toast.h"

using namespace kesto;
using namespace kesto::test;

namespace {

// Gives empty bytes when the file can't be opened, so a missing file and an empty one look alike.
// The callers compare with non-empty contents, which makes a missing file fail the comparison.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// ---- picture sources ------------------------------------------------------------------------

TEST(IntranetImageSourceTest, OnlyRelativeIntranetFilePathsWithAValidIdAreOurs) {
    // One source with the id expected from it. An empty id means the source must be refused; a set
    // id is the decoded form, not the text as it stood in the path.
    struct Case {
        const char* source;
        std::optional<const char*> id;
    };
    // The checks have to hold on the decoded text: "%61%62c" passes as "abc", while "%2E%2E" turns
    // into ".." and "a%2Fb" into "a/b", and both are refused. A query is cut off before the id is
    // read, so "a1?size=small" gives "a1".
    const Case cases[] = {
        {"/api/intranet-files/a1", "a1"},
        {"/api/intranet-files/Doc_2024-05.v2", "Doc_2024-05.v2"},
        {"/api/intranet-files/%61%62c", "abc"},  // decoded before the check
        {"/api/intranet-files/a1?size=small", "a1"},
        // somebody else's address
        {"https://example.com/api/intranet-files/a1", std::nullopt},
        {"http://127.0.0.1/api/intranet-files/a1", std::nullopt},
        {"//example.com/api/intranet-files/a1", std::nullopt},
        {"///api/intranet-files/a1", std::nullopt},
        {"data:image/png;base64,AAAA", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        // other paths of ours
        {"/api/files/a1", std::nullopt},
        {"/api/intranet-files", std::nullopt},
        {"/api/intranet-files/", std::nullopt},
        {"api/intranet-files/a1", std::nullopt},
        {"/API/intranet-files/a1", std::nullopt},
        {"/api/intranet-files/a1/link", std::nullopt},
        // ids that would leave the path or are not ids
        {"/api/intranet-files/..", std::nullopt},
        {"/api/intranet-files/.", std::nullopt},
        {"/api/intranet-files/%2E%2E", std::nullopt},
        {"/api/intranet-files/a%2Fb", std::nullopt},
        {"/api/intranet-files/..%2F..%2Fme", std::nullopt},
        {"/api/intranet-files/a%5Cb", std::nullopt},
        {"/api/intranet-files/../files/a1", std::nullopt},
        {"/api/intranet-files/a%00", std::nullopt},
        {"/api/intranet-files/a1%0A", std::nullopt},  // a trailing line break
        {"/api/intranet-files/%zz", std::nullopt},
        {"/api/intranet-files/%E4%B8", std::nullopt},  // broken UTF-8
        {"/api/intranet-files/%EB%B3%B4%EA%B3%A0", std::nullopt},  // letters outside the id set
        {"/api/intranet-files/a b", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.source);
        // The sources stay percent-encoded here, so "a%00" reaches the function as four plain
        // characters and the C string doesn't end early.
        const std::optional<QString> id = intranetImageFileId(QString::fromUtf8(k.source));
        // This asks whether an id is expected, not whether a pointer is null. The ASSERT below
        // must come before the dereference, since reading an empty optional is undefined.
        if (k.id) {
            ASSERT_TRUE(id.has_value());
            EXPECT_EQ(*id, QString::fromUtf8(*k.id));
        } else {
            EXPECT_FALSE(id.has_value()) << id->toStdString();
        }
    }
    // The length limit from both sides: 100 characters are accepted and one more is refused.
    const QString longest(100, QLatin1Char('x'));
    EXPECT_TRUE(intranetImageFileId(QStringLiteral("/api/intranet-files/") + longest));
    EXPECT_FALSE(intranetImageFileId(QStringLiteral("/api/intranet-files/") + longest + QLatin1Char('x')));
    // The way back from id to path escapes instead of refusing. The slash in "a/b" becomes "%2F",
    // so the id stays a single path segment.
    EXPECT_EQ(intranetFilePath(QStringLiteral("a/b")), QStringLiteral("/api/intranet-files/a%2Fb"));
}

// ---- loads against the dev server -----------------------------------------------------------

class IntranetFilesTest : public FilesTest {};

// Covers three ways of not asking the server again: joining a load that is still running, using
// the bytes kept from an ended one, and refusing a source before any request is made.
TEST_F(IntranetFilesTest, APictureLoadsOncePerPathForEveryCallerAndRefusalsAskNothing) {
    server.intranetFiles().add(QStringLiteral("p1"), QByteArray("PNGDATA"));
    // The delay keeps the first load running while the second one starts. Without it the second
    // could be answered from the kept bytes, and the joining would go untested.
    server.intranetFiles().delay(QStringLiteral("p1"), std::chrono::milliseconds(100));
    auto first = service->loadIntranetImage(QStringLiteral("/api/intranet-files/p1"));
    // "%70%31" decodes to "p1". The spelling differs from the first call's, so one request for
    // both shows that loads are matched by what the path means and not by its text.
    auto second = service->loadIntranetImage(QStringLiteral("/api/intranet-files/%70%31"));
    EXPECT_EQ(await(std::move(first)), QByteArray("PNGDATA"));
    EXPECT_EQ(await(std::move(second)), QByteArray("PNGDATA"));
    EXPECT_EQ(server.intranetFiles().requests(QStringLiteral("p1")), 1);
    EXPECT_FALSE(service->pictureLoadPending(QStringLiteral("/api/intranet-files/p1")));
    // The ended load's bytes stay for the session: the next one asks nothing.
    EXPECT_TRUE(service->pictureCached(QStringLiteral("/api/intranet-files/p1")));
    EXPECT_EQ(await(service->loadIntranetImage(QStringLiteral("/api/intranet-files/p1"))), QByteArray("PNGDATA"));
    EXPECT_EQ(server.intranetFiles().requests(QStringLiteral("p1")), 1);

    // A foreign host, an id with an encoded slash and another path of the same server. Each
    // refusal has its own exception type; any other exception would leave the loop and fail the
    // test.
    for (const QString& refused : {QStringLiteral("https://evil.example/api/intranet-files/p1"),
                                   QStringLiteral("/api/intranet-files/..%2Fp1"), QStringLiteral("/api/files/p1")}) {
        try {
            await(service->loadIntranetImage(refused));
            ADD_FAILURE() << "loaded " << refused.toStdString();
        } catch (const IntranetImageRefused& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("KESTO 첨부 그림이 아닙니다"));
        }
    }
    // Still the one request from the first load, so none of the refused sources was turned into a
    // request for p1.
    EXPECT_EQ(server.intranetFiles().requests(QStringLiteral("p1")), 1);
}

// The limit is inclusive: a picture of exactly kMaxBytes loads, and a single byte more ends in an
// error.
TEST_F(IntranetFilesTest, APictureOverTwentyMebibytesIsTheNetworkError) {
    server.intranetFiles().add(QStringLiteral("big"), QByteArray(MailImageLoader::kMaxBytes + 1, 'x'));
    server.intranetFiles().add(QStringLiteral("edge"), QByteArray(MailImageLoader::kMaxBytes, 'y'));
    try {
        await(service->loadIntranetImage(QStringLiteral("/api/intranet-files/big")));
        ADD_FAILURE() << "no error";
    } catch (const ApiError& e) {
        // The server did answer, yet the caller sees status 0 and the code of a lost connection.
        // Code that shows picture errors therefore needs no separate case for an oversized one.
        EXPECT_EQ(e.status(), 0);
        EXPECT_EQ(e.code(), QStringLiteral("network"));
        EXPECT_EQ(e.message(), QStringLiteral("서버에 연결할 수 없습니다"));
    }
    EXPECT_EQ(await(service->loadIntranetImage(QStringLiteral("/api/intranet-files/edge"))).size(), MailImageLoader::kMaxBytes);
}

// A load that is waiting for its answer has to end when the service is disposed, and it has to end
// as a failure rather than with bytes.
TEST_F(IntranetFilesTest, SigningOutEndsAPictureLoadStillRunning) {
    server.intranetFiles().add(QStringLiteral("slow"), QByteArray("PIC"));
    // Twenty seconds is far beyond the three that waitUntil allows, so an end seen within that
    // time can't come from the server's answer.
    server.intranetFiles().delay(QStringLiteral("slow"), std::chrono::seconds(20));
    // Two flags, because the end alone doesn't tell how the load ended: ended is set on both ways
    // out, loaded just when the await returned bytes.
    struct Outcome {
        bool ended = false;
        bool loaded = false;
    };
    // Shared with the detached task, which may outlive this test body if an ASSERT returns early.
    // Its late writes then land in memory it still owns and not in a dead stack frame.
    auto outcome = std::make_shared<Outcome>();
    // The service and the outcome are passed as parameters and not captured. A coroutine copies
    // its parameters into its own frame, but captures live in the lambda object, which is gone
    // after this statement while the task is still suspended.
    runDetached([](std::shared_ptr<FileService> files, std::shared_ptr<Outcome> out) -> QCoro::Task<void> {
        try {
            co_await files->loadIntranetImage(QStringLiteral("/api/intranet-files/slow"));
            out->loaded = true;
        } catch (...) {
        }
        out->ended = true;
    }(service, outcome), QStringLiteral("picture"));
    // Runs the event loop in steps of 5 ms, at most 600 of them, and asks the condition once more
    // at the end. A condition that never comes true gives false instead of hanging the test.
    const auto waitUntil = [](const std::function<bool()>& done) {
        for (int waited = 0; !done() && waited < 3000; waited += 5) pump(std::chrono::milliseconds(5));
        return done();
    };
    // The request must have reached the server before the service is disposed. Otherwise the test
    // could pass on a load that had not yet begun.
    ASSERT_TRUE(waitUntil([&] { return server.intranetFiles().requests(QStringLiteral("slow")) == 1; }));
    service->dispose();
    // Ended at once, not when the server answers twenty seconds later.
    ASSERT_TRUE(waitUntil([&] { return outcome->ended; }));
    EXPECT_FALSE(outcome->loaded);
}

TEST_F(IntranetFilesTest, AnAttachmentIsSavedUnderASafeUniqueNameWithItsOriginMark) {
    server.intranetFiles().add(QStringLiteral("att-1"), QByteArray("hello intranet"));
    // The name carries a step to the parent folder and a colon, neither of which may survive into
    // the saved path. The size 14 is the length of "hello intranet".
    const IntranetAttachment a{QStringLiteral("att-1"), QStringLiteral("../결재 문서:1.txt"), 14};
    const QString first = await(service->downloadIntranetFile(a, folder));
    const QString second = await(service->downloadIntranetFile(a, folder));
    // The "../" in the name had no effect: the file lies directly in the chosen folder.
    EXPECT_EQ(QFileInfo(first).absolutePath(), folder);
    // The expected name comes from the shared clean-up function, so this follows the same rule as
    // other downloads instead of spelling out a second one.
    EXPECT_EQ(QFileInfo(first).fileName(), sanitizeFileName(a.name));
    EXPECT_NE(first, second);  // saved again, never over the first
    EXPECT_EQ(readFile(first), QByteArray("hello intranet"));
    EXPECT_EQ(readFile(second), QByteArray("hello intranet"));
    // One mark for each of the two saves. The size is asserted first because the next line indexes
    // the list.
    ASSERT_EQ(markOrigins.size(), 2);
    EXPECT_EQ(markOrigins[0], server.baseUrl() + QStringLiteral("api/intranet-files/att-1"));
}

// ---- the attachment list --------------------------------------------------------------------

class IntranetViewsTest : public FileWindowTest {
protected:
    // Builds a list wired to this fixture: its reload callback counts into reloads. The turn of
    // the view at the end lets the layout run, so that callers can ask for row positions at once.
    IntranetAttachmentList* list(std::vector<IntranetAttachment> attachments) {
        auto* l = new IntranetAttachmentList(*container, std::move(attachments), [this] { ++reloads; }, host);
        hostLayout->addWidget(l);
        viewTurn();
        return l;
    }
    // Sends a real mouse click to the middle of the row, so hit testing is covered as well. The id
    // must belong to the list, because the optional rectangle is dereferenced without a check.
    void clickRow(IntranetAttachmentList* l, const QString& id) {
        const QRect r = *l->rowRect(IntranetAttachmentList::rowKey(id));
        QTest::mouseClick(l, Qt::LeftButton, {}, r.center());
    }
    // Finds a button by its visible text anywhere in the current view. Null means that there is no
    // view or no such button, and a test relies on this to show that no action was offered.
    QAbstractButton* snackButton(const QString& label) const {
        if (!window->currentView()) return nullptr;
        for (auto* b : window->currentView()->findChildren<QAbstractButton*>())
            if (b->text() == label) return b;
        return nullptr;
    }

    // Starts at zero for each test, since GoogleTest builds a new fixture object every time.
    int reloads = 0;
};

TEST_F(IntranetViewsTest, NoAttachmentsTakeNoSpaceAndEachRowHasItsKey) {
    auto* empty = list({});
    EXPECT_EQ(empty->heightForWidth(600), 0);
    auto* two = list({{QStringLiteral("a1"), QStringLiteral("계약서.pdf"), 2048}, {QStringLiteral("a2"), QStringLiteral("사진.png"), 10}});
    // Two rows of at least 44 plus the gap of 8 come to 96 or more, so anything up to 88 would
    // mean a row is too low or missing.
    EXPECT_GT(two->heightForWidth(600), 2 * 44);
    const QRect first = *two->rowRect(QStringLiteral("intranet-file-a1"));
    const QRect second = *two->rowRect(QStringLiteral("intranet-file-a2"));
    EXPECT_GE(first.height(), 44);
    // QRect::bottom() is the last row of pixels inside the rectangle, hence the extra 1. With a
    // first row from 0 to 43 and the second starting at 52, the gap is 52 - 43 - 1 = 8.
    EXPECT_EQ(second.top() - first.bottom() - 1, 8);
    EXPECT_FALSE(two->rowRect(QStringLiteral("intranet-file-a3")));
}

TEST_F(IntranetViewsTest, TwoQuickClicksStartOneDownloadAndSayWhereItWent) {
    server.intranetFiles().add(QStringLiteral("a1"), QByteArray("PDF"));
    // Keeps the first download running while the second click arrives.
    server.intranetFiles().delay(QStringLiteral("a1"), std::chrono::milliseconds(150));
    auto* l = list({{QStringLiteral("a1"), QStringLiteral("계약서.pdf"), 3}});
    clickRow(l, QStringLiteral("a1"));
    // Busy is already set when the click returns, before the event loop runs again. That is what
    // lets the list ignore the second click below.
    EXPECT_TRUE(l->isBusy(QStringLiteral("a1")));
    clickRow(l, QStringLiteral("a1"));
    ASSERT_TRUE(waitFor([&] { return !l->isBusy(QStringLiteral("a1")); }));
    EXPECT_EQ(server.intranetFiles().requests(QStringLiteral("a1")), 1);
    // This name needs no clean-up and the folder has no file of that name yet, so the file is
    // saved under the name as given.
    const QString saved = QDir(folder).filePath(QStringLiteral("계약서.pdf"));
    EXPECT_EQ(readFile(saved), QByteArray("PDF"));
    EXPECT_EQ(snackText(), QStringLiteral("저장했습니다: ") + saved);
    // Not remembered: "받기" saves again into a new file.
    clickRow(l, QStringLiteral("a1"));
    ASSERT_TRUE(waitFor([&] { return !l->isBusy(QStringLiteral("a1")); }));
    // The guard lasts just as long as the download. Once the row is no longer busy, a click counts
    // as a new request, which brings the total to 2.
    EXPECT_EQ(server.intranetFiles().requests(QStringLiteral("a1")), 2);
}

// Busy is kept per id and not for the whole list, so a second row can start while the first is
// still loading.
TEST_F(IntranetViewsTest, DifferentAttachmentsDownloadSideBySide) {
    for (const QString& id : {QStringLiteral("a1"), QStringLiteral("a2")}) {
        // The content is the id itself, two bytes long. It shows below that neither download was
        // written under the other's name.
        server.intranetFiles().add(id, id.toUtf8());
        server.intranetFiles().delay(id, std::chrono::milliseconds(150));
    }
    auto* l = list({{QStringLiteral("a1"), QStringLiteral("하나.pdf"), 2}, {QStringLiteral("a2"), QStringLiteral("둘.pdf"), 2}});
    clickRow(l, QStringLiteral("a1"));
    clickRow(l, QStringLiteral("a2"));
    EXPECT_TRUE(l->isBusy(QStringLiteral("a1")));
    EXPECT_TRUE(l->isBusy(QStringLiteral("a2")));
    ASSERT_TRUE(waitFor([&] { return !l->isBusy(QStringLiteral("a1")) && !l->isBusy(QStringLiteral("a2")); }));
    EXPECT_EQ(readFile(QDir(folder).filePath(QStringLiteral("하나.pdf"))), QByteArray("a1"));
    EXPECT_EQ(readFile(QDir(folder).filePath(QStringLiteral("둘.pdf"))), QByteArray("a2"));
}

TEST_F(IntranetViewsTest, AMissingGrantOffersToReloadTheDocument) {
    server.intranetFiles().add(QStringLiteral("a1"), QByteArray("PDF"));
    // The server has the file, but this path is made to answer with the missing grant, so the
    // failure comes from the code in the answer and not from an absent file.
    server.injectFault(dev::DevIntranetFiles::path(QStringLiteral("a1")), dev::DevIntranetFiles::grantMissing());
    auto* l = list({{QStringLiteral("a1"), QStringLiteral("계약서.pdf"), 3}});
    l->download(l->attachments().front());
    ASSERT_TRUE(waitFor([&] { return snackText() == QStringLiteral("첨부 파일을 볼 권한이 만료되었습니다. 문서를 다시 불러와 주세요"); }));
    EXPECT_FALSE(l->isBusy(QStringLiteral("a1")));  // clickable again
    // Looked up after the message has appeared, since the button belongs to that message. Pressing
    // it must reach the callback given to the list.
    QAbstractButton* reload = snackButton(QStringLiteral("다시 불러오기"));
    ASSERT_NE(reload, nullptr);
    reload->click();
    EXPECT_EQ(reloads, 1);

    // The same file with another failure: reloading the document would not help here, so this
    // message has to come without the button.
    server.injectFault(dev::DevIntranetFiles::path(QStringLiteral("a1")), dev::DevIntranetFiles::unavailable());
    l->download(l->attachments().front());
    ASSERT_TRUE(waitFor([&] { return snackText() == QStringLiteral("사내 인트라넷에 연결할 수 없습니다"); }));
    EXPECT_EQ(snackButton(QStringLiteral("다시 불러오기")), nullptr);
    // Neither failed download left anything behind in the folder, not even a partial file.
    EXPECT_TRUE(folderEntries().isEmpty());
}

// With a null service, download() returns without marking the row busy. Otherwise the row would
// stay blocked, as no download would ever end to release it.
TEST_F(IntranetViewsTest, WithoutAFileServiceNothingStarts) {
    // Declared before the list, so it is destroyed after it; the list is built on this container.
    Container signedOut({fileServiceProvider.overrideWithValue(std::shared_ptr<FileService>())});
    IntranetAttachmentList l(signedOut, {{QStringLiteral("a1"), QStringLiteral("x.pdf"), 3}}, nullptr);
    l.download(l.attachments().front());
    EXPECT_FALSE(l.isBusy(QStringLiteral("a1")));
}

TEST(IntranetMessagesTest, FailuresReadByTheirCode) {
    // One error and what both readers make of it. An empty download means the failure has no
    // message of its own for the list, while the error view has a text for every case.
    struct Case {
        const char* name;
        std::exception_ptr error;
        std::optional<IntranetDownloadFailure> download;
        QString errorView;
    };
    const QString unreachable = QStringLiteral("사내 인트라넷에 연결할 수 없습니다");
    // The code decides, not the status or the wording. The unavailable intranet drops the server's
    // "down" for a fixed text, whereas the 404 keeps the server's own message. The two readers
    // part on the disk error: the list says that saving failed, and the error view falls back to
    // the unreachable text.
    const Case cases[] = {
        {"grant missing", std::make_exception_ptr(ApiError(403, QStringLiteral("file_grant_missing"), QStringLiteral("권한이 만료되었습니다"))),
         IntranetDownloadFailure{QStringLiteral("권한이 만료되었습니다"), true}, QStringLiteral("권한이 만료되었습니다")},
        {"intranet unavailable", std::make_exception_ptr(ApiError(503, QStringLiteral("intranet_unavailable"), QStringLiteral("down"))),
         IntranetDownloadFailure{unreachable, false}, unreachable},
        {"other server error", std::make_exception_ptr(ApiError(404, QStringLiteral("not_found"), QStringLiteral("파일을 찾을 수 없습니다"))),
         IntranetDownloadFailure{QStringLiteral("파일을 찾을 수 없습니다"), false}, QStringLiteral("파일을 찾을 수 없습니다")},
        {"network", std::make_exception_ptr(ApiError::network()), IntranetDownloadFailure{QStringLiteral("서버에 연결할 수 없습니다"), false},
         QStringLiteral("서버에 연결할 수 없습니다")},
        {"disk", std::make_exception_ptr(FileSystemError(QStringLiteral("full"), QStringLiteral("/x"))),
         IntranetDownloadFailure{QStringLiteral("파일을 저장하지 못했습니다"), false}, unreachable},
        {"anything else", std::make_exception_ptr(std::runtime_error("boom")), std::nullopt, unreachable},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(intranetDownloadFailure(k.error), k.download);
        EXPECT_EQ(intranetErrorText(k.error), k.errorView);
        // Built with no retry callback, since just the name and the text matter in this loop. The
        // view below gets a callback and must show the button.
        IntranetErrorView view(k.error, nullptr);
        EXPECT_EQ(view.objectName(), QStringLiteral("intranet-error"));
        EXPECT_EQ(view.text(), k.errorView);
    }
    int retries = 0;
    IntranetErrorView view(std::make_exception_ptr(std::runtime_error("x")), [&] { ++retries; });
    auto* retry = view.findChild<AppButton*>(QStringLiteral("intranet-error-retry"));
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->text(), QStringLiteral("다시 시도"));
    retry->click();
    EXPECT_EQ(retries, 1);
}

// ---- the document body ----------------------------------------------------------------------

namespace {
// Stands in for the session: null while nobody is signed in, and set to a service later on. The
// test changes it through the container, and whatever watches it is told.
const NotifierProvider<ValueNotifier<std::shared_ptr<FileService>>> testFiles{
    "testFiles", [](Ref&) { return std::make_shared<ValueNotifier<std::shared_ptr<FileService>>>(nullptr); }};

// The body's tree is made on a worker thread.
void waitForTree(HtmlBodyView& view) {
    for (int i = 0; i < 400 && !view.ready(); ++i) pump(std::chrono::milliseconds(5));
    ASSERT_TRUE(view.ready());
}
}  // namespace

TEST_F(IntranetFilesTest, TheBodysOwnPicturesFollowTheSessionAndRemoteOnesWaitForTheChoice) {
    server.intranetFiles().add(QStringLiteral("p1"), QByteArray("PIC"));
    // The service provider watches the notifier above, so setting that one value acts as a
    // sign-in. The platform is fixed so that the result doesn't depend on the machine running the
    // test.
    Container c({fileServiceProvider.overrideWith([](Ref& ref) { return ref.watch(testFiles); }),
                 platformKindProvider.overrideWithValue(PlatformKind::windows)});
    // The first picture is the document's own and can load from its src. The second has an empty
    // src and its remote address in data-src, so it is held back until the reader decides.
    IntranetDocumentBody body(c, QStringLiteral("<p>결재 <b>요청</b></p><img src=\"/api/intranet-files/p1\">"
                                                "<img src=\"\" data-src=\"https://cdn.example/x.png\"><p>둘째 줄</p>"));
    viewTurn();
    HtmlBodyView* view = body.body();
    ASSERT_NE(view, nullptr);
    waitForTree(*view);
    // The bold part runs on in its line, the two paragraphs are split by one line break, and the
    // pictures between them add nothing to the text.
    EXPECT_EQ(view->text(), QStringLiteral("결재 요청\n둘째 줄"));
    // Nobody signed in: the network error for the document's own picture.
    try {
        await(view->settings().ownImages(QStringLiteral("/api/intranet-files/p1")));
        ADD_FAILURE() << "loaded while signed out";
    } catch (const ApiError& e) {
        EXPECT_EQ(e.code(), QStringLiteral("network"));
        EXPECT_EQ(e.message(), QStringLiteral("서버에 연결할 수 없습니다"));
    }
    // Signing in replaces the loaders in the settings. The pointer check below proves that the
    // view itself is kept and not built anew.
    c.read(testFiles.notifier()).set(service);
    viewTurn();
    EXPECT_EQ(body.body(), view);  // the same view, given the new loaders
    EXPECT_EQ(await(view->settings().ownImages(QStringLiteral("/api/intranet-files/p1"))), QByteArray("PIC"));

    // Remote pictures: withheld behind the band until "이미지 보기".
    auto* band = view->findChild<QWidget*>(QStringLiteral("html-remote-images"));
    ASSERT_NE(band, nullptr);
    EXPECT_FALSE(band->isHidden());
    // A remote loader being present and its use being allowed are two separate things: the loader
    // is there from the start, the permission comes with the button.
    EXPECT_TRUE(view->settings().remoteImages.has_value());
    EXPECT_FALSE(view->remoteImagesAllowed());
    view->findChild<QAbstractButton*>(QStringLiteral("html-show-images"))->click();
    EXPECT_TRUE(band->isHidden());
    EXPECT_TRUE(view->remoteImagesAllowed());
    // A new text takes the choice back.
    body.setHtml(QStringLiteral("<img data-src=\"https://cdn.example/y.png\">"));
    EXPECT_FALSE(view->remoteImagesAllowed());
    waitForTree(*view);
    EXPECT_FALSE(band->isHidden());
}

// Without a loader the choice has no effect: even a direct call to show the pictures leaves them
// not allowed.
TEST(IntranetBodyTest, TheWebBuildHasNoRemoteLoaderSoRemotePicturesNeverLoad) {
    Container c({fileServiceProvider.overrideWithValue(std::shared_ptr<FileService>()),
                 platformKindProvider.overrideWithValue(PlatformKind::web)});
    IntranetDocumentBody body(c, QStringLiteral("<img data-src=\"https://cdn.example/x.png\">"));
    viewTurn();
    EXPECT_FALSE(body.body()->settings().remoteImages.has_value());
    body.body()->showRemoteImages();
    EXPECT_FALSE(body.body()->remoteImagesAllowed());
}

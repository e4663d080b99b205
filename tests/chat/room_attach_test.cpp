// The room's attach actions and drops, and its upload strip, against the dev server: what is
// picked, dropped or photographed goes up once, the failures say so in the room's words, and
// the strip follows each upload to its end.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

#include "chat/chat_holders.h"
#include "chat/room_view.h"
#include "core/config.h"
#include "core/helpers.h"
#include "core/platform_kind.h"
#include "core/preferences.h"
#include "core/snack.h"
#include "file_routes.h"
#include "chat/room_attach.h"
#include "files/pickers.h"
#include "files/room_uploads_view.h"
#include "room_window_fixture.h"
#include "store/session_fixture.h"
#include "support/coro_test.h"
#include "support/manual_clock.h"
#include <QDialog>
#include "ui/morph_button.h"
#include "ui/motion.h"
#include "ui/text_block.h"

namespace kesto {
namespace {

using namespace std::chrono_literals;

// The tests also spell these two ids out by hand, in the saved camera-room JSON and in the SQL
// that counts stored uploads, so a change here has to be made there too.
const QString kRoom = QStringLiteral("g-1");
const QString kMe = QStringLiteral("u001");

// The gallery: the given pictures, or the platform's refusal.
class FakeImagePicker final : public ImagePicker {
public:
    // No value stands for a platform that refuses the gallery, which is a different case from a
    // list of pictures, even an empty one.
    explicit FakeImagePicker(std::optional<QStringList> chosen) : chosen_(std::move(chosen)) {}
    QStringList pickImages(QWidget*, bool multiple) override {
        // The room has to ask for several pictures at once; a call that asks for a single one
        // fails the test from in here.
        EXPECT_TRUE(multiple);
        if (!chosen_) throw PickerPlatformError("no gallery");
        return *chosen_;
    }

private:
    std::optional<QStringList> chosen_;
};

// Each test or table row calls start() with its own provider overrides, acts through the view's
// state or its buttons, then reads the outcome from the dev server's messages and from the
// recorded snacks. Tests that loop over cases call stop() at the end of each pass, because start()
// builds a new container, session and window.
class RoomAttachTest : public test::RoomWindowTest {
protected:
    void SetUp() override {
        RoomWindowTest::SetUp();
        // The setter hands back the presenter it replaces, which TearDown needs. The recorder
        // captures this fixture, so it must not stay installed after the fixture is gone.
        oldSnacks = setSnackPresenter([this](QWidget*, const QString& text) { snacks << text; });
        server.chat().createRoom(kRoom, "group", {kMe, QStringLiteral("u002")}, QStringLiteral("기획팀"));
        // This message carries no file, so fileMessages() must leave it out and the tests can
        // count uploads from zero.
        server.chat().post("u002", kRoom, "c-1", "text", QStringLiteral("안녕하세요"));
    }
    void TearDown() override {
        // The window goes first, while the recording presenter is still in place, and only then is
        // the old presenter put back.
        window.reset();
        setSnackPresenter(oldSnacks);
        RoomWindowTest::TearDown();
    }
    // The default width gives the desktop layout; the tests pass 400 to get the phone one. An
    // ASSERT that fails in here ends only this helper, not the test that called it.
    void start(std::vector<Override> extra = {}, int width = 800) {
        // With the manual clock, time that the app reads from this provider moves only on
        // clock->advance(). That is what lets the strip test check the moment a row goes to the
        // millisecond; test::pump() still waits in real time.
        extra.push_back(clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)));
        extra.push_back(preferencesProvider.overrideWithValue(prefs));
        makeContainer(std::move(extra));
        seedTokens(kMe);
        signIn(kMe);
        ASSERT_TRUE(waitOnline());
        showRoomView(kRoom, {width, 640});
        // The view's room arrives some time after the view is shown. The tests use the attach
        // actions straight after start(), so it has to be there by then.
        ASSERT_TRUE(waitFor([&] { return view->state().room.has_value(); }));
    }
    // Ends the view and the session, so that the next case starts from scratch.
    void stop() {
        // The order runs from user to owner: the view that shows the session, then the session,
        // whose disposal is awaited, then the container it was read from.
        window.reset();
        if (auto s = session()) test::await(s->dispose());
        sessionStates.reset();
        container.reset();
        server.clearRequests();
        // The messages stay on the server between cases. Clearing their file ids through the
        // reference makes fileMessages() start from none again, so a wait for exactly one upload
        // is not met by the previous case's file.
        for (auto& r : server.chat().room(kRoom)->messages) r.fileId.reset();
    }
    // The name may hold a subfolder, as in "폴더/inside.txt", but that folder must exist already or
    // the open fails. The QFile closes on return, so the bytes are on disk before the path is
    // used.
    QString makeFile(const QString& name, const QByteArray& bytes = "hello") {
        const QString path = QDir(dir_.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Returns copies, so a caller's list does not change while later uploads add messages to the
    // room.
    std::vector<dev::DevMessage> fileMessages() {
        std::vector<dev::DevMessage> out;
        for (const auto& m : server.chat().room(kRoom)->messages)
            if (m.fileId) out.push_back(m);
        return out;
    }
    QStringList uploadedNames() {
        QStringList names;
        for (const auto& m : fileMessages())
            if (const dev::DevFile* f = server.files().file(*m.fileId)) names << f->name;
        // Uploads that run side by side may finish in either order; sorting lets the tests compare
        // with a fixed list.
        names.sort();
        return names;
    }
    // Gives null while the sheet is not open, so it can be polled in waitFor until the sheet comes
    // up.
    QAbstractButton* sheetEntry(const QString& key) {
        QWidget* sheet = openAttachSheet(window.get());
        return sheet ? sheet->findChild<QAbstractButton*>(key) : nullptr;
    }
    RoomUploadsView* strip() { return view->findChild<RoomUploadsView*>(QStringLiteral("room-uploads")); }
    QString outgoingFolder() { return session()->uploads->folder(); }

    QStringList snacks;
    SnackPresenter oldSnacks;
};

TEST_F(RoomAttachTest, DroppedPathsUploadOnlyTheirPlainFilesLinksFollowed) {
    start();
    const QString a = makeFile("a.txt"), b = makeFile("b.pdf");
    QDir(dir_.path()).mkdir("폴더");
    const QString folder = QDir(dir_.path()).filePath("폴더");
    makeFile("폴더/inside.txt");  // a dropped folder is skipped, not walked
    const QString link = QDir(dir_.path()).filePath("link-to-b.pdf");
    ASSERT_TRUE(QFile::link(b, link));
    ASSERT_TRUE(view->state().onDroppedPaths);
    // Four paths go in and two files go up. The folder and the missing "없음.txt" are passed over
    // without a snack, a.txt goes as it is, and the link is followed for its content but uploaded
    // under its own name, link-to-b.pdf rather than b.pdf.
    view->state().onDroppedPaths({folder, a, QDir(dir_.path()).filePath("없음.txt"), link});
    ASSERT_TRUE(waitFor([&] { return fileMessages().size() == 2; }));
    // The wait above ends as soon as the count is 2. The extra time lets a wrong third upload,
    // such as inside.txt, show itself before the exact checks.
    test::pump(100ms);
    EXPECT_EQ(server.requestCount("/api/files"), 2);
    EXPECT_EQ(uploadedNames(), (QStringList{"a.txt", "link-to-b.pdf"}));
    EXPECT_TRUE(snacks.isEmpty());
}

TEST_F(RoomAttachTest, ThePickerUploadsItsFilesAndTheWebBuildPicksNothing) {
    struct Case {
        const char* name;
        PlatformKind platform;
        int uploads;
    };
    // The web row must not even call the picker: asked stays 0, as does the number of uploads.
    for (const Case& c : {Case{"desktop", PlatformKind::windows, 2}, Case{"web", PlatformKind::web, 0}}) {
        const QString one = makeFile(QStringLiteral("%1-1.txt").arg(c.name)), two = makeFile(QStringLiteral("%1-2.txt").arg(c.name));
        int asked = 0;
        // The lambda is a coroutine, so its captures live in the function object and not in the
        // coroutine's own frame. The copies held by pick and by the override keep them alive until
        // stop(), and asked, captured by reference, lives as long as the loop pass.
        PickPathsFunction pick = [&asked, one, two](QWidget*) -> QCoro::Task<QStringList> {
            ++asked;
            co_return QStringList{one, two};
        };
        start({pickPathsProvider.overrideWithValue(pick), platformKindProvider.overrideWithValue(c.platform)});
        view->composer()->findChild<QAbstractButton*>(QStringLiteral("attach"))->click();
        // For the web row the wait below is true at once, since 0 uploads are expected and there
        // are 0 to begin with. This pause gives a wrong upload time to appear.
        test::pump(300ms);
        ASSERT_TRUE(waitFor([&] { return int(fileMessages().size()) == c.uploads; })) << c.name;
        EXPECT_EQ(asked, c.uploads ? 1 : 0) << c.name;
        test::pump(50ms);
        EXPECT_EQ(server.requestCount("/api/files"), c.uploads) << c.name;
        stop();
    }
}

TEST_F(RoomAttachTest, ThePhoneSheetOffersItsThreeChoicesAndADismissDoesNothing) {
    start({}, 400);
    view->state().attach();  // phone width: the sheet
    test::pump(20ms);
    ASSERT_TRUE(openAttachSheet(window.get()));
    QStringList labels;
    // The keys are listed in the same order as the expected labels further down, so a label on the
    // wrong entry fails as well as a missing one.
    for (const char* key : {"attach-camera", "attach-gallery", "attach-file"}) {
        QAbstractButton* b = sheetEntry(QString::fromLatin1(key));
        ASSERT_TRUE(b) << key;
        labels << b->text();
    }
    EXPECT_EQ(labels, (QStringList{"사진 찍기", "사진 보내기", "파일 보내기"}));
    QTest::keyClick(openAttachSheet(window.get()), Qt::Key_Escape);
    test::pump(50ms);
    EXPECT_FALSE(openAttachSheet(window.get()));
    EXPECT_TRUE(snacks.isEmpty());
    EXPECT_EQ(server.requestCount("/api/files"), 0);
}

// Each row runs one sheet entry in a fresh session with a faked picker. Whatever the outcome, the
// room shows at most the one snack named in the row, uploads at most one file, and leaves no
// camera-room key in the preferences.
TEST_F(RoomAttachTest, CameraPhotosAndRefusedPickersSayWhatHappened) {
    struct Case {
        const char* name;
        const char* choice;
        const char* photo;  // the camera's or gallery's file; "" cancelled; nullptr refused by the platform; "!" another failure; "?" a file that is not there
        QString snack;
        QString uploaded;  // the file name that went up ("" none)
        bool copied;       // through the outgoing folder
    };
    const Case cases[] = {
        {"no camera on this build", "attach-camera", nullptr, QStringLiteral("사진을 가져오지 못했습니다"), "", false},
        {"camera cancelled", "attach-camera", "", "", "", false},
        {"a JPEG in any case goes from its own path", "attach-camera", "IMG_1.JPEG", "", "IMG_1.JPEG", false},
        {"another type is copied under a new name", "attach-camera", "IMG_2.heic", "", "KESTO_", true},
        {"camera failing otherwise still clears the room", "attach-camera", "!", "", "", false},
        {"a photo that cannot be copied", "attach-camera", "?", QStringLiteral("사진을 가져오지 못했습니다"), "", false},
        {"file chooser refused", "attach-file", nullptr, QStringLiteral("파일을 가져오지 못했습니다"), "", false},
        {"gallery pictures go from their own paths", "attach-gallery", "IMG_3.png", "", "IMG_3.png", false},
        {"gallery refused", "attach-gallery", nullptr, QStringLiteral("사진을 가져오지 못했습니다"), "", false},
    };
    for (const Case& c : cases) {
        // The pointer is tested before it is made into a QString: a null pointer and "" would both
        // become an empty string, and a refusal could no longer be told from a cancel.
        const bool refused = c.photo == nullptr;
        const bool broken = c.photo && QString(c.photo) == "!";
        const bool vanished = c.photo && QString(c.photo) == "?";  // gone before it could be copied
        // Three outcomes: "?" gives a path where no file exists, a name gives a real file holding
        // "photo-bytes", and the cancelled, failing and refused rows give an empty path.
        const QString photo = vanished ? QDir(dir_.path()).filePath("gone.heic")
                              : c.photo && *c.photo && !broken ? makeFile(QString::fromLatin1(c.photo), "photo-bytes")
                                                               : QString();
        // Shared, because the capture runs later from inside the app and the test reads the value
        // after it. It stays empty if the capture never ran, which fails the JSON comparison below
        // just as a missing key does.
        auto savedDuringCapture = std::make_shared<std::optional<QString>>();
        auto prefsNow = prefs;
        std::vector<Override> extra;
        // The refused camera row gets no override, so the refusal there comes from the provider's
        // own default and not from a fake.
        if (QString(c.choice) == "attach-camera" && !refused) {
            CapturePhotoFunction capture = [photo, broken, prefsNow, savedDuringCapture](QWidget*) -> QCoro::Task<std::optional<PickedFile>> {
                *savedDuringCapture = prefsNow->getString(kCameraRoomKey);
                // Deliberately not a PickerPlatformError. For this failure the row expects no
                // snack, yet the saved room must still be cleared.
                if (broken) throw std::runtime_error("camera service gone");
                if (photo.isEmpty()) co_return std::nullopt;
                co_return PickedFile{photo};
            };
            extra.push_back(capturePhotoProvider.overrideWithValue(capture));
        }
        if (QString(c.choice) == "attach-gallery")
            extra.push_back(imagePickerProvider.overrideWithValue(std::shared_ptr<ImagePicker>(
                std::make_shared<FakeImagePicker>(refused ? std::nullopt : std::optional<QStringList>{QStringList{photo}}))));
        if (QString(c.choice) == "attach-file") {
            PickPathsFunction pick = [](QWidget*) -> QCoro::Task<QStringList> {
                // The co_return after this throw is never reached, but it makes the lambda a
                // coroutine. The error then travels in the task and appears when the task is
                // awaited; without it, the call itself would throw.
                throw PickerPlatformError("no document picker");
                co_return QStringList{};
            };
            extra.push_back(pickPathsProvider.overrideWithValue(pick));
        }
        // Snacks are not touched by stop(), so the previous row's text would otherwise count for
        // this one.
        snacks.clear();
        start(std::move(extra), 400);
        view->state().attachOnPhone();
        QAbstractButton* entry = nullptr;
        // The sheet need not be up when attachOnPhone() returns, so its entry is polled for. The
        // assignment inside the condition keeps the button that was found.
        ASSERT_TRUE(waitFor([&] { return (entry = sheetEntry(QString::fromLatin1(c.choice))) != nullptr; })) << c.name;
        entry->click();
        if (!QString(c.uploaded).isEmpty()) {
            ASSERT_TRUE(waitFor([&] { return fileMessages().size() == 1; })) << c.name;
        }
        if (!c.snack.isEmpty()) {
            EXPECT_TRUE(waitFor([&] { return !snacks.isEmpty(); })) << c.name;
        }
        // For rows that expect neither a snack nor an upload, such as a cancelled camera, this is
        // the only wait. For the others it catches a second snack or upload.
        test::pump(200ms);
        EXPECT_EQ(snacks, c.snack.isEmpty() ? QStringList{} : QStringList{c.snack}) << c.name;
        EXPECT_FALSE(prefs->containsKey(kCameraRoomKey)) << c.name;  // cleared whatever the capture did
        // The room is saved before the camera opens, since the fake reads it during the capture.
        // It holds both the user and the room.
        if (QString(c.choice) == "attach-camera" && !refused) {
            EXPECT_EQ(savedDuringCapture->value_or(QString()), QStringLiteral(R"({"userId":"u001","roomId":"g-1"})")) << c.name;
        }
        const QStringList names = uploadedNames();
        if (QString(c.uploaded).isEmpty()) {
            EXPECT_TRUE(names.isEmpty()) << c.name;
        } else {
            ASSERT_EQ(names.size(), 1) << c.name;
            if (c.copied) {
                // The copy's name is KESTO_, at least 16 digits and .jpg, so IMG_2.heic changes
                // its extension as well as its name.
                EXPECT_TRUE(QRegularExpression(QStringLiteral("^KESTO_\\d{16,}\\.jpg$")).match(names[0]).hasMatch()) << names[0].toStdString();
                // The bytes arrive unchanged: the photo is copied under the new name, not
                // converted.
                EXPECT_EQ(server.files().file(*fileMessages()[0].fileId)->content, QByteArray("photo-bytes"));
                EXPECT_TRUE(QDir(outgoingFolder()).entryList(QDir::Files).isEmpty()) << c.name;  // the copy went with its upload
                test::pump(50ms);
                // The copy's path must not stay marked as protected once its upload is over; the
                // short pump before this gives the release time to happen.
                EXPECT_FALSE(session()->uploads->isProtected(QDir(outgoingFolder()).filePath(names[0]))) << c.name;
                // The outgoing folder gets a copy, so the picture at its own path has to remain.
                EXPECT_TRUE(QFile::exists(photo)) << c.name;
            } else {
                EXPECT_EQ(names[0], c.uploaded) << c.name;
            }
        }
        stop();
    }
}

// The provider holds a photo together with the room it was taken for. The view of that room takes
// it out, asks once and then sends or leaves it; each row first offers the photo under another
// room's id to show that this view leaves such a value alone.
TEST_F(RoomAttachTest, APendingCameraPhotoIsOfferedOnceInItsRoom) {
    struct Case {
        const char* name;
        const char* photo;  // "?" a file that is not there
        bool send;
        QString snack;
        QString uploaded;  // the name that went up ("" none; "KESTO_" a copy)
    };
    const Case cases[] = {
        {"declined: nothing goes up and the file stays", "IMG_1.jpg", false, "", ""},
        {"a JPEG goes from its own path", "IMG_2.JPG", true, "", "IMG_2.JPG"},
        {"another type is copied under a new name", "IMG_3.heic", true, "", "KESTO_"},
        {"the photo is gone by then", "?", true, QStringLiteral("사진을 가져오지 못했습니다"), ""},
    };
    auto shownDialog = [&] {
        // The dialog is looked for among all widgets, so it is found whatever its parent. The
        // visibility check passes over one that was answered but is not deleted yet.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == QLatin1String("camera-photo-dialog") && d->isVisible()) return d;
        // The cast gives both returns the same type, which a lambda without a declared return type
        // requires.
        return static_cast<QDialog*>(nullptr);
    };
    for (const Case& c : cases) {
        const bool vanished = QString(c.photo) == "?";
        const QString photo = vanished ? QDir(dir_.path()).filePath("gone.heic") : makeFile(QString::fromLatin1(c.photo), "photo-bytes");
        snacks.clear();
        start();
        // This reference points into the container, so it is good only until stop() resets it and
        // has to be read anew in each pass.
        auto& pending = container->read(pendingCameraPhotoProvider.notifier());
        // Taken for another room: this one does not ask, and it waits for that room.
        pending.set(PendingCameraPhoto{photo, QStringLiteral("g-other")});
        test::pump(50ms);
        EXPECT_EQ(shownDialog(), nullptr) << c.name;
        ASSERT_TRUE(pending.state().has_value()) << c.name;

        pending.set(PendingCameraPhoto{photo, kRoom});
        ASSERT_TRUE(waitFor([&] { return shownDialog() != nullptr; })) << c.name;
        QDialog* dialog = shownDialog();
        EXPECT_FALSE(pending.state().has_value()) << c.name;  // taken: asked once
        auto* text = dialog->findChild<TextBlock*>(QStringLiteral("confirm-message"));
        EXPECT_EQ(text ? text->text() : QString(), QStringLiteral("카메라로 찍은 사진이 있습니다. 이 대화방에 보낼까요?"));
        auto* send = dialog->findChild<QAbstractButton*>(QStringLiteral("camera-photo-send"));
        auto* keep = dialog->findChild<QAbstractButton*>(QStringLiteral("camera-photo-keep"));
        ASSERT_TRUE(send && keep) << c.name;
        EXPECT_EQ(send->text(), QStringLiteral("보내기"));
        EXPECT_EQ(keep->text(), QStringLiteral("보내지 않기"));
        (c.send ? send : keep)->click();
        if (!QString(c.uploaded).isEmpty()) {
            ASSERT_TRUE(waitFor([&] { return fileMessages().size() == 1; })) << c.name;
        }
        test::pump(200ms);
        // The pump before this covers an offer that would come back after the answer, for example
        // if the pending value were put back.
        EXPECT_EQ(shownDialog(), nullptr) << c.name;  // not asked again
        EXPECT_EQ(snacks, c.snack.isEmpty() ? QStringList{} : QStringList{c.snack}) << c.name;
        const QStringList names = uploadedNames();
        if (QString(c.uploaded).isEmpty()) {
            EXPECT_TRUE(names.isEmpty()) << c.name;
        } else {
            ASSERT_EQ(names.size(), 1) << c.name;
            if (QString(c.uploaded) == "KESTO_") {
                EXPECT_TRUE(QRegularExpression(QStringLiteral("^KESTO_\\d{16,}\\.jpg$")).match(names[0]).hasMatch()) << names[0].toStdString();
            } else {
                EXPECT_EQ(names[0], c.uploaded) << c.name;
            }
        }
        if (!vanished) {
            EXPECT_TRUE(QFile::exists(photo)) << c.name;  // the user's photo is never moved
        }
        stop();
    }
}

TEST_F(RoomAttachTest, TheStripFollowsEachUploadOfItsRoomOnly) {
    // The first chunk is answered late, so the running row can be seen and cancelled.
    server.injectFault("/api/files/up-1/chunks/0", dev::Fault{.status = 200, .body = "{}", .delay = 400ms, .times = 1});
    // The other room's upload fails and stays listed: still never shown here.
    server.injectFault("/api/files/up-2/chunks/0", dev::Fault{.status = 503, .times = 1});
    server.chat().createRoom("g-2", "group", {kMe, QStringLiteral("u002")}, QStringLiteral("다른 방"));
    start();
    ASSERT_TRUE(strip());
    EXPECT_FALSE(strip()->isVisible());  // no rows: no space
    auto first = session()->uploads->start(kRoom, PickedFile{makeFile("느림.txt")});
    auto other = session()->uploads->start(QStringLiteral("g-2"), PickedFile{makeFile("다른 방.txt")});
    test::pump(50ms);
    // The session lists the uploads of both rooms, in starting order, so index 0 is this room's.
    // The strip does the filtering by room.
    ASSERT_EQ(session()->uploads->progressList().size(), 2u);
    const QString key = session()->uploads->progressList()[0].key;
    UploadProgressRow* row = strip()->row(key);
    ASSERT_TRUE(row);
    EXPECT_TRUE(strip()->isVisible());
    EXPECT_EQ(row->objectName(), "upload-" + key);
    EXPECT_EQ(strip()->state().rows().size(), 1u);  // never another room's
    EXPECT_EQ(row->findChild<TextBlock*>(QStringLiteral("upload-percent"))->text(), QStringLiteral("0%"));
    EXPECT_TRUE(waitFor([&] { return row->button()->state() == MorphState::busy; }));
    EXPECT_EQ(row->button()->width(), 104);
    EXPECT_EQ(row->button()->height(), 32);
    // "취소" while the chunk is on its way: the row goes once that chunk has been sent. On a busy
    // machine the chunk may still be unsent after the first 50 ms, so the cancel waits for it.
    ASSERT_TRUE(waitFor([&] { return server.requestCount("/api/files/up-1/chunks/0") == 1; }));
    row->findChild<QAbstractButton*>(QStringLiteral("upload-cancel"))->click();
    // A cancel does not take the row away at once; it stays until the chunk already on its way has
    // been answered.
    EXPECT_TRUE(strip()->row(key));
    ASSERT_TRUE(waitFor([&] { return !strip()->row(key); }));
    EXPECT_EQ(server.requestCount("/api/files/up-1/chunks/0"), 1);
    // The cancelled upload must stop after that one chunk. A complete request would turn it into a
    // message in the room.
    EXPECT_EQ(server.requestCount("/api/files/up-1/complete"), 0);

    // A finished upload shows "보냈어요" for 1.2 s, then goes.
    session()->uploads->start(kRoom, PickedFile{makeFile("빠름.txt")});
    ASSERT_TRUE(waitFor([&] { return !fileMessages().empty(); }));
    // Finished uploads are held in kept() while their closing text shows. The size of 1 also shows
    // that the cancelled upload was not kept.
    ASSERT_TRUE(waitFor([&] { return strip()->state().kept().size() == 1; }));
    const QString doneKey = strip()->state().kept()[0].key;
    // The strip's rows follow its state at the end of the turn.
    ASSERT_TRUE(waitFor([&] { return strip()->row(doneKey) && strip()->row(doneKey)->button()->state() == MorphState::done; }));
    EXPECT_FALSE(strip()->row(doneKey)->findChild<QWidget*>(QStringLiteral("upload-percent"))->isVisible());
    // 1199 ms leaves the row and one more makes 1200 ms, which removes it. There is no pump
    // between the advance and the check, so the row must go within advance() itself.
    clock->advance(1199ms);
    EXPECT_TRUE(strip()->row(doneKey));
    clock->advance(1ms);
    EXPECT_FALSE(strip()->row(doneKey));

    // A failed one keeps its reason until "닫기"; its row is gone for good.
    server.injectFault("/api/files/up-4/chunks/0", dev::Fault::serverError(503));
    session()->uploads->start(kRoom, PickedFile{makeFile("실패.txt")});
    // The room is part of the condition because the other room's failed upload is still in the
    // session's list and would satisfy a check on the state alone.
    ASSERT_TRUE(waitFor([&] {
        const auto& list = session()->uploads->progressList();
        return std::any_of(list.begin(), list.end(),
                           [](const UploadProgress& p) { return p.state == UploadOutcome::failed && p.roomId == kRoom; });
    }));
    QString failedKey;
    for (const auto& p : session()->uploads->progressList())
        if (p.state == UploadOutcome::failed && p.roomId == kRoom) failedKey = p.key;
    UploadProgressRow* failed = strip()->row(failedKey);
    ASSERT_TRUE(failed);
    // One row only: the finished upload has gone, and the other room's failure is in the session's
    // list but not here.
    EXPECT_EQ(strip()->state().rows().size(), 1u);
    EXPECT_EQ(failed->findChild<TextBlock*>(QStringLiteral("upload-reason"))->text(), QStringLiteral("서버 오류가 발생했습니다"));
    EXPECT_EQ(failed->button()->state(), MorphState::failed);
    // In the failed state the row's main button is the one that closes it; the separate
    // upload-cancel button is used only while the upload runs.
    failed->button()->click();
    test::viewTurn();
    EXPECT_FALSE(strip()->row(failedKey));
    test::pump(50ms);
    // Closing the row must also delete the upload's record from the database. The query names g-1
    // only, so whatever is stored for the other room does not affect the count.
    const int stored = test::await(session()->database->read(
        [](SqlConnection& c) { return int(c.select(QStringLiteral("SELECT * FROM uploads WHERE room_id = 'g-1'")).size()); }));
    EXPECT_EQ(stored, 0);
    (void)first;
    (void)other;
}

TEST_F(RoomAttachTest, ManyUploadsScrollInTheStripInsteadOfCoveringTheMessages) {
    // The answers take 3 s, so all eight uploads are still running, and their rows still listed,
    // while the heights are measured.
    for (int i = 1; i <= 8; ++i)
        server.injectFault(QStringLiteral("/api/files/up-%1/chunks/0").arg(i),
                           dev::Fault{.status = 200, .body = "{}", .delay = 3s, .times = 1});
    start();
    auto* room = strip()->parentWidget();
    for (int i = 1; i <= 8; ++i) session()->uploads->start(kRoom, PickedFile{makeFile(QStringLiteral("%1.txt").arg(i))});
    test::pump(100ms);
    ASSERT_EQ(strip()->state().rows().size(), 8u);
    // The row's size hint is used as the unit, so the limits below follow the font and style the
    // test runs with.
    const int rowHeight = strip()->row(strip()->state().rows()[0].key)->sizeHint().height();
    // The strip may be at most three rows high plus 20 px. If a row were 40 px, that would be 140
    // px, where eight rows alone would need 320.
    EXPECT_LE(strip()->height(), 3 * rowHeight + 3 * 4 + 8);
    // It also takes no more than a third of the room, unless a single row needs more. With a 40 px
    // row, a room 600 px high allows 200 px, while one 90 px high allows 48 and not 30.
    EXPECT_LE(strip()->height(), std::max(room->height() / 3, rowHeight + 8));
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("message-list"))->height() > strip()->height());
    // A low window still shows one whole row.
    window->resize(800, 300);
    test::pump(50ms);
    EXPECT_GE(strip()->height(), rowHeight);
    for (const auto& p : session()->uploads->progressList()) session()->uploads->cancel(p.key);
}

// A bare container without overrides is used here, so the real choosers run, unlike the fakes in
// the room tests above.
TEST(FileChoosers, SeveralFilesWithoutFilterOrOnePhotoOfItsGroupCancelGivesNothing) {
    QTemporaryDir dir;
    const QString a = QDir(dir.path()).filePath("a.txt"), photo = QDir(dir.path()).filePath("p.png");
    for (const QString& path : {a, photo}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // Qt's own dialog, whatever desktop the tests run under, so that it can be answered here.
    const bool native = !QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    QWidget window;
    window.resize(400, 300);
    window.show();
    Container container;
    const PickPathsFunction pick = container.read(pickPathsProvider);
    struct Seen {
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        QStringList filters;
    };
    // Answers the dialog once it is up: the loop keeps running while it is open.
    auto answer = [&window](Seen& seen, std::optional<QString> chosen) {
        // The timer is set before the picker is awaited, because the test cannot act while it
        // waits for the answer. It is tied to the window, and seen is held by reference, so each
        // Seen must live until its dialog is answered.
        QTimer::singleShot(150, &window, [&window, &seen, chosen] {
            // Finding the dialog below the window also checks that the chooser made the given
            // widget its parent.
            auto* dialog = window.findChild<QFileDialog*>();
            // The ASSERT macros return without a value, so they need this lambda to return void.
            // That still fits the early return further down, since reject() returns void as well.
            ASSERT_TRUE(dialog);
            seen.mode = dialog->fileMode();
            seen.filters = dialog->nameFilters();
            if (!chosen) return dialog->reject();
            // Typed as the user would: selectFile leaves a focused name field alone.
            dialog->setDirectory(QFileInfo(*chosen).absolutePath());
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(name);
            name->setText(QFileInfo(*chosen).fileName());
            // accept() is virtual, so the call through QDialog still runs the file dialog's own
            // version, which reads the typed name.
            static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides it
        });
    };
    // One record for each dialog, so that a mode or filter seen by an earlier one cannot pass for
    // a later one.
    Seen several, severalCancelled, one, oneCancelled;
    answer(several, a);
    EXPECT_EQ(test::await(pick(&window)), QStringList{a});
    EXPECT_EQ(several.mode, QFileDialog::ExistingFiles);
    EXPECT_EQ(several.filters, QStringList{QStringLiteral("All Files (*)")});  // Qt's default: no filter of ours
    answer(severalCancelled, std::nullopt);
    // Several files give an empty list on cancel, while the single photo below gives no value at
    // all.
    EXPECT_TRUE(test::await(pick(&window)).isEmpty());
    answer(one, photo);
    EXPECT_EQ(test::await(pickOnePhoto(&window)), std::optional<QString>(photo));
    EXPECT_EQ(one.mode, QFileDialog::ExistingFile);
    EXPECT_EQ(one.filters, QStringList{QStringLiteral("사진 (*.jpg *.jpeg *.png *.webp *.gif)")});
    answer(oneCancelled, std::nullopt);
    EXPECT_EQ(test::await(pickOnePhoto(&window)), std::nullopt);
    test::pump(std::chrono::milliseconds(20));
    EXPECT_FALSE(window.findChild<QFileDialog*>());  // each dialog is gone once answered
    // native was stored as the opposite of the attribute, so negating it again gives back the
    // earlier setting for the tests that follow in this process.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, !native);
}

TEST(UploadStripText, PercentagesAreRoundedDownAndZeroChunksShowZero) {
    struct Case {
        int sent, total;
        const char* text;
    };
    // 199 of 200 is 99.5 percent and shows 99%, so 100% is not reached while a chunk is
    // outstanding. 0 of 0 must not divide by zero, and 5 of 3 is held at 100% instead of 166%.
    for (const Case& c : {Case{0, 0, "0%"}, Case{0, 1, "0%"}, Case{1, 3, "33%"}, Case{2, 3, "66%"}, Case{199, 200, "99%"},
                          Case{3, 3, "100%"}, Case{5, 3, "100%"}}) {
        UploadProgress p;
        p.sent = c.sent;
        p.total = c.total;
        EXPECT_EQ(UploadProgressRow::percentText(p), QString::fromLatin1(c.text)) << c.sent << "/" << c.total;
    }
}

}  // namespace
}  // namespace kesto

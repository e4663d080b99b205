// The own profile in the settings: the status message, the presence choice, the photo change
// with its size rule, the status block's and the tile's rank rules.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTemporaryDir>

#include "chat/presence.h"
#include "chat/presence_menu_button.h"
#include "core/api_facade.h"
#include "core/profile_photo.h"
#include "files/pickers.h"
#include "settings/my_info_card.h"
#include "settings/my_status_control.h"
#include "store/session_fixture.h"
#include "support/coro_test.h"
#include "ui/avatar.h"
#include "ui/buttons.h"
#include "ui/segmented_switch.h"
#include "ui/text_block.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;

class MyInfoTest : public SessionTest {
protected:
    // Signed in as u002 with the server's own profile; the picker answers with `picked`.
    void start() {
        makeContainer({photoPickerProvider.overrideWithValue([this](QWidget*) -> QCoro::Task<std::optional<PickedPhoto>> {
            ++picks;
            co_return picked;
        })});
        seedTokens(QStringLiteral("u002"));
        UserProfile me = profile(QStringLiteral("u002"), QStringLiteral("이서연"));
        me.statusMessage = QStringLiteral("회의 중");
        container->read(sessionProvider.notifier()).setSession(SessionSignedIn{me, false});
    }
    // Needs a signed-in session: std::get throws std::bad_variant_access on the other states, so
    // after signOut() a test looks at the variant itself. Take a copy, not the reference, to
    // compare a profile with a later one.
    const UserProfile& me() { return std::get<SessionSignedIn>(container->read(sessionProvider)).user; }
    // Writes `size` bytes of the letter x, so the file has the wanted length and name but is no
    // readable image. The QFile closes on return, which puts the bytes on disk before the caller
    // hands the path on.
    QString photoFile(qint64 size, const QString& name) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
        return path;
    }
    // Walks the log from its newest end, so repeated calls to one path give the latest. The
    // pointer leads into the server's own list: read it before more requests are recorded. Null
    // when nothing matches.
    const dev::RecordedRequest* last(const QByteArray& method, const QString& path) {
        for (auto it = server.requests().rbegin(); it != server.requests().rend(); ++it)
            if (it->method == method && it->path == path) return &*it;
        return nullptr;
    }
    // Each comparison adds 0 or 1. Tests that send several requests to one path take the count
    // before and after and compare the two.
    int count(const QByteArray& method, const QString& path) {
        int n = 0;
        for (const auto& r : server.requests()) n += r.method == method && r.path == path;
        return n;
    }

    QTemporaryDir dir;
    std::optional<PickedPhoto> picked;
    int picks = 0;
};

TEST_F(MyInfoTest, TheStatusMessageGoesTrimmedAndAnEmptyOneClearsIt) {
    start();
    MyInfoCard card(*container);
    card.show();
    EXPECT_EQ(card.statusField()->text(), QStringLiteral("회의 중"));  // filled once from the profile
    struct Case {
        QString typed, sent;
    };
    // Outer spaces and the tab are cut while inner spaces stay. A field of three spaces and an
    // empty field both come down to the empty text, which must still be sent, since that is what
    // clears the message.
    for (const Case& c : {Case{QStringLiteral("  점심 먹으러 갑니다 \t"), QStringLiteral("점심 먹으러 갑니다")},
                          Case{QStringLiteral("   "), QString()}, Case{QString(), QString()}}) {
        SCOPED_TRACE(c.typed.toStdString());
        const int before = count("PATCH", QStringLiteral("/api/me"));
        card.statusField()->setText(c.typed);
        emit card.statusField()->returnPressed();
        // Checked with no event turn in between: the state must turn busy inside the signal
        // handler itself, before the request first waits, or a second Enter could start another
        // save.
        EXPECT_TRUE(card.state()->busy());
        test::viewTurn();
        // The turn above may already have brought the answer, and then the buttons are rightly
        // enabled again. The check therefore counts only while the call is still open.
        if (card.state()->busy()) {  // the buttons wait while the call runs
            EXPECT_FALSE(card.findChild<AppButton*>(QStringLiteral("my-info-save"))->isEnabled());
            EXPECT_FALSE(card.findChild<AppButton*>(QStringLiteral("my-info-photo"))->isEnabled());
        }
        ASSERT_TRUE(waitFor([&] { return !card.state()->busy(); }));
        // An assertion that stops the test, because the next line dereferences last() without a
        // null check. Exactly one more PATCH also shows that one Enter does not save twice.
        ASSERT_EQ(count("PATCH", QStringLiteral("/api/me")), before + 1);
        const QJsonObject body = QJsonDocument::fromJson(last("PATCH", QStringLiteral("/api/me"))->body).object();
        EXPECT_EQ(body.keys(), QStringList{QStringLiteral("statusMessage")});  // no do-not-disturb keys
        // The default text tells a missing or non-string value from an empty one. Without it, a
        // body that left the message out or sent null would pass the two clearing cases.
        EXPECT_EQ(body.value(QStringLiteral("statusMessage")).toString(QStringLiteral("<none>")), c.sent);
        EXPECT_EQ(me().statusMessage.value_or(QStringLiteral("<none>")), c.sent);
        EXPECT_EQ(card.state()->message(), std::optional<QString>(QStringLiteral("저장했습니다")));
        EXPECT_FALSE(card.state()->messageIsError());
        EXPECT_EQ(card.statusField()->text(), c.typed);  // the field keeps what was typed
    }
}

TEST_F(MyInfoTest, ARefusedSaveShowsTheServersMessageAndKeepsTheProfile) {
    start();
    MyInfoCard card(*container);
    card.show();
    // The field still holds the short text from the profile, so the refusal comes from this
    // injected answer and not from a length check in the card.
    server.injectFault(QStringLiteral("/api/me"), dev::Fault{400, R"({"error":"too_long","message":"상태 메시지가 너무 깁니다"})"});
    card.findChild<AppButton*>(QStringLiteral("my-info-save"))->click();
    ASSERT_TRUE(waitFor([&] { return !card.state()->busy(); }));
    EXPECT_EQ(card.state()->message(), std::optional<QString>(QStringLiteral("상태 메시지가 너무 깁니다")));
    EXPECT_TRUE(card.state()->messageIsError());
    EXPECT_EQ(me().statusMessage, std::optional<QString>(QStringLiteral("회의 중")));
    // The state above can be read as soon as the call ends, but the note is a widget that follows
    // the state in a later view turn.
    test::viewTurn();
    auto* note = card.findChild<SettingsNote*>(QStringLiteral("my-info-message"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->warning());
    EXPECT_EQ(note->text(), QStringLiteral("상태 메시지가 너무 깁니다"));
}

TEST_F(MyInfoTest, AProfileOfAnotherUserChangesNothing) {
    start();
    // A copy on purpose: it must keep the old values while the session is written to, and it is
    // used once more after the sign-out.
    const UserProfile before = me();
    UserProfile other = profile(QStringLiteral("u003"), QStringLiteral("박지훈"));
    other.statusMessage = QStringLiteral("남의 상태");
    container->read(sessionProvider.notifier()).updateSignedInProfile(other);
    EXPECT_EQ(me(), before);
    signOut();
    // The user's own profile arriving late, after the sign-out, must not bring the session back.
    container->read(sessionProvider.notifier()).updateSignedInProfile(before);
    EXPECT_TRUE(std::holds_alternative<SessionSignedOut>(container->read(sessionProvider)));
}

TEST_F(MyInfoTest, ThePresenceChoiceFollowsAndSetsMyPresence) {
    start();
    MyInfoCard card(*container);
    card.show();
    auto* choice = card.findChild<SegmentedSwitch*>(QStringLiteral("my-presence"));
    ASSERT_TRUE(choice);
    test::viewTurn();
    EXPECT_EQ(choice->selected(), QStringLiteral("online"));
    // From the switch to the provider the change is immediate, so no turn is needed before reading
    // it. The other way, from the provider to the switch, takes a view turn.
    choice->segment(QStringLiteral("my-presence-busy"))->click();
    EXPECT_EQ(container->read(myPresenceProvider), QStringLiteral("busy"));
    container->read(myPresenceProvider.notifier()).setPresence(QStringLiteral("away"));
    test::viewTurn();
    EXPECT_EQ(choice->selected(), QStringLiteral("away"));
}

TEST_F(MyInfoTest, PhotosUpToTheLimitGoUpAndOneByteMoreIsRefusedUnsent) {
    start();
    MyInfoCard card(*container);
    card.show();
    auto* avatar = card.findChild<PersonAvatar*>(QStringLiteral("my-info-avatar"));
    ASSERT_TRUE(avatar);

    // One byte over: the size message, nothing sent, never busy.
    picked = PickedPhoto{photoFile(kProfilePhotoLimit + 1, QStringLiteral("big.png")), std::nullopt};
    card.findChild<AppButton*>(QStringLiteral("my-info-photo"))->click();
    // Waits for the message and not for the end of busy: this path is never busy, so that
    // condition would hold at once, before the picker's coroutine had finished.
    ASSERT_TRUE(waitFor([&] { return card.state()->message().has_value(); }));
    EXPECT_EQ(*card.state()->message(), QStringLiteral("사진은 5MB 이하만 올릴 수 있습니다"));
    EXPECT_TRUE(card.state()->messageIsError());
    EXPECT_FALSE(card.state()->busy());
    EXPECT_EQ(count("PUT", QStringLiteral("/api/me/photo")), 0);

    // Exactly the limit: sent whole with the type of its upper-case ending; the new address
    // replaces the profile's and the avatar loads it.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    {
        // The inner scope ends the buffer before `png` is appended to, since the QBuffer writes
        // straight into that array.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    // Fills up to the limit whatever the encoder produced: an image of 100 bytes would get
    // kProfilePhotoLimit - 100 zeros, so the body is exactly kProfilePhotoLimit long.
    png.append(QByteArray(kProfilePhotoLimit - png.size(), '\0'));  // trailing bytes: still a PNG
    const QString path = dir.filePath(QStringLiteral("me.PNG"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png);
    }
    // No type from the picker this time, so image/png can only come from the file name, whose
    // ending is in capitals.
    picked = PickedPhoto{path, std::nullopt};
    card.findChild<AppButton*>(QStringLiteral("my-info-photo"))->click();
    // Waits for this exact text because the refusal from the first half is still in the state when
    // the button is clicked; asking for just any message could succeed before the upload. The
    // longer limit allows for a body of full size.
    ASSERT_TRUE(waitFor([&] { return card.state()->message() == std::optional<QString>(QStringLiteral("사진을 바꿨습니다")); }, 15000));
    EXPECT_FALSE(card.state()->busy());
    const dev::RecordedRequest* put = last("PUT", QStringLiteral("/api/me/photo"));
    ASSERT_TRUE(put);
    EXPECT_EQ(put->body.size(), kProfilePhotoLimit);
    EXPECT_EQ(put->contentType, QByteArray("image/png"));
    EXPECT_EQ(me().photoUrl, std::optional<QString>(QStringLiteral("/api/users/u002/photo?v=1")));
    // A wait of its own: the avatar fetches the new address in a separate request after the upload
    // is answered.
    EXPECT_TRUE(waitFor([&] { return avatar->showsPhoto(); }, 10000));
}

TEST_F(MyInfoTest, ACancelledPickerIsSilentAndARefusedUploadKeepsTheProfile) {
    start();
    MyInfoCard card(*container);
    card.show();
    picked.reset();
    card.findChild<AppButton*>(QStringLiteral("my-info-photo"))->click();
    // A cancelled pick leaves no message to wait for, so the picker's counter shows that it ran.
    // The short pump after it gives the card time to react, so that the two checks below would
    // notice a message or an upload.
    ASSERT_TRUE(waitFor([&] { return picks == 1; }));
    test::pump(20ms);
    EXPECT_FALSE(card.state()->message());
    EXPECT_EQ(count("PUT", QStringLiteral("/api/me/photo")), 0);

    const std::optional<QString> before = me().photoUrl;
    server.injectFault(QStringLiteral("/api/me/photo"), dev::Fault{415, R"({"error":"bad_type","message":"이 형식의 사진은 올릴 수 없습니다"})"});
    // Ten bytes are far below the limit, so the card lets the file through and the server's answer
    // decides. Here the picker names the type itself, and that type must reach the request.
    picked = PickedPhoto{photoFile(10, QStringLiteral("a.heic")), QStringLiteral("image/heic")};
    card.findChild<AppButton*>(QStringLiteral("my-info-photo"))->click();
    ASSERT_TRUE(waitFor([&] { return card.state()->message().has_value() && !card.state()->busy(); }));
    EXPECT_EQ(*card.state()->message(), QStringLiteral("이 형식의 사진은 올릴 수 없습니다"));
    EXPECT_TRUE(card.state()->messageIsError());
    EXPECT_EQ(last("PUT", QStringLiteral("/api/me/photo"))->contentType, QByteArray("image/heic"));
    EXPECT_EQ(me().photoUrl, before);
}

TEST_F(MyInfoTest, TheServerRefusesAnOversizePhoto) {
    start();
    std::shared_ptr<ChatApi> api = container->read(chatApiProvider);
    try {
        // Calls the API directly and so passes by the card's own size check. The server has to
        // hold the limit by itself, with 413 for one byte too many.
        test::await(api->uploadMyPhoto(QByteArray(kProfilePhotoLimit + 1, 'x'), QStringLiteral("image/png")));
        ADD_FAILURE() << "taken";
    } catch (const ApiError& e) {
        EXPECT_EQ(e.status(), 413);
    }
}

// The status block's subtitle and the tile's rank read position and title differently.
TEST(MyStatusRulesTest, TheBlockAndTheTileRankPositionAndTitleApart) {
    struct Case {
        const char* what;
        std::optional<QString> position, title, department;
        QString subtitle, rank;
    };
    // The subtitle takes the title only when the position is null; a position that is present but
    // blank still wins and leaves nothing. The rank takes the title whenever the trimmed position
    // is empty. With position of two spaces, title " 실장" and a blank department, the subtitle is
    // empty while the rank is 실장. Parts of the subtitle are trimmed and joined by " · ", and an
    // empty part brings no separator.
    const std::vector<Case> cases{
        {"empty position hides the title in the block only", QString(), QStringLiteral("팀장"), QStringLiteral("영업팀"),
         QStringLiteral("영업팀"), QStringLiteral("팀장")},
        {"no position: the title", std::nullopt, QStringLiteral("팀장"), QStringLiteral("영업팀"),
         QStringLiteral("팀장 · 영업팀"), QStringLiteral("팀장")},
        {"position first, trimmed", QStringLiteral(" 과장 "), QStringLiteral("파트장"), std::nullopt,
         QStringLiteral("과장"), QStringLiteral("과장")},
        {"blank position, blank department", QStringLiteral("  "), QStringLiteral(" 실장"), QStringLiteral(" "),
         QString(), QStringLiteral("실장")},
        {"nothing", std::nullopt, std::nullopt, std::nullopt, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserProfile p;
        p.position = c.position;
        p.title = c.title;
        p.departmentName = c.department;
        EXPECT_EQ(myStatusSubtitle(p), c.subtitle);
        EXPECT_EQ(settingsProfileRank(p), c.rank);
    }
}

TEST_F(MyInfoTest, TheStatusBlockAndTheTileFollowTheSession) {
    start();
    MyStatusCard home(*container, true, QStringLiteral("home"));
    SettingsProfileTile tile(*container);
    home.show();
    tile.show();
    test::viewTurn();
    // Gives a marker for a missing child, so a wrong object name fails differently from a label
    // that is there but empty.
    auto text = [](QWidget& w, const QString& key) {
        auto* t = w.findChild<TextBlock*>(key);
        return t ? t->text() : QStringLiteral("<none>");
    };
    EXPECT_EQ(text(home, QStringLiteral("home-status-name")), QStringLiteral("이서연"));
    EXPECT_EQ(text(home, QStringLiteral("home-status-text")), QStringLiteral("회의 중"));
    EXPECT_TRUE(home.findChild<PresenceMenuButton*>(QStringLiteral("home-presence")));
    EXPECT_TRUE(home.findChild<QAbstractButton*>(QStringLiteral("home-status-message")));
    EXPECT_EQ(text(tile, QStringLiteral("settings-profile-status")), QStringLiteral("회의 중"));

    UserProfile next = me();
    // A status of spaces only counts as none, and each piece then shows its own prompt. The
    // position below is present but empty, so the block's subtitle line disappears while the tile
    // falls back to the title.
    next.statusMessage = QStringLiteral("  ");
    next.position = QString();
    next.title = QStringLiteral("팀장");
    container->read(sessionProvider.notifier()).updateSignedInProfile(next);
    test::viewTurn();
    EXPECT_EQ(text(home, QStringLiteral("home-status-text")), QStringLiteral("상태 메시지를 적어 보세요"));
    EXPECT_EQ(text(tile, QStringLiteral("settings-profile-status")), QStringLiteral("상태메시지를 설정하세요."));
    EXPECT_EQ(text(tile, QStringLiteral("settings-profile-rank")), QStringLiteral("팀장"));
    EXPECT_FALSE(home.findChild<TextBlock*>(QStringLiteral("home-status-line"))->isVisible());

    // Nobody signed in and no chat session: the block takes no room.
    signOut();
    test::viewTurn();
    EXPECT_TRUE(home.isEmpty());
    EXPECT_FALSE(home.isVisible());
}

}  // namespace
}  // namespace kesto::test

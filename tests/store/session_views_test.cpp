// What the rest of the app sees of the chat session: the error card with its retry, reset and
// sign-out, and the holder that follows the signed-in user's own events.

#include <QFile>
#include <QJsonObject>

#include "chat/chat_data_error_card.h"
#include "chat/presence.h"
#include "chat/session_event_bridge.h"
#include "session_fixture.h"
#include "store/sqlite_error.h"
#include "ui/buttons.h"
#include "ui/dialogs.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;

// Drives the error card, the reset and the event bridge against a real session and the in-process
// server. Most tests reach the failure state by putting a damaged file where the user's database
// belongs before signing in.
class SessionViewsTest : public SessionTest {
protected:
    // The file is filled with the letter x, so it has no SQLite header and cannot be read as a
    // database. The folder is made first because no database has been opened in this APPDATA yet.
    void damageDatabase(const QString& userId) {
        QDir().mkpath(folder());
        QFile f(dbPath(userId));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    // The order matters: tokens and the damaged file must be in place before signIn, since the
    // session opens the database once the user is signed in. The failure arrives later, hence the
    // wait.
    void failWithDamagedDatabase() {
        seedTokens("u001");
        damageDatabase("u001");
        signIn("u001");
        ASSERT_TRUE(waitFor([&] { return failure().has_value(); }));
    }
    // Stands in for the dialog: it checks the question's wording, counts the asking through the
    // pointer and answers at once. The counter must outlive the returned function.
    static ConfirmQuestion answer(bool yes, int* asked) {
        return [yes, asked](QWidget*, QString question) -> QCoro::Task<bool> {
            EXPECT_EQ(question, kResetChatHistoryQuestion);
            ++*asked;
            co_return yes;
        };
    }
};

TEST_F(SessionViewsTest, CardForAnUnreadableDatabaseOffersTheReset) {
    makeContainer();
    failWithDamagedDatabase();
    ChatDataErrorCard card(*container, *failure());
    EXPECT_EQ(card.objectName(), QStringLiteral("session-error-card"));
    EXPECT_EQ(card.maximumWidth(), 420);
    EXPECT_EQ(card.message(), kChatDataUnreadableMessage);
    // A reset is offered here because the file itself is unreadable; the card for another kind of
    // failure has no such button.
    ASSERT_TRUE(card.resetButton());
    EXPECT_EQ(card.resetButton()->text(), QStringLiteral("대화 기록 초기화 후 다시 받기"));
    for (AppButton* b : {card.retryButton(), card.resetButton(), card.signOutButton()}) EXPECT_TRUE(b->isEnabled());

    // Retrying a file that is still damaged fails again, as a new failure.
    const auto before = failure()->error;
    card.retryButton()->click();
    // Exception pointers are equal only when they refer to the same exception object. The copy in
    // before keeps the old object alive, so a different pointer proves a second failure. The
    // failure may be empty while the retry runs, so that is tested first.
    ASSERT_TRUE(waitFor([&] { return failure() && failure()->error != before; }));
    card.signOutButton()->click();
    ASSERT_TRUE(waitFor([&] { return std::holds_alternative<SessionSignedOut>(container->read(sessionProvider)); }));
    // Signing out from the card also removes the stored access token, although no session ever
    // came up.
    EXPECT_FALSE(store_->entries.count(TokenStore::kAccessTokenKey));
}

TEST_F(SessionViewsTest, ResetButtonAsksInTheSharedDialog) {
    makeContainer();
    failWithDamagedDatabase();
    QWidget window;
    window.resize(800, 600);
    // The window owns the card and deletes it when the test body ends, before TearDown lets the
    // container go.
    auto* card = new ChatDataErrorCard(*container, *failure(), &window);
    window.show();
    card->resetButton()->click();
    DialogFrame* dialog = nullptr;
    // The dialog opens after the click has returned, so the loop is pumped until it appears as a
    // child of the card's window.
    ASSERT_TRUE(waitFor([&] { return (dialog = window.findChild<DialogFrame*>()) != nullptr; }));
    auto* actions = dialog->findChild<DialogActions*>();
    ASSERT_TRUE(actions);
    EXPECT_EQ(actions->confirmButton()->text(), QStringLiteral("초기화"));
    EXPECT_TRUE(actions->confirmButton()->isDanger());
    EXPECT_EQ(actions->cancelButton()->text(), QStringLiteral("취소"));
    actions->confirmButton()->click();
    // Getting online shows that the damaged file was replaced: the same user could not open it
    // before.
    ASSERT_TRUE(waitOnline());
    EXPECT_FALSE(failure());
    ASSERT_TRUE(waitFor([&] { return window.findChild<DialogFrame*>() == nullptr; }));
}

TEST_F(SessionViewsTest, CardForAnotherFailureOnlyRetries) {
    makeContainer();
    // A handmade failure with an ordinary exception; nobody signs in for this test.
    const ChatSessionFailure other{"u001", std::make_exception_ptr(std::runtime_error("no folder"))};
    ChatDataErrorCard card(*container, other);
    EXPECT_EQ(card.message(), kChatDataRetryLaterMessage);
    EXPECT_EQ(card.resetButton(), nullptr);
    // Retry and sign out are the two buttons left.
    EXPECT_EQ(card.findChildren<AppButton*>().size(), 2);
}

TEST_F(SessionViewsTest, ResetDeletesTheFilesAndStartsAgainOnlyWhenConfirmed) {
    makeContainer();
    failWithDamagedDatabase();
    int asked = 0;
    // A refusal changes nothing: the question was asked once, and both the file and the failure
    // are still there.
    test::await(confirmResetChatHistory(nullptr, *container, answer(false, &asked)));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QFile::exists(dbPath("u001")));
    EXPECT_TRUE(failure());

    test::await(confirmResetChatHistory(nullptr, *container, answer(true, &asked)));
    ASSERT_TRUE(waitOnline());
    EXPECT_FALSE(failure());
    EXPECT_EQ(session()->account.id, QStringLiteral("u001"));

    // Without a failure there is nothing to reset.
    test::await(confirmResetChatHistory(nullptr, *container, answer(true, &asked)));
    EXPECT_TRUE(session());
}

TEST_F(SessionViewsTest, FailedDeletionBecomesTheFailure) {
    ChatDatabaseFilesDeleter refuse = [](QString) -> QCoro::Task<void> {
        // The co_return below is not reached, but it makes the lambda a coroutine. The exception
        // is therefore kept in the task and comes out when the task is awaited, as with a real
        // deletion that fails.
        throw std::runtime_error("file in use");
        co_return;
    };
    makeContainer({deleteChatDatabaseFilesProvider.overrideWithValue(refuse)});
    failWithDamagedDatabase();
    int asked = 0;
    test::await(confirmResetChatHistory(nullptr, *container, answer(true, &asked)));
    ASSERT_TRUE(failure());
    // The deletion's error takes the place of the unreadable-file error, for the same user. It no
    // longer counts as an unreadable database, so a card made from it would offer no reset.
    EXPECT_EQ(failure()->userId, QStringLiteral("u001"));
    EXPECT_FALSE(isUnreadableDatabaseError(failure()->error));
    EXPECT_EQ(describeException(failure()->error), QStringLiteral("file in use"));
}

TEST_F(SessionViewsTest, OwnEventsReachTheSignedInProfileAndPresence) {
    int prefsReloads = 0;
    int favouriteRefreshes = 0;
    seedTokens("u001");
    // The two reload actions are replaced by counters, so the test sees how often the bridge asks
    // for them without loading anything.
    makeContainer({userPrefsReloadProvider.overrideWithValue([&prefsReloads](Container&) { ++prefsReloads; }),
                   favoritesRefreshProvider.overrideWithValue([&favouriteRefreshes](Container&) { ++favouriteRefreshes; }),
                   clockProvider.overrideWithValue(acceleratedClock(20))});
    // The subscription keeps the bridge alive and has to last until the end of the test.
    Subscription keep = container->listen(sessionEventBridgeProvider, [](auto, auto&) {});  // as the root view does
    signIn("u001");
    ASSERT_TRUE(waitOnline());
    auto sync = container->read(sessionEventBridgeState);
    ASSERT_EQ(sync->session(), session());

    auto& hub = server.chat().hub();
    // This update is about somebody else. It must not touch the signed-in profile, which is why
    // the wait below expects one profile update, not two.
    hub.push("u001", "user.updated", {{"user", QJsonObject{{"id", "u002"}, {"employeeNo", "2"}, {"name", "남"}}}});
    hub.push("u001", "user.updated", {{"user", QJsonObject{{"id", "u001"}, {"employeeNo", "1001"}, {"name", "김민준 팀장"}}}});
    hub.push("u001", "presence", {{"userId", "u001"}, {"presence", "busy"}, {"chosen", "busy"}});
    hub.push("u001", "prefs.updated", {{"section", "chat"}});
    hub.push("u001", "favorites.updated");
    // The favourites event was pushed last, so waiting for its count gives the earlier events time
    // to arrive as well.
    ASSERT_TRUE(waitFor([&] { return sync->profileUpdates() == 1 && favouriteRefreshes == 1; }));
    EXPECT_EQ(std::get<SessionSignedIn>(container->read(sessionProvider)).user.name, QStringLiteral("김민준 팀장"));
    EXPECT_EQ(container->read(myPresenceProvider), QStringLiteral("busy"));  // adopted, nothing sent back
    EXPECT_EQ(prefsReloads, 1);

    // A reconnect reads the profile again, then reloads the preferences and the favourites.
    hub.dropConnections("u001");
    // The first request for /api/me comes from the reconnect; the sign-in itself set the profile
    // directly.
    ASSERT_TRUE(waitFor([&] { return server.requestCount("/api/me") == 1 && favouriteRefreshes == 2; }));
    // The server's own record of u001 replaces the one the event brought.
    EXPECT_EQ(std::get<SessionSignedIn>(container->read(sessionProvider)).user.name,
              server.data().userById("u001")->profile.value("name").toString());
    EXPECT_EQ(prefsReloads, 2);
    // One update came from the event and one from the profile read after the reconnect.
    EXPECT_EQ(sync->profileUpdates(), 2);
}

}  // namespace
}  // namespace kesto::test

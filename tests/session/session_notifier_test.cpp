#include <QHostInfo>
#include <gtest/gtest.h>

#include "session/app_lock_state.h"
#include "session/auth_api.h"
#include "session/device_identity.h"
#include "session/profile_refresh.h"
#include "session/session_notifier.h"
#include "session_test_support.h"

using namespace kesto;
using namespace std::chrono_literals;
using namespace kesto::test::paths;
using test::kPassword;
using test::SessionTest;
using test::signedIn;
using test::signedOutMessage;

namespace {


template <class E, class T>
E failureAs(QCoro::Task<T>&& task) {
    try {
        test::await(std::move(task));
    } catch (const E& e) {
        return e;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "failed otherwise: " << e.what();
        throw;
    }
    ADD_FAILURE() << "did not fail";
    throw std::runtime_error("no failure");
}


}  // namespace

// ---- state ---------------------------------------------------------------------------------

TEST_F(SessionTest, FreshStateExpiryAndProfileUpdates) {
    start();
    EXPECT_TRUE(std::holds_alternative<SessionRestoring>(state()));
    EXPECT_EQ(container->read(currentUserIdProvider), std::nullopt);
    EXPECT_FALSE(container->read(sessionReadyProvider));
    EXPECT_FALSE(container->read(appLockProvider).supported);  // this build never locks
    EXPECT_FALSE(container->read(appLockProvider).covered());

    UserProfile me;
    me.id = QStringLiteral("u002");
    me.employeeNo = QStringLiteral("1002");
    me.name = QStringLiteral("이서연");
    session().setSession(SessionSignedIn{me, true});
    EXPECT_EQ(container->read(currentUserIdProvider), QStringLiteral("u002"));
    EXPECT_FALSE(container->read(sessionReadyProvider));  // a new password first
    session().setSession(SessionSignedIn{me, false});
    EXPECT_TRUE(container->read(sessionReadyProvider));

    UserProfile other = me;
    other.id = QStringLiteral("u003");
    other.name = QStringLiteral("박지훈");
    session().updateSignedInProfile(other);
    EXPECT_EQ(signedIn(state())->user.name, QStringLiteral("이서연"));
    UserProfile renamed = me;
    renamed.statusMessage = QStringLiteral("회의 중");
    session().setSession(SessionSignedIn{me, true});
    session().updateSignedInProfile(renamed);
    EXPECT_EQ(signedIn(state())->user.statusMessage, QStringLiteral("회의 중"));
    EXPECT_TRUE(signedIn(state())->mustChangePassword);

    session().setOfflineRestore(true);
    session().expireSession();
    EXPECT_EQ(signedOutMessage(state()), QStringLiteral("다시 로그인해 주세요"));
    EXPECT_FALSE(session().offlineRestore());
    EXPECT_EQ(container->read(currentUserIdProvider), std::nullopt);
    EXPECT_FALSE(container->read(sessionReadyProvider));
}

// ---- sign-in -------------------------------------------------------------------------------

TEST_F(SessionTest, SignInSendsTheDeviceStoresTokensAndSignsIn) {
    ASSERT_EQ(signedOutMessage(started()), std::nullopt);
    store->entries[deviceIdKeyFor(QStringLiteral("1002"))] = QStringLiteral("dev-1002");
    test::await(session().signIn(QStringLiteral("1002"), kPassword));

    const auto* in = signedIn(state());
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->user.id, QStringLiteral("u002"));
    EXPECT_EQ(in->user.departmentName, QStringLiteral("인사팀"));
    EXPECT_FALSE(in->mustChangePassword);
    EXPECT_EQ(container->read(currentUserIdProvider), QStringLiteral("u002"));
    EXPECT_TRUE(container->read(sessionReadyProvider));

    // The body's keys in their order, the device as this computer describes itself.
    ASSERT_EQ(server.requestCount(kLogin), 1);
    const auto login = std::find_if(server.requests().begin(), server.requests().end(),
                                    [](const dev::RecordedRequest& r) { return r.path == kLogin; });
    EXPECT_EQ(login->body, QByteArray(R"({"employeeNo":"1002","password":"kesto1234!","device":{"id":"dev-1002","kind":"pc","name":")") +
                              QHostInfo::localHostName().toUtf8() + R"(","platform":"windows"}})");
    const auto stored = test::await(container->read(tokenStoreProvider)->readTokens());
    ASSERT_TRUE(stored);
    EXPECT_EQ(dev::DevAuth::payloadOf(stored->accessToken)->value(QStringLiteral("did")).toString(), QStringLiteral("dev-1002"));
    EXPECT_EQ(container->read(tokenStoreProvider)->generation(), 1u);
    EXPECT_EQ(store->value(DeviceIdStore::kSessionKey), QStringLiteral("dev-1002"));
    EXPECT_FALSE(prefs->containsKey(mustChangePasswordKey(QStringLiteral("1002"))));

    // The stored session comes back at the next start through "/api/me".
    server.clearRequests();
    ASSERT_NE(signedIn(started()), nullptr);
    EXPECT_EQ(server.requestCount(kMe), 1);
    EXPECT_EQ(signedIn(state())->user.id, QStringLiteral("u002"));
}

TEST_F(SessionTest, NewPasswordDemandIsKeptAcrossRestarts) {
    started();
    test::await(session().signIn(QStringLiteral("2010"), kPassword));  // this account must change its password
    ASSERT_NE(signedIn(state()), nullptr);
    EXPECT_TRUE(signedIn(state())->mustChangePassword);
    EXPECT_EQ(prefs->getBool(mustChangePasswordKey(QStringLiteral("2010"))), true);
    EXPECT_FALSE(container->read(sessionReadyProvider));
    EXPECT_TRUE(signedIn(started())->mustChangePassword);

    // A later sign-in whose answer has no such demand removes it.
    server.data().userByEmployeeNo(QStringLiteral("2010"))->mustChangePassword = false;
    test::await(session().logout());
    test::await(session().signIn(QStringLiteral("2010"), kPassword));
    EXPECT_FALSE(signedIn(state())->mustChangePassword);
    EXPECT_FALSE(prefs->containsKey(mustChangePasswordKey(QStringLiteral("2010"))));
}

TEST_F(SessionTest, TheFirstIdIsStoredBeforeTheRequestAndTheLegacyIdMoves) {
    started();
    server.injectFault(kLogin, dev::Fault::serverError(500));
    EXPECT_EQ(failureAs<ApiError>(session().signIn(QStringLiteral("1002"), kPassword)).status(), 500);
    const auto kept = store->value(deviceIdKeyFor(QStringLiteral("1002")));
    ASSERT_TRUE(kept);  // a failed request still leaves it for the next try
    EXPECT_FALSE(service()->signingIn());
    server.clearFaults();
    test::await(session().signIn(QStringLiteral("1002"), kPassword));
    EXPECT_EQ(lastBody(kLogin)[QStringLiteral("device")].toObject()[QStringLiteral("id")].toString(), *kept);

    // An account without an id of its own signs in with the earlier version's one id.
    test::await(session().logout());
    store->entries[DeviceIdStore::kLegacyKey] = QStringLiteral("legacy-id");
    test::await(session().signIn(QStringLiteral("1003"), kPassword));
    EXPECT_EQ(lastBody(kLogin)[QStringLiteral("device")].toObject()[QStringLiteral("id")].toString(), QStringLiteral("legacy-id"));
    EXPECT_EQ(store->value(deviceIdKeyFor(QStringLiteral("1003"))), QStringLiteral("legacy-id"));
    EXPECT_FALSE(store->value(DeviceIdStore::kLegacyKey));
    EXPECT_EQ(store->value(DeviceIdStore::kSessionKey), QStringLiteral("legacy-id"));
}

TEST_F(SessionTest, DeviceConflictRetriesOnceWithANewId) {
    started();
    // Another account is signed in with the id this account would send.
    server.issueTokens(QStringLiteral("u001"), QStringLiteral("shared-id"));
    store->entries[deviceIdKeyFor(QStringLiteral("1002"))] = QStringLiteral("shared-id");
    test::await(session().signIn(QStringLiteral("1002"), kPassword, QStringLiteral("old-pc")));
    ASSERT_NE(signedIn(state()), nullptr);
    ASSERT_EQ(server.requestCount(kLogin), 2);
    const QJsonObject retry = lastBody(kLogin);
    const QString renewed = retry[QStringLiteral("device")].toObject()[QStringLiteral("id")].toString();
    EXPECT_NE(renewed, QStringLiteral("shared-id"));
    EXPECT_EQ(retry[QStringLiteral("replaceDeviceId")].toString(), QStringLiteral("old-pc"));
    EXPECT_EQ(store->value(deviceIdKeyFor(QStringLiteral("1002"))), renewed);
    EXPECT_EQ(store->value(DeviceIdStore::kSessionKey), renewed);

    // A second conflict is the caller's.
    test::await(session().logout());
    server.clearRequests();
    server.injectFault(kLogin, [] {
        dev::Fault f = dev::Fault::serverError(409);
        f.body = R"({"error":"device_conflict","message":"이 기기 id는 다른 계정이 쓰고 있습니다"})";
        return f;
    }());
    const ApiError e = failureAs<ApiError>(session().signIn(QStringLiteral("1002"), kPassword));
    EXPECT_EQ(e.code(), QStringLiteral("device_conflict"));
    EXPECT_EQ(server.requestCount(kLogin), 2);
    EXPECT_FALSE(service()->signingIn());
    EXPECT_TRUE(std::holds_alternative<SessionSignedOut>(state()));
}

TEST_F(SessionTest, DeviceLimitCarriesTheDeviceList) {
    started();
    server.issueTokens(QStringLiteral("u002"), QStringLiteral("laptop"));
    server.issueTokens(QStringLiteral("u002"), QStringLiteral("desktop"));
    const DeviceLimitError e = failureAs<DeviceLimitError>(session().signIn(QStringLiteral("1002"), kPassword));
    ASSERT_EQ(e.devices().size(), 2u);
    EXPECT_EQ(e.devices()[0].id, QStringLiteral("laptop"));
    EXPECT_EQ(e.devices()[1].id, QStringLiteral("desktop"));
    EXPECT_EQ(e.devices()[0].kind, QStringLiteral("pc"));
    EXPECT_TRUE(e.devices()[0].lastSeenAt.isValid());
    EXPECT_FALSE(service()->signingIn());
    EXPECT_TRUE(std::holds_alternative<SessionSignedOut>(state()));

    // Signing one of them out in exchange.
    test::await(session().signIn(QStringLiteral("1002"), kPassword, QStringLiteral("laptop")));
    ASSERT_NE(signedIn(state()), nullptr);
    EXPECT_EQ(lastBody(kLogin)[QStringLiteral("replaceDeviceId")].toString(), QStringLiteral("laptop"));
    const auto devices = server.auth().devicesOf(QStringLiteral("u002"));
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_TRUE(std::none_of(devices.begin(), devices.end(), [](const dev::DeviceSession& d) { return d.deviceId == "laptop"; }));

    // Without a list: an empty one; another 409 is a plain ApiError.
    test::await(session().logout());
    dev::Fault noList = dev::Fault::serverError(409);
    noList.body = R"({"error":"device_limit","message":"로그인할 수 있는 기기 수를 넘었습니다"})";
    noList.times = 1;
    server.injectFault(kLogin, noList);
    EXPECT_TRUE(failureAs<DeviceLimitError>(session().signIn(QStringLiteral("1002"), kPassword)).devices().empty());
    dev::Fault other = dev::Fault::serverError(409);
    other.body = R"({"error":"busy","message":"잠시 후 다시 시도해 주세요"})";
    server.injectFault(kLogin, other);
    EXPECT_EQ(failureAs<ApiError>(session().signIn(QStringLiteral("1002"), kPassword)).code(), QStringLiteral("busy"));
}

TEST_F(SessionTest, WrongPasswordsLockTheAccountForAWhile) {
    started();
    for (int i = 0; i < 4; ++i) {
        const ApiError e = failureAs<ApiError>(session().signIn(QStringLiteral("1002"), QStringLiteral("wrong")));
        EXPECT_EQ(e.status(), 401);
        EXPECT_EQ(e.message(), QStringLiteral("사번 또는 비밀번호가 맞지 않습니다"));
    }
    const ApiError locked = failureAs<ApiError>(session().signIn(QStringLiteral("1002"), QStringLiteral("wrong")));
    EXPECT_EQ(locked.status(), 423);
    EXPECT_EQ(locked.details()["retryAfterSec"], 300);
    // Now even the right password waits.
    const ApiError still = failureAs<ApiError>(session().signIn(QStringLiteral("1002"), kPassword));
    EXPECT_EQ(still.status(), 423);
    EXPECT_TRUE(still.details()["retryAfterSec"].is_number());
    EXPECT_TRUE(std::holds_alternative<SessionSignedOut>(state()));
    EXPECT_FALSE(test::await(container->read(tokenStoreProvider)->readTokens()));
}

TEST_F(SessionTest, SignInDropsThisDevicesQueuedRevocationsOnly) {
    started();
    store->entries[deviceIdKeyFor(QStringLiteral("1002"))] = QStringLiteral("pc-1");
    const auto same = server.issueTokens(QStringLiteral("u002"), QStringLiteral("pc-1"));
    const auto otherDevice = server.issueTokens(QStringLiteral("u003"), QStringLiteral("pc-2"));
    const auto otherServer = server.issueTokens(QStringLiteral("u002"), QStringLiteral("pc-1"));
    auto entry = [](const dev::IssuedTokens& t, const QString& url) {
        PendingRevocation e;
        e.tokens = TokenPair{t.accessToken, t.refreshToken};
        e.server = QUrl(url);
        return e;
    };
    test::await(service()->enqueue(entry(same, server.baseUrl() + QStringLiteral("/"))));
    test::await(service()->enqueue(entry(otherDevice, QStringLiteral("http://127.0.0.1:1/"))));
    test::await(service()->enqueue(entry(otherServer, QStringLiteral("http://127.0.0.1:1/"))));
    test::await(session().signIn(QStringLiteral("1002"), kPassword));
    ASSERT_NE(signedIn(state()), nullptr);
    ASSERT_TRUE(waitForFlush());
    const Json q = queueJson();
    ASSERT_EQ(q.size(), 2u);  // both of the unreachable server stay
    EXPECT_EQ(q[0]["refresh"], json::sstr(otherDevice.refreshToken));
    EXPECT_EQ(q[1]["refresh"], json::sstr(otherServer.refreshToken));
    EXPECT_EQ(server.requestCount(kLogout), 0);  // the new session's device is never revoked
}

TEST_F(SessionTest, ASlowFlushHoldsTheSignInAtMostItsWaitLimit) {
    started();
    service()->setSignInWaitLimit(300ms);
    const auto old = server.issueTokens(QStringLiteral("u003"), QStringLiteral("pc-9"));
    PendingRevocation e;
    e.tokens = TokenPair{old.accessToken, old.refreshToken};
    e.server = QUrl(server.baseUrl());
    test::await(service()->enqueue(e));
    dev::Fault slow = dev::Fault::slow(3s);
    slow.times = 1;  // only the flush that the sign-in cuts off
    server.injectFault(kLogout, slow);
    runDetached(service()->flush(), QStringLiteral("flush"));
    ASSERT_TRUE(test::waitUntil([&] { return server.requestCount(kLogout) == 1; }));

    test::await(session().signIn(QStringLiteral("1002"), kPassword));
    ASSERT_NE(signedIn(state()), nullptr);
    EXPECT_TRUE(logged(QStringLiteral("서버 로그아웃이 끝나지 않아 끊고 로그인합니다")));
    // The cut-off entry stayed for the flush that follows the sign-in.
    ASSERT_TRUE(waitForFlush());
    EXPECT_EQ(server.requestCount(kLogout), 2);
    EXPECT_EQ(queueJson().size(), 0u);
}

TEST_F(SessionTest, TokensThatCannotBeStoredFailTheSignIn) {
    started();
    store->failWrite.insert(TokenStore::kRefreshTokenKey);
    EXPECT_THROW(test::await(session().signIn(QStringLiteral("1002"), kPassword)), SecureStoreError);
    EXPECT_TRUE(std::holds_alternative<SessionSignedOut>(state()));
    EXPECT_FALSE(service()->signingIn());
}

// ---- sign-out ------------------------------------------------------------------------------

namespace {
class FailedSignOutTest : public SessionTest {
protected:
    // The start after a sign-out that left its tokens behind: signed out with the sign-out's
    // notice, no profile asked for, the tokens gone and the revocation sent.
    void expectFinishedAtTheNextStart(const QString& notice) {
        store->failWrite.clear();
        store->failRemove.clear();
        server.clearFaults();
        server.clearRequests();
        EXPECT_EQ(signedOutMessage(started()), notice);
        EXPECT_EQ(server.requestCount(kMe), 0);
        EXPECT_FALSE(test::await(container->read(tokenStoreProvider)->readTokens()));
        ASSERT_TRUE(waitForFlush());
        EXPECT_EQ(server.requestCount(kLogout), 1);
        EXPECT_FALSE(store->value(SessionService::kQueueKey));
    }
};
}  // namespace

TEST_F(SessionTest, SignOutNeverWaitsForTheServerAndTheRevocationSurvivesRestarts) {
    started();
    test::await(session().signIn(QStringLiteral("1002"), kPassword));
    const auto tokens = *test::await(container->read(tokenStoreProvider)->readTokens());
    ASSERT_TRUE(waitForFlush());

    server.injectFault(kLogout, dev::Fault::slow(2s));
    EXPECT_TRUE(test::await(session().logout(QStringLiteral("잠금 정보를 읽지 못해 로그아웃되었습니다"))));
    // Signed out and queued while the server has not answered yet.
    EXPECT_EQ(signedOutMessage(state()), QStringLiteral("잠금 정보를 읽지 못해 로그아웃되었습니다"));
    EXPECT_TRUE(service()->flushRunning());
    EXPECT_FALSE(test::await(container->read(tokenStoreProvider)->readTokens()));
    ASSERT_EQ(queueJson().size(), 1u);
    const Json entry = queueJson()[0];
    EXPECT_EQ(entry["access"], json::sstr(tokens.accessToken));
    EXPECT_EQ(entry["refresh"], json::sstr(tokens.refreshToken));
    EXPECT_EQ(entry["server"], json::sstr(server.baseUrl()));
    EXPECT_EQ(entry["deviceId"], json::sstr(*store->value(DeviceIdStore::kSessionKey)));
    EXPECT_EQ(entry["notice"], "잠금 정보를 읽지 못해 로그아웃되었습니다");
    EXPECT_TRUE(entry["createdAt"].is_number_integer());

    // The program quits before the answer; the server is unreachable at the next start too.
    container.reset();
    server.injectFault(kLogout, dev::Fault::serverError(503));
    EXPECT_EQ(signedOutMessage(started()), std::nullopt);
    ASSERT_TRUE(waitForFlush());
    EXPECT_EQ(queueJson().size(), 1u);

    // The start after that gets through.
    server.clearFaults();
    server.clearRequests();
    started();
    ASSERT_TRUE(waitForFlush());
    ASSERT_EQ(server.requestCount(kLogout), 1);
    ASSERT_NE(server.lastRequestTo(kLogout), nullptr);
    EXPECT_EQ(server.lastRequestTo(kLogout)->authorization, "Bearer " + tokens.accessToken.toLatin1());
    EXPECT_FALSE(store->value(SessionService::kQueueKey));
    EXPECT_FALSE(server.auth().rotate(tokens.refreshToken));  // revoked on the server

    // No token text in any log line of all this.
    for (const QString& line : logLines) {
        EXPECT_FALSE(line.contains(tokens.accessToken.left(24))) << line.toStdString();
        EXPECT_FALSE(line.contains(tokens.refreshToken)) << line.toStdString();
    }
}

TEST_F(FailedSignOutTest, TokenDeletionFailedIsFinishedAtTheNextStart) {
    started();
    test::await(session().signIn(QStringLiteral("1002"), kPassword));
    ASSERT_TRUE(waitForFlush());
    server.injectFault(kLogout, dev::Fault::serverError(503));
    store->failRemove.insert(TokenStore::kAccessTokenKey);
    EXPECT_FALSE(test::await(session().logout(QStringLiteral("알림"))));
    EXPECT_TRUE(logged(QStringLiteral("로그인 정보를 지우지 못했습니다: ")));
    EXPECT_EQ(signedOutMessage(state()), QStringLiteral("알림"));  // signed out all the same
    ASSERT_TRUE(waitForFlush());
    EXPECT_EQ(queueJson().size(), 1u);  // the tokens left behind are no new session of this device

    expectFinishedAtTheNextStart(QStringLiteral("알림"));
}

TEST_F(FailedSignOutTest, NeitherQueuedNorDeletedIsNotRestored) {
    started();
    test::await(session().signIn(QStringLiteral("1002"), kPassword));
    ASSERT_TRUE(waitForFlush());
    const auto tokens = *test::await(container->read(tokenStoreProvider)->readTokens());
    server.injectFault(kLogout, dev::Fault::serverError(503));
    store->failWrite.insert(SessionService::kQueueKey);
    store->failRemove.insert(TokenStore::kAccessTokenKey);
    EXPECT_FALSE(test::await(session().logout(QStringLiteral("알림"))));
    EXPECT_TRUE(logged(QStringLiteral("서버 로그아웃 기록을 남기지 못했습니다: ")));
    EXPECT_TRUE(std::holds_alternative<SessionSignedOut>(state()));
    ASSERT_TRUE(waitForFlush());
    ASSERT_TRUE(prefs->getString(kUnfinishedSignOutKey));
    EXPECT_FALSE(prefs->getString(kUnfinishedSignOutKey)->contains(tokens.refreshToken));

    // Next start: the tokens are still there, but the session is not restored.
    expectFinishedAtTheNextStart(QStringLiteral("알림"));
    EXPECT_FALSE(prefs->containsKey(kUnfinishedSignOutKey));
    EXPECT_FALSE(server.auth().rotate(tokens.refreshToken));

    // A later sign-in is restored as usual.
    test::await(session().signIn(QStringLiteral("1002"), kPassword));
    EXPECT_NE(signedIn(started()), nullptr);
    for (const QString& line : logLines) EXPECT_FALSE(line.contains(tokens.refreshToken)) << line.toStdString();
}

TEST_F(SessionTest, RefusedRefreshEndsTheSessionEvenWhenTheTokensCannotBeDeleted) {
    started();
    test::await(session().signIn(QStringLiteral("1002"), kPassword));
    server.auth().invalidateAccessTokens();
    server.auth().revokeRefreshTokens();
    store->failRemove.insert(TokenStore::kAccessTokenKey);
    EXPECT_EQ(failureAs<ApiError>(container->read(authApiProvider)->fetchMe()).status(), 401);
    EXPECT_EQ(signedOutMessage(state()), QStringLiteral("다시 로그인해 주세요"));
    EXPECT_TRUE(logged(QStringLiteral("로그인 정보를 지우지 못했습니다: ")));

    // The tokens left behind are refused again at the next start.
    store->failRemove.clear();
    EXPECT_EQ(signedOutMessage(started()), QStringLiteral("다시 로그인해 주세요"));
    EXPECT_FALSE(test::await(container->read(tokenStoreProvider)->readTokens()));
}

// ---- restore and reconnect -----------------------------------------------------------------

TEST_F(SessionTest, RestoreWithoutAPairAndAfterARefusedRefresh) {
    store->entries[TokenStore::kAccessTokenKey] = QStringLiteral("access-only");
    EXPECT_EQ(signedOutMessage(started()), std::nullopt);
    EXPECT_EQ(server.requestCount(kMe), 0);
    EXPECT_FALSE(session().canReconnect());

    const auto t = seedTokens();
    server.auth().invalidateAccessTokens();
    server.auth().revokeRefreshTokens();
    EXPECT_EQ(signedOutMessage(started()), QStringLiteral("다시 로그인해 주세요"));
    EXPECT_FALSE(store->value(TokenStore::kAccessTokenKey));
    EXPECT_FALSE(store->value(TokenStore::kRefreshTokenKey));
    EXPECT_FALSE(session().canReconnect());

    // An expired access token is refreshed on the way.
    seedTokens();
    server.auth().invalidateAccessTokens();
    EXPECT_NE(signedIn(started()), nullptr);
}

TEST_F(SessionTest, UnreachableServerLeavesAReconnect) {
    seedTokens();
    prefs->setString(kServerUrlKey, QStringLiteral("http://127.0.0.1:1/"));
    EXPECT_EQ(signedOutMessage(started()), QStringLiteral("서버에 연결할 수 없습니다"));
    EXPECT_TRUE(session().offlineRestore());
    EXPECT_TRUE(session().canReconnect());

    // Still unreachable: the reconnect stays possible.
    test::await(session().retryStoredSession());
    EXPECT_TRUE(session().canReconnect());

    // Back: two reconnects at once share one request.
    prefs->setString(kServerUrlKey, server.baseUrl());
    server.injectFault(kMe, dev::Fault::slow(100ms));
    bool done1 = false, done2 = false;
    auto retry = [](std::shared_ptr<SessionNotifier> s, bool* done) -> QCoro::Task<void> {
        co_await s->retryStoredSession();
        *done = true;
    };
    auto r1 = retry(session().shared_from_this(), &done1);
    auto r2 = retry(session().shared_from_this(), &done2);
    ASSERT_TRUE(test::waitUntil([&] { return done1 && done2; }));
    EXPECT_EQ(server.requestCount(kMe), 1);
    ASSERT_NE(signedIn(state()), nullptr);
    EXPECT_FALSE(session().offlineRestore());
}

TEST_F(SessionTest, ReconnectWithoutTokensSendsNothing) {
    seedTokens();
    server.injectFault(kMe, dev::Fault::notJson(200));  // an answer that can't be read counts as unreachable
    EXPECT_EQ(signedOutMessage(started()), QStringLiteral("서버에 연결할 수 없습니다"));
    ASSERT_TRUE(session().canReconnect());
    store->entries.clear();
    server.clearRequests();
    test::await(session().retryStoredSession());
    EXPECT_EQ(server.requestCount(kMe), 0);
    EXPECT_FALSE(session().canReconnect());
    EXPECT_TRUE(std::holds_alternative<SessionSignedOut>(state()));
}

TEST_F(SessionTest, RestoreFailingOtherwiseEndsSignedOutWithAMessage) {
    // A key store that cannot be read, and a profile that cannot be read.
    seedTokens();
    store->failRead.insert(TokenStore::kRefreshTokenKey);
    EXPECT_EQ(signedOutMessage(started()), kRestoreFailedMessage);
    EXPECT_FALSE(session().canReconnect());
    EXPECT_TRUE(logged(QStringLiteral("[저장된 로그인을 확인하지 못했습니다]")));

    store->failRead.clear();
    server.injectFault(kMe, [] {
        dev::Fault f = dev::Fault::serverError(200);
        f.body = R"({"id":"u002"})";  // no employeeNo, no name
        return f;
    }());
    EXPECT_EQ(signedOutMessage(started()), kRestoreFailedMessage);
}

TEST_F(SessionTest, RestoreMigratesTheLegacyDeviceId) {
    seedTokens();
    store->entries[DeviceIdStore::kLegacyKey] = QStringLiteral("legacy-id");
    ASSERT_NE(signedIn(started()), nullptr);
    EXPECT_EQ(store->value(deviceIdKeyFor(QStringLiteral("1002"))), QStringLiteral("legacy-id"));
    EXPECT_EQ(store->value(DeviceIdStore::kSessionKey), QStringLiteral("legacy-id"));
    EXPECT_FALSE(store->value(DeviceIdStore::kLegacyKey));
}

// ---- guest trial ---------------------------------------------------------------------------

TEST_F(SessionTest, GuestTrialOfferAndStart) {
    started();
    auto auth = container->read(authApiProvider);
    EXPECT_TRUE(test::await(auth->guestDemoOffered()));
    server.data().settings.guestTrial = false;
    EXPECT_FALSE(test::await(auth->guestDemoOffered()));
    for (const QByteArray& body : {QByteArray(R"({"guest":"yes"})"), QByteArray("[]"), QByteArray("{}")}) {
        dev::Fault f = dev::Fault::serverError(200);
        f.body = body;
        server.injectFault(QStringLiteral("/api/demo"), f);
        EXPECT_FALSE(test::await(auth->guestDemoOffered())) << body.toStdString();
    }
    server.injectFault(QStringLiteral("/api/demo"), dev::Fault::serverError(500));
    EXPECT_FALSE(test::await(auth->guestDemoOffered()));
    server.clearFaults();

    EXPECT_EQ(failureAs<ApiError>(session().startGuestDemo()).status(), 404);
    EXPECT_FALSE(service()->signingIn());
    server.data().settings.guestTrial = true;
    test::await(session().startGuestDemo());
    const auto* guest = signedIn(state());
    ASSERT_NE(guest, nullptr);
    ASSERT_TRUE(guest->user.guestExpiresAt);
    EXPECT_GT(*guest->user.guestExpiresAt, QDateTime::currentDateTimeUtc().addSecs(23 * 3600));
    const QString firstId = lastBody(QStringLiteral("/api/demo/guest"))[QStringLiteral("device")].toObject()[QStringLiteral("id")].toString();
    EXPECT_EQ(store->value(DeviceIdStore::kSessionKey), firstId);
    EXPECT_FALSE(store->value(deviceIdKeyFor(guest->user.employeeNo)));  // no per-account id for guests

    test::await(session().logout());
    test::await(session().startGuestDemo());
    const QString secondId = lastBody(QStringLiteral("/api/demo/guest"))[QStringLiteral("device")].toObject()[QStringLiteral("id")].toString();
    EXPECT_NE(secondId, firstId);
    const QJsonObject device = lastBody(QStringLiteral("/api/demo/guest"))[QStringLiteral("device")].toObject();
    EXPECT_EQ(device.keys().size(), 4);
    EXPECT_EQ(device[QStringLiteral("kind")].toString(), QStringLiteral("pc"));
}

TEST_F(SessionTest, AnExpiredGuestIsSignedOut) {
    started();
    server.data().settings.guestHours = 0;  // deleted right away
    test::await(session().startGuestDemo());
    ASSERT_NE(signedIn(state()), nullptr);
    EXPECT_THROW(test::await(container->read(authApiProvider)->fetchMe()), ApiError);
    EXPECT_EQ(signedOutMessage(state()), QStringLiteral("다시 로그인해 주세요"));
}

// ---- profile refresh after a reconnect -----------------------------------------------------

TEST_F(SessionTest, ProfileRefreshAfterAReconnect) {
    started();
    test::await(session().signIn(QStringLiteral("1002"), kPassword));
    ProfileRefresher refresher(session().shared_from_this());
    bool current = true;
    int reloads = 0;
    ProfileRefresher::Reconnect reconnect{container->read(authApiProvider), [&] { return current; },
                                          [&]() -> QCoro::Task<void> {
                                              ++reloads;
                                              co_return;
                                          },
                                          [&]() -> QCoro::Task<void> {
                                              ++reloads;
                                              co_return;
                                          }};

    server.data().userById(QStringLiteral("u002"))->profile[QStringLiteral("statusMessage")] = QStringLiteral("출장 중");
    test::await(refresher.refreshProfileAfterReconnect(reconnect));
    EXPECT_EQ(signedIn(state())->user.statusMessage, QStringLiteral("출장 중"));
    EXPECT_EQ(reloads, 2);

    // A profile event while the refresh waits for "/api/me": the refresh's older answer is dropped.
    server.data().userById(QStringLiteral("u002"))->profile[QStringLiteral("statusMessage")] = QStringLiteral("오래된 값");
    server.injectFault(kMe, dev::Fault::slow(100ms));
    auto running = refresher.refreshProfileAfterReconnect(reconnect);
    UserProfile newer = signedIn(state())->user;
    newer.statusMessage = QStringLiteral("새 값");
    refresher.applyProfileEvent(newer);
    test::await(std::move(running));
    EXPECT_EQ(signedIn(state())->user.statusMessage, QStringLiteral("새 값"));

    // The chat session was replaced meanwhile: nothing of the old refresh is applied or reloaded.
    auto stale = refresher.refreshProfileAfterReconnect(reconnect);
    current = false;
    reloads = 0;
    test::await(std::move(stale));
    EXPECT_EQ(signedIn(state())->user.statusMessage, QStringLiteral("새 값"));
    EXPECT_EQ(reloads, 0);

    // Failures are one debug line, none once the chat session's client is closed.
    current = true;
    server.injectFault(kMe, dev::Fault::serverError(500));
    test::await(refresher.refreshProfileAfterReconnect(reconnect));
    EXPECT_TRUE(logged(QStringLiteral("내 정보를 다시 받지 못했습니다: ")));
    logLines.clear();
    reconnect.auth->client()->close();
    test::await(refresher.refreshProfileAfterReconnect(reconnect));
    EXPECT_FALSE(logged(QStringLiteral("내 정보를")));
}

/*
 * Checks the fake server's rules by sending it requests and comparing status codes and JSON
 * bodies. The fixture starts a fresh server for each test, so locked accounts, changed passwords
 * and posted messages do not carry over. Tokens are passed by hand with each request, which lets
 * one test act as several users or hold on to an old session. Some tests also change the server's
 * data directly, to reach states such as an expired guest without waiting.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "core/api_client.h"
#include "chat_routes.h"
#include "dev_server.h"
#include "core/token_store.h"
#include "support/coro_test.h"
#include "support/memory_secure_store.h"

using namespace kesto;

namespace {

// Raw exchanges with the fake server: the status and the body as JSON.
class DevServerRules : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start({}));
        // The address is read after the server has started, and the client's callback holds its
        // own copy.
        const QUrl base(server.baseUrl());
        client = ApiClient::create([base] { return base; }, false,
                                   std::make_shared<TokenStore>(std::make_shared<test::MemorySecureStore>()), [] {});
    }
    void TearDown() override { client->close(); }

    // An error status comes back as an ordinary answer, so a test can compare 401 or 409 directly.
    // A body that is not a JSON object, such as an empty one or a list, gives an empty object.
    std::pair<int, QJsonObject> send(const char* method, const QString& path, std::optional<Json> body = std::nullopt,
                                     std::optional<QString> token = std::nullopt) {
        ApiRequest r;
        r.method = method;
        r.path = path;
        r.json = std::move(body);
        const HttpResponse answer = test::await(client->sendOnce(r, token));
        return {answer.status, QJsonDocument::fromJson(answer.body).object()};
    }
    std::pair<int, QJsonObject> login(const QString& employeeNo, const QString& password, const QString& deviceId,
                                      std::optional<QString> replace = std::nullopt) {
        Json body{{"employeeNo", employeeNo.toStdString()},
                  {"password", password.toStdString()},
                  {"device", {{"id", deviceId.toStdString()}, {"kind", "pc"}, {"name", "desk"}, {"platform", "windows"}}}};
        // The field is left out unless a device is to be replaced, so a plain login can run into
        // the device limit.
        if (replace) body["replaceDeviceId"] = replace->toStdString();
        return send("POST", QStringLiteral("/api/auth/login"), body);
    }
    // A missing key or a value that is not a string gives an empty string.
    static QString field(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString(); }

    dev::DevServer server;
    std::shared_ptr<ApiClient> client;
    const QString password = QStringLiteral("kesto1234!");
};

}  // namespace

TEST_F(DevServerRules, ALoginFromADeviceEndsThatDevicesOlderSessions) {
    const auto [s1, first] = login(QStringLiteral("1001"), password, QStringLiteral("pc-1"));
    ASSERT_EQ(s1, 200);
    EXPECT_EQ(first[QStringLiteral("user")].toObject()[QStringLiteral("id")].toString(), QStringLiteral("u001"));
    EXPECT_FALSE(first[QStringLiteral("mustChangePassword")].toBool());
    const auto [s2, second] = login(QStringLiteral("1001"), password, QStringLiteral("pc-1"));
    ASSERT_EQ(s2, 200);
    // The second login came from the same device id, so the first session is over although its
    // token was never signed out.
    EXPECT_EQ(send("GET", QStringLiteral("/api/me"), std::nullopt, field(first, "accessToken")).first, 401);
    // The refresh token has to die as well, or the old session could fetch itself a new access
    // token.
    EXPECT_EQ(send("POST", QStringLiteral("/api/auth/refresh"), Json{{"refreshToken", field(first, "refreshToken").toStdString()}}).first, 401);
    EXPECT_EQ(send("GET", QStringLiteral("/api/me"), std::nullopt, field(second, "accessToken")).first, 200);
    EXPECT_EQ(server.auth().devicesOf(QStringLiteral("u001")).size(), 1u);  // one device, however often it signs in

    // Sign-out ends the session: both of its tokens stop working.
    EXPECT_EQ(send("POST", QStringLiteral("/api/auth/logout"), std::nullopt, field(second, "accessToken")).first, 204);
    EXPECT_EQ(send("GET", QStringLiteral("/api/me"), std::nullopt, field(second, "accessToken")).first, 401);
    EXPECT_EQ(send("POST", QStringLiteral("/api/auth/refresh"), Json{{"refreshToken", field(second, "refreshToken").toStdString()}}).first, 401);
}

TEST_F(DevServerRules, LimitConflictAndLockOut) {
    ASSERT_EQ(login(QStringLiteral("1001"), password, QStringLiteral("a")).first, 200);
    ASSERT_EQ(login(QStringLiteral("1001"), password, QStringLiteral("b")).first, 200);
    // The limit is two devices, which "a" and "b" already fill. The 409 lists them, so the caller
    // can name one to replace.
    const auto [s, limit] = login(QStringLiteral("1001"), password, QStringLiteral("c"));
    EXPECT_EQ(s, 409);
    EXPECT_EQ(field(limit, "error"), QStringLiteral("device_limit"));
    ASSERT_EQ(limit[QStringLiteral("devices")].toArray().size(), 2);
    EXPECT_EQ(limit[QStringLiteral("devices")].toArray()[0].toObject()[QStringLiteral("id")].toString(), QStringLiteral("a"));
    // Signs in "c" in place of "a", leaving "b" and "c". With the limit raised to 3 below, "d"
    // then fits beside them.
    EXPECT_EQ(login(QStringLiteral("1001"), password, QStringLiteral("c"), QStringLiteral("a")).first, 200);
    server.data().userByEmployeeNo(QStringLiteral("1001"))->deviceLimit = 3;  // per user
    EXPECT_EQ(login(QStringLiteral("1001"), password, QStringLiteral("d")).first, 200);

    // Another account's device id.
    const auto [sc, conflict] = login(QStringLiteral("1002"), password, QStringLiteral("b"));
    EXPECT_EQ(sc, 409);
    EXPECT_EQ(field(conflict, "error"), QStringLiteral("device_conflict"));

    // A right password resets the count of wrong ones; five wrong in a row lock.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(login(QStringLiteral("1003"), QStringLiteral("x"), QStringLiteral("e")).first, 401);
    EXPECT_EQ(login(QStringLiteral("1003"), password, QStringLiteral("e")).first, 200);
    // Without the reset by the right password, the first of these would be the fifth wrong one and
    // would answer 423 instead of 401.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(login(QStringLiteral("1003"), QStringLiteral("x"), QStringLiteral("e")).first, 401);
    const auto [sl, locked] = login(QStringLiteral("1003"), QStringLiteral("x"), QStringLiteral("e"));
    EXPECT_EQ(sl, 423);
    EXPECT_EQ(locked[QStringLiteral("retryAfterSec")].toInt(), 300);
    // While the account is locked, even the right password is refused.
    EXPECT_EQ(login(QStringLiteral("1003"), password, QStringLiteral("e")).first, 423);
    EXPECT_EQ(login(QStringLiteral("1004"), password, QStringLiteral("f")).first, 200);  // only that account
}

TEST_F(DevServerRules, PasswordChangeSignsOutTheOtherDevices) {
    const auto [s1, here] = login(QStringLiteral("2010"), password, QStringLiteral("pc"));
    ASSERT_EQ(s1, 200);
    // The flag does not block the login; it is passed on for the client to act on.
    EXPECT_TRUE(here[QStringLiteral("mustChangePassword")].toBool());
    const auto [s2, there] = login(QStringLiteral("2010"), password, QStringLiteral("phone"));
    ASSERT_EQ(s2, 200);
    const QString token = field(here, "accessToken");
    // Two refusals that must leave the session and password as they were: a wrong current
    // password, then a new one made of letters alone. The accepted one below has letters and
    // digits.
    EXPECT_EQ(send("POST", QStringLiteral("/api/me/password"), Json{{"currentPassword", "nope"}, {"newPassword", "abcd1234"}}, token).first, 400);
    EXPECT_EQ(send("POST", QStringLiteral("/api/me/password"), Json{{"currentPassword", password.toStdString()}, {"newPassword", "abcdefgh"}}, token).first, 400);
    const auto [ok, body] = send("POST", QStringLiteral("/api/me/password"),
                                 Json{{"currentPassword", password.toStdString()}, {"newPassword", "abcd1234"}}, token);
    EXPECT_EQ(ok, 204);
    // The session that made the change goes on with its old token, while the phone's session ends.
    EXPECT_EQ(send("GET", QStringLiteral("/api/me"), std::nullopt, token).first, 200);
    EXPECT_EQ(send("GET", QStringLiteral("/api/me"), std::nullopt, field(there, "accessToken")).first, 401);
    EXPECT_EQ(login(QStringLiteral("2010"), password, QStringLiteral("pc")).first, 401);
    const auto [s3, again] = login(QStringLiteral("2010"), QStringLiteral("abcd1234"), QStringLiteral("pc"));
    EXPECT_EQ(s3, 200);
    EXPECT_FALSE(again[QStringLiteral("mustChangePassword")].toBool());
}

TEST_F(DevServerRules, GuestAccountsExpire) {
    const auto [offered, demo] = send("GET", QStringLiteral("/api/demo"));
    EXPECT_EQ(offered, 200);
    EXPECT_TRUE(demo[QStringLiteral("guest")].toBool());
    // A guest sends just a device, with no employee number or password.
    const Json device{{"device", {{"id", "g-dev"}, {"kind", "pc"}, {"name", "desk"}, {"platform", "windows"}}}};
    const auto [s, guest] = send("POST", QStringLiteral("/api/demo/guest"), device);
    ASSERT_EQ(s, 200);
    const QJsonObject user = guest[QStringLiteral("user")].toObject();
    EXPECT_TRUE(user[QStringLiteral("id")].toString().startsWith(QStringLiteral("guest-")));
    const QDateTime expiry = QDateTime::fromString(user[QStringLiteral("guestExpiresAt")].toString(), Qt::ISODate);
    // The lifetime is 24 hours, 86400 s. The minute of tolerance covers the time the request takes
    // and the whole seconds of the ISO text.
    EXPECT_NEAR(QDateTime::currentDateTimeUtc().secsTo(expiry), 24 * 3600, 60);
    EXPECT_EQ(send("GET", QStringLiteral("/api/me"), std::nullopt, field(guest, "accessToken")).first, 200);
    // Guests can't sign in with a password.
    EXPECT_EQ(login(user[QStringLiteral("employeeNo")].toString(), QString(), QStringLiteral("x")).first, 401);

    // Past its expiry the account and its sessions are gone.
    server.data().userById(user[QStringLiteral("id")].toString())->profile[QStringLiteral("guestExpiresAt")] =
        QDateTime::currentDateTimeUtc().addSecs(-1).toString(Qt::ISODate);
    // The expiry was moved one second into the past, so a token that worked a moment ago is
    // refused without any waiting.
    EXPECT_EQ(send("GET", QStringLiteral("/api/me"), std::nullopt, field(guest, "accessToken")).first, 401);
    EXPECT_EQ(server.data().userById(user[QStringLiteral("id")].toString()), nullptr);

    // The running server follows the setting at once: /api/demo still answers but no longer offers
    // guests, and creating one gives 404.
    server.data().settings.guestTrial = false;
    EXPECT_FALSE(send("GET", QStringLiteral("/api/demo")).second[QStringLiteral("guest")].toBool());
    EXPECT_EQ(send("POST", QStringLiteral("/api/demo/guest"), device).first, 404);
}

TEST(DevServerData, DemoAccountsComeOnlyFromTheDataFile) {
    const dev::DemoData data = dev::DemoData::builtIn();
    ASSERT_FALSE(data.users.empty());
    for (const auto& u : data.users) {
        EXPECT_EQ(u.password, QStringLiteral("kesto1234!")) << u.employeeNo().toStdString();
        // The password is kept beside the profile, not in it.
        EXPECT_FALSE(u.profile.contains(QStringLiteral("password")));  // never sent
    }
    // The fixture tests above rest on these defaults: account 2010 must change its password, the
    // limit is two devices, and guests are allowed.
    EXPECT_TRUE(data.userByEmployeeNo(QStringLiteral("2010"))->mustChangePassword);
    EXPECT_EQ(data.settings.deviceLimit, 2);
    EXPECT_TRUE(data.settings.guestTrial);
}

TEST_F(DevServerRules, RoomNoticeDeletionAndPrefsFollowTheServersRules) {
    // The rooms have to be seeded before anyone posts, because the rest of the test works in
    // r-dept-hr.
    server.chat().seedDemoRooms();
    const auto [s3, staff] = login(QStringLiteral("1003"), password, QStringLiteral("pc-3"));
    const auto [s2, lead] = login(QStringLiteral("1002"), password, QStringLiteral("pc-2"));
    ASSERT_EQ(s3, 200);
    ASSERT_EQ(s2, 200);
    const QString staffToken = field(staff, "accessToken");
    const QString leadToken = field(lead, "accessToken");
    const QString room = QStringLiteral("/api/rooms/r-dept-hr");

    // Posted by 1003, so the checks below can tell the sender's rights from those of 1002, who may
    // pin the message but not delete it.
    const auto [posted, message] = send("POST", room + "/messages", Json{{"clientId", "c-1"}, {"kind", "text"}, {"body", "공지"}},
                                        staffToken);
    ASSERT_EQ(posted, 200);
    const std::string id = field(message, "id").toStdString();
    // A department room's notice is the "팀장"'s to set.
    EXPECT_EQ(send("PUT", room + "/pin", Json{{"messageId", id}}, staffToken).first, 403);
    const auto [pinned, detail] = send("PUT", room + "/pin", Json{{"messageId", id}}, leadToken);
    ASSERT_EQ(pinned, 200) << QJsonDocument(detail).toJson().toStdString();
    // u002 is the account behind employee number 1002, so the server names the caller of the pin
    // request, not the author of the message.
    EXPECT_EQ(detail[QStringLiteral("pinnedMessage")].toObject()[QStringLiteral("pinnedBy")].toString(), QStringLiteral("u002"));
    EXPECT_EQ(detail[QStringLiteral("departmentId")].toString(), QStringLiteral("d-hr"));

    // Only its sender deletes a message; an id with "/" stays one path segment.
    EXPECT_EQ(send("DELETE", "/api/messages/" + QString::fromStdString(id), std::nullopt, leadToken).first, 403);
    // If "%2F" were decoded before routing, the path would read x/../rooms and could reach another
    // route. The 404 shows it treated as an unknown message id.
    EXPECT_EQ(send("DELETE", QStringLiteral("/api/messages/x%2F..%2Frooms"), std::nullopt, staffToken).first, 404);
    EXPECT_EQ(send("DELETE", "/api/messages/" + QString::fromStdString(id), std::nullopt, staffToken).first, 200);

    // The room list is a list with the user's own state.
    EXPECT_EQ(send("PUT", room + "/prefs", Json{{"muted", true}}, staffToken).first, 200);
    ApiRequest list;
    list.path = QStringLiteral("/api/rooms");
    // Sent without send(), which reads the body as an object and would lose this JSON array.
    const HttpResponse answer = test::await(client->sendOnce(list, staffToken));
    QJsonObject hr;
    for (const QJsonValue& r : QJsonDocument::fromJson(answer.body).array())
        if (r.toObject()[QStringLiteral("id")].toString() == QLatin1String("r-dept-hr")) hr = r.toObject();
    // `hr` stays empty if the room is not in the list; without this check the `pinned` test below
    // would pass on a missing key.
    ASSERT_FALSE(hr.isEmpty());
    EXPECT_TRUE(hr[QStringLiteral("muted")].toBool());
    // The request named just `muted`, so the user's other room setting keeps its value.
    EXPECT_FALSE(hr[QStringLiteral("pinned")].toBool());
    // The message deleted above stays in the room as its last message, marked as deleted.
    EXPECT_TRUE(hr[QStringLiteral("lastMessage")].toObject()[QStringLiteral("deleted")].toBool());
}

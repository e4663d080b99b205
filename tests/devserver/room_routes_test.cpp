// Room management on the dev server through the client's own chat calls: what each call
// answers, who may do what, and the pushes the other members' connections receive.

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "link/chat_api_calls.h"
#include "chat_routes.h"
#include "dev_server.h"
#include "file_routes.h"
#include "link/web_socket.h"
#include "core/token_store.h"
#include "link/realtime_client.h"
#include "support/coro_test.h"
#include "support/memory_secure_store.h"

using namespace kesto;

namespace {

// One signed-in user: the chat calls, and the frames of its own websocket once it listens.
class Member {
public:
    Member(dev::DevServer& server, const QString& id) : id(id), server_(server) {
        auto keys = std::make_shared<test::MemorySecureStore>();
        const dev::IssuedTokens t = server.issueTokens(id, QStringLiteral("device-") + id);
        keys->entries[TokenStore::kAccessTokenKey] = t.accessToken;
        keys->entries[TokenStore::kRefreshTokenKey] = t.refreshToken;
        token_ = t.accessToken;
        const QUrl base(server.baseUrl());
        client_ = ApiClient::create([base] { return base; }, false, std::make_shared<TokenStore>(keys), {});
        api = std::make_shared<ChatApi>(client_);
    }
    ~Member() {
        subscription_ = {};
        if (channel_) test::await(channel_->close(1000));
        client_->close();
    }

    void listen() {
        channel_ = test::await(connectWebSocket(realtimeUri(QUrl(server_.baseUrl())), {{"Authorization", "Bearer " + token_}}));
        WebSocketChannel::Listener l;
        l.text = [this](const QString& t) { frames_.push_back(QJsonDocument::fromJson(t.toUtf8()).object()); };
        subscription_ = channel_->listen(std::move(l));
        waitFor([this] { return !of("hello").empty(); });
    }
    // The `data` of every frame of that type so far.
    std::vector<QJsonObject> of(const QString& type) const {
        std::vector<QJsonObject> out;
        for (const QJsonObject& f : frames_)
            if (f.value(QStringLiteral("type")).toString() == type) out.push_back(f.value(QStringLiteral("data")).toObject());
        return out;
    }
    // Waits until `done` holds (at most 5 s); false when it never did.
    template <class F>
    static bool waitFor(F done) {
        for (int waited = 0; !done(); waited += 5) {
            if (waited >= 5000) return false;
            test::pump(std::chrono::milliseconds(5));
        }
        return true;
    }

    const QString id;
    std::shared_ptr<ChatApi> api;

private:
    dev::DevServer& server_;
    QString token_;
    std::shared_ptr<ApiClient> client_;
    std::shared_ptr<WebSocketChannel> channel_;
    Subscription subscription_;
    std::vector<QJsonObject> frames_;
};

std::vector<QString> memberIds(const RoomDetail& room) {
    std::vector<QString> out;
    for (const Person& p : room.members) out.push_back(p.id);
    return out;
}

// The failure of a call, as status and code; {0, ""} when it succeeded.
template <class T>
std::pair<int, QString> refusal(QCoro::Task<T>&& call) {
    try {
        test::await(std::move(call));
    } catch (const ApiError& e) {
        return {e.status(), e.code()};
    }
    return {0, QString()};
}

class RoomRoutes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start({})); }
    // The room as the user's room list gives it.
    std::optional<RoomSummary> listed(Member& m, const QString& roomId) {
        for (RoomSummary& r : test::await(m.api->listRooms()))
            if (r.room.id == roomId) return r;
        return std::nullopt;
    }

    dev::DevServer server;
};

}  // namespace

TEST_F(RoomRoutes, GroupAndDirectRoomsAreMadeOnceAndAnsweredAsRooms) {
    Member me(server, QStringLiteral("u001"));
    Member peer(server, QStringLiteral("u003"));
    peer.listen();

    // A group: the caller first and owner, then the invited in their order, duplicates and the
    // caller dropped; every member hears of it.
    const RoomDetail group = test::await(me.api->createGroupRoom(
        QStringLiteral("기획 회의"), {QStringLiteral("u003"), QStringLiteral("u001"), QStringLiteral("u005"), QStringLiteral("u003")}));
    EXPECT_EQ(group.type, "group");
    EXPECT_EQ(group.name, QStringLiteral("기획 회의"));
    EXPECT_EQ(group.ownerId, QStringLiteral("u001"));
    EXPECT_EQ(memberIds(group), (std::vector<QString>{"u001", "u003", "u005"}));
    EXPECT_EQ(group.members.at(1).name, QStringLiteral("박지훈"));
    ASSERT_TRUE(Member::waitFor([&] { return !peer.of("room.updated").empty(); }));
    EXPECT_EQ(RoomDetail::fromJson(json::parse(QJsonDocument(peer.of("room.updated").back().value("room").toObject()).toJson())),
              group);
    ASSERT_TRUE(listed(peer, group.id));

    // A second group of the same people is another room.
    const RoomDetail again = test::await(me.api->createGroupRoom(QStringLiteral("기획 회의"), {QStringLiteral("u003")}));
    EXPECT_NE(again.id, group.id);

    // The direct room of two people is one room, whoever asks and however often.
    const RoomDetail direct = test::await(me.api->openDirectRoom(QStringLiteral("u003")));
    EXPECT_EQ(direct.type, "direct");
    EXPECT_EQ(memberIds(direct), (std::vector<QString>{"u001", "u003"}));
    EXPECT_EQ(test::await(me.api->openDirectRoom(QStringLiteral("u003"))).id, direct.id);
    EXPECT_EQ(test::await(peer.api->openDirectRoom(QStringLiteral("u001"))).id, direct.id);
    std::size_t directRooms = 0;
    for (const auto& [id, room] : server.chat().rooms()) directRooms += room.type == QLatin1String("direct");
    EXPECT_EQ(directRooms, 1u);
    ASSERT_TRUE(Member::waitFor([&] { return peer.of("room.updated").size() == 3; }));  // two groups, one direct room

    // The seeded direct room of u001 and u002 is the one returned, not a new one.
    server.chat().seedDemoRooms();
    EXPECT_EQ(test::await(me.api->openDirectRoom(QStringLiteral("u002"))).id, QStringLiteral("r-dm-u001-u002"));
    // A direct room with oneself holds one member.
    const RoomDetail self = test::await(me.api->openDirectRoom(QStringLiteral("u001")));
    EXPECT_EQ(memberIds(self), (std::vector<QString>{"u001"}));
    EXPECT_EQ(test::await(me.api->openDirectRoom(QStringLiteral("u001"))).id, self.id);
}

TEST_F(RoomRoutes, RefusalsFollowTheServersRules) {
    server.chat().seedDemoRooms();  // r-all (owner u001), r-dm-u001-u002, r-dept-hr (u003 owner, u002 팀장)
    Member owner(server, QStringLiteral("u001"));
    Member staff(server, QStringLiteral("u003"));
    Member lead(server, QStringLiteral("u002"));
    Member outsider(server, QStringLiteral("u005"));
    const QString all = QStringLiteral("r-all"), dm = QStringLiteral("r-dm-u001-u002"), dept = QStringLiteral("r-dept-hr");
    using Refusal = std::pair<int, QString>;
    const Refusal ok{0, QString()}, forbidden{403, "forbidden"}, bad{400, "bad_request"}, missing{404, "not_found"};

    struct Case {
        const char* what;
        std::function<QCoro::Task<void>()> call;
        Refusal expected;
    };
    auto done = [](auto task) -> QCoro::Task<void> { co_await std::move(task); };
    const std::vector<Case> cases{
        {"a group needs a name", [&] { return done(owner.api->createGroupRoom(QStringLiteral("  "), {QStringLiteral("u003")})); }, bad},
        {"a group needs someone else", [&] { return done(owner.api->createGroupRoom(QStringLiteral("나"), {QStringLiteral("u001")})); }, bad},
        {"a group of unknown people", [&] { return done(owner.api->createGroupRoom(QStringLiteral("x"), {QStringLiteral("u999")})); }, bad},
        {"a direct room with nobody", [&] { return done(owner.api->openDirectRoom(QStringLiteral("u999"))); }, missing},
        {"adding to a direct room", [&] { return done(owner.api->addMembers(dm, {QStringLiteral("u005")})); }, forbidden},
        {"adding to a department room", [&] { return done(lead.api->addMembers(dept, {QStringLiteral("u005")})); }, forbidden},
        {"adding unknown people", [&] { return done(staff.api->addMembers(all, {QStringLiteral("u999")})); }, bad},
        {"adding to a room one is not in", [&] { return done(outsider.api->addMembers(all, {QStringLiteral("u005")})); }, missing},
        {"removing someone, not the owner", [&] { return staff.api->removeMember(all, QStringLiteral("u002")); }, forbidden},
        {"removing someone who is not there", [&] { return owner.api->removeMember(all, QStringLiteral("u005")); }, missing},
        {"leaving a direct room", [&] { return owner.api->removeMember(dm, QStringLiteral("u001")); }, forbidden},
        {"leaving a department room", [&] { return staff.api->removeMember(dept, QStringLiteral("u003")); }, forbidden},
        {"handing over, not the owner", [&] { return done(staff.api->setOwner(all, QStringLiteral("u003"))); }, forbidden},
        {"handing over to a non-member", [&] { return done(owner.api->setOwner(all, QStringLiteral("u005"))); }, bad},
        {"handing over a direct room", [&] { return done(owner.api->setOwner(dm, QStringLiteral("u002"))); }, forbidden},
        {"renaming, not the owner", [&] { return done(staff.api->renameRoom(all, QStringLiteral("새 이름"))); }, forbidden},
        {"renaming a department room", [&] { return done(staff.api->renameRoom(dept, QStringLiteral("새 이름"))); }, forbidden},
        {"renaming a direct room", [&] { return done(owner.api->renameRoom(dm, QStringLiteral("새 이름"))); }, forbidden},
        // What the rules allow.
        {"any member adds to a group", [&] { return done(staff.api->addMembers(all, {QStringLiteral("u005")})); }, ok},
        {"the owner renames", [&] { return done(owner.api->renameRoom(all, QStringLiteral("전체방"))); }, ok},
        {"a department room's owner removes a member", [&] { return staff.api->removeMember(dept, QStringLiteral("u002")); }, ok},
        {"anyone leaves a group", [&] { return outsider.api->removeMember(all, QStringLiteral("u005")); }, ok},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(c.call()), c.expected) << c.what;

    // The refused calls changed nothing; the allowed ones did.
    const dev::DevRoom& a = *server.chat().room(all);
    EXPECT_EQ(a.members, (QStringList{"u001", "u002", "u003", "u006", "u007", "u008"}));
    EXPECT_EQ(a.ownerId, QStringLiteral("u001"));
    EXPECT_EQ(a.name, QStringLiteral("전체방"));
    EXPECT_EQ(server.chat().room(dept)->members, QStringList{"u003"});
    EXPECT_EQ(server.chat().room(dm)->members, (QStringList{"u001", "u002"}));
}

TEST_F(RoomRoutes, MemberChangesAndTheOwnerHandOverArePushed) {
    Member owner(server, QStringLiteral("u001"));
    Member second(server, QStringLiteral("u003"));
    Member third(server, QStringLiteral("u005"));
    Member invited(server, QStringLiteral("u007"));
    second.listen();
    third.listen();
    invited.listen();
    const RoomDetail room = test::await(owner.api->createGroupRoom(QStringLiteral("팀"), {QStringLiteral("u003"), QStringLiteral("u005")}));
    auto lastRoomOf = [](const Member& m) { return m.of("room.updated").back().value("room").toObject(); };
    auto idsIn = [](const QJsonObject& room) {
        QStringList ids;
        for (const QJsonValue& p : room.value("members").toArray()) ids << p.toObject().value("id").toString();
        return ids;
    };

    // Added: the answer and every member, the new one included, see the new list.
    const RoomDetail grown = test::await(second.api->addMembers(room.id, {QStringLiteral("u007"), QStringLiteral("u003")}));
    EXPECT_EQ(memberIds(grown), (std::vector<QString>{"u001", "u003", "u005", "u007"}));
    ASSERT_TRUE(Member::waitFor([&] { return !invited.of("room.updated").empty(); }));
    EXPECT_EQ(idsIn(lastRoomOf(invited)), (QStringList{"u001", "u003", "u005", "u007"}));
    EXPECT_TRUE(listed(invited, room.id));

    // Handed over: the answer names the new owner, and so does the push.
    const RoomDetail handed = test::await(owner.api->setOwner(room.id, QStringLiteral("u003")));
    EXPECT_EQ(handed.ownerId, QStringLiteral("u003"));
    ASSERT_TRUE(Member::waitFor([&] { return lastRoomOf(third).value("ownerId").toString() == QStringLiteral("u003"); }));
    // The former owner no longer removes anyone.
    EXPECT_EQ(refusal(owner.api->removeMember(room.id, QStringLiteral("u005"))).first, 403);

    // Removed by the owner: "room.removed" to the removed member only, the new list to the rest.
    test::await(second.api->removeMember(room.id, QStringLiteral("u005")));
    ASSERT_TRUE(Member::waitFor([&] { return !third.of("room.removed").empty(); }));
    EXPECT_EQ(third.of("room.removed").back(), (QJsonObject{{"roomId", room.id}}));
    ASSERT_TRUE(Member::waitFor([&] { return idsIn(lastRoomOf(invited)) == QStringList{"u001", "u003", "u007"}; }));
    EXPECT_TRUE(invited.of("room.removed").empty());
    EXPECT_FALSE(listed(third, room.id));
    EXPECT_EQ(refusal(third.api->fetchMessagePage(room.id, 0, 0)).first, 404);

    // The owner leaves: the room goes to the longest-standing member, and the leaver is told.
    test::await(second.api->removeMember(room.id, QStringLiteral("u003")));
    ASSERT_TRUE(Member::waitFor([&] { return !second.of("room.removed").empty(); }));
    ASSERT_TRUE(Member::waitFor([&] { return idsIn(lastRoomOf(invited)) == QStringList{"u001", "u007"}; }));
    EXPECT_EQ(lastRoomOf(invited).value("ownerId").toString(), QStringLiteral("u001"));
    EXPECT_EQ(listed(owner, room.id)->room.ownerId, QStringLiteral("u001"));
}

TEST_F(RoomRoutes, MessagesCarryTheirFiles) {
    server.chat().seedDemoRooms();
    server.files().seedDemoFiles();
    Member me(server, QStringLiteral("u001"));
    Member peer(server, QStringLiteral("u002"));
    peer.listen();
    auto stored = [&](const QString& id) {
        return ChatFile::fromJson(json::parse(QJsonDocument(server.files().fileJson(*server.files().file(id))).toJson()));
    };

    // Every file message of a page carries its stored file as the server describes it.
    const MessagePage page = test::await(me.api->fetchMessagePage(QStringLiteral("r-dm-u001-u002"), 0, 0));
    std::vector<QString> fileIds;
    for (const ChatMessage& m : page.messages) {
        if (m.kind == QLatin1String("text")) {
            EXPECT_FALSE(m.file);
            continue;
        }
        ASSERT_TRUE(m.file) << m.clientId.toStdString();
        EXPECT_EQ(*m.file, stored(m.file->id));
        fileIds.push_back(m.file->id);
    }
    EXPECT_EQ(fileIds, (std::vector<QString>{"f-old-1", "f-pdf-1", "f-setup-1", "f-photo-1"}));
    EXPECT_TRUE(stored(QStringLiteral("f-old-1")).expired);
    EXPECT_TRUE(stored(QStringLiteral("f-photo-1")).hasThumbnail);

    // The room list's last message carries its file too.
    for (const RoomSummary& r : test::await(me.api->listRooms())) {
        if (r.room.id != QLatin1String("r-dm-u001-u002")) continue;
        ASSERT_TRUE(r.lastMessage && r.lastMessage->file);
        EXPECT_EQ(r.lastMessage->kind, "image");
        EXPECT_EQ(r.lastMessage->file->id, QStringLiteral("f-photo-1"));
    }

    // A posted message names a stored file, and the other members' push carries it; an
    // unknown file is refused.
    MessagePost post;
    post.clientId = QStringLiteral("c-file");
    post.kind = QStringLiteral("file");
    post.fileId = QStringLiteral("f-pdf-1");
    const ChatMessage sent = test::await(me.api->postMessage(QStringLiteral("r-dm-u001-u002"), post));
    ASSERT_TRUE(sent.file);
    EXPECT_EQ(*sent.file, stored(QStringLiteral("f-pdf-1")));
    ASSERT_TRUE(Member::waitFor([&] {
        for (const QJsonObject& d : peer.of("message.new"))
            if (d.value("message").toObject().value("clientId").toString() == QLatin1String("c-file")) return true;
        return false;
    }));
    for (const QJsonObject& d : peer.of("message.new")) {
        const QJsonObject m = d.value("message").toObject();
        if (m.value("clientId").toString() == QLatin1String("c-file")) {
            EXPECT_EQ(m.value("file").toObject().value("id").toString(), QStringLiteral("f-pdf-1"));
        }
    }
    post.clientId = QStringLiteral("c-nofile");
    post.fileId = QStringLiteral("f-none");
    EXPECT_EQ(refusal(me.api->postMessage(QStringLiteral("r-dm-u001-u002"), post)), (std::pair<int, QString>{400, "bad_request"}));

    // A deleted message no longer carries its file.
    test::await(me.api->deleteMessage(sent.id));
    const MessagePage after = test::await(me.api->fetchMessagePage(QStringLiteral("r-dm-u001-u002"), 0, 0));
    for (const ChatMessage& m : after.messages)
        if (m.id == sent.id) {
            EXPECT_FALSE(m.file);
        }
}

// Ids travel as one path segment: "/", "?", "#", "%" and spaces are encoded, the marks a segment
// may hold as they are ("!*'()"), and the server finds the very room.
TEST_F(RoomRoutes, IdsInPathsReachTheServerAsOneSegment) {
    const QString id = QStringLiteral("r/../rooms?x=1#y %25 !*'()한");
    server.chat().createRoom(id, QStringLiteral("group"), {QStringLiteral("u001"), QStringLiteral("u003")}, QStringLiteral("이름"));
    Member owner(server, QStringLiteral("u001"));
    EXPECT_EQ(encodePathSegment(id), QStringLiteral("r%2F..%2Frooms%3Fx%3D1%23y%20%2525%20!*'()%ED%95%9C"));
    EXPECT_EQ(test::await(owner.api->renameRoom(id, QStringLiteral("새 이름"))).id, id);
    EXPECT_EQ(memberIds(test::await(owner.api->addMembers(id, {QStringLiteral("u005")}))),
              (std::vector<QString>{"u001", "u003", "u005"}));
    test::await(owner.api->removeMember(id, QStringLiteral("u005")));
    EXPECT_EQ(test::await(owner.api->setOwner(id, QStringLiteral("u003"))).ownerId, QStringLiteral("u003"));
    const dev::DevRoom& room = *server.chat().room(id);
    EXPECT_EQ(room.name, QStringLiteral("새 이름"));
    EXPECT_EQ(room.members, (QStringList{"u001", "u003"}));
    EXPECT_EQ(server.chat().rooms().size(), 1u);
}

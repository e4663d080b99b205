/*
 * Runs the chat API calls against a scripted server and checks what each request looks like on the
 * wire: method, encoded path, query and body text. The fixture's answer() plays the server: it
 * stores the request in sent and returns whatever reply holds at that moment. A test therefore
 * sets reply first, awaits the call, and only then reads sent. One test walks a table of calls
 * that change rooms or messages; the other covers the room list and a message page, including a
 * reply of the wrong shape.
 */
#include <gtest/gtest.h>

#include "link/chat_api_calls.h"
#include "scripted_api_fixture.h"

using namespace kesto;

namespace {

const char* kRoom = R"({"id":"r/1","type":"group","members":[]})";
const char* kMessage = R"({"id":"m1","roomId":"r/1","seq":1,"senderId":"me","clientId":"c1","kind":"text",
                           "createdAt":"2026-03-01T00:00:00Z"})";

// Each call's method, encoded path and body exactly as sent.
class ChatApiCalls : public test::ScriptedApiTest {
protected:
    HttpResponse answer(const HttpRequest& r) override {
        // QUrl::path() decodes percent escapes by default, which would turn r%2F1 back into r/1
        // and hide a missing escape. FullyEncoded keeps them visible.
        Sent s{QString::fromLatin1(r.method), r.url.path(QUrl::FullyEncoded), r.url.query(QUrl::FullyEncoded), r.body};
        sent.push_back(s);
        return test::ScriptedAdapter::json(200, reply);
    }
    struct Sent {
        QString method;
        QString path;
        QString query;
        // nullopt means the request carried no body, which differs from an empty one.
        std::optional<QByteArray> body;
    };
    std::vector<Sent> sent;
    QByteArray reply = "{}";
};

}  // namespace

TEST_F(ChatApiCalls, MethodsPathsAndBodyKeys) {
    const QString room = QStringLiteral("r/1?x");  // an id that would retarget the path unencoded
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* reply;
        QString method;
        QString path;
        const char* body;  // exact JSON text; nullptr: no body
    };
    // The lambdas capture room and the fixture by reference, so they may run only while this test
    // body is alive.
    const std::vector<Case> cases = {
        {"post with nothing optional", [&] { test::await(chatApi->postMessage(room, MessagePost{"c1", "text", {}, {}, {}, {}})); },
         kMessage, "POST", "/api/rooms/r%2F1%3Fx/messages", R"({"clientId":"c1","kind":"text"})"},
        {"post with everything",
         [&] {
             test::await(chatApi->postMessage(room, MessagePost{"c1", "file", QStringLiteral("b"), QStringLiteral("f1"),
                                                                QStringLiteral("m0"), {"u2", "u3"}}));
         },
         kMessage, "POST", "/api/rooms/r%2F1%3Fx/messages",
         R"({"clientId":"c1","kind":"file","body":"b","fileId":"f1","replyToId":"m0","mentions":["u2","u3"]})"},
        {"delete message", [&] { test::await(chatApi->deleteMessage("m/1")); }, "{}", "DELETE", "/api/messages/m%2F1", nullptr},
        {"mark read", [&] { test::await(chatApi->markRead(room, 7)); }, "{}", "POST", "/api/rooms/r%2F1%3Fx/read", R"({"seq":7})"},
        {"only muted", [&] { test::await(chatApi->setRoomPrefs(room, std::nullopt, true)); }, "{}", "PUT",
         "/api/rooms/r%2F1%3Fx/prefs", R"({"muted":true})"},
        {"pinned and muted", [&] { test::await(chatApi->setRoomPrefs(room, false, true)); }, "{}", "PUT",
         "/api/rooms/r%2F1%3Fx/prefs", R"({"pinned":false,"muted":true})"},
        {"pin", [&] { test::await(chatApi->pinMessage(room, "m1")); }, kRoom, "PUT", "/api/rooms/r%2F1%3Fx/pin",
         R"({"messageId":"m1"})"},
        {"unpin", [&] { test::await(chatApi->unpinMessage(room)); }, "{}", "DELETE", "/api/rooms/r%2F1%3Fx/pin", nullptr},
        {"group room", [&] { test::await(chatApi->createGroupRoom("기획", {"u2", "u3"})); }, kRoom, "POST", "/api/rooms/group",
         R"({"name":"기획","memberIds":["u2","u3"]})"},
        {"direct room", [&] { test::await(chatApi->openDirectRoom("u2")); }, kRoom, "POST", "/api/rooms/direct",
         R"({"userId":"u2"})"},
        {"add members", [&] { test::await(chatApi->addMembers(room, {"u4"})); }, kRoom, "POST", "/api/rooms/r%2F1%3Fx/members",
         R"({"userIds":["u4"]})"},
        {"remove member", [&] { test::await(chatApi->removeMember(room, "u/4")); }, "{}", "DELETE",
         "/api/rooms/r%2F1%3Fx/members/u%2F4", nullptr},
        {"owner", [&] { test::await(chatApi->setOwner(room, "u2")); }, kRoom, "POST", "/api/rooms/r%2F1%3Fx/owner",
         R"({"userId":"u2"})"},
        {"rename", [&] { test::await(chatApi->renameRoom(room, "새 이름")); }, kRoom, "PATCH", "/api/rooms/r%2F1%3Fx",
         R"({"name":"새 이름"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sent.clear();
        // Must be in place before the call, since answer() reads it when the request arrives.
        // Calls that return a room or message need one that parses.
        reply = c.reply;
        c.call();
        // Fatal on purpose: sent[0] below is valid only if a request was made, and a second
        // request would also be wrong.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, c.method);
        EXPECT_EQ(sent[0].path, c.path);
        if (!c.body) {
            // An absent body and an empty one both pass here.
            EXPECT_FALSE(sent[0].body && !sent[0].body->isEmpty());
        } else {
            ASSERT_TRUE(sent[0].body);
            // Compares text, not parsed JSON, so key order counts and an unset optional must be
            // left out rather than sent as null.
            EXPECT_EQ(sent[0].body->toStdString(), std::string(c.body));
        }
    }
}

TEST_F(ChatApiCalls, RoomListIsAListAndPagesAskFromTheCursors) {
    reply = QByteArray("[") + kRoom + "]";
    const auto rooms = test::await(chatApi->listRooms());
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].room.id, QStringLiteral("r/1"));
    EXPECT_EQ(sent.back().path, QStringLiteral("/api/rooms"));
    // A JSON object wrapping the list is refused even though its items are empty: the room list
    // must be a bare array.
    reply = R"({"items":[],"hasMore":false})";
    EXPECT_THROW(test::await(chatApi->listRooms()), FormatError);

    reply = "{}";
    test::await(chatApi->fetchMessagePage("new", 0, 0));
    EXPECT_EQ(sent.back().path, QStringLiteral("/api/rooms/new/messages"));
    // The two zeros passed in still appear as after and changesSince, and the call adds limit=200
    // itself.
    EXPECT_EQ(sent.back().query, QStringLiteral("after=0&limit=200&changesSince=0"));
}

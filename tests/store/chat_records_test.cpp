#include <gtest/gtest.h>

#include "chat/chat_records.h"
#include "store/rows.h"
#include "support/qt_printers.h"

using namespace kesto;

namespace {
const char* kMinimal = R"({"id":"m1","roomId":"r1","seq":7,"senderId":"u1","clientId":"c1","kind":"text",
                          "createdAt":"2026-03-01T09:00:00+09:00"})";
}

TEST(ChatMessageRecord, MinimalReadsWithDefaults) {
    const ChatMessage m = ChatMessage::fromJson(Json::parse(kMinimal));
    EXPECT_EQ(m.seq, 7);
    EXPECT_FALSE(m.body || m.file || m.replyToId);
    EXPECT_TRUE(m.mentions.empty());
    EXPECT_FALSE(m.deleted);
    EXPECT_EQ(m.unreadCount, 0);
    EXPECT_EQ(m.createdAt.toSecsSinceEpoch(), QDateTime::fromString("2026-03-01T00:00:00Z", Qt::ISODate).toSecsSinceEpoch());
}

TEST(ChatMessageRecord, FullReadAndNumbersReadAsIntegers) {
    auto j = Json::parse(kMinimal);
    j["seq"] = 12.0;
    j["unreadCount"] = 2;
    j["body"] = "안녕";
    j["mentions"] = Json::parse(R"(["u2","u3"])");
    j["file"] = Json::parse(R"({"id":"f1","name":"a.pdf","size":10,"mime":"application/pdf","hasThumbnail":false,
                               "expiresAt":"2026-04-01T00:00:00Z","expired":false})");
    const ChatMessage m = ChatMessage::fromJson(j);
    EXPECT_EQ(m.seq, 12);
    EXPECT_EQ(m.unreadCount, 2);
    EXPECT_EQ(m.mentions, (std::vector<QString>{"u2", "u3"}));
    ASSERT_TRUE(m.file);
    EXPECT_EQ(m.file->name, QStringLiteral("a.pdf"));
    EXPECT_EQ(ChatFile::fromJson(m.file->toJson()), *m.file);
}

TEST(ChatMessageRecord, MissingOrWrongMembersFail) {
    const std::vector<std::pair<const char*, Json>> cases = {
        {"id", nullptr},          {"seq", "7"},         {"senderId", 3},        {"createdAt", "yesterday"},
        {"createdAt", nullptr},   {"mentions", "u2"},   {"mentions", Json::parse("[1]")},
        {"deleted", "no"},        {"body", 5},          {"file", Json::parse(R"({"id":"f"})")},
    };
    for (const auto& [key, value] : cases) {
        auto j = Json::parse(kMinimal);
        j[key] = value;
        EXPECT_THROW(ChatMessage::fromJson(j), FormatError) << key << " = " << value.dump();
    }
    EXPECT_THROW(ChatMessage::fromJson(Json::parse("[]")), FormatError);
}

TEST(ChatMessageRecord, PreviewText) {
    ChatMessage m = ChatMessage::fromJson(Json::parse(kMinimal));
    EXPECT_EQ(m.previewText(), QString());
    m.body = QStringLiteral("점심 드셨어요?");
    EXPECT_EQ(m.previewText(), QStringLiteral("점심 드셨어요?"));
    m.kind = QStringLiteral("image");
    EXPECT_EQ(m.previewText(), QStringLiteral("사진"));
    m.kind = QStringLiteral("file");
    m.file = ChatFile{QStringLiteral("f"), QStringLiteral("보고서.hwp"), 1, QStringLiteral("x"), false, std::nullopt, false};
    EXPECT_EQ(m.previewText(), QStringLiteral("파일: 보고서.hwp"));
    m.deleted = true;
    EXPECT_EQ(m.previewText(), QStringLiteral("삭제된 메시지입니다"));
}

TEST(ChatMessageRecord, FromMessageRow) {
    MessageRow row;
    row.localId = 4;
    row.roomId = QStringLiteral("r");
    row.clientId = QStringLiteral("c");
    row.senderId = QStringLiteral("u");
    row.kind = QStringLiteral("file");
    row.fileJson = QStringLiteral(R"({"id":"f","name":"n.txt","size":3,"mime":"text/plain"})");
    row.mentionsJson = QStringLiteral(R"(["u2"])");
    row.createdAt = QDateTime::fromSecsSinceEpoch(1000);
    row.status = QStringLiteral("sending");
    const ChatMessage m = row.toChatMessage();
    EXPECT_EQ(m.id, QString());
    EXPECT_EQ(m.seq, 0);
    ASSERT_TRUE(m.file);
    EXPECT_EQ(m.file->size, 3);
    EXPECT_EQ(m.mentions, std::vector<QString>{"u2"});
    EXPECT_EQ(m.createdAt, row.createdAt);

    for (const char* bad : {"[]", "{", R"({"id":"f"})"}) {
        row.fileJson = QString::fromLatin1(bad);
        EXPECT_THROW(row.toChatMessage(), FormatError) << bad;
    }
    row.fileJson.reset();
    for (const char* bad : {"{}", "[3]", "nope"}) {
        row.mentionsJson = QString::fromLatin1(bad);
        EXPECT_THROW(row.toChatMessage(), FormatError) << bad;
    }
}

TEST(RoomDetailRecord, ReadsMembersDefaultsAndPinnedMessage) {
    const RoomDetail d = RoomDetail::fromJson(Json::parse(R"({"id":"r1","type":"group","name":null,
        "members":[{"id":"u1","employeeNo":"1","name":"김"}],
        "pinnedMessage":{"id":"m1","seq":3,"senderId":"u1","kind":"text","body":"공지","fileName":null,
                         "createdAt":"2026-03-01T00:00:00Z","pinnedBy":"u2"}})"));
    EXPECT_EQ(d.lastSeq, 0);
    EXPECT_EQ(d.changeSeq, 0);
    EXPECT_FALSE(d.name);
    ASSERT_EQ(d.members.size(), 1u);
    ASSERT_TRUE(d.pinnedMessage);
    const auto text = pinnedMessageJsonText(d.pinnedMessage);
    ASSERT_TRUE(text);
    EXPECT_EQ(PinnedMessage::fromJson(Json::parse(text->toStdString())), *d.pinnedMessage);
    EXPECT_FALSE(pinnedMessageJsonText(std::nullopt));
    EXPECT_THROW(RoomDetail::fromJson(Json::parse(R"({"id":"r1","type":"group"})")), FormatError);
    EXPECT_THROW(RoomDetail::fromJson(Json::parse(R"({"id":"r1","type":"group","members":[],"lastSeq":"1"})")), FormatError);
}

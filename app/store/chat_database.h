#pragma once

// The user's encrypted chat database: the five tables of schema version 3 and the reads and
// writes that the chat screens and sync share.

#include <functional>
#include <vector>

#include "core/person.h"
#include "store/rows.h"
#include "store/sql_database.h"

namespace kesto {

struct RoomWithMembers {
    RoomRow room;
    std::vector<UserRow> members;  // empty when none are stored

    // The room's name, else its other members' names; "대화방" when there is nothing to show.
    QString displayName(const QString& myId) const;
    // An unnamed direct room: the partner's name with title or position; else the display name.
    QString title(const QString& myId) const;
    bool operator==(const RoomWithMembers&) const = default;
};

class ChatDatabase : public SqlDatabase {
public:
    // `setup` runs on the new connection before anything else (applyDatabaseKey).
    ChatDatabase(QString path, std::function<void(sqlite3*)> setup);

    // The descriptors of this database's tables.
    const TableInfo& users() const { return tables_[0]; }
    const TableInfo& rooms() const { return tables_[1]; }
    const TableInfo& roomMembers() const { return tables_[2]; }
    const TableInfo& messages() const { return tables_[3]; }
    const TableInfo& uploads() const { return tables_[4]; }
    const std::vector<TableInfo>& allTables() const { return tables_; }

    // Each operation is a task on the database's worker; the overload taking the connection is
    // the same steps inside a task already running there.

    // The stored members become exactly `people`; an empty list keeps them.
    QCoro::Task<void> setRoomMembers(QString roomId, std::vector<Person> people);
    static void setRoomMembers(SqlConnection& c, const QString& roomId, const std::vector<Person>& people);
    // The membership alone (the users are stored already): the room's members become `userIds`.
    static void setRoomMemberIds(SqlConnection& c, const QString& roomId, const std::vector<QString>& userIds);
    QCoro::Task<bool> isRoomMember(QString roomId, QString userId);
    static bool isRoomMember(SqlConnection& c, const QString& roomId, const QString& userId);
    // The highest seq of the room's messages other than notices; 0 when none.
    QCoro::Task<std::int64_t> lastMessageSeq(QString roomId);
    static std::int64_t lastMessageSeq(SqlConnection& c, const QString& roomId);

    // The visible rooms in list order, each with its stored members by name.
    QCoro::Task<std::vector<RoomWithMembers>> usersRoomsMembers();
    static std::vector<RoomWithMembers> usersRoomsMembers(SqlConnection& c);
    // The same, now and after commits that touched users, rooms or room_members.
    Subscription watchUsersRoomsMembers(std::function<void(const std::vector<RoomWithMembers>&)> onData,
                                        std::function<void(std::exception_ptr)> onError = {});

private:
    std::vector<TableInfo> tables_;
};

// Creation and upgrade steps of the chat schema.
void createChatSchema(SqlConnection& c);
void upgradeChatSchema(SqlConnection& c, int from);
// Each opening: the search index over message bodies, made and filled when missing.
void openChatSchema(SqlConnection& c);
// Before each commit: the rows added since the last one go into the search index in one statement.
void fillSearchIndex(SqlConnection& c);

}  // namespace kesto

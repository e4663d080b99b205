#pragma once

// The user's encrypted chat database: the five tables of schema version 3 and the reads and
// writes that the chat screens and sync share.

#include <QHash>
#include <functional>
#include <vector>

#include "core/person.h"
#include "store/rows.h"
#include "store/shared_rows.h"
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

// The visible rooms in list order, each row shared and immutable.
using RoomList = SharedRows<RoomWithMembers>;

// True when `a` comes before `b` in the room list: pinned first, then the newest message (or
// first sight) first, rooms without either last, then by id as SQLite orders text.
bool roomListBefore(const RoomRow& a, const RoomRow& b);

// The room list as a watch keeps it on the worker, with the row ids that lead a changed row of
// rooms, room_members or users back to the rooms it shows in.
struct RoomListWindow {
    RoomList rooms;
    QHash<std::int64_t, QString> roomOfRowid;        // the listed rooms
    QHash<std::int64_t, QString> memberRoomOfRowid;  // their members' rows
    QHash<std::int64_t, QString> userOfRowid;        // the users among those members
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
    QCoro::Task<RoomList> usersRoomsMembers();
    static RoomList usersRoomsMembers(SqlConnection& c);
    // The window after `changed` was committed (everything read again without it): only the
    // rooms a changed row belongs to are read again, every other row stays the same object, and
    // a change that leaves the list as it was gives back the same list.
    static RoomList roomListAfter(SqlConnection& c, RoomListWindow& window, const CommitReport* changed);
    // The same, now and after commits that touched users, rooms or room_members.
    Subscription watchUsersRoomsMembers(std::function<void(const RoomList&)> onData,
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

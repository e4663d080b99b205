#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "core/chat_records.h"
#include "core/state_container.h"
#include "store/message_rows.h"
#include "store/rows.h"

namespace kesto {

class ChatDatabase;
class SqlConnection;
struct CommitReport;

// Tasks on the database's worker; the overloads taking the connection run inside one there.
inline constexpr int kSearchResultLimit = 100;

// The text as a LIKE pattern part with "\\" as the escape character.
QString escapeLikePattern(const QString& text);

// A message written before the server has it.
struct PendingMessage {
    QString clientId{};
    QDateTime createdAt{};
    QString kind{};
    QString roomId{};
    QString senderId{};
    std::optional<QString> body{};
    std::optional<ChatFile> file{};
    std::optional<QString> replyToId{};
    std::vector<QString> mentions{};
};

class MessageStore {
public:
    // One "sending" row; a second row with the same client id fails.
    static QCoro::Task<void> insertPending(ChatDatabase& db, PendingMessage message);
    static void insertPending(SqlConnection& c, const PendingMessage& message);
    static QCoro::Task<std::optional<MessageRow>> findByClientId(ChatDatabase& db, QString clientId);
    static std::optional<MessageRow> findByClientId(SqlConnection& c, const QString& clientId);
    static QCoro::Task<void> setStatusByClientId(ChatDatabase& db, QString clientId, QString status);
    static void setStatusByClientId(SqlConnection& c, const QString& clientId, const QString& status);
    // Only a "failed" row goes.
    static QCoro::Task<void> deleteFailed(ChatDatabase& db, QString clientId);
    static void deleteFailed(SqlConnection& c, const QString& clientId);
    // The room's rows: those with a seq by seq, then the others by local_id; now and after
    // every change of `messages`.
    static std::vector<MessageRow> roomMessages(SqlConnection& c, const QString& roomId);
    // The room's rows after the changes committed since `before` was read (none: read all):
    // only the rows they name are read again, every other row is `before`'s own, and `before`
    // itself comes back when nothing of the room changed.
    static MessageRows roomMessagesAfter(SqlConnection& c, const QString& roomId, const MessageRows& before,
                                         const CommitReport* changed);
    static Subscription watchRoomMessages(ChatDatabase& db, QString roomId, std::function<void(const MessageRows&)> onData,
                                          std::function<void(std::exception_ptr)> onError = {});
    // In one transaction: each message replaces the row with its client id (when that row is of
    // the message's sender and room; else the message's client id is "srv:" + its id), else the
    // row with its id, else is inserted; every stored message is "sent".
    static QCoro::Task<void> saveServerMessages(ChatDatabase& db, std::vector<ChatMessage> messages);
    static void saveServerMessages(SqlConnection& c, const std::vector<ChatMessage>& messages);
    // The messages become deleted, without body and file.
    static QCoro::Task<void> markDeleted(ChatDatabase& db, std::vector<QString> ids);
    static void markDeleted(SqlConnection& c, const std::vector<QString>& ids);
    // Rows still "sending", oldest first.
    static QCoro::Task<std::vector<MessageRow>> pendingRows(ChatDatabase& db);
    static std::vector<MessageRow> pendingRows(SqlConnection& c);
    // Messages of the room whose body contains `text` (LIKE rules, "\\" escaping), newest first,
    // at most 100; deleted messages and notices are never found.
    static QCoro::Task<std::vector<ChatMessage>> searchInRoom(ChatDatabase& db, QString roomId, QString text);
    static std::vector<ChatMessage> searchInRoom(SqlConnection& c, const QString& roomId, const QString& text);
};

}  // namespace kesto

#pragma once

// Where the user's chat database lives, its key, the per-connection keying, opening and
// deleting it, and the state holders through which the chat session reaches them.

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

#include "core/state_container.h"
#include "secure_storage/secure_store.h"
#include "store/chat_database.h"

struct sqlite3;

namespace kesto {

// A refused argument: its name (may be empty), the value and the message.
class ArgumentError : public std::invalid_argument {
public:
    ArgumentError(QString name, QString value, QString message);
    const QString& name() const { return name_; }
    const QString& value() const { return value_; }
    const QString& message() const { return message_; }

private:
    QString name_;
    QString value_;
    QString message_;
};

inline const QString kDatabaseKeyEntry = QStringLiteral("dbKey");
inline const QString kBadUserIdMessage = QStringLiteral("파일 이름으로 쓸 수 없는 직원 id입니다.");
inline const QString kBadDatabaseKeyMessage = QStringLiteral("DB 키는 16진수 문자열이어야 합니다.");
inline const QString kNoCipherMessage = QStringLiteral("SQLite3MultipleCiphers가 연결되지 않은 빌드입니다. 암호화할 수 없습니다.");

// ArgumentError "userId" unless the whole id is [A-Za-z0-9_.-]+ and does not begin with ".".
void checkDatabaseUserId(const QString& userId);
// "db" in "KESTO v2" in APPDATA when set and not empty, else "db" in the application-data folder.
QCoro::Task<QString> chatDatabaseFolder();
QString chatDatabaseFolderNow();
// The stored "dbKey", or a new one written to the store first. Only "entry not found" (or an
// empty entry) makes a new key: any other key-store failure is raised.
QCoro::Task<QString> loadOrCreateDatabaseKey(std::shared_ptr<SecureStore> store);
// 64 lower-case hex digits from the secure random source.
QString newDatabaseKey();
// PRAGMA key with the raw hex key, then the check that the cipher extension is there.
void applyDatabaseKey(sqlite3* connection, const QString& key);
QCoro::Task<std::shared_ptr<ChatDatabase>> openChatDatabase(QString userId, std::shared_ptr<SecureStore> store);
// Removes the user's file and its -wal, -shm and -journal companions; missing ones are skipped.
QCoro::Task<void> deleteChatDatabaseFiles(QString userId);

using ChatDatabaseOpener = std::function<QCoro::Task<std::shared_ptr<ChatDatabase>>(QString userId)>;
using ChatDatabaseFilesDeleter = std::function<QCoro::Task<void>(QString userId)>;
// The opener bound to the secure key store of the container.
extern const Provider<ChatDatabaseOpener> openChatDatabaseProvider;
extern const Provider<ChatDatabaseFilesDeleter> deleteChatDatabaseFilesProvider;

}  // namespace kesto

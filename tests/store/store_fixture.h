/*
 * Gives store tests a private APPDATA folder and an in-memory key store, opens user databases in
 * it, and builds sample records. The base fixture redirects the environment before a database is
 * opened and restores it afterwards; the derived one adds an open database. The free helpers run
 * work on the database's worker and wait for it, so a test reads as a plain sequence of steps.
 */
#pragma once

// A temporary APPDATA with an in-memory key store, and small builders for records.

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "core/chat_records.h"
#include "store/chat_database_open.h"
#include "support/coro_test.h"
#include "support/memory_secure_store.h"

namespace kesto::test {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // qgetenv gives an empty value both for an unset and for an empty variable, so whether it
        // existed is remembered separately and TearDown can unset it again.
        hadAppData_ = qEnvironmentVariableIsSet("APPDATA");
        oldAppData_ = qgetenv("APPDATA");
        qputenv("APPDATA", dir_.path().toUtf8());
        store_ = std::make_shared<MemorySecureStore>();
    }
    void TearDown() override {
        if (hadAppData_) qputenv("APPDATA", oldAppData_);
        else qunsetenv("APPDATA");
    }

    // The same key store serves every opening in a test, so a database closed and opened again
    // meets the keys it was made with.
    std::shared_ptr<ChatDatabase> open(const QString& userId = QStringLiteral("u1")) {
        return await(openChatDatabase(userId, store_));
    }
    // Must match the place where openChatDatabase puts its files; tests plant and look for files
    // here.
    QString folder() const { return dir_.path() + QStringLiteral("/KESTO v2/db"); }
    QString dbPath(const QString& userId = QStringLiteral("u1")) const { return folder() + QLatin1Char('/') + userId + ".db"; }
    // A file that cannot be opened gives the same empty result as an empty file.
    QByteArray fileBytes(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
    std::shared_ptr<MemorySecureStore> store_;
    bool hadAppData_ = false;
    QByteArray oldAppData_;
};

// The same with the user's database already open.
class OpenStoreTest : public StoreTest {
protected:
    void SetUp() override {
        // The base comes first: opening needs its APPDATA and key store.
        StoreTest::SetUp();
        db = open();
    }
    // Until the loop and the database's worker have nothing left: events stored, commits heard,
    // watches delivered.
    void settle(int rounds = 8) {
        // Several rounds, because one delivery can set off more work on the other side.
        for (int i = 0; i < rounds; ++i) {
            pump();
            if (!db || db->isClosed()) continue;
            await(db->read([](SqlConnection&) { return 0; }));
        }
    }
    std::shared_ptr<ChatDatabase> db;
};

// Worker-side steps run as one write task, awaited; the tests reach tables directly through these.
template <class F>
auto onWorker(SqlDatabase& db, F body) {
    return await(db.write(std::move(body)));
}
inline SqlResult select(SqlDatabase& db, QString sql, SqlArgs args = {}) {
    return await(db.read([sql, args](SqlConnection& c) { return c.select(sql, args); }));
}
// The tables in changes are reported with the commit. Tests name a table here when a watch has to
// notice the write; by default none is named.
inline std::int64_t execute(SqlDatabase& db, QString sql, SqlArgs args = {}, TableSet changes = {}) {
    return await(db.write([sql, args, changes](SqlConnection& c) { return c.execute(sql, args, changes); }));
}

inline QDateTime at(qint64 secs) { return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC); }

inline ChatMessage message(const QString& room, std::int64_t seq, const QString& sender, const QString& body = QStringLiteral("hi"),
                           const QString& kind = QStringLiteral("text")) {
    // Ids follow from room and seq, so message("r", 1, ...) is m-r-1 with client id c-r-1, and
    // building it again with another body gives an edit of the same message. The time grows with
    // seq too.
    ChatMessage m;
    m.id = QStringLiteral("m-%1-%2").arg(room).arg(seq);
    m.roomId = room;
    m.seq = seq;
    m.senderId = sender;
    m.clientId = QStringLiteral("c-%1-%2").arg(room).arg(seq);
    m.kind = kind;
    m.body = body;
    m.createdAt = at(1'700'000'000 + seq);
    return m;
}

inline Person person(const QString& id, const QString& name) {
    Person p;
    p.id = id;
    p.employeeNo = QStringLiteral("E-") + id;
    p.name = name;
    return p;
}

inline RoomDetail roomDetail(const QString& id, std::vector<Person> members = {}, std::int64_t lastSeq = 0,
                             const QString& type = QStringLiteral("group")) {
    RoomDetail d;
    d.id = id;
    d.type = type;
    d.members = std::move(members);
    d.lastSeq = lastSeq;
    return d;
}

}  // namespace kesto::test

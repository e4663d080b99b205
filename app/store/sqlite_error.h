#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

namespace kesto {

// A failure reported by SQLite, with its extended result code.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int extendedCode, const QString& message, const QString& sql = {});

    int extendedCode() const { return extendedCode_; }
    // The extended code with only its low 8 bits kept.
    int primaryCode() const { return extendedCode_ & 0xff; }
    const QString& message() const { return message_; }
    const QString& sql() const { return sql_; }

private:
    int extendedCode_;
    QString message_;
    QString sql_;
};

// A wrong key or a damaged file: SQLITE_NOTADB (26) or SQLITE_CORRUPT (11).
bool isUnreadableDatabaseError(std::exception_ptr error);
bool isUnreadableDatabaseError(const std::exception& error);

}  // namespace kesto

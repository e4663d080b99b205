#pragma once

// The signed-in user's own account on the fake server, the guest trial, and the bookkeeping of
// wrong passwords behind the sign-in lock-out.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <map>
#include <optional>

namespace kesto::dev {

class DevServer;

class DevAccounts {
public:
    // Whole seconds (rounded up) left of a lock-out; 0 when the employee number may try.
    qint64 lockedFor(const QString& employeeNo) const;
    // A wrong password; true when this one locked the account.
    bool recordFailure(const QString& employeeNo, int attempts, int lockSeconds);
    void recordSuccess(const QString& employeeNo) { locks_.erase(employeeNo); }
    int nextGuestNumber() { return ++guests_; }

    // The photos users uploaded, each with the version its address carries.
    struct Photo {
        QByteArray bytes;
        QByteArray contentType;
        int version = 0;
    };
    static constexpr qsizetype kPhotoLimit = 5 * 1024 * 1024;
    // Keeps the photo; its new version.
    int storePhoto(const QString& userId, QByteArray bytes, QByteArray contentType);
    std::optional<Photo> photoOf(const QString& userId) const;

private:
    struct Lock {
        int failures = 0;
        QDateTime until;
    };
    std::map<QString, Lock> locks_;
    std::map<QString, Photo> photos_;
    int guests_ = 0;
};

// GET and PATCH "/api/me", POST "/api/me/password", PUT "/api/me/photo" (at most kPhotoLimit
// bytes, else 413) and the photos at "/api/users/<id>/photo", GET "/api/me/devices" and DELETE
// "/api/me/devices/<id>", GET "/api/demo" and POST "/api/demo/guest".
void addAccountRoutes(DevServer& server);

}  // namespace kesto::dev

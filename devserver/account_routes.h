#pragma once

// The signed-in user's own account on the fake server, the guest trial, and the bookkeeping of
// wrong passwords behind the sign-in lock-out.

#include <QDateTime>
#include <QString>
#include <map>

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

private:
    struct Lock {
        int failures = 0;
        QDateTime until;
    };
    std::map<QString, Lock> locks_;
    int guests_ = 0;
};

// GET and PATCH "/api/me", POST "/api/me/password", GET "/api/demo" and POST "/api/demo/guest".
void addAccountRoutes(DevServer& server);

}  // namespace kesto::dev

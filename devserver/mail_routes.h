#pragma once

// The pictures and attachments of mail messages: bytes by folder, uid and part id under
// "/api/mail/attachments/", and the demo mail bodies of data/mail/ that point at them.

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <map>
#include <vector>

#include "dev_server.h"

namespace kesto::dev {

class DevMailAttachments {
public:
    explicit DevMailAttachments(DevServer& server);

    void add(const QString& folder, qint64 uid, const QString& part, QByteArray bytes) {
        parts_[key(folder, QString::number(uid), part)] = std::move(bytes);
    }
    int requests(const QString& folder, qint64 uid, const QString& part) const {
        auto it = requests_.find(key(folder, QString::number(uid), part));
        return it == requests_.end() ? 0 : it->second;
    }
    // The demo bodies (data/mail/*.html) by file name without ".html".
    static QString demoBody(const QString& name);

private:
    static QString key(const QString& folder, const QString& uid, const QString& part) {
        return folder + QLatin1Char('/') + uid + QLatin1Char('/') + part;
    }
    DevServer& server_;
    std::map<QString, QByteArray> parts_;
    std::map<QString, int> requests_;
};

// The users' mailboxes (seeded on first use: about 45 in the inbox, among them the renderer's three
// bodies, plain ones, some with attachments and one with an inline picture; a few sent, flagged and
// in the trash), their mail account links (password "mail1234") and sending, under "/api/mail/"
// and "/api/me/mail-account".
class DevMailData {
public:
    struct Mail {
        qint64 uid = 0;
        QString subject;
        QJsonObject from;
        QJsonArray to, cc;
        QDateTime date;
        bool seen = true, flagged = false;
        QString html, text;
        QJsonArray attachments;
        QString messageId;
    };
    static constexpr int kPageSize = 20;
    static inline const QString kPassword = QStringLiteral("mail1234");

    explicit DevMailData(DevServer& server);
    // The folder of the user, seeded first when the user has none yet.
    std::vector<Mail>& folder(const QString& userId, const QString& folder);
    // n plain mails more in the folder (benchmarks).
    void seedMailFolder(const QString& userId, const QString& folder, int n);
    // Every send the server took, oldest first.
    const QJsonArray& sent() const { return sends_; }
    // Whether the user's mail account is linked; unlinking forgets the password.
    bool linked(const QString& userId) const;
    // The user's link as the server holds it: unlinked, or linked with a password the mail server
    // now refuses (not verified: every read answers "mail_auth" until the next link).
    void setAccount(const QString& userId, bool linked, bool verified);
    // The demo's two mail cases: u057 without a link, u059 with a stale password.
    void seedDemoAccounts();
    // Pages after the first answer no items but still say `hasMore` (a faulty server).
    void setEmptyLaterPages(bool on) { emptyLaterPages_ = on; }
    // This list page (any folder) answers 503 "mail_unavailable"; 0: none.
    void setFailingPage(int page) { failingPage_ = page; }

private:
    struct Account {
        QString address;
        bool linked = true;
        bool verified = true;
    };
    void addRoutes();
    void seed(const QString& userId);
    Account& account(const QString& userId);
    QString addressOf(const QString& userId) const;
    qint64 nextUid(const QString& userId) { return ++uids_[userId]; }

    DevServer& server_;
    std::map<QString, std::map<QString, std::vector<Mail>>> boxes_;
    std::map<QString, qint64> uids_;
    std::map<QString, Account> accounts_;
    QJsonArray sends_;
    bool emptyLaterPages_ = false;
    int failingPage_ = 0;
};

}  // namespace kesto::dev

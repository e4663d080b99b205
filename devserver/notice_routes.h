#pragma once

// The company notices as the fake server relays them from the intranet: 45 notices in three
// categories, newest first, some with attached files and pictures served by DevIntranetFiles.
// A notice is new to a user until the user's seen mark (POST "/api/notices/seen"); at first the
// five newest are.

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <map>
#include <vector>

namespace kesto::dev {

class DevServer;

struct DevNotice {
    QString id;
    QString categoryId;
    QString title;
    QString department;
    QDateTime postedAt;
    QString bodyHtml;
    QJsonArray attachments;  // {id, name, size}
};

class DevNotices {
public:
    explicit DevNotices(DevServer& server);
    static constexpr int kPageSize = 20;

    const std::vector<DevNotice>& notices() const { return notices_; }
    // A notice of the tests' own, the newest.
    void add(DevNotice notice);
    // Notices posted after the user's seen mark.
    int newCount(const QString& userId) const;

private:
    void addRoutes();
    void seed();
    bool isNew(const DevNotice& n, const QString& userId) const;
    QJsonObject noticeJson(const DevNotice& n, const QString& userId) const;

    DevServer& server_;
    std::vector<DevNotice> notices_;  // newest first
    QDateTime firstSeen_;             // every user's mark before their own
    std::map<QString, QDateTime> seen_;
};

}  // namespace kesto::dev

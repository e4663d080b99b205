#pragma once

// The people routes of the fake server: the organisation tree from the demo departments, the
// people search by name or department, and the favourites per user (tests set a user's lists).

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <map>

namespace kesto::dev {

class DevServer;

class DevPeople {
public:
    explicit DevPeople(DevServer& server);

    struct Favorites {
        QStringList people;
        QStringList cooperators;
    };
    // The user's lists; a user never set gets the demo lists (other demo users).
    Favorites& favorites(const QString& userId);
    // The units under a parent ("" for the roots) with their members, in demo order.
    QJsonArray orgUnits(const QString& parentId);
    // The people whose name or department holds the trimmed query (none for a blank one).
    QJsonArray searchUsers(const QString& query);
    // The q of every GET "/api/users", in order; the reads of the tree.
    const QStringList& searches() const { return searches_; }
    int orgTreeReads() const { return orgTreeReads_; }
    // The ids of every GET "/api/users/{id}", decoded, in order.
    const QStringList& userReads() const { return userReads_; }
    // {"people": [...], "cooperators": [...]} as every favourites call answers.
    QJsonObject favoritesJson(const QString& userId);

private:
    void addRoutes();
    QJsonObject memberJson(const QString& userId);
    DevServer& server_;
    std::map<QString, Favorites> favorites_;
    QStringList searches_;
    QStringList userReads_;
    int orgTreeReads_ = 0;
};

}  // namespace kesto::dev

#pragma once

// The favourites of the fake server (people and cooperating departments' people per user).
// Tests set a user's lists.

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

private:
    void addRoutes();
    DevServer& server_;
    std::map<QString, Favorites> favorites_;
};

}  // namespace kesto::dev

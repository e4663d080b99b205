#pragma once

// The company calendar as the fake server keeps it: company days and events, each department's
// calendar, every user's own events, weekly and monthly series expanded per asked range, a
// person's busy times without titles, and the other teams' calendars a user follows (at most
// five). The demo events lie around the server's own Korean today, so a demo run shows them in
// the current month.

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace kesto::dev {

class DevServer;

struct DevCalendarEvent {
    QString id;
    QString kind;  // "personal", "department" or "company"
    QString ownerId;       // personal events
    QString departmentId;  // department events
    QString title;
    QDateTime startsAt;  // instants (UTC)
    QDateTime endsAt;
    bool allDay = false;
    QString location, memo;
    QString repeat;       // "", "weekly" or "monthly"
    QString repeatUntil;  // "yyyy-MM-dd" or empty (no end)
    bool holiday = false;
};

class DevCalendar {
public:
    explicit DevCalendar(DevServer& server);
    static constexpr int kMaxSubscriptions = 5;

    std::vector<DevCalendarEvent>& events() { return events_; }
    const DevCalendarEvent* find(const QString& id) const;
    QStringList subscriptions(const QString& userId) const;
    void setSubscriptions(const QString& userId, QStringList departmentIds) { subscriptions_[userId] = std::move(departmentIds); }
    // The occurrences of one event that meet [from, to): (start, end) pairs.
    static std::vector<std::pair<QDateTime, QDateTime>> occurrences(const DevCalendarEvent& e, const QDateTime& from,
                                                                     const QDateTime& to);

private:
    void seed();
    void addRoutes();
    QString departmentOf(const QString& userId) const;
    bool mayChange(const DevCalendarEvent& e, const QString& userId) const;
    QJsonObject eventJson(const DevCalendarEvent& e, bool readOnly, const QDateTime& occStart, const QDateTime& occEnd) const;
    QJsonObject departmentJson(const QString& id) const;

    DevServer& server_;
    std::vector<DevCalendarEvent> events_;
    std::map<QString, QStringList> subscriptions_;
    int nextId_ = 1;
};

}  // namespace kesto::dev

#pragma once

// What the main frame reads of the fake server: the synced preference sections per user, the
// intranet badge counts, the mail account link and the mail folders. Tests change the answers
// (odd fixtures included) and push the badge events on command.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <map>
#include <optional>

namespace kesto::dev {

class DevServer;

class DevFrameData {
public:
    explicit DevFrameData(DevServer& server);

    static constexpr qsizetype kMaxSectionBytes = 64 * 1024;
    static const QStringList& sectionNames();

    // The user's sections as GET "/api/preferences" answers them.
    QJsonObject& preferences(const QString& userId) { return prefs_[userId]; }
    int preferencePuts(const QString& section) const;

    // The body of GET "/api/intranet/badges" (any JSON, so tests can send nulls and texts).
    void setBadges(const QString& userId, QJsonObject body) { badges_[userId] = std::move(body); }
    // The body of GET "/api/me/mail-account"; none: the default linked address.
    void setMailAccount(const QString& userId, QJsonObject body) { accounts_[userId] = std::move(body); }
    // The body of GET "/api/mail/folders".
    void setMailFolders(const QString& userId, QJsonArray folders) { folders_[userId] = std::move(folders); }
    // The bodies set above, which the mail routes answer in place of their own.
    const QJsonObject* mailAccountOverride(const QString& userId) const {
        auto it = accounts_.find(userId);
        return it == accounts_.end() ? nullptr : &it->second;
    }
    const QJsonArray* mailFoldersOverride(const QString& userId) const {
        auto it = folders_.find(userId);
        return it == folders_.end() ? nullptr : &it->second;
    }

    // "intranet.badges" and "mail.badge" to the user's connections.
    void pushBadges(const QString& userId, std::optional<qint64> approvalsTodo, std::optional<qint64> newNotices);
    void pushMailUnseen(const QString& userId, qint64 unseen);

private:
    void addRoutes();

    DevServer& server_;
    std::map<QString, QJsonObject> prefs_;
    std::map<QString, int> puts_;
    std::map<QString, QJsonObject> badges_;
    std::map<QString, QJsonObject> accounts_;
    std::map<QString, QJsonArray> folders_;
};

}  // namespace kesto::dev

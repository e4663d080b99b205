#pragma once

// What the frame and the rail counts use of mail before the mail screens exist: the folder
// kinds, the account link and the folder list.

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/state_container.h"

namespace kesto {

class ApiClient;

enum class MailFolderKind { inbox, sent, flagged, trash };
QString mailFolderKindName(MailFolderKind kind);
// The member whose name equals the text exactly (inbox, sent, flagged, trash in that order).
std::optional<MailFolderKind> mailFolderIdByName(const QString& text);

struct MailAccount {
    std::optional<QString> address;
    bool verified = false;
    bool operator==(const MailAccount&) const = default;
};

struct MailFolder {
    MailFolderKind kind = MailFolderKind::inbox;
    std::int64_t unseen = 0;
    bool operator==(const MailFolder&) const = default;
};

class MailApi {
public:
    explicit MailApi(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}
    // GET "/api/me/mail-account".
    QCoro::Task<MailAccount> account();
    // GET "/api/mail/folders"; entries of other ids are skipped, in the server's order.
    QCoro::Task<std::vector<MailFolder>> folders();

private:
    std::shared_ptr<ApiClient> client_;
};

}  // namespace kesto

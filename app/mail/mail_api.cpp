/*
 * Reads the mail account and folder list from the server's JSON and maps folder ids to
 * MailFolderKind. Optional fields get defaults, while a body of the wrong overall shape raises an
 * error.
 */
#include "mail/mail_api.h"

#include "core/api_client.h"
#include "core/json.h"

namespace kesto {

QString mailFolderKindName(MailFolderKind kind) {
    switch (kind) {
    case MailFolderKind::inbox: return QStringLiteral("inbox");
    case MailFolderKind::sent: return QStringLiteral("sent");
    case MailFolderKind::flagged: return QStringLiteral("flagged");
    case MailFolderKind::trash: return QStringLiteral("trash");
    }
    // Reached only by a value outside the enumerators; the name is then empty.
    return {};
}

// Searches through mailFolderKindName, so the spellings stay in one place. The match is exact:
// "Inbox" gives none.
std::optional<MailFolderKind> mailFolderIdByName(const QString& text) {
    for (MailFolderKind k : {MailFolderKind::inbox, MailFolderKind::sent, MailFolderKind::flagged, MailFolderKind::trash})
        if (mailFolderKindName(k) == text) return k;
    return std::nullopt;
}


QCoro::Task<MailAccount> MailApi::account() {
    const Json body = co_await client_->get(QStringLiteral("/api/me/mail-account"));
    json::requireObject(body, "mail account");
    MailAccount out;
    out.address = json::optString(body, "address");
    // A blank address counts as no linked account.
    if (out.address && out.address->trimmed().isEmpty()) out.address.reset();
    out.verified = json::optBool(body, "verified").value_or(false);
    co_return out;
}

QCoro::Task<std::vector<MailFolder>> MailApi::folders() {
    const Json body = co_await client_->get(QStringLiteral("/api/mail/folders"));
    // Either a bare list or {"items": [...]}.
    const Json* list = body.is_array() ? &body : json::field(json::requireObject(body, "mail folders"), "items");
    std::vector<MailFolder> out;
    // A missing or null "items" is an empty list; another type that is not a list is an error.
    if (!list || list->is_null()) co_return out;
    if (!list->is_array()) throw FormatError("mail folders are not a list");
    for (const Json& item : *list) {
        if (!item.is_object()) continue;
        const auto id = json::optString(item, "id");
        const auto kind = id ? mailFolderIdByName(*id) : std::nullopt;
        // Unknown folders are skipped, not refused: "inbox" without "unseen" gives a count of 0,
        // while an id such as "drafts" adds nothing.
        if (!kind) continue;
        out.push_back(MailFolder{*kind, json::optTruncatedInt(item, "unseen").value_or(0)});
    }
    co_return out;
}

}  // namespace kesto

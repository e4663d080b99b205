/*
 * Reads the JSON answers of the mail calls into records and sorts the errors of those calls for
 * display. Readers of whole answers check the outer shape and pass nested values to the smaller
 * readers; a full message is a summary plus further fields of the same object. Missing optional
 * fields get defaults, whereas a wrong outer shape or a missing uid throws. The folder names serve
 * both directions: they are written into requests and matched against the ids the server sends.
 */
#include "mail/data/mail_records.h"

#include "calendar/kst_time.h"
#include "core/api_error.h"
#include "core/helpers.h"
#include "mail/html/html_render_tree.h"

namespace kesto {

namespace {

std::int64_t truncatedOr(const Json& json, const char* key, std::int64_t fallback) {
    return json::optTruncatedInt(json, key).value_or(fallback);
}

std::vector<MailAddress> readAddressList(const Json& json, const char* key) {
    return readJsonList<MailAddress>(json::field(json, key), &readMailAddress);
}

}  // namespace

// These are the names on the wire, used in message paths and in the folder query; changing one
// also changes what mailFolderIdByName accepts.
QString mailFolderKindName(MailFolderKind kind) {
    switch (kind) {
    case MailFolderKind::inbox: return QStringLiteral("inbox");
    case MailFolderKind::sent: return QStringLiteral("sent");
    case MailFolderKind::flagged: return QStringLiteral("flagged");
    case MailFolderKind::trash: return QStringLiteral("trash");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new kind is not handled.
    return {};
}

QString mailFolderLabel(MailFolderKind kind) {
    switch (kind) {
    case MailFolderKind::inbox: return QStringLiteral("받은메일");
    case MailFolderKind::sent: return QStringLiteral("보낸메일");
    case MailFolderKind::flagged: return QStringLiteral("중요");
    case MailFolderKind::trash: return QStringLiteral("휴지통");
    }
    return {};
}

std::optional<MailFolderKind> mailFolderIdByName(const QString& text) {
    // A new kind must be added to this list by hand, or readMailFolders silently drops its folder.
    // The match is exact: "Inbox" finds nothing.
    for (MailFolderKind k : {MailFolderKind::inbox, MailFolderKind::sent, MailFolderKind::flagged, MailFolderKind::trash})
        if (mailFolderKindName(k) == text) return k;
    return std::nullopt;
}

MailAddress readMailAddress(const Json& json) {
    json::requireObject(json, "mail address");
    return {json::optString(json, "name").value_or(QString()), json::optString(json, "address").value_or(QString())};
}

MailSummary readMailSummary(const Json& json) {
    json::requireObject(json, "mail summary");
    MailSummary s;
    const std::optional<std::int64_t> uid = json::optTruncatedInt(json, "uid");
    // The uid has no usable default: the paths for opening, flagging and deleting a message are
    // built from it.
    if (!uid) throw FormatError("mail summary: uid is required");
    s.uid = *uid;
    s.subject = json::optString(json, "subject").value_or(QString());
    // Only an object is a sender; any other value leaves the mail without one.
    if (const Json* from = json::field(json, "from"); from && from->is_object()) s.from = readMailAddress(*from);
    s.to = readAddressList(json, "to");
    // Only a text is a date, and one that does not parse is no date, never a failure.
    if (const Json* date = json::field(json, "date"); date && date->is_string())
        s.date = parseKstInstant(json::qstr(date->get_ref<const std::string&>()));
    // Without the field a mail counts as read, so it is not shown as new by mistake.
    s.seen = json::optBool(json, "seen").value_or(true);
    s.flagged = json::optBool(json, "flagged").value_or(false);
    s.hasAttachments = json::optBool(json, "hasAttachments").value_or(false);
    json::optNumber(json, "size");  // read for its type, not shown
    return s;
}

MailListPage readMailListPage(const Json& json) {
    json::requireObject(json, "mail list page");
    MailListPage page;
    page.items = readJsonList<MailSummary>(json::field(json, "items"), &readMailSummary);
    // A missing field makes this the last page.
    page.hasMore = json::optBool(json, "hasMore").value_or(false);
    json::optNumber(json, "total");  // the client shows no total
    return page;
}

MailAttachment readMailAttachment(const Json& json) {
    json::requireObject(json, "mail attachment");
    MailAttachment a;
    a.partId = json::optString(json, "partId").value_or(QString());
    a.name = json::optString(json, "name").value_or(QStringLiteral("파일"));
    a.size = truncatedOr(json, "size", 0);
    a.isInline = json::optBool(json, "inline").value_or(false);
    // The result is dropped; as with the summary's size, the call only looks at the field's type.
    json::optString(json, "mime");
    return a;
}

MailMessage readMailMessage(const Json& json) {
    MailMessage m;
    // Must stay first: it also checks that the value is an object, which this function does not do
    // itself before reading the other fields.
    m.summary = readMailSummary(json);
    m.cc = readAddressList(json, "cc");
    m.html = json::optString(json, "html").value_or(QString());
    m.text = json::optString(json, "text").value_or(QString());
    m.attachments = readJsonList<MailAttachment>(json::field(json, "attachments"), &readMailAttachment);
    m.messageId = json::optString(json, "messageId");
    return m;
}

// Blank text counts as none: a text of two spaces beside a filled html yields the text taken from
// the html. A text that is chosen comes back untrimmed.
QString MailMessage::plainText() const {
    if (!text.trimmed().isEmpty()) return text;
    if (!html.trimmed().isEmpty()) return htmlBodyText(html);
    return {};
}

MailAccount readMailAccount(const Json& json) {
    json::requireObject(json, "mail account");
    MailAccount out;
    out.address = json::optString(json, "address");
    if (out.address && out.address->trimmed().isEmpty()) out.address.reset();  // a blank address links nothing
    // Read independently of the address, so it can be true while the address is empty; callers
    // have to look at both.
    out.verified = json::optBool(json, "verified").value_or(false);
    return out;
}

std::vector<MailFolder> readMailFolders(const Json& json) {
    if (!json.is_array()) throw FormatError("mail folders are not a list");
    std::vector<MailFolder> out;
    for (const Json& item : json) {
        json::requireObject(item, "mail folder");
        const auto id = json::optString(item, "id");
        json::optString(item, "name");  // the label shown is always the kind's
        const std::int64_t unseen = truncatedOr(item, "unseen", 0);
        const auto kind = id ? mailFolderIdByName(*id) : std::nullopt;
        // An unknown id is skipped, not an error: inbox, drafts, trash gives inbox and trash. An
        // entry that is not an object has already thrown above.
        if (kind) out.push_back(MailFolder{*kind, unseen});
    }
    return out;
}

// More lenient than the folder reader: only an answer that is not a list throws, while an entry
// that is no object or has no usable email is passed over.
std::vector<RecipientSuggestion> readRecipientSuggestions(const Json& json) {
    if (!json.is_array()) throw FormatError("people are not a list");
    std::vector<RecipientSuggestion> out;
    for (const Json& item : json) {
        if (!item.is_object()) continue;
        const Json* email = json::field(item, "email");
        if (!email || !email->is_string() || email->get_ref<const std::string&>().empty()) continue;
        RecipientSuggestion s;
        s.email = json::qstr(email->get_ref<const std::string&>());
        const Json* name = json::field(item, "name");
        // The email stands in when the name is missing or not a text; a name that is an empty text
        // is kept empty.
        s.name = name && name->is_string() ? json::qstr(name->get_ref<const std::string&>()) : s.email;
        if (const Json* dept = json::field(item, "departmentName"); dept && dept->is_string())
            s.departmentName = json::qstr(dept->get_ref<const std::string&>());
        out.push_back(std::move(s));
    }
    return out;
}

namespace {
// Rethrowing is the only way to look inside an exception_ptr. The error is copied into the
// caller's holder because the caught reference ends with the handler; the returned pointer is
// valid only as long as that holder. Null means no error or one of another type.
const ApiError* apiErrorOf(std::exception_ptr error, std::optional<ApiError>& holder) {
    if (!error) return nullptr;
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        holder = e;
        return &*holder;
    } catch (...) {
        return nullptr;
    }
}
}  // namespace

QString mailErrorText(std::exception_ptr error) {
    std::optional<ApiError> holder;
    const ApiError* e = apiErrorOf(error, holder);
    // No error, an error of another type and "mail_unavailable" share this text; any other
    // ApiError shows its own message. The null test must come first, as e is used right after it.
    if (!e || e->code() == QStringLiteral("mail_unavailable")) return QStringLiteral("메일 서버에 연결할 수 없습니다");
    return e->message();
}

// False for a null error or one that is not an ApiError, so it can be asked about any failure.
bool isMailAuthError(std::exception_ptr error) {
    std::optional<ApiError> holder;
    const ApiError* e = apiErrorOf(error, holder);
    return e && e->code() == QStringLiteral("mail_auth");
}

bool isMailAccountRequired(std::exception_ptr error) {
    std::optional<ApiError> holder;
    const ApiError* e = apiErrorOf(error, holder);
    // Compares the code and not the message, so it does not depend on the text shown to the user.
    return e && e->code() == QStringLiteral("mail_account_required");
}

}  // namespace kesto

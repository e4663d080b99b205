/*
 * Turns mail operations into HTTP calls on the shared ApiClient and hands the JSON answers to the
 * readers of mail_records. Each coroutine that makes a request first copies client_ into a local
 * and touches no member after that, so a suspended call keeps the client alive even when the
 * MailApi is gone. Parameters are taken by value for the same reason. Nothing is caught here: a
 * failure of the request or of a reader reaches whoever awaits the task.
 */
#include "mail/data/mail_api.h"

#include "core/api_client.h"
#include "core/api_error.h"
#include "core/helpers.h"
#include "session/server_address.h"

namespace kesto {

namespace {

const QString kMessagesPath = QStringLiteral("/api/mail/messages");
const QString kAccountPath = QStringLiteral("/api/me/mail-account");

// Starts from an explicit array because a default Json is null: an empty list must go out as []
// and not as null.
Json textList(const QStringList& list) {
    Json out = Json::array();
    for (const QString& s : list) out.push_back(json::sstr(s));
    return out;
}

}  // namespace

// Reading, flagging and deleting all build their path here, so they name the same message: inbox
// with uid 42 ends in "/inbox/42".
QString mailMessagePath(MailFolderKind folder, std::int64_t uid) {
    return kMessagesPath + QLatin1Char('/') + mailFolderKindName(folder) + QLatin1Char('/') + QString::number(uid);
}

QCoro::Task<MailAccount> MailApi::account() {
    auto client = client_;
    std::function<MailAccount(Json)> read = [](Json answer) { return readMailAccount(answer); };
    ApiQuery none;
    co_return co_await client->getAs<MailAccount>(kAccountPath, std::move(none), std::move(read));
}

QCoro::Task<MailAccount> MailApi::linkAccount(QString address, QString password) {
    auto client = client_;
    Json fields = Json::object();
    fields["address"] = json::sstr(address);
    fields["password"] = json::sstr(password);
    std::optional<Json> body = std::move(fields);
    // put hands back the raw answer, so the reader runs here after the await; the answer has the
    // same form as the one account() reads.
    const Json answer = co_await client->put(kAccountPath, std::move(body));
    co_return readMailAccount(answer);
}

QCoro::Task<void> MailApi::disconnectAccount() {
    auto client = client_;
    co_await client->del(kAccountPath);
}

QCoro::Task<std::vector<MailFolder>> MailApi::folders() {
    auto client = client_;
    std::function<std::vector<MailFolder>(Json)> read = [](Json answer) { return readMailFolders(answer); };
    ApiQuery none;
    co_return co_await client->getAs<std::vector<MailFolder>>(QStringLiteral("/api/mail/folders"), std::move(none), std::move(read));
}

QCoro::Task<MailListPage> MailApi::messages(MailFolderKind folder, int page, QString query) {
    auto client = client_;
    ApiQuery q;
    q.emplace_back(QStringLiteral("folder"), mailFolderKindName(folder));
    q.emplace_back(QStringLiteral("page"), QString::number(page));
    // Only a truly empty query is left out; one of blanks is still sent, since nothing trims it
    // here.
    if (!query.isEmpty()) q.emplace_back(QStringLiteral("q"), query);
    std::function<MailListPage(Json)> read = [](Json answer) { return readMailListPage(answer); };
    co_return co_await client->getAs<MailListPage>(kMessagesPath, std::move(q), std::move(read));
}

QCoro::Task<MailMessage> MailApi::message(MailFolderKind folder, std::int64_t uid) {
    auto client = client_;
    std::function<MailMessage(Json)> read = [](Json answer) { return readMailMessage(answer); };
    ApiQuery none;
    co_return co_await client->getAs<MailMessage>(mailMessagePath(folder, uid), std::move(none), std::move(read));
}

// An absent flag means "leave as it is", while false clears it: seen = true without flagged sends
// only "seen". With neither given the request still goes out, with an empty object.
QCoro::Task<void> MailApi::setFlags(MailFolderKind folder, std::int64_t uid, std::optional<bool> seen,
                                    std::optional<bool> flagged) {
    auto client = client_;
    Json body = Json::object();
    if (seen) body["seen"] = *seen;
    if (flagged) body["flagged"] = *flagged;
    co_await client->patch(mailMessagePath(folder, uid), std::move(body));
}

QCoro::Task<void> MailApi::moveToTrash(MailFolderKind folder, std::int64_t uid) {
    auto client = client_;
    co_await client->del(mailMessagePath(folder, uid));
}

QCoro::Task<void> MailApi::attachmentLink(MailFolderKind, std::int64_t, MailAttachment) {
    // The browser download facility exists only in a web build.
    throw UnsupportedOperationError(QStringLiteral("브라우저에서만 받을 수 있습니다"));
    // Never reached, but it makes this function a coroutine: the throw above is then stored in the
    // task and surfaces when the caller awaits it, as with the other calls.
    co_return;
}

// Static and free of any request, so the body can be built and compared without a client. Empty
// lists stay in it as empty arrays; only inReplyTo can be missing, and a given but empty one is
// still written.
Json MailApi::sendBody(const QStringList& to, const QStringList& cc, const QString& subject, const QString& text,
                       const QStringList& attachments, const std::optional<QString>& inReplyTo) {
    Json body = Json::object();
    body["to"] = textList(to);
    body["cc"] = textList(cc);
    body["subject"] = json::sstr(subject);
    body["text"] = json::sstr(text);
    body["attachments"] = textList(attachments);
    if (inReplyTo) body["inReplyTo"] = json::sstr(*inReplyTo);
    return body;
}

QCoro::Task<void> MailApi::send(QStringList to, QStringList cc, QString subject, QString text, QStringList attachments,
                                std::optional<QString> inReplyTo) {
    auto client = client_;
    std::optional<Json> body = sendBody(to, cc, subject, text, attachments, inReplyTo);
    co_await client->post(QStringLiteral("/api/mail/send"), std::move(body));
}

QCoro::Task<std::vector<RecipientSuggestion>> MailApi::searchMailRecipients(QString query) {
    auto client = client_;
    ApiQuery q;
    // Unlike in messages(), an empty query is sent too.
    q.emplace_back(QStringLiteral("q"), query);
    std::function<std::vector<RecipientSuggestion>(Json)> read = [](Json answer) { return readRecipientSuggestions(answer); };
    co_return co_await client->getAs<std::vector<RecipientSuggestion>>(QStringLiteral("/api/users"), std::move(q), std::move(read));
}

}  // namespace kesto

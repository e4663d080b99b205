/*
 * Sends the approval requests through the API client and exposes their results as providers that
 * follow the chat session. A page or document provider gets the client from sessionClient, builds
 * a short-lived ApprovalsApi on it and awaits one call, whose reader turns the JSON into records.
 * Loads of the to-do box additionally report the listed ids to the pending approvals, which needs
 * a mark taken before the request starts.
 */
#include "approvals/approvals_api.h"

#include "approvals/pending_approvals.h"
#include "core/api_client.h"
#include "core/chat_records.h"
#include "link/chat_session.h"

namespace kesto {

namespace {

const QString kApprovalsPath = QStringLiteral("/api/approvals");

// The id is encoded by documentPath, so a slash in it cannot add a path segment; `action` is
// appended as it is and must be a plain word.
QString actionPath(const QString& id, const char* action) {
    return ApprovalsApi::documentPath(id) + QLatin1Char('/') + QLatin1String(action);
}

Json commentBody(const QString& comment) {
    Json body = Json::object();
    body["comment"] = json::sstr(comment);
    return body;
}

// The session's own client; nothing is sent without a session.
std::shared_ptr<ApiClient> sessionClient(Ref& ref) {
    // Watched and not just read: a provider that calls this is run again when the session changes,
    // and then gets the new session's client.
    const std::shared_ptr<ChatSession> session = ref.watch(chatSessionProvider);
    if (!session || !session->chatApi) throw StateError("approvals: no chat session");
    return session->chatApi->clientPtr();
}

}  // namespace

QString ApprovalsApi::documentPath(const QString& id) { return kApprovalsPath + QLatin1Char('/') + encodePathSegment(id); }

QCoro::Task<ListPage<ApprovalSummary>> ApprovalsApi::list(ApprovalBoxKind box, int page) {
    // The copy lives in the coroutine frame and keeps the client alive until the reply arrives,
    // even if this ApprovalsApi is destroyed meanwhile. The other calls do the same.
    auto client = client_;
    ApiQuery query{{QStringLiteral("box"), approvalBoxKindName(box)}, {QStringLiteral("page"), QString::number(page)}};
    std::function<ListPage<ApprovalSummary>(Json)> read = [](Json answer) { return readApprovalPage(answer); };
    co_return co_await client->getAs<ListPage<ApprovalSummary>>(kApprovalsPath, std::move(query), std::move(read));
}

QCoro::Task<ApprovalDocument> ApprovalsApi::document(QString id) {
    auto client = client_;
    std::function<ApprovalDocument(Json)> read = [](Json answer) { return ApprovalDocument::fromJson(answer); };
    ApiQuery none;
    co_return co_await client->getAs<ApprovalDocument>(documentPath(id), std::move(none), std::move(read));
}

QCoro::Task<void> ApprovalsApi::approve(QString id, std::optional<QString> comment) {
    auto client = client_;
    // " ok " is sent as "ok"; a comment of spaces counts as none, so `body` stays empty.
    const QString trimmed = comment ? comment->trimmed() : QString();
    std::optional<Json> body;
    if (!trimmed.isEmpty()) body = commentBody(trimmed);
    co_await client->post(actionPath(id, "approve"), std::move(body));
}

QCoro::Task<void> ApprovalsApi::reject(QString id, QString reason) {
    auto client = client_;
    // Unlike in approve, the reason is neither trimmed nor dropped when empty.
    Json body = commentBody(reason);
    co_await client->post(actionPath(id, "reject"), std::move(body));
}

QCoro::Task<QUrl> ApprovalsApi::draftUrl() {
    auto client = client_;
    const Json reply = co_await client->get(kApprovalsPath + QStringLiteral("/draft-url"));
    co_return checkDraftUrl(reply);
}

const AsyncProviderFamily<ListPage<ApprovalSummary>, ApprovalPageKey> approvalPageProvider{
    "approvalPageProvider",
    [](Ref& ref, ApprovalPageKey key) -> QCoro::Task<ListPage<ApprovalSummary>> {
        ApprovalsApi api(sessionClient(ref));
        if (key.box != ApprovalBoxKind::todo) co_return co_await api.list(key.box, key.page);
        // The to-do pages tell the pending approvals what a load begun now lists, so an approved
        // document stops being hidden once the server no longer lists it.
        PendingApprovalsNotifier& pending = ref.read(pendingApprovalsProvider.notifier());
        // The notifier may be gone when the reply arrives, so after the wait it is reached through
        // this weak pointer and not through the reference.
        std::weak_ptr<PendingApprovalsNotifier> weak = pending.weak_from_this();
        // Must be taken before the request: an approval made while the page is loading can then be
        // told from one made earlier, which the reply could already reflect.
        const std::uint64_t mark = pending.todoLoadMark();
        LifeGuard guard = ref.guard();
        ListPage<ApprovalSummary> page = co_await api.list(key.box, key.page);
        std::set<QString> ids;
        for (const ApprovalSummary& s : page.items) ids.insert(s.id);
        // A load whose provider run has ended reports nothing, so a reply for a former session
        // does not change the pending approvals. The page itself is still returned.
        if (auto p = weak.lock(); p && guard.alive()) p->todoPageLoaded(key.page, mark, std::move(ids));
        co_return page;
    },
    [](const ApprovalPageKey& key) { return approvalBoxKindName(key.box).toStdString() + ":" + std::to_string(key.page); }};

const AsyncProviderFamily<ApprovalDocument, QString> approvalDocumentProvider{
    "approvalDocumentProvider",
    [](Ref& ref, QString id) -> QCoro::Task<ApprovalDocument> {
        ApprovalsApi api(sessionClient(ref));
        co_return co_await api.document(std::move(id));
    },
    [](const QString& id) { return id.toStdString(); }};

namespace {
// A function, so that the disposal setting is applied before the holder becomes the constant
// below. An address no view uses is dropped and asked for again next time.
AsyncProvider<QUrl> makeDraftUrlProvider() {
    AsyncProvider<QUrl> holder{"draftUrlProvider", [](Ref& ref) -> QCoro::Task<QUrl> {
        ApprovalsApi api(sessionClient(ref));
        co_return co_await api.draftUrl();
    }};
    holder.setDisposedWhenUnused(true);
    return holder;
}
}  // namespace

const AsyncProvider<QUrl> draftUrlProvider = makeDraftUrlProvider();

const NotifierProvider<ValueNotifier<ApprovalBoxKind>> selectedApprovalBoxProvider{
    "selectedApprovalBoxProvider", [](Ref& ref) {
        ref.watch(chatSessionProvider);
        return std::make_shared<ValueNotifier<ApprovalBoxKind>>(ApprovalBoxKind::todo);
    }};

}  // namespace kesto

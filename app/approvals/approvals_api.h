#pragma once

// The approval calls of the company server and the holders that load boxes, documents and the
// drafting address for the screens. Every holder follows the chat session: signing in or out
// loads it again for the new user, and each goes when no view watches it any more.

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <string>

#include "approvals/approval_records.h"
#include "core/async_value.h"

namespace kesto {

class ApiClient;

class ApprovalsApi {
public:
    explicit ApprovalsApi(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}

    // GET "/api/approvals" with `box` and `page` (from 1); the server decides the page size.
    QCoro::Task<ListPage<ApprovalSummary>> list(ApprovalBoxKind box, int page);
    // GET "/api/approvals/" and the id as one encoded path segment.
    QCoro::Task<ApprovalDocument> document(QString id);
    // POST ".../approve": the trimmed comment as {"comment"}, or no body when it is blank.
    QCoro::Task<void> approve(QString id, std::optional<QString> comment = std::nullopt);
    // POST ".../reject" with {"comment"}, always.
    QCoro::Task<void> reject(QString id, QString reason);
    // GET "/api/approvals/draft-url", checked by checkDraftUrl.
    QCoro::Task<QUrl> draftUrl();

    static QString documentPath(const QString& id);

private:
    std::shared_ptr<ApiClient> client_;
};

struct ApprovalPageKey {
    ApprovalBoxKind box = ApprovalBoxKind::todo;
    int page = 1;
    bool operator==(const ApprovalPageKey&) const = default;
};

extern const AsyncProviderFamily<ListPage<ApprovalSummary>, ApprovalPageKey> approvalPageProvider;
extern const AsyncProviderFamily<ApprovalDocument, QString> approvalDocumentProvider;
extern const AsyncProvider<QUrl> draftUrlProvider;

// The chosen box: `todo` at first and again after signing in or out; kept otherwise.
extern const NotifierProvider<ValueNotifier<ApprovalBoxKind>> selectedApprovalBoxProvider;

}  // namespace kesto

#include "approvals/approval_pages.h"

#include "ui/scaffolding.h"

namespace kesto {

namespace {
constexpr char32_t kBadgeCheck = 0xE241;
}  // namespace

ApprovalsPage::ApprovalsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("approvals-page"));
    fillWithChild(this, new EmptyPane(QStringLiteral("결재"), QStringLiteral("결재할 문서가 곧 여기에 보여요"), kBadgeCheck));
}

ApprovalDocumentPage::ApprovalDocumentPage(const QString& documentId, QWidget* parent) : QWidget(parent), documentId_(documentId) {
    setObjectName(QStringLiteral("approval-document-page"));
    fillWithChild(this, new EmptyPane(QStringLiteral("결재 문서"), documentId, kBadgeCheck));
}

}  // namespace kesto

#include "approvals/approval_pages.h"

#include <QVBoxLayout>

#include "ui/scaffolding.h"

namespace kesto {

namespace {
constexpr char32_t kBadgeCheck = 0xE241;

void fillWith(QWidget* page, QWidget* child) {
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(child);
}
}  // namespace

ApprovalsPage::ApprovalsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("approvals-page"));
    fillWith(this, new EmptyPane(QStringLiteral("결재"), QStringLiteral("결재할 문서가 곧 여기에 보여요"), kBadgeCheck));
}

ApprovalDocumentPage::ApprovalDocumentPage(const QString& documentId, QWidget* parent) : QWidget(parent), documentId_(documentId) {
    setObjectName(QStringLiteral("approval-document-page"));
    fillWith(this, new EmptyPane(QStringLiteral("결재 문서"), documentId, kBadgeCheck));
}

}  // namespace kesto

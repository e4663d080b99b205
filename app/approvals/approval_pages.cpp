#include "approvals/approval_pages.h"

#include "ui/scaffolding.h"
#include "ui/paint_utils.h"
#include "ui/surface_pages.h"

namespace kesto {

ApprovalBoxesPage::ApprovalBoxesPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("approvals-page"));
    fillWithChild(this, new EmptyPane(QStringLiteral("결재"), QStringLiteral("이 칸은 아직 준비 중이에요"), glyph::badgeCheck));
}

ApprovalDocumentPage::ApprovalDocumentPage(const QString& documentId, QWidget* parent) : QWidget(parent), documentId_(documentId) {
    setObjectName(QStringLiteral("approval-document-page"));
    fillWithChild(this, new EmptyPane(QStringLiteral("결재 문서"), documentId, glyph::badgeCheck));
}

QWidget* makeApprovalsPage() { return new PlaceholderScreen(QStringLiteral("approval-boxes"), QStringLiteral("결재")); }

QWidget* makeApprovalDocumentPage(const QString& id) { return new ApprovalDocumentPage(id); }

}  // namespace kesto

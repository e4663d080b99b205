#include "approvals/approval_pages.h"

#include "ui/scaffolding.h"
#include "ui/paint_utils.h"

namespace kesto {

namespace {
}  // namespace

ApprovalsPage::ApprovalsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("approvals-page"));
    fillWithChild(this, new EmptyPane(QStringLiteral("결재"), QStringLiteral("이 칸은 아직 준비 중이에요"), glyph::badgeCheck));
}

ApprovalDocumentPage::ApprovalDocumentPage(const QString& documentId, QWidget* parent) : QWidget(parent), documentId_(documentId) {
    setObjectName(QStringLiteral("approval-document-page"));
    fillWithChild(this, new EmptyPane(QStringLiteral("결재 문서"), documentId, glyph::badgeCheck));
}

}  // namespace kesto

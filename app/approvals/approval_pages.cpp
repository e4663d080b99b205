#include "approvals/approval_pages.h"

#include <QBoxLayout>

#include "approvals/approval_document_view.h"
#include "approvals/approvals_api.h"
#include "chat/route_wrappers.h"
#include "connections/sample_data_flags.h"
#include "core/bind.h"
#include "ui/content_header.h"
#include "ui/paint_utils.h"
#include "ui/scaffolding.h"
#include "ui/surface_pages.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

ApprovalBoxesPage::ApprovalBoxesPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("approvals-page"));
    fillWithChild(this, new EmptyPane(QStringLiteral("결재"), QStringLiteral("이 칸은 아직 준비 중이에요"), glyph::badgeCheck));
}

ApprovalDocumentPage::ApprovalDocumentPage(Container& container, const QString& documentId, QWidget* parent)
    : QWidget(parent), documentId_(documentId) {
    setObjectName(QStringLiteral("approval-document-page"));

    auto* phone = new QWidget;
    auto* col = new QVBoxLayout(phone);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 16, 4);
    bar->setSpacing(4);
    bar->addWidget(new BackButton);
    phoneTitle_ = new TextBlock(QString(), themeOf(phone).font(KitText::sheetTitle), &AppPalette::textPrimary);
    phoneTitle_->setObjectName(QStringLiteral("appr-page-title"));
    phoneTitle_->setMaximumLines(1);
    bar->addWidget(phoneTitle_, 1);
    col->addLayout(bar);
    phoneView_ = new ApprovalDocumentView(container, documentId, false);
    col->addWidget(withSourceBanner(container, ConnectedSystem::intranet, phoneView_), 1);
    bindView(this, container, selectedApprovalBoxProvider, [this](ApprovalBoxKind box) { phoneTitle_->setText(approvalBoxLabel(box)); });

    paneView_ = new ApprovalDocumentView(container, documentId, true);
    auto* pane = new HeaderedPane(new ContentHeader({QStringLiteral("결재"), nullptr, {}, {}, {}}), paneView_);

    // Both forms are kept; the comment follows from one to the other, so crossing the phone
    // width loses nothing typed.
    for (auto [from, to] : {std::pair{phoneView_, paneView_}, std::pair{paneView_, phoneView_}}) {
        ApprovalCommentField* source = from->commentField();
        ApprovalCommentField* target = to->commentField();
        connect(source, &QPlainTextEdit::textChanged, target, [source, target] {
            if (target->toPlainText() != source->toPlainText()) target->setPlainText(source->toPlainText());
        });
    }
    forms_ = new PhoneOrDesktop(phone, pane);
    fillWithChild(this, forms_);
}

QString ApprovalDocumentPage::phoneTitle() const { return phoneTitle_->text(); }

QWidget* makeApprovalsPage() {
    return new PhoneOrDesktop(new PlaceholderScreen(QStringLiteral("approval-boxes"), QStringLiteral("결재")),
                              new EmptyPane(QStringLiteral("결재"), QStringLiteral("결재 문서를 골라 주세요"), glyph::fileText));
}

QWidget* makeApprovalDocumentPage(Container& container, const QString& id) { return new ApprovalDocumentPage(container, id); }

}  // namespace kesto

#pragma once

// The approvals pages in their least form until the approval screens are built: the boxes page in
// its block form, the page of one document, and the section's route pages.

#include <QString>
#include <QWidget>

namespace kesto {

class ApprovalBoxesPage : public QWidget {
    Q_OBJECT
public:
    explicit ApprovalBoxesPage(QWidget* parent = nullptr);
};

class ApprovalDocumentPage : public QWidget {
    Q_OBJECT
public:
    explicit ApprovalDocumentPage(const QString& documentId, QWidget* parent = nullptr);
    QString documentId() const { return documentId_; }

private:
    QString documentId_;
};

// The pages of "/approvals" and "/approvals/<id>".
QWidget* makeApprovalsPage();
QWidget* makeApprovalDocumentPage(const QString& id);

}  // namespace kesto

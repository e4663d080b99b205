#pragma once

// The approvals pages in their least form until the approval screens are built: the list page in
// its block form and the page of one document.

#include <QString>
#include <QWidget>

namespace kesto {

class ApprovalsPage : public QWidget {
    Q_OBJECT
public:
    explicit ApprovalsPage(QWidget* parent = nullptr);
};

class ApprovalDocumentPage : public QWidget {
    Q_OBJECT
public:
    explicit ApprovalDocumentPage(const QString& documentId, QWidget* parent = nullptr);
    QString documentId() const { return documentId_; }

private:
    QString documentId_;
};

}  // namespace kesto

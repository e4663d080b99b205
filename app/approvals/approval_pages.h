#pragma once

// The approvals pages: the boxes page in its block form (still a stand-in), the page of
// "/approvals" (the empty detail pane beside the list; on phones the boxes stand-in) and the page
// of one document ("/approvals/<id>"), each in its phone and desktop form.

#include <QString>
#include <QWidget>

namespace kesto {

class ApprovalDocumentView;
class Container;
class PhoneOrDesktop;
class TextBlock;

class ApprovalBoxesPage : public QWidget {
    Q_OBJECT
public:
    explicit ApprovalBoxesPage(QWidget* parent = nullptr);
};

// Phone: the back button and the chosen box's label over the intranet banner and the document;
// desktop: the pane headed "결재" over the document.
class ApprovalDocumentPage : public QWidget {
    Q_OBJECT
public:
    ApprovalDocumentPage(Container& container, const QString& documentId, QWidget* parent = nullptr);
    QString documentId() const { return documentId_; }
    PhoneOrDesktop* forms() const { return forms_; }
    ApprovalDocumentView* phoneView() const { return phoneView_; }
    ApprovalDocumentView* paneView() const { return paneView_; }
    QString phoneTitle() const;

private:
    QString documentId_;
    PhoneOrDesktop* forms_;
    ApprovalDocumentView* phoneView_;
    ApprovalDocumentView* paneView_;
    TextBlock* phoneTitle_;
};

// The pages of "/approvals" and "/approvals/<id>".
QWidget* makeApprovalsPage();
QWidget* makeApprovalDocumentPage(Container& container, const QString& id);

}  // namespace kesto

#pragma once

// The approvals pages: the boxes page (list pane, workspace block and phone page), the page of
// "/approvals" (the empty detail pane beside the list; on phones the banner over the standalone
// boxes with the labelled drafting button) and the page of one document ("/approvals/<id>"),
// each in its phone and desktop form.

#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "approvals/approval_records.h"

namespace kesto {

class ApprovalDocumentView;
class ApprovalListView;
class Container;
class FilterChipBar;
class PhoneOrDesktop;
class TextBlock;

// The header "결재" with the drafting button and the four box tabs (the to-do one counted), over
// the list of the chosen box. Standalone fills a phone-width window (a tab change stays put);
// otherwise it is the list pane or a workspace block, where a tab change goes to "/approvals".
// None: standalone while the window is phone-wide (the frame's list pane serves both).
class ApprovalBoxesPage : public QWidget {
    Q_OBJECT
public:
    ApprovalBoxesPage(Container& container, std::optional<bool> standalone, QWidget* parent = nullptr);
    ApprovalListView* listView() const { return list_; }
    FilterChipBar* tabs() const { return tabs_; }
    std::int64_t todoCount() const { return todoCount_; }
    bool standalone() const;
    void choose(ApprovalBoxKind box);

private:
    void showBox(ApprovalBoxKind box);
    void recount();
    Container& container_;
    std::optional<bool> standalone_;
    FilterChipBar* tabs_;
    QWidget* body_;
    ApprovalListView* list_ = nullptr;
    std::optional<QString> openId_;
    std::int64_t todoCount_ = 0;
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
QWidget* makeApprovalsPage(Container& container);
QWidget* makeApprovalDocumentPage(Container& container, const QString& id);

}  // namespace kesto

#pragma once

// The paged list of one approval box: rows of the loaded pages (the just-approved row for a
// document in its undo window, committed ones left out of the to-do box), then the footer (more,
// retry or the small progress ring); the first page's error, loading and empty states in its place.

#include <QListView>
#include <QStyledItemDelegate>
#include <optional>
#include <vector>

#include "approvals/approval_records.h"
#include "approvals/approval_view_rules.h"
#include "core/bind.h"
#include "ui/keyed_list_model.h"

namespace kesto {

class Container;
class ProgressRing;

struct ApprovalListRow {
    enum class Kind { document, justApproved, more, retry, loading, end };
    Kind kind = Kind::document;
    ApprovalSummary summary;
    DocumentChip status;
    QString date;
    bool selected = false;
    bool operator==(const ApprovalListRow&) const = default;
};

class ApprovalListModel : public KeyedListModel<ApprovalListRow> {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1, KindRole };
    explicit ApprovalListModel(QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role) const override;
};

class ApprovalListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ApprovalListDelegate(bool phone, QObject* parent);
    void setPhone(bool phone) { phone_ = phone; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool phone_;
    // The two row heights for the theme they were measured in.
    mutable const void* measuredTheme_ = nullptr;
    mutable int documentHeight_ = 0, justApprovedHeight_ = 0;
};

// "/approvals" by a plain change of the window's router (closes a document open beside the list).
void goToApprovalsRoot(QWidget* context, Container& container);

class ApprovalListView : public QWidget {
    Q_OBJECT
public:
    ApprovalListView(Container& container, ApprovalBoxKind box, bool standalone, QWidget* parent = nullptr);
    ApprovalBoxKind box() const { return box_; }
    int pagesShown() const { return pagesShown_; }
    void setOpenId(std::optional<QString> id);
    // "error", "loading", "empty" or "list".
    QString shownState() const { return shownState_; }
    ApprovalListModel* model() const { return model_; }
    QListView* list() const { return list_; }
    // What a tap on the row does (tests call it too).
    void activate(int position);
    // A full turn of building the rows from the holders (the bench times it).
    void refresh();

private:
    void showState(const QString& state, QWidget* view);
    void followPage(int page);
    Container& container_;
    ApprovalBoxKind box_;
    bool standalone_;
    int pagesShown_ = 1;
    std::optional<QString> openId_;
    QString shownState_;
    QWidget* other_ = nullptr;
    QListView* list_;
    ApprovalListModel* model_;
    ApprovalListDelegate* delegate_;
    ProgressRing* footerRing_ = nullptr;
    // The shown pages tell one binding, so pages back in the same turn rebuild the rows once.
    Changes pagesChanged_;
    std::vector<Subscription> pageSubs_;
};

}  // namespace kesto

#pragma once

// What the document view's approve and reject buttons start: the confirmation sheets, the
// approval's undo window with its snack (the done card at the window's bottom) and the rejection.

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "approvals/approval_records.h"
#include "approvals/pending_approvals.h"

namespace kesto {

class ApprovalCommentField;
class ApprovalDocumentView;
class Container;
class TextBlock;

// The sheet's body of "appr-approve-sheet": the total, where it goes next and the quoted comment.
class ApproveSheet : public QWidget {
    Q_OBJECT
public:
    ApproveSheet(const QString& title, std::optional<std::int64_t> total, std::optional<QString> next, const QString& comment,
                 QWidget* parent = nullptr);
    QString bodyText() const;
};

// The sheet of "appr-reject-sheet": the reason field, prefilled, and its error row.
class RejectSheet : public QWidget {
    Q_OBJECT
public:
    RejectSheet(const QString& title, const QString& drafter, const QString& reason, QWidget* parent = nullptr);
    ApprovalCommentField* reasonField() const { return reason_; }
    bool errorShown() const;
    // "반려하기": closes with the trimmed reason, or shows the error row when it is blank.
    void confirm();

private:
    ApprovalCommentField* reason_;
    QWidget* error_;
    TextBlock* counter_;
};

// The answer of the approve sheet: true only for "승인하기".
QCoro::Task<bool> askApprove(QWidget* context, QString title, std::optional<std::int64_t> total, std::optional<QString> next,
                             QString comment);
// The trimmed reason, or none.
QCoro::Task<std::optional<QString>> askReject(QWidget* context, QString title, QString drafter, QString reason);

// Shows the undo snack of a scheduled approval in the view's snack scope (a new one closes the
// one shown, which sends its approval); gives the closer that the entry keeps.
std::function<void()> showUndoSnack(QWidget* context, Container& container, const QString& id, const ApprovalDocument& document,
                                    bool inPane, std::shared_ptr<ApprovalProgress> progress, bool keepUntilClosed);

// The flows the buttons start; each does nothing while the view is busy or its document reloads.
QCoro::Task<void> runApproveFlow(QPointer<ApprovalDocumentView> view, Container* container);
QCoro::Task<void> runRejectFlow(QPointer<ApprovalDocumentView> view, Container* container);

}  // namespace kesto

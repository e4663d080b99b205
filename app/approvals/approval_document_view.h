#pragma once

// The screen of one approval document ("appr-view"): loading, error and document states; the
// header with its status chip, the amount, line and waiting cards, the body with its attachments,
// the comment field and the action bar; and the layout of the approve and reject sheets.

#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "approvals/approval_records.h"
#include "approvals/approval_view_rules.h"
#include "core/async.h"
#include "ui/buttons.h"
#include "ui/kit_style.h"

namespace kesto {

class Container;
class DangerButton;
class IconMotionTriggerRegion;
class TabularLine;

// The comment of the approver: 2 to 5 lines, then it scrolls; at most 1000 characters.
class ApprovalCommentField : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kMaxCharacters = 1000;
    explicit ApprovalCommentField(QWidget* parent = nullptr);
    // As high as its text between these line counts (2 to 5 at first).
    void setLineRange(int fewest, int most);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void keepWithinLimit();
    int visibleLines() const;
    bool trimming_ = false;
    int fewestLines_ = 2;
    int mostLines_ = 5;
};

// The filled approve button: a check mark that moves on hover and press, and the label.
class ApproveButton : public HoverButton {
    Q_OBJECT
public:
    explicit ApproveButton(const QString& label, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void setActionable(bool actionable);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    ButtonLook look() const;
    QRectF labelRect(QString* shown) const;
    void placeIcon();
    QWidget* icon_;
    IconMotionTriggerRegion* motion_;
};

// "appr-action-bar": the reject and approve buttons, with the summary in wide panes.
class ApprovalActionBar : public QWidget {
    Q_OBJECT
public:
    ApprovalActionBar(bool inPane, std::optional<std::int64_t> total, std::optional<QString> nextApprover,
                      QWidget* parent = nullptr);
    // Disabled: the buttons do nothing.
    void setDisabled(bool disabled);
    ApproveButton* approveButton() const { return approve_; }
    DangerButton* rejectButton() const { return reject_; }
    QWidget* summary() const { return summary_; }
    ActionBarLayout currentLayout() const { return layout_; }

signals:
    void approveRequested();
    void rejectRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);
    bool inPane_;
    bool disabled_ = false;
    bool arranged_ = false;
    ActionBarLayout layout_;
    ApproveButton* approve_;
    DangerButton* reject_;
    QWidget* summary_;
};

// The cards of the document side by side (flex 11 : 10) or stacked, by the width they have.
class ApprovalCardArea : public QWidget {
    Q_OBJECT
public:
    ApprovalCardArea(QWidget* amount, QWidget* line, QWidget* waiting, bool inPane, int spacing, QWidget* parent = nullptr);
    CardAreaLayout currentLayout() const { return layout_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);
    QWidget* amount_;
    QWidget* line_;
    QWidget* waiting_;
    bool inPane_;
    int spacing_;
    bool arranged_ = false;
    CardAreaLayout layout_;
};

class ApprovalDocumentView : public QWidget {
    Q_OBJECT
public:
    ApprovalDocumentView(Container& container, QString documentId, bool inPane, QWidget* parent = nullptr);
    ~ApprovalDocumentView() override;
    QString documentId() const { return documentId_; }
    bool inPane() const { return inPane_; }

    // Set and cleared by the reject flow while its request runs.
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    // The buttons do nothing: the document reloads or a reject runs.
    bool isDisabled() const { return disabled_; }
    bool isCommentable() const { return commentable_; }
    // The document on screen (none while loading or failed).
    const std::optional<ApprovalDocument>& shownDocument() const { return shown_; }
    ApprovalCommentField* commentField() const { return comment_; }
    ApprovalActionBar* actionBar() const { return bar_; }

signals:
    // The user pressed approve or reject while the buttons could act.
    void approveRequested();
    void rejectRequested();

private:
    void refresh();
    void showDocument(const ApprovalDocument& document);
    void applyDisabled();
    void reload();
    void startFlow(bool approve);

    Container& container_;
    QString documentId_;
    bool inPane_;
    bool busy_ = false;
    bool reloading_ = false;
    bool disabled_ = false;
    bool commentable_ = false;
    QWidget* body_ = nullptr;
    QPointer<ApprovalCommentField> comment_;
    ApprovalActionBar* bar_ = nullptr;
    std::optional<ApprovalDocument> shown_;
    bool shownScheduled_ = false;
    QString shownState_;  // "document", "error" or "loading"
    std::unique_ptr<TaskScope> flows_;
};

// The approve and reject sheets: the title, the body views and the pair of buttons under them,
// lifted clear of the on-screen keyboard.
class ApprovalSheetLayout : public QWidget {
    Q_OBJECT
public:
    ApprovalSheetLayout(const QString& title, std::vector<QWidget*> body, std::function<void()> cancel, QWidget* confirm,
                        QWidget* parent = nullptr);
};

}  // namespace kesto

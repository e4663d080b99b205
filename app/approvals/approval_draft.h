#pragma once

// Drafting: the "기안" button, the choice between the intranet's own drafting page (opened in
// the browser) and the sample composer while the intranet is only a sample connection, and the
// sample composer itself (a form that checks its fields and then says nothing was sent).

#include <QAbstractButton>
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace kesto {

class Container;
class MorphButton;

enum class SampleDraftForm { cooperation, expense, purchase, leave };
QString sampleDraftFormName(SampleDraftForm form);  // "cooperation"
QString sampleDraftFormLabel(SampleDraftForm form);  // "업무 협조"
bool sampleDraftFormHasAmount(SampleDraftForm form);

// "appr-draft": a 40 × 40 icon button (tooltip "기안"), or labelled with the icon and "기안".
// While shown it keeps the draft address and the sample flags loaded.
class DraftButton : public QWidget {
    Q_OBJECT
public:
    DraftButton(Container& container, bool labelled, QWidget* parent = nullptr);
    QAbstractButton* button() const { return button_; }

private:
    QAbstractButton* button_;
};

// The press: the sample composer for a sample intranet (also when the flags fail to load... as
// a real one), else the draft address opened by the link opener, failures as snack messages.
QCoro::Task<void> startDraft(QPointer<QWidget> view, Container* container);

// "draft-sample-page".
class SampleDraftComposer : public QWidget {
    Q_OBJECT
public:
    SampleDraftComposer(bool inDialog, QWidget* parent = nullptr);
    SampleDraftForm kind() const { return kind_; }
    void choose(SampleDraftForm kind);
    // The checks, then the "draft-sample-done" dialog.
    void submit();

signals:
    void closeRequested();

private:
    bool check();
    SampleDraftForm kind_ = SampleDraftForm::cooperation;
    QWidget* amountSection_;
    QWidget* titleError_;
    QWidget* bodyError_;
    QLineEdit* title_;
    QLineEdit* amount_;
    QPlainTextEdit* body_;
};

// A 560 × 720 dialog from 600 wide, else the phone page "draft"; ends when it closes.
QCoro::Task<void> openSampleDraftComposer(QPointer<QWidget> context, Container* container);

}  // namespace kesto

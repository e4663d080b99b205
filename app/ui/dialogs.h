#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

#include "ui/buttons.h"

class QBoxLayout;

namespace kesto {

class TextBlock;

// The action of "취소"-like buttons: closes the nearest dialog of the widget with no result.
std::function<void()> closeDialogAction(QWidget* origin);

// The outlined button in the danger colour for a destructive action beside the pair.
class DangerButton : public AppButton {
    Q_OBJECT
public:
    DangerButton(const QString& label, std::function<void()> onPress, const QString& key = {}, QWidget* parent = nullptr);
};

// The action row at the foot of dialogs ("kesto-dialog-actions"): cancel, then the filled confirm
// button, 8 pixels apart at the end of the row, stacked when they do not fit side by side.
// Without a confirm handler the confirm button is disabled; without a cancel handler cancel
// closes the dialog with no result. The confirm button takes the first focus only when asked to,
// for an action that is not destructive and can run; otherwise cancel does, so Enter never
// confirms a destructive question.
class DialogActions : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString confirmLabel{};
        std::function<void()> onConfirm{};
        QString cancelLabel = QStringLiteral("취소");
        std::function<void()> onCancel{};
        bool cancelEnabled = true;
        bool destructive = false;  // confirm in the palette's danger colours
        bool confirmFirst = false;
        QString confirmKey{};
        QString cancelKey{};
        DangerButton* leading = nullptr;
    };
    explicit DialogActions(Options options, QWidget* parent = nullptr);

    AppButton* confirmButton() const { return confirm_; }
    AppButton* cancelButton() const { return cancel_; }
    DangerButton* leadingButton() const { return leading_; }
    // The button that takes the keyboard focus when the dialog opens.
    AppButton* initialFocus() const;
    bool isStacked() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    Options o_;
    AppButton* confirm_;
    AppButton* cancel_;
    DangerButton* leading_;
    QBoxLayout* pair_;
    bool focused_ = false;
};

// The kit's dialog: a raised card with corner radius 16 (outlined in the dark theme) with an
// optional 16 / 700 title, the body (14 px, line height 1.5) and one actions component, over a
// scrim that dims its parent window while it is open. Shown with open(); the actions' callbacks
// close it (or a caller awaits its finished signal), never exec().
class DialogFrame : public QDialog {
    Q_OBJECT
public:
    explicit DialogFrame(const QString& title = {}, QWidget* parent = nullptr);
    ~DialogFrame() override;

    // The body goes between the title and the actions.
    void setBody(QWidget* body);
    // The actions: usually a DialogActions, or a single button.
    void setActions(QWidget* actions);
    bool hasTitle() const { return title_ != nullptr; }
    // After the body changed its size while shown: the new size, centred on the owner again.
    void refit();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void centreOnOwner();
    bool recentre_ = false;
    bool placeAgain_ = false;
    TextBlock* title_ = nullptr;
    QWidget* bodyHost_;
    QWidget* actionsHost_;
    QPointer<QWidget> scrim_;
    QPointer<QWidget> returnFocus_;
};

}  // namespace kesto

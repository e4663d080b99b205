#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

namespace kesto {

class AppButton;
class TextBlock;

// The action of "취소"-like buttons: closes the nearest dialog of the widget with no result.
std::function<void()> closeDialogAction(QWidget* origin);

// The action row at the foot of dialogs ("kesto-dialog-actions"): cancel, then the filled confirm
// button, 8 pixels apart at the end of the row. Without a confirm handler the confirm button is
// disabled; without a cancel handler cancel closes the dialog with no result.
class DialogActions : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString confirmLabel;
        std::function<void()> onConfirm;
        QString cancelLabel = QStringLiteral("취소");
        std::function<void()> onCancel;
        bool cancelEnabled = true;
        bool danger = false;  // confirm in the palette's danger colours
    };
    explicit DialogActions(Options options, QWidget* parent = nullptr);

    AppButton* confirmButton() const { return confirm_; }
    AppButton* cancelButton() const { return cancel_; }

private:
    AppButton* confirm_;
    AppButton* cancel_;
};

// The application's dialog: a raised card with corner radius 16 (outlined in the dark theme), a
// 16 / 700 title and padding 24, over a scrim that dims its parent window while it is open.
class AppDialog : public QDialog {
    Q_OBJECT
public:
    AppDialog(const QString& title, QWidget* parent = nullptr);

    // The body goes between the title and the actions.
    void setBody(QWidget* body);
    void setActions(DialogActions* actions);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TextBlock* title_;
    QWidget* bodyHost_;
    QWidget* actionsHost_;
    QPointer<QWidget> scrim_;
};

}  // namespace kesto

#pragma once

// The PIN pad over the locked app: six dots, the number keys, "확인" and, where offered, the
// biometric unlock.

#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/state_container.h"

class QLabel;
class QAbstractButton;

namespace kesto {

class AppButton;

class PinEntryScreen : public QWidget {
    Q_OBJECT
public:
    explicit PinEntryScreen(Container& container, QWidget* parent = nullptr);

    const QString& digits() const { return digits_; }
    const std::optional<QString>& error() const { return error_; }
    bool busy() const { return busy_; }

    void pressDigit(int digit);
    void backspace();
    void submit();
    void unlockWithBiometrics();

signals:
    // A back gesture was refused: the screen cannot be popped.
    void backRefused();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    Container& container_;
    QString digits_;
    std::optional<QString> error_;
    bool busy_ = false;
    bool autoPromptDone_ = false;

    QWidget* dots_ = nullptr;
    QLabel* errorText_ = nullptr;
    std::vector<QAbstractButton*> keys_;
    QAbstractButton* backspace_ = nullptr;
    AppButton* ok_ = nullptr;
    AppButton* biometric_ = nullptr;
};

}  // namespace kesto

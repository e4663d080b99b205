#pragma once

// The password change form (the settings section and the first-login screen share it) and the
// first-login screen at "/change-password".

#include <QWidget>
#include <functional>

#include "core/state_container.h"

namespace kesto {

class AppButton;
class LoginErrorLine;
class PasswordChangeFormState;
class UnderlineTextField;

class PasswordChangeForm : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool wideLayout = false;
        bool autofocus = false;
        std::function<void()> onChanged;
    };
    PasswordChangeForm(Container& container, Options options, QWidget* parent = nullptr);
    PasswordChangeFormState& state() const { return *state_; }
    void submit();

private:
    void refresh();

    PasswordChangeFormState* state_;
    UnderlineTextField* current_;
    UnderlineTextField* next_;
    UnderlineTextField* repeat_;
    LoginErrorLine* mismatchLine_;
    LoginErrorLine* serverError_;
    AppButton* submit_;
};

// The page of "/change-password": the form in the sign-in card frame ("change-password-card").
QWidget* makeFirstLoginPasswordPage(Container& container);

}  // namespace kesto

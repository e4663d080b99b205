#pragma once

// The settings section of the mail account ("mail-account-section"): the link form (address and
// password) while no account is linked or the stored password was refused, the linked address
// with its unlink button, the account's loading and error states. The password lives only in its
// field and in the one PUT body; it is cleared once the link succeeded.

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/bind.h"
#include "mail/mail_state.h"

class QLineEdit;
class QVBoxLayout;
class QHBoxLayout;

namespace kesto {

class AppButton;
class ProgressRing;
class TextBlock;

class MailAccountSection : public QWidget {
    Q_OBJECT
public:
    explicit MailAccountSection(Container& container, QWidget* parent = nullptr);
    ~MailAccountSection() override;

    Container& container() const { return container_; }
    // None until the link form was first shown; then made once.
    QLineEdit* addressField() const { return address_; }
    QLineEdit* passwordField() const { return password_; }
    bool busy() const { return busy_; }
    const std::optional<QString>& errorText() const { return errorText_; }
    // "form", "linked", "loading" or "error".
    const QString& shownState() const { return shownState_; }
    AppButton* linkButton() const { return link_; }
    AppButton* unlinkButton() const { return unlink_; }

    // The state changes the two actions make; each rebuilds the section.
    void startRequest();
    void setErrorText(std::optional<QString> text);
    void endRequest();

private:
    void refresh();
    void revealLater();

    Container& container_;
    QLineEdit* address_ = nullptr;
    QLineEdit* password_;
    bool busy_ = false;
    std::optional<QString> errorText_;
    QString shownState_;
    QVBoxLayout* formColumn_;
    QWidget* form_;
    TextBlock* notice_;
    QHBoxLayout* formButtons_;
    AppButton* link_;
    ProgressRing* linkRing_;
    QWidget* linked_;
    TextBlock* linkedText_;
    QHBoxLayout* linkedButtons_;
    AppButton* unlink_;
    TextBlock* errorLine_;
    ProgressRing* loading_;
    QWidget* loadError_;
    TextBlock* loadErrorText_;
    bool revealQueued_ = false;
};

// Links the account with the typed address (trimmed) and password (as typed).
QCoro::Task<void> linkMailAccount(MailAccountSection* section);
// Asks first; unlinks, sets the rail's mail count to 0 and loads the mail again.
QCoro::Task<void> unlinkMailAccount(MailAccountSection* section);

}  // namespace kesto

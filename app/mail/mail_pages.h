#pragma once

// The mail pages the workspace's mail block hosts, in their least form until the mail screens
// are built: the mail page, the compose form and one message; and the question asked before an
// unsent mail is thrown away.

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

#include "core/state_container.h"
#include "mail/mail_compose_args.h"

namespace kesto {

class MailComposeRegistry;

// Folders and the message list, in the block form.
class MailPage : public QWidget {
    Q_OBJECT
public:
    explicit MailPage(QWidget* parent = nullptr);
};

// The compose form, starting from the arguments when given; it marks the shared compose state
// (mailComposeRegistryProvider) while it holds unsent content.
class MailComposePage : public QWidget {
    Q_OBJECT
public:
    explicit MailComposePage(std::optional<MailComposeArgs> args, QWidget* parent = nullptr);
    const std::optional<MailComposeArgs>& args() const { return args_; }

private:
    std::optional<MailComposeArgs> args_;
};

class MailMessagePage : public QWidget {
    Q_OBJECT
public:
    MailMessagePage(const QString& folder, const QString& messageId, QWidget* parent = nullptr);
    QString folder() const { return folder_; }
    QString messageId() const { return messageId_; }

private:
    QString folder_;
    QString messageId_;
};

// "쓰던 메일을 버릴까요?": true when "버리기" was chosen; "계속 쓰기" or a dismissed dialog keeps.
QCoro::Task<bool> confirmDiscardMail(QWidget* context);

}  // namespace kesto

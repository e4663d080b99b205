#pragma once

// The mail pages in their least form until the mail screens are built: the mail page of the
// workspace's mail block, the compose form and one message, and the section's route pages made
// of them.

#include <QString>
#include <QWidget>
#include <optional>

#include "mail/mail_compose_draft.h"

namespace kesto {

// Folders and the message list, in the block form.
class MailPage : public QWidget {
    Q_OBJECT
public:
    explicit MailPage(QWidget* parent = nullptr);
};

// The compose form, starting from the arguments when given; it marks the shared compose state
// (mailComposeRegistryProvider) while it holds unsent content.
class MailComposeView : public QWidget {
    Q_OBJECT
public:
    explicit MailComposeView(std::optional<MailComposeDraft> args, QWidget* parent = nullptr);
    const std::optional<MailComposeDraft>& args() const { return args_; }

private:
    std::optional<MailComposeDraft> args_;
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

// The pages of "/mail", "/mail/compose" (with the compose arguments the navigation brought, if
// any) and "/mail/<folder>/<uid>".
QWidget* makeMailSectionPage();
QWidget* mailComposePage(const std::optional<MailComposeDraft>& args);
QWidget* makeMailMessagePage(const QString& folder, const QString& uid);

}  // namespace kesto

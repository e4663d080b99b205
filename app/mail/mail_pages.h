#pragma once

// The mail pages in their least form until the mail screens are built: the mail page of the
// workspace's mail block, the compose form and one message, and the section's route pages made
// of them.

#include <QString>
#include <QWidget>
#include <optional>

#include "core/state_container.h"
#include "mail/mail_compose_draft.h"
#include "mail/mail_compose_view.h"

namespace kesto {

// Folders and the message list, in the block form.
class MailPage : public QWidget {
    Q_OBJECT
public:
    explicit MailPage(QWidget* parent = nullptr);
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
// A fresh form for each draft object it is given.
QWidget* mailComposePage(Container& container, const std::optional<MailComposeDraft>& draft);
QWidget* makeMailMessagePage(const QString& folder, const QString& uid);

}  // namespace kesto

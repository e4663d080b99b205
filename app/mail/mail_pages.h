#pragma once

// The route pages of the mail section: "/mail" (the phone's list page, or the empty pane beside
// the frame's list), "/mail/compose" and "/mail/<folder>/<uid>". Each shows its content alone in
// the frame's body, and on a phone-wide window under a back button, its title and the mail
// source banner.

#include <QString>
#include <QWidget>
#include <optional>

#include "core/state_container.h"
#include "mail/mail_compose_draft.h"
#include "mail/mail_compose_view.h"

class QLabel;

namespace kesto {

class MailReader;
class WindowSizeWatch;

// A route page's two forms around one content (never two: a reader marks its message once).
class MailRoutePage : public QWidget {
    Q_OBJECT
public:
    MailRoutePage(Container& container, const QString& title, QWidget* content, QWidget* parent = nullptr);
    QWidget* content() const { return content_; }
    bool showsPhone() const { return phone_; }

private:
    void setPhone(bool phone);
    QWidget* bar_;
    QWidget* banner_;
    QWidget* content_;
    WindowSizeWatch* watch_;
    bool phone_ = false;
};

// "/mail" on a phone-wide window: the back button and "메일" over the banner and the list, with
// the floating "메일 쓰기" (the frame's top bar stands above it).
class MailPhonePage : public MailRoutePage {
    Q_OBJECT
public:
    MailPhonePage(Container& container, QWidget* body, QWidget* floatingButton, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* floating_;
};

// The page of one message: the reader for a folder member and a uid of 1 or more, else
// "메일을 찾을 수 없습니다".
class MailMessageRoutePage : public MailRoutePage {
    Q_OBJECT
public:
    MailMessageRoutePage(Container& container, const QString& folder, const QString& uid, QWidget* parent = nullptr);
    QString folder() const { return folder_; }
    QString messageId() const { return messageId_; }
    // None for a location that names no message.
    MailReader* reader() const { return reader_; }

private:
    QString folder_;
    QString messageId_;
    MailReader* reader_ = nullptr;
};

QWidget* mailSectionPage(Container& container);
// A fresh form for each draft object it is given.
QWidget* mailComposePage(Container& container, const std::optional<MailComposeDraft>& draft);
QWidget* mailMessagePage(Container& container, const QString& folder, const QString& uid);

}  // namespace kesto

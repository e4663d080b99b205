#pragma once

// One message of one folder: the header bar of wide windows (answer, star, the menu with the
// move to the trash), the message with its HTML or plain body and its attachment cards, the seen
// mark asked once, and its loading and error states.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/async.h"
#include "core/bind.h"
#include "files/file_row.h"
#include "mail/mail_rules.h"
#include "mail/mail_state.h"

class QVBoxLayout;

namespace kesto {

class AppButton;
class ContentHeader;
class MailReader;

// "mail:inbox/12/2": the download tracker's key of an attachment.
QString mailDownloadKey(MailFolderKind folder, std::int64_t uid, const QString& partId);
// The download of one attachment: streamed from its server path into the download folder (a
// new file with a safe name, marked as from the internet); `view` gets the saved and error snacks.
FileRowItem mailAttachmentDownload(Container& container, QWidget* view, MailFolderKind folder, std::int64_t uid,
                                   const MailAttachment& attachment);

// The cards of the attachments that are not pictures of the body ("mail-file-<part>").
class MailAttachmentList : public QWidget {
    Q_OBJECT
public:
    MailAttachmentList(Container& container, MailFolderKind folder, std::int64_t uid, std::vector<MailAttachment> attachments,
                       QWidget* parent = nullptr);
};

// The scrolling message: subject, sender, recipients, date, the phone's buttons, the body and
// the attachments, at most 720 wide.
class MailMessageView : public QWidget {
    Q_OBJECT
public:
    MailMessageView(Container& container, MailReader& reader, const MailMessage& message, bool phone, QWidget* parent = nullptr);
    // The phone buttons follow the reader's star and busy flag.
    void follow(bool starred, bool busy);
    QWidget* body() const { return body_; }

private:
    QWidget* body_ = nullptr;
    std::vector<AppButton*> actions_;
    AppButton* star_ = nullptr;
};

class MailReader : public QWidget {
    Q_OBJECT
public:
    MailReader(Container& container, MailFolderKind folder, std::int64_t uid, QWidget* parent = nullptr);
    ~MailReader() override;

    MailFolderKind folder() const { return folder_; }
    std::int64_t uid() const { return uid_; }
    bool seenRequested() const { return seenRequested_; }
    std::optional<bool> flagOverride() const { return flagOverride_; }
    bool busy() const { return busy_; }
    // The starred value shown: the override after a change, else the message's.
    bool starred() const;
    // "loading", "error" or "message".
    const QString& shownState() const { return shownState_; }
    ContentHeader* actionBar() const { return actionBar_; }
    MailMessageView* messageView() const { return messageView_; }
    const MailMessage* message() const { return shown_ ? &*shown_ : nullptr; }

    QCoro::Task<void> markSeen();
    QCoro::Task<void> toggleFlag(bool starredShown);
    QCoro::Task<void> moveToTrash();
    void openCompose(MailComposeMode mode);

private:
    // One action at a time: the server call, then `done` while the reader and the container live;
    // a server refusal is shown, anything else passes on once busy is cleared.
    QCoro::Task<void> runAction(std::function<QCoro::Task<void>(MailApi&)> call, std::function<void()> done);
    void refresh();
    void rebuildActionBar();
    void setPhone(bool phone);
    void showContent(const QString& state, QWidget* content);

    Container& container_;
    MailFolderKind folder_;
    std::int64_t uid_;
    bool seenRequested_ = false;
    std::optional<bool> flagOverride_;
    bool busy_ = false;
    bool phone_ = false;
    QString shownState_;
    std::optional<MailMessage> shown_;
    std::optional<std::pair<bool, bool>> barFor_;  // (starred, busy) the bar was built for
    bool barHadMessage_ = false;
    QVBoxLayout* column_;
    ContentHeader* actionBar_ = nullptr;
    QWidget* content_ = nullptr;
    MailMessageView* messageView_ = nullptr;
    Changes changes_;
    TaskScope scope_;
};

}  // namespace kesto

#pragma once

// The state of one open compose form: its recipients, texts and attachments, the checks and the
// request that send it, the attachments' picking and chunked uploads, and its unsent-content test,
// which the frame reads through the compose registry.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "core/async.h"
#include "core/bind.h"
#include "core/mail_compose_registry.h"
#include "core/state_container.h"
#include "link/upload_api.h"
#include "mail/mail_compose_draft.h"

namespace kesto {

inline constexpr int kMaxMailAttachments = 20;
inline constexpr std::int64_t kMaxMailBytes = 26214400;  // 25 MiB, one file and the whole mail
inline constexpr qsizetype kMaxMailBodyUnits = 1048576;
inline constexpr int kMaxMailRecipients = 50;            // in `to` and in `cc`, each

struct ComposeAttachment {
    QString name;
    std::int64_t size = 0;
    double progress = 0;
    std::optional<QString> fileId;  // set: done
    std::optional<QString> error;   // set: failed
    bool removed = false;
    bool uploading() const { return !fileId && !error; }
};

class MailComposeState : public MailComposeForm {
public:
    MailComposeState(Container& container, std::optional<MailComposeDraft> draft);
    ~MailComposeState() override;

    QStringList toRecipients;
    QStringList ccRecipients;
    QString toInput;
    QString ccInput;
    QString subject;
    QString body;
    std::vector<std::shared_ptr<ComposeAttachment>> attachments;
    bool sending = false;
    bool sent = false;

    const std::optional<MailComposeDraft>& draft() const { return draft_; }
    // Trimmed; empty gives true and adds nothing, an invalid address false, one already in either
    // list (any case) true without adding.
    bool addRecipient(QStringList& list, const QString& text);
    bool isRecipientTaken(const QString& text) const;
    bool isDirty() const override;
    std::int64_t attachmentBytes() const;

    // "보내기": the checks in order, then the request. `view` shows the snacks; when it is gone
    // before the answer, a failure shows on its window instead.
    QCoro::Task<void> send(QWidget* view);
    // "첨부": the files of pickFilesProvider, each checked and uploaded without waiting.
    QCoro::Task<void> pickAttachments(QWidget* view);
    // Takes the file as an attachment after the checks; false with the snack shown otherwise.
    QCoro::Task<void> addAttachmentFiles(QWidget* view, std::vector<PickedFile> files);
    void removeAttachment(const ComposeAttachment* attachment);

    // Every change the form shows.
    Changes changes;

private:
    QCoro::Task<void> uploadAttachment(std::shared_ptr<ComposeAttachment> attachment, PickedFile file);
    Container& container_;
    std::optional<MailComposeDraft> draft_;
    std::shared_ptr<MailComposeRegistry> registry_;
    TaskScope scope_;  // its guard tells the page is still there
};

// "메일 첨부는 모두 합쳐 25MB까지 보낼 수 있습니다" with "확인"; ends when it is closed.
QCoro::Task<void> showAttachmentSizeDialog(QWidget* context);

}  // namespace kesto

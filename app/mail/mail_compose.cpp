/*
 * Carries the data of a compose form to the server: recipients are checked as they are added,
 * files start uploading as soon as they are attached, and send() runs its checks in order before
 * it makes one request. The coroutines can outlive the form, so they take a guard or a weak
 * pointer before waiting and test it afterwards. The attachment list and the running upload share
 * one object per file, whose removed flag stops the upload. Whoever shows the state is told to
 * redraw through changes.notify().
 */
#include "mail/mail_compose.h"

#include <QFileInfo>
#include <QHBoxLayout>

#include "core/api_client.h"
#include "core/api_error.h"
#include "core/chat_records.h"
#include "core/log.h"
#include "core/section_events.h"
#include "files/pickers.h"
#include "link/chat_session.h"
#include "link/upload_manager.h"
#include "mail/data/mail_api.h"
#include "mail/mail_rules.h"
#include "mail/mail_state.h"
#include "ui/buttons.h"
#include "ui/dialogs.h"
#include "ui/panes.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/toast.h"

namespace kesto {

namespace {

const QString kInvalidAddress = QStringLiteral("올바른 메일 주소가 아닙니다");

void snack(QWidget* view, const QString& text) { showSnackMessage(view, text, std::nullopt); }

// The least height of dialog buttons: 44 on phone-width windows, else 40.
int dialogButtonHeight(const QWidget* context) { return context && isPhoneWidth(context) ? 44 : 40; }

}  // namespace

MailComposeState::MailComposeState(Container& container, std::optional<MailComposeDraft> draft)
    : container_(container), draft_(std::move(draft)), registry_(container.read(mailComposeRegistryProvider)) {
    // The texts are copied into the editable fields, while draft_ stays as it came: send() still
    // takes inReplyTo from it.
    if (draft_) {
        toRecipients = draft_->to;
        ccRecipients = draft_->cc;
        subject = draft_->subject;
        body = draft_->body;
    }
    registry_->current = this;  // the newest form wins
}

MailComposeState::~MailComposeState() {
    // Cleared only while it still points here. If a second form opened before this one went,
    // clearing it would hide the newer form's unsent content from the registry's readers.
    if (registry_->current == this) registry_->current = nullptr;
    // Uploads of a left form stop at their next chunk.
    for (const auto& a : attachments) a->removed = true;
}

bool MailComposeState::isRecipientTaken(const QString& text) const {
    for (const QStringList* list : {&toRecipients, &ccRecipients})
        for (const QString& r : *list)
            if (r.compare(text, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool MailComposeState::addRecipient(QStringList& list, const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return true;
    if (!isValidMailAddress(t)) return false;
    // A duplicate counts as success, so callers clear the typed text instead of showing an error.
    if (isRecipientTaken(t)) return true;
    list << t;
    changes.notify();
    return true;
}

bool MailComposeState::isDirty() const {
    // A sent form still holds its texts, so without this line leaving it would look like throwing
    // a mail away.
    if (sent) return false;
    if (!toRecipients.isEmpty() || !ccRecipients.isEmpty() || !attachments.empty()) return true;
    // Text typed but not yet turned into a chip counts too; blanks alone do not. A form filled
    // from a draft is dirty from the start.
    for (const QString* s : {&toInput, &ccInput, &subject, &body})
        if (!s->trimmed().isEmpty()) return true;
    return false;
}

std::int64_t MailComposeState::attachmentBytes() const {
    std::int64_t sum = 0;
    for (const auto& a : attachments) sum += a->size;
    return sum;
}

QCoro::Task<void> MailComposeState::send(QWidget* view) {
    if (sending) co_return;
    QPointer<QWidget> page = view;
    // Taken before any wait, because the window cannot be asked for once the view is gone.
    QPointer<QWidget> window = view ? view->window() : nullptr;
    // Pending input becomes a chip first.
    for (auto [input, list] : {std::pair{&toInput, &toRecipients}, std::pair{&ccInput, &ccRecipients}}) {
        // The first invalid input ends the sending and stays in its field to be corrected. `to`
        // comes first, so it may already be a chip when `cc` fails.
        const QString t = input->trimmed();
        if (t.isEmpty()) continue;
        if (!addRecipient(*list, t)) {
            snack(view, kInvalidAddress + QStringLiteral(": ") + t);
            co_return;
        }
        // addRecipient() notified while the input still held the text, or not at all for a
        // duplicate, so a second notification follows the clearing.
        input->clear();
        changes.notify();
    }
    if (toRecipients.isEmpty()) {
        snack(view, QStringLiteral("받는 사람을 입력해 주세요"));
        co_return;
    }
    // Adding a recipient does not check the number, so it is checked here; exactly 50 in each list
    // passes.
    if (toRecipients.size() > kMaxMailRecipients || ccRecipients.size() > kMaxMailRecipients) {
        snack(view, QStringLiteral("받는 사람과 참조는 각각 50명까지입니다"));
        co_return;
    }
    bool uploading = false, failed = false;
    for (const auto& a : attachments) {
        // Both flags are gathered over the whole list first, so a running upload is reported
        // before a failed one whatever their order.
        uploading = uploading || a->uploading();
        failed = failed || a->error.has_value();
    }
    if (uploading) {
        snack(view, QStringLiteral("첨부 파일을 올리는 중입니다"));
        co_return;
    }
    if (failed) {
        snack(view, QStringLiteral("올리지 못한 첨부를 지운 뒤 보내 주세요"));
        co_return;
    }
    // size() counts UTF-16 units, so a character outside the basic plane, such as most emoji,
    // counts as two.
    if (body.size() > kMaxMailBodyUnits) {
        snack(view, QStringLiteral("본문이 너무 깁니다 (1,048,576자까지)"));
        co_return;
    }
    // Counted in UTF-8 bytes, where a Hangul syllable takes three: attachments of 25,000,000 bytes
    // leave 1,214,400 for subject and body, or 404,800 syllables.
    if (attachmentBytes() + subject.toUtf8().size() + body.toUtf8().size() > kMaxMailBytes) {
        co_await showAttachmentSizeDialog(view);
        co_return;
    }
    const std::shared_ptr<ChatSession> session = container_.read(chatSessionProvider);
    if (!session || !session->chatApi) {
        snack(view, mailErrorText(std::make_exception_ptr(ApiError::network())));
        co_return;
    }
    sending = true;
    changes.notify();
    QStringList fileIds;
    // The dereference relies on the two checks above: an attachment neither uploading nor failed
    // has its fileId.
    for (const auto& a : attachments) fileIds << *a->fileId;
    // The form may be destroyed during the request. The guard, the container pointer and the
    // copied lists live in the coroutine, so the code after the wait can use them without touching
    // members.
    const LifeGuard alive = scope_.guard();
    Container* container = &container_;
    const QStringList to = toRecipients, cc = ccRecipients;
    MailApi api(session->chatApi->clientPtr());
    std::exception_ptr failure;
    try {
        // Named, not written in the call: g++ 12 may destroy a temporary argument of a coroutine twice.
        const std::optional<QString> inReplyTo = draft_ ? draft_->inReplyTo : std::nullopt;
        const QString subjectText = subject, bodyText = body;
        co_await api.send(to, cc, subjectText, bodyText, fileIds, inReplyTo);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        if (!alive) co_return;
        // Set before navigating, so that a test for unsent content on the way to the list finds
        // none.
        sent = true;
        resetMailList(*container);
        if (page) {
            snack(page, QStringLiteral("메일을 보냈습니다"));
            navigateInShell(page, *container, QStringLiteral("/mail"));
        }
        // The navigation may have destroyed the form, so the guard is asked again.
        if (alive) {
            sending = false;
            changes.notify();
        }
        co_return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError& e) {
        // The page may be gone: the window still tells, so a mail the user thinks sent is never lost silently.
        QWidget* host = alive && page ? page.data() : window.data();
        if (host) {
            if (isMailAuthError(failure)) {
                // The action captures the container and not the form, since the snack can outlast
                // the form.
                showSnackMessage(host, QStringLiteral("메일 비밀번호를 다시 입력해 주세요"),
                                 SnackAction{QStringLiteral("메일 계정 설정"), [container] { openMailSettings(*container); }});
            } else if (e.status() == 400) {
                // A refused request is searched for an address that fails the local check; the
                // first one is named, otherwise the server's message is shown.
                QString bad;
                for (const QString& r : to + cc)
                    if (bad.isEmpty() && !isValidMailAddress(r)) bad = r;
                snack(host, bad.isEmpty() ? e.message() : kInvalidAddress + QStringLiteral(": ") + bad);
            } else {
                snack(host, mailErrorText(failure));
            }
        }
        if (alive) {
            sending = false;
            changes.notify();
        }
    } catch (...) {
        // Other exceptions unlock the form and then go on to the caller.
        if (alive) {
            sending = false;
            changes.notify();
        }
        throw;
    }
}

QCoro::Task<void> MailComposeState::pickAttachments(QWidget* view) {
    QPointer<QWidget> page = view;
    const LifeGuard alive = scope_.guard();
    const PickFilesFunction pick = container_.read(pickFilesProvider);
    std::vector<PickedFile> files;
    try {
        files = co_await pick(view);
    } catch (const PickerPlatformError&) {
        if (page) snack(page, QStringLiteral("파일을 가져오지 못했습니다"));
        co_return;
    }
    // Two separate conditions: the guard covers the state whose method is called next, the pointer
    // covers the widget that shows its snacks.
    if (!alive || !page) co_return;
    co_await addAttachmentFiles(page, std::move(files));
}

QCoro::Task<void> MailComposeState::addAttachmentFiles(QWidget* view, std::vector<PickedFile> files) {
    for (const PickedFile& f : files) {
        const QFileInfo info(f.path);
        if (!info.exists() || !info.isFile()) {
            snack(view, QStringLiteral("파일을 찾을 수 없습니다"));
            continue;
        }
        if (int(attachments.size()) >= kMaxMailAttachments) {
            snack(view, QStringLiteral("첨부 파일은 20개까지 보낼 수 있습니다"));
            // Ends the loop, unlike the other checks, because later files would meet the same
            // limit: with 18 attached and 5 picked, two are taken and one snack is shown. Failed
            // attachments still in the list count.
            break;
        }
        // Limits one file only. Two files of 20 MB are both taken, and send() refuses their sum.
        if (info.size() > kMaxMailBytes) {
            snack(view, QStringLiteral("메일 첨부는 모두 합쳐 25MB까지 보낼 수 있습니다 (") + info.fileName() + QLatin1Char(')'));
            continue;
        }
        auto a = std::make_shared<ComposeAttachment>();
        a->name = info.fileName();
        a->size = info.size();
        attachments.push_back(a);
        changes.notify();
        runDetached(uploadAttachment(a, f), QStringLiteral("메일 첨부를 올리지 못했습니다"));
    }
    co_return;
}

void MailComposeState::removeAttachment(const ComposeAttachment* attachment) {
    // By identity: a file picked twice is two attachments.
    for (auto it = attachments.begin(); it != attachments.end(); ++it) {
        if (it->get() != attachment) continue;
        (*it)->removed = true;
        // The flag is set before this because erasing invalidates the iterator, and the upload
        // learns of the removal from the flag alone.
        attachments.erase(it);
        changes.notify();
        return;
    }
}

// Ends with fileId set, with error set, or with neither when the file was removed, the form went
// or the upload was cancelled.
QCoro::Task<void> MailComposeState::uploadAttachment(std::shared_ptr<ComposeAttachment> attachment, PickedFile file) {
    const std::shared_ptr<ChatSession> session = container_.read(chatSessionProvider);
    if (!session || !session->uploads) co_return;  // stays uploading until removed
    const LifeGuard alive = scope_.guard();  // false once the form went
    // Valid only while the guard holds, so usable() is asked before each use of it.
    MailComposeState* self = this;
    auto usable = [alive, attachment] { return alive && !attachment->removed; };
    // Needs only the attachment. It works after the form is gone too, because the destructor sets
    // the flag on the attachments still listed.
    std::function<bool()> removed = [attachment] { return attachment->removed; };
    // The progress callback rebuilds through the state while it lives.
    std::function<void(int, int)> progress;
    progress = [attachment, usable, self](int sentChunks, int total) {
        if (!usable()) return;
        // Three of four chunks give 0.75; a total of zero counts as complete and avoids dividing
        // by zero.
        attachment->progress = total > 0 ? double(sentChunks) / double(total) : 1.0;
        self->changes.notify();
    };
    std::shared_ptr<UploadManager> uploads = session->uploads;
    std::optional<QString> error;
    try {
        const ChatFile done = co_await uploads->uploadMailAttachment(std::move(file), std::move(removed), std::move(progress));
        if (!usable()) co_return;
        attachment->fileId = done.id;
        self->changes.notify();
        co_return;
    } catch (const UploadCancelled&) {
        co_return;
    } catch (const CancelledError&) {
        co_return;
    } catch (const ApiError& e) {
        error = e.message();
    } catch (const UploadFileError&) {
        error = QStringLiteral("파일을 읽을 수 없습니다");
    } catch (const std::exception& e) {
        // The technical text goes to the log, and the chip gets a general one.
        logDebugLine(QStringLiteral("메일 첨부를 올리지 못했습니다: "), QString::fromUtf8(e.what()));
        error = QStringLiteral("파일을 올리지 못했습니다");
    }
    if (!usable()) co_return;
    attachment->error = error;
    self->changes.notify();
}

QCoro::Task<void> showAttachmentSizeDialog(QWidget* context) {
    // A weak pointer, since the parent window can take the dialog down during the wait.
    QPointer<DialogFrame> dialog = new DialogFrame(QString(), context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("compose-size-dialog"));
    auto* text = new TextBlock(QStringLiteral("메일 첨부는 모두 합쳐 25MB까지 보낼 수 있습니다"),
                               themeOf(dialog).font(TextRole::bodyMedium), &AppPalette::textSecondary, dialog);
    text->setLineHeight(1.5);
    dialog->setBody(text);
    auto* actions = new QWidget(dialog);
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    auto* ok = new AppButton(ButtonKind::solid, QStringLiteral("확인"), actions);
    ok->setObjectName(QStringLiteral("compose-size-ok"));
    ok->setMinimumSize(64, dialogButtonHeight(context));
    row->addWidget(ok);
    QObject::connect(ok, &QAbstractButton::clicked, dialog, [dialog] {
        if (dialog) dialog->accept();
    });
    dialog->setActions(actions);
    // Shared with both signal handlers, which may run after each other: a second firing only sets
    // the same flag again.
    auto done = std::make_shared<std::pair<bool, Wakeup>>();
    std::function<void()> finish = [done] {
        done->first = true;
        done->second.fire();
    };
    QObject::connect(dialog, &QDialog::finished, dialog, finish);
    // Covers a dialog destroyed without being finished, which would otherwise leave the wait below
    // without an end.
    QObject::connect(dialog, &QObject::destroyed, finish);
    dialog->open();
    ok->setFocus();
    while (!done->first) co_await done->second.wait();
    if (dialog) dialog->deleteLater();
}

}  // namespace kesto

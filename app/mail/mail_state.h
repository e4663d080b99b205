#pragma once

// The mail holders the screens read (each follows the chat session and goes when no view reads
// it), the resets other code calls after a change, and the snack texts of mail failures.

#include <QString>
#include <QWidget>
#include <exception>
#include <optional>

#include "core/async_value.h"
#include "core/state_container.h"
#include "mail/data/mail_api.h"

namespace kesto {

struct MailListKey {
    MailFolderKind folder = MailFolderKind::inbox;
    int page = 1;
    QString query;
    bool operator==(const MailListKey&) const = default;
};

struct MailMessageKey {
    MailFolderKind folder = MailFolderKind::inbox;
    std::int64_t uid = 0;
    bool operator==(const MailMessageKey&) const = default;
};

extern const AsyncProvider<MailAccount> mailAccountProvider;
// Each load also gives the rail the inbox's unseen count.
extern const AsyncProvider<std::vector<MailFolder>> mailFoldersProvider;
extern const AsyncProviderFamily<MailListPage, MailListKey> mailListPageProvider;
extern const AsyncProviderFamily<MailMessage, MailMessageKey> mailMessageProvider;
// The folder tabs' choice; inbox again whenever the session changes.
extern const NotifierProvider<ValueNotifier<MailFolderKind>> selectedMailFolderProvider;

// A settings section to bring into view once.
enum class SettingsAnchor { mail };
extern const NotifierProvider<ValueNotifier<std::optional<SettingsAnchor>>> pendingSettingsSectionProvider;

// The mail calls of the signed-in session; the network ApiError when there is none.
MailApi sessionMailApi(Container& container);

// Every list page and the folders load again.
void resetMailList(Container& container);
// The account, the lists and every message load again (the account was linked or unlinked).
void refreshMailProviders(Container& container);

// The mail account section of the settings.
void openMailSettings(Container& container);
// "메일 비밀번호를 다시 입력해 주세요" with the way to the mail account settings, or mailErrorText.
void showMailActionError(QWidget* view, Container& container, std::exception_ptr error);
// As showMailActionError; a failure that is no ApiError reads "파일을 저장하지 못했습니다".
void showMailFileError(QWidget* view, Container& container, std::exception_ptr error);

}  // namespace kesto

/*
 * Connects the mail screens to the server through holders that build a mail client from the
 * current chat session and load account, folders, list pages or messages. Because the loaders
 * watch the session, a new session makes them load again; without one they fail with the network
 * error. The reset functions invalidate groups of these holders after a change. The remaining
 * functions report failures as snacks, and lead to the mail settings when the password has to be
 * entered again.
 */
#include "mail/mail_state.h"

#include <QTimer>

#include "core/api_client.h"
#include "core/chat_records.h"
#include "core/section_events.h"
#include "core/router.h"
#include "frame_model/badge_counts.h"
#include "link/chat_session.h"
#include "ui/toast.h"

namespace kesto {

namespace {

// Called inside the loading coroutines, so the throw becomes the holder's error state. Watching,
// where the Container overload below merely reads, is what ties the holder to the session.
MailApi sessionMailApi(Ref& ref) {
    const std::shared_ptr<ChatSession> session = ref.watch(chatSessionProvider);
    if (!session || !session->chatApi) throw ApiError::network();
    return MailApi(session->chatApi->clientPtr());
}

// After a change every loaded page loads again, hundreds after a long scroll: the pages asked
// in one turn start 16 a millisecond, so that no turn of the loop sends them all, however slow
// the turn. The loop's thread only.
std::chrono::milliseconds pageRequestWait() {
    // The counter is shared by all list page loads. Calls 1 to 16 of a turn wait 0 ms, calls 17 to
    // 32 wait 1 ms, and the 100th waits 99 / 16 = 6 ms.
    static int askedThisTurn = 0;
    static bool countReset = false;
    if (!countReset) {
        countReset = true;
        // The zero timer fires once control is back in the event loop, which marks the end of the
        // turn. countReset keeps it to one timer a turn.
        QTimer::singleShot(0, [] {
            askedThisTurn = 0;
            countReset = false;
        });
    }
    return std::chrono::milliseconds(askedThisTurn++ / 16);
}

template <class T>
AsyncProvider<T> disposedWhenUnused(AsyncProvider<T> holder) {
    holder.setDisposedWhenUnused(true);
    return holder;
}

}  // namespace

// For one-off calls outside a holder: the session is read once, and the returned client does not
// follow a later change of session.
MailApi sessionMailApi(Container& container) {
    const std::shared_ptr<ChatSession> session = container.read(chatSessionProvider);
    if (!session || !session->chatApi) throw ApiError::network();
    return MailApi(session->chatApi->clientPtr());
}

const AsyncProvider<MailAccount> mailAccountProvider = disposedWhenUnused(AsyncProvider<MailAccount>{
    "mailAccountProvider", [](Ref& ref) -> QCoro::Task<MailAccount> {
        MailApi api = sessionMailApi(ref);
        co_return co_await api.account();
    }});

const AsyncProvider<std::vector<MailFolder>> mailFoldersProvider = disposedWhenUnused(AsyncProvider<std::vector<MailFolder>>{
    "mailFoldersProvider", [](Ref& ref) -> QCoro::Task<std::vector<MailFolder>> {
        MailApi api = sessionMailApi(ref);
        Container& container = ref.container();
        // Taken before the first suspension, since the container may be gone by the time the reply
        // arrives; the badge count is then skipped and the folders are still returned.
        const LifeGuard alive = container.lifetime();
        std::vector<MailFolder> folders = co_await api.folders();
        if (alive)
            for (const MailFolder& f : folders)
                if (f.kind == MailFolderKind::inbox) container.read(badgeCountsProvider.notifier()).setMailUnseen(f.unseen);
        co_return folders;
    }});

const AsyncProviderFamily<MailListPage, MailListKey> mailListPageProvider{
    "mailListPageProvider",
    [](Ref& ref, MailListKey key) -> QCoro::Task<MailListPage> {
        MailApi api = sessionMailApi(ref);
        // The first 16 pages of a turn skip the sleep altogether. The key is a by-value parameter,
        // so its copy lives in the coroutine and can still be read after the wait.
        if (const std::chrono::milliseconds wait = pageRequestWait(); wait.count() > 0) co_await ref.scope().sleep(wait);
        co_return co_await api.messages(key.folder, key.page, key.query);
    },
    // The query last: nothing it holds can make two keys meet.
    [](const MailListKey& key) {
        return mailFolderKindName(key.folder).toStdString() + "|" + std::to_string(key.page) + "|" + key.query.toStdString();
    }};

const AsyncProviderFamily<MailMessage, MailMessageKey> mailMessageProvider{
    "mailMessageProvider",
    [](Ref& ref, MailMessageKey key) -> QCoro::Task<MailMessage> {
        MailApi api = sessionMailApi(ref);
        // No stagger here, unlike the list pages.
        co_return co_await api.message(key.folder, key.uid);
    },
    [](const MailMessageKey& key) { return mailFolderKindName(key.folder).toStdString() + "|" + std::to_string(key.uid); }};

const NotifierProvider<ValueNotifier<MailFolderKind>> selectedMailFolderProvider{
    "selectedMailFolderProvider", [](Ref& ref) {
        ref.watch(chatSessionProvider);  // back to the inbox with every session
        return std::make_shared<ValueNotifier<MailFolderKind>>(MailFolderKind::inbox);
    }};

const NotifierProvider<ValueNotifier<std::optional<SettingsAnchor>>> pendingSettingsSectionProvider{
    "pendingSettingsSectionProvider",
    [](Ref&) { return std::make_shared<ValueNotifier<std::optional<SettingsAnchor>>>(std::nullopt); }};

// The folders go along with the pages because their unseen counts may have changed too; their
// reload also renews the inbox badge.
void resetMailList(Container& container) {
    container.invalidateFamily(mailListPageProvider);
    container.invalidate(mailFoldersProvider);
}

void refreshMailProviders(Container& container) {
    container.invalidate(mailAccountProvider);
    resetMailList(container);
    container.invalidateFamily(mailMessageProvider);
}

void openMailSettings(Container& container) {
    // Set before the router moves, so that the anchor is already in place when the settings
    // location is shown. With no router it stays pending.
    container.read(pendingSettingsSectionProvider.notifier()).set(SettingsAnchor::mail);
    if (auto router = container.read(shellRouterHookProvider)->router()) router->go(QStringLiteral("/settings/mail"));
}

namespace {
void showAuthSnack(QWidget* view, Container& container) {
    Container* c = &container;
    showSnackMessage(view, QStringLiteral("메일 비밀번호를 다시 입력해 주세요"),
                     SnackAction{QStringLiteral("메일 계정 설정"), [c] { openMailSettings(*c); }});
}
}  // namespace

// A null view means there is nowhere to show a snack, and the failure is dropped. An
// authentication failure is tested first because its snack carries an action.
void showMailActionError(QWidget* view, Container& container, std::exception_ptr error) {
    if (!view) return;
    if (isMailAuthError(error)) return showAuthSnack(view, container);
    showSnackMessage(view, mailErrorText(error), std::nullopt);
}

void showMailFileError(QWidget* view, Container& container, std::exception_ptr error) {
    if (!view) return;
    if (isMailAuthError(error)) return showAuthSnack(view, container);
    bool api = false;
    // An exception_ptr cannot be asked for its type, so it is thrown again and caught here.
    // Anything but an ApiError, such as a failed write to disk, leaves `api` false and gets the
    // file text.
    try {
        std::rethrow_exception(error);
    } catch (const ApiError&) {
        api = true;
    } catch (...) {
    }
    showSnackMessage(view, api ? mailErrorText(error) : QStringLiteral("파일을 저장하지 못했습니다"), std::nullopt);
}

}  // namespace kesto

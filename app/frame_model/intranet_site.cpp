/*
 * Reads the intranet portal's address from the server, judges it and hands it to the link opener.
 * A menu action awaits the provider's value, then passes it to a plain decision function that
 * returns the message to show, if there is one. Failures along the way end as one of two messages
 * instead of an exception reaching the caller.
 */
#include "frame_model/intranet_site.h"

#include <QPointer>
#include <QWidget>

#include "core/api_client.h"
#include "core/api_facade.h"
#include "core/async.h"
#include "core/log.h"
#include "core/snack.h"
#include "link/chat_session.h"

namespace kesto {

// The session is taken by value so that the coroutine owns a reference to it across the await.
QCoro::Task<std::optional<QString>> fetchIntranetPortalAddress(std::shared_ptr<ChatSession> session) {
    if (!session || !session->chatApi) co_return std::nullopt;
    std::shared_ptr<ApiClient> api = session->chatApi->clientPtr();
    std::optional<QString> address;
    try {
        const Json body = co_await api->get(QStringLiteral("/api/connections/portal"));
        if (body.is_object()) {
            auto it = body.find("url");
            if (it != body.end() && it->is_string()) address = QString::fromStdString(it->get<std::string>());
        }
    } catch (const CancelledError&) {
        // Cancellation must pass on ahead of the catch-all below, which would otherwise turn it
        // into a finished result with no address.
        throw;
    } catch (...) {
        // A failed request means no address; nothing is shown to the user.
        address.reset();
    }
    co_return address;
}

const AsyncProvider<std::optional<QString>> intranetPortalAddressProvider{
    "intranetPortalAddressProvider", [](Ref& ref) -> QCoro::Task<std::optional<QString>> {
        std::shared_ptr<ChatSession> session = ref.watch(chatSessionProvider);  // loaded again for every chat session
        co_return co_await fetchIntranetPortalAddress(std::move(session));
    }};

std::optional<QString> intranetSiteOutcome(const std::optional<QString>& address, const LinkOpener& opener) {
    if (!address) return kIntranetNotSet;
    const QUrl url(*address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) return kIntranetNotSet;
    try {
        // An empty opener, one that returns false and one that throws all end in the open-failed
        // message.
        if (opener && opener(url)) return std::nullopt;
    } catch (...) {
        logError(QStringLiteral("사내 사이트 열기"), std::current_exception());
    }
    return kIntranetOpenFailed;
}

void openIntranetSite(QWidget* context, Container& container) {
    // The widget may be destroyed while the address loads; the pointer then becomes null and the
    // message is skipped, though the site is still opened.
    QPointer<QWidget> host = context;
    const LinkOpener opener = container.read(linkOpenerProvider);
    // The lambda takes parameters instead of captures: they are kept in the coroutine's frame,
    // while captures would die with the temporary lambda at the first suspension. The container is
    // held by reference and must outlive the task.
    runDetached([](QPointer<QWidget> host, LinkOpener opener, Container& c) -> QCoro::Task<void> {
        std::optional<QString> address;
        try {
            address = co_await awaitValue(c, intranetPortalAddressProvider);
        } catch (...) {
            address.reset();
        }
        if (auto message = intranetSiteOutcome(address, opener); message && host) showSnackMessage(host, *message);
    }(host, opener, container), QStringLiteral("사내 사이트 열기"));
}

}  // namespace kesto

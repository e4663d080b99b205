/*
 * Opens the company portal address and reports a failure in a snack message. openIntranetSite
 * starts a detached task that waits for the address; intranetSiteOutcome then validates it, calls
 * the opener and picks the message.
 */
#include "core/intranet_site.h"

#include <QPointer>
#include <QWidget>

#include "core/async.h"
#include "core/async_value.h"
#include "core/log.h"
#include "core/snack.h"
#include "frame/frame_holders.h"

namespace kesto {

std::optional<QString> intranetSiteOutcome(const std::optional<QString>& address, const LinkOpener& opener) {
    if (!address) return kIntranetNotSet;
    const QUrl url(*address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) return kIntranetNotSet;
    try {
        if (opener && opener(url)) return std::nullopt;
    } catch (...) {
        logError(QStringLiteral("사내 사이트 열기"), std::current_exception());
    }
    return kIntranetOpenFailed;
}

void openIntranetSite(QWidget* context, Container& container) {
    QPointer<QWidget> host = context;
    const LinkOpener opener = container.read(linkOpenerProvider);
    // The lambda captures nothing and takes its state as parameters: they are kept in the
    // coroutine's frame, while captures would die with the temporary lambda.
    runDetached([](QPointer<QWidget> host, LinkOpener opener, Container& c) -> QCoro::Task<void> {
        std::optional<QString> address;
        try {
            address = co_await awaitValue(c, intranetPortalAddressProvider);
        } catch (...) {
            address.reset();
        }
        // host turns null if the widget is destroyed during the wait; the message is then dropped.
        if (auto message = intranetSiteOutcome(address, opener); message && host) showSnackMessage(host, *message);
    }(host, opener, container), QStringLiteral("사내 사이트 열기"));
}

}  // namespace kesto

#include "core/helpers.h"

#include <QDesktopServices>

#include "core/async.h"
#include "core/async_value.h"
#include "core/build_config.h"
#include "frame/frame_holders.h"
#include "core/log.h"
#include "core/snack.h"
#include "engine/engine.h"
#include "url_launcher/url_launcher_plugin.h"

namespace kesto {

QString appendTitleToName(const QString& name, const std::optional<QString>& position, const std::optional<QString>& title) {
    if (title && !title->trimmed().isEmpty()) return name + QLatin1Char(' ') + title->trimmed();
    if (position && !position->trimmed().isEmpty()) return name + QLatin1Char(' ') + position->trimmed();
    return name;
}

bool isOpenableLink(const QUrl& url) {
    const QString s = url.scheme().toLower();
    return url.isValid() && (s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("mailto"));
}

const Provider<LinkOpener> linkOpenerProvider{"linkOpenerProvider", [](Ref&) -> LinkOpener {
    return [](const QUrl& url) {
        // Outside addresses could name local programs or files: only web and mail links open.
        if (!isOpenableLink(url)) return false;
        if (auto* engine = engine::Engine::current()) {
            if (auto* p = engine->plugin<plugins::UrlLauncherPlugin>(QStringLiteral("url_launcher"))) return p->launch(url);
        }
        return QDesktopServices::openUrl(url);
    };
}};

const AsyncProvider<QString> appVersionProvider{"appVersionProvider", [](Ref&) -> QCoro::Task<QString> {
    // The package information of this build is its own version stamp.
    co_return QStringLiteral(KESTO_APP_VERSION);
}};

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
    runDetached([](QPointer<QWidget> host, LinkOpener opener, Container& c) -> QCoro::Task<void> {
        std::optional<QString> address;
        try {
            address = co_await awaitValue(c, intranetSiteUrlProvider);
        } catch (...) {
            address.reset();
        }
        if (auto message = intranetSiteOutcome(address, opener); message && host) showSnackMessage(host, *message);
    }(host, opener, container), QStringLiteral("사내 사이트 열기"));
}

}  // namespace kesto

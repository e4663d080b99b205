#include "frame/quick_openers.h"

#include <QPointer>

#include "core/router.h"
#include "ui/anchored_popover.h"
#include "chat/recent_searches_panel.h"
#include "people/global_search_page.h"

namespace kesto {

namespace {
const QString kSearchRoute = QStringLiteral("global-search");
}

QCoro::Task<void> openGlobalSearchPage(QWidget* context, Container& container) {
    if (!context) co_return;
    // Already open (also when asked from inside the page itself): nothing more.
    for (QWidget* w = context; w; w = w->parentWidget())
        if (w->objectName() == kSearchRoute + QStringLiteral("-barrier")) co_return;
    if (context->window()->findChild<QWidget*>(kSearchRoute + QStringLiteral("-barrier"), Qt::FindDirectChildrenOnly))
        co_return;
    PopoverRoute::Options options;
    options.key = kSearchRoute;
    options.barrierLabel = QStringLiteral("검색 닫기");
    options.openTime = std::chrono::milliseconds(0);
    options.closeTime = std::chrono::milliseconds(0);
    Container* c = &container;
    std::function<QWidget*(PopoverRoute&)> page = [c](PopoverRoute& route) -> QWidget* {
        QPointer<PopoverRoute> r = &route;
        RecentSearchesMaker recent = [c](std::function<void(const QString&)> apply, QWidget* parent) -> QWidget* {
            return new RecentSearchesPanel(*c, std::move(apply), parent);
        };
        return new GlobalSearchPage(*c, [r] {
            if (r) r->close(std::nullopt);
        }, std::move(recent));
    };
    co_await showPopoverRoute(context, options, page);
}

}  // namespace kesto

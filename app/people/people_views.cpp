#include "people/people_views.h"

#include <QVBoxLayout>

#include "core/chat_records.h"
#include "core/router.h"
#include "core/section_events.h"
#include "ui/paint_utils.h"
#include "ui/rows.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

QCoro::Task<void> showPersonCard(QWidget* anchor, Container&, QString userId, PopoverPlacement placement) {
    QPointer<QWidget> context = anchor;
    const QString id = userId;
    auto content = [id]() -> QWidget* {
        auto* card = new QWidget;
        auto* col = new QVBoxLayout(card);
        col->setContentsMargins(16, 16, 16, 16);
        auto* full = new MenuRow(QStringLiteral("person-card-full"), glyph::user, QStringLiteral("조직도에서 보기"), false, false, [card] {
            popWithResult(card, QStringLiteral("#full"));
        });
        col->addWidget(full);
        return card;
    };
    const std::optional<QString> result =
        co_await showAnchoredPopover(anchor, 320, placement, QStringLiteral("person-card"), QStringLiteral("프로필 카드 닫기"), content);
    if (!result || !context) co_return;
    const QString path = *result == QLatin1String("#full") ? QStringLiteral("/org/") + encodePathSegment(id) : *result;
    routerOf(context).go(path);
}

void showGlobalSearchPanel(QWidget*) {}

void openPathInBody(QWidget* context, Container& container, const QString& path) {
    container.read(sectionEventsProvider.notifier()).bump(LayoutBlock::body);
    if (context) routerOf(context).go(path);
}

}  // namespace kesto

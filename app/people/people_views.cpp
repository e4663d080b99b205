/*
 * Opens a person's card in a popover and turns the string it closes with into navigation, and
 * moves the workspace's body to a path. The popover suspends the coroutine, so what is needed
 * afterwards is kept as a copied id and a guarded pointer to the anchor.
 */
#include "people/people_views.h"

#include <QVBoxLayout>

#include "core/chat_records.h"
#include "core/router.h"
#include "core/section_events.h"
#include "frame_model/frame_holders.h"
#include "ui/paint_utils.h"
#include "ui/rows.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

QCoro::Task<void> showPersonCard(QWidget* anchor, Container& container, QString userId, PopoverPlacement placement,
                                 std::function<void(const QString&)> onFull) {
    // Turns null if the anchor is destroyed while the popover is open; the check after the await
    // then ends without navigation.
    QPointer<QWidget> context = anchor;
    const QString id = userId;
    Container* c = &container;
    auto content = [c, id]() -> QWidget* {
        // The card is the people screens' (given to the frame's registry); without it, the way on.
        if (QWidget* card = c->read(frameRegistryProvider)->makePersonCard(*c, id)) return card;
        auto* card = new QWidget;
        auto* col = new QVBoxLayout(card);
        col->setContentsMargins(16, 16, 16, 16);
        // Closes with the same word that the code after the await compares against, so the two
        // must change together.
        col->addWidget(new MenuRow(QStringLiteral("profile-card-full"), glyph::user, QStringLiteral("프로필 전체"), false, false,
                                   [card] { popWithResult(card, QStringLiteral("#full")); }));
        return card;
    };
    const std::optional<QString> result =
        co_await showAnchoredPopover(anchor, 320, placement, QStringLiteral("person-card"), QStringLiteral("프로필 카드 닫기"), content);
    if (!result || result->isEmpty() || !context) co_return;
    if (*result == QLatin1String("#full")) {
        if (onFull) onFull(id);
        else routerOf(context).go(QStringLiteral("/org/") + encodePathSegment(id));
        co_return;
    }
    routerOf(context).go(*result);
}

void openPathInBody(QWidget* context, Container& container, const QString& path) {
    // The bump happens even for a null context; only the navigation needs the widget.
    container.read(sectionEventsProvider.notifier()).bump(LayoutBlock::body);
    if (context) routerOf(context).go(path);
}

}  // namespace kesto

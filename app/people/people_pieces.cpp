/*
 * Places the frame's favourites list in a padded column and turns the id it reports into the full
 * person record.
 */
#include "people/people_pieces.h"

#include <QVBoxLayout>

#include "frame_model/frame_holders.h"
#include "people/favorites.h"

namespace kesto {

FavoritesView::FavoritesView(Container& container, std::optional<QString>, std::function<void(const Person&)> onChoose,
                             int spaceBelow, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("favorites-view"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(12, 12, 12, spaceBelow);
    col->setSpacing(8);
    Container* c = &container;
    // Looks the id up when it is chosen, in the lists held then; an id no longer there does
    // nothing. People are searched before cooperators, so someone in both is passed on as the
    // people record.
    std::function<void(const QString&)> choose = [c, onChoose](const QString& id) {
        const AsyncValue<FavoriteLists>& lists = c->read(favoriteListsProvider);
        if (!lists.valueOrNull() || !onChoose) return;
        for (const auto* group : {&lists.valueOrNull()->people, &lists.valueOrNull()->cooperators})
            for (const Person& p : *group)
                if (p.id == id) return onChoose(p);
    };
    // The list is the frame's (its side panel shows the same rows).
    list_ = container.read(frameRegistryProvider)->makeFavoritesList(container, std::move(choose), this);
    if (list_) col->addWidget(list_, 1);
}

}  // namespace kesto

#include "people/people_pieces.h"

#include <QVBoxLayout>

#include "frame_model/frame_holders.h"
#include "people/favorites.h"
#include "ui/scaffolding.h"
#include "ui/surface_pages.h"

namespace kesto {

namespace {
constexpr char32_t kTwoPeople = 0xE1A4;
}

OrgView::OrgView(Container&, std::optional<QString> focusId, bool asListPane, QWidget* parent)
    : QWidget(parent), focusId_(std::move(focusId)) {
    setObjectName(asListPane ? QStringLiteral("list-org") : QStringLiteral("org-view"));
    fillWithChild(this, new EmptyPane(QStringLiteral("조직도"), focusId_ ? *focusId_ : QStringLiteral("직원을 골라 주세요"), kTwoPeople));
}

FavoritesView::FavoritesView(Container& container, std::optional<QString>, std::function<void(const Person&)> onChoose,
                             int spaceBelow, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("favorites-view"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(12, 12, 12, spaceBelow);
    col->setSpacing(8);
    Container* c = &container;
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

QWidget* makeProfilePage(const QString& userId) {
    auto* page = new PlaceholderScreen(QStringLiteral("person-page"), userId);
    page->setProperty("userId", userId);
    return page;
}

}  // namespace kesto

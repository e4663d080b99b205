#include "people/people_pieces.h"

#include <QVBoxLayout>

#include "frame/side_panel.h"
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
    list_ = new FavoritesListView(container, this);
    Container* c = &container;
    list_->setChooseCallback([c, onChoose](const QString& id) {
        const AsyncValue<FavoriteLists>& lists = c->read(favoritesProvider);
        if (!lists.valueOrNull() || !onChoose) return;
        for (const auto* group : {&lists.valueOrNull()->people, &lists.valueOrNull()->cooperators})
            for (const Person& p : *group)
                if (p.id == id) return onChoose(p);
    });
    col->addWidget(list_, 1);
}

QWidget* makeProfilePage(const QString& userId) {
    auto* page = new PlaceholderScreen(QStringLiteral("person-page"), userId);
    page->setProperty("userId", userId);
    return page;
}

}  // namespace kesto

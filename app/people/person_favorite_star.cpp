/*
 * Shows and flips whether one person is in the favourite lists. The starred state comes from the
 * lists provider: a press asks its notifier for the change, and the bound view redraws the star
 * from what the provider then holds. For the signed-in user's own record the constructor stops
 * early, leaving no toggle and no bindings.
 */
#include "people/person_favorite_star.h"

#include "core/bind.h"
#include "people/favorites.h"
#include "session/session_notifier.h"
#include "ui/icons/favorite_star_toggle.h"
#include "ui/palette.h"
#include "ui/theme.h"

namespace kesto {

PersonFavoriteStar::PersonFavoriteStar(Container& container, Person person, int size, QWidget* parent)
    : QWidget(parent), container_(container), person_(std::move(person)), size_(size) {
    setObjectName(QStringLiteral("fav-star-") + person_.id);
    const SessionState& state = container.read(sessionProvider);
    const auto* in = std::get_if<SessionSignedIn>(&state);
    // Decided once, at construction; without a signed-in session the record counts as another
    // person's.
    own_ = in && in->user.id == person_.id;
    if (own_) {
        setFixedSize(0, 0);  // one's own row takes no space for it
        return;
    }
    setFixedSize(size, size);
    toggle_ = new FavoriteStarToggle(this);
    toggle_->setGeometry(0, 0, size, size);
    connect(toggle_, &FavoriteStarToggle::activated, this, [this] { flip(); });
    // Bound after toggle_ is created, because refresh() uses it without checking for null.
    bindView(this, container, favoriteListsProvider, [this](const AsyncValue<FavoriteLists>&) { refresh(); });
    bindTheme(this, [this] {
        const AppPalette& pal = AppPalette::of(this);
        toggle_->setColors(pal.accent, pal.textSecondary);
    });
}

QSize PersonFavoriteStar::sizeHint() const { return own_ ? QSize(0, 0) : QSize(size_, size_); }

bool PersonFavoriteStar::isStarred() const {
    return !own_ && container_.read(favoriteListsProvider.notifier()).currentLists().containsPerson(person_.id);
}

void PersonFavoriteStar::setRowActive(bool active) {
    // Null for one's own record, where there is nothing to show.
    if (toggle_) toggle_->setRowActive(active);
}

void PersonFavoriteStar::refresh() {
    const bool on = isStarred();
    toggle_->setStarred(on);
    toggle_->setToolTipText(on ? QStringLiteral("즐겨찾기에서 빼기") : QStringLiteral("즐겨찾기에 추가"));
}

void PersonFavoriteStar::flip() {
    if (own_) return;
    // The wanted state is the opposite of what the lists hold at the press.
    QCoro::Task<void> change = container_.read(favoriteListsProvider.notifier()).setPerson(person_, !isStarred());
    scope_.start(runWithErrorSnack(this, std::move(change)), QStringLiteral("즐겨찾기를 바꾸지 못했습니다"));
}

}  // namespace kesto

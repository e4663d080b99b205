#pragma once

// The frequent-contact star beside a person ("fav-star-" + id): nothing for the signed-in user's
// own record; starred while the person is a frequent contact (off while the lists load); a press
// asks for the opposite, and a refusal puts the star back and shows the server's message.

#include <QCoroTask>
#include <QWidget>

#include "core/async.h"
#include "core/person.h"
#include "core/state_container.h"

namespace kesto {

class FavoriteStarToggle;

class PersonFavoriteStar : public QWidget {
    Q_OBJECT
public:
    PersonFavoriteStar(Container& container, Person person, int size = 32, QWidget* parent = nullptr);
    bool isOwnRecord() const { return own_; }
    bool isStarred() const;
    FavoriteStarToggle* toggle() const { return toggle_; }
    // The row's hover shows the star.
    void setRowActive(bool active);
    // What a press runs.
    void flip();
    QSize sizeHint() const override;

private:
    void refresh();
    Container& container_;
    Person person_;
    int size_;
    bool own_ = false;
    FavoriteStarToggle* toggle_ = nullptr;
    TaskScope scope_;
};

}  // namespace kesto

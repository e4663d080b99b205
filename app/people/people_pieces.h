#pragma once

// The favourites in their block form: the list itself is the people screens' (through the
// frame's registry), so the chat's talk pane and the workspace place it from below them.

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/person.h"
#include "core/state_container.h"

namespace kesto {

// Frequent contacts and cooperating departments; choosing a person calls back with the record.
class FavoritesView : public QWidget {
    Q_OBJECT
public:
    FavoritesView(Container& container, std::optional<QString> focusId, std::function<void(const Person&)> onChoose,
                  int spaceBelow, QWidget* parent = nullptr);
    // The frame's favourites list; null while the frame has not given its maker.
    QWidget* list() const { return list_; }

private:
    QWidget* list_;
};

}  // namespace kesto

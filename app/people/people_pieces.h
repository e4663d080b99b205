#pragma once

// The organisation chart and the favourites in their block forms, and the profile page, in their
// least form until the people screens are built.

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/person.h"
#include "core/state_container.h"

namespace kesto {

// The organisation chart for a focus id; asListPane is on when it is the frame's list pane.
class OrgView : public QWidget {
    Q_OBJECT
public:
    OrgView(Container& container, std::optional<QString> focusId, bool asListPane, QWidget* parent = nullptr);
    const std::optional<QString>& focusId() const { return focusId_; }

private:
    std::optional<QString> focusId_;
};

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

// The profile page of "/org/<userId>" and "/talk/person/<userId>".
QWidget* makeProfilePage(const QString& userId);

}  // namespace kesto

#pragma once

// The people openers the frame calls: the profile card popover and opening a location in the
// workspace's body.

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

#include "ui/anchored_popover.h"

class QWidget;

namespace kesto {

class Container;

// The 320-wide profile card anchored at the control ("person-card"); "#full" calls `onFull` with
// the id, else opens the person's organisation page; any other path (a room) is gone to.
QCoro::Task<void> showPersonCard(QWidget* anchor, Container& container, QString userId,
                                 PopoverPlacement placement = PopoverPlacement::leftDown,
                                 std::function<void(const QString& userId)> onFull = {});
// Brings the body forward and goes to the path.
void openPathInBody(QWidget* context, Container& container, const QString& path);

}  // namespace kesto

#pragma once

// The calendar's screens in their least form until they are built: the page of "/calendar" and
// the calendar block of the workspace.

#include <QWidget>

namespace kesto {

QWidget* makeCalendarPage();
QWidget* makeCalendarWorkspacePiece();

}  // namespace kesto

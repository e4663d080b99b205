#pragma once

class QWidget;

namespace kesto::host {

// Asks the window system for a dark or light title bar (X11: _GTK_THEME_VARIANT).
void setTitleBarDark(QWidget* window, bool dark);

}  // namespace kesto::host

#pragma once

// What the main window's dispatcher and an open room's keys both look up: the binding a key event
// matches among the user's shortcuts, and where the keyboard focus is.

#include <optional>

#include "core/platform_kind.h"
#include "settings_model/shortcut_settings.h"

class QKeyEvent;
class QWidget;

namespace kesto {

// The entry a key event matches: its menu index for the menu entries, else the position of the
// matching activator.
struct KeyBindingMatch {
    int index = 0;
    ShortcutEntry entry;
};
// Key-down and repeat events only; bindings of the area that are on (fixed entries always are);
// on the web a custom binding the browser keeps is skipped. None while a row captures a key.
std::optional<KeyBindingMatch> findKeyBinding(const QKeyEvent& event, PlatformKind platform, ShortcutArea area,
                                              const ShortcutSettings& settings);

// The focused editable text field holds a non-empty selection.
bool hasFocusedTextSelection();
// Keyboard focus is in a dialog, a menu or one of the window's overlay routes.
bool isFocusInPopup(const QWidget* context);
// The focus lies in the context's window and route; with nothing focused, the fallback answers.
bool isInFocusedRoute(const QWidget* context, bool fallback, PlatformKind platform);

}  // namespace kesto

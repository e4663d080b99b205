/*
 * Answers two questions for keyboard handling: which shortcut a key event matches, and where the
 * focus is. Matching walks the platform's shortcut entries in order and returns the first enabled
 * one in the asked area whose activator fits. The focus checks read the application's focus, popup
 * and modal widgets at the moment of the call and store nothing.
 */
#include "frame_model/key_bindings.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "frame_model/rail_menu_layout.h"
#include "ui/anchored_popover.h"

namespace kesto {

std::optional<KeyBindingMatch> findKeyBinding(const QKeyEvent& event, PlatformKind platform, ShortcutArea area,
                                              const ShortcutSettings& settings) {
    // Qt can send a ShortcutOverride before the KeyPress of the same stroke, so one stroke may
    // match here twice.
    if (event.type() != QEvent::KeyPress && event.type() != QEvent::ShortcutOverride) return std::nullopt;
    if (isCapturingShortcut()) return std::nullopt;
    const std::optional<std::uint64_t> key = keyIdOfQtKey(event.key(), event.modifiers());
    if (!key) return std::nullopt;
    const Qt::KeyboardModifiers m = event.modifiers();
    const bool ctrl = m.testFlag(Qt::ControlModifier), shift = m.testFlag(Qt::ShiftModifier),
               alt = m.testFlag(Qt::AltModifier), meta = m.testFlag(Qt::MetaModifier);
    for (const ShortcutEntry& e : platformShortcuts(platform, settings)) {
        if (e.area != area) continue;
        const QString id = bindingId(e);
        // Fixed entries skip the on/off setting, but not the browser test that follows.
        if (!e.fixed && !ShortcutSettings::isActionEnabled(settings, id)) continue;
        if (isShortcutBlockedInBrowser(platform, settings, id)) continue;
        for (std::size_t i = 0; i < e.activators.size(); ++i) {
            if (!e.activators[i].matches(*key, ctrl, shift, alt, meta, event.isAutoRepeat())) continue;
            // Without a menu index, a match on the second activator gives 1; with menu index 3 the
            // result is 3 whichever activator matched.
            return KeyBindingMatch{e.menuIndex.value_or(int(i)), e};
        }
    }
    return std::nullopt;
}

bool hasFocusedTextSelection() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !focus->isVisible()) return false;
    // Climbs from the focused widget because focus may sit on a child of the field. The nearest
    // text field decides, so a read-only one ends the search with false.
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        if (auto* line = qobject_cast<QLineEdit*>(w)) return !line->isReadOnly() && line->hasSelectedText();
        if (auto* text = qobject_cast<QTextEdit*>(w)) return !text->isReadOnly() && text->textCursor().hasSelection();
        // QPlainTextEdit does not derive from QTextEdit and needs its own cast.
        if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return !plain->isReadOnly() && plain->textCursor().hasSelection();
        if (w->isWindow()) break;
    }
    return false;
}

bool isFocusInPopup(const QWidget* context) {
    // An active popup or modal widget counts application-wide, even when it belongs to another
    // window or the context is null.
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return true;
    if (QWidget* focus = QApplication::focusWidget()) {
        QWidget* window = focus->window();
        if (qobject_cast<QDialog*>(window) || qobject_cast<QMenu*>(window)) return true;
    }
    // An open overlay route in the context's window counts even if the focus is not inside it.
    return context && topPopoverRoute(context->window()) != nullptr;
}

bool isInFocusedRoute(const QWidget* context, bool fallback, PlatformKind) {
    if (!context) return false;
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return fallback;
    if (focus->window() != context->window()) return false;
    // The window itself, or something inside the route; not an overlay layer beside it.
    return focus == context->window() || context->isAncestorOf(focus) || focus == context;
}

}  // namespace kesto

#include "chat/room_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "chat/composer.h"
#include "chat/in_room_search.h"
#include "chat/room_header.h"
#include "chat/room_view.h"
#include "core/platform_kind.h"
#include "ui/anchored_popover.h"
#include "frame_model/layout_edit.h"
#include "core/consumed_key.h"
#include "frame_model/phone_pages.h"
#include "frame_model/key_bindings.h"
#include "ui/pane_activity.h"

namespace kesto {

namespace {

// The nearest room view around the widget, or null.
const RoomView* enclosingRoomView(const QWidget* w) {
    for (; w; w = w->parentWidget())
        if (auto* view = qobject_cast<const RoomView*>(w)) return view;
    return nullptr;
}

// Another full-window page (a phone page) lies over the view.
bool isCoveredByPage(const RoomView* view) {
    for (const PhoneRouteFrame* page : view->window()->findChildren<PhoneRouteFrame*>())
        if (page->isVisible() && !page->isAncestorOf(view)) return true;
    return false;
}

}  // namespace

bool isFocusInsideOverlay() {
    for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (qobject_cast<const PopoverRoute*>(w)) return true;
    return false;
}

RoomKeyFilter::RoomKeyFilter(RoomViewState& state) : state_(state) { qApp->installEventFilter(this); }

RoomKeyFilter::~RoomKeyFilter() {
    if (qApp) qApp->removeEventFilter(this);
}

bool RoomKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    // The filter sees a key once for the native window and once per widget it passes.
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || !state_.view_ || target->window() != state_.view_->window()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        // Taking the override keeps line edits and Qt's shortcuts from using the key first; the
        // key press that follows runs the action.
        if (!state_.keyAction(*key)) return false;
        event->accept();
        return true;
    }
    return state_.onKey(*key);
}

bool RoomViewState::onKey(QKeyEvent& event) {
    const std::function<bool()> action = keyAction(event);
    if (!action || !action()) return false;
    event.accept();
    return true;
}

std::function<bool()> RoomViewState::keyAction(const QKeyEvent& event) {
    RoomView* view = view_;
    if (!view || !view->mounted() || !view->isVisible()) return {};
    // Every room binding but the fixed Esc holds Ctrl, Alt or Win (custom ones must): plain
    // typing stops here.
    if (!(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && event.key() != Qt::Key_Escape)
        return {};
    const PlatformKind platform = container_.read(platformKindProvider);
    const std::optional<KeyBindingMatch> match =
        findKeyBinding(event, platform, ShortcutArea::chat, container_.read(shortcutSettingsProvider));
    if (!match) return {};
    if (hasFocusedTextSelection()) return {};
    if (isFocusInPopup(view)) return {};
    if (!isRouteOnTop(view) || isCoveredByPage(view)) return {};
    // The view's active-pane test stands in when nothing has the focus.
    const bool fallback = PaneActivityScope::of(view).active && isWindowFocused();
    if (!isInFocusedRoute(view->window(), fallback, platform)) return {};
    const RoomView* focusRoom = enclosingRoomView(QApplication::focusWidget());
    if (focusRoom && focusRoom != view) return {};  // another room of the window has the focus
    if (container_.read(layoutEditProvider).has_value() || !room) return {};

    QPointer<RoomView> guard = view;
    switch (match->entry.command) {
    case ShortcutCommand::roomInfo:
        return [guard] {
            if (!guard || !guard->state_->room) return false;
            const RoomHeaderActions actions = guard->headerActions();
            if (actions.onRoomInfo) actions.onRoomInfo();  // the page at phone width, else the side panel
            return true;
        };
    case ShortcutCommand::roomSearch:
        return [guard] {
            if (!guard) return false;
            RoomViewState& s = *guard->state_;
            if (s.searchOpen && guard->searchPanel_) {
                guard->searchPanel_->field()->setFocus(Qt::ShortcutFocusReason);
            } else if (!s.searchOpen) {
                s.searchOpen = true;
                s.changed();
            }
            return true;
        };
    case ShortcutCommand::close: {
        const bool focusInside = focusRoom == view;
        if (!focusInside && isFocusInsideOverlay()) return {};  // the overlay closes itself
        if (!replyTarget && !searchOpen && !membersPanelOpen && !filesPanelOpen) return {};
        // A press is only remembered when it closed something.
        const ConsumedKeyMark mark{event.timestamp(), event.key()};
        return [guard, mark] {
            if (!guard || !guard->state_->closeTopmost()) return false;
            lastConsumedKeyEvent = mark;  // the frame leaves this press alone
            return true;
        };
    }
    default: return {};
    }
}

bool RoomViewState::closeTopmost() {
    if (replyTarget) {
        clearReplyTarget();
        return true;
    }
    if (searchOpen) {
        searchOpen = false;
        changed();
        if (view_ && view_->composer_) view_->composer_->field()->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (membersPanelOpen || filesPanelOpen) {
        closeSidePanels();
        return true;
    }
    return false;
}

}  // namespace kesto

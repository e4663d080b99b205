#pragma once

// The user's arrangement of the rail menu: the top and bottom groups, their order and the hidden
// entries, stored in the synced "rail" section; the holders that give it to the screens; and
// the key hints the rail shows in its tooltips.

#include <QString>
#include <optional>
#include <set>
#include <vector>

#include "core/shell_section.h"
#include "core/json.h"
#include "core/platform_kind.h"
#include "core/state_container.h"
#include "settings_model/shortcut_settings.h"

namespace kesto {

enum class RailMenuItem { talk, org, notices, approvals, mail, calendar, mine, settings };
enum class RailSide { left };

const std::vector<RailMenuItem>& railMenuItems();
QString railMenuItemName(RailMenuItem item);
std::optional<RailMenuItem> railMenuItemByName(const QString& text);
QString railMenuItemLabel(RailMenuItem item);
// The section an item opens; `mine` opens the intranet site instead.
std::optional<ShellSection> shellSectionOfRailItem(RailMenuItem item);

struct RailMenuLayout {
    std::vector<RailMenuItem> order;   // the top group; talk first
    std::vector<RailMenuItem> bottom;  // never talk
    std::set<RailMenuItem> hidden;     // only talk, approvals, notices, mine
    RailSide side = RailSide::left;
    bool operator==(const RailMenuLayout&) const = default;

    static RailMenuLayout defaults();
    RailMenuLayout copyWith(std::optional<std::vector<RailMenuItem>> order, std::optional<std::vector<RailMenuItem>> bottom,
                            std::optional<std::set<RailMenuItem>> hidden) const;
    std::vector<RailMenuItem> allItems() const;
    std::vector<RailMenuItem> visibleTop() const;
    std::vector<RailMenuItem> visibleBottom() const;
    // {"order": top then bottom, "bottom": …, "hidden": …} in this key order.
    Json toJson() const;
    // Never fails: a missing or malformed value gives the defaults; repairs what it can.
    static RailMenuLayout fromJson(const Json* value);
};

// Items named by a JSON array, in order, without repeats; anything else is skipped.
std::vector<RailMenuItem> parseRailMenuItems(const Json* value);
// visibleTop then visibleBottom, without settings: the first seven are the menu shortcuts.
std::vector<RailMenuItem> shortcutRailItems(const RailMenuLayout& layout);

// Pure edits of an arrangement for the rail's order mode and the phone menu's order editor: each
// returns a new arrangement, or the input unchanged when the move is not allowed. `talk` stays first.
bool canMoveRailItemUp(const RailMenuLayout& rail, RailMenuItem item);
bool canMoveRailItemDown(const RailMenuLayout& rail, RailMenuItem item);
RailMenuLayout moveRailItemUp(const RailMenuLayout& rail, RailMenuItem item);
RailMenuLayout moveRailItemDown(const RailMenuLayout& rail, RailMenuItem item);
// `dragged` in front of `target` in target's group; dropped on `talk` it lands second.
RailMenuLayout moveRailItemBefore(const RailMenuLayout& rail, RailMenuItem dragged, RailMenuItem target);
// Only the four hideable items (talk, approvals, notices, mine) are ever hidden.
RailMenuLayout toggleRailItemHidden(const RailMenuLayout& rail, RailMenuItem item);
// The default top and bottom groups; the hidden set kept.
RailMenuLayout withDefaultRailOrder(const RailMenuLayout& rail);

// The arrangement stored in the "rail" section (nothing hidden while workspace layouts are off).
extern const Provider<RailMenuLayout> storedRailMenuLayoutProvider;
// The arrangement the screens show: the working copy while the layout is edited.
extern const Provider<RailMenuLayout> railMenuLayoutProvider;

// The catalogue kept for the platform, with the user's custom bindings applied.
std::vector<ShortcutEntry> platformShortcuts(PlatformKind platform, const ShortcutSettings& settings,
                                             ComposerSendKey sendKey = ComposerSendKey::enter);
std::vector<ShortcutEntry> applyCustomBindings(std::vector<ShortcutEntry> entries, const ShortcutSettings& settings);
// The key text of the action's active binding ("Ctrl+1"); none while it is off.
std::optional<QString> shortcutKeyText(PlatformKind platform, const ShortcutSettings& settings, const QString& id);

}  // namespace kesto

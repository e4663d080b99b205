/*
 * Keeps the rail menu as two ordered groups plus a set of hidden items, and turns it to and from
 * the stored JSON. Reading repairs the input so that each item ends up in exactly one group with
 * talk first, and the move functions rely on that and preserve it. Edits are pure functions that
 * return a new arrangement. The providers give the screens the working copy while a layout edit is
 * open and the stored arrangement otherwise. The last part filters the shortcut catalogue by
 * platform, applies custom bindings and gives the key text for a single action.
 */
#include "frame_model/rail_menu_layout.h"

#include <algorithm>

#include "frame_model/frame_holders.h"
#include "frame_model/layout_edit.h"
#include "settings_model/user_prefs.h"

namespace kesto {

namespace {

// This list also decides which items may be hidden (see hideable), so adding an item here makes it
// hideable too. Together with kBottomDefaults it must name every item, since fromJson fills gaps
// from these two lists.
const std::vector<RailMenuItem> kTopDefaults{RailMenuItem::talk, RailMenuItem::approvals, RailMenuItem::notices,
                                             RailMenuItem::mine};
const std::vector<RailMenuItem> kBottomDefaults{RailMenuItem::calendar, RailMenuItem::org, RailMenuItem::settings,
                                                RailMenuItem::mail};

template <class C>
bool contains(const C& list, RailMenuItem item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Goes by the default group, not the current one: approvals moved to the bottom group can still be
// hidden, and mail moved to the top group can't.
bool hideable(RailMenuItem item) { return contains(kTopDefaults, item); }

std::vector<RailMenuItem> visible(const std::vector<RailMenuItem>& items, const std::set<RailMenuItem>& hidden) {
    std::vector<RailMenuItem> out;
    for (RailMenuItem i : items)
        if (!hidden.count(i)) out.push_back(i);
    return out;
}

Json names(const std::vector<RailMenuItem>& items) {
    // Starting from an array value makes an empty list come out as [] and not as null.
    Json out = Json::array();
    for (RailMenuItem i : items) out.push_back(json::sstr(railMenuItemName(i)));
    return out;
}

// The pointer leads into the object and is valid only as long as that object is. A key that is
// present with a null value gives a non-null pointer, so callers still test the type.
const Json* member(const Json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

}  // namespace

const std::vector<RailMenuItem>& railMenuItems() {
    // railMenuItemByName searches this list, so an item left out of it could not be read back from
    // storage.
    static const std::vector<RailMenuItem> all{RailMenuItem::talk, RailMenuItem::org,      RailMenuItem::notices,
                                               RailMenuItem::approvals, RailMenuItem::mail, RailMenuItem::calendar,
                                               RailMenuItem::mine, RailMenuItem::settings};
    return all;
}

// These names are what toJson stores and parseRailMenuItems reads. If one is changed, arrangements
// already stored lose that item's place, and it returns to its default group.
QString railMenuItemName(RailMenuItem item) {
    switch (item) {
    case RailMenuItem::talk: return QStringLiteral("talk");
    case RailMenuItem::org: return QStringLiteral("org");
    case RailMenuItem::notices: return QStringLiteral("notices");
    case RailMenuItem::approvals: return QStringLiteral("approvals");
    case RailMenuItem::mail: return QStringLiteral("mail");
    case RailMenuItem::calendar: return QStringLiteral("calendar");
    case RailMenuItem::mine: return QStringLiteral("mine");
    case RailMenuItem::settings: return QStringLiteral("settings");
    }
    return {};
}

std::optional<RailMenuItem> railMenuItemByName(const QString& text) {
    for (RailMenuItem i : railMenuItems())
        if (railMenuItemName(i) == text) return i;
    return std::nullopt;
}

QString railMenuItemLabel(RailMenuItem item) {
    switch (item) {
    case RailMenuItem::talk: return QStringLiteral("사내대화");
    case RailMenuItem::org: return QStringLiteral("조직도");
    case RailMenuItem::notices: return QStringLiteral("공지");
    case RailMenuItem::approvals: return QStringLiteral("결재");
    case RailMenuItem::mail: return QStringLiteral("메일");
    case RailMenuItem::calendar: return QStringLiteral("캘린더");
    case RailMenuItem::mine: return QStringLiteral("DUDI");
    case RailMenuItem::settings: return QStringLiteral("설정");
    }
    return {};
}

// The empty result for `mine` tells callers that there is no section to open.
std::optional<ShellSection> shellSectionOfRailItem(RailMenuItem item) {
    switch (item) {
    case RailMenuItem::talk: return ShellSection::talk;
    case RailMenuItem::org: return ShellSection::org;
    case RailMenuItem::notices: return ShellSection::notices;
    case RailMenuItem::approvals: return ShellSection::approvals;
    case RailMenuItem::mail: return ShellSection::mail;
    case RailMenuItem::calendar: return ShellSection::calendar;
    case RailMenuItem::mine: return std::nullopt;
    case RailMenuItem::settings: return ShellSection::settings;
    }
    return std::nullopt;
}

RailMenuLayout RailMenuLayout::defaults() { return RailMenuLayout{kTopDefaults, kBottomDefaults, {}, RailSide::left}; }

// An empty optional keeps the current field, while an empty list or set replaces it. To show all
// items again, pass an empty set, not nullopt.
RailMenuLayout RailMenuLayout::copyWith(std::optional<std::vector<RailMenuItem>> o, std::optional<std::vector<RailMenuItem>> b,
                                        std::optional<std::set<RailMenuItem>> h) const {
    return RailMenuLayout{o ? std::move(*o) : order, b ? std::move(*b) : bottom, h ? std::move(*h) : hidden, RailSide::left};
}

std::vector<RailMenuItem> RailMenuLayout::allItems() const {
    std::vector<RailMenuItem> out = order;
    out.insert(out.end(), bottom.begin(), bottom.end());
    return out;
}

std::vector<RailMenuItem> RailMenuLayout::visibleTop() const { return visible(order, hidden); }
std::vector<RailMenuItem> RailMenuLayout::visibleBottom() const { return visible(bottom, hidden); }

Json RailMenuLayout::toJson() const {
    Json out = Json::object();
    // "order" holds both groups: top {talk, mine} with bottom {mail} is written as order [talk,
    // mine, mail], bottom [mail]. fromJson takes the bottom items out again.
    out["order"] = names(allItems());
    out["bottom"] = names(bottom);
    // Hidden names follow the order of the menu, not that of the set, and a hidden item that is in
    // neither group is not written.
    std::vector<RailMenuItem> hiddenInOrder;
    for (RailMenuItem i : allItems())
        if (hidden.count(i)) hiddenInOrder.push_back(i);
    out["hidden"] = names(hiddenInOrder);
    return out;
}

std::vector<RailMenuItem> parseRailMenuItems(const Json* value) {
    std::vector<RailMenuItem> out;
    if (!value || !value->is_array()) return out;
    for (const Json& e : *value) {
        // Entries that aren't strings, unknown names and repeats are skipped one by one, so a bad
        // entry doesn't cost the rest: ["org", 3, "x", "org", "mail"] gives org, mail.
        if (!e.is_string()) continue;
        const auto item = railMenuItemByName(json::qstr(e.get<std::string>()));
        if (item && !contains(out, *item)) out.push_back(*item);
    }
    return out;
}

RailMenuLayout RailMenuLayout::fromJson(const Json* value) {
    // Only a value that isn't an object gives the plain defaults; an object with bad members goes
    // through the repairs below.
    if (!value || !value->is_object()) return defaults();
    const std::vector<RailMenuItem> named = parseRailMenuItems(member(*value, "order"));
    std::vector<RailMenuItem> order;
    std::vector<RailMenuItem> bottom;
    const Json* bottomValue = member(*value, "bottom");
    // A "bottom" array, even an empty one, means that both groups were stored. The bottom group is
    // read first, and the top group is what "order" names beyond it.
    if (bottomValue && bottomValue->is_array()) {
        for (RailMenuItem i : parseRailMenuItems(bottomValue))
            if (i != RailMenuItem::talk) bottom.push_back(i);
        for (RailMenuItem i : named)
            if (!contains(bottom, i)) order.push_back(i);
    } else {
        // Without a "bottom" array only the items of the default top group are taken from "order",
        // and the bottom group is the default. Order [mail, mine, talk] leaves mine, talk here;
        // the steps below add approvals and notices and move talk, giving talk, mine, approvals,
        // notices.
        for (RailMenuItem i : named)
            if (hideable(i)) order.push_back(i);
        bottom = kBottomDefaults;
    }
    // Items named in neither group are appended to their default one, so no item is lost when the
    // stored value is incomplete. With both loops done, each item is present exactly once.
    for (RailMenuItem i : kTopDefaults)
        if (!contains(order, i) && !contains(bottom, i)) order.push_back(i);
    for (RailMenuItem i : kBottomDefaults)
        if (!contains(order, i) && !contains(bottom, i)) bottom.push_back(i);
    // Puts talk first wherever it was stored. canMoveRailItemUp and moveRailItemBefore count on
    // this place.
    order.erase(std::remove(order.begin(), order.end(), RailMenuItem::talk), order.end());
    order.insert(order.begin(), RailMenuItem::talk);
    std::set<RailMenuItem> hidden;
    // Names of items that can't be hidden are dropped, so a stored value can't remove settings
    // from the rail.
    for (RailMenuItem i : parseRailMenuItems(member(*value, "hidden")))
        if (hideable(i)) hidden.insert(i);
    return RailMenuLayout{std::move(order), std::move(bottom), std::move(hidden), RailSide::left};
}

// Hidden items get no shortcut, so hiding or moving an item shifts the places of those after it.
std::vector<RailMenuItem> shortcutRailItems(const RailMenuLayout& layout) {
    std::vector<RailMenuItem> out;
    for (RailMenuItem i : layout.visibleTop())
        if (i != RailMenuItem::settings) out.push_back(i);
    for (RailMenuItem i : layout.visibleBottom())
        if (i != RailMenuItem::settings) out.push_back(i);
    return out;
}

namespace {

// The result is signed so that -1 can mean absent and comparisons with std::ssize stay free of
// unsigned wraparound.
std::ptrdiff_t indexIn(const std::vector<RailMenuItem>& list, RailMenuItem item) {
    const auto it = std::find(list.begin(), list.end(), item);
    return it == list.end() ? -1 : it - list.begin();
}

// The shared last step of the reordering edits: it replaces the groups and carries the hidden set
// over, so moving an item never changes whether it is shown.
RailMenuLayout withGroups(const RailMenuLayout& rail, std::vector<RailMenuItem> top, std::vector<RailMenuItem> bottom) {
    return RailMenuLayout{std::move(top), std::move(bottom), rail.hidden, RailSide::left};
}

}  // namespace

bool canMoveRailItemUp(const RailMenuLayout& rail, RailMenuItem item) {
    if (item == RailMenuItem::talk) return false;
    const auto top = indexIn(rail.order, item);
    if (top >= 0) return top >= 2;  // the second place cannot pass talk
    // Each place in the bottom group will do, since its first item moves up into the top group.
    return indexIn(rail.bottom, item) >= 0;
}

bool canMoveRailItemDown(const RailMenuLayout& rail, RailMenuItem item) {
    if (item == RailMenuItem::talk) return false;
    // The last item of the top group can move down too: it goes into the bottom group. Only the
    // last item of the bottom group has nowhere to go.
    if (indexIn(rail.order, item) >= 0) return true;
    const auto bottom = indexIn(rail.bottom, item);
    return bottom >= 0 && bottom + 1 < std::ssize(rail.bottom);
}

RailMenuLayout moveRailItemUp(const RailMenuLayout& rail, RailMenuItem item) {
    // This check carries the bounds for the steps below: an item found in the top group has index
    // 2 or more, and one that isn't there is in the bottom group.
    if (!canMoveRailItemUp(rail, item)) return rail;
    std::vector<RailMenuItem> top = rail.order;
    std::vector<RailMenuItem> bottom = rail.bottom;
    if (const auto i = indexIn(top, item); i >= 0) {
        std::swap(top[i], top[i - 1]);
    } else if (const auto j = indexIn(bottom, item); j == 0) {
        // The first bottom item crosses over to the end of the top group: top [talk, mine], bottom
        // [org, mail] with org moved up gives [talk, mine, org] and [mail].
        bottom.erase(bottom.begin());
        top.push_back(item);
    } else {
        std::swap(bottom[j], bottom[j - 1]);
    }
    return withGroups(rail, std::move(top), std::move(bottom));
}

RailMenuLayout moveRailItemDown(const RailMenuLayout& rail, RailMenuItem item) {
    if (!canMoveRailItemDown(rail, item)) return rail;
    std::vector<RailMenuItem> top = rail.order;
    std::vector<RailMenuItem> bottom = rail.bottom;
    if (const auto i = indexIn(top, item); i >= 0) {
        // Mirror of the crossing in moveRailItemUp: the last top item becomes the first bottom
        // one. As talk can't be moved, the top group keeps at least that item.
        if (i + 1 == std::ssize(top)) {
            top.pop_back();
            bottom.insert(bottom.begin(), item);
        } else {
            std::swap(top[i], top[i + 1]);
        }
    } else {
        // The check at the start ensures that the item is here and isn't the last one, so j + 1 is
        // in range.
        const auto j = indexIn(bottom, item);
        std::swap(bottom[j], bottom[j + 1]);
    }
    return withGroups(rail, std::move(top), std::move(bottom));
}

RailMenuLayout moveRailItemBefore(const RailMenuLayout& rail, RailMenuItem dragged, RailMenuItem target) {
    if (dragged == target || dragged == RailMenuItem::talk) return rail;
    // A target in neither group must be refused here, because the insertion at the end uses its
    // index without another check.
    if (indexIn(rail.order, target) < 0 && indexIn(rail.bottom, target) < 0) return rail;
    std::vector<RailMenuItem> top = rail.order;
    std::vector<RailMenuItem> bottom = rail.bottom;
    // The dragged item is taken out before the target's index is looked up, as the removal shifts
    // the places after it. In [talk, approvals, notices, mine], dragging approvals onto mine finds
    // mine at 2 and gives [talk, notices, approvals, mine].
    std::erase(top, dragged);
    std::erase(bottom, dragged);
    if (target == RailMenuItem::talk) {
        // Place 1 is just behind talk; the minimum keeps the position valid if the top group is
        // empty.
        top.insert(top.begin() + std::min<std::ptrdiff_t>(1, std::ssize(top)), dragged);
    } else if (const auto i = indexIn(top, target); i >= 0) {
        top.insert(top.begin() + i, dragged);
    } else {
        bottom.insert(bottom.begin() + indexIn(bottom, target), dragged);
    }
    return withGroups(rail, std::move(top), std::move(bottom));
}

RailMenuLayout toggleRailItemHidden(const RailMenuLayout& rail, RailMenuItem item) {
    if (!hideable(item)) return rail;
    RailMenuLayout out = rail;
    // erase returns the number removed, so a hidden item is shown again and one that was visible
    // goes into the set.
    if (!out.hidden.erase(item)) out.hidden.insert(item);
    out.side = RailSide::left;
    return out;
}

RailMenuLayout withDefaultRailOrder(const RailMenuLayout& rail) { return withGroups(rail, kTopDefaults, kBottomDefaults); }

namespace {
// The "rail" section alone, compared by value: writes to other sections leave it as it is.
const NotifierProvider<PrefsSelectionNotifier> storedRailSectionProvider{
    "storedRailSectionProvider", [](Ref& ref) { return selectUserPrefs(ref, PreferenceSection::rail); }};
}  // namespace

const Provider<RailMenuLayout> storedRailMenuLayoutProvider{"storedRailMenuLayoutProvider", [](Ref& ref) {
    const Json& section = ref.watch(storedRailSectionProvider);
    // A null section takes the same path as a missing value and gives the default arrangement.
    RailMenuLayout layout = RailMenuLayout::fromJson(section.is_null() ? nullptr : &section);
    // Clears the hidden set only in the copy handed out. The stored section keeps it, so the same
    // items are hidden again once layouts are enabled.
    if (!ref.watch(workspaceLayoutsEnabledProvider)) layout.hidden.clear();
    return layout;
}};

namespace {
// The edited arrangement alone, so that other edits do not rebuild the rail.
const Provider<std::optional<RailMenuLayout>> editedRailMenuLayoutProvider{"editedRailMenuLayoutProvider", [](Ref& ref) {
    const std::optional<LayoutEditState>& edit = ref.watch(layoutEditProvider);
    return edit ? std::optional<RailMenuLayout>(edit->rail) : std::nullopt;
}};
}  // namespace

const Provider<RailMenuLayout> railMenuLayoutProvider{"railMenuLayoutProvider", [](Ref& ref) {
    // An open edit returns before the stored arrangement is watched, so what the screens show
    // comes from the working copy alone.
    if (const std::optional<RailMenuLayout>& edited = ref.watch(editedRailMenuLayoutProvider)) return *edited;
    return ref.watch(storedRailMenuLayoutProvider);
}};

const NotifierProvider<LayoutEditNotifier> layoutEditProvider{
    "layoutEditProvider", [](Ref&) { return std::make_shared<LayoutEditNotifier>(); }};

// Does nothing when no edit is open. An argument left empty keeps its half of the state, and both
// halves are published in a single setState call.
void LayoutEditNotifier::update(std::optional<WorkspaceLayout> layout, std::optional<RailMenuLayout> rail) {
    if (!state()) return;
    LayoutEditState next = *state();
    if (layout) next.layout = std::move(*layout);
    if (rail) next.rail = std::move(*rail);
    setState(std::move(next));
}

void LayoutEditNotifier::moveEditedBlockByArrow(LayoutBlock block, DropArea direction) {
    // The check comes first because state()-> on an empty optional would be undefined behaviour.
    if (state()) update(moveBlockByArrow(state()->layout, block, direction));
}

void LayoutEditNotifier::removeBlockFromEditedLayout(LayoutBlock block) {
    if (state()) update(removeBlockFromLayout(state()->layout, block));
}

// ---- key hints ------------------------------------------------------------------------------

std::vector<ShortcutEntry> applyCustomBindings(std::vector<ShortcutEntry> entries, const ShortcutSettings& settings) {
    for (ShortcutEntry& e : entries) {
        const KeyCombo* custom = settings.binding(bindingId(e));
        // Entries marked fixed keep their catalogue keys even if the settings hold a binding for
        // them.
        if (!custom || e.fixed) continue;
        // A custom binding replaces all the default combinations of an entry, not just the first.
        // Labels and activators are set together so that the keys shown are the keys that work.
        e.keyLabels = {custom->labels()};
        e.activators = {KeyActivator{custom->key, custom->ctrl, custom->shift, custom->alt, custom->meta, false}};
    }
    return entries;
}

std::vector<ShortcutEntry> platformShortcuts(PlatformKind platform, const ShortcutSettings& settings, ComposerSendKey sendKey) {
    std::vector<ShortcutEntry> entries = shortcutCatalog(platform == PlatformKind::web, sendKey);
    if (platform == PlatformKind::web) {
        // Browsers keep only the entries marked as working there, Windows keeps the whole
        // catalogue, and other platforms get an empty list and so no key hints.
        std::erase_if(entries, [](const ShortcutEntry& e) { return !e.worksInBrowser; });
    } else if (platform != PlatformKind::windows) {
        entries.clear();
    }
    return applyCustomBindings(std::move(entries), settings);
}

std::optional<QString> shortcutKeyText(PlatformKind platform, const ShortcutSettings& settings, const QString& id) {
    if (!ShortcutSettings::isActionEnabled(settings, id)) return std::nullopt;
    if (isShortcutBlockedInBrowser(platform, settings, id)) return std::nullopt;
    // Uses the default send key, as none is passed. Of several combinations only the first is
    // shown, its labels joined with plus signs: "Ctrl" and "1" give "Ctrl+1". An unknown id, or an
    // entry without labels, gives no text.
    for (const ShortcutEntry& e : platformShortcuts(platform, settings))
        if (bindingId(e) == id && !e.keyLabels.empty()) return e.keyLabels.front().join(QLatin1Char('+'));
    return std::nullopt;
}

}  // namespace kesto

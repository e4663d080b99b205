/*
 * Holds the state behind the rail and the right panel and picks, by window width, which holder
 * answers. Wide windows use flags backed by the user's stored preferences, narrow ones use flags
 * that start false and are not stored here. The setters and readers make the same width choice, so
 * a value set at one width is the one read back at that width. A room's claim is kept apart from
 * the open flag and hides the panel without closing it. The user-bound holders watch the current
 * user id and are built again when it changes.
 */
#include "frame_model/frame_holders.h"

#include <QWidget>

#include "session/session_notifier.h"
#include "settings_model/user_prefs.h"

namespace kesto {

// The static is built on the first call, and each caller gets the same shared object.
const std::shared_ptr<OptionalOffset>& phoneTabBarTopNotifier() {
    static const auto top = std::make_shared<OptionalOffset>();  // never disposed: the arrival host outlives frames
    return top;
}

// ---- persisted flags ------------------------------------------------------------------------

namespace {

// Only a JSON true under the key gives true. A missing section, a section that is not an object, a
// missing key or another type, such as 1 or "true", gives false.
bool storedFlag(const UserPrefsState& prefs, const QString& key) {
    const std::optional<Json> shape = sectionOf(prefs, PreferenceSection::shape);
    if (!shape || !shape->is_object()) return false;
    auto it = shape->find(json::sstr(key));
    return it != shape->end() && it->is_boolean() && it->get<bool>();
}

std::shared_ptr<PersistedFlagNotifier> buildPersistedFlag(Ref& ref, const QString& key) {
    ref.watch(currentUserIdProvider);  // a new user starts from their own stored value
    Container& c = ref.container();
    auto n = std::make_shared<PersistedFlagNotifier>(c, key, storedFlag(c.read(userPrefsProvider), key));
    // The listener holds the notifier weakly, so the subscription does not keep it alive, and a
    // preference change that arrives after it is gone does nothing.
    std::weak_ptr<PersistedFlagNotifier> weak = n;
    ref.listen(userPrefsProvider, [weak, key](const UserPrefsState*, const UserPrefsState& next) {
        if (auto self = weak.lock()) self->storedChanged(storedFlag(next, key));
    });
    return n;
}

}  // namespace

PersistedFlagNotifier::PersistedFlagNotifier(Container& container, QString key, bool initial)
    : Notifier(initial), container_(&container), key_(std::move(key)) {}

void PersistedFlagNotifier::set(bool value) {
    // Marked before the equality test, so choosing the value already shown also counts as the
    // user's choice. With the flag at false, set(false) stores nothing, yet a stored true that
    // arrives later no longer changes it.
    userSet_ = true;
    if (state() == value) return;
    setState(value);
    const std::string k = json::sstr(key_);
    container_->read(userPrefsProvider.notifier()).update(PreferenceSection::shape, [k, value](const std::optional<Json>& current) {
        // Starts from the section's present content so that its other keys survive the write. A
        // missing or non-object section is replaced by a new object holding just this key.
        Json map = current && current->is_object() ? *current : Json::object();
        map[k] = value;
        return map;
    });
}

void PersistedFlagNotifier::storedChanged(bool stored) {
    // After set() this does nothing, so neither the echo of the flag's own write nor a late load
    // can overturn the user's choice.
    if (!userSet_) setState(stored);
}

const NotifierProvider<PersistedFlagNotifier> railExpandedProvider{
    "railExpandedProvider", [](Ref& ref) { return buildPersistedFlag(ref, QStringLiteral("railExpanded")); }};
const NotifierProvider<PersistedFlagNotifier> rightPanelOpenProvider{
    "rightPanelOpenProvider", [](Ref& ref) { return buildPersistedFlag(ref, QStringLiteral("panelOpen")); }};

namespace {
// Watching the user id is what resets the flag: a new user gets a new notifier at false.
std::shared_ptr<FlagNotifier> sessionFlag(Ref& ref) {
    ref.watch(currentUserIdProvider);
    return std::make_shared<FlagNotifier>(false);
}
}  // namespace

const NotifierProvider<FlagNotifier> narrowRailOpenProvider{"narrowRailOpenProvider", sessionFlag};
const NotifierProvider<FlagNotifier> narrowRightPanelOpenProvider{"narrowRightPanelOpenProvider", sessionFlag};
const NotifierProvider<RoomPanelClaimNotifier> roomPanelClaimProvider{"roomPanelClaimProvider", [](Ref& ref) {
    ref.watch(currentUserIdProvider);
    return std::make_shared<RoomPanelClaimNotifier>();
}};
const Provider<std::shared_ptr<FrameRegistry>> frameRegistryProvider{
    "frameRegistryProvider", [](Ref&) { return std::make_shared<FrameRegistry>(); }};

// ---- setters --------------------------------------------------------------------------------

void setRightPanelOpen(const QWidget* context, Container& container, bool open) {
    // The claim must go as well, because a claimed side keeps the panel hidden even when its flag
    // is true. Closing leaves a room's claim in place.
    if (open) container.read(roomPanelClaimProvider.notifier()).release();
    if (isNarrowWidth(context)) container.read(narrowRightPanelOpenProvider.notifier()).set(open);
    else container.read(rightPanelOpenProvider.notifier()).set(open);
}

void setRailExpanded(const QWidget* context, Container& container, bool expanded) {
    if (isNarrowWidth(context)) container.read(narrowRailOpenProvider.notifier()).set(expanded);
    else container.read(railExpandedProvider.notifier()).set(expanded);
}

void toggleRightPanel(const QWidget* context, Container& container) {
    // Toggles what is seen, not the stored flag. With the flag true and a room claiming the side,
    // the panel counts as hidden, so the toggle opens it and drops the claim.
    setRightPanelOpen(context, container, !isRightPanelShownNow(context, container));
}

bool rightPanelOpenForWidth(bool narrow, Ref& ref) {
    // Only the holder for the given width is watched, so a change in the other one does not
    // rebuild the caller.
    return narrow ? ref.watch(narrowRightPanelOpenProvider) : ref.watch(rightPanelOpenProvider);
}

bool rightPanelOpenForWidth(const QWidget* context, Container& container) {
    return isNarrowWidth(context) ? container.read(narrowRightPanelOpenProvider) : container.read(rightPanelOpenProvider);
}

bool railExpandedForWidth(bool narrow, Ref& ref) {
    return narrow ? ref.watch(narrowRailOpenProvider) : ref.watch(railExpandedProvider);
}

bool railExpandedForWidth(const QWidget* context, Container& container) {
    return isNarrowWidth(context) ? container.read(narrowRailOpenProvider) : container.read(railExpandedProvider);
}

bool isRightPanelShown(bool narrow, Ref& ref) {
    const bool open = rightPanelOpenForWidth(narrow, ref);
    // The claim is watched only while the panel is open; when the flag turns true the caller is
    // rebuilt and starts to watch it.
    return open && !ref.watch(roomPanelClaimProvider).claimed;
}

bool isRightPanelShownNow(const QWidget* context, Container& container) {
    return rightPanelOpenForWidth(context, container) && !container.read(roomPanelClaimProvider).claimed;
}

}  // namespace kesto

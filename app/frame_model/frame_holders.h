#pragma once

// The frame-level state holders: the phone tab bar's place, the rail and right-panel flags with
// their setters, the claim of a room's own side panel and the frame's registry of callbacks and
// view makers.

#include <QDateTime>
#include <QString>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include "core/main_window.h"
#include "core/state_container.h"
#include "frame_model/phone_pages.h"
#include "ui/reporters.h"
#include "ui/window_size_watch.h"

class QWidget;

namespace kesto {

enum class ShellSection;  // core/shell_section.h

// ---- the phone tab bar -----------------------------------------------------------------------

// The window y of the phone tab bar's top edge; none while no tab bar is on screen. One for the
// whole process, written by the tab bar's reporter after each frame in which it moved.
const std::shared_ptr<OptionalOffset>& phoneTabBarTopNotifier();

// ---- rail and right panel -------------------------------------------------------------------

// A flag kept in the synced "shape" section: it follows the stored value (true only when stored
// exactly true) until the user sets it in this session.
class PersistedFlagNotifier : public Notifier<bool>, public std::enable_shared_from_this<PersistedFlagNotifier> {
public:
    PersistedFlagNotifier(Container& container, QString key, bool initial);
    // Marks the flag as set by the user; a change is stored in the shape section.
    void set(bool value);
    // A new stored value (a load from the server, another writer).
    void storedChanged(bool stored);
    bool userSet() const { return userSet_; }
    const QString& key() const { return key_; }

private:
    Container* container_;
    QString key_;
    bool userSet_ = false;
};

// The rail shown wide on windows at least 1100 wide ("railExpanded").
extern const NotifierProvider<PersistedFlagNotifier> railExpandedProvider;
// The right panel open on windows at least 1100 wide ("panelOpen").
extern const NotifierProvider<PersistedFlagNotifier> rightPanelOpenProvider;
// The overlay forms on narrow windows; never stored.
extern const NotifierProvider<FlagNotifier> narrowRailOpenProvider;
extern const NotifierProvider<FlagNotifier> narrowRightPanelOpenProvider;

// An open room that shows its own info or search panel claims the right side.
struct RoomPanelClaim {
    bool claimed = false;
    const void* owner = nullptr;
    bool operator==(const RoomPanelClaim&) const = default;
};
class RoomPanelClaimNotifier : public Notifier<RoomPanelClaim> {
public:
    RoomPanelClaimNotifier() : Notifier(RoomPanelClaim{}) {}
    void claim(const void* owner) { setState({true, owner}); }
    // Only the owner lets go.
    void releaseBy(const void* owner) {
        if (state().owner == owner) setState({});
    }
    // Opening the right panel takes the side back from whoever holds it.
    void release() { setState({}); }
};
extern const NotifierProvider<RoomPanelClaimNotifier> roomPanelClaimProvider;

// The frame's callbacks that other parts call: open the global search, select a section, play
// the desktop frame's entrance again; and the frame's views that pages below it place, whose
// makers the frame gives when the shell is made (before any page of it), so a page built where no
// shell was ever made (a room view on its own) goes without them.
class FrameRegistry {
public:
    using Callback = std::function<void()>;
    using SectionCallback = std::function<void(ShellSection section)>;
    using PhoneTopBarMaker = std::function<QWidget*(Container& container, const QString& key, QWidget* parent)>;
    using PhoneTabBarMaker = std::function<QWidget*(Container& container, std::optional<PhoneTab> selected,
                                                    std::function<void(PhoneTab)> onTab, const QString& key, QWidget* parent)>;
    // A tap on a row (not its avatar) calls back with the person's id.
    using FavoritesListMaker =
        std::function<QWidget*(Container& container, std::function<void(const QString& personId)> choose, QWidget* parent)>;
    // The profile card's content for a person.
    using PersonCardMaker = std::function<QWidget*(Container& container, const QString& userId)>;
    std::shared_ptr<Callback> openSearch;
    std::shared_ptr<SectionCallback> selectSection;
    std::shared_ptr<Callback> replayEntrance;
    PhoneTopBarMaker phoneTopBar;
    PhoneTabBarMaker phoneTabBar;
    FavoritesListMaker favoritesList;
    PersonCardMaker personCard;
    // Null while the frame has not given its maker.
    QWidget* makePhoneTopBar(Container& container, const QString& key, QWidget* parent) const {
        return phoneTopBar ? phoneTopBar(container, key, parent) : nullptr;
    }
    QWidget* makePhoneTabBar(Container& container, std::optional<PhoneTab> selected, std::function<void(PhoneTab)> onTab,
                             const QString& key, QWidget* parent) const {
        return phoneTabBar ? phoneTabBar(container, selected, std::move(onTab), key, parent) : nullptr;
    }
    QWidget* makeFavoritesList(Container& container, std::function<void(const QString& personId)> choose, QWidget* parent) const {
        return favoritesList ? favoritesList(container, std::move(choose), parent) : nullptr;
    }
    QWidget* makePersonCard(Container& container, const QString& userId) const {
        return personCard ? personCard(container, userId) : nullptr;
    }
    // Removes the registered callback only when it is still the given one.
    void clearSearch(const std::shared_ptr<Callback>& mine) {
        if (openSearch == mine) openSearch.reset();
    }
    void clearSelect(const std::shared_ptr<SectionCallback>& mine) {
        if (selectSection == mine) selectSection.reset();
    }
    void clearReplay(const std::shared_ptr<Callback>& mine) {
        if (replayEntrance == mine) replayEntrance.reset();
    }
};
extern const Provider<std::shared_ptr<FrameRegistry>> frameRegistryProvider;

// The setters take a widget for the width of its window.
void setRightPanelOpen(const QWidget* context, Container& container, bool open);
void setRailExpanded(const QWidget* context, Container& container, bool expanded);
void toggleRightPanel(const QWidget* context, Container& container);
// The narrow or the persisted holder by the window width: watched in a build, or read.
bool rightPanelOpenForWidth(bool narrow, Ref& ref);
bool rightPanelOpenForWidth(const QWidget* context, Container& container);
bool railExpandedForWidth(bool narrow, Ref& ref);
bool railExpandedForWidth(const QWidget* context, Container& container);
// The panel is open for the width and no room claims the side.
bool isRightPanelShown(bool narrow, Ref& ref);
bool isRightPanelShownNow(const QWidget* context, Container& container);

}  // namespace kesto

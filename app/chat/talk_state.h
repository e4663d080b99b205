#pragma once

// The chat list's state (tab, unread-only, sort, search open) and the pure rules that turn the
// cached room list into the rows to show.

#include <QString>
#include <optional>
#include <vector>

#include "core/json.h"
#include "core/state_container.h"
#include "link/chat_session.h"

namespace kesto {

enum class TalkTab { chats, meeting, personal };
QString talkTabLabel(TalkTab tab);

enum class TalkChip { all, unread, meeting, favorites };
QString talkChipLabel(TalkChip chip);
// The chip's control key ("seg-TalkTab.chats", "talk-unread-only", ...).
QString talkChipKey(TalkChip chip);

enum class TalkSort { recent, unread };
QString talkSortLabel(TalkSort sort);
// The stored value: the member's name.
QString talkSortName(TalkSort sort);

// The selected tab; lives as long as the app and starts at chats.
extern const NotifierProvider<ValueNotifier<TalkTab>> talkTabProvider;
// Whether the chat list's search field is open; starts closed.
extern const NotifierProvider<ValueNotifier<bool>> roomSearchOpenProvider;

// From the synced chat section: "talkUnreadOnly" counts only as the JSON value true, and
// "talkSort" is unread only for the text "unread".
bool talkUnreadOnlyFrom(const Json& stored);
TalkSort talkSortFrom(const Json& stored);
extern const Provider<bool> talkUnreadOnlyProvider;
extern const Provider<TalkSort> talkSortProvider;
void setTalkUnreadOnly(Container& container, bool on);
void setTalkSort(Container& container, TalkSort sort);

// Phone width offers the personal tab as well.
std::vector<TalkTab> talkTabsFor(bool phoneWidth);
// The selected tab when offered, else the first offered one.
TalkTab offeredTalkTab(TalkTab selected, const std::vector<TalkTab>& offered);

struct TalkChipBar {
    std::vector<TalkChip> chips;
    TalkChip selected = TalkChip::all;
    TalkSort sort = TalkSort::recent;
    bool sortEnabled = false;
    bool operator==(const TalkChipBar&) const = default;
};
TalkChipBar buildTalkChipBar(const std::vector<TalkTab>& offered, TalkTab selected, bool unreadOnly, TalkSort sort);

struct TalkChipChoice {
    TalkTab tab = TalkTab::chats;
    bool unreadOnly = false;
    bool operator==(const TalkChipChoice&) const = default;
};
// The tab and unread-only flag after choosing `chosen` while `before` was selected.
TalkChipChoice talkChipChoice(TalkChip chosen, TalkChip before, bool unreadOnly);
// Applies a chip to the holders (the flag is written only when it changes).
void selectTalkChip(Container& container, TalkChip chosen, TalkChip before);

// What the list uses on a tab: the stored sort and flag only on chats, the search text except
// on personal.
struct TalkListSettings {
    TalkSort sort = TalkSort::recent;
    bool unreadOnly = false;
    QString search;
    bool operator==(const TalkListSettings&) const = default;
};
TalkListSettings effectiveTalkSettings(TalkTab tab, TalkSort storedSort, bool storedUnreadOnly, const QString& search);

// Unread-only keeps rooms with unread messages and the open room; sort unread puts pinned rooms
// first, then unpinned ones by unread count, otherwise keeping the source order.
RoomList sortAndFilterRooms(const RoomList& rooms, const std::optional<QString>& openRoomId, TalkSort sort,
                            bool unreadOnly);

// The rows of the chats and meeting tabs from the source order: meeting lists group rooms only.
RoomList selectTalkRooms(const RoomList& source, TalkTab tab, const QString& myId, const TalkListSettings& settings,
                         const std::optional<QString>& openRoomId);

}  // namespace kesto

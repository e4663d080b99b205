/*
 * Turns the selected tab and the stored chat preferences into the chip bar's state and the rows
 * the chat list shows. A preference is read through a tolerant parser into a typed provider, and
 * the setters write it back under the same key. Rows take one path: effectiveTalkSettings decides
 * what counts on the tab, selectTalkRooms filters by tab and search, and sortAndFilterRooms
 * finishes the list. Apart from the providers and the functions taking a container, everything
 * here depends on its arguments alone.
 */
#include "chat/talk_state.h"

#include <algorithm>

#include "people/people_search.h"
#include "settings_model/user_prefs.h"

namespace kesto {

QString talkTabLabel(TalkTab tab) {
    switch (tab) {
    case TalkTab::chats: return QStringLiteral("대화");
    case TalkTab::meeting: return QStringLiteral("회의");
    case TalkTab::personal: return QStringLiteral("개인");
    }
    return {};
}

QString talkChipLabel(TalkChip chip) {
    switch (chip) {
    case TalkChip::all: return QStringLiteral("전체");
    case TalkChip::unread: return QStringLiteral("안읽음");
    case TalkChip::meeting: return QStringLiteral("회의");
    case TalkChip::favorites: return QStringLiteral("즐겨찾기");
    }
    return {};
}

// Keys follow the tab a chip leads to, so all has the chats key and favorites the personal key.
// Unread shares the chats tab with all and therefore has a key of its own.
QString talkChipKey(TalkChip chip) {
    switch (chip) {
    case TalkChip::all: return QStringLiteral("seg-TalkTab.chats");
    case TalkChip::unread: return QStringLiteral("talk-unread-only");
    case TalkChip::meeting: return QStringLiteral("seg-TalkTab.meeting");
    case TalkChip::favorites: return QStringLiteral("seg-TalkTab.personal");
    }
    return {};
}

QString talkSortLabel(TalkSort sort) {
    return sort == TalkSort::unread ? QStringLiteral("안 읽은 메시지 순") : QStringLiteral("최신 메시지 순");
}

// setTalkSort stores this text and talkSortFrom reads it back. If "unread" changed here alone, a
// stored unread sort would come back as recent.
QString talkSortName(TalkSort sort) {
    return sort == TalkSort::unread ? QStringLiteral("unread") : QStringLiteral("recent");
}

const NotifierProvider<ValueNotifier<TalkTab>> talkTabProvider{
    "talkTabProvider", [](Ref&) { return std::make_shared<ValueNotifier<TalkTab>>(TalkTab::chats); }};

const NotifierProvider<ValueNotifier<bool>> roomSearchOpenProvider{
    "roomSearchOpenProvider", [](Ref&) { return std::make_shared<ValueNotifier<bool>>(false); }};

// The type test comes first, so get runs only on a boolean. Null, the number 1 and the text "true"
// all give false.
bool talkUnreadOnlyFrom(const Json& stored) { return stored.is_boolean() && stored.get<bool>(); }

TalkSort talkSortFrom(const Json& stored) {
    return stored.is_string() && stored.get<std::string>() == "unread" ? TalkSort::unread : TalkSort::recent;
}

namespace {

// Each reads one key alone, so writes of other chat keys rebuild neither.
const NotifierProvider<PrefsSelectionNotifier> storedTalkUnreadOnlyProvider{
    "storedTalkUnreadOnlyProvider", [](Ref& ref) { return selectUserPrefs(ref, PreferenceSection::chat, "talkUnreadOnly"); }};
const NotifierProvider<PrefsSelectionNotifier> storedTalkSortProvider{
    "storedTalkSortProvider", [](Ref& ref) { return selectUserPrefs(ref, PreferenceSection::chat, "talkSort"); }};

}  // namespace

const Provider<bool> talkUnreadOnlyProvider{
    "talkUnreadOnlyProvider", [](Ref& ref) { return talkUnreadOnlyFrom(ref.watch(storedTalkUnreadOnlyProvider)); }};

const Provider<TalkSort> talkSortProvider{
    "talkSortProvider", [](Ref& ref) { return talkSortFrom(ref.watch(storedTalkSortProvider)); }};

// Writes the preference only; talkUnreadOnlyProvider gets the new value through the stored key it
// watches, so the key must be the same in both places.
void setTalkUnreadOnly(Container& container, bool on) {
    container.read(userPrefsProvider.notifier()).setChatValue(QStringLiteral("talkUnreadOnly"), Json(on));
}

void setTalkSort(Container& container, TalkSort sort) {
    container.read(userPrefsProvider.notifier()).setChatValue(QStringLiteral("talkSort"), Json(json::sstr(talkSortName(sort))));
}

// The order matters twice: offeredTalkTab falls back to the first entry, so chats has to lead.
std::vector<TalkTab> talkTabsFor(bool phoneWidth) {
    if (phoneWidth) return {TalkTab::chats, TalkTab::meeting, TalkTab::personal};
    return {TalkTab::chats, TalkTab::meeting};
}

// With personal selected and only chats and meeting offered, the result is chats. An empty offer
// leaves the selection as it is, and talkTabProvider is not written.
TalkTab offeredTalkTab(TalkTab selected, const std::vector<TalkTab>& offered) {
    if (offered.empty() || std::find(offered.begin(), offered.end(), selected) != offered.end()) return selected;
    return offered.front();
}

// Expects a selected tab that is among the offered ones, as offeredTalkTab gives for a non-empty
// offer, so that the selected chip is also in the bar.
TalkChipBar buildTalkChipBar(const std::vector<TalkTab>& offered, TalkTab selected, bool unreadOnly, TalkSort sort) {
    const auto has = [&](TalkTab t) { return std::find(offered.begin(), offered.end(), t) != offered.end(); };
    TalkChipBar bar;
    if (has(TalkTab::chats)) {
        bar.chips.push_back(TalkChip::all);
        bar.chips.push_back(TalkChip::unread);
    }
    if (has(TalkTab::meeting)) bar.chips.push_back(TalkChip::meeting);
    if (has(TalkTab::personal)) bar.chips.push_back(TalkChip::favorites);
    switch (selected) {
    case TalkTab::personal: bar.selected = TalkChip::favorites; break;
    case TalkTab::meeting: bar.selected = TalkChip::meeting; break;
    case TalkTab::chats: bar.selected = unreadOnly ? TalkChip::unread : TalkChip::all; break;
    }
    bar.sort = sort;
    // Matches effectiveTalkSettings, which uses the stored sort on chats alone.
    bar.sortEnabled = selected == TalkTab::chats;
    return bar;
}

TalkChipChoice talkChipChoice(TalkChip chosen, TalkChip before, bool unreadOnly) {
    switch (chosen) {
    case TalkChip::all: return {TalkTab::chats, false};
    // Choosing unread while it is selected switches it off, which puts the selection back on all.
    // Coming from another chip it switches on.
    case TalkChip::unread: return {TalkTab::chats, before != TalkChip::unread};
    // The flag passes through unchanged here and for favorites, so moving to these tabs writes no
    // preference.
    case TalkChip::meeting: return {TalkTab::meeting, unreadOnly};
    case TalkChip::favorites: return {TalkTab::personal, unreadOnly};
    }
    return {TalkTab::chats, unreadOnly};
}

void selectTalkChip(Container& container, TalkChip chosen, TalkChip before) {
    const bool unreadOnly = container.read(talkUnreadOnlyProvider);
    const TalkChipChoice next = talkChipChoice(chosen, before, unreadOnly);
    container.read(talkTabProvider.notifier()).set(next.tab);
    if (next.unreadOnly != unreadOnly) setTalkUnreadOnly(container, next.unreadOnly);
}

TalkListSettings effectiveTalkSettings(TalkTab tab, TalkSort storedSort, bool storedUnreadOnly, const QString& search) {
    TalkListSettings s;
    s.sort = tab == TalkTab::chats ? storedSort : TalkSort::recent;
    s.unreadOnly = tab == TalkTab::chats && storedUnreadOnly;
    if (tab != TalkTab::personal) s.search = search;
    return s;
}

RoomList sortAndFilterRooms(const RoomList& rooms, const std::optional<QString>& openRoomId, TalkSort sort,
                            bool unreadOnly) {
    // The shared rows themselves are moved about: no room is copied.
    RoomList::Rows kept;
    if (unreadOnly) {
        kept.reserve(rooms.size());
        for (const RoomList::Row& r : rooms.shared())
            if (r->room.unreadCount >= 1 || (openRoomId && r->room.id == *openRoomId)) kept.push_back(r);
    } else if (sort == TalkSort::recent) {
        // Nothing to drop or reorder, so the list goes back as it came.
        return rooms;
    } else {
        kept = rooms.shared();
    }
    // Example in source order: A with 1 unread, B pinned with 0, C with 5, D pinned with 9. The
    // result is B, D, C, A.
    if (sort == TalkSort::unread) {
        // stable_sort keeps the remembered position wherever the keys tie.
        std::stable_sort(kept.begin(), kept.end(), [](const RoomList::Row& a, const RoomList::Row& b) {
            if (a->room.pinned != b->room.pinned) return a->room.pinned;
            // Both rooms are pinned here and count as equal, so unread counts do not move pinned
            // rooms among themselves.
            if (a->room.pinned) return false;
            return a->room.unreadCount > b->room.unreadCount;
        });
    }
    return RoomList(std::move(kept));
}

RoomList selectTalkRooms(const RoomList& source, TalkTab tab, const QString& myId, const TalkListSettings& settings,
                         const std::optional<QString>& openRoomId) {
    if (tab == TalkTab::personal) return {};
    RoomList::Rows matching;
    matching.reserve(source.size());
    for (const RoomList::Row& r : source.shared()) {
        if (tab == TalkTab::meeting && r->room.type != QLatin1String("group")) continue;
        if (roomMatchesQuery(*r, myId, settings.search)) matching.push_back(r);
    }
    // Matching holds source rows in source order, so equal sizes mean that no row was dropped and
    // the source can be passed on without building a new list.
    return sortAndFilterRooms(matching.size() == source.size() ? source : RoomList(std::move(matching)), openRoomId,
                              settings.sort, settings.unreadOnly);
}

}  // namespace kesto

/*
 * Decides what the search shows by plain functions that keep no state and touch no widget. Both
 * composers trim the text, filter the rooms themselves and take the people as already found,
 * removing only the one whose id is myId. The panel gets lists cut to fixed limits; the dialog
 * gets the full lists for its counts, cut copies for display and the body that follows from them.
 */
#include "search/search_rules.h"

#include <algorithm>

#include "core/chat_records.h"
#include "people/people_search.h"

namespace kesto {

namespace {
constexpr int kPanelRooms = 5;
constexpr int kPanelPeople = 8;
constexpr int kSectionCut = 5;

std::vector<Person> withoutMe(const std::vector<Person>& people, const QString& myId, std::size_t limit) {
    std::vector<Person> out;
    for (const Person& p : people) {
        // The limit counts people kept, not people read: of nine with myId among them, all eight
        // others remain.
        if (out.size() >= limit) break;
        if (p.id != myId) out.push_back(p);
    }
    return out;
}

std::vector<RoomWithMembers> matchingRooms(const RoomList& rooms, const QString& myId, const QString& q, std::size_t limit) {
    std::vector<RoomWithMembers> out;
    // No text means no rooms, not every room.
    if (q.isEmpty()) return out;
    for (const RoomWithMembers& r : rooms) {
        if (out.size() >= limit) break;
        if (roomMatchesQuery(r, myId, q)) out.push_back(r);
    }
    return out;
}
}  // namespace

SearchOverlayGeometry searchOverlayGeometry(QSize window) {
    SearchOverlayGeometry g;
    g.width = std::max(0, std::min(560, window.width() - 32));
    // A window 500 high gives 412, which leaves 20 under a card that starts at 68. One 900 high
    // stops at 480.
    g.maxHeight = std::clamp(window.height() - 88, 120, 480);
    return g;
}

PanelResults composePanelResults(const RoomList& rooms, const std::vector<Person>& people, const QString& myId,
                                 const QString& text, bool overlay) {
    const QString q = text.trimmed();
    PanelResults r;
    r.rooms = matchingRooms(rooms, myId, q, kPanelRooms);
    r.people = withoutMe(people, myId, kPanelPeople);
    r.showAll = overlay && !q.isEmpty();
    return r;
}

int effectiveSelection(int stored, int actions) { return stored >= 0 && stored < actions ? stored : -1; }

int movedSelection(int stored, int actions, bool down) {
    if (actions <= 0) return stored;
    // The remainder of a negative number is negative in C++, so the count is added and the
    // remainder taken again. With 5 actions, -1 gives 0, 4 gives 0 and -3 gives 3.
    if (down) return ((stored + 1) % actions + actions) % actions;
    return stored > 0 ? stored - 1 : actions - 1;
}

QString searchTabLabel(SearchTab tab) {
    switch (tab) {
    case SearchTab::all: return QStringLiteral("전체");
    case SearchTab::people: return QStringLiteral("사람");
    case SearchTab::rooms: return QStringLiteral("대화방");
    }
    return {};
}

QString searchTabName(SearchTab tab) {
    switch (tab) {
    case SearchTab::all: return QStringLiteral("all");
    case SearchTab::people: return QStringLiteral("people");
    case SearchTab::rooms: return QStringLiteral("rooms");
    }
    return {};
}

SearchResultsView composeSearchResults(const RoomList& rooms, const std::optional<std::vector<Person>>& people, bool failed,
                                       SearchTab tab, const QString& myId, const QString& text) {
    SearchResultsView v;
    v.query = text.trimmed();
    v.rooms = matchingRooms(rooms, myId, v.query, rooms.size());
    v.waiting = !people.has_value();
    v.failed = failed;
    if (people) v.people = withoutMe(*people, myId, people->size());
    const bool peopleVisible = tab != SearchTab::rooms;
    const bool roomsVisible = tab != SearchTab::people;
    // The largest size_t means no cut. Seven people show as five with "더보기" on the all tab, and as
    // seven on their own.
    const std::size_t cut = tab == SearchTab::all ? kSectionCut : std::size_t(-1);
    if (peopleVisible)
        v.shownPeople.assign(v.people.begin(), v.people.begin() + std::ptrdiff_t(std::min(cut, v.people.size())));
    if (roomsVisible) v.shownRooms.assign(v.rooms.begin(), v.rooms.begin() + std::ptrdiff_t(std::min(cut, v.rooms.size())));
    v.morePeople = tab == SearchTab::all && v.people.size() > kSectionCut;
    v.moreRooms = tab == SearchTab::all && v.rooms.size() > kSectionCut;
    if (!v.query.isEmpty()) {
        v.roomsCount = int(v.rooms.size());
        if (!v.waiting) v.peopleCount = int(v.people.size());
    }
    // The order decides. A failed people search gives the error body only when no room is shown;
    // with rooms on screen it falls through to the sections. Waiting likewise shows busy only
    // while there is nothing to list.
    if (v.query.isEmpty()) v.body = SearchResultsBody::prompt;
    else if (failed && v.shownRooms.empty()) v.body = SearchResultsBody::error;
    else if (v.waiting && v.shownPeople.empty() && v.shownRooms.empty()) v.body = SearchResultsBody::busy;
    else if (!v.shownPeople.empty() || !v.shownRooms.empty()) v.body = SearchResultsBody::sections;
    else v.body = SearchResultsBody::empty;
    // Rooms are listed but people failed, so the note explains the gap, except on the rooms tab.
    v.peopleNote = v.body == SearchResultsBody::sections && failed && peopleVisible;
    return v;
}

QString searchRoomSubtitle(const RoomWithMembers& room, bool withCount) {
    if (room.room.type == QLatin1String("direct")) return QStringLiteral("1:1 채팅");
    if (!withCount) return QStringLiteral("그룹채팅");
    return QStringLiteral("그룹채팅 · ") + QString::number(room.members.size()) + QStringLiteral("명");
}

QString personPath(const QString& id) { return QStringLiteral("/org/") + encodePathSegment(id); }

}  // namespace kesto

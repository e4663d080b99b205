#pragma once

// What the global search shows, decided without widgets: the overlay's card, the panel's rows and
// actions with its selection, and the results dialog's tabs, counts, sections and body.

#include <QSize>
#include <QString>
#include <optional>
#include <vector>

#include "core/person.h"
#include "store/chat_database.h"

namespace kesto {

// The overlay's card in a window of the size: its width, its distance from the top and the most
// height its panel may take.
struct SearchOverlayGeometry {
    int width = 0;
    int top = 68;
    int maxHeight = 0;
    bool operator==(const SearchOverlayGeometry&) const = default;
};
SearchOverlayGeometry searchOverlayGeometry(QSize window);

// The panel's rows for a text: at most 5 matching rooms in list order, then at most 8 people in
// the server's order without me; in overlay mode with a text, one more action opens everything.
struct PanelResults {
    std::vector<RoomWithMembers> rooms;
    std::vector<Person> people;
    bool showAll = false;
    int actionCount() const { return int(rooms.size() + people.size()) + (showAll ? 1 : 0); }
};
PanelResults composePanelResults(const RoomList& rooms, const std::vector<Person>& people, const QString& myId,
                                 const QString& text, bool overlay);
// The stored selection while it names an action, else -1.
int effectiveSelection(int stored, int actions);
// Down: the next action, from none or the last the first. Up: the one before, from none or the
// first the last.
int movedSelection(int stored, int actions, bool down);

// The results dialog.
enum class SearchTab { all, people, rooms };
// "전체", "사람", "대화방".
QString searchTabLabel(SearchTab tab);
// The member's name ("all", "people", "rooms"), as the tab and section keys take it.
QString searchTabName(SearchTab tab);

enum class SearchResultsBody { prompt, error, busy, sections, empty };

struct SearchResultsView {
    QString query;  // the field's text without outer whitespace
    std::vector<RoomWithMembers> rooms;  // every match
    std::vector<Person> people;          // without me
    bool waiting = false;
    bool failed = false;
    // Sections as shown: each cut to 5 on the all tab; empty when hidden.
    std::vector<RoomWithMembers> shownRooms;
    std::vector<Person> shownPeople;
    bool morePeople = false;  // "더보기" after the header
    bool moreRooms = false;
    bool peopleNote = false;  // the list ends with the note that people were not found
    std::optional<int> peopleCount;  // the tabs' counts
    std::optional<int> roomsCount;
    SearchResultsBody body = SearchResultsBody::prompt;
};
// People are none while their search runs.
SearchResultsView composeSearchResults(const RoomList& rooms, const std::optional<std::vector<Person>>& people, bool failed,
                                       SearchTab tab, const QString& myId, const QString& text);

// A room row's second line in the dialog: "1:1 채팅", else "그룹채팅 · " and the members' number
// with "명"; the panel's says only "그룹채팅".
QString searchRoomSubtitle(const RoomWithMembers& room, bool withCount);
// "/org/" and the encoded id.
QString personPath(const QString& id);

}  // namespace kesto

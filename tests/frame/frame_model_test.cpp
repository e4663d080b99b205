// Reading locations, the stored rail arrangement, the rail counts and the key hints.

#include <gtest/gtest.h>

#include "frame_model/badge_counts.h"
#include "core/platform_kind.h"
#include "ui/window_size_watch.h"
#include "frame_model/frame_sections.h"
#include "frame_model/rail_menu_layout.h"
#include "support/qt_printers.h"

using namespace kesto;

namespace {

using S = ShellSection;
using R = RailMenuItem;

// Checks the frame's plain functions and value types without a server or a session. Location
// strings are turned into sections, selections and mail targets; stored JSON is read into the rail
// layout and the shortcut settings, with bad parts dropped or repaired, and written back. The
// rail's move functions take a layout and return a new one, so the table rows all start from the
// same value. Most tests are tables, where SCOPED_TRACE names the row that failed.
Json parsed(const char* text) { return json::parse(QByteArray(text)); }

}  // namespace

TEST(FrameSectionsTest, SectionsOfLocations) {
    // The three answers differ on purpose: section is the branch itself, rail the entry that
    // stands for it, and group the wider section it belongs to. /groups/r7 is groups, but talk for
    // the other two; /home has no group.
    struct Case {
        const char* location;
        S section;
        S rail;
        std::optional<S> group;
    };
    const Case cases[] = {
        {"", S::dm, S::talk, S::talk},
        {"/", S::dm, S::talk, S::talk},
        {"/talk", S::talk, S::talk, S::talk},
        {"/talk/new", S::talk, S::talk, S::talk},
        {"/abc/x", S::dm, S::talk, S::talk},
        {"/Mail", S::dm, S::talk, S::talk},
        {"/home?x=1", S::home, S::home, std::nullopt},
        {"/groups/r7", S::groups, S::talk, S::talk},
        {"/mail", S::mail, S::mail, S::mail},
        {"/more/shortcuts", S::more, S::more, S::more},
        {"/settings/chat", S::settings, S::settings, S::settings},
    };
    // Unknown paths, the empty one included, fall back to dm and so to talk on the rail. Matching
    // is by exact case, so /Mail is unknown too, while a query is ignored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        EXPECT_EQ(shellSectionOfPath(c.location), c.section);
        EXPECT_EQ(railSectionOfPath(c.location), c.rail);
        EXPECT_EQ(sectionGroupOfPath(c.location), c.group);
    }
    // The branch order is the enumeration order, with its paths and labels.
    EXPECT_EQ(shellSections().size(), 11u);
    // Home is the last of the 11 values, numbered from 0. A section put in before it shifts this
    // number and, with it, the branch order.
    EXPECT_EQ(int(S::home), 10);
    EXPECT_EQ(shellSectionPath(S::approvals), QStringLiteral("/approvals"));
    EXPECT_EQ(shellSectionLabel(S::dm), QStringLiteral("1:1 채팅"));
    EXPECT_EQ(shellSectionLabel(S::talk), QStringLiteral("사내대화"));
    EXPECT_EQ(shellSectionIcon(S::talk), shellSectionIcon(S::dm));
    // Dm and home are marked as selected by a bold icon; mail uses the same icon in both states.
    EXPECT_TRUE(shellSectionSelectedIcon(S::dm).bold);
    EXPECT_TRUE(shellSectionSelectedIcon(S::home).bold);
    EXPECT_EQ(shellSectionSelectedIcon(S::mail), shellSectionIcon(S::mail));
}

TEST(FrameSectionsTest, SelectionsOfLocations) {
    struct Case {
        const char* location;
        std::optional<QString> room;
        std::optional<QString> selection;
        std::optional<QString> orgFocus;
    };
    // The selection is the segment after the section, whatever the section is; a room needs /dm or
    // /chats. The focus of the organisation view is stricter: /talk/person/u1 gives u1, but one
    // more segment gives none. %2F is decoded after the split, so a%2Fb stays one segment and
    // becomes a/b.
    const Case cases[] = {
        {"/dm", std::nullopt, std::nullopt, std::nullopt},
        {"/dm/r1", "r1", "r1", std::nullopt},
        {"/chats/r1/extra", "r1", "r1", std::nullopt},
        {"/talk/r1", std::nullopt, "r1", std::nullopt},
        {"/org", std::nullopt, std::nullopt, std::nullopt},
        {"/org/d7", std::nullopt, "d7", "d7"},
        {"/talk/person/u1", std::nullopt, "person", "u1"},
        {"/talk/person/u1/x", std::nullopt, "person", std::nullopt},
        {"/dm/a%2Fb", "a/b", "a/b", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        EXPECT_EQ(roomIdOfPath(c.location), c.room);
        EXPECT_EQ(listSelectionId(c.location), c.selection);
        EXPECT_EQ(orgFocusId(c.location), c.orgFocus);
    }
}

TEST(FrameSectionsTest, MailLocations) {
    struct Case {
        const char* location;
        std::optional<MailLocation> mail;
    };
    // The folder name must match exactly and the whole third segment must be an integer, so a
    // leading space or a fraction gives no location. Further segments are ignored.
    // 9223372036854775807 is the largest signed 64-bit value, and one more is refused, not wrapped
    // or clamped.
    const Case cases[] = {
        {"/mail/inbox/12", MailLocation{MailFolderKind::inbox, 12}},
        {"/mail/trash/3/extra", MailLocation{MailFolderKind::trash, 3}},
        {"/mail/inbox", std::nullopt},
        {"/mail/archive/12", std::nullopt},
        {"/mail/Inbox/12", std::nullopt},
        {"/mail/inbox/x", std::nullopt},
        {"/mail/inbox/1.5", std::nullopt},
        {"/mail/inbox/ 12", std::nullopt},
        {"/mail/inbox/9223372036854775807", MailLocation{MailFolderKind::inbox, 9223372036854775807LL}},
        {"/mail/inbox/9223372036854775808", std::nullopt},  // beyond 64 bits: does not parse
        {"/mail/inbox/99999999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        // Takes the split segments, not the raw location as the other functions do.
        EXPECT_EQ(mailLocationOfPath(locationSegments(c.location)), c.mail);
    }
}

// Both limits are exclusive: 600 is no longer a phone and 1100 no longer narrow. 599.5 shows that
// the width is not rounded first. NaN compares false with everything, so it counts as wide.
TEST(FrameSectionsTest, WidthThresholds) {
    EXPECT_FALSE(isPhoneWidth(600.0));
    EXPECT_TRUE(isPhoneWidth(599.5));
    EXPECT_FALSE(isNarrowWidth(1100.0));
    EXPECT_TRUE(isNarrowWidth(1099.0));
    EXPECT_FALSE(isPhoneWidth(std::nan("")));
    EXPECT_FALSE(isNarrowWidth(std::nan("")));
}

TEST(RailMenuLayoutTest, ReadingRepairsStoredValues) {
    struct Case {
        const char* stored;
        std::vector<R> order;
        std::vector<R> bottom;
        std::set<R> hidden;
    };
    // The default groups, which a stored value that is not an object also gives.
    const std::vector<R> top{R::talk, R::approvals, R::notices, R::mine};
    const std::vector<R> low{R::calendar, R::org, R::settings, R::mail};
    // Talk is moved to the front of the top group and taken out of the bottom one. In the second
    // row, mail stays on top because order names it and bottom does not; approvals, notices and
    // mine are missing and go to the end of their default group, as do calendar and settings.
    // Without a usable bottom list the default one applies, so calendar in the first row stays
    // below. An empty list is usable: org and mail then stay on top.
    const Case cases[] = {
        {R"({"order": ["approvals", "talk", "calendar"]})", top, low, {}},
        {R"({"order": ["mail", "talk"], "bottom": ["org", "talk"]})",
         {R::talk, R::mail, R::approvals, R::notices, R::mine},
         {R::org, R::calendar, R::settings}, {}},
        {R"({"hidden": ["settings", "mine", "mine"]})", top, low, {R::mine}},
        {R"(["talk"])", top, low, {}},
        {R"("talk")", top, low, {}},
        {R"({"order": [1, "nothing", "notices", "notices", "Talk"], "bottom": "x"})",
         {R::talk, R::notices, R::approvals, R::mine}, low, {}},
        {R"({"order": ["org", "mail"], "bottom": []})",
         {R::talk, R::org, R::mail, R::approvals, R::notices, R::mine}, {R::calendar, R::settings}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const Json value = parsed(c.stored);
        // Takes a pointer so that nothing stored can be told from a stored value; null gives the
        // defaults.
        const RailMenuLayout layout = RailMenuLayout::fromJson(&value);
        EXPECT_EQ(layout.order, c.order);
        EXPECT_EQ(layout.bottom, c.bottom);
        EXPECT_EQ(layout.hidden, c.hidden);
        // Every item stands once in one group.
        std::vector<R> all = layout.allItems();
        // Sorting makes the groups' order irrelevant: a lost or doubled item changes the list and
        // no longer equals railMenuItems().
        std::sort(all.begin(), all.end());
        EXPECT_EQ(all, railMenuItems());
    }
    EXPECT_EQ(RailMenuLayout::fromJson(nullptr), RailMenuLayout::defaults());
}

TEST(RailMenuLayoutTest, StoredFormKeepsItsKeyOrderAndRoundTrips) {
    // The order key holds all eight items, the top group followed by the bottom one, and bottom
    // repeats its four. Reading takes those four out of order again, which is what lets the form
    // round-trip.
    EXPECT_EQ(json::dump(RailMenuLayout::defaults().toJson()),
              QByteArray(R"({"order":["talk","approvals","notices","mine","calendar","org","settings","mail"],)"
                         R"("bottom":["calendar","org","settings","mail"],"hidden":[]})"));
    const RailMenuLayout edited = RailMenuLayout::defaults().copyWith(
        std::vector<R>{R::talk, R::mine, R::notices, R::approvals}, std::nullopt, std::set<R>{R::mine, R::approvals});
    const Json stored = edited.toJson();
    EXPECT_EQ(json::dump(stored["hidden"]), QByteArray(R"(["mine","approvals"])"));
    EXPECT_EQ(RailMenuLayout::fromJson(&stored), edited);
    // Talk, mine, notices, approvals without the hidden mine and approvals leaves talk and
    // notices, in the edited order.
    EXPECT_EQ(edited.visibleTop(), (std::vector<R>{R::talk, R::notices}));
}

TEST(RailMenuLayoutTest, ShortcutItemsAndHints) {
    RailMenuLayout layout = RailMenuLayout::defaults();
    layout.hidden = {R::notices};
    // Top items come first, then bottom ones. Notices is left out as hidden, and settings although
    // it is visible; it has a shortcut id of its own, used below.
    EXPECT_EQ(shortcutRailItems(layout), (std::vector<R>{R::talk, R::approvals, R::mine, R::calendar, R::org, R::mail}));

    // The default has shortcuts off: no hints at all.
    const ShortcutSettings off;
    EXPECT_EQ(shortcutKeyText(PlatformKind::windows, off, "menu1"), std::nullopt);
    EXPECT_EQ(shortcutKeyText(PlatformKind::windows, off, "settings"), std::nullopt);

    ShortcutSettings on;
    on.enabled = true;
    EXPECT_EQ(shortcutKeyText(PlatformKind::windows, on, "menu1"), QStringLiteral("Ctrl+1"));
    EXPECT_EQ(shortcutKeyText(PlatformKind::windows, on, "settings"), QStringLiteral("Ctrl+,"));
    // An id without a key gives no hint, even with shortcuts on.
    EXPECT_EQ(shortcutKeyText(PlatformKind::windows, on, "menu8"), std::nullopt);
    EXPECT_EQ(shortcutKeyText(PlatformKind::android, on, "menu1"), std::nullopt);
    // Menu entries are not offered in the browser.
    EXPECT_EQ(shortcutKeyText(PlatformKind::web, on, "menu1"), std::nullopt);
    EXPECT_EQ(shortcutKeyText(PlatformKind::web, on, "settings"), QStringLiteral("Ctrl+,"));

    ShortcutSettings custom = on;
    custom.keys.emplace_back(QStringLiteral("settings"), KeyCombo{keys::f5, true, false, false, false});
    custom.keys.emplace_back(QStringLiteral("menu2"), KeyCombo{'k', true, true, true, false});
    // The modifiers come in a fixed order before the key, and the stored lower-case k is shown as
    // a capital. An own binding replaces the default, as Ctrl+F5 does for settings here.
    EXPECT_EQ(shortcutKeyText(PlatformKind::windows, custom, "menu2"), QStringLiteral("Ctrl+Alt+Shift+K"));
    EXPECT_EQ(shortcutKeyText(PlatformKind::windows, custom, "settings"), QStringLiteral("Ctrl+F5"));
    // A binding the browser keeps for itself gives no hint there.
    EXPECT_EQ(shortcutKeyText(PlatformKind::web, custom, "settings"), std::nullopt);
    // Switching one shortcut off wins over its own binding, which stays stored.
    custom.off.insert(QStringLiteral("menu2"));
    EXPECT_EQ(shortcutKeyText(PlatformKind::windows, custom, "menu2"), std::nullopt);
}

TEST(RailMenuLayoutTest, OrderEditsAsATable) {
    using I = RailMenuItem;
    // Defaults: top [talk, approvals, notices, mine], bottom [calendar, org, settings, mail].
    const RailMenuLayout d = RailMenuLayout::defaults().copyWith(std::nullopt, std::nullopt, std::set<I>{I::mine});
    // Each result is computed while the table is built. The moves leave d as it is, so no row
    // depends on the one before.
    struct Case {
        const char* what;
        RailMenuLayout result;
        std::vector<I> top;
        std::vector<I> bottom;
    };
    const std::vector<I> topD{I::talk, I::approvals, I::notices, I::mine};
    const std::vector<I> bottomD{I::calendar, I::org, I::settings, I::mail};
    // The groups join at their ends: moving mine down makes it the first bottom item, and moving
    // calendar up makes it the last top one. Talk holds the first place, so mail dropped on it
    // lands second. In the last row, calendar goes up and mail is dropped on talk before the
    // default order is restored, and both lists are whole again.
    const Case cases[] = {
        {"talk never moves up", moveRailItemUp(d, I::talk), topD, bottomD},
        {"talk never moves down", moveRailItemDown(d, I::talk), topD, bottomD},
        {"the second place cannot pass talk", moveRailItemUp(d, I::approvals), topD, bottomD},
        {"a top item swaps up", moveRailItemUp(d, I::notices), {I::talk, I::notices, I::approvals, I::mine}, bottomD},
        {"a top item swaps down", moveRailItemDown(d, I::approvals), {I::talk, I::notices, I::approvals, I::mine}, bottomD},
        {"the last top item becomes the first bottom one", moveRailItemDown(d, I::mine), {I::talk, I::approvals, I::notices},
         {I::mine, I::calendar, I::org, I::settings, I::mail}},
        {"the first bottom item becomes the last top one", moveRailItemUp(d, I::calendar),
         {I::talk, I::approvals, I::notices, I::mine, I::calendar}, {I::org, I::settings, I::mail}},
        {"a bottom item moves up", moveRailItemUp(d, I::mail), topD, {I::calendar, I::org, I::mail, I::settings}},
        {"the last bottom item cannot move down", moveRailItemDown(d, I::mail), topD, bottomD},
        {"a bottom item moves down", moveRailItemDown(d, I::org), topD, {I::calendar, I::settings, I::org, I::mail}},
        {"dropped on talk lands second", moveRailItemBefore(d, I::mail, I::talk), {I::talk, I::mail, I::approvals, I::notices, I::mine},
         {I::calendar, I::org, I::settings}},
        {"dropped in front of a bottom item", moveRailItemBefore(d, I::approvals, I::settings), {I::talk, I::notices, I::mine},
         {I::calendar, I::org, I::approvals, I::settings, I::mail}},
        {"dropped in front of a top item", moveRailItemBefore(d, I::org, I::notices), {I::talk, I::approvals, I::org, I::notices, I::mine},
         {I::calendar, I::settings, I::mail}},
        {"talk cannot be dragged", moveRailItemBefore(d, I::talk, I::mail), topD, bottomD},
        {"dropped on itself", moveRailItemBefore(d, I::org, I::org), topD, bottomD},
        {"the default order", withDefaultRailOrder(moveRailItemBefore(moveRailItemUp(d, I::calendar), I::mail, I::talk)), topD, bottomD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result.order, c.top);
        EXPECT_EQ(c.result.bottom, c.bottom);
        EXPECT_EQ(c.result.hidden, std::set<I>{I::mine});  // moves keep the hidden set
    }
    // These must agree with the moves in the table: approvals stands right behind talk, calendar
    // can still cross into the top group, and mail has nothing below it.
    EXPECT_FALSE(canMoveRailItemUp(d, I::approvals));
    EXPECT_TRUE(canMoveRailItemUp(d, I::calendar));
    EXPECT_FALSE(canMoveRailItemDown(d, I::mail));

    // A target outside both groups leaves the arrangement as it is.
    const RailMenuLayout partial{{I::talk, I::approvals}, {I::org}, {}, RailSide::left};
    // Mail is in neither list of this hand-built layout, a state that fromJson() would have
    // repaired.
    EXPECT_EQ(moveRailItemBefore(partial, I::approvals, I::mail), partial);

    // Toggling works both ways: mine is hidden in d and comes back, while notices is added beside
    // it.
    EXPECT_EQ(toggleRailItemHidden(d, I::mine).hidden, std::set<I>{});
    EXPECT_EQ(toggleRailItemHidden(d, I::notices).hidden, (std::set<I>{I::mine, I::notices}));
    EXPECT_EQ(toggleRailItemHidden(d, I::settings), d);  // not a hideable item
}

TEST(ShortcutSettingsTest, TolerantReading) {
    struct Case {
        const char* stored;
        bool enabled;
        std::size_t off;
        std::size_t keys;
    };
    // A bad entry is dropped by itself and the rest is still read. Types are strict: the text
    // "true" does not enable anything, and 1 is not a pressed Ctrl. Of the four off entries only
    // menu1 counts, and only once.
    const Case cases[] = {
        {R"({"enabled": "true"})", false, 0, 0},
        {R"({"enabled": true, "off": ["menu1", "bad-id", 3, "menu1"]})", true, 1, 0},
        {R"({"keys": {"a": {"key": 75, "ctrl": true}}})", false, 0, 0},        // upper-case K names no key
        {R"({"keys": {"a": {"key": 107, "ctrl": 1}}})", false, 0, 0},          // no Ctrl, Alt or Win
        {R"({"keys": {"a": {"key": 107, "ctrl": true}}})", false, 0, 1},
        {R"({"keys": {"a": {"key": 8589934850, "ctrl": true}}})", false, 0, 0},  // Shift Left
        {R"({"keys": {"a": {"key": 4294967423, "ctrl": true, "alt": true}}})", false, 0, 0},  // Ctrl+Alt+Delete
        {R"([1])", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const Json value = parsed(c.stored);
        const ShortcutSettings s = ShortcutSettings::fromJson(&value);
        EXPECT_EQ(s.enabled, c.enabled);
        EXPECT_EQ(s.off.size(), c.off);
        EXPECT_EQ(s.keys.size(), c.keys);
    }
    ShortcutSettings s;
    s.enabled = true;
    s.off = {QStringLiteral("zeta"), QStringLiteral("alpha")};
    s.keys.emplace_back(QStringLiteral("search"), KeyCombo{'j', true, false, true, false});
    const Json stored = s.toJson();
    // The ids are written sorted, so the stored text does not depend on the order in which
    // shortcuts were switched off.
    EXPECT_EQ(json::dump(stored["off"]), QByteArray(R"(["alpha","zeta"])"));
    EXPECT_EQ(ShortcutSettings::fromJson(&stored), s);
    // A shortcut added to the catalogue or removed from it has to change this number too.
    EXPECT_EQ(shortcutCatalog().size(), 21u);
}

TEST(BadgeCountsTest, SectionCountsAndTheirText) {
    // In order: approvals 4, direct 2, groups 3, mail 5, notices 150. Talk's 5 is direct and
    // groups together, 2 + 3, and equals mail's 5 only by chance. Sections without a count give 0.
    const RailCounts counts{4, 2, 3, 5, 150};
    const std::pair<S, std::int64_t> cases[] = {{S::dm, 2},   {S::groups, 3},   {S::talk, 5},     {S::mail, 5},
                                                {S::approvals, 4}, {S::notices, 150}, {S::home, 0}, {S::org, 0}};
    for (const auto& [section, expected] : cases) EXPECT_EQ(sectionBadgeCount(section, counts), expected) << int(section);
    EXPECT_EQ(formatRailBadge(0), QStringLiteral("0"));
    EXPECT_EQ(formatRailBadge(99), QStringLiteral("99"));
    // 99 is the last number shown as it is; from 100 on the text stays 99+. Zero is still
    // formatted as text here.
    EXPECT_EQ(formatRailBadge(100), QStringLiteral("99+"));
    // Not every rail item leads to a section, so callers have to handle the empty result.
    EXPECT_EQ(shellSectionOfRailItem(R::mine), std::nullopt);
    EXPECT_EQ(shellSectionOfRailItem(R::talk), S::talk);
}

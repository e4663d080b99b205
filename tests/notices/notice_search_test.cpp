// The notices page's search toggle and the list's reset when its search closes.

#include <gtest/gtest.h>

#include <QLineEdit>

#include "connections/sample_data_flags.h"
#include "notices/notice_views.h"
#include "support/qt_printers.h"
#include "ui/content_header.h"
#include "ui/filter_chips.h"
#include "ui/rows.h"

using namespace kesto;

namespace {

// As the user types it.
void type(NoticeList& pane, const QString& text) {
    // setText changes the field without emitting textEdited, which Qt sends only for the user's
    // edits. Emitting it by hand is what makes the list take the text as its query.
    QLineEdit* edit = pane.header()->searchField()->editor();
    edit->setText(text);
    emit edit->textEdited(text);
}

// The container is a member, so each test starts with a fresh one. The override answers with
// default flags at once, so the tests do not depend on where the flags normally come from.
struct NoticeSearch : ::testing::Test {
    Container c{std::vector<Override>{sampleDataFlagsProvider.overrideWith([](Ref&) -> QCoro::Task<SampleDataFlags> { co_return SampleDataFlags{}; })}};
};

}  // namespace

TEST_F(NoticeSearch, ClosingEmptiesTheFieldAndTheQueryOtherChangesKeepThem) {
    NoticeList pane(c, std::nullopt, true, true);
    type(pane, QStringLiteral("  휴가 "));
    // The query is trimmed but the field keeps the spaces as typed. Writing the trimmed text back
    // would take away a space while the user is still typing.
    EXPECT_EQ(pane.state().filterText, QStringLiteral("휴가"));

    pane.setSearchOpen(true);  // rebuilt with the flag unchanged
    EXPECT_EQ(pane.state().filterText, QStringLiteral("휴가"));
    EXPECT_EQ(pane.header()->searchField()->editor()->text(), QStringLiteral("  휴가 "));

    // Closing has to clear both copies of the text, the query in the state and the text in the
    // editor. If one stayed, the list would filter by words that are not shown, or show words it
    // does not filter by.
    pane.setSearchOpen(false);
    EXPECT_EQ(pane.state().filterText, QString());
    EXPECT_EQ(pane.header()->searchField()->editor()->text(), QString());
    EXPECT_EQ(pane.header()->searchField()->editor()->cursorPosition(), 0);

    // Opening again starts empty; a closed list staying closed changes nothing.
    pane.setSearchOpen(true);
    EXPECT_EQ(pane.header()->searchField()->editor()->text(), QString());
    // The reset hangs on the change from open to closed, not on the flag being false. This list
    // starts closed, so setting false again is no change and "x" stays.
    NoticeList closed(c, std::nullopt, true, false);
    type(closed, QStringLiteral("x"));
    closed.setSearchOpen(false);
    EXPECT_EQ(closed.state().filterText, QStringLiteral("x"));
}

TEST_F(NoticeSearch, TheToggleFlipsTheFlagItsLookAndTheListsSearch) {
    // The page and its list each hold a search flag, and the toggle has its selected look. The
    // three must change together, so they are checked side by side after each step.
    NoticesSectionPage page(c);
    EXPECT_FALSE(page.searchOpen());
    EXPECT_FALSE(page.list()->searchOpen());
    EXPECT_EQ(page.searchToggle()->objectName(), QStringLiteral("notice-search-toggle"));
    EXPECT_EQ(page.searchToggle()->tooltipText(), QStringLiteral("공지 검색"));
    EXPECT_FALSE(page.searchToggle()->isSelected());

    // onPressed() returns the stored handler and the second pair of parentheses calls it, which
    // runs what a press would run.
    page.searchToggle()->onPressed()();
    EXPECT_TRUE(page.searchOpen());
    EXPECT_TRUE(page.list()->searchOpen());
    EXPECT_TRUE(page.searchToggle()->isSelected());
    type(*page.list(), QStringLiteral("공지"));

    // The search was opened through the button and is closed through the method, so both ways have
    // to act on the same flag. The text typed before gives the closing something to clear.
    page.toggleSearch();
    EXPECT_FALSE(page.searchOpen());
    EXPECT_FALSE(page.searchToggle()->isSelected());
    EXPECT_EQ(page.list()->state().filterText, QString());
    EXPECT_EQ(page.list()->header()->searchField()->editor()->text(), QString());
}

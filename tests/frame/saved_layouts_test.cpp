// The saved layouts in the synced "layouts" section: the current and displayed layouts derived
// from it, saving with its limit and names, deleting, documents of another version, and the
// edit state's operations.

#include <gtest/gtest.h>

#include "core/workspace_layout.h"
#include "frame_model/layout_edit.h"
#include "frame_model/saved_layouts.h"
#include "settings_model/user_prefs.h"
#include "store/session_fixture.h"

namespace kesto::test {
namespace {

using B = LayoutBlock;
using P = PreferenceSection;

// Lets a test put any layout into the edit state through setEditState, without start(), which
// takes the current layout from the container and refuses when editing is not offered.
class EditForTest : public LayoutEditNotifier {
public:
    // The layout is the one part chosen here and nothing is read from storage, so tests that need
    // a real start name or rail go through start() instead.
    void begin(WorkspaceLayout layout) { setEditState(LayoutEditState{false, std::move(layout), {}, {}}); }
};

// Without a root argument the result differs from the default layout in its name alone, so a test
// that must tell a stored body from the fallback passes kTabbed.
WorkspaceLayout named(const char* name, LayoutNode root = defaultWorkspaceLayout().root) {
    return WorkspaceLayout{QString::fromUtf8(name), std::move(root)};
}
// The front tab is index 2, mail, the last one. Taking mail out therefore has to pull the index
// back to 1, which the edit state test checks.
const LayoutNode kTabbed = makeTabs({B::list, B::body, B::mail}, 2);

class SavedLayoutsTest : public SessionTest {
protected:
    // The order matters: the container has to exist before anything reads from it, and a test may
    // write sections once the signed-in user's preferences have finished loading.
    void SetUp() override {
        SessionTest::SetUp();
        // Layouts are switched on and the edit notifier is replaced by the test class. The cast in
        // edit() depends on this second override.
        makeContainer({workspaceLayoutsEnabledProvider.overrideWithValue(true),
                       layoutEditProvider.overrideWith(
                           [](Ref&) { return std::shared_ptr<LayoutEditNotifier>(std::make_shared<EditForTest>()); })});
        // Keeps userPrefsProvider listened to for the whole test. The callback is empty because
        // the tests read the state directly.
        keep = std::make_unique<Subscription>(container->listen(userPrefsProvider, [](const auto*, const auto&) {}));
        seedTokens("u001");
        signIn("u001");
        // Waits for both a session and the end of loading, so that a section stored by a test is
        // not mixed up with the first load.
        ASSERT_TRUE(waitFor([&] { return prefs().session() && !prefs().loading(); }));
    }
    // The subscription came from the container, so it is dropped before the base class takes its
    // own things down.
    void TearDown() override {
        keep.reset();
        SessionTest::TearDown();
    }
    UserPrefsNotifier& prefs() { return container->read(userPrefsProvider.notifier()); }
    CurrentLayoutNotifier& current() { return container->read(currentLayoutProvider.notifier()); }
    // An unchecked cast, valid because SetUp makes layoutEditProvider create an EditForTest.
    EditForTest& edit() { return static_cast<EditForTest&>(container->read(layoutEditProvider.notifier())); }
    // Empty until something has been stored, which is how the tests show that a refused or ignored
    // save wrote nothing.
    std::optional<Json> section() { return sectionOf(container->read(userPrefsProvider), P::layouts); }
    void store(const QString& currentName, std::vector<Json> items) {
        prefs().setSection(P::layouts, savedLayoutsDocument(currentName, items));
    }
    // Names as they stand in the stored document, readable or not, with "?" for an item that has
    // no name. Compare listed(), which has the layouts that could be read.
    std::vector<QString> names() {
        std::vector<QString> out;
        for (const Json& item : savedLayoutItems(section())) out.push_back(layoutItemName(item).value_or("?"));
        return out;
    }
    std::vector<QString> listed() {
        std::vector<QString> out;
        for (const WorkspaceLayout& l : container->read(savedLayoutsProvider)) out.push_back(l.name);
        return out;
    }
    std::unique_ptr<Subscription> keep;
};

TEST_F(SavedLayoutsTest, TheLimitCountsNamedItemsUnreadableOnesIncluded) {
    std::vector<Json> items;
    // Five items fill the limit exactly, so the next new name is refused while a name already in
    // the list can still be saved over.
    for (const char* n : {"가", "나", "다", "라", "마"}) items.push_back(named(n).toJson());
    store(QStringLiteral("가"), items);
    EXPECT_EQ(current().saveLayoutAs(QStringLiteral("바"), named("x", kTabbed)), QStringLiteral("배치는 5개까지 저장할 수 있어요"));
    EXPECT_EQ(names().size(), 5u);
    EXPECT_EQ(current().saveLayoutAs(QStringLiteral("다"), named("x", kTabbed)), std::nullopt);
    // The default layout's name is exempt from the limit: the list grows from five to six items
    // here, with the new one at the end.
    EXPECT_EQ(current().saveLayoutAs(QStringLiteral("기본"), named("x", kTabbed)), std::nullopt);
    EXPECT_EQ(names(), (std::vector<QString>{"가", "나", "다", "라", "마", "기본"}));
    // The name given to saveLayoutAs wins over the one inside the layout ("x"), and the saved
    // layout becomes the current one.
    EXPECT_EQ(container->read(currentLayoutProvider), named("기본", kTabbed));

    // One readable item gives way to one that cannot be read. Four plus one is still five, so the
    // save below is refused although the user sees four layouts.
    items.pop_back();
    items.push_back(Json::object({{"broken", true}}));
    store(QStringLiteral("가"), items);
    EXPECT_EQ(current().saveLayoutAs(QStringLiteral("바"), named("x")), QStringLiteral("배치는 5개까지 저장할 수 있어요"));
    EXPECT_EQ(listed(), (std::vector<QString>{"가", "나", "다", "라"}));  // the unreadable one is not listed
}

TEST_F(SavedLayoutsTest, NamesAreTrimmedAndReplaceTheirFirstNamesake) {
    // A name of spaces is empty once trimmed. The save returns the message to show and leaves the
    // section unwritten.
    EXPECT_EQ(current().saveLayoutAs(QStringLiteral("   "), named("x")), QStringLiteral("배치 이름을 적어 주세요"));
    EXPECT_FALSE(section());
    EXPECT_EQ(current().saveLayoutAs(QStringLiteral("  회의  "), named("x", kTabbed)), std::nullopt);
    EXPECT_EQ(names(), (std::vector<QString>{"회의"}));
    EXPECT_EQ(section()->at("currentName"), "회의");

    // Two items share a name here. Saving under it puts the new body in the first one's place and
    // drops the later one, so three items become two.
    store(QStringLiteral("가"), {named("가").toJson(), named("나").toJson(), named("가", kTabbed).toJson()});
    ASSERT_EQ(current().saveLayoutAs(QStringLiteral("가"), named("x", kTabbed)), std::nullopt);
    EXPECT_EQ(names(), (std::vector<QString>{"가", "나"}));
    EXPECT_EQ(WorkspaceLayout::fromJson(savedLayoutItems(section())[0])->root, kTabbed);
}

TEST_F(SavedLayoutsTest, Deleting) {
    // The first item is both current and tabbed, so the default layout read after the deletion
    // cannot be mistaken for a leftover of the deleted body.
    store(QStringLiteral("가"), {named("가", kTabbed).toJson(), named("나").toJson()});
    EXPECT_EQ(container->read(currentLayoutProvider).name, QStringLiteral("가"));
    current().deleteSavedLayout(QStringLiteral("가"));
    // Deleting the current layout makes the default one current and appends an item for it, so the
    // stored current name still has a body.
    EXPECT_EQ(names(), (std::vector<QString>{"나", "기본"}));
    EXPECT_EQ(section()->at("currentName"), "기본");
    EXPECT_EQ(container->read(currentLayoutProvider), defaultWorkspaceLayout());

    // Deleting another keeps the current one, appending it when no item has its name.
    store(QStringLiteral("없음"), {named("가").toJson(), named("나").toJson()});
    current().deleteSavedLayout(QStringLiteral("나"));
    EXPECT_EQ(names(), (std::vector<QString>{"가", "기본"}));
    EXPECT_EQ(section()->at("currentName"), "기본");

    // Neither call may write: one names the default layout, the other a name that is not stored.
    // Comparing whole documents would also show a changed order or current name.
    const Json before = *section();
    current().deleteSavedLayout(QStringLiteral("기본"));
    current().deleteSavedLayout(QStringLiteral("모름"));
    EXPECT_EQ(*section(), before);
}

TEST_F(SavedLayoutsTest, ADocumentOfAnotherVersion) {
    // The item itself is well formed. The version number alone makes the list empty, brings up the
    // default layout and raises the warning.
    Json doc = savedLayoutsDocument(QStringLiteral("새"), {named("새", kTabbed).toJson()});
    doc["version"] = 2;
    prefs().setSection(P::layouts, doc);
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(container->read(currentLayoutProvider), defaultWorkspaceLayout());
    EXPECT_EQ(container->read(layoutLoadWarningProvider), QStringLiteral("저장된 배치를 읽지 못해 기본 배치로 열었어요"));

    // A drag or a tab choice is shown but leaves the document alone.
    const WorkspaceLayout dragged = named("기본", makeSplit(LayoutAxis::horizontal, {makeTabs({B::list}), makeTabs({B::body})}, {320, 960}));
    // An automatic write must not overwrite a document this version cannot read, so the layout is
    // displayed for now and the section stays as it was.
    current().applyLayout(dragged, LayoutWrite::automatic);
    EXPECT_EQ(container->read(displayedLayoutProvider), dragged);
    EXPECT_EQ(*section(), doc);

    // The user's own save replaces it with a version 1 document of that one item.
    ASSERT_EQ(current().saveLayoutAs(QStringLiteral("내 배치"), dragged), std::nullopt);
    // An explicit save is allowed to replace the document: the unread item is gone, one item
    // remains, and the warning clears with it.
    EXPECT_EQ(section()->at("version"), 1);
    EXPECT_EQ(names(), (std::vector<QString>{"내 배치"}));
    EXPECT_EQ(container->read(layoutLoadWarningProvider), std::nullopt);
    // From now on automatic writes are stored.
    current().applyLayout(named("내 배치", kTabbed), LayoutWrite::automatic);
    EXPECT_EQ(WorkspaceLayout::fromJson(savedLayoutItems(section())[0])->root, kTabbed);
}

TEST_F(SavedLayoutsTest, ACurrentNameWithoutBodyFallsBackWithTheWarning) {
    // The root is swapped for tabs without the body block, which a layout must have, so the item
    // keeps its name but cannot be read.
    Json broken = named("잘못").toJson();
    broken["root"] = Json::parse(R"({"t":"tabs","blocks":["list","org"],"active":0})");
    store(QStringLiteral("잘못"), {broken, named("좋음").toJson()});
    // The unreadable item is the current one, so the default layout is used rather than the other,
    // readable item.
    EXPECT_EQ(container->read(currentLayoutProvider), defaultWorkspaceLayout());
    EXPECT_TRUE(container->read(layoutLoadWarningProvider));
    EXPECT_EQ(listed(), (std::vector<QString>{"좋음"}));
    // Nothing rewrote the stored document.
    EXPECT_EQ(names(), (std::vector<QString>{"잘못", "좋음"}));
}

TEST_F(SavedLayoutsTest, TheEditStateOperations) {
    // Returning no message does not prove that something was saved: outside editing the call does
    // nothing and still returns nullopt.
    EXPECT_EQ(saveEditedLayoutAs(*container, QStringLiteral("무시")), std::nullopt);
    EXPECT_FALSE(section());  // not editing: nothing
    edit().begin(named("기본", kTabbed));
    // While editing, the working copy is what is displayed, even though nothing has been stored
    // yet.
    EXPECT_EQ(container->read(displayedLayoutProvider), named("기본", kTabbed));
    EXPECT_EQ(saveEditedLayoutAs(*container, QStringLiteral(" ")), QStringLiteral("배치 이름을 적어 주세요"));
    ASSERT_EQ(saveEditedLayoutAs(*container, QStringLiteral(" 집중 ")), std::nullopt);
    // Saving does not end the editing. The working copy goes on under the trimmed name, which is
    // also the current one now.
    EXPECT_EQ(edit().state()->layout, named("집중", kTabbed));
    EXPECT_EQ(container->read(currentLayoutProvider).name, QStringLiteral("집중"));

    // Mail leaves the tabs and becomes the left half of a new split with equal weights. The other
    // tabs keep their order, and the front index drops from 2 to 1.
    edit().moveEditedBlockByArrow(B::mail, DropArea::left);
    EXPECT_EQ(edit().state()->layout.root,
              makeSplit(LayoutAxis::horizontal, {makeTabs({B::mail}), makeTabs({B::list, B::body}, 1)}, {1, 1}));
    // With mail gone the split has one child left, so it collapses into those tabs instead of
    // staying a split of one.
    edit().removeBlockFromEditedLayout(B::mail);
    EXPECT_EQ(edit().state()->layout.root, makeTabs({B::list, B::body}, 1));

    store(QStringLiteral("집중"), {named("집중", kTabbed).toJson(), named("넓게").toJson()});
    // Applying changes the working copy and not the stored current name. Had it become current,
    // the deletion below would have appended a default item.
    applySavedLayoutToEdit(*container, QStringLiteral("넓게"));
    EXPECT_EQ(edit().state()->layout, named("넓게"));
    deleteSavedLayoutFromEdit(*container, QStringLiteral("넓게"));
    EXPECT_EQ(names(), (std::vector<QString>{"집중"}));
    // After its layout is deleted, the working copy takes the current layout's name but not its
    // stored tabbed body.
    EXPECT_EQ(edit().state()->layout, named("집중", defaultWorkspaceLayout().root));
}

TEST_F(SavedLayoutsTest, FinishStoresBothAndCancelDropsTheWorkingCopy) {
    auto& e = edit();
    // Finish writes the rail section even unchanged.
    e.start(*container);
    ASSERT_TRUE(e.editing());
    EXPECT_EQ(e.state()->startName, kDefaultLayoutName);
    EXPECT_EQ(sectionOf(container->read(userPrefsProvider), P::rail), std::nullopt);
    // A second start must not take a new copy, or changes made since the first one would be lost.
    e.start(*container);  // already editing: the same working copy
    e.finish(*container);
    EXPECT_FALSE(e.editing());
    EXPECT_EQ(sectionOf(container->read(userPrefsProvider), P::rail), std::optional(RailMenuLayout::defaults().toJson()));
    // Finishing stores the layout as well, so an edit without changes still leaves one item for
    // the default layout.
    EXPECT_EQ(names(), (std::vector<QString>{"기본"}));

    // Everything reset, then cancelled: storage as it was.
    store(QStringLiteral("집중"), {named("집중", kTabbed).toJson()});
    // One hidden rail item gives the reset something to undo, so an untouched rail can be told
    // from one that was put back.
    RailMenuLayout hidden = RailMenuLayout::defaults();
    hidden.hidden.insert(RailMenuItem::notices);
    prefs().setSection(P::rail, hidden.toJson());
    const std::optional<Json> layoutsBefore = section();
    e.start(*container);
    // The reset reaches the working copy and leaves startName alone, since cancel needs that name
    // to find the way back.
    e.resetToDefaults();
    EXPECT_EQ(e.state()->layout, defaultWorkspaceLayout());
    EXPECT_TRUE(e.state()->rail.hidden.empty());
    EXPECT_EQ(e.state()->startName, QStringLiteral("집중"));
    e.cancel(*container);
    EXPECT_FALSE(e.editing());
    EXPECT_EQ(section(), layoutsBefore);
    EXPECT_EQ(container->read(railMenuLayoutProvider), hidden);
    EXPECT_EQ(container->read(currentLayoutProvider).name, QStringLiteral("집중"));
}

TEST_F(SavedLayoutsTest, CancelAfterASaveUnderANewNameGoesBackToTheStartLayout) {
    auto& e = edit();
    store(QStringLiteral("집중"), {named("집중", kTabbed).toJson()});
    e.start(*container);
    // The save takes effect at once: the new name is current before the editing ends, so cancel
    // has a stored change to deal with.
    ASSERT_EQ(saveEditedLayoutAs(*container, QStringLiteral("새 배치")), std::nullopt);
    EXPECT_EQ(container->read(currentLayoutProvider).name, QStringLiteral("새 배치"));
    // Cancel makes the start layout current again but does not take back a save the user asked
    // for.
    e.cancel(*container);
    EXPECT_EQ(container->read(currentLayoutProvider), named("집중", kTabbed));
    EXPECT_EQ(names(), (std::vector<QString>{"집중", "새 배치"}));  // the save stays

    // The start layout deleted meanwhile: the default one.
    e.start(*container);
    // Removes the layout that cancel would return to. The save after it makes another layout
    // current, so the default seen at the end comes from cancel itself.
    deleteSavedLayoutFromEdit(*container, QStringLiteral("집중"));
    ASSERT_EQ(saveEditedLayoutAs(*container, QStringLiteral("또 하나")), std::nullopt);
    e.cancel(*container);
    EXPECT_EQ(container->read(currentLayoutProvider).name, kDefaultLayoutName);
}

TEST_F(SavedLayoutsTest, EditingIsOfferedOnlyOnThePcShape) {
    prefs().setSection(P::shape, Json{{"mode", "mobile"}});
    EXPECT_FALSE(container->read(layoutEditAvailableProvider));
    // Calls start directly, although the provider says no, to show that start checks the shape
    // itself and does not rely on its callers.
    edit().start(*container);
    EXPECT_FALSE(edit().editing());
    prefs().setSection(P::shape, Json{{"mode", "pc"}});
    EXPECT_TRUE(container->read(layoutEditAvailableProvider));
}

}  // namespace
}  // namespace kesto::test

// The in-room search panel: only the latest change's result is shown, clearing empties at once,
// a failure keeps what is shown, the rows' texts and their updates; the recent queries' store and
// panel.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include "chat/in_room_search.h"
#include "chat/recent_searches_panel.h"
#include "people/recent_searches.h"
#include "settings_model/user_prefs.h"
#include "store/session_fixture.h"
#include "support/coro_test.h"
#include "support/manual_clock.h"
#include "ui/motion.h"
#include "ui/rows.h"

using namespace std::chrono_literals;

namespace kesto::test {
namespace {

// A text message with a fixed time, so that the row texts can be compared exactly. The sender
// defaults to u2, the one person the panel tests have a name for.
ChatMessage message(const QString& id, const QString& body, const QString& sender = QStringLiteral("u2")) {
    ChatMessage m;
    m.id = id;
    m.roomId = QStringLiteral("r");
    m.senderId = sender;
    m.clientId = QStringLiteral("c-") + id;
    m.kind = QStringLiteral("text");
    m.body = body;
    m.createdAt = QDateTime(QDate(2025, 3, 7), QTime(14, 5), QTimeZone("Asia/Seoul"));
    return m;
}

// A search whose answer for each text comes after that text's delay on the manual clock.
struct SlowSearch {
    // Declared before scope, which is initialised from it; members are built in the order of their
    // declaration.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::map<QString, std::chrono::milliseconds> delays;
    std::set<QString> failing;
    // The texts in the order in which the searches began, whatever order they finish in.
    QStringList asked;
    TaskScope scope{clock};

    // The function holds a pointer to this object and reads delays and failing at each call, so
    // the object must outlive the panel, while its tables may still change after make().
    InRoomSearchPanel::Search fn() {
        return [this](QString, QString text) -> QCoro::Task<std::vector<ChatMessage>> {
            asked << text;
            // count() comes first because operator[] would add an entry for a text that has none.
            // An unlisted text has no delay and is answered without moving the clock.
            const auto delay = delays.count(text) ? delays[text] : 0ms;
            if (delay > 0ms) co_await scope.sleep(delay);
            // Thrown after the wait, so a failure can also arrive late.
            if (failing.count(text)) throw std::runtime_error("disk");
            // The query doubles as the message id, so a test can tell from a chosen id which
            // search produced the row.
            co_return std::vector<ChatMessage>{message(text, QStringLiteral("본문 ") + text)};
        };
    }
};

// The shown results as plain strings; a message without a body becomes an empty string, so its row
// is still counted.
QStringList bodies(const InRoomSearchPanel& panel) {
    QStringList out;
    for (const ChatMessage& m : panel.results()) out << m.body.value_or(QString());
    return out;
}

class InRoomSearchPanelTest : public ::testing::Test {
protected:
    // Motion is switched off so that height and visibility are final at once, with no animation to
    // wait for.
    void SetUp() override { setReducedMotionOverride(true); }
    void TearDown() override {
        panel.reset();
        // The override is global and would otherwise carry over into later tests.
        setReducedMotionOverride(std::nullopt);
    }
    void make() {
        InRoomSearchPanel::Settings o;
        o.roomId = QStringLiteral("r");
        o.names = {{QStringLiteral("u2"), QStringLiteral("이서연")}};
        o.search = search.fn();
        o.onResult = [this](const ChatMessage& m) { chosen << m.id; };
        o.onClose = [this] { ++closes; };
        panel = std::make_unique<InRoomSearchPanel>(std::move(o));
        panel->resize(400, 400);
        panel->show();
    }
    // QLineEdit reports setText() as a change of text but not as an edit by the user, so the query
    // is passed on by hand. The pump then lets a search without a delay deliver its answer.
    void type(const QString& text) {
        panel->field()->setText(text);
        panel->onQueryChanged(text);
        pump();
    }
    // Declared before the panel and so destroyed after it, as the panel's search function points
    // into it.
    SlowSearch search;
    std::unique_ptr<InRoomSearchPanel> panel;
    QStringList chosen;
    int closes = 0;
};

// "a" starts first and needs 50 ms, "ab" needs 10. After 10 ms the newer answer is shown; after 50
// the older one arrives, belongs to the first of two changes, and must not replace it.
TEST_F(InRoomSearchPanelTest, AnOlderSearchFinishingLastIsDropped) {
    search.delays = {{QStringLiteral("a"), 50ms}, {QStringLiteral("ab"), 10ms}};
    make();
    type(QStringLiteral("a"));
    type(QStringLiteral(" ab "));
    EXPECT_EQ(search.asked, (QStringList{QStringLiteral("a"), QStringLiteral("ab")}));  // trimmed, no delay before each
    EXPECT_EQ(panel->generation(), 2);
    search.clock->advance(10ms);
    // query() names the text that the shown results belong to, not what stands in the field.
    EXPECT_EQ(panel->query(), QStringLiteral("ab"));
    EXPECT_EQ(bodies(*panel), QStringList{QStringLiteral("본문 ab")});
    search.clock->advance(40ms);  // "a" answers last
    EXPECT_EQ(panel->query(), QStringLiteral("ab"));
    EXPECT_EQ(bodies(*panel), QStringList{QStringLiteral("본문 ab")});
}

// Blank text counts as cleared. The results must go in the same call, without waiting for the
// running search, and that search must not bring them back when it ends.
TEST_F(InRoomSearchPanelTest, ClearingEmptiesAtOnceAndTheRunningSearchIsDropped) {
    search.delays = {{QStringLiteral("ab"), 10ms}, {QStringLiteral("abc"), 30ms}};
    make();
    type(QStringLiteral("ab"));
    search.clock->advance(10ms);
    ASSERT_TRUE(panel->resultsShown());
    type(QStringLiteral("abc"));
    type(QStringLiteral("   "));
    EXPECT_FALSE(panel->resultsShown());
    EXPECT_TRUE(panel->results().empty());
    EXPECT_TRUE(panel->resultsView()->isHidden());
    // The text for a search without hits stays hidden too: nothing was searched, so there is
    // nothing to report as not found.
    EXPECT_TRUE(panel->emptyText()->isHidden());
    search.clock->advance(30ms);
    EXPECT_FALSE(panel->resultsShown());
    EXPECT_TRUE(panel->results().empty());
}

// The field now says "xyz", but query() stays at "ab", so results and query still belong together
// after the failure.
TEST_F(InRoomSearchPanelTest, AFailedSearchKeepsTheShownResults) {
    search.failing = {QStringLiteral("xyz")};
    make();
    type(QStringLiteral("ab"));
    ASSERT_EQ(bodies(*panel), QStringList{QStringLiteral("본문 ab")});
    type(QStringLiteral("xyz"));
    EXPECT_EQ(panel->query(), QStringLiteral("ab"));
    EXPECT_EQ(bodies(*panel), QStringList{QStringLiteral("본문 ab")});
}

// Nothing is left to compare, so the test passes if the search can finish its wait without
// reaching the destroyed panel.
TEST_F(InRoomSearchPanelTest, ASearchEndingAfterThePanelWentChangesNothing) {
    search.delays = {{QStringLiteral("ab"), 10ms}};
    make();
    type(QStringLiteral("ab"));
    panel.reset();
    search.clock->advance(10ms);  // resumes into nothing
    SUCCEED();
}

// Row keys are numbered by position, not by message id. The detail line joins the sender's name
// from the names map and the time, and a click hands over the whole message.
TEST_F(InRoomSearchPanelTest, RowsKeysTextsAndTheChosenResult) {
    make();
    type(QStringLiteral("ab"));
    QAbstractItemModel* model = panel->resultsView()->model();
    ASSERT_EQ(model->rowCount(), 1);
    const QModelIndex first = model->index(0, 0);
    EXPECT_EQ(first.data(SearchResultsModel::keyRole).toString(), QStringLiteral("search-result-0"));
    EXPECT_EQ(first.data(Qt::DisplayRole).toString(), QStringLiteral("본문 ab"));
    EXPECT_EQ(first.data(SearchResultsModel::detailRole).toString(), QStringLiteral("이서연 · 2025.3.7 오후 2:05"));
    // The container around the list is measured, as that is what the height limit applies to.
    EXPECT_LE(panel->resultsView()->parentWidget()->height(), InRoomSearchPanel::kMaxResultsHeight);
    QTest::mouseClick(panel->resultsView()->viewport(), Qt::LeftButton, {}, panel->resultsView()->visualRect(first).center());
    EXPECT_EQ(chosen, QStringList{QStringLiteral("ab")});
    EXPECT_EQ(panel->field()->objectName(), QStringLiteral("message-search-edit"));
    EXPECT_EQ(panel->field()->placeholderText(), QStringLiteral("대화 내용 검색"));
}

// A sender missing from the map gets the fallback text rather than a raw id. The times use a
// 12-hour clock, where 0:07 is 12:07 in the morning and noon is 12:00 in the afternoon; only
// minutes are padded.
TEST(SearchResultTextTest, SenderAndTimeAsATable) {
    const NamesMap names{{QStringLiteral("u1"), QStringLiteral("김민준")}};
    EXPECT_EQ(searchResultSender(names, QStringLiteral("u1")), QStringLiteral("김민준"));
    EXPECT_EQ(searchResultSender(names, QStringLiteral("u9")), QStringLiteral("알 수 없음"));
    const QTimeZone seoul("Asia/Seoul");
    // The last case is 3:30 UTC, which is 12:30 in Seoul, nine hours ahead, so the expected texts
    // hold with that as the local time zone.
    const struct {
        QDateTime at;
        const char* text;
    } cases[] = {
        {QDateTime(QDate(2025, 12, 31), QTime(0, 7), seoul), "2025.12.31 오전 12:07"},
        {QDateTime(QDate(2026, 1, 2), QTime(12, 0), seoul), "2026.1.2 오후 12:00"},
        {QDateTime(QDate(2026, 1, 2), QTime(3, 30), Qt::UTC), "2026.1.2 오후 12:30"},  // shown in local time
    };
    for (const auto& c : cases) EXPECT_EQ(searchResultTimeText(c.at), QString::fromUtf8(c.text)) << c.text;
}

// Updating in place keeps the view's scroll position and selection, which a reset would lose. Only
// m2 is from u3, so the new name touches row 1 alone; a different set of messages does reset.
TEST(SearchResultsModelTest, ANewNameRepaintsOnlyThatSendersRowsAndAnotherResultSetResets) {
    SearchResultsModel model;
    const std::vector<ChatMessage> found{message(QStringLiteral("m1"), QStringLiteral("a")),
                                         message(QStringLiteral("m2"), QStringLiteral("b"), QStringLiteral("u3")),
                                         message(QStringLiteral("m3"), QStringLiteral("c"))};
    model.setResults(found, {{QStringLiteral("u2"), QStringLiteral("이서연")}});
    // Created after the first setResults(), so that filling the model is not counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setResults(found, {{QStringLiteral("u2"), QStringLiteral("이서연")}, {QStringLiteral("u3"), QStringLiteral("박지훈")}});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
    EXPECT_TRUE(model.index(1).data(SearchResultsModel::detailRole).toString().startsWith(QStringLiteral("박지훈 · ")));
    EXPECT_EQ(resets.count(), 0);
    model.setResults({found[0]}, {});
    EXPECT_EQ(resets.count(), 1);
    EXPECT_TRUE(model.index(0).data(SearchResultsModel::detailRole).toString().startsWith(QStringLiteral("알 수 없음 · ")));
}

// Stored preferences may hold anything, so values that are not lists read as empty and unusable
// entries are skipped. In the mixed list, the number, the null and the one-letter "a" drop out,
// and the two spellings of "점심 메뉴" become one. Of eleven entries the first ten are kept.
TEST(RecentSearchReadTest, NormalisedTextsOnlyAsATable) {
    const struct {
        const char* stored;
        QStringList read;
    } cases[] = {
        {"null", {}},
        {"\"점심\"", {}},
        {"{\"a\": 1}", {}},
        {"[\"  점심   메뉴 \", 3, null, \"점심 메뉴\", \"a\", \"\\t\\n회의\"]", {QStringLiteral("점심 메뉴"), QStringLiteral("회의")}},
        {"[\"q01\",\"q02\",\"q03\",\"q04\",\"q05\",\"q06\",\"q07\",\"q08\",\"q09\",\"q10\",\"q11\"]",
         {QStringLiteral("q01"), QStringLiteral("q02"), QStringLiteral("q03"), QStringLiteral("q04"), QStringLiteral("q05"),
          QStringLiteral("q06"), QStringLiteral("q07"), QStringLiteral("q08"), QStringLiteral("q09"), QStringLiteral("q10")}},
    };
    for (const auto& c : cases) {
        const Json value = json::parse(QByteArray(c.stored));
        EXPECT_EQ(readRecentSearches(&value), c.read) << c.stored;
    }
    // A null pointer stands for a value that was never stored.
    EXPECT_TRUE(readRecentSearches(nullptr).isEmpty());
}

// An emoji takes two UTF-16 units, so counting units would wrongly let a single one reach the
// minimum of two. A run of different Unicode spaces becomes one ordinary space.
TEST(RecentSearchReadTest, NormalisingCountsCodePoints) {
    const QString emoji = QString::fromUtf8("😀");
    EXPECT_EQ(normalizeSearchQuery(emoji), std::nullopt);                    // one code point
    EXPECT_EQ(normalizeSearchQuery(emoji + emoji), emoji + emoji);            // two
    EXPECT_EQ(normalizeSearchQuery(QString::fromUtf8("가\u3000\u00a0나")), QStringLiteral("가 나"));
    const QString long51 = QString(49, QLatin1Char('x')) + QStringLiteral(" yz");  // 52 code points
    EXPECT_EQ(normalizeSearchQuery(long51), QString(49, QLatin1Char('x')));  // cut to 50, then trimmed
    // Each of these characters takes three bytes in UTF-8; the cut still leaves 50 of them, so
    // bytes do not count.
    EXPECT_EQ(normalizeSearchQuery(QString(60, QChar(0x20AC))), QString(50, QChar(0x20AC)));
}

class RecentSearchesTest : public SessionTest {
protected:
    // The panel and the subscription both use the container, so they go before the base class
    // takes it down.
    void TearDown() override {
        panel.reset();
        keep.reset();
        SessionTest::TearDown();
    }
    // Leaves a signed-in session whose preferences have finished loading. The order matters: the
    // tokens are stored before signing in, and the wait keeps the tests from writing while a load
    // is still running.
    void start() {
        makeContainer();
        // The callback is empty because only the listening matters; it lasts until keep is reset.
        keep = std::make_unique<Subscription>(container->listen(userPrefsProvider, [](const auto*, const auto&) {}));
        seedTokens("u001");
        signIn("u001");
        ASSERT_TRUE(waitFor([&] { return prefs().session() && !prefs().loading(); }));
    }
    UserPrefsNotifier& prefs() { return container->read(userPrefsProvider.notifier()); }
    // A section that does not exist yet reads as a null value.
    Json chat() { return sectionOf(container->read(userPrefsProvider), PreferenceSection::chat).value_or(Json()); }
    // Null when no such row is shown, which the tests use to check that a row is gone.
    QAbstractButton* button(const QString& key) { return panel->findChild<QAbstractButton*>(key); }
    std::unique_ptr<Subscription> keep;
    std::unique_ptr<RecentSearchesPanel> panel;
    QStringList applied;
};

// The indices in the button names refer to the list as shown, not as stored. Four entries are
// stored but three shown, because "회의록 " with its space is the same query as "회의록".
TEST_F(RecentSearchesTest, RemoveTakesEveryCopyAndClearShowsTheEmptyText) {
    start();
    panel = std::make_unique<RecentSearchesPanel>(*container, [this](const QString& q) { applied << q; });
    panel->resize(320, 400);
    panel->show();
    viewTurn();
    EXPECT_TRUE(button(QStringLiteral("recent-search-clear"))->isHidden());  // nothing stored yet
    EXPECT_FALSE(panel->findChild<QLabel*>(QStringLiteral("recent-search-empty"))->isHidden());
    prefs().setChatValue(QStringLiteral("sendKey"), Json("ctrlEnter"));
    prefs().setChatValue(QStringLiteral("recentSearches"), json::parse(QByteArray("[\"회의록\", \"점심\", \"회의록 \", \"보고서\"]")));
    EXPECT_EQ(container->read(recentSearchesProvider), (QStringList{QStringLiteral("회의록"), QStringLiteral("점심"), QStringLiteral("보고서")}));
    viewTurn();
    ASSERT_NE(button(QStringLiteral("recent-search-0")), nullptr);
    EXPECT_EQ(button(QStringLiteral("recent-search-del-1"))->toolTip(), QStringLiteral("점심 지우기"));
    EXPECT_FALSE(button(QStringLiteral("recent-search-clear"))->isHidden());
    EXPECT_TRUE(panel->findChild<QLabel*>(QStringLiteral("recent-search-empty"))->isHidden());
    button(QStringLiteral("recent-search-2"))->click();
    EXPECT_EQ(applied, QStringList{QStringLiteral("보고서")});

    // Removing just the first stored copy would let the second one show up in its place, so both
    // spellings have to leave the stored list.
    button(QStringLiteral("recent-search-del-0"))->click();  // "회의록" was stored twice: both go
    viewTurn();
    EXPECT_EQ(chat().at("recentSearches"), json::parse(QByteArray("[\"점심\", \"보고서\"]")));
    EXPECT_EQ(chat().at("sendKey"), Json("ctrlEnter"));  // the section's other keys stay
    EXPECT_EQ(panel->shown(), (QStringList{QStringLiteral("점심"), QStringLiteral("보고서")}));
    EXPECT_EQ(button(QStringLiteral("recent-search-0"))->text(), QStringLiteral("점심"));
    // Two entries are left, so the button with index 2 must be gone and not just hidden.
    EXPECT_EQ(button(QStringLiteral("recent-search-2")), nullptr);

    button(QStringLiteral("recent-search-clear"))->click();
    viewTurn();
    // Clearing stores an empty list; the key itself stays in the section.
    EXPECT_EQ(chat().at("recentSearches"), Json::array());
    EXPECT_FALSE(panel->findChild<QLabel*>(QStringLiteral("recent-search-empty"))->isHidden());
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("recent-search-empty"))->text(), QStringLiteral("최근 검색어가 없어요"));
    EXPECT_TRUE(button(QStringLiteral("recent-search-clear"))->isHidden());
    EXPECT_EQ(button(QStringLiteral("recent-search-0")), nullptr);
}

// The stored value is a string. update() hands its function an empty list in that case and
// replaces the string with the returned list, so a damaged value does not block new entries.
TEST_F(RecentSearchesTest, UpdateOnASectionWithoutAListOrMap) {
    start();
    prefs().setChatValue(QStringLiteral("recentSearches"), Json("not a list"));
    RecentSearches(*container).update([](QStringList list) {
        list.prepend(QStringLiteral("새 검색"));
        return list;
    });
    EXPECT_EQ(chat().at("recentSearches"), json::parse(QByteArray("[\"새 검색\"]")));
    EXPECT_EQ(container->read(recentSearchesProvider), QStringList{QStringLiteral("새 검색")});
}

// The panel sets its own height from its width and its list. It is checked for a longer list, a
// narrower width and an emptied list, each after a view turn.
TEST_F(RecentSearchesTest, ThePanelsHeightFollowsItsList) {
    // With motion on, the height could still be on its way when it is compared.
    setReducedMotionOverride(true);
    start();
    panel = std::make_unique<RecentSearchesPanel>(*container, [](const QString&) {});
    panel->resize(320, 100);
    panel->show();
    viewTurn();
    const int empty = panel->height();
    EXPECT_EQ(empty, panel->naturalHeight(320));
    prefs().setChatValue(QStringLiteral("recentSearches"),
                         json::parse(QByteArray("[\"회의록\", \"배포 일정 회의록 정리\"]")));
    viewTurn();
    EXPECT_EQ(panel->height(), panel->naturalHeight(320));
    EXPECT_GT(panel->height(), empty);
    const int wide = panel->height();
    // Only the width is changed; the old height is passed along, and the panel has to correct it
    // by itself.
    panel->resize(200, panel->height());  // narrower: the second query takes two lines
    viewTurn();
    EXPECT_GT(panel->height(), wide);
    EXPECT_EQ(panel->height(), panel->naturalHeight(200));
    RecentSearches(*container).clear();
    viewTurn();
    EXPECT_EQ(panel->height(), empty);
    setReducedMotionOverride(std::nullopt);
}

// Covers the three ways to a height: at once while nothing is visible, animated once the parent is
// shown, and at once again with reduced motion.
TEST(HeightMotionTest, RunsToTheHeightOnlyWhereItIsShown) {
    setReducedMotionOverride(false);
    QWidget parent;
    auto* area = new QWidget(&parent);
    HeightMotion motion(area, 200ms);
    motion.animateTo(120);  // nothing shown yet: at once
    EXPECT_EQ(area->height(), 120);
    EXPECT_FALSE(motion.isAnimating());
    parent.show();
    motion.animateTo(40);
    // No event loop turn has run since the call, so the target is already 40 while the real height
    // is still 120.
    EXPECT_TRUE(motion.isAnimating());
    EXPECT_EQ(motion.targetHeight(), 40);
    EXPECT_EQ(area->height(), 120);
    // Has to stop the running animation as well, or its next step would move the height away from
    // 0 again.
    motion.jumpTo(0);
    EXPECT_FALSE(motion.isAnimating());
    EXPECT_TRUE(area->isHidden());  // nothing to show at 0
    setReducedMotionOverride(true);
    // The area was hidden at height 0, so a new height must also show it again.
    motion.animateTo(60);
    EXPECT_EQ(area->height(), 60);
    EXPECT_FALSE(area->isHidden());
    setReducedMotionOverride(std::nullopt);
}

}  // namespace
}  // namespace kesto::test

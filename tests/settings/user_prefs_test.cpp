// The synced preferences against the dev server: coalesced pushes, writes during a load,
// refusals and unreachable servers, sign-out in the middle of a push, the local copy, and the
// frame's persisted flags that follow them.

#include <QJsonDocument>
#include <QWidget>

#include "chat/session_event_bridge.h"
#include "core/workspace_layout.h"
#include "frame_model/frame_holders.h"
#include "frame_model/rail_menu_layout.h"
#include "core/mail_compose_registry.h"
#include "frame_routes.h"
#include "realtime_hub.h"
#include "settings_model/user_prefs.h"
#include "store/session_fixture.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;
using P = PreferenceSection;

// Fixture for the preference tests. The helpers look everything up through the current container
// on each call, so they still work after a test throws the container away and builds another. The
// server and the local preferences outlive such a rebuild, which is how a restart is played out.
class UserPrefsTest : public SessionTest {
protected:
    UserPrefsNotifier& prefsNotifier() { return container->read(userPrefsProvider.notifier()); }
    const UserPrefsState& state() { return container->read(userPrefsProvider); }
    std::optional<Json> section(P s) { return sectionOf(state(), s); }
    dev::DevFrameData& data() { return server.frameData(); }
    // Counts requests that reached the server, refused and badly answered ones included. The count
    // runs on across container rebuilds, so tests compare with an earlier number or with the
    // running total.
    int puts(const char* section) { return server.requestCount(QStringLiteral("/api/preferences/") + section); }
    int gets() { return server.requestCount(QStringLiteral("/api/preferences")); }

    // Signed in as u001 with the first load finished.
    void start(const QString& user = QStringLiteral("u001")) {
        // A test that needs overrides or an early listener makes its container first, and this
        // step then leaves it alone.
        if (!container) makeContainer();
        keepAlive = std::make_unique<Subscription>(container->listen(userPrefsProvider, [](const auto*, const auto&) {}));
        seedTokens(user);
        signIn(user);
        // Not loading is also true before a load has begun, so the session conditions have to hold
        // as well. A failed load ends the wait too.
        ASSERT_TRUE(waitFor([&] { return session() && prefsNotifier().session() && !prefsNotifier().loading(); }));
    }
    // Reads the stored text afresh each time. The result is empty when nothing was written for
    // that user; otherwise it is an object with "values" and "dirty".
    std::optional<Json> localCopy(const QString& user = QStringLiteral("u001")) {
        const auto text = prefs->getString(userPrefsKey(user));
        if (!text) return std::nullopt;
        return json::parse(text->toUtf8());
    }
    static Json map(const char* text) { return json::parse(QByteArray(text)); }
    // Builds an updater that changes one key and keeps the others, starting from an empty object
    // when the section has no value. It works only from the map it is handed, because an update
    // made during a load is run again on the server's copy. The key pointer is captured as it is,
    // so pass a literal.
    static UserPrefsNotifier::Updater setting(const char* key, Json value) {
        return [key, value](const std::optional<Json>& current) {
            Json m = current ? *current : Json::object();
            m[key] = value;
            return m;
        };
    }
    void TearDown() override {
        // The subscription belongs to the container, so it is released before the base class tears
        // down.
        keepAlive.reset();
        SessionTest::TearDown();
    }
    std::unique_ptr<Subscription> keepAlive;
};

TEST_F(UserPrefsTest, TenWritesTwoHundredMillisecondsApartMakeOnePut) {
    start();
    // The writes are spread over about two seconds, yet none is sent by the end. Each write must
    // therefore restart the waiting time, and that time must be longer than the 200 ms gap.
    for (int i = 0; i < 10; ++i) {
        prefsNotifier().update(P::shape, setting("n", i));
        test::pump(200ms);
    }
    EXPECT_EQ(puts("shape"), 0);
    ASSERT_TRUE(waitFor([&] { return puts("shape") == 1; }, 2000));
    // Leaves room for a surplus second put to show up before the count is checked again.
    test::pump(1500ms);
    EXPECT_EQ(puts("shape"), 1);
    EXPECT_EQ(data().preferences("u001").value("shape").toObject().value("n").toInt(), 9);
    EXPECT_TRUE(prefsNotifier().dirtySections().empty());
    // The push round wrote the local copy: nothing left to send.
    EXPECT_EQ(json::dump((*localCopy())["dirty"]), QByteArray("[]"));
}

TEST_F(UserPrefsTest, ChangesDuringTheFirstLoadSurviveTheMergeAndArePushed) {
    makeContainer();
    data().preferences("u001") = QJsonObject{
        {"shape", QJsonObject{{"mode", "pc"}}}, {"rail", QJsonObject{{"order", QJsonArray{"talk"}}}}};
    // The delay holds the load open long enough to write in the middle of it. For the same reason
    // the sign-in steps are spelled out here: start() would return only after the load.
    server.injectFault("/api/preferences", dev::Fault::slow(400ms));
    keepAlive = std::make_unique<Subscription>(container->listen(userPrefsProvider, [](const auto*, const auto&) {}));
    seedTokens("u001");
    signIn("u001");
    ASSERT_TRUE(waitFor([&] { return prefsNotifier().session() && prefsNotifier().loading(); }));
    // An update is applied again on the server's copy; a plain set keeps the local value.
    prefsNotifier().update(P::shape, setting("panelOpen", true));
    prefsNotifier().setSection(P::rail, map(R"({"order":["mail"]})"));
    EXPECT_EQ(section(P::shape), map(R"({"panelOpen":true})"));  // shown at once
    ASSERT_TRUE(waitFor([&] { return !prefsNotifier().loading(); }));
    // The updater ran again on {"mode":"pc"} and added its key, so both keys remain. The rail was
    // set as a whole, so the local ["mail"] replaces the server's ["talk"] with no mixing.
    EXPECT_EQ(section(P::shape), map(R"({"mode":"pc","panelOpen":true})"));
    EXPECT_EQ(section(P::rail), map(R"({"order":["mail"]})"));
    ASSERT_TRUE(waitFor([&] { return puts("shape") == 1 && puts("rail") == 1; }));
    EXPECT_EQ(data().preferences("u001").value("shape").toObject(), (QJsonObject{{"mode", "pc"}, {"panelOpen", true}}));
}

TEST_F(UserPrefsTest, ARefusedSectionIsNoLongerSentAndKeepsItsLocalValue) {
    start();
    captureLog();
    // Above 64 KiB the server refuses the section.
    Json big = Json::object();
    // 70 * 1024 is 71680 characters, past the limit of 65536 bytes even before the JSON around it.
    big["blob"] = std::string(70 * 1024, 'x');
    prefsNotifier().setSection(P::layouts, big);
    // A refusal also empties the dirty list: the section moves to the rejected ones, which is what
    // stops it being sent over and over.
    ASSERT_TRUE(waitFor([&] { return puts("layouts") == 1 && prefsNotifier().dirtySections().empty(); }, 3000));
    EXPECT_TRUE(prefsNotifier().rejectedSections().count(P::layouts));
    EXPECT_TRUE(logLines.join("\n").contains("설정 저장 거절: layouts (413 too_large)")) << logLines.join("\n").toStdString();
    // A refresh keeps the local value, and nothing is sent until the section changes again.
    data().preferences("u001")["layouts"] = QJsonObject{{"from", "server"}};
    prefsNotifier().requestRefresh();
    // The first load was one get and this refresh is the second.
    ASSERT_TRUE(waitFor([&] { return gets() == 2 && !prefsNotifier().loading(); }));
    EXPECT_EQ(section(P::layouts), big);
    test::pump(1200ms);
    EXPECT_EQ(puts("layouts"), 1);
    // A new value makes the section eligible again, and the accepted put then clears its rejected
    // mark.
    prefsNotifier().setSection(P::layouts, map(R"({"small":true})"));
    ASSERT_TRUE(waitFor([&] { return puts("layouts") == 2; }, 3000));
    ASSERT_TRUE(waitFor([&] { return prefsNotifier().rejectedSections().empty(); }));
}

TEST_F(UserPrefsTest, AnUnansweredPushKeepsTheSectionDirtyAcrossARestart) {
    start();
    // An answer that is no JSON reads as no answer at all: status 0, "network".
    server.injectFault("/api/preferences/chat", dev::Fault::notJson());
    prefsNotifier().setSection(P::chat, map(R"({"sendKey":"ctrlEnter"})"));
    ASSERT_TRUE(waitFor([&] { return puts("chat") == 1; }, 3000));
    // The count rises when the request reaches the server; the client still needs a moment to read
    // the answer.
    test::pump(50ms);
    EXPECT_EQ(prefsNotifier().dirtySections(), std::vector<P>{P::chat});
    EXPECT_EQ(json::dump((*localCopy())["dirty"]), QByteArray(R"(["chat"])"));

    // The next run: the local copy wins over the server's older value, then it is sent.
    server.clearFaults();
    data().preferences("u001")["chat"] = QJsonObject{{"sendKey", "enter"}, {"recentSearches", QJsonArray{"김"}}};
    // The restart: subscription and recorded states go first, then the container they hang on. The
    // local preferences stay, so the next start() finds the dirty copy and, having no container,
    // makes a new one.
    keepAlive.reset();
    sessionStates.reset();
    container.reset();
    test::pump(50ms);
    start();
    // The server's counter was not reset, so the second put in total is the first one of this run.
    ASSERT_TRUE(waitFor([&] { return puts("chat") == 2 && prefsNotifier().dirtySections().empty(); }, 3000));
    // The recent searches come from the server since the local copy never holds them.
    EXPECT_EQ(section(P::chat), map(R"({"sendKey":"ctrlEnter","recentSearches":["김"]})"));
    EXPECT_FALSE(localCopy()->dump().find("recentSearches") != std::string::npos);
}

TEST_F(UserPrefsTest, AnEmptyAnswerIsLoggedAndTheRestWait) {
    start();
    captureLog();
    // Status 200 alone does not count as success: with an empty body the put is treated as failed
    // and the section stays dirty.
    server.injectFault("/api/preferences/shape", dev::Fault{.status = 200, .body = "", .times = 1});
    prefsNotifier().setSection(P::shape, map(R"({"mode":"pc"})"));
    // Both sections wait in the same push round and go out one after the other, shape first. That
    // order is what lets the failure of shape hold back rail.
    prefsNotifier().setSection(P::rail, map(R"({"order":["talk"]})"));
    ASSERT_TRUE(waitFor([&] { return puts("shape") == 1; }, 3000));
    test::pump(200ms);
    EXPECT_EQ(puts("rail"), 0);  // the push stopped at the failure
    EXPECT_EQ(prefsNotifier().dirtySections(), (std::vector<P>{P::shape, P::rail}));
    EXPECT_TRUE(logLines.join("\n").contains("설정 보내기 실패: shape")) << logLines.join("\n").toStdString();
}

TEST_F(UserPrefsTest, APutAnsweredAfterSignOutChangesNothing) {
    start();
    // The answer takes 600 ms, so the sign-out below happens while the put is still under way.
    server.injectFault("/api/preferences/shape", dev::Fault::slow(600ms));
    prefsNotifier().setSection(P::shape, map(R"({"mode":"mobile"})"));
    ASSERT_TRUE(waitFor([&] { return puts("shape") == 1; }, 3000));
    signOut();
    ASSERT_TRUE(waitFor([&] { return !session(); }));
    EXPECT_TRUE(state().empty());
    // The copy written for u001 still lists shape as dirty, since no answer had confirmed it. The
    // late answer must not touch this text, so it is kept for comparison.
    const QString written = *prefs->getString(userPrefsKey("u001"));
    EXPECT_TRUE(written.contains(R"("dirty":["shape"])")) << written.toStdString();
    test::pump(900ms);  // the answer arrives
    EXPECT_EQ(*prefs->getString(userPrefsKey("u001")), written);
    // Signed out, writes are dropped.
    prefsNotifier().setSection(P::shape, map(R"({"mode":"pc"})"));
    EXPECT_TRUE(state().empty());
}

TEST_F(UserPrefsTest, AnotherDevicesChangeArrivesThroughTheEvent) {
    makeContainer();
    // The bridge turns server events into refreshes, so it is listened to before signing in. That
    // needs a container ahead of start().
    auto follower = container->listen(sessionEventBridgeProvider, [](const auto*, const auto&) {});
    start();
    // The peer may write only once the event connection is up; an earlier change could pass
    // without an event reaching this client.
    ASSERT_TRUE(waitOnline());
    // The same user on another device writes the rail section.
    const dev::IssuedTokens other = server.issueTokens("u001", QStringLiteral("laptop"));
    auto peerStore = std::make_shared<MemorySecureStore>();
    peerStore->entries[TokenStore::kAccessTokenKey] = other.accessToken;
    peerStore->entries[TokenStore::kRefreshTokenKey] = other.refreshToken;
    const QUrl base(server.baseUrl());
    // The peer has its own token store and a token issued for another device name, so its put does
    // not come from this client's session.
    auto peer = ApiClient::create([base] { return base; }, false, std::make_shared<TokenStore>(peerStore), {});
    test::await(peer->put(QStringLiteral("/api/preferences/rail"), map(R"({"order":["mail","talk"]})")));
    ASSERT_TRUE(waitFor([&] { return section(P::rail) == map(R"({"order":["mail","talk"]})"); }));
    // One get from the first load and one caused by the event.
    EXPECT_EQ(gets(), 2);
    peer->close();
}

TEST_F(UserPrefsTest, RefreshesTakeTheSharedSectionsAndQueueOneMore) {
    start();
    // The layouts are pushed first so that they are no longer dirty. Otherwise the waiting local
    // value would win the refresh anyway, and the check would say nothing about the mail draft.
    prefsNotifier().setSection(P::layouts, map(R"({"mine":1})"));
    ASSERT_TRUE(waitFor([&] { return puts("layouts") == 1 && prefsNotifier().dirtySections().empty(); }, 3000));
    data().preferences("u001") = QJsonObject{{"shape", QJsonObject{{"mode", "mobile"}}},
                                             {"rail", QJsonObject{{"order", QJsonArray{"mail"}}}},
                                             {"layouts", QJsonObject{{"theirs", 2}}}};
    // While a mail draft holds unsent text the layouts stay; shape describes this PC only.
    struct UnsentForm : MailComposeForm {
        bool isDirty() const override { return true; }
    } unsent;
    // The registry holds a bare pointer to a local object, so it is set back to null at the end,
    // before the object goes out of scope.
    container->read(mailComposeRegistryProvider)->current = &unsent;
    server.injectFault("/api/preferences", dev::Fault::slow(300ms));
    const int before = gets();
    prefsNotifier().requestRefresh();
    ASSERT_TRUE(waitFor([&] { return prefsNotifier().loading(); }));
    // Both calls arrive while a load is running. They merge into one follow-up, giving the running
    // get plus one more: before + 2.
    prefsNotifier().requestRefresh();
    prefsNotifier().requestRefresh();
    ASSERT_TRUE(waitFor([&] { return gets() == before + 2 && !prefsNotifier().loading(); }, 3000));
    test::pump(500ms);
    EXPECT_EQ(gets(), before + 2);  // two requests during a load: one more refresh, not two
    // Three outcomes from one answer: the rail is taken over, the layouts keep {"mine":1} because
    // of the draft, and shape stays without a value although the server now has one.
    EXPECT_EQ(section(P::rail), map(R"({"order":["mail"]})"));
    EXPECT_EQ(section(P::layouts), map(R"({"mine":1})"));
    EXPECT_EQ(section(P::shape), std::nullopt);
    // `update` on a section without a map hands none to the updater.
    bool sawNone = false;
    prefsNotifier().update(P::window, [&](const std::optional<Json>& current) {
        // The flag is read right after update() returns, so this also relies on the updater being
        // run within the call.
        sawNone = !current;
        return Json::object();
    });
    EXPECT_TRUE(sawNone);
    container->read(mailComposeRegistryProvider)->current = nullptr;
}

TEST_F(UserPrefsTest, TheWindowComingBackRefreshesOnlyWithWorkspaceLayouts) {
    for (const bool layouts : {true, false}) {
        SCOPED_TRACE(layouts);
        // An override is fixed when the container is built, so each round needs a new one, taken
        // down in the same order as in a restart.
        keepAlive.reset();
        sessionStates.reset();
        container.reset();
        test::pump(20ms);
        makeContainer({workspaceLayoutsEnabledProvider.overrideWithValue(layouts)});
        start();
        // Taken inside the loop, since the gets of the previous round are still in the server's
        // count.
        const int before = gets();
        auto& shown = container->read(mainWindowVisibleProvider.notifier());
        shown.set(true);  // no change: nothing
        shown.set(false);
        // Only the step from hidden to visible can ask for a refresh. The three calls together add
        // one get with layouts enabled and none without.
        shown.set(true);
        test::pump(300ms);
        EXPECT_EQ(gets(), before + (layouts ? 1 : 0));
    }
}

TEST_F(UserPrefsTest, TheRailArrangementIgnoresOtherSections) {
    makeContainer({workspaceLayoutsEnabledProvider.overrideWithValue(true)});
    start();
    static int builds = 0;
    // The counter is static so that the provider's lambda can use it without capturing; it is set
    // back because a static keeps its value when the test is repeated in one process.
    builds = 0;
    const Provider<int> reader{"railReaderForTest", [](Ref& ref) {
        ref.watch(storedRailMenuLayoutProvider);
        return ++builds;
    }};
    // Listening builds the provider at once, hence the count of 1. The subscription also keeps it
    // alive, so a later change to what it watches causes a rebuild.
    auto keep = container->listen(reader, [](const auto*, const auto&) {});
    EXPECT_EQ(builds, 1);
    prefsNotifier().setSection(P::shape, map(R"({"panelOpen":true})"));
    prefsNotifier().setChatValue("sendKey", "ctrlEnter");
    // Both writes changed the preferences as a whole, but not the stored rail layout, so the
    // dependent provider was left alone.
    EXPECT_EQ(builds, 1);
    prefsNotifier().setSection(P::rail, map(R"({"hidden":["mine"]})"));
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(container->read(railMenuLayoutProvider).hidden, std::set<RailMenuItem>{RailMenuItem::mine});
}

TEST_F(UserPrefsTest, LocalCopyDropsServerOnlyKeysAndEachUserHasTheirOwn) {
    // The copy mixes a key that only the server may hold, a rail value that is a list instead of
    // an object, and the unknown section "nope". Reading it has to drop these and still keep
    // sendKey.
    prefs->setString(userPrefsKey("u001"),
                     R"({"values":{"chat":{"recentSearches":["a"],"sendKey":"ctrlEnter"},"rail":[1],"nope":{}},"dirty":["chat","nope","rail"]})");
    prefs->setString(userPrefsKey("u002"), R"({"values":{"chat":{"recentSearches":[]}},"dirty":7})");
    // With the load failing, the values checked next can come only from the local copy.
    server.injectFault("/api/preferences", dev::Fault::serverError(500));
    start();
    EXPECT_EQ(section(P::chat), map(R"({"sendKey":"ctrlEnter"})"));
    EXPECT_EQ(section(P::rail), std::nullopt);
    EXPECT_FALSE(prefs->getString(userPrefsKey("u001"))->contains("recentSearches"));  // rewritten at once
    // The load failed quietly; the section still waiting is sent after it.
    ASSERT_TRUE(waitFor([&] { return puts("chat") == 1 && prefsNotifier().dirtySections().empty(); }));

    // The container stays the same for the second user, so the values of u001 have to leave the
    // state, and the copy of u002 is read under its own key.
    signOut();
    ASSERT_TRUE(waitFor([&] { return !session(); }));
    seedTokens("u002");
    signIn("u002");
    ASSERT_TRUE(waitFor([&] { return session() && prefsNotifier().session(); }));
    // An empty list stays; a "dirty" of the wrong kind ends the reading with what it had.
    EXPECT_EQ(section(P::chat), map(R"({"recentSearches":[]})"));
    EXPECT_TRUE(prefsNotifier().dirtySections().empty());
}

TEST_F(UserPrefsTest, ThePanelFlagFollowsTheStoredValueUntilTheUserSetsIt) {
    makeContainer();
    // The panel flag is a real boolean while the rail flag is the text "true", so one listener
    // sees a valid value and the other check a wrongly typed one.
    data().preferences("u001") = QJsonObject{{"shape", QJsonObject{{"panelOpen", true}, {"railExpanded", "true"}}}};
    auto panel = container->listen(rightPanelOpenProvider, [](const auto*, const auto&) {});
    start();
    ASSERT_TRUE(waitFor([&] { return container->read(rightPanelOpenProvider); }));
    EXPECT_FALSE(container->read(railExpandedProvider));  // text is not true
    // Another writer: followed while the user has not set it.
    prefsNotifier().update(P::shape, setting("panelOpen", false));
    EXPECT_FALSE(container->read(rightPanelOpenProvider));
    // This is the user's own action: it changes the flag, stores the value and ends the following
    // of stored changes for this session.
    setRightPanelOpen(nullptr, *container, true);  // no window: a wide one
    EXPECT_TRUE(container->read(rightPanelOpenProvider));
    EXPECT_EQ((*section(P::shape))["panelOpen"], Json(true));
    // The stored value goes back to false, but the flag stays true. Compare the same update a few
    // lines earlier, which the flag still followed.
    prefsNotifier().update(P::shape, setting("panelOpen", false));
    EXPECT_TRUE(container->read(rightPanelOpenProvider));  // set in this session: ignored
    // The narrow forms are never stored.
    QWidget narrow;
    // At 1099 the window counts as narrow, so setRailExpanded takes its other branch: only
    // narrowRailOpenProvider changes, and the stored text "true" from the server is left as it
    // was.
    narrow.resize(1099, 700);
    setRailExpanded(&narrow, *container, true);
    EXPECT_TRUE(container->read(narrowRailOpenProvider));
    EXPECT_FALSE(container->read(railExpandedProvider));
    EXPECT_EQ((*section(P::shape)).count("railExpanded"), 1u);
    EXPECT_EQ((*section(P::shape))["railExpanded"], Json("true"));
}

// Objects match when they have the same keys with equal values, so an extra key or a different
// list order makes them differ. An empty object is not an empty list, while numbers compare by
// value: 1 equals 1.0.
TEST(PrefsValuesTest, EqualityIgnoresKeyOrderButNotListOrder) {
    const auto j = [](const char* t) { return json::parse(QByteArray(t)); };
    EXPECT_TRUE(prefsValuesEqual(j(R"({"a":1,"b":[1,2]})"), j(R"({"b":[1,2],"a":1})")));
    EXPECT_FALSE(prefsValuesEqual(j(R"({"b":[2,1]})"), j(R"({"b":[1,2]})")));
    EXPECT_FALSE(prefsValuesEqual(j(R"({})"), j(R"([])")));
    EXPECT_FALSE(prefsValuesEqual(j(R"({"a":1})"), j(R"({"a":1,"b":2})")));
    EXPECT_TRUE(prefsValuesEqual(j(R"(1)"), j(R"(1.0)")));
}

}  // namespace
}  // namespace kesto::test

/*
 * Exercises the life of a provider's value in a Container: built on first read, cached, rebuilt
 * when something it watches changes, and disposed. Providers are constants that describe how to
 * build; the values live in the container, so the tests can share providers and still start fresh
 * with a Container of their own. Changes enter through a notifier's setState and reach watchers
 * and then listeners. Family members nobody uses go at the end of the turn, which test::viewTurn()
 * brings about.
 */
#include <gtest/gtest.h>

#include <QCoroTimer>

#include "core/async_value.h"
#include "core/state_container.h"
#include "support/coro_test.h"

using namespace kesto;

namespace {

int g_builds = 0;
const Provider<int> base{"t.base", [](Ref&) { return 1; }};
const Provider<int> doubled{"t.doubled", [](Ref& ref) {
    ++g_builds;
    return ref.watch(base) * 2;
}};
// The builder throws, so reading it works just in a container that overrides it.
const Provider<int> needsStartup{"t.needsStartup", [](Ref&) -> int { throw StateError("must be overridden"); }};

class Counter : public Notifier<int> {
public:
    Counter() : Notifier(0) {}
    // add(0) sets an equal state, which is how a test shows that an unchanged value notifies
    // nobody.
    void add(int n) { setState(state() + n); }
};
const NotifierProvider<Counter> counter{"t.counter", [](Ref&) { return std::make_shared<Counter>(); }};
const Provider<int> counterPlusTen{"t.counterPlusTen", [](Ref& ref) { return ref.watch(counter) + 10; }};

}  // namespace

TEST(StateContainer, CreatedOnFirstReadAndCached) {
    // The counter is global and other tests build `doubled` too, so it is cleared here first.
    g_builds = 0;
    Container c;
    // Asking whether a value exists must not build it, or the build count below would prove
    // nothing about read().
    EXPECT_FALSE(c.exists(doubled));
    EXPECT_EQ(c.read(doubled), 2);
    EXPECT_EQ(c.read(doubled), 2);
    EXPECT_EQ(g_builds, 1);
}

TEST(StateContainer, FixedValuesAndMissingStartupValue) {
    Container plain;
    EXPECT_THROW(plain.read(needsStartup), StateError);
    Container withValue({needsStartup.overrideWithValue(7), base.overrideWithValue(5)});
    EXPECT_EQ(withValue.read(needsStartup), 7);
    // The override of `base` reaches its watcher: 5 * 2 = 10. The other container is unaffected.
    EXPECT_EQ(withValue.read(doubled), 10);
}

TEST(StateContainer, WatchersRebuildAndDisposeTheOldValue) {
    Container c;
    int disposed = 0;
    const Provider<int> tracked{"t.tracked", [&](Ref& ref) {
        // Registered per build, so it runs when that build's value is replaced, not just at the
        // end.
        ref.onDispose([&] { ++disposed; });
        return ref.watch(counter) * 100;
    }};
    std::vector<std::pair<std::optional<int>, int>> heard;
    // The previous value comes as a pointer that may be null, so it is copied into an optional to
    // be compared later.
    auto sub = c.listen(tracked, [&](const int* prev, const int& next) {
        heard.emplace_back(prev ? std::optional<int>(*prev) : std::nullopt, next);
    });
    c.read(counter.notifier()).add(2);
    c.read(counter.notifier()).add(0);  // same state: nobody hears it
    c.read(counter.notifier()).add(1);
    // Builds 0 and 200 have been replaced, while 300 is still current. add(0) caused no rebuild,
    // so it adds neither a disposal nor an entry in `heard`.
    EXPECT_EQ(disposed, 2);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], std::make_pair(std::optional<int>(0), 200));
    EXPECT_EQ(heard[1], std::make_pair(std::optional<int>(200), 300));
    EXPECT_EQ(c.read(counterPlusTen), 13);
}

TEST(StateContainer, FireImmediatelyAndClosedSubscription) {
    Container c;
    int calls = 0;
    {
        // The final `true` makes listen() call back at once, with a null previous value. The
        // subscription closes at the end of the block, so the later add(1) is not heard.
        auto sub = c.listen(counter, [&](const int* prev, const int& next) {
            EXPECT_EQ(prev, nullptr);
            EXPECT_EQ(next, 0);
            ++calls;
        }, true);
        EXPECT_EQ(calls, 1);
    }
    c.read(counter.notifier()).add(1);
    EXPECT_EQ(calls, 1);
}

TEST(StateContainer, FamiliesKeepOneHolderPerArgument) {
    int builds = 0;
    // The second function turns the argument into a key. Each label(1) is a new handle, but key
    // "1" leads to the same holder, so three reads make two builds.
    const ProviderFamily<QString, int> label{"t.label", [&](Ref&, const int& n) { ++builds; return QString::number(n); },
                                             [](const int& n) { return std::to_string(n); }};
    Container c;
    EXPECT_EQ(c.read(label(1)), QStringLiteral("1"));
    EXPECT_EQ(c.read(label(2)), QStringLiteral("2"));
    EXPECT_EQ(c.read(label(1)), QStringLiteral("1"));
    EXPECT_EQ(builds, 2);
}

TEST(StateContainer, DisposalRunsLastMadeFirst) {
    std::vector<std::string> order;
    const Provider<int> a{"t.a", [&](Ref& ref) { ref.onDispose([&] { order.push_back("a"); }); return 1; }};
    const Provider<int> b{"t.b", [&](Ref& ref) { ref.onDispose([&] { order.push_back("b"); }); return ref.watch(a) + 1; }};
    {
        Container c;
        // Reading b starts its build, which builds a on the way, so a is finished first. Disposal
        // goes the other way: the watcher b goes before the a it depends on.
        c.read(b);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a"}));
}

TEST(StateContainer, AsyncHolderKeepsPreviousValueWhileReloading) {
    Container c;
    // The counter steps through 0, 1 and 2, giving 0, then 10, then the exception. The short sleep
    // makes the loading state observable between them.
    const AsyncProvider<int> loaded{"t.loaded", [](Ref& ref) -> QCoro::Task<int> {
        const int n = ref.watch(counter);
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (n == 2) throw std::runtime_error("boom");
        co_return n * 10;
    }};
    EXPECT_TRUE(c.read(loaded).isLoading());
    EXPECT_EQ(test::await(awaitValue(c, loaded)), 0);
    c.read(counter.notifier()).add(1);
    const auto& reloading = c.read(loaded);
    EXPECT_TRUE(reloading.isLoading());
    ASSERT_TRUE(reloading.value);
    EXPECT_EQ(*reloading.value, 0);
    EXPECT_EQ(test::await(awaitValue(c, loaded)), 10);
    c.read(counter.notifier()).add(1);
    // awaitValue() rethrows what the load threw, while the holder keeps the last good value beside
    // the error.
    EXPECT_THROW(test::await(awaitValue(c, loaded)), std::runtime_error);
    EXPECT_EQ(*c.read(loaded).value, 10);  // the error keeps the last value
}

TEST(StateContainer, StaleAsyncResultIsDropped) {
    Container c;
    int finished = 0;
    const AsyncProvider<int> slow{"t.slow", [&](Ref& ref) -> QCoro::Task<int> {
        const int n = ref.watch(counter);
        // The first build (n = 0) takes 40 ms and the second (n = 5) takes 5 ms, so the older
        // answer arrives last.
        co_await QCoro::sleepFor(std::chrono::milliseconds(n == 0 ? 40 : 5));
        ++finished;
        co_return n;
    }};
    c.read(slow);
    c.read(counter.notifier()).add(5);  // the first build's answer comes late
    EXPECT_EQ(test::await(awaitValue(c, slow)), 5);
    test::pump(std::chrono::milliseconds(60));
    // Both builds ran to their end, since this sleep is not tied to the scope. The stale 0 is
    // dropped on arrival and does not replace the 5.
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(*c.read(slow).value, 5);
}

TEST(StateContainer, AnUnusedFamilyMemberIsDisposedAtTheEndOfTheTurnAndBuiltAgain) {
    std::map<std::string, int> builds, disposals;
    const ProviderFamily<int, std::string> room{"t.room",
                                                [&](Ref& ref, const std::string& id) {
                                                    ++builds[id];
                                                    // `id` is captured by value because the parameter is
                                                    // a reference that need not outlive the build.
                                                    ref.onDispose([&, id] { ++disposals[id]; });
                                                    return ref.watch(counter) + int(id.size());
                                                },
                                                [](const std::string& id) { return id; }};
    const ProviderFamily<int, std::string> kept{"t.kept", [&](Ref&, const std::string&) { return 1; },
                                                [](const std::string& id) { return id; }, FamilyLife::keptAlive};
    Container c;
    // Read once, never listened to: gone at the end of the turn.
    EXPECT_EQ(c.read(room("a")), 1);
    EXPECT_EQ(c.read(kept("a")), 1);
    EXPECT_TRUE(c.exists(room("a")));
    // Disposal waits for the end of the turn: the member still exists just after the read and is
    // gone here.
    test::viewTurn();
    EXPECT_FALSE(c.exists(room("a")));
    EXPECT_TRUE(c.exists(kept("a")));  // says so explicitly
    EXPECT_EQ(disposals["a"], 1);

    // Listened to: it stays across turns and follows what it watches.
    std::vector<int> heard;
    auto sub = c.listen(room("bb"), [&](const int*, const int& v) { heard.push_back(v); });
    test::viewTurn();
    EXPECT_TRUE(c.exists(room("bb")));
    c.read(counter.notifier()).add(1);
    // The counter is now 1 and "bb" has two characters, so the rebuilt value is 3.
    EXPECT_EQ(heard, std::vector<int>{3});
    // The last listener goes: disposed at the end of the turn, built anew on the next read.
    sub.close();
    EXPECT_TRUE(c.exists(room("bb")));
    test::viewTurn();
    EXPECT_FALSE(c.exists(room("bb")));
    EXPECT_EQ(disposals["bb"], 2);  // the rebuild after the change, then the disposal
    EXPECT_EQ(c.read(room("bb")), 3);
    // The first listen, the rebuild after the counter changed, and the read after the disposal.
    EXPECT_EQ(builds["bb"], 3);

    // Watched by another holder: kept while the watcher is built.
    const Provider<int> total{"t.total", [&](Ref& ref) { return ref.watch(room("ccc")) * 2; }};
    auto keepTotal = c.listen(total, [](const int*, const int&) {});
    test::viewTurn();
    EXPECT_TRUE(c.exists(room("ccc")));
    // Closing the listener is not enough. A plain provider keeps its build, and with it the watch
    // on room("ccc"), until it is invalidated.
    keepTotal.close();
    c.invalidate(total);  // the watcher's build goes, so the member is unused
    test::viewTurn();
    EXPECT_FALSE(c.exists(room("ccc")));
}

// Loads per page of the family below; its build captures nothing, since a disposed member's
// load may still resume after its holder is gone.
std::map<int, int> g_pageLoads;

TEST(StateContainer, AsyncFamilyMembersLoadAndGoWhenUnusedAndTheFamilyFetchesAgain) {
    // The value is counter + n * 100 + load number, so page(1) gives 101 at first and 102 after a
    // refetch. `n` comes by value because it is used again after the suspension.
    const AsyncProviderFamily<int, int> page{"t.page",
                                             [](Ref& ref, int n) -> QCoro::Task<int> {
                                                 const int base = ref.watch(counter);
                                                 const int load = ++g_pageLoads[n];
                                                 co_await QCoro::sleepFor(std::chrono::milliseconds(2));
                                                 co_return base + n * 100 + load;
                                             },
                                             [](const int& n) { return std::to_string(n); }};
    // A family whose name starts like the other one's is not a member of it.
    int otherLoads = 0;
    // "t.page" is a prefix of "t.pages", so matching members by a bare name prefix would also
    // rebuild this family and raise otherLoads.
    const ProviderFamily<int, int> pages{"t.pages", [&](Ref&, const int& n) { return n + ++otherLoads; },
                                         [](const int& n) { return std::to_string(n); }};
    Container c;
    // The listeners hold the members while the awaits below run the event loop; page(3) has none
    // and goes.
    auto one = c.listen(page(1), [](const auto*, const auto&) {});
    auto two = c.listen(page(2), [](const auto*, const auto&) {});
    auto keepOther = c.listen(pages(1), [](const auto*, const auto&) {});
    EXPECT_EQ(test::await(awaitValue(c, page(1))), 101);
    EXPECT_EQ(test::await(awaitValue(c, page(2))), 201);
    c.read(page(3));  // read once, never listened to
    test::viewTurn();
    EXPECT_FALSE(c.exists(page(3)));

    // Every built member fetches again, keeping its value while it does; nothing else is touched.
    c.invalidateFamily(page);
    ASSERT_TRUE(c.read(page(1)).isLoading());
    ASSERT_TRUE(c.read(page(1)).value);
    EXPECT_EQ(*c.read(page(1)).value, 101);
    EXPECT_EQ(test::await(awaitValue(c, page(1))), 102);
    EXPECT_EQ(test::await(awaitValue(c, page(2))), 202);
    // Invalidating the family reaches the members that are built and does not bring a disposed one
    // back.
    EXPECT_FALSE(c.exists(page(3)));
    EXPECT_EQ(otherLoads, 1);

    // A member nobody listens to any more goes; the next reader loads it anew.
    two.close();
    test::viewTurn();
    EXPECT_FALSE(c.exists(page(2)));
    // The load count outlives the member, so this third load gives 200 + 3.
    EXPECT_EQ(test::await(awaitValue(c, page(2))), 203);

    // Plain families are invalidated the same way, and a watcher of a member follows it.
    const Provider<int> sum{"t.sum", [&](Ref& ref) { return ref.watch(pages(1)) * 10; }};
    auto keepSum = c.listen(sum, [](const auto*, const auto&) {});
    EXPECT_EQ(c.read(sum), 20);
    c.invalidateFamily(pages);
    // The listened-to watcher has pulled in the rebuild already, before anything reads it. The
    // member goes from 1 + 1 to 1 + 2, and the sum from 20 to 30.
    EXPECT_EQ(otherLoads, 2);
    EXPECT_EQ(c.read(sum), 30);
}

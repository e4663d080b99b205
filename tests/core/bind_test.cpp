#include <gtest/gtest.h>

#include <QLabel>
#include <QObject>
#include <QPointer>

#include "core/async_value.h"
#include "core/bind.h"
#include "core/router.h"
#include "support/coro_test.h"

using namespace kesto;

namespace {

class Number : public Notifier<int> {
public:
    Number() : Notifier(0) {}
    void set(int n) { setState(n); }
};
const NotifierProvider<Number> number{"bind.number", [](Ref&) { return std::make_shared<Number>(); }};

}  // namespace

TEST(ViewBinding, OneDeliveryPerTurnWithTheLatestValue) {
    Container c;
    QObject view;
    std::vector<int> seen;
    bindView(&view, c, number, [&](const int& n) { seen.push_back(n); });
    EXPECT_EQ(seen, std::vector<int>{0});  // at once, from the current value
    c.read(number.notifier()).set(1);
    c.read(number.notifier()).set(2);
    c.read(number.notifier()).set(3);
    EXPECT_EQ(seen, std::vector<int>{0});  // never in the middle of a publish
    test::viewTurn();
    EXPECT_EQ(seen, (std::vector<int>{0, 3}));
    test::viewTurn();
    EXPECT_EQ(seen, (std::vector<int>{0, 3}));

    // Several sources, one callback: one rebuild for changes in all of them.
    Changes screen;
    ViewValue<bool> flag;
    int rebuilds = 0;
    bindViewAll(&view, [&] { ++rebuilds; }, on(c, number), screen, flag);
    EXPECT_EQ(rebuilds, 1);
    c.read(number.notifier()).set(4);
    screen.notify();
    flag.set(true);
    test::viewTurn();
    EXPECT_EQ(rebuilds, 2);
}

TEST(ViewBinding, TransitionsGiveTheValueSeenBeforeAndTheLatest) {
    Container c;
    QObject view;
    std::vector<std::pair<int, int>> seen;
    bindViewTransitions(&view, c, number, [&](int before, int now) { seen.emplace_back(before, now); });
    EXPECT_TRUE(seen.empty());  // the value at binding time is no transition
    c.read(number.notifier()).set(1);
    c.read(number.notifier()).set(2);
    test::viewTurn();
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 2}}));
    // There and back within one turn is no change.
    c.read(number.notifier()).set(5);
    c.read(number.notifier()).set(2);
    test::viewTurn();
    EXPECT_EQ(seen.size(), 1u);
    c.read(number.notifier()).set(3);
    test::viewTurn();
    EXPECT_EQ(seen.back(), (std::pair<int, int>{2, 3}));
}

TEST(ViewBinding, NeverCallsAViewThatIsGone) {
    Container c;
    auto& n = c.read(number.notifier());
    int calls = 0;

    // Destroyed by another listener while the holder publishes.
    auto* view = new QObject;
    Subscription killer = c.listen(number, [&](const int*, const int&) { delete std::exchange(view, nullptr); });
    bindView(view, c, number, [&](const int&) { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(c.element(number).listenerCount(), 2u);
    n.set(1);
    test::viewTurn();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(c.element(number).listenerCount(), 1u);  // its listener went with it
    killer.close();

    // Destroyed with a delivery pending.
    auto* pending = new QObject;
    bindView(pending, c, number, [&](const int&) { ++calls; });
    n.set(2);
    delete pending;
    test::viewTurn();
    EXPECT_EQ(calls, 2);

    // Destroyed from inside its own callback, with more changes after.
    QPointer<QObject> self = new QObject;
    bindView(self.data(), c, number, [&](const int& v) {
        ++calls;
        if (v == 3) delete self.data();
    });
    n.set(3);
    test::viewTurn();
    EXPECT_TRUE(self.isNull());
    n.set(4);
    test::viewTurn();
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(c.element(number).listenerCount(), 0u);
}

TEST(ViewBinding, APendingLoadFinishingAfterTheViewIsGoneReachesNobody) {
    Container c;
    Wakeup release;
    const AsyncProvider<int> slow{"bind.slow", [&](Ref&) -> QCoro::Task<int> {
        co_await release.wait();
        co_return 7;
    }};
    int calls = 0;
    auto* view = new QObject;
    bindView(view, c, slow, [&](const AsyncValue<int>& v) {
        ++calls;
        EXPECT_TRUE(v.isLoading());
    });
    delete view;
    release.fire();
    test::viewTurn();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(c.read(slow).hasValue());
}

TEST(ViewBinding, AViewThatOutlivesItsContainerIsNotCalledAgain) {
    QObject view;
    int calls = 0;
    {
        Container c;
        bindView(&view, c, number, [&](const int&) { ++calls; });
        c.read(number.notifier()).set(5);
    }
    test::viewTurn();
    EXPECT_EQ(calls, 1);
}

namespace {
RouterConfig threePages(const QString& first) {
    RouterConfig config;
    PageBuilder page = [](const RouteState& s) { return new QLabel(s.location); };
    for (const char* path : {"/a", "/b", "/c"}) config.routes.push_back(RouteDef{QString::fromLatin1(path), page, {}});
    config.initialLocation = first;
    return config;
}
}  // namespace

// A view follows the router above it once it is placed there: once per turn with the latest
// location, moved under another router it follows that one, and once gone it is never called.
TEST(LocationBinding, FollowsTheRouterAboveTheViewOncePerTurn) {
    Router router(threePages(QStringLiteral("/a")));
    Router other(threePages(QStringLiteral("/b")));
    auto* view = new QWidget;
    std::vector<QString> seen;
    bindLocation(view, [&](const QString& l) { seen.push_back(l); });
    test::viewTurn();
    EXPECT_TRUE(seen.empty());  // under no router yet
    view->setParent(router.view());
    EXPECT_TRUE(seen.empty());  // never inside the call that placed it
    test::viewTurn();
    EXPECT_EQ(seen, std::vector<QString>{"/a"});

    router.go(QStringLiteral("/b"));
    router.go(QStringLiteral("/c"));
    EXPECT_EQ(seen.size(), 1u);
    test::viewTurn();
    EXPECT_EQ(seen, (std::vector<QString>{"/a", "/c"}));
    test::viewTurn();
    EXPECT_EQ(seen.size(), 2u);  // nothing moved

    view->setParent(other.view());
    router.go(QStringLiteral("/a"));  // no longer its router
    test::viewTurn();
    EXPECT_EQ(seen, (std::vector<QString>{"/a", "/c", "/b"}));

    other.go(QStringLiteral("/c"));
    delete view;  // with a delivery due
    test::viewTurn();
    EXPECT_EQ(seen.size(), 3u);
}

// A page outside the router's view (laid over the window) names its router.
TEST(LocationBinding, AGivenRouterIsFollowedWithoutLookingUp) {
    Router router(threePages(QStringLiteral("/a")));
    router.view();
    QObject page;
    std::vector<QString> seen;
    bindLocation(&page, router, [&](const QString& l) { seen.push_back(l); });
    EXPECT_TRUE(seen.empty());
    test::viewTurn();
    EXPECT_EQ(seen, std::vector<QString>{"/a"});
    router.go(QStringLiteral("/b"));
    test::viewTurn();
    EXPECT_EQ(seen, (std::vector<QString>{"/a", "/b"}));
}

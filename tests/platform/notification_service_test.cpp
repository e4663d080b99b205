// The notification service over a fake plug-in and over the freedesktop server (a fake daemon on
// a private bus): groups, the remembered messages, the retry without group, withdrawals, clicks
// and where they lead, the server's time limit; the desktop's notification state, the card
// sound's rule, the once-only logs and the push handler's reading.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>

#include "core/async.h"
#include "core/chat_records.h"
#include "core/log.h"
#include "core/router.h"
#include "core/section_events.h"
#include "desktop/desktop_settings.h"
#include "desktop/window_controller.h"
#include "platform/chat_window_registry.h"
#include "platform/notification_service.h"
#include "platform/notification_state.h"
#include "platform/push_background.h"
#include "platform/toast_plugin_dbus.h"
#include "support/coro_test.h"
#include "support/log_lines.h"
#include "support/fake_notification_daemon.h"
#include "support/fake_portal.h"
#include "support/manual_clock.h"
#include "support/test_chat_windows.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;


// Pumps in rounds of 10 ms until the condition holds, for at most 1000 rounds, so a wait that
// never comes true gives up after about ten seconds. A condition that already holds returns
// without pumping. The condition is asked once more for the return value, so it must have no side
// effects.
template <class F>
bool waitFor(F done) {
    for (int i = 0; i < 1000 && !done(); ++i) pump(10ms);
    return done();
}

// Records every call; refuses the calls it is told to.
class FakeToastPlugin : public ToastPlugin {
public:
    // The body is not kept, so tests that check a toast's body have to go through the freedesktop
    // server fixture instead.
    struct Shown {
        int number;
        QString title;
        std::optional<QString> payload;
        std::optional<QString> group;
    };
    // Calls are recorded before they can be refused, so a refused toast is in this list too. The
    // retry tests count on that to see both attempts.
    std::vector<Shown> shown;
    std::vector<std::pair<int, QString>> cancelledInGroup;
    std::vector<QString> cancelledGroups;
    std::vector<int> cancelledNumbers;
    int cancelledAll = 0;
    // Grouped and ungrouped toasts are refused separately, so a test can let the retry succeed
    // after the first attempt fails, or fail both.
    bool refuseGrouped = false;
    bool refuseUngrouped = false;
    bool refuseCancels = false;
    // Filled by initialize(). A test that plays a click through it must initialise the service
    // first.
    ToastResponseHandler response;

    QCoro::Task<void> initialize(ToastIdentity, ToastResponseHandler onResponse) override {
        response = std::move(onResponse);
        co_return;
    }
    QCoro::Task<void> showInGroup(int number, QString title, QString, std::optional<QString> payload,
                                  std::optional<QString> group) override {
        shown.push_back({number, title, payload, group});
        // Thrown inside the coroutine, so the caller meets it when it awaits the task.
        if (group ? refuseGrouped : refuseUngrouped) throw std::runtime_error("refused");
        co_return;
    }
    QCoro::Task<void> cancelInGroup(int number, QString group) override {
        cancelledInGroup.emplace_back(number, group);
        if (refuseCancels) throw std::runtime_error("refused");
        co_return;
    }
    QCoro::Task<void> cancelGroup(QString group) override {
        cancelledGroups.push_back(group);
        if (refuseCancels) throw std::runtime_error("refused");
        co_return;
    }
    QCoro::Task<void> cancelAll() override {
        ++cancelledAll;
        if (refuseCancels) throw std::runtime_error("refused");
        co_return;
    }
    // The push handler withdraws through this call by bare number. Its refusal is a StateError
    // with the not-ready text, unlike the runtime_error of the other calls, to play a plug-in that
    // was not initialised.
    QCoro::Task<void> cancel(int number) override {
        cancelledNumbers.push_back(number);
        if (refuseCancels) throw StateError(kToastsNotReady);
        co_return;
    }
};

// The expected hash is worked out here independently of the service: the first 40 hex digits of
// the SHA-256 of the UTF-8 text.
QString sha40(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(40));
}

// A group key may hold 64 characters. "r." plus 62 characters just fits; 63 would make 65, so that
// payload becomes "h." plus 40 hex digits, 42 in all. The length is counted in characters, not
// bytes, which is why the 120-byte Korean payload stays readable.
TEST(NotificationGroupKeyTest, PayloadsUpToSixtyTwoCharactersNameTheirGroup) {
    const QString p62(62, QLatin1Char('r'));
    const QString p63(63, QLatin1Char('r'));
    const QString korean = QString(40, QChar(0xD55C));  // 40 characters, 120 bytes of UTF-8
    // An absent payload and an empty one must both land in the shared notice group rather than in
    // a bare "r.".
    const std::vector<std::pair<std::optional<QString>, QString>> cases{
        {std::nullopt, QStringLiteral("kesto.notice")},
        {QString(), QStringLiteral("kesto.notice")},
        {QStringLiteral("/approvals"), QStringLiteral("r./approvals")},
        {p62, QStringLiteral("r.") + p62},
        {p63, QStringLiteral("h.") + sha40(p63)},
        {korean, QStringLiteral("r.") + korean},
    };
    for (const auto& [payload, group] : cases) {
        EXPECT_EQ(notificationGroupKey(payload), group) << payload.value_or(QStringLiteral("(none)")).toStdString();
        EXPECT_LE(notificationGroupKey(payload).size(), 64);
    }
    EXPECT_EQ(notificationGroupKey(p63).size(), 42);
}

// gtest builds the fixture anew for each test, so numbering starts at 0 every time. The plug-in is
// declared before the service because the service's initialiser uses it.
class NotificationServiceTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeToastPlugin> plugin = std::make_shared<FakeToastPlugin>();
    NotificationService service{plugin};
};

TEST_F(NotificationServiceTest, NumbersAreTakenBeforeTheFirstWaitAndTheMessagesStayAtSixtyFour) {
    await(service.initialize());
    // Started together: the numbers follow the order of the calls.
    std::vector<QCoro::Task<void>> running;
    // One show more than the 64 messages remembered, so exactly one entry, m0, has to fall out.
    for (int i = 0; i < 65; ++i)
        running.push_back(service.show(QStringLiteral("t%1").arg(i), QStringLiteral("b"), QStringLiteral("room-a"),
                                       QStringLiteral("m%1").arg(i)));
    for (auto& t : running) await(std::move(t));
    ASSERT_EQ(plugin->shown.size(), 65u);
    for (int i = 0; i < 65; ++i) {
        // Every toast is still shown; the limit applies to the remembered messages only. Number i
        // belonging to the i-th call shows that no number was taken out of turn.
        EXPECT_EQ(plugin->shown[size_t(i)].number, i);
        EXPECT_EQ(plugin->shown[size_t(i)].group, QStringLiteral("r.room-a"));
    }
    const std::vector<QString> kept = service.rememberedMessages();
    ASSERT_EQ(kept.size(), 64u);
    // m1 to m64 remain, oldest first.
    EXPECT_EQ(kept.front(), QStringLiteral("m1"));

    // The oldest was dropped: its withdrawal removes nothing.
    await(service.cancelForMessage(QStringLiteral("m0")));
    // Without an entry the service knows neither number nor group, so the plug-in is not called at
    // all.
    EXPECT_TRUE(plugin->cancelledInGroup.empty());
    await(service.cancelForMessage(QStringLiteral("m1")));
    ASSERT_EQ(plugin->cancelledInGroup.size(), 1u);
    // m1 was the second call, and numbers start at 0, hence number 1.
    EXPECT_EQ(plugin->cancelledInGroup[0], std::make_pair(1, QStringLiteral("r.room-a")));
}

// The three shows take numbers 0, 1 and 2. Showing m1 again drops its entry (0, r.r1) and appends
// (2, r.r2), so the order becomes m2, m1. Its withdrawal must then name the newer toast and the
// newer room, not the first ones.
TEST_F(NotificationServiceTest, AReShownMessageReplacesItsEntryAtTheEnd) {
    await(service.show(QStringLiteral("a"), {}, QStringLiteral("r1"), QStringLiteral("m1")));
    await(service.show(QStringLiteral("b"), {}, QStringLiteral("r1"), QStringLiteral("m2")));
    await(service.show(QStringLiteral("a2"), {}, QStringLiteral("r2"), QStringLiteral("m1")));
    EXPECT_EQ(service.rememberedMessages(), (std::vector<QString>{QStringLiteral("m2"), QStringLiteral("m1")}));
    await(service.cancelForMessage(QStringLiteral("m1")));
    ASSERT_EQ(plugin->cancelledInGroup.size(), 1u);
    EXPECT_EQ(plugin->cancelledInGroup[0], std::make_pair(2, QStringLiteral("r.r2")));
}

// A refused grouped show is tried once more with the same number and no group. The message is
// forgotten as well, so a later withdrawal by message no longer reaches the plug-in for it.
TEST_F(NotificationServiceTest, ARefusedGroupedToastIsLoggedAndShownWithoutGroup) {
    LogLines log;
    plugin->refuseGrouped = true;
    await(service.show(QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("room-a"), QStringLiteral("m1")));
    ASSERT_EQ(plugin->shown.size(), 2u);
    EXPECT_EQ(plugin->shown[0].group, QStringLiteral("r.room-a"));
    EXPECT_EQ(plugin->shown[1].group, std::nullopt);
    // The retry reuses the number instead of taking a new one; both attempts stand for the same
    // toast.
    EXPECT_EQ(plugin->shown[1].number, plugin->shown[0].number);
    EXPECT_EQ(log.count(QStringLiteral("[묶음을 붙인 알림을 띄우지 못했습니다 — 묶음 없이 다시 띄웁니다 (room-a)]")), 1);
    // Its entry went with the grouped toast.
    EXPECT_TRUE(service.rememberedMessages().empty());

    // Both refused, without a payload: two lines, nothing raised.
    plugin->refuseUngrouped = true;
    // The grouped refusal is still switched on, and a missing payload also has a group (the notice
    // one), so both attempts are made and both fail. await() would pass on an exception, so
    // getting past this line shows that show() swallowed them.
    await(service.show(QStringLiteral("t"), QStringLiteral("b"), std::nullopt, std::nullopt));
    EXPECT_EQ(log.count(QStringLiteral("묶음 없이 다시 띄웁니다 (null)")), 1);
    EXPECT_EQ(log.count(QStringLiteral("[알림을 띄우지 못했습니다 (null)]")), 1);
}

TEST_F(NotificationServiceTest, TheCleanUpAfterARefusalLeavesALaterToastsEntry) {
    // A plug-in whose first grouped call fails only once the second show has begun.
    struct Slow : FakeToastPlugin {
        // The waiting call checks the flag again after each wake-up, so the flag must be cleared
        // before the wake-up is fired; otherwise the call would go back to waiting.
        Wakeup release;
        bool held = true;
        QCoro::Task<void> showInGroup(int number, QString title, QString body, std::optional<QString> payload,
                                      std::optional<QString> group) override {
            // Only the first toast's grouped attempt is held and failed. Its retry comes with
            // number 0 but no group and goes on to the recording base class.
            if (number == 0 && group) {
                while (held) co_await release.wait();
                throw std::runtime_error("refused late");
            }
            co_await FakeToastPlugin::showInGroup(number, title, body, payload, group);
        }
    };
    auto slow = std::make_shared<Slow>();
    NotificationService s(slow);
    LogLines log;
    // Runs until it is held in the plug-in, by which time it has taken number 0 and remembered m.
    // The show on the next line takes number 1 and replaces that entry.
    auto first = s.show(QStringLiteral("1"), {}, QStringLiteral("room"), QStringLiteral("m"));
    await(s.show(QStringLiteral("2"), {}, QStringLiteral("room"), QStringLiteral("m")));
    slow->held = false;
    slow->release.fire();
    await(std::move(first));
    // The first toast's clean-up runs last but must see that m now belongs to number 1. If it
    // removed the entry by message id alone, this list would be empty and the withdrawal below
    // would find nothing.
    EXPECT_EQ(s.rememberedMessages(), std::vector<QString>{QStringLiteral("m")});
    await(s.cancelForMessage(QStringLiteral("m")));
    ASSERT_EQ(slow->cancelledInGroup.size(), 1u);
    EXPECT_EQ(slow->cancelledInGroup[0].first, 1);
}

// m0 and m1 go to room-a and m2 to room-b, so a withdrawal by room can be seen to drop two entries
// and keep the third.
TEST_F(NotificationServiceTest, WithdrawalsByRoomAndAllEmptyTheMapAndLogRefusals) {
    for (int i = 0; i < 3; ++i)
        await(service.show(QStringLiteral("t"), {}, i < 2 ? QStringLiteral("room-a") : QStringLiteral("room-b"), QStringLiteral("m%1").arg(i)));
    // An empty payload has the notice group as its key, yet withdrawing by it must not reach the
    // plug-in, or every notice would be closed.
    await(service.cancelForPayload(QString()));
    EXPECT_TRUE(plugin->cancelledGroups.empty());
    await(service.cancelForPayload(QStringLiteral("room-a")));
    // One call closes the whole group; the two entries of room-a go with it without a call for
    // each message.
    EXPECT_EQ(plugin->cancelledGroups, std::vector<QString>{QStringLiteral("r.room-a")});
    EXPECT_EQ(service.rememberedMessages(), std::vector<QString>{QStringLiteral("m2")});

    LogLines log;
    // From here every cancel is refused. Each withdrawal has to log its own line and return
    // normally, since an exception would end the test at the await.
    plugin->refuseCancels = true;
    await(service.cancelForMessage(QStringLiteral("m2")));
    await(service.cancelForPayload(QStringLiteral("room-b")));
    // Showing is not refused, so this leaves an entry that cancelAll() has to drop even though the
    // plug-in fails.
    await(service.show(QStringLiteral("t"), {}, QStringLiteral("room-c"), QStringLiteral("m3")));
    await(service.cancelAll());
    EXPECT_EQ(plugin->cancelledAll, 1);
    EXPECT_TRUE(service.rememberedMessages().empty());
    EXPECT_EQ(log.count(QStringLiteral("[지운 메시지의 알림을 닫지 못했습니다 (m2)]")), 1);
    EXPECT_EQ(log.count(QStringLiteral("[알림을 닫지 못했습니다 (room-b)]")), 1);
    EXPECT_EQ(log.count(QStringLiteral("[알림을 모두 닫지 못했습니다]")), 1);
}

// A click before a handler is set is lost, not kept for later: /approvals does not turn up once
// the handler is there. An empty or absent payload leads nowhere and does not reach the handler
// either.
TEST_F(NotificationServiceTest, AClickHandsItsPayloadToTheOpenHandlerOnlyWhenThereIsOne) {
    await(service.initialize());
    std::vector<QString> opened;
    plugin->response(QStringLiteral("/approvals"));  // before the shell set a handler: nothing
    service.onOpen([&](QString payload) { opened.push_back(payload); });
    plugin->response(QStringLiteral("room-a"));
    plugin->response(QString());
    plugin->response(std::nullopt);
    EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("room-a")});
}

// ---- over the freedesktop server ----------------------------------------------------------

class FreedesktopToastTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on without
    // its bus.
    void SetUp() override { ASSERT_TRUE(bus.isUp()) << "dbus-daemon did not start"; }
    PrivateBus bus;
};

TEST_F(FreedesktopToastTest, ToastsGoToTheServerAndEachWithdrawalClosesExactlyItsOwn) {
    FakeNotificationDaemon daemon(bus.connect());
    // The server must be on the bus before the service initialises, because the plug-in's
    // initialize() fails when none is there.
    ASSERT_TRUE(daemon.start());
    auto plugin = std::make_shared<FreedesktopToastPlugin>(bus.connect());
    NotificationService service(plugin);
    await(service.initialize());

    await(service.show(QStringLiteral("김하나"), QStringLiteral("안녕하세요"), QStringLiteral("room-a"), QStringLiteral("m1")));
    await(service.show(QStringLiteral("김하나"), QStringLiteral("두 번째"), QStringLiteral("room-a"), QStringLiteral("m2")));
    await(service.show(QStringLiteral("박둘"), QStringLiteral("다른 방"), QStringLiteral("room-b"), QStringLiteral("m3")));
    // Shown without a message id, so it cannot be withdrawn by message; here it is left for
    // cancelAll().
    await(service.show(QStringLiteral("결재"), QStringLiteral("요청"), QStringLiteral("/approvals"), std::nullopt));
    ASSERT_EQ(daemon.notified().size(), 4u);
    const auto& first = daemon.notified()[0];
    EXPECT_EQ(first.appName, QStringLiteral("KESTO v2"));
    // In the freedesktop protocol 0 asks for a new notification. Two toasts of the same room must
    // not overwrite each other.
    EXPECT_EQ(first.replacesId, 0u);
    EXPECT_EQ(first.summary, QStringLiteral("김하나"));
    EXPECT_EQ(first.body, QStringLiteral("안녕하세요"));
    // Actions are sent as pairs of key and label. "default" is the key a server reports when the
    // notification itself is clicked.
    EXPECT_EQ(first.actions, (QStringList{QStringLiteral("default"), QStringLiteral("열기")}));
    EXPECT_EQ(first.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("kesto_v2"));
    // The payload stays in the process.
    for (const auto& n : daemon.notified())
        for (const QVariant& v : n.hints) EXPECT_FALSE(v.toString().contains(QStringLiteral("room-")));

    // The server hands out its own ids, which are not the service's numbers; closing has to use
    // these.
    const uint m1 = daemon.notified()[0].id, m2 = daemon.notified()[1].id, m3 = daemon.notified()[2].id,
               approvals = daemon.notified()[3].id;
    await(service.cancelForMessage(QStringLiteral("m2")));
    EXPECT_EQ(daemon.closed(), std::vector<uint>{m2});
    await(service.cancelForPayload(QStringLiteral("room-a")));
    // m2 was closed and forgotten just before, so withdrawing its room closes only m1 and does not
    // send m2 a second time.
    EXPECT_EQ(daemon.closed(), (std::vector<uint>{m2, m1}));
    await(service.cancelAll());
    // The first two closes were checked above. The order in which cancelAll() closes the others is
    // not fixed by this test, so they are sorted before comparing.
    std::vector<uint> rest(daemon.closed().begin() + 2, daemon.closed().end());
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<uint>{m3, approvals}));
    EXPECT_EQ(plugin->heldToasts(), 0);
    // Nothing is left to close.
    await(service.cancelAll());
    // Still the four closes from before: a second cancelAll() sends the server nothing.
    EXPECT_EQ(daemon.closed().size(), 4u);
}

TEST_F(FreedesktopToastTest, ARefusedToastIsShownWithoutGroupAndItsMessageForgotten) {
    FakeNotificationDaemon daemon(bus.connect());
    ASSERT_TRUE(daemon.start());
    NotificationService service(std::make_shared<FreedesktopToastPlugin>(bus.connect()));
    await(service.initialize());
    LogLines log;
    // Refuses just the next call, so the grouped attempt fails and the retry gets through. The
    // refused one is not counted in notified().
    daemon.refuseNotifies(1);
    await(service.show(QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("room-a"), QStringLiteral("m1")));
    EXPECT_EQ(daemon.notified().size(), 1u);
    EXPECT_EQ(log.count(QStringLiteral("묶음 없이 다시 띄웁니다 (room-a)")), 1);
    await(service.cancelForMessage(QStringLiteral("m1")));
    // The toast is on the screen, but its message was forgotten on the refusal, so the withdrawal
    // sends no close.
    EXPECT_TRUE(daemon.closed().empty());
}

TEST_F(FreedesktopToastTest, ClicksComeBackAsPayloadsAndAClosedToastIsForgotten) {
    FakeNotificationDaemon daemon(bus.connect());
    ASSERT_TRUE(daemon.start());
    auto plugin = std::make_shared<FreedesktopToastPlugin>(bus.connect());
    NotificationService service(plugin);
    await(service.initialize());
    std::vector<QString> opened;
    service.onOpen([&](QString payload) { opened.push_back(payload); });
    await(service.show(QStringLiteral("결재"), {}, QStringLiteral("/approvals"), std::nullopt));
    await(service.show(QStringLiteral("안내"), {}, std::nullopt, std::nullopt));
    await(service.show(QStringLiteral("방"), {}, QStringLiteral("room-a"), QStringLiteral("m1")));
    const uint approvals = daemon.notified()[0].id, notice = daemon.notified()[1].id, room = daemon.notified()[2].id;

    // The three clicks that must lead nowhere go out before the one that counts. D-Bus keeps the
    // order of messages from one sender, so once /approvals has arrived the earlier ones have been
    // handled too.
    daemon.click(notice);                                  // no payload: nothing
    daemon.click(approvals, QStringLiteral("other"));      // another action: nothing
    daemon.click(4242);                                    // not ours: nothing
    daemon.click(approvals);
    ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("/approvals")});

    // A click alone does not make the plug-in forget a toast; all three are held until the server
    // reports one closed.
    EXPECT_EQ(plugin->heldToasts(), 3);
    daemon.dismiss(room);
    ASSERT_TRUE(waitFor([&] { return plugin->heldToasts() == 2; }));
    daemon.click(room);  // forgotten with its close
    // There is nothing to wait for when nothing should happen, so a fixed time is given for a
    // wrong click to come through.
    pump(50ms);
    EXPECT_EQ(opened.size(), 1u);
    await(service.cancelForMessage(QStringLiteral("m1")));
    // The server had already closed the toast, so withdrawing its message must not ask for it
    // again.
    EXPECT_TRUE(daemon.closed().empty());
}

TEST_F(FreedesktopToastTest, WithoutBusOrServerOrAnswerInitializeFails) {
    // No server on the bus.
    auto none = std::make_shared<FreedesktopToastPlugin>(bus.connect());
    // The bus works but nobody on it offers notifications.
    EXPECT_ANY_THROW(await(none->initialize({}, {})));
    // No bus at all.
    auto noBus = std::make_shared<FreedesktopToastPlugin>(QDBusConnection(QStringLiteral("never-connected")));
    // A QDBusConnection made from a name that was never registered is a disconnected one, so no
    // call can be sent.
    EXPECT_ANY_THROW(await(noBus->initialize({}, {})));
    // Not initialised, every other call fails; the service logs and carries on.
    EXPECT_THROW(await(none->showInGroup(0, {}, {}, std::nullopt, std::nullopt)), StateError);
    EXPECT_THROW(await(none->cancelAll()), StateError);

    // A server that never answers: given up at the limit, on the clock given.
    FakeNotificationDaemon daemon(bus.connect());
    // Set before the daemon starts so that the very first call already goes unanswered.
    daemon.setSilent(true);
    ASSERT_TRUE(daemon.start());
    auto clock = std::make_shared<ManualClock>();
    auto hung = std::make_shared<FreedesktopToastPlugin>(bus.connect(), clock);
    bool failed = false, done = false;
    // Kept in a named variable because a coroutine lambda reads its captures through the lambda
    // object, which must outlive the run. Only a TimeoutError is caught: after any other error
    // done stays false and the wait below fails.
    auto run = [&]() -> QCoro::Task<void> {
        try {
            co_await hung->initialize({}, {});
        } catch (const TimeoutError&) {
            failed = true;
        }
        done = true;
    };
    auto running = run();
    // The clock may move only once the server has the call; otherwise the test would not be
    // measuring the wait for an answer.
    ASSERT_TRUE(waitFor([&] { return daemon.calls() == 1; }));
    // The limit is 2000 ms on the given clock. At 1999 ms the call must still be pending, and the
    // single millisecond after that ends it, so the test needs no real two seconds.
    clock->advance(1999ms);
    pump(20ms);
    EXPECT_FALSE(done);
    clock->advance(1ms);
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_TRUE(failed);
}

// ---- where a click leads ------------------------------------------------------------------

class OpenFromNotificationTest : public ::testing::Test {
protected:
    // Builds a container with a window controller and pop-outs in memory, and a router with three
    // routes starting at /home. The router is put into the shell's hook because
    // openFromNotification() is given only the container and has to find it there.
    void SetUp() override {
        c = std::make_unique<Container>(std::vector<Override>{
            windowControllerProvider.overrideWithValue(std::static_pointer_cast<WindowController>(window)), popOuts.override()});
        RouterConfig config;
        auto page = [this](const RouteState& s) {
            // Keeps the id as the page receives it, so the test can compare it with the payload
            // after encoding and decoding.
            opened = s.param(QStringLiteral("id"));
            return new QWidget;
        };
        config.routes.emplace_back(RouteDef{QStringLiteral("/home"), [](const RouteState&) { return new QWidget; }, {}});
        config.routes.emplace_back(RouteDef{QStringLiteral("/approvals"), [](const RouteState&) { return new QWidget; }, {}});
        config.routes.emplace_back(RouteDef{QStringLiteral("/chats/:id"), page, {}});
        config.initialLocation = QStringLiteral("/home");
        router = std::make_shared<Router>(std::move(config));
        c->read(shellRouterHookProvider)->install(router);
        host = std::make_unique<QWidget>();
        (new QVBoxLayout(host.get()))->addWidget(router->view());
    }
    // Taken down from the outside in: the hook lets go of the router first, then the host goes
    // with the router's view, which became its child through the layout, then the router and last
    // the container.
    void TearDown() override {
        c->read(shellRouterHookProvider)->install({});
        host.reset();
        router.reset();
        c.reset();
    }
    // The pop-outs and the window are declared before the container that is given them, so they
    // are also destroyed after it.
    test::TestChatWindows popOuts;
    std::shared_ptr<InMemoryWindowController> window = std::make_shared<InMemoryWindowController>();
    std::unique_ptr<Container> c;
    std::shared_ptr<Router> router;
    std::unique_ptr<QWidget> host;
    QString opened;
};

TEST_F(OpenFromNotificationTest, APageOpensInTheMainWindowAndARoomWithAPopOutOnlyComesForward) {
    // Opens the pop-out first; with it there, a click for room-a must neither show the main window
    // nor change its route.
    ASSERT_TRUE(c->read(chatWindowRegistryProvider.notifier()).openOrFocus(QStringLiteral("room-a"), QStringLiteral("A")));
    openFromNotification(*c, QStringLiteral("room-a"));
    // Gives a wrongly started navigation the chance to happen before the two checks that nothing
    // moved.
    pump();
    EXPECT_EQ(window->showCount, 0);
    EXPECT_EQ(router->location(), QStringLiteral("/home"));

    // A payload that is itself a route goes to the router as it stands, while a room id is placed
    // under /chats/.
    openFromNotification(*c, QStringLiteral("/approvals"));
    ASSERT_TRUE(waitFor([&] { return window->showCount == 1; }));
    EXPECT_EQ(router->location(), QStringLiteral("/approvals"));

    // A room id is one path segment, whatever it holds.
    openFromNotification(*c, QStringLiteral("a/b?c"));
    ASSERT_TRUE(waitFor([&] { return window->showCount == 2; }));
    // Unencoded, the slash would split the id into two segments and the question mark would begin
    // a query, so /chats/:id would not get the whole id.
    EXPECT_EQ(router->location(), QStringLiteral("/chats/") + encodePathSegment(QStringLiteral("a/b?c")));
    // The page gets the decoded id back, equal to the payload.
    EXPECT_EQ(opened, QStringLiteral("a/b?c"));
}

// ---- the desktop's notification state -----------------------------------------------------

TEST_F(FreedesktopToastTest, TheStateFollowsTheScreenSaverAndDoNotDisturb) {
    const QString ns = QString::fromLatin1(kGnomeNotificationsNamespace), key = QString::fromLatin1(kShowBannersKey);
    FakeSettingsPortal portalService(bus.connect(), {{ns, {{key, true}}}});
    ASSERT_TRUE(portalService.start());
    FakeScreenSaver saver(bus.connect());
    ASSERT_TRUE(saver.start());
    DesktopSettingsPortal portal(bus.connect());
    FreedesktopNotificationState state(bus.connect(), portal);
    // Both sources are read asynchronously; the state is settled only when the portal's settings
    // and the screen saver have answered.
    ASSERT_TRUE(waitFor([&] { return portal.isLoaded() && state.screenSaverRead(); }));
    EXPECT_EQ(state.queryUserNotificationState(), 5);
    EXPECT_FALSE(userNotPresentOrPresenting(state));

    int heard = 0;
    // Counts announced changes. The waits below use "at least" because one change may be announced
    // more than once.
    const Subscription hearing = state.changes().listen([&] { ++heard; });
    portalService.change(ns, key, false);
    ASSERT_TRUE(waitFor([&] { return heard >= 1; }));
    // Turning banners off moves the state from 5 to 6. That silences the card, yet the user still
    // counts as present, so the two rules must not be merged into one.
    EXPECT_EQ(state.queryUserNotificationState(), 6);
    EXPECT_FALSE(cardSoundAllowedNow(state));
    EXPECT_FALSE(userNotPresentOrPresenting(state));

    saver.setActive(true);
    ASSERT_TRUE(waitFor([&] { return heard >= 2; }));
    // The active screen saver outranks do-not-disturb: the state is 1 although banners are still
    // off.
    EXPECT_EQ(state.queryUserNotificationState(), 1);
    EXPECT_TRUE(userNotPresentOrPresenting(state));
    saver.setActive(false);
    ASSERT_TRUE(waitFor([&] { return heard >= 3; }));
    // Back to 6 and not 5, because the banner setting was never turned on again.
    EXPECT_EQ(state.queryUserNotificationState(), 6);
}

TEST_F(FreedesktopToastTest, ALockedScreenAtStartAndDesktopsWithoutTheKeyOrWithoutABus) {
    // Active before the state object exists, so no change signal will come; the state has to ask
    // for the current value when it starts.
    FakeScreenSaver saver(bus.connect(), true);
    ASSERT_TRUE(saver.start());
    DesktopSettingsPortal portal(bus.connect());  // no portal on this bus: the key is unknown
    FreedesktopNotificationState locked(bus.connect(), portal);
    ASSERT_TRUE(waitFor([&] { return portal.isLoaded() && locked.screenSaverRead(); }));
    EXPECT_EQ(locked.queryUserNotificationState(), 1);
    saver.setActive(false);
    // With the screen saver off and the banner key unknown the answer is 5, so a desktop without
    // the key counts as one that shows banners.
    ASSERT_TRUE(waitFor([&] { return locked.queryUserNotificationState() == 5; }));

    LogLines log;
    const QDBusConnection none(QStringLiteral("never-connected"));
    DesktopSettingsPortal noPortal(none);
    FreedesktopNotificationState noBus(none, noPortal);
    // Without a bus nothing can be known, and the two rules take that differently: the user counts
    // as not present, but the card may still make its sound.
    EXPECT_EQ(noBus.queryUserNotificationState(), std::nullopt);
    EXPECT_TRUE(userNotPresentOrPresenting(noBus));
    EXPECT_TRUE(cardSoundAllowedNow(noBus));
}

class ScriptedProbe : public NotificationStateProbe {
public:
    std::optional<int> state;
    std::optional<bool> focus;
    std::optional<int> setting;
    // Counts the reads of focus and toast setting but not of the state, so tests can tell whether
    // a rule stopped after the state.
    int otherReads = 0;
    std::optional<int> queryUserNotificationState() override { return state; }
    std::optional<bool> isFocusSessionActive() override {
        ++otherReads;
        return focus;
    }
    std::optional<int> toastNotifierSetting() override {
        ++otherReads;
        return setting;
    }
};

// Each row gives the three readings and both rules' answers. States 1, 2, 3, 4 and 6 forbid the
// sound by themselves; 5, 7 and an unreadable state leave it to the other two readings, where an
// active focus session or a setting of 1 to 3 forbids it. Readings that are missing do not forbid.
// The second rule holds for 1, 4 and an unreadable state.
TEST(CardSoundRuleTest, WhenTheCardMayMakeASound) {
    struct Case {
        std::optional<int> state;
        std::optional<bool> focus;
        std::optional<int> setting;
        bool allowed;
        bool blocked;  // userNotPresentOrPresenting
    };
    const std::vector<Case> cases{
        {5, false, 0, true, false},
        {6, std::nullopt, std::nullopt, false, false},
        {1, std::nullopt, std::nullopt, false, true},
        {2, std::nullopt, std::nullopt, false, false},
        {3, std::nullopt, std::nullopt, false, false},
        {4, std::nullopt, std::nullopt, false, true},
        {7, std::nullopt, std::nullopt, true, false},
        {std::nullopt, true, std::nullopt, false, true},
        {std::nullopt, std::nullopt, std::nullopt, true, true},
        {5, std::nullopt, 1, false, false},
        {5, std::nullopt, 2, false, false},
        {5, std::nullopt, 3, false, false},
        {5, false, 4, true, false},
    };
    for (const Case& k : cases) {
        ScriptedProbe probe;
        probe.state = k.state;
        probe.focus = k.focus;
        probe.setting = k.setting;
        EXPECT_EQ(cardSoundAllowedNow(probe), k.allowed) << k.state.value_or(-1) << " " << k.setting.value_or(-1);
        EXPECT_EQ(userNotPresentOrPresenting(probe), k.blocked) << k.state.value_or(-1);
        // A state that forbids is the whole answer.
        const bool forbidsAtOnce = k.state && *k.state != 5 && *k.state != 7;
        // Counted after both rules have run. For 5, 7 or no state the total is 2, one read of
        // each: the toast setting is read even when focus has already said no, and the second rule
        // adds no reads of its own.
        EXPECT_EQ(probe.otherReads, forbidsAtOnce ? 0 : 2) << k.state.value_or(-1);
    }
}

TEST(CardSoundPlayerTest, ASoundTheStateForbidsIsNotPlayedAndAFailingOneLogsOnce) {
    LogLines log;
    auto quiet = std::make_shared<ScriptedProbe>();
    quiet->state = 6;
    platformCardSoundPlayer(quiet)->play();
    // No further reads shows that the player stopped at the state.
    EXPECT_EQ(quiet->otherReads, 0);
    // Here the sound may or may not reach a device; a failure is told once however often it plays.
    auto open = std::make_shared<ScriptedProbe>();
    open->state = 5;
    std::shared_ptr<CardSoundPlayer> player = platformCardSoundPlayer(open);
    player->play();
    player->play();
    // Two plays with two reads each: the player asks afresh for every sound instead of keeping the
    // first answer.
    EXPECT_EQ(open->otherReads, 4);
    // "At most one" holds on a machine with a sound device, where nothing is logged, as well as on
    // one without.
    EXPECT_LE(log.count(QStringLiteral("[카드 소리를 내지 못했습니다]")), 1);
}

TEST(StateFailureLogTest, EachKindIsLoggedOnce) {
    LogLines log;
    // Once-only is counted in the marks handed in, so a fresh object keeps this test apart from
    // lines logged elsewhere.
    FailureMarks marks;
    const auto error = std::make_exception_ptr(WindowsCallError(QStringLiteral("x: HRESULT 0x80004005"), 0x80004005));
    logStateFailureOnce(QStringLiteral("focus"), error, marks);
    logStateFailureOnce(QStringLiteral("focus"), error, marks);
    // A different kind has its own mark: "focus" having been logged does not silence "toast".
    logStateFailureOnce(QStringLiteral("toast"), error, marks);
    // The user state goes through its own function and has its own line, also written once for the
    // two calls.
    logUserStateFailureOnce(QStringLiteral("HRESULT 0x80004005"), marks);
    logUserStateFailureOnce(QStringLiteral("HRESULT 0x80004005"), marks);
    EXPECT_EQ(log.count(QStringLiteral("[Windows 알림 끔 · 집중 상태(focus)를 읽지 못했습니다 — 카드 소리는 그대로 냅니다]")), 1);
    EXPECT_EQ(log.count(QStringLiteral("[Windows 알림 끔 · 집중 상태(toast)를 읽지 못했습니다 — 카드 소리는 그대로 냅니다]")), 1);
    EXPECT_EQ(log.count(QStringLiteral("[Windows 알림 상태(SHQueryUserNotificationState)를 읽지 못했습니다] HRESULT 0x80004005")), 1);
}

TEST(WindowsCallTextTest, ResultsAndInterfaceIdentifiers) {
    EXPECT_NO_THROW(checkHResult(0, QStringLiteral("x")));
    // An HRESULT reports failure by being negative, so a positive value such as 1 is a success and
    // must not throw.
    EXPECT_NO_THROW(checkHResult(1, QStringLiteral("x")));
    try {
        // As a signed 32-bit number this value is negative and therefore a failure. The error
        // gives it back unsigned, both in the text and in code().
        checkHResult(std::int32_t(0x80040154), QStringLiteral("RoGetActivationFactory(a)"));
        ADD_FAILURE() << "no error";
    } catch (const WindowsCallError& e) {
        EXPECT_STREQ(e.what(), "RoGetActivationFactory(a): HRESULT 0x80040154");
        EXPECT_EQ(e.code(), 0x80040154u);
    }
    // The first three fields are stored with their lowest byte first: 50ac103f becomes 3f 10 ac
    // 50, d235 becomes 35 d2 and 4598 becomes 98 45. The last eight bytes keep the order in which
    // they are written.
    const std::array<unsigned char, 16> guid = parseGuidText(QStringLiteral("50ac103f-d235-4598-bbef-98fe4d1a3ad4"));
    const std::array<unsigned char, 16> expected{0x3f, 0x10, 0xac, 0x50, 0x35, 0xd2, 0x98, 0x45,
                                                 0xbb, 0xef, 0x98, 0xfe, 0x4d, 0x1a, 0x3a, 0xd4};
    EXPECT_EQ(guid, expected);
    // Text too short for sixteen bytes is refused rather than filled up.
    EXPECT_ANY_THROW(parseGuidText(QStringLiteral("50ac103f")));
}

// ---- the push handler ---------------------------------------------------------------------

TEST(PushBackgroundTest, OnlyAReadPushWithARoomWithdraws) {
    // A room comes out only when the type is "read" and the room id is a text that is not empty. A
    // missing type, another type, a missing or empty id and an id given as the number 42 all yield
    // none.
    const std::vector<std::pair<QVariantMap, std::optional<QString>>> cases{
        {{{QStringLiteral("type"), QStringLiteral("read")}, {QStringLiteral("roomId"), QStringLiteral("r1")}}, QStringLiteral("r1")},
        {{{QStringLiteral("type"), QStringLiteral("read")}, {QStringLiteral("roomId"), QString()}}, std::nullopt},
        {{{QStringLiteral("type"), QStringLiteral("read")}}, std::nullopt},
        {{{QStringLiteral("type"), QStringLiteral("message")}, {QStringLiteral("roomId"), QStringLiteral("r1")}}, std::nullopt},
        {{{QStringLiteral("roomId"), QStringLiteral("r1")}}, std::nullopt},
        {{{QStringLiteral("type"), QStringLiteral("read")}, {QStringLiteral("roomId"), 42}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& [data, room] : cases) {
        EXPECT_EQ(readPushRoom(data), room);
        auto plugin = std::make_shared<FakeToastPlugin>();
        await(kestoPushBackground(data, plugin));
        // The room decides only whether something is withdrawn; what the handler cancels is toast
        // number 0, not the room's group.
        EXPECT_EQ(plugin->cancelledNumbers, room ? std::vector<int>{0} : std::vector<int>{});
    }
    // A plug-in not initialised in the background process: printed, finished normally.
    LogLines log;
    auto refusing = std::make_shared<FakeToastPlugin>();
    refusing->refuseCancels = true;
    // The plug-in's StateError must end inside the handler, which writes one line and finishes.
    EXPECT_NO_THROW(await(kestoPushBackground(
        {{QStringLiteral("type"), QStringLiteral("read")}, {QStringLiteral("roomId"), QStringLiteral("r1")}}, refusing)));
    EXPECT_EQ(log.count(QStringLiteral("알림을 닫지 못했습니다: ")), 1);
}

}  // namespace
}  // namespace kesto::test

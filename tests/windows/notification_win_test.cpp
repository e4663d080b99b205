// The notifications' Windows forms against the system (Wine runs them): without the native toast
// library initialize succeeds and every toast fails, logged and never raised; the user
// notification state answers; the Runtime classes log at most once per kind; the sound plays.

#include <QStringList>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/log.h"
#include "platform/notification_service.h"
#include "platform/notification_state.h"
#include "platform/push_background.h"
#include "support/coro_test.h"
#include "support/log_lines.h"

using namespace kesto;
using test::LogLines;

namespace {


TEST(WindowsNotifications, WithoutTheToastLibraryToastsFailLoggedAndNeverRaised) {
    std::shared_ptr<ToastPlugin> plugin = platformToastPlugin();
    // Before initialize every call fails.
    EXPECT_THROW(test::await(plugin->showInGroup(0, QStringLiteral("t"), {}, std::nullopt, std::nullopt)), StateError);
    NotificationService service(plugin);
    EXPECT_NO_THROW(test::await(service.initialize()));
    EXPECT_NO_THROW(test::await(service.initialize()));   // a second time changes nothing

    LogLines log;
    EXPECT_NO_THROW(test::await(service.show(QStringLiteral("김하나"), QStringLiteral("안녕하세요"), QStringLiteral("room-a"),
                                             QStringLiteral("m1"))));
    EXPECT_EQ(log.count(QStringLiteral("[묶음을 붙인 알림을 띄우지 못했습니다 — 묶음 없이 다시 띄웁니다 (room-a)] Windows 알림 구현을 찾지 못했습니다")), 1)
        << log.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log.count(QStringLiteral("[알림을 띄우지 못했습니다 (room-a)] Windows 알림 구현을 찾지 못했습니다")), 1);
    EXPECT_TRUE(service.rememberedMessages().empty());

    EXPECT_NO_THROW(test::await(service.show(QStringLiteral("결재"), {}, QStringLiteral("/approvals"), QStringLiteral("m2"))));
    EXPECT_NO_THROW(test::await(service.cancelForPayload(QStringLiteral("room-b"))));
    EXPECT_EQ(log.count(QStringLiteral("[알림을 닫지 못했습니다 (room-b)] Windows 알림 구현을 찾지 못했습니다")), 1);
    EXPECT_NO_THROW(test::await(service.cancelAll()));

    // The push handler prints its failure and ends normally.
    EXPECT_NO_THROW(test::await(kestoPushBackground(
        {{QStringLiteral("type"), QStringLiteral("read")}, {QStringLiteral("roomId"), QStringLiteral("r1")}}, plugin)));
}

TEST(WindowsNotifications, TheStateAnswersAndEachRuntimeFailureIsLoggedOnce) {
    std::shared_ptr<NotificationStateProbe> probe = platformNotificationStateProbe();
    LogLines log;
    const std::optional<int> state = probe->queryUserNotificationState();
    ASSERT_TRUE(state.has_value());
    EXPECT_GE(*state, 1);
    EXPECT_LE(*state, 7);
    EXPECT_EQ(userNotPresentOrPresenting(*probe), *state == 1 || *state == 4);
    for (int i = 0; i < 2; ++i) {
        (void)probe->isFocusSessionActive();
        (void)probe->toastNotifierSetting();
        (void)cardSoundAllowedNow(*probe);
    }
    EXPECT_LE(log.count(QStringLiteral("집중 상태(focus)를 읽지 못했습니다")), 1);
    EXPECT_LE(log.count(QStringLiteral("집중 상태(toast)를 읽지 못했습니다")), 1);
    EXPECT_EQ(log.count(QStringLiteral("SHQueryUserNotificationState")), 0);
    // The sound goes to PlaySoundW, which answers at once (asynchronous).
    std::shared_ptr<CardSoundPlayer> sound = platformCardSoundPlayer(probe);
    EXPECT_NO_THROW(sound->play());
    EXPECT_EQ(log.count(QStringLiteral("카드 소리를 내지 못했습니다")), 0);
}

}  // namespace

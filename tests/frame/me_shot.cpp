// Screenshots of the me popover over the rail (1280 by 720) and of the phone menu and its order
// editor (390 by 844), light and dark.
//   kesto-me-shot <out-dir>
// Run under xvfb-run with openbox for whole-screen shots.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>

#include "chat/frame_services.h"
#include "chat/presence.h"
#include "core/api_facade.h"
#include "composition/app_router.h"
#include "core/async.h"
#include "core/config.h"
#include "core/preferences.h"
#include "composition/root_view.h"
#include "core/service_holders.h"
#include "core/router.h"
#include "frame_model/badge_counts.h"
#include "frame_model/frame_holders.h"
#include "frame/phone_menu.h"
#include "session/session_notifier.h"
#include "settings_model/appearance_settings.h"
#include "link/chat_session.h"
#include "support/chat_sessions.h"
#include "support/cached_rooms.h"
#include "support/offline_shot.h"
#include "support/screenshot.h"
#include "ui/ui_kit.h"

using namespace kesto;
using test::shoot;
using test::wait;

namespace {
}  // namespace

// One window and one container serve the whole run, so what a step leaves behind is what the next
// step starts from. The session is set up once, then the loop goes through the same steps for
// light and for dark, closing a popup or menu before the next one opens.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    test::OfflineShot start = test::startOfflineShot(app, {
        test::settableChatSessions(),
        roomListProvider.overrideWithValue(AsyncValue<RoomList>::data({})),
        railCountsProvider.overrideWithValue(RailCounts{2, 3, 1, 5, 1})});
    // A reference into start, so start has to outlive the loop. Moving the overrides out on the
    // next line leaves this member alone.
    const QString& out = start.out;
    Container c(std::move(start.overrides));
    auto& theme = c.read(themeModeProvider.notifier());
    theme.set(AppThemeMode::light);
    QWidget* root = makeRootView(c);
    root->resize(1280, 720);
    root->show();
    wait(300);
    UserProfile user;
    user.id = QStringLiteral("u1");
    user.employeeNo = QStringLiteral("1001");
    user.name = QStringLiteral("홍길동");
    user.title = QStringLiteral("과장");
    user.position = QStringLiteral("팀장");
    user.departmentName = QStringLiteral("개발팀");
    user.statusMessage = QStringLiteral("오늘은 재택 근무, 오후 3시까지 회의");
    user.presence = QStringLiteral("online");
    c.read(sessionProvider.notifier()).setSession(SessionSignedIn{user, false});
    test::putChatSession(c, user, std::make_shared<ChatApi>(c.read(apiClientProvider)));  // reaches no server
    // The profile above carries "online" while this provider is set to "away", so the two values
    // differ during the shots.
    c.read(myPresenceProvider.notifier()).setPresence(QStringLiteral("away"));
    auto& router = *c.read(routerProvider);
    router.go(QStringLiteral("/talk"));
    wait(500);

    // Finds the popup's barrier by name, "me-popover" giving "me-popover-barrier", and does
    // nothing but wait if there is none. deleteLater acts once the event loop runs, so the wait
    // has to follow before the next step.
    auto closeTop = [&](const QString& key) {
        if (auto* barrier = root->findChild<QWidget*>(key + QStringLiteral("-barrier"))) barrier->deleteLater();
        wait(250);
    };
    for (const AppThemeMode mode : {AppThemeMode::light, AppThemeMode::dark}) {
        // Ends each file name, as in "/me-popover-1280-light.png", so the dark pass does not
        // overwrite the light one.
        const QString t = mode == AppThemeMode::light ? QStringLiteral("light") : QStringLiteral("dark");
        theme.set(mode);
        root->showNormal();
        root->resize(1280, 720);
        wait(500);
        // Several buttons may share this name, and click() would also work on a hidden one, so
        // visibility is checked first.
        for (auto* b : root->findChildren<QAbstractButton*>(QStringLiteral("me-avatar")))
            if (b->isVisible()) b->click();
        wait(400);
        shoot(*root, out + QStringLiteral("/me-popover-1280-") + t + QStringLiteral(".png"));
        closeTop(QStringLiteral("me-popover"));
        // The popover on a short window scrolls.
        root->resize(900, 380);
        wait(400);
        // closeTop has taken the first popover away, so it is opened again at the new size.
        for (auto* b : root->findChildren<QAbstractButton*>(QStringLiteral("me-avatar")))
            if (b->isVisible()) b->click();
        wait(400);
        shoot(*root, out + QStringLiteral("/me-popover-short-") + t + QStringLiteral(".png"));
        closeTop(QStringLiteral("me-popover"));

        root->resize(390, 844);
        wait(500);
        // Started without waiting for its result, because the lines below have to drive the menu
        // while it is still open.
        runDetached(showPhoneMenu(root, c), QStringLiteral("shot"));
        wait(500);
        shoot(*root, out + QStringLiteral("/phone-menu-390-") + t + QStringLiteral(".png"));
        // If the button is not found the click is skipped, but the shot below is still saved under
        // the same name.
        if (auto* toggle = root->findChild<QAbstractButton*>(QStringLiteral("phone-menu-order-toggle"))) toggle->click();
        wait(400);
        shoot(*root, out + QStringLiteral("/phone-menu-order-390-") + t + QStringLiteral(".png"));
        if (auto* up = root->findChild<QAbstractButton*>(QStringLiteral("phone-menu-up-mail"))) up->click();
        wait(400);
        shoot(*root, out + QStringLiteral("/phone-menu-order-moved-390-") + t + QStringLiteral(".png"));
        // The dark pass uses the same container, so the move made above is reset before the menu
        // closes and cannot carry over into its shots.
        if (auto* reset = root->findChild<QAbstractButton*>(QStringLiteral("phone-menu-order-reset"))) reset->click();
        wait(200);
        closeTop(QStringLiteral("phone-menu"));

        // A new-message preview: above the bottom edge on a phone width, bottom right on the desktop.
        auto& arrivals = c.read(arrivalPreviewProvider.notifier());
        // The window is still 390 wide here, which gives the phone placement.
        arrivals.post(ArrivalPreviewItem{.roomId = QStringLiteral("r1"), .roomKind = QStringLiteral("direct"),
                                          .senderName = QStringLiteral("이서준"),
                                          .previewText = QStringLiteral("내일 회의 자료 보내 드렸어요. 확인 부탁드립니다.")});
        wait(500);
        shoot(*root, out + QStringLiteral("/arrival-390-") + t + QStringLiteral(".png"));
        // Resized before the second post, so that preview arrives at desktop width. The first one
        // has not been dismissed at this point.
        root->resize(1280, 720);
        arrivals.post(ArrivalPreviewItem{.roomId = QStringLiteral("r2"), .roomKind = QStringLiteral("group"),
                                          .senderName = QStringLiteral("개발팀"),
                                          .previewText = QStringLiteral("배포는 오후 4시에 합니다")});
        wait(500);
        shoot(*root, out + QStringLiteral("/arrival-1280-") + t + QStringLiteral(".png"));
        // Clears the preview so that it does not lie over the popover shots of the next pass.
        arrivals.dismiss();
        wait(200);
    }
    return 0;
}

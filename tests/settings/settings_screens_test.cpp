/*
 * Tests the settings first as plain rules (locations, labels, times of day) and then as live
 * widgets on a signed-in session against a local test server. A control writes to a holder in the
 * container or sends a PATCH to "/api/me", the changed state flows back, and the widgets follow it
 * on the next view turn. That is why the tests call viewTurn() between a change and a look at the
 * widgets, and waitFor() where a server answer is involved. The fixture owns the window, and the
 * window owns the widgets shown in it.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeEdit>
#include <QtTest/QTest>

#include "../store/session_fixture.h"
#include "chat/chat_text_size_sheet.h"
#include "core/api_error.h"
#include "core/api_facade.h"
#include "core/platform_kind.h"
#include "core/service_holders.h"
#include "frame_model/layout_edit.h"
#include "platform/notification_service.h"
#include "settings/appearance_cards.h"
#include "settings/login_devices_card.h"
#include "settings/notification_settings_card.h"
#include "settings/settings_frame.h"
#include "settings/settings_section_page.h"
#include "settings_model/appearance_settings.h"
#include "settings_model/user_prefs.h"
#include "support/coro_test.h"
#include "support/qt_printers.h"
#include "ui/buttons.h"
#include "ui/rows.h"
#include "ui/segmented_switch.h"
#include "ui/text_block.h"

using namespace kesto;

// ---- the rules -------------------------------------------------------------------------------

TEST(SettingsRulesTest, TheSectionOfALocation) {
    // A bare "/settings", with or without its trailing slash, means the account section. A query
    // and further segments are ignored, so "/settings/background/more" is still background. Names
    // are matched with their case, so "Chat" is no section, and neither is "profile", although it
    // can follow "/settings/" like one.
    const std::pair<const char*, std::optional<SettingsSection>> cases[] = {
        {"/settings", SettingsSection::account},
        {"/settings/", SettingsSection::account},
        {"/settings/account", SettingsSection::account},
        {"/settings/chat", SettingsSection::chat},
        {"/settings/system?from=more", SettingsSection::system},
        {"/settings/background/more", SettingsSection::background},
        {"/settings/profile", std::nullopt},
        {"/settings/Chat", std::nullopt},
        {"/settings/nothing", std::nullopt},
    };
    for (const auto& [location, section] : cases)
        EXPECT_EQ(settingsSectionOfLocation(QString::fromLatin1(location)), section) << location;
}

TEST(SettingsRulesTest, TheSectionsInOrderWithTheirNamesAndLabels) {
    QStringList names, labels;
    // The order returned here is checked as strictly as the texts, since both lists are compared
    // position by position.
    for (SettingsSection s : settingsSections()) {
        names << settingsSectionName(s);
        labels << settingsSectionLabel(s);
    }
    EXPECT_EQ(names, (QStringList{"account", "chat", "mail", "background", "login", "system"}));
    EXPECT_EQ(labels, (QStringList{"계정", "대화", "메일", "배경 변경", "로그인 설정", "시스템 정보"}));
}

TEST(SettingsRulesTest, TheTextsOfTheAppearanceCards) {
    QStringList light, dark;
    // Only the white tile is named after the theme: it reads "흰색" in light and "검정" in dark, while
    // the other three keep their names.
    for (ChatPaneColor c : {ChatPaneColor::standard, ChatPaneColor::white, ChatPaneColor::mist, ChatPaneColor::sand}) {
        light << chatPaneTileLabel(c, Brightness::light);
        dark << chatPaneTileLabel(c, Brightness::dark);
    }
    EXPECT_EQ(light, (QStringList{"기본", "흰색", "안개", "모래"}));
    EXPECT_EQ(dark, (QStringList{"기본", "검정", "안개", "모래"}));

    // Following the system gives a note that names the device's present brightness. A fixed mode
    // gives an empty text, whatever the device shows. With the last argument true the browser note
    // comes even for a fixed mode.
    EXPECT_EQ(themeNoteText(AppThemeMode::system, Brightness::dark, false), QStringLiteral("기기의 화면 모드를 따라요 (지금: 다크)"));
    EXPECT_EQ(themeNoteText(AppThemeMode::system, Brightness::light, false), QStringLiteral("기기의 화면 모드를 따라요 (지금: 라이트)"));
    EXPECT_EQ(themeNoteText(AppThemeMode::light, Brightness::dark, false), QString());
    EXPECT_EQ(themeNoteText(AppThemeMode::dark, Brightness::light, false), QString());
    EXPECT_EQ(themeNoteText(AppThemeMode::dark, Brightness::light, true), QStringLiteral("웹은 브라우저에 저장하지 않아 새로 열면 기기 설정을 따라요"));

    // The long label needs a width of at least 330; 329.5 still gets the short one, so the width
    // is compared as a fraction and not rounded first.
    EXPECT_EQ(themeSystemSegmentLabel(329.5), QStringLiteral("시스템"));
    EXPECT_EQ(themeSystemSegmentLabel(330), QStringLiteral("시스템 설정 따르기"));
}

// Writing pads both parts, so 7 and 5 become "07:05". Reading is looser: "9:5" is accepted as
// 9:05, and a text without numbers gives 0:00 and no error.
TEST(SettingsRulesTest, TimesOfDayAreWrittenWithTwoDigitsAndReadByPieces) {
    EXPECT_EQ(formatTimeOfDay(7, 5), QStringLiteral("07:05"));
    EXPECT_EQ(formatTimeOfDay(22, 0), QStringLiteral("22:00"));
    EXPECT_EQ(parseTimeOfDay(QStringLiteral("08:30")), (ClockTime{8, 30}));
    EXPECT_EQ(parseTimeOfDay(QStringLiteral("9:5")), (ClockTime{9, 5}));
    EXPECT_EQ(parseTimeOfDay(QStringLiteral("xx")), (ClockTime{0, 0}));
}

// ---- the screens -------------------------------------------------------------------------------

namespace {

// Signs a user in against the test server and offers helpers for putting one page in a window,
// finding widgets by object name and looking at the requests the server recorded.
class SettingsScreensTest : public test::SessionTest {
protected:
    // The container comes first because the tokens and the sign-in work on it. The override makes
    // layout editing available, which the chat section's card list depends on. Signing in is
    // asynchronous, so no test body starts before session() exists.
    void SetUp() override {
        SessionTest::SetUp();
        makeContainer({layoutEditAvailableProvider.overrideWithValue(true)});
        seedTokens(QStringLiteral("u001"));
        signIn(QStringLiteral("u001"));
        ASSERT_TRUE(waitFor([&] { return session() != nullptr; }));
    }
    // The widgets were built on *container, so they have to go before the base class tears the
    // session down.
    void TearDown() override {
        window.reset();
        SessionTest::TearDown();
    }
    template <class W>
    W* show(W* page, QSize size = {1280, 720}) {
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto* col = new QVBoxLayout(window.get());
        col->setContentsMargins(0, 0, 0, 0);
        col->addWidget(page);
        window->show();
        test::viewTurn();
        return page;
    }
    template <class T = QWidget>
    T* find(const QString& key) const {
        return window->findChild<T*>(key);
    }
    // False both for a missing widget and for a hidden one. isVisibleTo follows the hidden state
    // up to the window, so a widget in a hidden card counts as not shown.
    bool shown(const QString& key) const {
        QWidget* w = find(key);
        return w && w->isVisibleTo(window.get());
    }
    // Throws std::bad_variant_access unless someone is signed in. The reference points into the
    // session's state, so tests copy the profile before they change it.
    const UserProfile& me() { return std::get<SessionSignedIn>(container->read(sessionProvider)).user; }
    // Searches from the newest request backwards, because other requests may have been recorded
    // after the save. Without a PATCH the result is an empty object, which no expected body
    // equals.
    QJsonObject lastPatchBody() {
        for (auto it = server.requests().rbegin(); it != server.requests().rend(); ++it)
            if (it->method == "PATCH" && it->path == QStringLiteral("/api/me")) return QJsonDocument::fromJson(it->body).object();
        return {};
    }
    int patches() const {
        int n = 0;
        // The comparison counts as 1 or 0, so n grows by one for a PATCH to "/api/me" and by
        // nothing for other requests.
        for (const dev::RecordedRequest& r : server.requests()) n += r.method == "PATCH" && r.path == QStringLiteral("/api/me");
        return n;
    }
    std::unique_ptr<QWidget> window;
};

}  // namespace

TEST_F(SettingsScreensTest, TheAccountSectionHidesThePasswordChangeFromAGuestAndSignsOutAtOnce) {
    auto* page = show(new SettingsSectionPage(*container, SettingsSection::account));
    EXPECT_EQ(page->objectName(), QStringLiteral("settings-page-account"));
    EXPECT_TRUE(shown(QStringLiteral("password-change-card")));
    EXPECT_TRUE(shown(QStringLiteral("logout-button")));

    UserProfile guest = me();
    // An expiry time is what makes a profile a guest's. One hour ahead keeps the guest valid for
    // the length of the test, and the change goes through the notifier so that the open page hears
    // of it.
    guest.guestExpiresAt = QDateTime::currentDateTimeUtc().addSecs(3600);
    container->read(sessionProvider.notifier()).updateSignedInProfile(guest);
    test::viewTurn();
    EXPECT_FALSE(shown(QStringLiteral("password-change-card")));
    EXPECT_NE(page->findChild<LoginDevicesCard*>(), nullptr);
    EXPECT_TRUE(shown(QStringLiteral("logout-button")));

    find<QAbstractButton>(QStringLiteral("logout-button"))->click();
    // Signing out finishes later, so the session state is polled; no confirmation stands between
    // the click and this state.
    ASSERT_TRUE(waitFor([&] { return std::holds_alternative<SessionSignedOut>(container->read(sessionProvider)); }));
}

TEST_F(SettingsScreensTest, TheChatSectionsCardsInOrderAndNoLayoutEditingAtPhoneWidth) {
    auto* page = show(new SettingsSectionPage(*container, SettingsSection::chat));
    QStringList order;
    // Looks at the column's direct children only, in child order, and leaves out hidden ones, so
    // the list is the sequence of cards a user gets.
    for (QObject* o : page->column()->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisibleTo(window.get())) order << w->objectName();
    EXPECT_EQ(order, (QStringList{"notification-settings-card", "send-key-card", "chat-text-size-card", "theme-card",
                                  "screen-shape-card", "layout-edit-entry", "accessibility-card"}));
    EXPECT_FALSE(page->showsAppBar());

    // 390 is a phone's width. The page answers the resize with its app bar, and the layout entry
    // has to disappear even though the fixture makes layout editing available.
    window->resize(390, 780);
    test::viewTurn();
    ASSERT_TRUE(waitFor([&] { return page->showsAppBar(); }));
    EXPECT_FALSE(shown(QStringLiteral("layout-edit-entry")));
    EXPECT_TRUE(shown(QStringLiteral("settings-app-bar")));
    EXPECT_LE(page->column()->width(), kSettingsPageMaxWidth);
}

TEST_F(SettingsScreensTest, TheLoginSectionOnTheDesktopOnlySaysThereIsNothingToChange) {
    auto* page = show(new SettingsSectionPage(*container, SettingsSection::login));
    // The count shows that no second card with a control sits beside the note.
    ASSERT_EQ(page->column()->findChildren<SettingsCard*>().size(), 1u);
    EXPECT_EQ(find<TextBlock>(QStringLiteral("login-settings-note"))->text(), QStringLiteral("이 기기에서 바꿀 로그인 설정이 없습니다"));
}

TEST_F(SettingsScreensTest, APageIsNeverWiderThanItsColumnAndThePaneMarksTheLocationsSection) {
    auto* pane = new SettingsPane(*container, QStringLiteral("/settings"));
    auto* page = new SettingsSectionPage(*container, SettingsSection::system);
    auto* both = new QWidget;
    auto* row = new QHBoxLayout(both);
    row->addWidget(pane);
    row->addWidget(page, 1);
    // The window is much wider than the page's limit, so the width check below would fail if the
    // column simply filled its space.
    show(both, {1920, 1000});
    EXPECT_LE(page->column()->width(), kSettingsPageMaxWidth);
    EXPECT_EQ(pane->sections()->selected(), SettingsSection::account);
    EXPECT_TRUE(pane->sections()->row(SettingsSection::account)->isSelected());
    // "/settings/profile" belongs to no section. Comparing every row with the empty optional gives
    // false each time, so this case demands that no row at all is marked, the account row
    // included.
    for (auto [location, selected] : {std::pair{"/settings/profile", std::optional<SettingsSection>()},
                                      std::pair{"/settings/mail", std::optional(SettingsSection::mail)}}) {
        // Set through the Qt property, so the same pane has to move its mark and isn't built anew.
        pane->setProperty("location", QString::fromLatin1(location));
        for (SettingsSection s : settingsSections()) EXPECT_EQ(pane->sections()->row(s)->isSelected(), s == selected) << location;
    }
}

// Goes through three saves in a row, numbered by patches(): on with the defaults, a new end time,
// and off. For each one both the body sent and the state shown afterwards are checked.
TEST_F(SettingsScreensTest, DoNotDisturbTurnsOnWithItsDefaultsTakesAPaddedTimeAndTurnsOffWithNulls) {
    auto* card = show(new NotificationSettingsCard(*container));
    EXPECT_TRUE(card->notifySwitch()->isVisibleTo(window.get()));
    EXPECT_FALSE(card->unavailableNote()->isVisibleTo(window.get()));
    EXPECT_FALSE(card->dndSwitch()->value());
    EXPECT_FALSE(card->dndTimes()->isVisibleTo(window.get()));

    QTest::mouseClick(card->dndSwitch(), Qt::LeftButton);
    // The click handler runs inside mouseClick, so the card must be busy and its switch locked
    // before the event loop turns again.
    EXPECT_TRUE(card->busy());
    EXPECT_FALSE(card->dndSwitch()->isEnabled());
    // A second press while the first save runs sends nothing more.
    runDetached(card->saveDoNotDisturb(std::nullopt, std::nullopt), QStringLiteral("second"));
    ASSERT_TRUE(waitFor([&] { return !card->busy(); }));
    EXPECT_EQ(patches(), 1);
    EXPECT_EQ(lastPatchBody(), (QJsonObject{{"dndStart", "22:00"}, {"dndEnd", "08:00"}}));
    EXPECT_EQ(me().dndStart, QStringLiteral("22:00"));
    // The save has ended and the profile is new, but the widgets are compared only after they have
    // had a turn to follow it.
    test::viewTurn();
    EXPECT_TRUE(card->dndSwitch()->value());
    ASSERT_TRUE(card->dndTimes()->isVisibleTo(window.get()));
    EXPECT_EQ(card->dndStartButton()->text(), QStringLiteral("22:00"));

    card->dndEndButton()->click();
    QTimeEdit* edit = nullptr;
    // The picker may open as a window of its own or inside the test's window, so both are
    // searched. The assignments in the condition are intended: the first search that finds the
    // field leaves it in edit.
    ASSERT_TRUE(waitFor([&] { return (edit = qApp->findChild<QTimeEdit*>(QStringLiteral("pick-time-edit"))) ||
                                     (edit = window->findChild<QTimeEdit*>(QStringLiteral("pick-time-edit"))); }));
    EXPECT_EQ(edit->time(), QTime(8, 0));
    edit->setTime(QTime(7, 5));
    auto* ok = edit->window()->findChild<QAbstractButton*>(QStringLiteral("pick-time-ok"));
    ASSERT_NE(ok, nullptr);
    ok->click();
    // Both conditions are needed. The server has already counted the request while its answer is
    // still on the way, and the card may be idle before the save begins.
    ASSERT_TRUE(waitFor([&] { return patches() == 2 && !card->busy(); }));
    // The untouched start time is sent along with the new end, and 7:05 from the picker goes out
    // padded as "07:05".
    EXPECT_EQ(lastPatchBody(), (QJsonObject{{"dndStart", "22:00"}, {"dndEnd", "07:05"}}));
    test::viewTurn();
    EXPECT_EQ(card->dndEndButton()->text(), QStringLiteral("07:05"));

    QTest::mouseClick(card->dndSwitch(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return patches() == 3 && !card->busy(); }));
    // Explicit nulls, not missing keys, are what clears the times; a missing key would leave the
    // stored time alone.
    EXPECT_EQ(lastPatchBody(), (QJsonObject{{"dndStart", QJsonValue::Null}, {"dndEnd", QJsonValue::Null}}));
    EXPECT_EQ(me().dndStart, std::nullopt);
    test::viewTurn();
    EXPECT_FALSE(card->dndSwitch()->value());
    EXPECT_FALSE(card->dndTimes()->isVisibleTo(window.get()));
}

TEST_F(SettingsScreensTest, OnlyBothTimesTurnDoNotDisturbOnAndAFailedSaveKeepsTheProfile) {
    // A profile with a start but no end. Do not disturb must count as off here, so the next click
    // tries to turn it on and not off.
    UserProfile half = me();
    half.dndStart = QStringLiteral("22:00");
    container->read(sessionProvider.notifier()).updateSignedInProfile(half);
    auto* card = show(new NotificationSettingsCard(*container));
    EXPECT_FALSE(card->dndSwitch()->value());
    EXPECT_FALSE(card->dndTimes()->isVisibleTo(window.get()));

    dev::Fault refused;
    // Only the body is set, so the fault keeps its default status. The message in the body is what
    // the card has to show to the user, word for word.
    refused.body = R"({"error":"server_error","message":"잠시 후 다시 시도해 주세요"})";
    server.injectFault(QStringLiteral("/api/me"), refused);
    QTest::mouseClick(card->dndSwitch(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !card->busy() && card->error(); }));
    EXPECT_EQ(*card->error(), QStringLiteral("잠시 후 다시 시도해 주세요"));
    test::viewTurn();
    EXPECT_TRUE(card->errorNote()->isVisibleTo(window.get()));
    // The switch goes by the profile and not by the click, so a failed save leaves it off without
    // anything to undo.
    EXPECT_FALSE(card->dndSwitch()->value());
    EXPECT_EQ(me().dndEnd, std::nullopt);

    // An answer that is no profile ends the save too: the switch is usable again.
    server.clearFaults();
    dev::Fault notProfile;
    notProfile.status = 200;
    // A successful status with a body that can't be read as a profile: the id is a number where a
    // profile has text. The failure therefore arises while reading the answer and not in the
    // request.
    notProfile.body = R"({"id": 7})";
    server.injectFault(QStringLiteral("/api/me"), notProfile);
    QTest::mouseClick(card->dndSwitch(), Qt::LeftButton);
    EXPECT_TRUE(card->busy());
    ASSERT_TRUE(waitFor([&] { return !card->busy(); }));
    test::viewTurn();
    EXPECT_TRUE(card->dndSwitch()->isEnabled());
    EXPECT_TRUE(card->error().has_value());
    // The start time that was there before is still there, so neither failure wrote part of the
    // defaults into the profile.
    EXPECT_EQ(me().dndStart, QStringLiteral("22:00"));
    EXPECT_EQ(me().dndEnd, std::nullopt);
}

TEST_F(SettingsScreensTest, TheUnavailableWarningFollowsTheNotificationLayer) {
    // Overrides are given when a container is made, so the one from SetUp can't be changed
    // afterwards. The replacement starts without a session and needs its own tokens and sign-in.
    container.reset();
    makeContainer({notificationsUnavailableProvider.overrideWithValue(true)});
    seedTokens(QStringLiteral("u001"));
    signIn(QStringLiteral("u001"));
    auto* card = show(new NotificationSettingsCard(*container));
    EXPECT_TRUE(card->unavailableNote()->isVisibleTo(window.get()));
    EXPECT_TRUE(card->unavailableNote()->warning());
}

TEST_F(SettingsScreensTest, TheSwitchesWriteTheirHolders) {
    auto* card = show(new NotificationSettingsCard(*container));
    EXPECT_TRUE(card->notifySwitch()->value());
    QTest::mouseClick(card->notifySwitch(), Qt::LeftButton);
    // Read right after the click without a view turn: the switch writes its holder at once and
    // doesn't wait for a redraw.
    EXPECT_FALSE(container->read(notificationsEnabledProvider));

    // A stored text "false" is no false: the sound stays on.
    container->read(userPrefsProvider.notifier()).setChatValue(QStringLiteral("cardSound"), "false");
    test::viewTurn();
    EXPECT_TRUE(container->read(cardSoundProvider));
    EXPECT_TRUE(card->cardSoundSwitch()->value());
    // The stored value is still the text at this point. The click goes from the shown "on" to a
    // real false, and that one does turn the sound off.
    QTest::mouseClick(card->cardSoundSwitch(), Qt::LeftButton);
    test::viewTurn();
    EXPECT_FALSE(container->read(cardSoundProvider));
    EXPECT_FALSE(card->cardSoundSwitch()->value());
}

TEST_F(SettingsScreensTest, TheTextSizeSliderStoresTheSizeWhileDraggingAndTheResetShowsOffNormal) {
    auto* control = show(new ChatTextSizeControl(*container));
    // Position 1 is the normal size, with a smaller one to its left; the reset button has no use
    // there and stays hidden.
    EXPECT_EQ(control->slider()->value(), 1);
    EXPECT_FALSE(control->resetButton()->isVisibleTo(window.get()));
    // With the slider held down, a new position counts as dragging. The holder is read before the
    // release, so a size stored only at the end of the drag would fail the next check.
    control->slider()->setSliderDown(true);
    control->slider()->setSliderPosition(3);
    EXPECT_EQ(container->read(chatTextSizeProvider), TextScale::larger);
    control->slider()->setSliderDown(false);
    test::viewTurn();
    EXPECT_EQ(control->label()->text(), QStringLiteral("더 크게"));
    ASSERT_TRUE(control->resetButton()->isVisibleTo(window.get()));
    control->resetButton()->click();
    test::viewTurn();
    EXPECT_EQ(container->read(chatTextSizeProvider), TextScale::normal);
    EXPECT_EQ(control->slider()->value(), 1);
    EXPECT_FALSE(control->resetButton()->isVisibleTo(window.get()));
}

TEST_F(SettingsScreensTest, TheThemeCardFollowsTheModeAndTheDesktopAndNarrowsItsSystemSegment) {
    // The device is dark while the app's own mode is still light, so the missing note proves that
    // the mode decides and not the device.
    container->read(platformBrightnessProvider.notifier()).platformChanged(Brightness::dark);
    auto* card = show(new ThemeCard(*container));
    EXPECT_FALSE(card->note()->isVisibleTo(window.get()));  // light by default: no note
    QTest::mouseClick(card->segments()->segment(QStringLiteral("theme-system")), Qt::LeftButton);
    test::viewTurn();
    EXPECT_EQ(container->read(themeModeProvider), AppThemeMode::system);
    ASSERT_TRUE(card->note()->isVisibleTo(window.get()));
    EXPECT_EQ(card->note()->text(), QStringLiteral("기기의 화면 모드를 따라요 (지금: 다크)"));
    EXPECT_EQ(card->segments()->segment(QStringLiteral("theme-system"))->text(), QStringLiteral("시스템 설정 따르기"));

    window->resize(300, 600);
    // A 300 wide window can't give the 330 that the long label needs. The segment changes its text
    // after the layout has run, hence the wait; the tooltip keeps the full wording for whoever
    // sees the short one.
    ASSERT_TRUE(waitFor([&] { return card->segments()->segment(QStringLiteral("theme-system"))->text() == QStringLiteral("시스템"); }));
    EXPECT_EQ(card->segments()->segment(QStringLiteral("theme-system"))->toolTip(), QStringLiteral("시스템 설정 따르기"));
    // The selection is held by the mode's name, so changing the label doesn't lose it.
    EXPECT_EQ(card->segments()->selected(), appThemeModeName(AppThemeMode::system));
    container->read(themeModeProvider.notifier()).set(AppThemeMode::light);
}

TEST_F(SettingsScreensTest, TheChoicesWriteTheSyncedChatSectionAndTheTilesFollowTheTheme) {
    auto* arrival = new ArrivalMotionChoice(*container);
    auto* sendKey = new SendKeyCard(*container);
    auto* background = new ChatBackgroundCard(*container);
    auto* both = new QWidget;
    auto* col = new QVBoxLayout(both);
    // The three pointers have different types, and a braced list needs a single one, so they are
    // cast to their common base.
    for (QWidget* w : {static_cast<QWidget*>(arrival), static_cast<QWidget*>(sendKey), static_cast<QWidget*>(background)})
        col->addWidget(w);
    show(both);
    find<QAbstractButton>(QStringLiteral("arrival-pref-all"))->click();
    find<QAbstractButton>(QStringLiteral("send-key-ctrl-enter"))->click();
    test::viewTurn();
    EXPECT_EQ(container->read(arrivalMotionProvider), ArrivalMotion::all);
    EXPECT_EQ(container->read(sendKeyProvider), ComposerSendKey::ctrlEnter);
    // Checks the old choice as well as the new one: picking one option has to release the other.
    EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("arrival-pref-all"))->isChecked());
    EXPECT_FALSE(find<QAbstractButton>(QStringLiteral("arrival-pref-direct"))->isChecked());

    EXPECT_EQ(background->tile(ChatPaneColor::white)->label(), QStringLiteral("흰색"));
    background->tile(ChatPaneColor::mist)->click();
    test::viewTurn();
    EXPECT_EQ(container->read(chatBackgroundProvider), ChatPaneColor::mist);
    EXPECT_TRUE(background->tile(ChatPaneColor::mist)->isChecked());
    EXPECT_FALSE(background->tile(ChatPaneColor::standard)->isChecked());
    container->read(themeModeProvider.notifier()).set(AppThemeMode::dark);
    test::viewTurn();
    // The same tile object changes its label when the theme does, without the card being built
    // again.
    EXPECT_EQ(background->tile(ChatPaneColor::white)->label(), QStringLiteral("검정"));
    container->read(themeModeProvider.notifier()).set(AppThemeMode::light);
}

TEST_F(SettingsScreensTest, UpdateMeSendsOnlyWhatItIsGivenAndAnswersTheProfile) {
    std::shared_ptr<ChatApi> api = container->read(chatApiProvider);
    // The arguments are the status message, the start and the end. An empty optional leaves its
    // key out of the body, so this request carries the message alone and doesn't touch the times.
    const UserProfile message = test::await(api->updateMe(QStringLiteral("회의 중"), std::nullopt, std::nullopt));
    EXPECT_EQ(lastPatchBody(), (QJsonObject{{"statusMessage", "회의 중"}}));
    EXPECT_EQ(message.statusMessage, QStringLiteral("회의 중"));
    EXPECT_EQ(message.id, QStringLiteral("u001"));
    const UserProfile times = test::await(api->updateMe(std::nullopt, QStringLiteral("23:00"), QStringLiteral("07:30")));
    EXPECT_EQ(lastPatchBody(), (QJsonObject{{"dndStart", "23:00"}, {"dndEnd", "07:30"}}));
    // The message was not part of this request, so it can only come from the server's stored
    // profile. The answer is the whole profile and not an echo of what was sent.
    EXPECT_EQ(times.statusMessage, QStringLiteral("회의 중"));
    EXPECT_EQ(times.dndEnd, QStringLiteral("07:30"));
    // Clearing wins over times given beside it.
    const UserProfile cleared = test::await(api->updateMe(std::nullopt, QStringLiteral("23:00"), std::nullopt, true));
    EXPECT_EQ(lastPatchBody(), (QJsonObject{{"dndStart", QJsonValue::Null}, {"dndEnd", QJsonValue::Null}}));
    EXPECT_EQ(cleared.dndStart, std::nullopt);
    // The server refuses a time that is no time of day, as an ApiError.
    EXPECT_THROW(test::await(api->updateMe(std::nullopt, QStringLiteral("25:00"), QStringLiteral("08:00"))), ApiError);
}

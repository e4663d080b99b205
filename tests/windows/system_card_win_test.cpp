// The settings card's start switch against the registry of the run's own Wine prefix: it writes
// and removes the Run value, and a refused write shows its note while the switch keeps the
// registry's state.

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <windows.h>

#include "core/config.h"
#include "core/errors.h"
#include "platform/autostart.h"
#include "settings/system_cards.h"
#include "support/coro_test.h"
#include "ui/rows.h"
#include "update/update_check.h"

using namespace kesto;
using namespace std::chrono_literals;

namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const QString kExe = QStringLiteral("C:/Program Files/KESTO v2/kesto_v2.exe");

// Gives nullopt when the value is missing, is not a REG_SZ or does not fit: size is in bytes, 1024
// here, so the text may have 511 characters and its terminator. An existing but empty value gives
// an empty string, not nullopt.
std::optional<QString> runValue() {
    wchar_t data[512] = {};
    DWORD size = sizeof data;
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, L"KESTO v2", RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return QString::fromWCharArray(data);
}

// The registry form whose writes are refused, as a locked-down key would.
class RefusingAutostart : public AutostartService {
public:
    using AutostartService::AutostartService;
    // The co_return after the throw is never reached, but it makes this a coroutine: the exception
    // is kept in the task and comes out where that is awaited, not at the call. Reading the state
    // stays the base class's.
    QCoro::Task<void> setEnabled(bool) override {
        throw StateError(kAutostartFailed.toStdString());
        co_return;
    }
};

// Up to 2000 pumps of 5 ms, about 10 seconds. done() is asked once more at the end, so it must
// have no side effects.
template <class F>
bool waitFor(F done) {
    for (int i = 0; i < 2000 && !done(); ++i) test::pump(5ms);
    return done();
}

std::unique_ptr<Container> containerWith(std::shared_ptr<AutostartService> service, const QString& folder) {
    auto prefs = Preferences::load(folder + QStringLiteral("/prefs.json"));
    return std::make_unique<Container>(std::vector<Override>{
        preferencesProvider.overrideWithValue(prefs),
        appConfigProvider.overrideWithValue(AppConfig::make(prefs, QStringLiteral("https://chat.kesto.example"), false)),
        updatePlatformProvider.overrideWithValue(std::nullopt), autostartProvider.overrideWithValue(std::move(service))});
}

TEST(SystemCardWinTest, TheSwitchWritesTheRunValueAndARefusalSaysSo) {
    // An earlier run stopped by a fatal assertion skips the clean-up at the end of the test, so
    // the value is removed here to start from off.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, L"KESTO v2");
    QTemporaryDir dir;
    auto service = std::make_shared<AutostartService>(kExe);
    {
        // The container is declared before the card that refers to it, so the card is destroyed
        // first.
        std::unique_ptr<Container> c = containerWith(service, dir.path());
        SystemGeneralCard card(*c);
        card.resize(600, 800);
        card.show();
        SwitchRow* row = card.autostartSwitch();
        ASSERT_TRUE(row);
        ASSERT_TRUE(waitFor([&] { return row->isEnabled(); }));
        EXPECT_FALSE(row->value());
        QTest::mouseClick(row, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return row->value(); }));
        // Read with no further waiting, so the switch may turn only after the value has been
        // written.
        EXPECT_EQ(runValue(), service->commandLine());
        QTest::mouseClick(row, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !row->value(); }));
        EXPECT_EQ(runValue(), std::nullopt);
        EXPECT_FALSE(card.errorText());
    }

    // Registered, then every write refused: the note, and the switch stays on.
    test::await(service->setEnabled(true));
    std::unique_ptr<Container> c = containerWith(std::make_shared<RefusingAutostart>(kExe), dir.path());
    SystemGeneralCard card(*c);
    card.resize(600, 800);
    card.show();
    SwitchRow* row = card.autostartSwitch();
    // Waits for on as well as enabled, so the click below is an attempt to turn it off.
    ASSERT_TRUE(waitFor([&] { return row->isEnabled() && row->value(); }));
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return card.errorText().has_value(); }));
    EXPECT_EQ(*card.errorText(), QStringLiteral("자동 실행 설정을 바꾸지 못했습니다"));
    EXPECT_TRUE(row->value());
    EXPECT_EQ(runValue(), service->commandLine());
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, L"KESTO v2");
}

}  // namespace

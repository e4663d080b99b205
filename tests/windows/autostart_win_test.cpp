// Start with the desktop session against the registry of the run's own Wine prefix: the Run
// value's round trip, data differing only in case, the installer's DWORD (0x1, 0x0, absent, not
// a DWORD) and the start-up reconciliation over them.

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/autostart.h"
#include "support/coro_test.h"

using namespace kesto;
using kesto::test::await;

namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kInstallerKey = L"Software\\KESTO v2";
// Given with forward slashes, while the expected command line has backslashes, quotes around the
// path because of its spaces, and the --minimized argument.
const QString kExe = QStringLiteral("C:/Program Files/KESTO v2/kesto_v2.exe");
const QString kExpected = QStringLiteral("\"C:\\Program Files\\KESTO v2\\kesto_v2.exe\" --minimized");

// Accepts REG_SZ only, so a DWORD under the same name reads as nullopt, just like an absent value.
// The size is in bytes and covers the whole buffer; longer data fails and is nullopt too.
// RegGetValueW ensures the terminating null that fromWCharArray relies on.
std::optional<QString> runValue() {
    wchar_t data[512] = {};
    DWORD size = sizeof data;
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, L"KESTO v2", RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return QString::fromWCharArray(data);
}
void setString(const wchar_t* key, const wchar_t* name, const QString& text) {
    const std::wstring data = text.toStdWString();
    // The registry wants the size in bytes with the terminating null included: "ab" is 3
    // characters of 2 bytes, so 6.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_SZ, data.c_str(), DWORD((data.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}
void setDword(const wchar_t* key, const wchar_t* name, DWORD value) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &value, sizeof value), ERROR_SUCCESS);
}
// Asks for presence alone: any type matches and no data is fetched, so it also sees a value that
// isn't a DWORD.
bool installerValueThere() {
    return RegGetValueW(HKEY_CURRENT_USER, kInstallerKey, L"InstallerAutostart", RRF_RT_ANY, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}
// Results are ignored because a missing value is normal here. The tests share one registry, so
// each of them starts with this call.
void clearValues() {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, L"KESTO v2");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kInstallerKey, L"InstallerAutostart");
}

TEST(AutostartWinTest, TheRunValueRoundTripsAndRemovingNothingSucceeds) {
    clearValues();
    AutostartService service(kExe);
    EXPECT_EQ(service.commandLine(), kExpected);
    EXPECT_FALSE(await(service.isRegistered()));
    await(service.setEnabled(false));  // nothing there: done
    await(service.setEnabled(true));
    EXPECT_EQ(runValue(), kExpected);
    EXPECT_TRUE(await(service.isRegistered()));
    await(service.setEnabled(true));  // again: the same value
    EXPECT_EQ(runValue(), kExpected);
    await(service.setEnabled(false));
    EXPECT_EQ(runValue(), std::nullopt);
    EXPECT_FALSE(await(service.isRegistered()));
    await(service.setEnabled(false));
}

TEST(AutostartWinTest, DataDifferingOnlyInCaseCountsAndIsNotRewritten) {
    clearValues();
    AutostartService service(kExe);
    // The whole command line in capitals, which isRegistered() must accept as the same entry.
    setString(kRunKey, L"KESTO v2", kExpected.toUpper());
    EXPECT_TRUE(await(service.isRegistered()));
    QTemporaryDir home;
    auto prefs = Preferences::load(home.filePath(QStringLiteral("prefs.json")));
    // Marks the preferences as already set up with autostart on, so the start only has to
    // reconcile the registry with them.
    prefs->setBool(kAutostartInitializedKey, true);
    prefs->setBool(kAutostartEnabledKey, true);
    await(syncAutostartOnStart(prefs, service));
    // Still in capitals: had the start rewritten the value, it would now have the mixed case of
    // kExpected.
    EXPECT_EQ(runValue(), kExpected.toUpper());

    // An older path or a value of another type is not ours: the start writes it anew.
    for (const bool dword : {false, true}) {
        SCOPED_TRACE(dword);
        if (dword) {
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, L"KESTO v2");
            setDword(kRunKey, L"KESTO v2", 1);
        } else {
            setString(kRunKey, L"KESTO v2", QStringLiteral("\"C:\\Old\\kesto_v2.exe\" --minimized"));
        }
        EXPECT_FALSE(await(service.isRegistered()));
        await(syncAutostartOnStart(prefs, service));
        EXPECT_EQ(runValue(), kExpected);
    }
    clearValues();
}

TEST(AutostartWinTest, TheInstallersChoiceCountsOnceAndIsRemoved) {
    // dword is what gets planted, with nullopt for nothing; choice is what the first read must
    // return.
    struct Case {
        const char* name;
        std::optional<DWORD> dword;
        std::optional<bool> choice;
    };
    for (const Case& c : {Case{"0x1", 1, true}, Case{"0x0", 0, false}, Case{"absent", std::nullopt, std::nullopt}}) {
        SCOPED_TRACE(c.name);
        clearValues();
        AutostartService service(kExe);
        if (c.dword) setDword(kInstallerKey, L"InstallerAutostart", *c.dword);
        EXPECT_EQ(await(service.readInstallerAutostartChoice()), c.choice);
        // Reading consumes the value, so a second read finds no choice and a later start can't
        // apply it again.
        EXPECT_FALSE(installerValueThere());
        EXPECT_EQ(await(service.readInstallerAutostartChoice()), std::nullopt);  // only once
    }
    // Not a DWORD: no choice, and the value is left as it is.
    clearValues();
    // The text "1" isn't taken for the number 1.
    setString(kInstallerKey, L"InstallerAutostart", QStringLiteral("1"));
    EXPECT_EQ(await(AutostartService(kExe).readInstallerAutostartChoice()), std::nullopt);
    EXPECT_TRUE(installerValueThere());
    clearValues();
}

TEST(AutostartWinTest, TheFirstStartAppliesTheInstallersChoice) {
    clearValues();
    AutostartService service(kExe);
    QTemporaryDir home;
    auto prefs = Preferences::load(home.filePath(QStringLiteral("prefs.json")));
    // One start has to do three things with this value: store the choice as the preference, write
    // the Run value and delete the installer's value.
    setDword(kInstallerKey, L"InstallerAutostart", 1);
    await(syncAutostartOnStart(prefs, service));
    EXPECT_EQ(prefs->getBool(kAutostartEnabledKey), true);
    EXPECT_EQ(runValue(), kExpected);
    EXPECT_FALSE(installerValueThere());

    // The stored preference is on from the start above, yet the new 0 wins: the preference goes
    // off and the Run value is removed.
    setDword(kInstallerKey, L"InstallerAutostart", 0);
    await(syncAutostartOnStart(prefs, service));
    EXPECT_EQ(prefs->getBool(kAutostartEnabledKey), false);
    EXPECT_EQ(runValue(), std::nullopt);
    await(syncAutostartOnStart(prefs, service));  // off, and the value deleted again: still done
    EXPECT_EQ(runValue(), std::nullopt);

    // Without a choice at the first start nothing is registered.
    QTemporaryDir other;
    // A separate preferences file is needed, because the first one already holds a settled choice
    // and would no longer count as a first start.
    auto fresh = Preferences::load(other.filePath(QStringLiteral("prefs.json")));
    await(syncAutostartOnStart(fresh, service));
    EXPECT_EQ(fresh->getBool(kAutostartEnabledKey), false);
    EXPECT_EQ(runValue(), std::nullopt);
}

}  // namespace

// The Windows forms of the platform layer against the system itself (Wine runs them): the zone
// stream, opening and revealing, the idle time, the theme value and the client-area animations,
// the backdrop calls, the device description, and on Qt's Windows platform (a second run of
// this program) the screens at 96, 120 and 144 DPI and the system's file dialog.

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <cstring>
#include <gtest/gtest.h>

#include <windows.h>

#include "core/clock.h"
#include "core/known_folders.h"
#include "desktop/desktop_settings.h"
#include "engine/host_names.h"
#include "file_drop/dropped_files.h"
#include "file_drop/file_drop_plugin.h"
#include "files/file_opener.h"
#include "files/pickers.h"
#include "link/file_names.h"
#include "link/file_service.h"
#include "link/zone_mark.h"
#include "platform/idle_watcher.h"
#include "platform/window_backdrop.h"
#include "screen_retriever/screen_retriever_plugin.h"
#include "session/device_identity.h"
#include "support/coro_test.h"
#include "ui/motion.h"
#include "window_manager/native_window_win.h"
#include "windows/shell_drop.h"
#include "windows/windows_platform_child.h"

using namespace kesto;
using kesto::test::makeShellDrop;
using kesto::test::ChildRun;
using kesto::test::onWindowsPlatform;
using kesto::test::runOnWindowsPlatform;

namespace {

// Runs the event loop until `done` holds or a minute has passed (a loaded machine is slow).
template <class F>
bool waitFor(F done) {
    // The minute is an upper bound, not a wait: the loop ends as soon as `done` holds. The 20 ms
    // cap keeps a busy event queue from holding up the next look at the condition and the
    // deadline.
    QDeadlineTimer deadline(60000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more instead of returning a flag, so a condition met by the last round of events
    // still counts after the deadline. `done` therefore runs repeatedly and must bear being called
    // again after it has held.
    return done();
}

// The system's own splitter. It returns the pointers and the strings they point to in one block,
// which a single LocalFree releases.
extern "C" __declspec(dllimport) LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR line, int* count);

// Windows reads the first word of a command line by simpler rules than the rest, without backslash
// escapes. Callers therefore put a plain word such as "prog.exe" in front, so that the argument
// under test is split by the full quoting rules.
QStringList splitAsWindowsDoes(const QString& line) {
    int count = 0;
    const std::wstring text = line.toStdWString();
    LPWSTR* parts = CommandLineToArgvW(text.c_str(), &count);
    QStringList out;
    // A failed split gives null and so an empty list, which the caller's comparison reports as an
    // ordinary mismatch. The strings are copied here, before the block is freed.
    for (int i = 0; parts && i < count; ++i) out << QString::fromWCharArray(parts[i]);
    LocalFree(parts);
    return out;
}

// A key of its own under the user's hive, removed afterwards.
class TestKey {
public:
    // Only a name is made here; nothing exists in the registry until the first set. The "absent"
    // theme case relies on this. The random part keeps parallel runs and leftovers of an aborted
    // run apart.
    TestKey() : path_(QStringLiteral("Software\\KESTO v2 test\\") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {}
    // The result is ignored because the key may never have been created, as when a test only needs
    // a path with nothing behind it.
    ~TestKey() { RegDeleteTreeW(HKEY_CURRENT_USER, path_.toStdWString().c_str()); }
    const QString& path() const { return path_; }
    bool setDword(DWORD value) const { return set(REG_DWORD, &value, sizeof value); }
    // The registry counts bytes and wants the terminator included: L"0" is (1 + 1) * 2 = 4 bytes.
    bool setText(const wchar_t* text) const { return set(REG_SZ, text, DWORD((wcslen(text) + 1) * sizeof(wchar_t))); }
    // Takes away the value but leaves the key, so a reader meets an existing key without the
    // value. That differs from a fresh TestKey, where the key itself is missing.
    bool remove() const {
        return RegDeleteKeyValueW(HKEY_CURRENT_USER, path_.toStdWString().c_str(), L"AppsUseLightTheme") == ERROR_SUCCESS;
    }

private:
    // The type is a parameter so that the same value name can hold a number or text; writing again
    // replaces both data and type.
    bool set(DWORD type, const void* data, DWORD size) const {
        return RegSetKeyValueW(HKEY_CURRENT_USER, path_.toStdWString().c_str(), L"AppsUseLightTheme", type, data, size) ==
               ERROR_SUCCESS;
    }
    QString path_;
};

// Writing to the registry notifies no window, so the tests send the message themselves after
// changing a value. The call returns once the windows have handled it; a hung window is given up
// on, and the others get at most five seconds each.
void broadcastSettingChange() {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"), SMTO_ABORTIFHUNG,
                        5000, &result);
}

}  // namespace

// ---- the zone stream -------------------------------------------------------------------------

TEST(ZoneStream, WrittenExactlyOrRefusedWithoutAStrayFile) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("보고서 (1).pdf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("body");
    f.close();

    // Both outcomes are valid, depending on whether the file system has streams. The flag records
    // which one occurred, so that the checks further down can demand the matching result.
    bool refused = false;
    try {
        writeZoneIdentifier(path, QStringLiteral("https://ignored.example/"));
        writeZoneIdentifier(path, QString());  // replaces, never appends
    } catch (const FileSystemError& e) {
        // The error must carry the file's own path, without the stream's suffix.
        refused = true;
        EXPECT_EQ(e.path(), path);
    }
    // Never a file named after the stream beside it (what Wine over a Unix file system would
    // make of "name:Zone.Identifier").
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("보고서 (1).pdf")});
    // The branches keep the two outcomes strict: after a refusal nothing may be readable, and
    // after a success the text must match exactly. The exact match also shows that the second
    // write left nothing of the first behind.
    if (refused) {
        // A file system without streams (Wine on a Unix one): the download's failure path runs.
        EXPECT_EQ(readZoneIdentifier(path), QString());
    } else {
        EXPECT_EQ(readZoneIdentifier(path), QString::fromLatin1(kInternetZoneMark));
        // Spelled out beside the constant, so that an accidental change to the constant itself
        // fails here too.
        EXPECT_EQ(readZoneIdentifier(path), QStringLiteral("[ZoneTransfer]\r\nZoneId=3\r\n"));
    }
    // The file itself is untouched either way.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("body"));
    f.close();

    // A missing file is refused and not created by the stream's name.
    const QString missing = QDir(dir.path()).filePath(QStringLiteral("missing.txt"));
    // On NTFS, opening a stream for creation on a name that does not exist creates the file as
    // well. The refusal must therefore come before that, which the next check proves.
    EXPECT_THROW(writeZoneIdentifier(missing, QString()), FileSystemError);
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(readZoneIdentifier(missing), QString());
}

// Windows resolves such names to console devices regardless of case, and "con" even with an
// extension. Opening one may succeed without leaving a file behind, so the test writes a byte and
// then asks whether a regular file exists under the prefixed name.
TEST(ZoneStream, ConsoleDeviceNamesLandAsFiles) {
    QTemporaryDir dir;
    for (const QString& name : {QStringLiteral("CONIN$"), QStringLiteral("conout$.txt"), QStringLiteral("con.txt")}) {
        const QString safe = sanitizeFileName(name);
        EXPECT_TRUE(safe.startsWith(QLatin1Char('_'))) << safe.toStdString();
        QFile f(QDir(dir.path()).filePath(safe));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << safe.toStdString();
        EXPECT_EQ(f.write("x"), 1);
        f.close();
        EXPECT_TRUE(QFileInfo(f.fileName()).isFile()) << safe.toStdString();
    }
}

// ---- opening and revealing -------------------------------------------------------------------

TEST(ShellOpener, RevealsWithTheWindowsFoldersExplorerAndOneSelectArgument) {
    // The starter passed to the opener only records what it would run, so no Explorer window
    // opens. Its lambda holds references to these two variables, which is why they are declared
    // before the opener.
    QString program;
    QStringList arguments;
    DesktopFileOpener opener([&](const QString& p, const QStringList& a) {
        program = p;
        arguments = a;
        return true;
    });
    EXPECT_TRUE(opener.canReveal());
    // The name carries spaces and the characters a command shell would interpret (&, ^, %). They
    // must arrive unchanged, while the forward slashes become backslashes.
    test::await(opener.reveal(QStringLiteral("C:/Users/kim/Downloads/KESTO v2/a & b ^%x%.txt")));
    EXPECT_EQ(program, windowsSystemPath(QStringLiteral("explorer.exe")));
    EXPECT_EQ(arguments, QStringList{QStringLiteral("/select,C:\\Users\\kim\\Downloads\\KESTO v2\\a & b ^%x%.txt")});

    // A starter that answers false must surface as an exception from reveal. Sharing throws even
    // on the opener whose starter succeeds.
    DesktopFileOpener refusing([](const QString&, const QStringList&) { return false; });
    EXPECT_THROW(test::await(refusing.reveal(QStringLiteral("C:/x.txt"))), std::exception);
    EXPECT_THROW(test::await(opener.share(QStringLiteral("C:/x.txt"))), std::exception);
}

// Checks the quoting by a round trip rather than by its exact text: whatever
// windowsCommandLineArgument produces, the system's splitter must give back the original as one
// argument.
TEST(ShellOpener, EachArgumentSplitsBackAsItWasGiven) {
    const QStringList cases{QStringLiteral("C:\\a b\\c.txt"), QStringLiteral("plain"), QStringLiteral("ends in \\"),
                            QStringLiteral("quote \" inside"), QStringLiteral("\\\\server\\share\\x \\\"y"),
                            QStringLiteral("a&b^c%d%|e"), QString()};
    for (const QString& c : cases) {
        const QStringList parts = splitAsWindowsDoes(QStringLiteral("prog.exe ") + windowsCommandLineArgument(c));
        EXPECT_EQ(parts, (QStringList{QStringLiteral("prog.exe"), c})) << c.toStdString();
    }
    // Explorer's switch stays outside the quotes; the path after it stays one argument.
    const QString select = windowsCommandLineArgument(QStringLiteral("/select,C:\\a b\\c.txt"));
    // Here the exact text matters, because a round trip alone would also accept quotes around the
    // whole argument, switch included.
    EXPECT_EQ(select, QStringLiteral("/select,\"C:\\a b\\c.txt\""));
    EXPECT_EQ(splitAsWindowsDoes(QStringLiteral("x ") + select),
              (QStringList{QStringLiteral("x"), QStringLiteral("/select,C:\\a b\\c.txt")}));
}

TEST(ShellOpener, StartsOnlyTheProgramNamedByItsPath) {
    // hostname.exe suits this because it needs no arguments and ends by itself. The next check
    // uses the same file name in a folder that does not hold it: a search through the system
    // folders would find the real one and wrongly succeed.
    EXPECT_TRUE(startWindowsProcess(windowsSystemPath(QStringLiteral("System32\\hostname.exe")), {}));
    // A program that is not at its path is not looked for elsewhere.
    EXPECT_FALSE(startWindowsProcess(QStringLiteral("C:\\nowhere\\hostname.exe"), {}));
    // Built without a starter, this opener goes to the real system. Unlike reveal, open reports
    // failure through its result and does not throw.
    DesktopFileOpener opener;
    QTemporaryDir dir;
    EXPECT_FALSE(opener.open(QDir(dir.path()).filePath(QStringLiteral("missing & odd.txt"))));
}

// ---- idle time --------------------------------------------------------------------------------

TEST(SessionIdleTime, FollowsTheLastInputAndFallsAfterInput) {
    // GetLastInputInfo fails unless the size field is filled in first. The tick read here is kept
    // for comparison after the injected input.
    LASTINPUTINFO last{};
    last.cbSize = sizeof last;
    ASSERT_TRUE(GetLastInputInfo(&last));
    const auto before = readSystemIdleTime();
    EXPECT_GE(before.count(), 0);
    // A 32-bit millisecond count spans 2^32 ms, about 49.7 days. A subtraction the wrong way round
    // would land just under that, above the 49-day limit, so this catches it.
    EXPECT_LT(before, std::chrono::hours(24 * 49));
    // Some time without input, then a mouse move of nothing.
    ASSERT_TRUE(waitFor([] { return readSystemIdleTime() >= std::chrono::milliseconds(200); }));
    // At least some 200 ms of idle time is built up first, so that the drop after the input is
    // large enough to see.
    const auto idle = readSystemIdleTime();
    // Zero-initialised, the relative move has a distance of 0 in both directions: it is sent as
    // input without shifting the pointer.
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dwFlags = MOUSEEVENTF_MOVE;
    if (SendInput(1, &move, sizeof move) != 1) GTEST_SKIP() << "this session takes no injected input";
    QCoreApplication::processEvents();
    LASTINPUTINFO after{};
    after.cbSize = sizeof after;
    ASSERT_TRUE(GetLastInputInfo(&after));
    // An unchanged tick means the system accepted the event without counting it as input. The idle
    // time then has no reason to fall, so the comparison below would say nothing.
    if (after.dwTime == last.dwTime) GTEST_SKIP() << "this session does not count injected input";
    EXPECT_LT(readSystemIdleTime(), idle);
}

// The tick counter restarts at 0 after 0xFFFFFFFF, so the distance has to be taken modulo 2^32.
// From 0xFFFFFF00 there are 0x100 ticks to the wrap and 0x100 after it, together 0x200 or 512 ms;
// a signed or widened difference would be negative.
TEST(SessionIdleTime, TheWatcherOverTheSystemsReaderTurnsIdleAndTheTickDistanceSurvivesTheWrap) {
    // The two 32-bit numbers GetLastInputInfo and GetTickCount give, across the wrap.
    EXPECT_EQ(idleTicksBetween(0xFFFFFF00u, 0x00000100u), std::chrono::milliseconds(0x200));
    EXPECT_EQ(idleTicksBetween(0xFFFFFFFFu, 0u), std::chrono::milliseconds(1));
    EXPECT_EQ(idleTicksBetween(GetTickCount(), GetTickCount() + 5000), std::chrono::milliseconds(5000));

    IdleWatcher watcher(readSystemIdleTime, systemClock(), std::chrono::milliseconds(150), std::chrono::milliseconds(20));
    // Connected before the event loop runs again, so the change to idle, awaited below, is
    // recorded with its argument.
    QSignalSpy changes(&watcher, &IdleWatcher::idleChanged);
    // Nobody touches this session: idle once, and only once.
    ASSERT_TRUE(waitFor([&] { return changes.count() >= 1; }));
    EXPECT_TRUE(watcher.idle());
    EXPECT_EQ(changes.at(0).at(0).toBool(), true);
    watcher.stop();
}

// ---- theme and motion ------------------------------------------------------------------------

TEST(DesktopSettingsOnWindows, TheAppsThemeValuePresentAbsentOrOdd) {
    // One key serves the whole table, so the order matters: "absent" comes first, while nothing
    // has been written, and the later cases overwrite the same value.
    TestKey key;
    struct Case {
        const char* what;
        std::function<bool()> set;
        std::optional<DesktopColorScheme> scheme;
    };
    // The number is read as a switch: 0 means dark and anything else, such as 7, means light. The
    // type counts as well: the text "0" is not parsed into a number, so it gives no preference
    // instead of dark.
    const std::vector<Case> cases{
        {"absent", [] { return true; }, std::nullopt},
        {"0 is dark", [&] { return key.setDword(0); }, DesktopColorScheme::preferDark},
        {"1 is light", [&] { return key.setDword(1); }, DesktopColorScheme::preferLight},
        {"another number is light", [&] { return key.setDword(7); }, DesktopColorScheme::preferLight},
        {"text is no wish", [&] { return key.setText(L"0"); }, std::nullopt},
    };
    // A new portal for each case tests the first read and not the following of a change. The
    // scheme is there straight after construction, whereas `loaded` is only waited for afterwards,
    // through the event loop, and must come exactly once.
    for (const Case& c : cases) {
        ASSERT_TRUE(c.set()) << c.what;
        DesktopSettingsPortal portal(nullptr, key.path());
        QSignalSpy loaded(&portal, &DesktopSettingsPortal::loaded);
        EXPECT_EQ(portal.colorScheme(), c.scheme) << c.what;  // read at once
        ASSERT_TRUE(waitFor([&] { return loaded.count() == 1; })) << c.what;
        EXPECT_TRUE(portal.isLoaded()) << c.what;
    }
}

// The value is written first and the message sent second, because the message carries no value and
// only prompts a new read. The steps are light, dark, then no preference once the value is gone,
// which makes two signals in total.
TEST(DesktopSettingsOnWindows, FollowsTheValueAtTheNextSettingChange) {
    TestKey key;
    ASSERT_TRUE(key.setDword(1));
    DesktopSettingsPortal portal(nullptr, key.path());
    QSignalSpy changed(&portal, &DesktopSettingsPortal::colorSchemeChanged);
    EXPECT_EQ(portal.colorScheme(), DesktopColorScheme::preferLight);
    ASSERT_TRUE(key.setDword(0));
    broadcastSettingChange();
    ASSERT_TRUE(waitFor([&] { return portal.colorScheme() == DesktopColorScheme::preferDark; }));
    // Exactly one signal: the broadcast may reach several windows of this process, but the scheme
    // changed once.
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(key.remove());
    broadcastSettingChange();
    ASSERT_TRUE(waitFor([&] { return !portal.colorScheme().has_value(); }));
    EXPECT_EQ(changed.count(), 2);
}

// The two settings are opposites: the system says whether animations are on, the application
// whether motion is reduced. So FALSE from the system must appear as true in desktopValue().
TEST(DesktopSettingsOnWindows, ClientAreaAnimationsAreTheReducedMotionWish) {
    BOOL original = TRUE;
    // Kept for the end of the test, since the setting belongs to the user's session and not to
    // this process.
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &original, 0));
    DesktopSettingsPortal portal(nullptr, TestKey().path());
    EXPECT_EQ(portal.animationsEnabled(), original != FALSE);
    // Called once before the loop. The loop never calls it again, so the later checks also prove
    // that the link follows changes and does not merely copy the first value.
    followDesktopMotionSetting(portal);
    EXPECT_EQ(ReducedMotionSetting::instance().desktopValue(), original == FALSE);

    // Going through both values guarantees at least one real change whatever the session started
    // with. For this setting the system takes the BOOL in the pointer argument itself, not the
    // address of one, hence the cast through INT_PTR.
    for (const BOOL on : {FALSE, TRUE}) {
        if (!SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0, reinterpret_cast<PVOID>(INT_PTR(on)), SPIF_SENDCHANGE))
            GTEST_SKIP() << "this system does not change the setting";
        broadcastSettingChange();
        ASSERT_TRUE(waitFor([&] { return portal.animationsEnabled() == (on != FALSE); })) << on;
        EXPECT_EQ(ReducedMotionSetting::instance().desktopValue(), on == FALSE);
    }
    SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0, reinterpret_cast<PVOID>(INT_PTR(original)), 0);
}

// ---- the backdrop -----------------------------------------------------------------------------

namespace {

// The system's calls, with what they answered.
class RecordingDwm : public DwmBackdropApi {
public:
    // Forwards to the real system and notes the answer, so the test can judge applyWindowBackdrop
    // against what this machine actually supports. The value is read as a 32-bit integer, so the
    // attributes passed must be at least that wide.
    HResult setWindowAttribute(NativeWindowHandle window, int attribute, const void* value, int size) override {
        const HResult hr = systemDwmApi().setWindowAttribute(window, attribute, value, size);
        calls.push_back({attribute, *static_cast<const std::int32_t*>(value), hr});
        return hr;
    }
    HResult extendFrameIntoClientArea(NativeWindowHandle window, const Margins& margins) override {
        extendResult = systemDwmApi().extendFrameIntoClientArea(window, margins);
        return *extendResult;
    }
    struct Call {
        int attribute;
        std::int32_t value;
        HResult result;
    };
    std::vector<Call> calls;
    // Empty means the frame was never extended, which is different from a call that failed.
    std::optional<HResult> extendResult;
};

}  // namespace

TEST(BackdropOnWindows, TheProbeAndTheCallsAnswerAsTheSystemDoes) {
    const BackdropProbe& probe = systemBackdropProbe();
    EXPECT_GT(probe.windowsBuild(), 0u);
    EXPECT_FALSE(probe.remoteSession());
    const WindowBackdropKind wanted = wantedWindowBackdrop();
    // The expectation is computed from the probe's own answers, so the test holds on old and new
    // builds and with high contrast on or off.
    EXPECT_EQ(wanted, probe.windowsBuild() >= kFirstMicaBuild && !probe.highContrast() ? WindowBackdropKind::mica
                                                                                       : WindowBackdropKind::gradient);

    // A plain system window that is never shown; the calls need only a valid top-level handle, and
    // no Qt window takes part.
    HWND window = CreateWindowExW(0, L"STATIC", L"backdrop", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    RecordingDwm dwm;
    const WindowBackdropKind used = applyWindowBackdrop(dwm, NativeWindowHandle(window), WindowBackdropKind::mica);
    ASSERT_FALSE(dwm.calls.empty());
    EXPECT_EQ(dwm.calls[0].attribute, 38);
    EXPECT_EQ(dwm.calls[0].value, 2);
    // A negative result is a failure. Three endings are possible: the attribute is refused and the
    // frame left alone; the attribute is accepted but the frame fails, so the attribute is set
    // back; or both succeed and mica stays.
    if (dwm.calls[0].result < 0) {
        EXPECT_EQ(used, WindowBackdropKind::gradient);
        EXPECT_FALSE(dwm.extendResult.has_value());
    } else if (*dwm.extendResult < 0) {
        // Mica is switched off again under the opaque frame.
        EXPECT_EQ(used, WindowBackdropKind::gradient);
        ASSERT_EQ(dwm.calls.size(), 2u);
        EXPECT_EQ(dwm.calls[1].value, 1);
    } else {
        EXPECT_EQ(used, WindowBackdropKind::mica);
        EXPECT_EQ(dwm.calls.size(), 1u);
    }
    // Asking for the gradient must not touch the window's attributes at all; a fresh recorder
    // makes that visible.
    RecordingDwm untouched;
    EXPECT_EQ(applyWindowBackdrop(untouched, NativeWindowHandle(window), WindowBackdropKind::gradient), WindowBackdropKind::gradient);
    EXPECT_TRUE(untouched.calls.empty());
    DestroyWindow(window);
}

// ---- the device ------------------------------------------------------------------------------

TEST(DeviceOnWindows, TheDescriptionNamesTheComputersHostName) {
    wchar_t name[256] = {};
    DWORD size = 256;
    // In and out: the buffer's capacity in characters before the call, the name's length without
    // the terminator after it. The comparison below uses it as that length.
    ASSERT_TRUE(GetComputerNameExW(ComputerNameDnsHostname, name, &size));
    Container c;
    const DeviceDescription d = test::await(describeThisDevice(c));
    EXPECT_EQ(d.kind, QStringLiteral("pc"));
    EXPECT_EQ(d.platform, QStringLiteral("windows"));
    EXPECT_EQ(d.name, QHostInfo::localHostName());
    // Compared without regard to case, because the two sources may spell the same host name
    // differently; the check against Qt's own answer above is exact.
    EXPECT_EQ(d.name.compare(QString::fromWCharArray(name, int(size)), Qt::CaseInsensitive), 0) << d.name.toStdString();
}

// ---- the file drop ---------------------------------------------------------------------------

TEST(ShellDrop, EveryPathInOrderAndWhole) {
    // 3 + 300 + 6 = 309 characters, past the classic limit of 260, so a reader with a fixed
    // MAX_PATH buffer would cut it short.
    const QString longPath = QStringLiteral("C:\\") + QString(300, QLatin1Char('a')) + QStringLiteral("\\끝.txt");
    const QStringList paths{QStringLiteral("C:\\Users\\kim\\보고서 (1).pdf"), longPath, QStringLiteral("D:\\a&b^c%d%.txt")};
    HGLOBAL drop = makeShellDrop(paths);
    // Reading the paths leaves the handle with the caller, who frees it. deliverShellDrop below
    // takes its handle over instead, so those are not freed here.
    EXPECT_EQ(plugins::droppedFilePaths(std::uintptr_t(drop)), paths);
    GlobalFree(drop);

    plugins::FileDropPlugin plugin;
    // By name: a member pointer taken here would be the import thunk of the plug-in's DLL.
    QSignalSpy dropped(&plugin, SIGNAL(filesDropped(QStringList)));
    plugins::deliverShellDrop(plugin, std::uintptr_t(makeShellDrop(paths)));  // finished there
    EXPECT_EQ(dropped.count(), 0);  // not inside the window procedure
    ASSERT_TRUE(waitFor([&] { return dropped.count() == 1; }));
    EXPECT_EQ(dropped.at(0).at(0).toStringList(), paths);
    // A drop without paths must stay silent. The events are processed before the count is checked,
    // so that a signal queued by mistake would have been delivered by then.
    plugins::deliverShellDrop(plugin, std::uintptr_t(makeShellDrop({})));
    QCoreApplication::processEvents();
    EXPECT_EQ(dropped.count(), 1);
}

// ---- a download into the Downloads folder ----------------------------------------------------

namespace {

// The body of a reply, handed out in two chunks.
class ChunkStream : public HttpBodyStream {
public:
    // The second half takes the odd byte: 5 bytes become 2 and 3, and the 3000 used below become
    // 1500 and 1500. Two chunks make the reader prove that it joins them in order.
    explicit ChunkStream(QByteArray body) : chunks_{body.left(body.size() / 2), body.mid(body.size() / 2)} {}
    // Hands out the front chunk and drops it; an empty optional marks the end and is returned
    // again on further calls.
    QCoro::Task<std::optional<QByteArray>> next() override {
        if (chunks_.empty()) co_return std::nullopt;
        QByteArray chunk = chunks_.front();
        chunks_.erase(chunks_.begin());
        co_return chunk;
    }
    // Dropping the chunks makes the next read look like a normal end of the body; the reason is
    // not kept.
    void cancel(const QString&) override { chunks_.clear(); }

private:
    std::vector<QByteArray> chunks_;
};

// The stream is shared, so copies of one reply also share its position and the body can be read
// only once. The download loop therefore builds a new reply for each pass.
HttpResponse replyOf(const QByteArray& body) {
    HttpResponse reply;
    reply.status = 200;
    reply.stream = std::make_shared<ChunkStream>(body);
    return reply;
}

}  // namespace

// Downloads the same device name twice. The first gets the protective underscore, the second also
// a number, placed at the end because the name has no extension.
TEST(DownloadOnWindows, SavedUnderASafeUniqueNameInDownloadsAndMarkedOrRemembered) {
    const QString folder = downloadsFolder();
    ASSERT_TRUE(folder.startsWith(knownFolder(KnownFolder::downloads))) << folder.toStdString();
    // Wine links the Downloads folder to the Unix home: the folder is left as it was found.
    const bool existed = QDir(folder).exists();
    auto service = FileService::create(nullptr);
    const QByteArray body(3000, 'k');
    QStringList saved;
    for (int i = 0; i < 2; ++i)
        saved << test::await(service->downloadToFile(replyOf(body), QStringLiteral("CONIN$"), body.size(), folder,
                                                     QStringLiteral("https://intra.example/api/files/f1"), {}, nullptr));
    EXPECT_EQ(saved, (QStringList{QDir(folder).filePath(QStringLiteral("_CONIN$")), QDir(folder).filePath(QStringLiteral("_CONIN$ (1)"))}));
    for (const QString& path : saved) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(f.readAll(), body);
        f.close();
        // Marked, or the failure path taken: kept and remembered as unmarked.
        const QString mark = readZoneIdentifier(path);
        // Exactly one of two results is accepted: the full mark on the file, or no mark and a
        // service that remembers this. A file that is neither marked nor remembered fails.
        if (mark.isEmpty()) EXPECT_TRUE(service->isUnmarked(path)) << path.toStdString();
        else EXPECT_EQ(mark, QString::fromLatin1(kInternetZoneMark));
    }
    // Nothing beside the two downloads: no file named after a stream.
    const QStringList names = QDir(folder).entryList({QStringLiteral("_CONIN$*")}, QDir::Files | QDir::Hidden | QDir::System);
    // The pattern matches whatever begins with the saved name, so a stray file named after the
    // stream would show up as an extra entry.
    EXPECT_EQ(names, (QStringList{QStringLiteral("_CONIN$"), QStringLiteral("_CONIN$ (1)")}));
    for (const QString& path : saved) QFile::remove(path);
    // rmdir removes only an empty folder, so files put there by something else would survive the
    // clean-up.
    if (!existed) QDir().rmdir(folder);
    service->dispose();
}

// ---- the window manager's native calls -------------------------------------------------------

TEST(NativeWindow, FindsTheHostWindowRestoresOnlyWhenMinimisedAndTitles) {
    // Held in a variable because the class structure keeps only a pointer to the text, and the
    // same name is needed again to create the window and to unregister the class.
    const std::wstring className = QString::fromLatin1(kHostWindowClassName).toStdWString();
    WNDCLASSW c{};
    c.lpfnWndProc = DefWindowProcW;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = className.c_str();
    ASSERT_NE(RegisterClassW(&c), 0);
    // The class is registered but has no window yet, so the search must come back empty. This also
    // shows that no other host window is open, which would confuse the search after the creation.
    EXPECT_EQ(plugins::findHostMainWindow(), 0u);
    HWND window = CreateWindowExW(0, className.c_str(), L"KESTO v2", WS_OVERLAPPEDWINDOW, 10, 10, 400, 300, nullptr, nullptr,
                                  c.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    const auto handle = plugins::NativeWindow(window);
    EXPECT_EQ(plugins::findHostMainWindow(), handle);

    ShowWindow(window, SW_SHOWNORMAL);
    EXPECT_FALSE(plugins::restoreIfMinimized(handle));  // a window in use keeps its size
    ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(plugins::isMinimizedWindow(handle));
    EXPECT_TRUE(plugins::restoreIfMinimized(handle));
    EXPECT_FALSE(plugins::isMinimizedWindow(handle));
    // Whether a new window gets the foreground depends on the session, so the answer is compared
    // with the system's instead of a fixed value.
    EXPECT_EQ(plugins::isForegroundWindow(handle), GetForegroundWindow() == window);

    ASSERT_TRUE(plugins::setNativeWindowTitle(handle, QStringLiteral("(3) KESTO v2 — 대화")));
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    EXPECT_EQ(QString::fromWCharArray(title), QStringLiteral("(3) KESTO v2 — 대화"));

    // The stale handle is then used on purpose: the calls must answer false for a window that is
    // gone. Destroying it also has to come before UnregisterClassW, which refuses while a window
    // of the class exists.
    DestroyWindow(window);
    EXPECT_FALSE(plugins::setNativeWindowTitle(handle, QStringLiteral("x")));
    EXPECT_FALSE(plugins::restoreIfMinimized(handle));
    EXPECT_FALSE(plugins::isForegroundWindow(0));
    UnregisterClassW(className.c_str(), c.hInstance);
}

// ---- on Qt's Windows platform ----------------------------------------------------------------
// The suite runs on the offscreen platform; these run this program again on the Windows one,
// each child test alone (DISABLED_: ctest never runs them by themselves).

namespace {

constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";

// A missing value and one of another type both give the fallback, since the type filter makes the
// read fail.
DWORD userDword(const wchar_t* key, const wchar_t* name, DWORD fallback) {
    DWORD value = 0;
    DWORD size = sizeof value;
    return RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size) == ERROR_SUCCESS ? value
                                                                                                               : fallback;
}

// The prefix's DPI for the processes started while it lives; the old value comes back after.
class SystemDpi {
public:
    // The old value is read in the initialiser, before the body overwrites it. A missing value
    // counts as 96, the unscaled DPI.
    explicit SystemDpi(DWORD dpi) : old_(userDword(kDesktopKey, L"LogPixels", 96)) { set(dpi); }
    ~SystemDpi() { set(old_); }

private:
    static void set(DWORD dpi) { RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels", REG_DWORD, &dpi, sizeof dpi); }
    DWORD old_;
};


}  // namespace

TEST(WindowsPlatform, ScreensInLogicalPixelsAt96And120And144Dpi) {
    for (const DWORD dpi : {96u, 120u, 144u}) {
        // Lives for one pass of the loop, so it spans the child's whole run and puts the setting
        // back before the next value is tried.
        SystemDpi system(dpi);
        // The DPI also travels in the environment, so the child knows what to expect without
        // deriving it from the screen it is checking.
        const ChildRun run = runOnWindowsPlatform(QStringLiteral("DISABLED_ScreensInLogicalPixels"),
                                                  {QStringLiteral("KESTO_TEST_DPI=%1").arg(dpi)});
        EXPECT_EQ(run.exitCode, 0) << dpi << "\n" << run.output.toStdString();
        // The exit code alone is not enough: googletest can also end with 0 when its filter
        // matches no test, for instance after a rename. The summary line proves that one test
        // really ran.
        EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << dpi;
    }
}

TEST(WindowsPlatformChild, DISABLED_ScreensInLogicalPixels) {
    ASSERT_TRUE(onWindowsPlatform());
    // 120 gives 1.25 and 144 gives 1.5. Without the variable the text converts to 0, and the next
    // check stops the test before anything is divided by the scale.
    const double scale = qEnvironmentVariable("KESTO_TEST_DPI").toInt() / 96.0;
    ASSERT_GT(scale, 0);

    plugins::ScreenRetrieverPlugin screens;
    const QList<plugins::ScreenRetrieverPlugin::Display> displays = screens.displays();
    ASSERT_FALSE(displays.isEmpty());
    const plugins::ScreenRetrieverPlugin::Display& first = displays.front();
    EXPECT_DOUBLE_EQ(first.scale, scale);
    // The monitor in the system's pixels: the program is aware of each monitor's DPI.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor));
    const int physicalWidth = monitor.rcMonitor.right - monitor.rcMonitor.left;
    const int physicalHeight = monitor.rcMonitor.bottom - monitor.rcMonitor.top;
    // One pixel of tolerance, because the division rarely comes out whole: 1366 / 1.25 is 1092.8.
    EXPECT_NEAR(first.geometry.width(), physicalWidth / scale, 1.0);
    EXPECT_NEAR(first.geometry.height(), physicalHeight / scale, 1.0);
    EXPECT_TRUE(first.geometry.contains(first.available));

    // A window keeps its logical size; the system's window has it times the scale.
    QWidget window;
    window.setWindowTitle(QStringLiteral("KESTO v2 screens"));
    window.resize(640, 360);
    window.show();
    // The native window has to be on screen before its size is worth reading; show() alone does
    // not guarantee that.
    ASSERT_TRUE(waitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    RECT client{};
    ASSERT_TRUE(GetClientRect(reinterpret_cast<HWND>(window.winId()), &client));
    EXPECT_EQ(window.size(), QSize(640, 360));
    // At 120 DPI the client area must be 800 by 450 pixels, at 144 DPI 960 by 540. GetClientRect
    // leaves out the frame and title bar, as QWidget::size() does.
    EXPECT_EQ(client.right - client.left, qRound(640 * scale));
    EXPECT_EQ(client.bottom - client.top, qRound(360 * scale));
}

namespace {

// The system's dialog windows (class "#32770") of this process that are shown.
std::vector<HWND> shownDialogs() {
    std::vector<HWND> found;
    // EnumWindows goes through the top-level windows of the whole desktop, hence the check of the
    // process. The callback cannot capture, so the vector's address travels in the LPARAM.
    EnumWindows(
        [](HWND w, LPARAM out) -> BOOL {
            DWORD process = 0;
            GetWindowThreadProcessId(w, &process);
            wchar_t name[16] = {};
            GetClassNameW(w, name, 16);
            if (process == GetCurrentProcessId() && IsWindowVisible(w) && std::wcscmp(name, L"#32770") == 0)
                reinterpret_cast<std::vector<HWND>*>(out)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// The first shown, enabled edit field inside the dialog: the file name.
HWND fileNameField(HWND dialog) {
    HWND field = nullptr;
    EnumChildWindows(
        dialog,
        [](HWND w, LPARAM out) -> BOOL {
            wchar_t name[16] = {};
            GetClassNameW(w, name, 16);
            // TRUE goes on with the search, FALSE below ends it at the first match.
            // EnumChildWindows also visits nested children, so the field is found however deep the
            // dialog puts it; without a match the result stays null.
            if (_wcsicmp(name, L"Edit") != 0 || !IsWindowVisible(w) || !IsWindowEnabled(w)) return TRUE;
            *reinterpret_cast<HWND*>(out) = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&field));
    return field;
}

// Picks through the pickers' chooser while `answer` works the system's dialog once it shows.
// A chooser that is not the system's (Qt's own dialog) never shows one: it is closed after a
// quarter of a minute and `sawDialog` stays false.
QStringList pickWithSystemDialog(const std::function<void(HWND)>& answer, bool& sawDialog) {
    Container c;
    const PickPathsFunction pick = c.read(pickPathsProvider);
    sawDialog = false;
    QDeadlineTimer deadline(15000);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const std::vector<HWND> dialogs = shownDialogs();
        // The flag is set before the answer and keeps later ticks from answering again while the
        // dialog is still closing.
        if (!dialogs.empty() && !sawDialog) {
            sawDialog = true;
            answer(dialogs.front());
        } else if (deadline.hasExpired()) {
            // Reached when no dialog appeared in time, or when one was answered but stayed open.
            // Both Qt's windows and the system's dialogs are told to close, again on each tick
            // until the chooser returns, so the test fails instead of hanging.
            for (QWidget* w : QApplication::topLevelWidgets()) w->close();
            for (HWND d : dialogs) PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
    });
    // Started before the chooser, because the await below returns only after the choice; from then
    // on the timer is the one way to reach the dialog.
    poll.start(50);
    return test::await(pick(nullptr));
}

}  // namespace

TEST(WindowsPlatform, ThePickersUseTheSystemsFileDialog) {
    const ChildRun run = runOnWindowsPlatform(QStringLiteral("DISABLED_ThePickersUseTheSystemsFileDialog"));
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test")));
}

TEST(WindowsPlatformChild, DISABLED_ThePickersUseTheSystemsFileDialog) {
    ASSERT_TRUE(onWindowsPlatform());
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("보고서 (1) & b.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();

    bool saw = false;
    // Cancelled: nothing chosen.
    EXPECT_EQ(pickWithSystemDialog([](HWND d) { PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }, saw),
              QStringList{});
    ASSERT_TRUE(saw);

    // The file's whole path typed into the name field and confirmed: that file.
    bool typed = false;
    const QStringList chosen = pickWithSystemDialog(
        [&](HWND d) {
            HWND field = fileNameField(d);
            // If there is no field or the text is refused, the dialog is cancelled rather than
            // confirmed, so the chooser still returns and the check of `typed` names the cause.
            // The button press is posted, not sent, so this callback finishes before the dialog
            // acts on it.
            typed = field && SetWindowTextW(field, QDir::toNativeSeparators(path).toStdWString().c_str());
            PostMessageW(d, WM_COMMAND, MAKEWPARAM(typed ? IDOK : IDCANCEL, BN_CLICKED), 0);
        },
        saw);
    ASSERT_TRUE(saw);
    ASSERT_TRUE(typed);
    ASSERT_EQ(chosen.size(), 1);
    // Canonical paths are compared because the dialog may spell the same file differently, for
    // example through a resolved link.
    EXPECT_EQ(QFileInfo(chosen.front()).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
}

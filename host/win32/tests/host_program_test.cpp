// Starts the real kesto_v2.exe from an installation folder of its own and watches it from
// outside: single instance, arguments, placement, exit codes and the executable's resources.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>

#include "command_line.h"
#include "test_support.h"

using namespace kesto;
using namespace kesto::test;

namespace {

// One started program: its process handle, null when the start failed and closed by TearDown, and
// the path of the trace file it was given.
struct Process {
    HANDLE handle = nullptr;
    std::wstring log;
};

// Each test gets a temporary folder with its own copy of the executable and its data. The main
// window is looked up across the desktop by class name and title, so a test must end one first
// instance before it starts the next.
class HostProgram : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = makeTempFolder();
        const std::wstring data = folder_ + L"\\data";
        std::filesystem::create_directories(data + L"\\assets");
        // The file is left empty; the tests below still get their frames with it.
        writeFile(data + L"\\icudtl.dat", "");
        // The tests' small application library (the real one has tests of its own).
        ASSERT_TRUE(CopyFileW((executableFolder() + L"\\host-test-data\\app.so").c_str(), (data + L"\\app.so").c_str(), FALSE));
        exe_ = folder_ + L"\\kesto_v2.exe";
        ASSERT_TRUE(CopyFileW((executableFolder() + L"\\kesto_v2.exe").c_str(), exe_.c_str(), FALSE));
        // The setting lives outside the temporary folder, so removing the folder does not undo it.
        // It is set before each test and again in TearDown, because the placement test changes it.
        setUserDword(kDesktopKey, L"LogPixels", 96);
    }

    void TearDown() override {
        for (Process& p : processes_) {
            // A process still runs here when an assertion left the test early. It has to be gone
            // before removeFolder, as Windows does not delete the file of a running executable.
            if (WaitForSingleObject(p.handle, 0) == WAIT_TIMEOUT) {
                TerminateProcess(p.handle, 99);
                WaitForSingleObject(p.handle, 5000);
            }
            CloseHandle(p.handle);
        }
        if (foreground_) DestroyWindow(foreground_);
        setUserDword(kDesktopKey, L"LogPixels", 96);
        removeFolder(folder_);
    }

    // Starts the program with its own trace file.
    Process& start(const std::vector<std::wstring>& arguments) {
        // Only a space makes an argument quoted. Quotes inside an argument are not escaped and an
        // empty argument would vanish, so tests pass neither.
        std::wstring commandLine = L"\"" + exe_ + L"\"";
        for (const auto& a : arguments) commandLine += a.find(L' ') == std::wstring::npos ? L" " + a : L" \"" + a + L"\"";
        Process p;
        p.log = folder_ + L"\\run" + std::to_wstring(processes_.size()) + L".log";
        // The child copies the environment when it is created, so the variable is set just around
        // CreateProcessW. That gives two programs of one test separate traces, run0.log and
        // run1.log.
        SetEnvironmentVariableW(L"KESTO_HOST_TEST_LOG", p.log.c_str());
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        // CreateProcessW may write into the command line, hence the mutable buffer of a local
        // string.
        const BOOL ok = CreateProcessW(exe_.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                       folder_.c_str(), &si, &pi);
        SetEnvironmentVariableW(L"KESTO_HOST_TEST_LOG", nullptr);
        EXPECT_TRUE(ok) << GetLastError();
        if (ok) {
            CloseHandle(pi.hThread);
            p.handle = pi.hProcess;
        }
        processes_.push_back(p);
        return processes_.back();
    }

    // The exit code, or none while it still runs.
    static std::optional<DWORD> exitCode(const Process& p, int timeoutMs = 10000) {
        bool ended = false;
        // Each check waits zero milliseconds, so the predicate polls and pumpUntil alone decides
        // how long this takes.
        pumpUntil([&] { return ended = WaitForSingleObject(p.handle, 0) == WAIT_OBJECT_0; }, timeoutMs);
        // Asking for the code of a running process would yield STILL_ACTIVE, which looks like an
        // ordinary number; the wait result tells the two apart.
        if (!ended) return std::nullopt;
        DWORD code = 0;
        GetExitCodeProcess(p.handle, &code);
        return code;
    }

    static HWND mainWindow() { return FindWindowW(hostClassName().c_str(), L"KESTO v2"); }

    static HWND waitForMainWindow(bool visible) {
        HWND w = nullptr;
        // The result is the last lookup. Null therefore means that no window was found, while a
        // window that stayed hidden until the timeout is still returned.
        pumpUntil([&] { return (w = mainWindow()) && (!visible || IsWindowVisible(w)); }, 10000);
        return w;
    }

    // Rereads the whole trace on each poll and wants an exact line, so "frame" does not match a
    // longer line that contains it. A timeout of 0 is for lines that must already be there.
    static bool logHas(const Process& p, const std::string& line, int timeoutMs = 10000) {
        return pumpUntil([&] {
            const auto lines = readLines(p.log);
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        }, timeoutMs);
    }

    static int hostWindowCount() {
        int count = 0;
        // EnumWindows takes a plain function pointer, so the lambda captures nothing and gets the
        // counter through the LPARAM. Hidden top-level windows are counted too.
        EnumWindows([](HWND w, LPARAM counter) -> BOOL {
            wchar_t name[128];
            if (GetClassNameW(w, name, 128) && hostClassName() == name) ++*reinterpret_cast<int*>(counter);
            return TRUE;
        }, reinterpret_cast<LPARAM>(&count));
        return count;
    }

    // Posts the close instead of sending it, so the test does not block inside the other process,
    // then waits for the exit. Without that wait the next start could still find this instance.
    void closeMainWindow(const Process& p) {
        PostMessageW(mainWindow(), WM_CLOSE, 0, 0);
        EXPECT_EQ(exitCode(p), 0u);
    }

    std::wstring folder_;
    std::wstring exe_;
    std::deque<Process> processes_;  // references stay valid as it grows
    HWND foreground_ = nullptr;
};

TEST_F(HostProgram, SecondInstanceExitsZeroAndBringsTheFirstForward) {
    // The first window minimised by the user is restored; hidden (started minimised) it is shown.
    for (bool startHidden : {false, true}) {
        SCOPED_TRACE(startHidden ? "hidden first window" : "minimised first window");
        const Process& first = start(startHidden ? std::vector<std::wstring>{L"--minimized"} : std::vector<std::wstring>{});
        HWND w = waitForMainWindow(!startHidden);
        ASSERT_NE(w, nullptr);
        // A hidden window proves little before the first frame, since that is when a normal start
        // shows it. The "frame" line marks that this moment has passed.
        if (startHidden) {
            ASSERT_TRUE(logHas(first, "frame"));
            ASSERT_FALSE(IsWindowVisible(w));
        } else {
            ShowWindow(w, SW_MINIMIZE);
            ASSERT_TRUE(pumpUntil([&] { return IsIconic(w) != 0; }));
        }
        // A window of the test's own takes the foreground first; otherwise the first instance
        // might already have it and the check below would prove nothing. Both rounds share it.
        if (!foreground_) foreground_ = makeForegroundWindow();
        SetForegroundWindow(foreground_);
        ASSERT_TRUE(pumpUntil([&] { return GetForegroundWindow() == foreground_; }));

        const Process& second = start({L"--open", L"room-1"});
        EXPECT_EQ(exitCode(second), 0u);
        // The whole trace is compared, so a window, engine or argument line from the second start
        // would fail the test.
        EXPECT_EQ(readLines(second.log), (std::vector<std::string>{"second-instance activate 1 found 1", "exit 0"}));
        // The first instance changes its window in its own time, so the three conditions are
        // polled together.
        EXPECT_TRUE(pumpUntil([&] { return IsWindowVisible(w) && !IsIconic(w) && GetForegroundWindow() == w; }));
        EXPECT_EQ(hostWindowCount(), 1);  // none of its own
        // A zero wait that times out means the first instance still runs.
        EXPECT_EQ(WaitForSingleObject(first.handle, 0), DWORD(WAIT_TIMEOUT));
        closeMainWindow(first);
    }
}

// A second start looks for the text anywhere in its command line, which is looser than the
// whole-argument match a first start uses for its own window.
TEST_F(HostProgram, SecondInstanceWithMinimizedLeavesTheFirstAlone) {
    const Process& first = start({});
    HWND w = waitForMainWindow(true);
    ASSERT_NE(w, nullptr);
    foreground_ = makeForegroundWindow();
    const std::vector<std::wstring> secondArguments[] = {
        {L"--minimized"},
        {L"--start--minimized-x"},       // the raw text is searched
        {L"a", L"b", L"--minimized"},
        {L"\xD800--minimized"},          // beside text that does not convert
    };
    for (const auto& arguments : secondArguments) {
        // The label is empty for the last case, because its lone surrogate makes the conversion
        // return nothing.
        SCOPED_TRACE(host::utf8FromUtf16(arguments.back().c_str()));
        // Minimised anew for each case, so that a wrong activation shows as a restored window.
        ShowWindow(w, SW_MINIMIZE);
        ASSERT_TRUE(pumpUntil([&] { return IsIconic(w) != 0; }));
        SetForegroundWindow(foreground_);
        ASSERT_TRUE(pumpUntil([&] { return GetForegroundWindow() == foreground_; }));

        const Process& second = start(arguments);
        EXPECT_EQ(exitCode(second), 0u);
        EXPECT_EQ(readLines(second.log), (std::vector<std::string>{"second-instance activate 0 found 0", "exit 0"}));
        // Something that must not happen cannot be polled for, so a late activation gets 200 ms to
        // appear before the checks.
        pumpFor(200);
        EXPECT_TRUE(IsIconic(w));
        EXPECT_EQ(GetForegroundWindow(), foreground_);
    }
    closeMainWindow(first);
}

// A first start compares whole arguments, with case, at any position: "--minimized" between "a"
// and "b" counts, "--minimized=1" does not.
TEST_F(HostProgram, MinimizedOnlyForTheExactArgument) {
    struct Case {
        std::vector<std::wstring> arguments;
        bool minimized;
    };
    const Case cases[] = {
        {{L"--minimized"}, true},
        {{L"a", L"--minimized", L"b"}, true},
        {{L"--minimized=1"}, false},
        {{L"--Minimized"}, false},
        {{L"x--minimized"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(host::utf8FromUtf16(c.arguments.front().c_str()));
        const Process& p = start(c.arguments);
        ASSERT_TRUE(logHas(p, c.minimized ? "minimized 1" : "minimized 0"));
        ASSERT_TRUE(logHas(p, "frame"));
        pumpFor(100);
        HWND w = mainWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(IsWindowVisible(w) != 0, !c.minimized);
        const auto lines = readLines(p.log);
        // Visibility alone would not reveal a second show, so the trace lines are counted: one for
        // a normal start, none for a minimised one.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "show"), c.minimized ? 0 : 1);
        closeMainWindow(p);
    }
}

TEST_F(HostProgram, ArgumentsReachTheApplicationAsUtf8WithoutTheProgramPath) {
    const Process& p = start({L"a", L"\uC548\uB155", L"\xD800", L"with space", L"--minimized"});
    // Five arguments must give five entries: the lone surrogate turns into an empty string but
    // keeps its place. The Korean text appears as raw UTF-8 bytes, because quotedList escapes only
    // quotes, backslashes and control characters.
    EXPECT_TRUE(logHas(p, "arguments [\"a\",\"\xEC\x95\x88\xEB\x85\x95\",\"\",\"with space\",\"--minimized\"]"))
        << testing::PrintToString(readLines(p.log));
    ASSERT_TRUE(logHas(p, "frame"));
    closeMainWindow(p);
}

// Position and size are given for 96 dpi and scaled by dpi / 96. At 144 the origin 10 becomes 15
// and 1280 becomes 1920; at 120 the origin is 12.5, expected as 12.
TEST_F(HostProgram, WindowIsPlacedByTheMonitorDpi) {
    struct Case {
        DWORD dpi;
        int x, y, width, height;
    };
    const Case cases[] = {
        {96, 10, 10, 1280, 720},
        {144, 15, 15, 1920, 1080},  // 150 %
        {120, 12, 12, 1600, 900},   // 125 %
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        // Written before the start, so that the new process finds it.
        setUserDword(kDesktopKey, L"LogPixels", c.dpi);
        const Process& p = start({});
        const std::string requested = "window " + std::to_string(c.x) + " " + std::to_string(c.y) + " " +
                                      std::to_string(c.width) + " " + std::to_string(c.height) + " dpi " +
                                      std::to_string(c.dpi);
        EXPECT_TRUE(logHas(p, requested)) << testing::PrintToString(readLines(p.log));
        HWND w = waitForMainWindow(true);
        ASSERT_NE(w, nullptr);
        // Wine's headless screen is 1024x768 and clamps the size; the origin stays as asked.
        RECT r{};
        GetWindowRect(w, &r);
        EXPECT_EQ(r.left, c.x);
        EXPECT_EQ(r.top, c.y);
        EXPECT_LE(r.right - r.left, c.width);
        closeMainWindow(p);
    }
}

TEST_F(HostProgram, ExitCodeOneWhenTheEngineCannotMakeItsView) {
    ASSERT_TRUE(DeleteFileW((folder_ + L"\\data\\app.so").c_str()));
    const Process& p = start({});
    EXPECT_EQ(exitCode(p), 1u);
    // The process has ended, so its trace is complete and a timeout of 0 is enough.
    EXPECT_TRUE(logHas(p, "engine missing data\\app.so", 0));
    EXPECT_TRUE(logHas(p, "exit 1", 0));
    EXPECT_EQ(mainWindow(), nullptr);
}

// Here the library file exists but cannot be loaded, so the start fails at a later step than with
// a missing file and leaves a different trace line.
TEST_F(HostProgram, ExitCodeOneWhenTheApplicationLibraryDoesNotLoad) {
    writeFile(folder_ + L"\\data\\app.so", "not a library");
    const Process& p = start({});
    EXPECT_EQ(exitCode(p), 1u);
    EXPECT_TRUE(logHas(p, "engine not started", 0));
    EXPECT_EQ(mainWindow(), nullptr);
}

TEST_F(HostProgram, ClosingTheWindowEndsTheProgramAndFreesTheInstance) {
    const Process& first = start({});
    ASSERT_NE(waitForMainWindow(true), nullptr);
    closeMainWindow(first);
    const auto lines = readLines(first.log);
    // Guards the index below: size() is unsigned, so size() - 2 on a shorter trace would wrap
    // round.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "class unregistered");
    EXPECT_EQ(lines.back(), "exit 0");

    // The next start is a first instance again.
    const Process& again = start({});
    // Had the first run left its instance mark behind, this start would exit as a second instance,
    // without a window or a frame.
    EXPECT_NE(waitForMainWindow(true), nullptr);
    EXPECT_TRUE(logHas(again, "frame"));
    closeMainWindow(again);
}

TEST_F(HostProgram, TheRealApplicationRunsAndASecondStartHandsOverToIt) {
    const char* server = std::getenv("KESTO_DEV_SERVER_URL");
    ASSERT_TRUE(server && *server) << "KESTO_DEV_SERVER_URL names the dev server (scripts/test-windows starts one)";
    // FALSE lets the copy overwrite the small library that SetUp put there.
    ASSERT_TRUE(CopyFileW((executableFolder() + L"\\data\\app.so").c_str(), (folder_ + L"\\data\\app.so").c_str(), FALSE));
    const std::wstring config = folder_ + L"\\config";
    std::filesystem::create_directories(config);
    // The address goes into the JSON unescaped, so it must hold no quote or backslash.
    writeFile(config + L"\\preferences.json", std::string("{\"serverUrl\":\"") + server + "\"}");
    SetEnvironmentVariableW(L"KESTO_CONFIG_DIR", config.c_str());
    const Process& first = start({});
    SetEnvironmentVariableW(L"KESTO_CONFIG_DIR", nullptr);
    HWND w = waitForMainWindow(true);
    ASSERT_NE(w, nullptr) << testing::PrintToString(readLines(first.log));
    EXPECT_TRUE(logHas(first, "frame", 60000));
    // The plugin line has to precede the first frame, so it is not waited for.
    EXPECT_TRUE(logHas(first, "plugin window_manager", 0));

    foreground_ = makeForegroundWindow();
    SetForegroundWindow(foreground_);
    ASSERT_TRUE(pumpUntil([&] { return GetForegroundWindow() == foreground_; }));
    const Process& second = start({});
    EXPECT_EQ(exitCode(second), 0u);
    EXPECT_EQ(readLines(second.log), (std::vector<std::string>{"second-instance activate 1 found 1", "exit 0"}));
    EXPECT_TRUE(pumpUntil([&] { return GetForegroundWindow() == w; }));
    closeMainWindow(first);
}

// Returns a visible marker for a missing string, so the comparison fails with readable text. The
// value found points into the block and is copied on return.
std::wstring versionString(const std::vector<BYTE>& block, const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || !value) return L"<none>";
    return value;
}

TEST_F(HostProgram, ExecutableCarriesItsIconManifestAndVersion) {
    // Mapped for its resources only; none of the program's code runs.
    HMODULE image = LoadLibraryExW(exe_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(image, nullptr);

#pragma pack(push, 2)
    // An entry takes 14 bytes in the resource. With default alignment the struct would grow to 16
    // and the second entry would be read two bytes too far on.
    struct GroupEntry {
        BYTE width, height, colours, reserved;
        WORD planes, bitCount;
        DWORD bytes;
        WORD id;
    };
#pragma pack(pop)
    HRSRC group = FindResourceW(image, MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    const auto* dir = static_cast<const WORD*>(LockResource(LoadResource(image, group)));
    ASSERT_EQ(dir[2], 4);  // idCount
    // The header is three WORDs, so the entries begin at byte 6.
    const auto* entries = reinterpret_cast<const GroupEntry*>(dir + 3);
    const int sizes[] = {16, 32, 48, 256};
    for (int i = 0; i < 4; ++i) {
        // The width is a single byte, in which 256 is stored as 0.
        EXPECT_EQ(entries[i].width == 0 ? 256 : entries[i].width, sizes[i]);
        EXPECT_EQ(entries[i].bitCount, 32);
    }

    HRSRC manifest = FindResourceW(image, MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_NE(manifest, nullptr);
    const std::string text(static_cast<const char*>(LockResource(LoadResource(image, manifest))),
                           SizeofResource(image, manifest));
    for (const char* part : {"level=\"asInvoker\"", ">PerMonitorV2<", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        EXPECT_NE(text.find(part), std::string::npos) << part;

    // A GUI program: no console window of its own.
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(reinterpret_cast<ULONG_PTR>(image) & ~ULONG_PTR(3));
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const BYTE*>(dos) + dos->e_lfanew);
    EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
    FreeLibrary(image);

    DWORD ignored = 0;
    // The size is 0 when there is no version resource, which the next check catches before the
    // block is read.
    std::vector<BYTE> block(GetFileVersionInfoSizeW(exe_.c_str(), &ignored));
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(GetFileVersionInfoW(exe_.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Each DWORD holds two 16-bit parts, the higher one first: 0x00020000 is 2.0 and 0x00000001 is
    // 0.1, together 2.0.0.1. The strings below write the same version as 2.0.0+1.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00020000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00020000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
    const std::pair<const wchar_t*, const wchar_t*> strings[] = {
        {L"FileVersion", L"2.0.0+1"},      {L"ProductVersion", L"2.0.0+1"},    {L"CompanyName", L"KESTO v2"},
        {L"ProductName", L"KESTO v2"},     {L"FileDescription", L"KESTO v2"}, {L"InternalName", L"kesto_v2"},
        {L"OriginalFilename", L"kesto_v2.exe"},
    };
    for (const auto& [name, value] : strings) EXPECT_EQ(versionString(block, name), value) << host::utf8FromUtf16(name);
}

}  // namespace

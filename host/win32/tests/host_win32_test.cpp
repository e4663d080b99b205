// The host's pieces inside one process: text conversion, the window classes, the engine view.

#include <gtest/gtest.h>

#include <QWidget>
#include <filesystem>

#include "app_window.h"
#include "engine/engine.h"
#include "command_line.h"
#include "engine/host_names.h"
#include "host_rules.h"
#include "test_support.h"
#include "toolkit/native_plugins.h"
#include "win32_window.h"

using namespace kesto;
using namespace kesto::host;
using namespace kesto::test;

namespace {

// Invalid UTF-16 empties the whole result; no replacement character is put in and no valid part is
// kept. A null pointer gives the same empty text.
TEST(Utf8FromUtf16, ConvertsValidTextAndEmptiesInvalidText) {
    struct Case {
        const wchar_t* in;
        std::string out;
    };
    // Some literals are split before a "b", which would otherwise be read as one more digit of the
    // hex escape.
    const Case cases[] = {
        {nullptr, ""},
        {L"", ""},
        {L"--minimized", "--minimized"},
        {L"\uC548\uB155", "\xEC\x95\x88\xEB\x85\x95"},                 // Korean
        {L"a\U0001F600b", "a\xF0\x9F\x98\x80" "b"},                   // a surrogate pair
        {L"a\xD800" L"b", ""},                                        // unpaired high surrogate
        {L"\xDC00", ""},                                              // unpaired low surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(utf8FromUtf16(c.in), c.out) << testing::PrintToString(c.out);
}

TEST(Utf8FromUtf16, CutsInputAtTheArgumentLimit) {
    // 100 units over the limit: a result of exactly the limit shows that long text is cut, not
    // refused.
    const std::wstring longText(kMaxArgumentUnits + 100, L'x');
    EXPECT_EQ(utf8FromUtf16(longText.c_str()), std::string(kMaxArgumentUnits, 'x'));
    // A pair split by the cut leaves an unpaired surrogate: the whole text is refused.
    std::wstring split(kMaxArgumentUnits - 1, L'x');
    // The emoji takes two UTF-16 units. The first lands on the last position allowed, the second
    // just past it.
    split += L"\U0001F600";
    EXPECT_EQ(utf8FromUtf16(split.c_str()), "");
}

// Covers splitting and conversion together. A quoted empty argument survives as an empty entry, a
// backslash before a quote makes the quote literal, and backslashes with no quote after them stay
// as they are, so both remain after the "c".
TEST(CommandLineArguments, SplitsByTheShellRulesAndDropsTheProgram) {
    struct Case {
        const wchar_t* commandLine;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {L"kesto_v2.exe", {}},
        {L"\"C:\\Program Files\\KESTO v2\\kesto_v2.exe\" --minimized", {"--minimized"}},
        {L"kesto_v2.exe a \"b c\" \"\" d", {"a", "b c", "", "d"}},
        {L"kesto_v2.exe a\\\"b c\\\\", {"a\"b", "c\\\\"}},
        {L"kesto_v2.exe one \xD800 three", {"one", "", "three"}},  // invalid text keeps its place
        {L"kesto_v2.exe \uC548\uB155", {"\xEC\x95\x88\xEB\x85\x95"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(argumentsFromCommandLine(c.commandLine), c.arguments) << utf8FromUtf16(c.commandLine);
}

// Runs on the command line this test program was really started with, so its own name would turn
// up if the first item were kept.
TEST(CommandLineArguments, TheProcessListNeverHoldsTheProgramPath) {
    for (const std::string& a : commandLineArguments()) EXPECT_EQ(a.find("host_win32_test"), std::string::npos) << a;
}

// True means that the second start brings the first window forward. The search respects case, so
// "--Minimized" does not hold it back.
TEST(SecondInstanceRule, SearchesTheRawUtf16Text) {
    EXPECT_TRUE(secondInstanceActivatesFirst(std::wstring_view(L"")));
    EXPECT_TRUE(secondInstanceActivatesFirst(std::wstring_view(L"--Minimized")));
    EXPECT_FALSE(secondInstanceActivatesFirst(std::wstring_view(L"x --start--minimized-now")));
    // No conversion stands in the way: an unpaired surrogate beside it changes nothing.
    EXPECT_FALSE(secondInstanceActivatesFirst(std::wstring_view(L"\xD800 --minimized")));
}

// Asks for the class as registered by this module. GetClassInfoExW needs cbSize filled in
// beforehand.
bool classRegistered() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    return GetClassInfoExW(GetModuleHandleW(nullptr), hostClassName().c_str(), &wc) != 0;
}

RECT windowRect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Records what the property looked like once WM_DESTROY was handled.
class ProbeWindow : public Win32Window {
public:
    // Starts at -1 so that "never recorded" differs from null, which means the property was gone.
    HANDLE propertyAfterDestroy = reinterpret_cast<HANDLE>(-1);

protected:
    LRESULT handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override {
        // The base class goes first, as its cleanup is what is being observed. The window still
        // exists during WM_DESTROY, so its properties can be read afterwards.
        const LRESULT result = Win32Window::handleMessage(window, message, wparam, lparam);
        if (message == WM_DESTROY) propertyAfterDestroy = GetPropW(window, L"KestoTitleBar");
        return result;
    }
};

// The theme value and a pending WM_QUIT both outlive a single test: one is in the registry, the
// other in the thread's queue. Both are cleared so that no test sees the leftovers of another.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { deleteUserValue(kPersonalizeKey, L"AppsUseLightTheme"); }
    void TearDown() override {
        deleteUserValue(kPersonalizeKey, L"AppsUseLightTheme");
        MSG m;
        while (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
    // Takes a pending WM_QUIT off the queue, so a second call reports false unless another was
    // posted.
    static bool quitPosted(WPARAM* code) {
        MSG m;
        if (!PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return false;
        *code = m.wParam;
        return true;
    }

    ScopedTestLog log_;
};

// The class lifetime follows the C++ objects, not the window handles: destroying b's window keeps
// the class, and deleting b, the last object, removes it.
TEST_F(WindowTest, ClassIsRegisteredWhileAnyWindowObjectLives) {
    {
        auto a = std::make_unique<Win32Window>();
        auto b = std::make_unique<Win32Window>();
        ASSERT_TRUE(a->create(L"a", {10, 10}, {300, 200}));
        ASSERT_TRUE(b->create(L"b", {20, 20}, {300, 200}));
        EXPECT_TRUE(classRegistered());
        a.reset();
        EXPECT_TRUE(classRegistered());
        b->destroyWindow();  // the object still lives
        EXPECT_TRUE(classRegistered());
        b.reset();
        EXPECT_FALSE(classRegistered());
    }
    // Registered again by the next window.
    Win32Window c;
    ASSERT_TRUE(c.create(L"c", {10, 10}, {300, 200}));
    EXPECT_TRUE(classRegistered());
    EXPECT_FALSE(IsWindowVisible(c.handle()));  // created hidden
}

TEST_F(WindowTest, ChildFillsTheClientAreaAndTakesTheFocus) {
    Win32Window window;
    ASSERT_TRUE(window.create(L"child", {10, 10}, {400, 300}));
    window.show();
    // The child starts under the message-only parent at 10 by 10, so both its later parent and its
    // later size can only come from attachChild.
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(child, nullptr);
    window.attachChild(child);
    EXPECT_EQ(GetParent(child), window.handle());
    // Reads both rectangles afresh on each call, so it can be used again after the resize.
    auto fills = [&] {
        RECT c{}, client = window.clientRect();
        GetClientRect(child, &c);
        return c.right == client.right && c.bottom == client.bottom;
    };
    EXPECT_TRUE(fills());
    EXPECT_EQ(GetFocus(), child);

    // SetWindowPos delivers WM_SIZE before it returns, so the child can be checked without pumping
    // messages.
    SetWindowPos(window.handle(), nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(fills());
    RECT c{};
    GetClientRect(child, &c);
    // 400 was the full outer width at creation; a wider child really grew with the window.
    EXPECT_GT(c.right, 400);

    // The focus is moved away first, or the check after WM_ACTIVATE would pass without anything
    // being done.
    SetFocus(window.handle());
    ASSERT_NE(GetFocus(), child);
    SendMessageW(window.handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(GetFocus(), child);
}

// The window that gets the message starts behind the other one, so being activated or raised by it
// would be noticed.
TEST_F(WindowTest, DpiChangeTakesTheSuggestedRectangleWithoutActivatingOrRestacking) {
    Win32Window moved, other;
    ASSERT_TRUE(moved.create(L"moved", {10, 10}, {400, 300}));
    ASSERT_TRUE(other.create(L"other", {30, 30}, {400, 300}));
    moved.show();
    other.show();
    SetForegroundWindow(other.handle());
    ASSERT_TRUE(pumpUntil([&] { return GetForegroundWindow() == other.handle(); }));
    ASSERT_TRUE(isAbove(other.handle(), moved.handle()));

    // 600 by 450 is the original 400 by 300 at 144 dpi, that is times 1.5.
    RECT suggested{100, 80, 700, 530};
    // Sent, not posted, because the message carries a pointer to a local rectangle.
    EXPECT_EQ(SendMessageW(moved.handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested)), 0);
    EXPECT_TRUE(sameRect(windowRect(moved.handle()), suggested));
    EXPECT_EQ(GetForegroundWindow(), other.handle());
    EXPECT_TRUE(isAbove(other.handle(), moved.handle()));
}

// Property 1 means light and 2 means dark. With no property or another value the registry decides,
// where 0 is dark and 1 is light. If that cannot be read either, the result is empty.
TEST_F(WindowTest, TitleBarFollowsThePropertyThenTheUserTheme) {
    Win32Window window;
    ASSERT_TRUE(window.create(L"theme", {10, 10}, {300, 200}));
    HWND w = window.handle();
    // The text case stores the string "0", which must not pass for the number 0 and so for dark.
    enum class Reg { absent, light, dark, text };
    struct Case {
        std::optional<int> property;
        Reg reg;
        std::optional<bool> dark;
    };
    const Case cases[] = {
        {std::nullopt, Reg::light, false},
        {std::nullopt, Reg::dark, true},
        {2, Reg::light, true},     // the application's choice beats the user's theme
        {1, Reg::dark, false},
        {0, Reg::dark, true},      // 0: Windows decides
        {7, Reg::light, false},    // unknown values: Windows decides
        {2, Reg::absent, true},    // the property needs no registry
        {std::nullopt, Reg::absent, std::nullopt},  // unreadable: the title bar stays as it is
        {std::nullopt, Reg::text, std::nullopt},    // not a DWORD: unreadable
    };
    for (const auto& c : cases) {
        // Each case starts without a registry value, so the absent case does not inherit the one
        // before.
        deleteUserValue(kPersonalizeKey, L"AppsUseLightTheme");
        if (c.reg == Reg::light) setUserDword(kPersonalizeKey, L"AppsUseLightTheme", 1);
        if (c.reg == Reg::dark) setUserDword(kPersonalizeKey, L"AppsUseLightTheme", 0);
        if (c.reg == Reg::text) setUserString(kPersonalizeKey, L"AppsUseLightTheme", L"0");
        // The property holds a small number in place of a handle, not a pointer. A stored 0 reads
        // back as null, just like a missing property, and both leave the choice to the registry.
        if (c.property) SetPropW(w, L"KestoTitleBar", reinterpret_cast<HANDLE>(static_cast<INT_PTR>(*c.property)));
        else RemovePropW(w, L"KestoTitleBar");
        EXPECT_EQ(Win32Window::applyTitleBarTheme(w), c.dark)
            << "property " << c.property.value_or(-1) << " registry " << int(c.reg);
    }
}

TEST_F(WindowTest, ColorizationChangeAppliesTheTitleBarAgain) {
    setUserDword(kPersonalizeKey, L"AppsUseLightTheme", 1);  // Windows in light mode
    Win32Window window;
    ASSERT_TRUE(window.create(L"theme", {10, 10}, {300, 200}));
    // Creating the window already applies the theme once, which gives the starting line of this
    // trace.
    EXPECT_EQ(log_.lines().back(), "title-bar light");

    SetPropW(window.handle(), L"KestoTitleBar", reinterpret_cast<HANDLE>(2));
    EXPECT_EQ(log_.lines().back(), "title-bar light");  // nothing happens before the message
    // SendMessageW returns after the message was handled, so the new line is there at once.
    SendMessageW(window.handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    EXPECT_EQ(log_.lines().back(), "title-bar dark");

    RemovePropW(window.handle(), L"KestoTitleBar");
    SendMessageW(window.handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    EXPECT_EQ(log_.lines().back(), "title-bar light");
}

// The property is removed in both rounds; WM_QUIT is posted only when quitOnClose is set.
TEST_F(WindowTest, DestroyRemovesThePropertyAndQuitsOnlyWithQuitOnClose) {
    for (bool quitOnClose : {true, false}) {
        ProbeWindow window;
        ASSERT_TRUE(window.create(L"destroy", {10, 10}, {300, 200}));
        SetPropW(window.handle(), L"KestoTitleBar", reinterpret_cast<HANDLE>(2));
        window.setQuitOnClose(quitOnClose);
        SendMessageW(window.handle(), WM_CLOSE, 0, 0);  // the default handling destroys it
        EXPECT_EQ(window.handle(), nullptr);
        EXPECT_EQ(window.propertyAfterDestroy, nullptr);
        // Starts at 99, so a 0 afterwards must come from the quit message.
        WPARAM code = 99;
        EXPECT_EQ(quitPosted(&code), quitOnClose);
        if (quitOnClose) {
            EXPECT_EQ(code, 0u);
        }
        // The handle is already null here, and the call must accept that.
        window.destroyWindow();  // nothing left to destroy
    }
}

// Adds the test library to WindowTest and keeps its cleanup of the theme value and the quit
// message.
class AppWindowTest : public WindowTest {
protected:
    // The tests' application library and the engine's files, laid out by the build beside
    // this program.
    static toolkit::Project project() { return toolkit::Project::fromDataFolder(L"host-test-data", {"--flag"}); }
    static bool visible(const AppWindow& w) { return IsWindowVisible(w.handle()) != 0; }
};

TEST_F(AppWindowTest, RegistersTheEightPluginsInOrderAndHoldsTheView) {
    AppWindow window(project());
    ASSERT_TRUE(window.create(L"KESTO v2", {10, 10}, {400, 300}));
    ASSERT_NE(window.controller(), nullptr);
    // The whole list is compared in order, so adding, removing or moving a plugin means changing
    // it here too.
    EXPECT_EQ(window.controller()->engine()->registeredPlugins(),
              (std::vector<std::string>{"file_drop", "file_selector", "secure_storage", "screen_retriever", "share",
                                        "tray_icon", "url_launcher", "window_manager"}));
    HWND view = window.controller()->view()->nativeWindow();
    EXPECT_EQ(GetParent(view), window.handle());
    RECT v{}, client = window.clientRect();
    GetClientRect(view, &v);
    // The view must already fill the client area after create, before any resize.
    EXPECT_TRUE(sameRect(v, client));
}

// The first frame is what shows the window. With setMinimized the frame is still drawn, but the
// window stays hidden and no "show" line is written.
TEST_F(AppWindowTest, ShownOnceAtTheFirstFrameUnlessMinimized) {
    for (bool minimized : {false, true}) {
        log_.clear();
        AppWindow window(project());
        window.setMinimized(minimized);
        ASSERT_TRUE(window.create(L"KESTO v2", {10, 10}, {400, 300}));
        EXPECT_FALSE(visible(window));  // nothing before the first frame
        toolkit::Engine* engine = window.controller()->engine();
        ASSERT_TRUE(pumpUntil([&] { return engine->framesDrawn() >= 1; }));
        EXPECT_EQ(visible(window), !minimized);

        // Later frames leave the window to the application.
        ShowWindow(window.handle(), SW_HIDE);
        // The window was hidden by hand, so a host that showed it on every frame would bring it
        // back with the second one.
        window.controller()->forceRedraw();
        ASSERT_TRUE(pumpUntil([&] { return engine->framesDrawn() >= 2; }));
        EXPECT_FALSE(visible(window));
        EXPECT_EQ(log_.count("show"), minimized ? 0 : 1) << "minimized " << minimized;
    }
}

TEST_F(AppWindowTest, TopLevelMessagesReachTheEngineFirst) {
    AppWindow window(project());
    ASSERT_TRUE(window.create(L"KESTO v2", {10, 10}, {400, 300}));
    std::vector<UINT> seen;
    // Numbers from WM_APP upwards are left to applications, so no system message is answered by
    // mistake.
    constexpr UINT kAnswered = WM_APP + 7;
    window.controller()->engine()->registrarForPlugin("window_manager")->addTopLevelMessageHook(
        [&seen](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            // Every message is noted before the choice: a value ends the handling and becomes the
            // result of SendMessageW, nullopt passes the message on to the window.
            seen.push_back(message);
            if (message == kAnswered) return 42;
            return std::nullopt;
        });
    EXPECT_EQ(SendMessageW(window.handle(), kAnswered, 0, 0), 42);

    // Unanswered messages go on to the window: the view still follows a resize.
    SetWindowPos(window.handle(), nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
    // WM_SIZE went through the hook, and the view has its new size as well, so noting a message
    // does not consume it.
    EXPECT_NE(std::find(seen.begin(), seen.end(), UINT(WM_SIZE)), seen.end());
    RECT v{}, client = window.clientRect();
    GetClientRect(window.controller()->view()->nativeWindow(), &v);
    EXPECT_TRUE(sameRect(v, client));

    // Starts from 0, so the 1 below belongs to this one message.
    EXPECT_EQ(window.controller()->engine()->systemFontReloads(), 0);
    SendMessageW(window.handle(), WM_FONTCHANGE, 0, 0);
    EXPECT_EQ(window.controller()->engine()->systemFontReloads(), 1);
}

// After a failed create the controller exists but its engine is null, so callers can still ask it.
TEST_F(AppWindowTest, CreateFailsWhenTheEngineCannotStart) {
    toolkit::Project broken = project();
    broken.aotLibraryPath = L"data\\missing.so";
    {
        // The inner block ends the object's life first. The class stays registered while a window
        // object lives, so the last check would fail inside it.
        AppWindow window(broken);
        EXPECT_FALSE(window.create(L"KESTO v2", {10, 10}, {400, 300}));
        EXPECT_EQ(window.controller()->engine(), nullptr);
    }
    EXPECT_EQ(FindWindowW(hostClassName().c_str(), L"KESTO v2"), nullptr);
    EXPECT_FALSE(classRegistered());
}

// The library file is present but is not a library, so the failure comes from loading it. Engine
// and view are both null afterwards, and the trace reports it once.
TEST_F(AppWindowTest, CreateFailsWhenTheLibraryDoesNotLoad) {
    const std::wstring folder = L"host-test-broken";
    const std::wstring data = executableFolder() + L"\\" + folder;
    std::filesystem::create_directories(data + L"\\assets");
    writeFile(data + L"\\icudtl.dat", "");
    writeFile(data + L"\\app.so", "not a library");
    {
        AppWindow window(toolkit::Project::fromDataFolder(folder, {}));
        EXPECT_FALSE(window.create(L"KESTO v2", {10, 10}, {400, 300}));
        EXPECT_EQ(window.controller()->engine(), nullptr);
        EXPECT_EQ(window.controller()->view(), nullptr);
    }
    EXPECT_EQ(log_.count("engine not started"), 1);
    EXPECT_EQ(FindWindowW(hostClassName().c_str(), L"KESTO v2"), nullptr);
    // Comes after the block, when the window object that used the folder is gone.
    removeFolder(data);
}

// Checks the nesting from the outside in: host window, the engine's view window, Qt's own window,
// and in it the application's root widget.
TEST_F(AppWindowTest, TheApplicationRunsInTheViewInsideTheHostWindow) {
    AppWindow window(project());
    ASSERT_TRUE(window.create(L"KESTO v2", {10, 10}, {400, 300}));
    toolkit::ViewController* controller = window.controller();
    ASSERT_TRUE(pumpUntil([&] { return controller->engine()->framesDrawn() >= 1; }));
    QWidget* root = controller->engine()->engine().rootWidget();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->objectName(), "host-test-root");
    // The Qt view's own window is a child of the engine's view window, which the host holds.
    HWND qtWindow = reinterpret_cast<HWND>(controller->view()->widget()->winId());
    EXPECT_EQ(GetParent(qtWindow), controller->view()->nativeWindow());
    // GA_ROOT climbs the whole parent chain, so this also covers the link between the view window
    // and the host.
    EXPECT_EQ(GetAncestor(qtWindow, GA_ROOT), window.handle());
    EXPECT_NE(GetWindowLongW(qtWindow, GWL_STYLE) & WS_CHILD, 0);
    // It follows the client area, and Qt knows where it is on the screen.
    SetWindowPos(window.handle(), nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
    RECT q{}, client = window.clientRect();
    GetClientRect(qtWindow, &q);
    EXPECT_TRUE(sameRect(q, client));
    // The native window has its size at once, but the root widget gets its width through Qt's
    // layout, so this one is waited for.
    ASSERT_TRUE(pumpUntil([&] { return root->width() == client.right - client.left; }));
    POINT origin{0, 0};
    ClientToScreen(window.handle(), &origin);
    const QPoint global = controller->view()->widget()->mapToGlobal(QPoint(0, 0));
    // Both sides name the screen position of the client area's top left corner, one from Windows
    // and one from Qt. They differ if Qt does not know where its embedded window sits.
    EXPECT_EQ(global, QPoint(origin.x, origin.y));
}

// The controller goes when the window is destroyed, not when the AppWindow object ends, so the
// pointer is null while the object still lives.
TEST_F(AppWindowTest, DestroyReleasesTheViewController) {
    AppWindow window(project());
    ASSERT_TRUE(window.create(L"KESTO v2", {10, 10}, {400, 300}));
    // Fetched before the close, since the controller can no longer be asked afterwards.
    HWND view = window.controller()->view()->nativeWindow();
    SendMessageW(window.handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(window.controller(), nullptr);
    EXPECT_FALSE(IsWindow(view));
    pumpFor(50);  // a frame posted before the end reaches no one
}

}  // namespace

// Starts the real program: the single-instance rules, and on an X server of the test's own its
// main window's size under display scaling and when it is shown.

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <array>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <xcb/xcb.h>

#include "support/own_x_server.h"

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

using kesto::test::internAtom;
using kesto::test::readProperty;

struct XWindowState {
    int width = 0, height = 0;  // device pixels of the client area
    bool viewable = false;
};

// The top-level window titled `title` that process `pid` made, as the X server sees it.
std::optional<XWindowState> findWindow(const QByteArray& display, qint64 pid, const QByteArray& title) {
    xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return std::nullopt;
    }
    const xcb_atom_t pidAtom = internAtom(c, "_NET_WM_PID"), nameAtom = internAtom(c, "_NET_WM_NAME");
    std::optional<XWindowState> found;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            const xcb_window_t w = children[i];
            const QByteArray pidBytes = readProperty(c, w, pidAtom, XCB_ATOM_CARDINAL);
            if (pidBytes.size() != 4 || *reinterpret_cast<const uint32_t*>(pidBytes.constData()) != pid) continue;
            if (readProperty(c, w, nameAtom) != title) continue;
            xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
            xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
            if (g && a) found = XWindowState{g->width, g->height, a->map_state == XCB_MAP_STATE_VIEWABLE};
            free(g);
            free(a);
        }
        free(tree);
    }
    xcb_disconnect(c);
    return found;
}

class HostProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("run")));
        env_.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
        env_.insert(QStringLiteral("KESTO_CONFIG_DIR"), dir_.filePath(QStringLiteral("kesto")));
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env_.insert(QStringLiteral("KESTO_HOST_TRACE"), QStringLiteral("1"));
        QDir().mkpath(dir_.filePath(QStringLiteral("run")));
        QFile::setPermissions(dir_.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        bin_ = QStringLiteral(KESTO_V2_BIN);
        ASSERT_FALSE(bin_.isEmpty());
    }
    void TearDown() override {
        if (first_.state() != QProcess::NotRunning) {
            first_.kill();
            first_.waitForFinished(5000);
        }
    }
    bool startFirst(const QStringList& args = {}) {
        first_.setProcessEnvironment(env_);
        first_.start(bin_, args);
        if (!first_.waitForStarted(5000)) return false;
        while (!output_.contains("host: ready")) {
            if (!first_.waitForReadyRead(10000)) return false;
            output_ += first_.readAllStandardOutput();
        }
        return true;
    }
    int runSecond(const QStringList& args) {
        QProcess second;
        second.setProcessEnvironment(env_);
        second.start(bin_, args);
        if (!second.waitForFinished(10000)) return -1;
        return second.exitCode();
    }
    bool firstSaysWithin(const QByteArray& text, int ms) {
        QElapsedTimer t;
        t.start();
        while (!output_.contains(text) && t.elapsed() < ms) {
            first_.waitForReadyRead(100);
            output_ += first_.readAllStandardOutput();
        }
        return output_.contains(text);
    }
    // The program on its own X server, at a display scale factor.
    void onOwnDisplay(const QByteArray& display, const QString& scaleFactor) {
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env_.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        env_.insert(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), scaleFactor);
        env_.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }
    // Polls the X server until `done` holds for the main window or the time is up.
    template <class F>
    std::optional<XWindowState> waitWindow(const QByteArray& display, F done, int ms = 10000) {
        QElapsedTimer t;
        t.start();
        std::optional<XWindowState> w;
        do {
            w = findWindow(display, first_.processId(), "KESTO v2");
            if (w && done(*w)) return w;
            first_.waitForReadyRead(50);
            output_ += first_.readAllStandardOutput();
        } while (t.elapsed() < ms);
        return w;
    }

    QTemporaryDir dir_;
    QProcessEnvironment env_;
    QString bin_;
    QProcess first_;
    QByteArray output_;
};

TEST_F(HostProgram, SecondInstanceExitsZeroAndBringsTheFirstForward) {
    ASSERT_TRUE(startFirst());
    EXPECT_EQ(runSecond({}), 0);
    EXPECT_TRUE(firstSaysWithin("host: activation requested", 5000));
    EXPECT_EQ(first_.state(), QProcess::Running);
}

TEST_F(HostProgram, SecondInstanceWithMinimizedLeavesTheFirstAlone) {
    ASSERT_TRUE(startFirst());
    EXPECT_EQ(runSecond({QStringLiteral("--start--minimized-x")}), 0);
    EXPECT_FALSE(firstSaysWithin("host: activation requested", 1000));
}

using kesto::test::OwnXServer;

class HostWindowOnX11 : public HostProgram {
protected:
    static void SetUpTestSuite() { xserver_ = new OwnXServer; }
    static void TearDownTestSuite() {
        delete xserver_;
        xserver_ = nullptr;
    }
    void SetUp() override {
        HostProgram::SetUp();
        if (xserver_->display().isEmpty()) GTEST_SKIP() << "Xvfb did not start";
    }
    static OwnXServer* xserver_;
};
OwnXServer* HostWindowOnX11::xserver_ = nullptr;

// Created 1280 by 720 logical pixels on every scale factor (in device pixels, before the
// application reshapes it to its prepared 400 by 720).
TEST_F(HostWindowOnX11, ClientAreaIs1280By720LogicalPixelsAtEveryScaleFactor) {
    for (const double factor : {1.0, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(factor);
        onOwnDisplay(xserver_->display(), QString::number(factor));
        output_.clear();
        ASSERT_TRUE(startFirst());
        const int wantW = int(std::floor(1280 * factor)), wantH = int(std::floor(720 * factor));
        EXPECT_TRUE(firstSaysWithin(QByteArray("host: created ") + QByteArray::number(wantW) + 'x' + QByteArray::number(wantH), 10000))
            << output_.toStdString();
        const auto w = waitWindow(xserver_->display(), [](const XWindowState& s) { return s.viewable; });
        ASSERT_TRUE(w) << "no main window on the X server";
        // The prepared window: 400 by 720 logical pixels.
        EXPECT_EQ(w->width, int(std::floor(400 * factor)));
        first_.kill();
        first_.waitForFinished(5000);
    }
}

// Shown once by the host at the first frame; never by the host when started minimised.
TEST_F(HostWindowOnX11, ShownOnceAtTheFirstFrameAndNeverWhenStartedMinimised) {
    onOwnDisplay(xserver_->display(), QStringLiteral("1"));
    ASSERT_TRUE(startFirst());
    ASSERT_TRUE(firstSaysWithin("host: window ", 10000));
    const auto shown = waitWindow(xserver_->display(), [](const XWindowState& s) { return s.viewable; });
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->viewable);
    firstSaysWithin("never printed", 1500);  // later frames come and go meanwhile
    EXPECT_EQ(output_.count("host: window "), 1);
    first_.kill();
    first_.waitForFinished(5000);

    output_.clear();
    ASSERT_TRUE(startFirst({QStringLiteral("--minimized")}));
    // Well past the time the first frame took above.
    EXPECT_FALSE(firstSaysWithin("host: window ", 3000));
    // No tray on this display: the window goes to the taskbar minimised rather than out of reach
    // (the window manager's part of that is looked at with a window manager running).
    EXPECT_TRUE(waitWindow(xserver_->display(), [](const XWindowState&) { return true; }));
}


// The client window of process `pid` anywhere below the root (a window manager reparents it).
xcb_window_t findClient(xcb_connection_t* c, xcb_window_t parent, qint64 pid, int depth = 0) {
    if (depth > 3) return XCB_WINDOW_NONE;
    const xcb_atom_t pidAtom = internAtom(c, "_NET_WM_PID"), nameAtom = internAtom(c, "_NET_WM_NAME");
    xcb_window_t found = XCB_WINDOW_NONE;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr);
    if (!tree) return found;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        const QByteArray pidBytes = readProperty(c, children[i], pidAtom, XCB_ATOM_CARDINAL);
        if (pidBytes.size() == 4 && *reinterpret_cast<const uint32_t*>(pidBytes.constData()) == pid &&
            readProperty(c, children[i], nameAtom) == "KESTO v2")
            found = children[i];
        else
            found = findClient(c, children[i], pid, depth + 1);
    }
    free(tree);
    return found;
}

// A real window manager (openbox) on the test's own X server: what the user does to the window
// reaches the application's controller, and its title bar carries the app's brightness.
class HostWithWindowManager : public HostProgram {
protected:
    static void SetUpTestSuite() { xserver_ = new OwnXServer; }
    static void TearDownTestSuite() {
        delete xserver_;
        xserver_ = nullptr;
    }
    void SetUp() override {
        HostProgram::SetUp();
        if (xserver_->display().isEmpty()) GTEST_SKIP() << "Xvfb did not start";
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) GTEST_SKIP() << "no openbox";
        QProcessEnvironment wmEnv = QProcessEnvironment::systemEnvironment();
        wmEnv.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(xserver_->display()));
        wm_.setProcessEnvironment(wmEnv);
        wm_.start(QStringLiteral("openbox"), {});
        ASSERT_TRUE(wm_.waitForStarted(5000));
        c_ = xcb_connect(xserver_->display().constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(c_));
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        // Managing once it names itself on the root window.
        ASSERT_TRUE(until([&] { return !readProperty(c_, root_, internAtom(c_, "_NET_SUPPORTING_WM_CHECK")).isEmpty(); }));
        onOwnDisplay(xserver_->display(), QStringLiteral("1"));
    }
    void TearDown() override {
        HostProgram::TearDown();
        if (c_) xcb_disconnect(c_);
        wm_.terminate();
        if (!wm_.waitForFinished(3000)) wm_.kill();
    }
    template <class F>
    bool until(F done, int ms = 10000) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms) return false;
            if (first_.state() == QProcess::Running) {
                first_.waitForReadyRead(50);
                output_ += first_.readAllStandardOutput();
            } else {
                QThread::msleep(50);
            }
        }
        return true;
    }
    xcb_window_t client() {
        xcb_window_t w = XCB_WINDOW_NONE;
        until([&] { return (w = findClient(c_, root_, first_.processId())) != XCB_WINDOW_NONE; });
        return w;
    }
    // ICCCM's WM_STATE: 1 normal, 3 iconic.
    int wmState(xcb_window_t w) {
        const QByteArray v = readProperty(c_, w, internAtom(c_, "WM_STATE"));
        return v.size() >= 4 ? int(*reinterpret_cast<const uint32_t*>(v.constData())) : 0;
    }
    void sendToRoot(xcb_window_t w, const char* type, std::array<uint32_t, 5> data) {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = w;
        e.type = internAtom(c_, type);
        std::copy(data.begin(), data.end(), e.data.data32);
        xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
        xcb_flush(c_);
    }
    bool said(const char* text) {
        return until([&] { return output_.contains(text); });
    }

    static OwnXServer* xserver_;
    QProcess wm_;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
};
OwnXServer* HostWithWindowManager::xserver_ = nullptr;

TEST_F(HostWithWindowManager, MinimiseRestoreMaximiseAndCloseReachTheController) {
    ASSERT_TRUE(startFirst());
    const xcb_window_t w = client();
    ASSERT_NE(w, XCB_WINDOW_NONE);
    ASSERT_TRUE(until([&] { return wmState(w) == 1; }));
    // The host shows the window normal at the engine's first frame; on a loaded machine that can
    // come after the window is mapped, and would undo a minimise sent before it.
    ASSERT_TRUE(said("host: window "));
    // The title bar's look from the app's brightness (light by default), through the host.
    EXPECT_TRUE(until([&] { return readProperty(c_, w, internAtom(c_, "_GTK_THEME_VARIANT")) == "light"; }));

    sendToRoot(w, "WM_CHANGE_STATE", {3, 0, 0, 0, 0});  // iconic
    EXPECT_TRUE(said("window: minimize"));
    ASSERT_TRUE(until([&] { return wmState(w) == 3; }));
    sendToRoot(w, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0, 0, 0});
    EXPECT_TRUE(said("window: restore"));
    ASSERT_TRUE(until([&] { return wmState(w) == 1; }));
    const uint32_t maxH = internAtom(c_, "_NET_WM_STATE_MAXIMIZED_HORZ"), maxV = internAtom(c_, "_NET_WM_STATE_MAXIMIZED_VERT");
    sendToRoot(w, "_NET_WM_STATE", {1, maxH, maxV, 2, 0});  // add
    EXPECT_TRUE(said("window: maximize"));

    // The close button without a tray on this display: minimised, the program goes on.
    xcb_client_message_event_t close{};
    close.response_type = XCB_CLIENT_MESSAGE;
    close.format = 32;
    close.window = w;
    close.type = internAtom(c_, "WM_PROTOCOLS");
    close.data.data32[0] = internAtom(c_, "WM_DELETE_WINDOW");
    close.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c_, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&close));
    xcb_flush(c_);
    EXPECT_TRUE(said("window: close"));
    EXPECT_TRUE(until([&] { return wmState(w) == 3; }));
    EXPECT_EQ(first_.state(), QProcess::Running);
}

TEST_F(HostWithWindowManager, StartedMinimisedWithoutATrayWaitsOnTheTaskbar) {
    ASSERT_TRUE(startFirst({QStringLiteral("--minimized")}));
    const xcb_window_t w = client();
    ASSERT_NE(w, XCB_WINDOW_NONE);
    EXPECT_TRUE(until([&] { return wmState(w) == 3; })) << "WM_STATE " << wmState(w) << "\n" << output_.toStdString();
    EXPECT_FALSE(output_.contains("host: window "));  // the host itself never showed it
}


// With a tray (trayer, the XEmbed tray Qt uses without a watcher on the bus): the program lives
// in the tray. Closing hides the window, a click on the icon brings it back with the focus, and a
// start with --minimized shows nothing.
class HostWithTray : public HostWithWindowManager {
protected:
    void SetUp() override {
        HostWithWindowManager::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty()) GTEST_SKIP() << "no trayer";
        QProcessEnvironment trayEnv = QProcessEnvironment::systemEnvironment();
        trayEnv.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(xserver_->display()));
        tray_.setProcessEnvironment(trayEnv);
        tray_.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                               QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                                               QStringLiteral("--width"), QStringLiteral("120")});
        ASSERT_TRUE(tray_.waitForStarted(5000));
        // Ready once it owns the tray selection of screen 0.
        ASSERT_TRUE(until([&] {
            xcb_get_selection_owner_reply_t* r =
                xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, internAtom(c_, "_NET_SYSTEM_TRAY_S0")), nullptr);
            const bool owned = r && r->owner != XCB_WINDOW_NONE;
            free(r);
            return owned;
        }));
        env_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    }
    void TearDown() override {
        tray_.terminate();
        if (!tray_.waitForFinished(3000)) tray_.kill();
        HostWithWindowManager::TearDown();
    }
    bool mapped(xcb_window_t w) {
        xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        free(a);
        return viewable;
    }
    // The program's small window inside the tray (any viewable window of the program up to 64
    // pixels square that is not the main window).
    xcb_window_t trayIconWindow(xcb_window_t parent, xcb_window_t main, int depth = 0) {
        if (depth > 6) return XCB_WINDOW_NONE;
        xcb_window_t found = XCB_WINDOW_NONE;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, parent), nullptr);
        if (!tree) return found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const xcb_atom_t pidAtom = internAtom(c_, "_NET_WM_PID");
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            const xcb_window_t w = children[i];
            const QByteArray pid = readProperty(c_, w, pidAtom, XCB_ATOM_CARDINAL);
            xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
            if (w != main && pid.size() == 4 && *reinterpret_cast<const uint32_t*>(pid.constData()) == first_.processId() &&
                g && g->width <= 64 && g->height <= 64 && mapped(w))
                found = w;
            free(g);
            if (!found) found = trayIconWindow(w, main, depth + 1);
        }
        free(tree);
        return found;
    }
    void clickAt(xcb_window_t w) {
        xcb_translate_coordinates_reply_t* t =
            xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root_, 4, 4), nullptr);
        ASSERT_TRUE(t);
        Display* d = XOpenDisplay(xserver_->display().constData());
        ASSERT_TRUE(d);
        XTestFakeMotionEvent(d, -1, t->dst_x, t->dst_y, 0);
        XTestFakeButtonEvent(d, 1, True, 0);
        XTestFakeButtonEvent(d, 1, False, 0);
        XFlush(d);
        XCloseDisplay(d);
        free(t);
    }
    xcb_window_t activeWindow() {
        const QByteArray v = readProperty(c_, root_, internAtom(c_, "_NET_ACTIVE_WINDOW"));
        return v.size() >= 4 ? *reinterpret_cast<const uint32_t*>(v.constData()) : XCB_WINDOW_NONE;
    }
    QProcess tray_;
};

TEST_F(HostWithTray, CloseHidesToTheTrayAndAClickOnTheIconBringsTheWindowBack) {
    ASSERT_TRUE(startFirst());
    const xcb_window_t w = client();
    ASSERT_NE(w, XCB_WINDOW_NONE);
    ASSERT_TRUE(said("tray: icon tray.ico")) << output_.toStdString();
    ASSERT_TRUE(until([&] { return mapped(w); }));
    ASSERT_TRUE(said("host: window "));  // the host's own show at the first frame is behind us

    xcb_client_message_event_t close{};
    close.response_type = XCB_CLIENT_MESSAGE;
    close.format = 32;
    close.window = w;
    close.type = internAtom(c_, "WM_PROTOCOLS");
    close.data.data32[0] = internAtom(c_, "WM_DELETE_WINDOW");
    close.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c_, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&close));
    xcb_flush(c_);
    EXPECT_TRUE(said("window: close"));
    EXPECT_TRUE(until([&] { return !mapped(w); })) << "the window stayed on screen";
    EXPECT_EQ(first_.state(), QProcess::Running);

    xcb_window_t icon = XCB_WINDOW_NONE;
    ASSERT_TRUE(until([&] { return (icon = trayIconWindow(root_, w)) != XCB_WINDOW_NONE; })) << "no icon in the tray";
    clickAt(icon);
    EXPECT_TRUE(until([&] { return mapped(w); })) << "the click did not bring the window back";
    EXPECT_TRUE(until([&] { return activeWindow() == w; })) << "the window came back without the focus";
}

TEST_F(HostWithTray, StartedMinimisedShowsNothingButTheIcon) {
    ASSERT_TRUE(startFirst({QStringLiteral("--minimized")}));
    ASSERT_TRUE(said("tray: icon tray.ico")) << output_.toStdString();
    const xcb_window_t w = client();
    ASSERT_NE(w, XCB_WINDOW_NONE);
    // Well past the icon's arrival: the window was never put on screen.
    EXPECT_FALSE(until([&] { return mapped(w) || wmState(w) != 0; }, 2000));
}

}  // namespace

/*
 * Follows the window's backdrop from the choice to the painted result: a probe's answers decide
 * between Mica and the gradient, DWM calls switch Mica on or fall back, and the layer, card and
 * content frame take their looks from the outcome. Two fakes replace the system's side; their
 * flags make single calls fail, and the DWM one records what it was asked. The environment
 * variable, brightness and reduced motion are shared by the whole process, so scope objects set
 * them for a test or a single case. Most widget checks reduce motion to compare looks at once; one
 * leaves it on to watch the change itself.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>
#include <QPainter>

#include "core/log.h"
#include "platform/window_backdrop.h"
#include "platform/window_content_frame.h"
#include "support/log_lines.h"
#include "support/qt_printers.h"
#include "ui/motion.h"
#include "ui/theme.h"
#include "../ui/support.h"

using namespace kesto;

namespace {

// The defaults describe a machine that gets Mica, so a test needs to change only the condition it
// is about.
struct FakeProbe : BackdropProbe {
    std::uint32_t build = 22631;
    bool contrast = false;
    bool remote = false;
    bool buildThrows = false;
    bool contrastThrows = false;
    std::uint32_t windowsBuild() const override {
        if (buildThrows) throw std::runtime_error("RtlGetVersion: 실패");
        return build;
    }
    bool highContrast() const override {
        if (contrastThrows) throw std::runtime_error("SystemParametersInfoW: 5");
        return contrast;
    }
    bool remoteSession() const override { return remote; }
};

// Checks the arguments inside the calls themselves and keeps the calls in order, so a test can
// tell both what was asked and what was left undone.
struct FakeDwm : DwmBackdropApi {
    struct Call {
        QString what;
        int value = 0;
    };
    std::vector<Call> calls;
    HResult attributeResult = 0;
    HResult extendResult = 0;
    bool attributeThrows = false;
    // The call is recorded before the throw, so a failed attempt counts too. The value is read as
    // 32 bits, in line with the size of 4 checked above it. Switching off always reports an error
    // here, which lets the rollback test prove that this error changes nothing.
    HResult setWindowAttribute(NativeWindowHandle window, int attribute, const void* value, int size) override {
        EXPECT_EQ(window, NativeWindowHandle(0x1234));
        EXPECT_EQ(attribute, 38);
        EXPECT_EQ(size, 4);
        const int v = *static_cast<const std::int32_t*>(value);
        calls.push_back({QStringLiteral("attribute"), v});
        if (attributeThrows) throw std::runtime_error("dwmapi.dll 없음");
        return v == kBackdropNone ? HResult(0x80070005u) : attributeResult;  // switching off may fail: ignored
    }
    // Margins of -1 on all sides are DWM's way of extending the frame over the whole client area.
    HResult extendFrameIntoClientArea(NativeWindowHandle, const Margins& m) override {
        EXPECT_EQ(m.left, -1);
        EXPECT_EQ(m.right, -1);
        EXPECT_EQ(m.top, -1);
        EXPECT_EQ(m.bottom, -1);
        calls.push_back({QStringLiteral("extend"), 0});
        return extendResult;
    }
};


// A null value means the variable is absent, not empty. The end removes it, so the next case
// starts without it.
struct EnvScope {
    explicit EnvScope(const char* value) {
        if (value) qputenv("KESTO_BACKDROP", value);
        else qunsetenv("KESTO_BACKDROP");
    }
    ~EnvScope() { qunsetenv("KESTO_BACKDROP"); }
};

// Goes back to light at the end, whatever was set before; tests that don't set a brightness count
// on that.
struct BrightnessScope {
    explicit BrightnessScope(Brightness b) { ThemeController::instance().setBrightness(b, false); }
    ~BrightnessScope() { ThemeController::instance().setBrightness(Brightness::light, false); }
};

constexpr auto gradient = WindowBackdropKind::gradient;
constexpr auto mica = WindowBackdropKind::mica;

}  // namespace

TEST(WindowBackdropTest, Decision) {
    struct Case {
        const char* what;
        const char* env;
        std::uint32_t build;
        bool contrast, remote, buildThrows, contrastThrows;
        WindowBackdropKind want;
    };
    // Rows mostly change one condition of a machine that would get Mica. Builds 22620 and 22621
    // sit on both sides of the threshold. The variable is matched without regard to case or outer
    // spaces, and a word other than gradient leaves the decision to the other conditions. The two
    // read failures differ: unknown contrast still allows Mica, an unknown build doesn't.
    const Case cases[] = {
        {"Windows 11", nullptr, 22621, false, false, false, false, mica},
        {"later build", nullptr, 26100, false, false, false, false, mica},
        {"env says gradient", "  GraDient ", 22631, false, false, false, false, gradient},
        {"env says something else", "mica", 22631, false, false, false, false, mica},
        {"Windows 10", nullptr, 22620, false, false, false, false, gradient},
        {"not Windows", nullptr, 0, false, false, false, false, gradient},
        {"high contrast", nullptr, 22631, true, false, false, false, gradient},
        {"remote desktop", nullptr, 22631, false, true, false, false, gradient},
        {"high contrast unreadable counts as off", nullptr, 22631, false, false, false, true, mica},
        {"build unreadable", nullptr, 22631, false, false, true, false, gradient},
    };
    for (const Case& c : cases) {
        EnvScope env(c.env);
        test::LogLines log;
        FakeProbe probe;
        probe.build = c.build;
        probe.contrast = c.contrast;
        probe.remote = c.remote;
        probe.buildThrows = c.buildThrows;
        probe.contrastThrows = c.contrastThrows;
        EXPECT_EQ(wantedWindowBackdrop(probe), c.want) << c.what;
        // Only the unreadable build is logged, exactly once; the unreadable contrast passes
        // silently.
        if (c.buildThrows) {
            ASSERT_EQ(log.lines.size(), 1) << c.what;
            EXPECT_TRUE(log.lines[0].contains(QStringLiteral("창 바탕 조건을 읽지 못했습니다: RtlGetVersion: 실패")));
        } else {
            EXPECT_TRUE(log.lines.isEmpty()) << c.what;
        }
    }
    EnvScope env(nullptr);
    EXPECT_EQ(wantedWindowBackdrop(), gradient);  // this machine is no Windows 11
}

TEST(WindowBackdropTest, ApplyingMica) {
    const NativeWindowHandle window = 0x1234;
    {
        // Choosing the gradient must not touch DWM at all.
        FakeDwm dwm;
        EXPECT_EQ(applyWindowBackdrop(dwm, window, gradient), gradient);
        EXPECT_TRUE(dwm.calls.empty());
    }
    {
        FakeDwm dwm;
        test::LogLines log;
        EXPECT_EQ(applyWindowBackdrop(dwm, window, mica), mica);
        // The attribute comes first and the frame second, so a refused attribute leaves the frame
        // as it was.
        ASSERT_EQ(dwm.calls.size(), 2u);
        EXPECT_EQ(dwm.calls[0].value, 2);
        EXPECT_EQ(dwm.calls[1].what, QStringLiteral("extend"));
        EXPECT_TRUE(log.lines.isEmpty());
    }
    {
        FakeDwm dwm;
        // An HRESULT with its top bit set is a failure. The function then returns gradient, which
        // tells the caller what to paint instead.
        dwm.attributeResult = HResult(0x80070057u);
        test::LogLines log;
        EXPECT_EQ(applyWindowBackdrop(dwm, window, mica), gradient);
        EXPECT_EQ(dwm.calls.size(), 1u);  // the frame is left alone
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines[0].contains(QStringLiteral("창 바탕(Mica)을 켜지 못했습니다: DwmSetWindowAttribute: HRESULT 0x80070057")))
            << log.lines[0].toStdString();
    }
    {
        FakeDwm dwm;
        // An exception is treated like a failed result: one log line and the gradient, with
        // nothing thrown to the caller.
        dwm.attributeThrows = true;
        test::LogLines log;
        EXPECT_EQ(applyWindowBackdrop(dwm, window, mica), gradient);
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines[0].contains(QStringLiteral("창 바탕(Mica)을 켜지 못했습니다: dwmapi.dll 없음")));
    }
    {
        FakeDwm dwm;
        // Here the attribute succeeds and the frame fails, so Mica is already on and must be
        // undone: the calls are attribute 2, extend, attribute 1. The fake refuses the last one as
        // well, yet only the frame's error is logged.
        dwm.extendResult = HResult(0x80004005u);
        test::LogLines log;
        EXPECT_EQ(applyWindowBackdrop(dwm, window, mica), gradient);
        // Mica switched off again after the second call failed, its own failure ignored.
        ASSERT_EQ(dwm.calls.size(), 3u);
        EXPECT_EQ(dwm.calls[2].what, QStringLiteral("attribute"));
        EXPECT_EQ(dwm.calls[2].value, 1);
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines[0].contains(QStringLiteral("창 틀을 넓히지 못해 Mica를 끕니다: DwmExtendFrameIntoClientArea: HRESULT 0x80004005")))
            << log.lines[0].toStdString();
    }
    // The idle DWM of this machine never claims Mica.
    test::LogLines log;
    EXPECT_EQ(applyWindowBackdrop(window, mica), gradient);
}

TEST(WindowBackdropTest, LayerAndCardLooks) {
    // With reduced motion a new look is painted at once, so painted and target looks can be
    // compared without waiting.
    test::ReducedMotionScope reduced(true);
    WindowBackdropLayer layer;
    EXPECT_EQ(layer.objectName(), QStringLiteral("window-backdrop"));
    EXPECT_FALSE(layer.paintsTransparent());
    // The layer is transparent only with Mica on and high contrast off, since Mica lies behind the
    // window and shows only where nothing is painted over it.
    layer.setBackdrop(mica);
    EXPECT_TRUE(layer.paintsTransparent());
    layer.setHighContrast(true);
    EXPECT_FALSE(layer.paintsTransparent());  // the gradient even where Mica is on

    struct Case {
        const char* what;
        Brightness brightness;
        double radius;
        WindowBackdropKind backdrop;
        bool contrast;
        double border, shadow;
    };
    // The shadow belongs to light Mica alone. A rounded card has a border except on the light
    // gradient, and high contrast or a radius of 0 removes both: dark gradient at 24 gives border
    // 1 and shadow 0, the same card at 0 gives neither.
    const Case cases[] = {
        {"light Mica rounded", Brightness::light, 24, mica, false, 1, 1},
        {"dark Mica rounded", Brightness::dark, 24, mica, false, 1, 0},
        {"dark gradient rounded", Brightness::dark, 24, gradient, false, 1, 0},
        {"light gradient rounded", Brightness::light, 24, gradient, false, 0, 0},
        {"light Mica high contrast", Brightness::light, 24, mica, true, 0, 0},
        {"light Mica square", Brightness::light, 0, mica, false, 0, 0},
        {"dark square", Brightness::dark, 0, gradient, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Set before the card is made, so the card starts in the right theme, and restored after
        // it is destroyed.
        BrightnessScope theme(c.brightness);
        WindowCard card(c.radius, new QLabel(QStringLiteral("x")), c.backdrop);
        card.setHighContrast(c.contrast);
        EXPECT_EQ(card.objectName(), QStringLiteral("window-card"));
        EXPECT_EQ(card.targetLook(), (WindowCard::Look{c.radius, c.border, c.shadow})) << c.what;
        EXPECT_EQ(card.paintedLook(), card.targetLook()) << c.what;
    }
}

TEST(WindowBackdropTest, CardChangesMoveOver200Ms) {
    test::ReducedMotionScope motion(false);
    WindowCard card(24, nullptr, gradient);
    // In light brightness this takes border and shadow from 0 to 1. The target changes at once
    // while the painted look lags behind, hence a shadow below 1 straight after the call.
    card.setBackdrop(mica);
    EXPECT_EQ(card.targetLook(), (WindowCard::Look{24, 1, 1}));
    EXPECT_LT(card.paintedLook().shadow, 1);
    test::settle(std::chrono::milliseconds(200));
    EXPECT_EQ(card.paintedLook(), card.targetLook());
}

TEST(WindowBackdropTest, CardPaintsItsCornersOverTheChild) {
    test::ReducedMotionScope reduced(true);
    WindowBackdropLayer layer;
    layer.resize(400, 300);
    auto* card = new WindowCard(24, nullptr, gradient, &layer);
    auto* child = new QWidget;
    // The child fills its whole rectangle with opaque red, so its square corners would show if the
    // card didn't paint over them.
    child->setAutoFillBackground(true);
    QPalette pal = child->palette();
    pal.setColor(QPalette::Window, Qt::red);
    child->setPalette(pal);
    card->setChild(child);
    // The card covers x 50 to 349 and y 40 to 239. The corner's arc is centred at (74, 64), and
    // pixel (51, 41) lies about 32 away from it, more than the radius of 24, so it is outside the
    // rounding. (200, 140) is the middle.
    card->setGeometry(50, 40, 300, 200);
    layer.show();
    const QImage shot = layer.grab().toImage();
    // The corner pixel shows the backdrop, not the red child; the middle shows the child.
    EXPECT_NE(QColor(shot.pixel(51, 41)), QColor(Qt::red));
    EXPECT_EQ(QColor(shot.pixel(200, 140)), QColor(Qt::red));
    // A point outside the card gives the bare backdrop. The comparison allows a small difference
    // because the gradient may change between the two places.
    const QColor behind = layer.grab(QRect(10, 10, 1, 1)).toImage().pixel(0, 0);
    EXPECT_LT(std::abs(QColor(shot.pixel(51, 41)).red() - behind.red()), 12);
}

TEST(WindowContentFrameTest, CompactWindows) {
    // A window is compact below 900 wide or below 700 high, and one of the two is enough: 899 x
    // 720 and 1280 x 699 are compact, exactly 900 x 700 isn't.
    const std::pair<QSize, bool> sizes[] = {
        {{1280, 720}, false}, {{899, 720}, true}, {{1280, 699}, true}, {{900, 700}, false}, {{600, 900}, true},
    };
    for (const auto& [size, compact] : sizes) EXPECT_EQ(isCompactWindow(size), compact) << size.width() << "x" << size.height();

    test::ReducedMotionScope reduced(true);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Without this the layout's own margins would be added to the gaps measured below.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* rail = new QWidget;
    rail->setFixedWidth(64);
    auto* content = new QLabel(QStringLiteral("본문"));
    auto* frame = new WindowContentFrame(rail, content, gradient);
    layout->addWidget(frame);
    // The same window goes through all sizes, so the frame has to switch to compact and back
    // again, not just start out right.
    for (const auto& [size, compact] : sizes) {
        window.resize(size);
        window.show();
        // The resize reaches the layout through events; the geometry is current only after they
        // are handled.
        QApplication::processEvents();
        EXPECT_EQ(frame->isCompact(), compact) << size.width();
        EXPECT_EQ(frame->card()->targetLook().radius, compact ? 0 : 24) << size.width();
        // The card is nested, so its position is mapped to the window before the gaps are
        // measured.
        const QRect card = QRect(frame->card()->mapTo(&window, QPoint()), frame->card()->size());
        const int m = compact ? 0 : 12;
        EXPECT_EQ(card.left(), 64) << size.width();  // no space beside the rail
        EXPECT_EQ(card.top(), m) << size.width();
        // QRect::right() is the last pixel inside, hence the extra 1: at 1280 wide the card ends
        // at 1267, and 1280 - 1267 - 1 = 12.
        EXPECT_EQ(window.width() - card.right() - 1, m) << size.width();
        EXPECT_EQ(window.height() - card.bottom() - 1, m) << size.width();
        EXPECT_EQ(rail->height(), window.height());
    }
    EXPECT_EQ(frame->content(), content);
    // The frame passes the backdrop on to its layer, so callers need to set it in one place only.
    frame->setBackdrop(mica);
    EXPECT_EQ(frame->backdropLayer()->backdrop(), mica);
}

#pragma once

// The window's backdrop: Windows 11's Mica material where the system offers it, else a gradient
// the app paints. The decision and the switch run over small interfaces, so they are the same
// code on every build; on Linux the probe reports no Windows build and nothing calls DWM.

#include <QBrush>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "core/state_container.h"
#include "ui/palette.h"

namespace kesto {

class MotionController;

enum class WindowBackdropKind { gradient, mica };
QString windowBackdropKindName(WindowBackdropKind kind);

// The backdrop in use for the main window; the desktop start-up supplies the one it applied.
extern const Provider<WindowBackdropKind> windowBackdropProvider;

// What the system says about Mica's conditions. Any call may throw.
class BackdropProbe {
public:
    virtual ~BackdropProbe() = default;
    // The Windows build number; 0 where this is not Windows.
    virtual std::uint32_t windowsBuild() const = 0;
    // A failed read counts as off.
    virtual bool highContrast() const = 0;
    virtual bool remoteSession() const = 0;
};
// This machine's probe.
const BackdropProbe& systemBackdropProbe();

inline constexpr std::uint32_t kFirstMicaBuild = 22621;

// Mica unless KESTO_BACKDROP says "gradient", the build is older than 22621, high contrast is on or
// the program runs over a remote desktop; a probe that throws gives the gradient. Never fails.
WindowBackdropKind wantedWindowBackdrop(const BackdropProbe& probe);
WindowBackdropKind wantedWindowBackdrop();

using NativeWindowHandle = std::uintptr_t;
using HResult = std::int32_t;
// "HRESULT 0x80004005"
QString hresultText(HResult code);

// The two Desktop Window Manager calls the backdrop needs, with their result codes (negative
// fails). Either may also throw.
class DwmBackdropApi {
public:
    static constexpr int kSystemBackdropTypeAttribute = 38;
    static constexpr int kBackdropNone = 1;
    static constexpr int kBackdropMainWindow = 2;
    struct Margins {
        int left = -1, right = -1, top = -1, bottom = -1;  // -1 everywhere: the whole window
    };

    virtual ~DwmBackdropApi() = default;
    virtual HResult setWindowAttribute(NativeWindowHandle window, int attribute, const void* value, int size) = 0;
    virtual HResult extendFrameIntoClientArea(NativeWindowHandle window, const Margins& margins) = 0;
};
// This machine's DWM: idle here, every call answers "not implemented".
DwmBackdropApi& systemDwmApi();

// Switches Mica on for a native window when wanted; answers the backdrop actually in use. When the
// frame cannot be extended Mica is switched off again, so it never shows under an opaque frame.
// Never fails.
WindowBackdropKind applyWindowBackdrop(DwmBackdropApi& dwm, NativeWindowHandle window, WindowBackdropKind wanted);
WindowBackdropKind applyWindowBackdrop(NativeWindowHandle window, WindowBackdropKind wanted);

// The backdrop gradient over area: the palette's two backdrop colours, first at the top-left corner.
QBrush windowBackdropBrush(const AppPalette& palette, const QRectF& area);

// Paints the whole window area behind its children ("window-backdrop"): transparent for Mica
// (unless high contrast is on), else the palette's backdrop gradient from the top-left corner to
// the bottom-right one.
class WindowBackdropLayer : public QWidget {
    Q_OBJECT
public:
    explicit WindowBackdropLayer(QWidget* child = nullptr, QWidget* parent = nullptr);
    void setChild(QWidget* child);
    void setBackdrop(WindowBackdropKind backdrop);
    WindowBackdropKind backdrop() const { return backdrop_; }
    void setHighContrast(bool on);
    bool paintsTransparent() const;
    // The gradient in this widget's coordinates; cards paint their corners over their own children with it.
    QBrush backdropBrush() const;
    // Paints over `region` of `over` (a widget inside this layer, in its coordinates) what this
    // layer paints there, so that widget can be opaque and its repaints stop at it.
    void paintBehind(QPainter& p, const QWidget* over, const QRegion& region) const;
    // The layer a widget stands in, if any.
    static const WindowBackdropLayer* of(const QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WindowBackdropKind backdrop_ = WindowBackdropKind::gradient;
    bool highContrast_;
};

class WindowCardCorners;

// The framed card the content sits in on the backdrop ("window-card"). The surface fill under the
// child; the rounded corners are painted over the child (a widget mask is not anti-aliased).
// A border when dark and rounded, or in the light theme on Mica (rounded, high contrast off), which
// also gets the card shadow. Changes move over 200 ms.
class WindowCard : public QWidget {
    Q_OBJECT
public:
    WindowCard(double radius, QWidget* child, WindowBackdropKind backdrop, QWidget* parent = nullptr);
    ~WindowCard() override;
    void setChild(QWidget* child);
    QWidget* child() const { return child_; }
    void setRadius(double radius);
    void setBackdrop(WindowBackdropKind backdrop);
    void setHighContrast(bool on);

    // The look the card is heading to for the theme in force.
    struct Look {
        double radius = 0;
        double border = 0;  // 0 none .. 1 full
        double shadow = 0;
        bool operator==(const Look&) const = default;
    };
    Look targetLook() const;
    Look paintedLook() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class WindowCardCorners;
    friend class WindowCardShadow;
    void retarget();
    void syncOverlays();
    QPainterPath cardShape(const QRectF& box) const;

    double radius_;
    WindowBackdropKind backdrop_;
    bool highContrast_;
    QPointer<QWidget> child_;
    Look from_, to_;
    MotionController* motion_ = nullptr;
    WindowCardCorners* corners_ = nullptr;
    QPointer<QWidget> shadow_;
};

}  // namespace kesto

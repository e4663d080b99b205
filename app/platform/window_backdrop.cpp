/*
 * Chooses between Mica and a painted gradient, applies the choice to the native window, and paints
 * the widgets that sit on it. WindowBackdropLayer fills the area behind its children; WindowCard
 * paints the content's surface with two helpers, WindowCardShadow beneath it as a sibling and
 * WindowCardCorners on top as a child. Both helpers read the card's paintedLook, a blend of from_
 * and to_ driven by one motion value, so radius, border and shadow stay in step. retarget starts
 * such a blend, and syncOverlays keeps the helpers' geometry and stacking in line with the card.
 */
#include "platform/window_backdrop.h"

#include "ui/scaffolding.h"

#include <QChildEvent>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "core/errors.h"
#include "ui/scaffolding.h"
#include "core/log.h"
#include "ui/motion.h"
#include "ui/paint_utils.h"
#include "ui/theme.h"

namespace kesto {

QString windowBackdropKindName(WindowBackdropKind kind) {
    return kind == WindowBackdropKind::mica ? QStringLiteral("mica") : QStringLiteral("gradient");
}

const Provider<WindowBackdropKind> windowBackdropProvider{"windowBackdropProvider",
                                                          [](Ref&) { return WindowBackdropKind::gradient; }};

#ifndef _WIN32   // the Windows form: window_backdrop_win.cpp
namespace {

// Linux: no Windows build, so never Mica. No high-contrast reading in this Qt.
class LinuxBackdropProbe : public BackdropProbe {
public:
    std::uint32_t windowsBuild() const override { return 0; }
    bool highContrast() const override { return false; }
    bool remoteSession() const override { return false; }
};

class IdleDwmApi : public DwmBackdropApi {
public:
    // As a signed 32-bit number this is -2147467263, so the tests for a negative result take it as
    // a failure and the gradient stays in use.
    static constexpr HResult kNotImplemented = HResult(0x80004001u);
    HResult setWindowAttribute(NativeWindowHandle, int, const void*, int) override { return kNotImplemented; }
    HResult extendFrameIntoClientArea(NativeWindowHandle, const Margins&) override { return kNotImplemented; }
};

}  // namespace

const BackdropProbe& systemBackdropProbe() {
    static const LinuxBackdropProbe probe;
    return probe;
}

DwmBackdropApi& systemDwmApi() {
    static IdleDwmApi api;
    return api;
}

#endif

QString hresultText(HResult code) {
    // The cast to unsigned keeps a negative code from printing with a minus sign; padding keeps
    // eight digits, so 1 becomes HRESULT 0x00000001.
    return QStringLiteral("HRESULT 0x") + QString::number(quint32(code), 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

WindowBackdropKind wantedWindowBackdrop(const BackdropProbe& probe) {
    try {
        const std::uint32_t build = probe.windowsBuild();
        bool highContrast = false;
        // Caught on its own so that a failed contrast read does not reach the outer catch, which
        // would give up Mica.
        try {
            highContrast = probe.highContrast();
        } catch (...) {
            highContrast = false;  // a failed read counts as off
        }
        const bool remote = probe.remoteSession();
        // Trimmed and lower-cased, so "Gradient" with stray spaces works too. Any other value
        // leaves the decision to the conditions below and cannot force Mica.
        if (qEnvironmentVariable("KESTO_BACKDROP").trimmed().toLower() == QLatin1String("gradient"))
            return WindowBackdropKind::gradient;
        if (build < kFirstMicaBuild || highContrast || remote) return WindowBackdropKind::gradient;
        return WindowBackdropKind::mica;
    } catch (...) {
        logDebugLine(QStringLiteral("창 바탕 조건을 읽지 못했습니다: "), describeException(std::current_exception()));
        return WindowBackdropKind::gradient;
    }
}

WindowBackdropKind wantedWindowBackdrop() { return wantedWindowBackdrop(systemBackdropProbe()); }

WindowBackdropKind applyWindowBackdrop(DwmBackdropApi& dwm, NativeWindowHandle window, WindowBackdropKind wanted) {
    if (wanted == WindowBackdropKind::gradient) return WindowBackdropKind::gradient;
    const auto setBackdropType = [&](int type) {
        const std::int32_t value = type;
        return dwm.setWindowAttribute(window, DwmBackdropApi::kSystemBackdropTypeAttribute, &value, int(sizeof value));
    };
    try {
        // Only negative codes fail; a positive one such as S_FALSE counts as success. The throw
        // brings a failure code and an exception from the call itself to the same fallback.
        if (const HResult hr = setBackdropType(DwmBackdropApi::kBackdropMainWindow); hr < 0)
            throw std::runtime_error(("DwmSetWindowAttribute: " + hresultText(hr)).toStdString());
    } catch (...) {
        logDebugLine(QStringLiteral("창 바탕(Mica)을 켜지 못했습니다: "), describeException(std::current_exception()));
        return WindowBackdropKind::gradient;
    }
    try {
        if (const HResult hr = dwm.extendFrameIntoClientArea(window, DwmBackdropApi::Margins{}); hr < 0)
            throw std::runtime_error(("DwmExtendFrameIntoClientArea: " + hresultText(hr)).toStdString());
    } catch (...) {
        logDebugLine(QStringLiteral("창 틀을 넓히지 못해 Mica를 끕니다: "), describeException(std::current_exception()));
        // Mica under an opaque frame would show at its edges: off again, whatever that answers.
        try {
            (void)setBackdropType(DwmBackdropApi::kBackdropNone);
        } catch (...) {
        }
        return WindowBackdropKind::gradient;
    }
    return WindowBackdropKind::mica;
}

WindowBackdropKind applyWindowBackdrop(NativeWindowHandle window, WindowBackdropKind wanted) {
    return applyWindowBackdrop(systemDwmApi(), window, wanted);
}

QBrush windowBackdropBrush(const AppPalette& palette, const QRectF& area) {
    QLinearGradient g(area.topLeft(), area.bottomRight());
    g.setColorAt(0, palette.backdropStart);
    g.setColorAt(1, palette.backdropEnd);
    g.setSpread(QGradient::PadSpread);
    return QBrush(g);
}

namespace {
// Zero margins let the child reach the host's edges. replaceChild casts the host's layout to
// QVBoxLayout, so a host passed there must have been set up here.
QVBoxLayout* fillLayout(QWidget* host) {
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

void replaceChild(QWidget* host, QPointer<QWidget>& slot, QWidget* child) {
    if (slot == child) return;
    // deleteLater rather than delete, so a child replaced from within its own event handler
    // survives until control returns to the event loop.
    if (slot) slot->deleteLater();
    slot = child;
    if (child) static_cast<QVBoxLayout*>(host->layout())->addWidget(child);
}
}  // namespace

// ---- backdrop layer ---------------------------------------------------------------------------

WindowBackdropLayer::WindowBackdropLayer(QWidget* child, QWidget* parent)
    : QWidget(parent), highContrast_(systemBackdropProbe().highContrast()) {
    setObjectName(QStringLiteral("window-backdrop"));
    fillLayout(this);
    if (child) layout()->addWidget(child);
    repaintOnPaletteChange(this);
}

void WindowBackdropLayer::setChild(QWidget* child) {
    clearLayoutWidgets(layout(), child);
    if (child) layout()->addWidget(child);
}

void WindowBackdropLayer::setBackdrop(WindowBackdropKind backdrop) {
    if (backdrop == backdrop_) return;
    backdrop_ = backdrop;
    update();
}

void WindowBackdropLayer::setHighContrast(bool on) {
    if (on == highContrast_) return;
    highContrast_ = on;
    update();
}

bool WindowBackdropLayer::paintsTransparent() const { return backdrop_ == WindowBackdropKind::mica && !highContrast_; }

QBrush WindowBackdropLayer::backdropBrush() const { return windowBackdropBrush(AppPalette::of(this), rect()); }

void WindowBackdropLayer::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    paintBehind(p, this, event->region());
}

void WindowBackdropLayer::paintBehind(QPainter& p, const QWidget* over, const QRegion& region) const {
    p.save();
    if (paintsTransparent()) {
        // Source mode overwrites the pixels with transparency; the default mode would blend in a
        // transparent colour and leave what was there.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : region) p.fillRect(r, Qt::transparent);
    } else {
        QBrush brush = backdropBrush();
        const QPoint at = over == this ? QPoint() : over->mapTo(this, QPoint());
        // Moves the layer's gradient into the other widget's coordinates: with that widget at (30,
        // 40) the brush shifts by (-30, -40), so its pixel (0, 0) gets the layer's colour at (30,
        // 40).
        brush.setTransform(QTransform::fromTranslate(-at.x(), -at.y()));
        for (const QRect& r : region) p.fillRect(r, brush);
    }
    p.restore();
}

const WindowBackdropLayer* WindowBackdropLayer::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* layer = qobject_cast<const WindowBackdropLayer*>(w)) return layer;
        if (w->isWindow()) break;  // another window's backdrop lies elsewhere
    }
    return nullptr;
}

// ---- window card ------------------------------------------------------------------------------

// Over the child: what lies behind the card in the corners, and the border. It is masked to
// them: a layer over the whole card would put every repaint inside the card through the
// window's whole chain of widgets, where an opaque one (a list) could paint alone.
class WindowCardCorners : public QWidget {
public:
    explicit WindowCardCorners(WindowCard* card) : QWidget(card), card_(card) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    // The corner squares and the border's edge strips at the look being painted; hidden when
    // there are neither.
    void fitMask() {
        const WindowCard::Look look = card_->paintedLook();
        // One pixel beyond the rounded-up radius leaves room for the smoothed edge: a radius of 8
        // gives squares of 9, and 7.2 in mid-change also gives 9.
        const int w = width(), h = height(), c = int(std::ceil(look.radius)) + 1;
        QRegion touched;
        if (look.radius > 0)
            for (const QRect& q : {QRect(0, 0, c, c), QRect(w - c, 0, c, c), QRect(0, h - c, c, c), QRect(w - c, h - c, c, c)})
                touched += q;
        if (look.border > 0)
            for (const QRect& q : {QRect(0, 0, w, 2), QRect(0, h - 2, w, 2), QRect(0, 0, 2, h), QRect(w - 2, 0, 2, h)}) touched += q;
        touched &= rect();
        if (touched.isEmpty()) {
            hide();
            return;
        }
        if (touched != mask()) setMask(touched);
        show();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WindowCard* card_;
    // What lies outside the card's shape, kept for its size and radius.
    QPainterPath outside_;
    QSize outsideSize_;
    double outsideRadius_ = -1;
};

// Under the card, in its parent: the card shadow, cached, with the card's own shape cut out.
class WindowCardShadow : public QWidget {
public:
    explicit WindowCardShadow(WindowCard* card, QWidget* parent) : QWidget(parent), card_(card) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    // The larger of the two themes' reaches, so a theme switch needs no new geometry.
    int reach() const { return int(std::max(shadowReach(AppPalette::light().shadowCard), shadowReach(AppPalette::dark().shadowCard))); }
    // The full-strength shadow of the card's current size and radius, in this widget's coordinates.
    const QPixmap& image() {
        const ShadowList& shadows = AppPalette::of(card_).shadowCard;
        const double radius = card_->paintedLook().radius;
        const qreal dpr = devicePixelRatioF();
        // A fade changes only the opacity in paintEvent and keeps this cache; a changing radius
        // rebuilds it. Comparing the shadow lists catches a theme switch.
        if (cache_.isNull() || cacheSize_ != size() || cacheShadows_ != shadows || cacheRadius_ != radius || cacheDpr_ != dpr) {
            cacheSize_ = size();
            cacheShadows_ = shadows;
            cacheRadius_ = radius;
            cacheDpr_ = dpr;
            // Sized in device pixels: 400 by 300 at a ratio of 1.5 becomes 600 by 450.
            cache_ = QPixmap(size() * dpr);
            cache_.setDevicePixelRatio(dpr);
            cache_.fill(Qt::transparent);
            QPainter p(&cache_);
            p.setRenderHint(QPainter::Antialiasing);
            // syncOverlays makes this widget the card's rectangle grown by reach on each side, so
            // shrinking it by reach gives back the card's box.
            const QRectF box = QRectF(rect()).adjusted(reach(), reach(), -reach(), -reach());
            paintBoxShadows(p, box, radius, shadows);
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.fillPath(card_->cardShape(box), Qt::black);
        }
        return cache_;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const double strength = card_->paintedLook().shadow;
        if (strength <= 0) return;
        QPainter p(this);
        p.setOpacity(strength);
        p.drawPixmap(0, 0, image());
    }

private:
    WindowCard* card_;
    QPixmap cache_;
    QSize cacheSize_;
    ShadowList cacheShadows_;
    double cacheRadius_ = -1;
    qreal cacheDpr_ = 0;
};

void WindowCardCorners::paintEvent(QPaintEvent*) {
    const WindowCard::Look look = card_->paintedLook();
    const QRectF box = rect();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (look.radius > 0) {
        if (outsideSize_ != size() || outsideRadius_ != look.radius) {
            outsideSize_ = size();
            outsideRadius_ = look.radius;
            outside_ = QPainterPath();
            outside_.addRect(box);
            outside_ = outside_.subtracted(card_->cardShape(box));
        }
        const QPainterPath& outside = outside_;
        // What lies behind the card: the backdrop layer below it, else the window's own gradient.
        const WindowBackdropLayer* layer = WindowBackdropLayer::of(card_->parentWidget());
        if (layer && layer->paintsTransparent()) {
            // On Mica the corners must let the system's material through, so the child's pixels
            // are erased, not painted over. SourceOver is then restored for the shadow and border
            // that follow.
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.fillPath(outside, Qt::black);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        } else {
            const QWidget* behind = layer ? static_cast<const QWidget*>(layer) : card_->window();
            QBrush brush = layer ? layer->backdropBrush() : windowBackdropBrush(AppPalette::of(card_), behind->rect());
            brush.setTransform(QTransform::fromTranslate(-card_->mapTo(behind, QPoint()).x(), -card_->mapTo(behind, QPoint()).y()));
            p.fillPath(outside, brush);
        }
        // The corners just painted cover the shadow widget's part there, so the same image is
        // drawn again, clipped to them.
        if (look.shadow > 0 && card_->shadow_) {
            auto* shadow = static_cast<WindowCardShadow*>(card_->shadow_.data());
            p.save();
            p.setClipPath(outside);
            p.setOpacity(look.shadow);
            // Both geometries are in the parent's coordinates; their difference is (-reach,
            // -reach), where the image starts relative to the card.
            p.drawPixmap(shadow->geometry().topLeft() - card_->geometry().topLeft(), shadow->image());
            p.restore();
        }
    }
    if (look.border > 0) {
        QColor c = AppPalette::of(card_).border;
        c.setAlphaF(c.alphaF() * look.border);
        p.setPen(QPen(c, 1));
        p.setBrush(Qt::NoBrush);
        // Half a pixel inwards puts the one-pixel pen on the outermost pixel row instead of
        // straddling the edge.
        p.drawPath(card_->cardShape(box.adjusted(0.5, 0.5, -0.5, -0.5)));
    }
}

WindowCard::WindowCard(double radius, QWidget* child, WindowBackdropKind backdrop, QWidget* parent)
    : QWidget(parent), radius_(radius), backdrop_(backdrop), highContrast_(systemBackdropProbe().highContrast()) {
    setObjectName(QStringLiteral("window-card"));
    motion_ = new MotionController(std::chrono::milliseconds(200), this);
    fillLayout(this);
    corners_ = new WindowCardCorners(this);
    // With both ends equal and the motion at its end, the card starts in its final look and no
    // change runs.
    from_ = to_ = targetLook();
    motion_->setValue(1);
    connect(motion_, &MotionController::valueChanged, this, [this] {
        update();
        corners_->fitMask();
        corners_->update();
        if (shadow_) shadow_->update();
    });
    setChild(child);
    repaintOnPaletteChange(this);
    repaintOnPaletteChange(corners_);
}

WindowCard::~WindowCard() {
    // The shadow belongs to the card's parent, so destroying the card alone would leave it behind.
    // The QPointer is null if the parent deleted it first.
    if (shadow_) delete shadow_.data();
}

void WindowCard::setChild(QWidget* child) {
    replaceChild(this, child_, child);
    corners_->raise();
}

void WindowCard::setRadius(double radius) {
    radius_ = radius;
    retarget();
}

void WindowCard::setBackdrop(WindowBackdropKind backdrop) {
    backdrop_ = backdrop;
    retarget();
}

void WindowCard::setHighContrast(bool on) {
    highContrast_ = on;
    retarget();
}

// At radius 8, dark gives border 1 and shadow 0, light on Mica gives 1 for both, and light on the
// gradient or in high contrast gives 0 for both. A radius of 0 or less gives a square card with
// neither.
WindowCard::Look WindowCard::targetLook() const {
    const bool dark = themeOf(this).isDark();
    const bool rounded = radius_ > 0;
    const bool lightMica = !dark && rounded && backdrop_ == WindowBackdropKind::mica && !highContrast_;
    return {std::max(0.0, radius_), (dark && rounded) || lightMica ? 1.0 : 0.0, lightMica ? 1.0 : 0.0};
}

WindowCard::Look WindowCard::paintedLook() const {
    const double t = motion_->value();
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return {mix(from_.radius, to_.radius), mix(from_.border, to_.border), mix(from_.shadow, to_.shadow)};
}

// Uses the painted radius, not the target's, so fill, corners, shadow cut-out and border agree at
// each step of a change.
QPainterPath WindowCard::cardShape(const QRectF& box) const {
    QPainterPath path;
    const double r = paintedLook().radius;
    if (r > 0) path.addRoundedRect(box, r, r);
    else path.addRect(box);
    return path;
}

void WindowCard::retarget() {
    const Look target = targetLook();
    // An unchanged target must not restart the motion, so the setters may be called again with the
    // same value.
    if (target == to_) return;
    // The look on screen is read before to_ and the motion value change. A change from radius 8 to
    // 0 that is reversed at 4 thus goes on from 4, without a jump.
    from_ = paintedLook();
    to_ = target;
    motion_->setValue(0);
    motion_->forward();
    syncOverlays();
}

void WindowCard::syncOverlays() {
    // Events reach the card while its constructor is still creating children, before corners_ is
    // set.
    if (!corners_) return;
    corners_->setGeometry(rect());
    corners_->fitMask();
    corners_->raise();
    // Either side counts: at the start of a fade-in only the target has a shadow, during a
    // fade-out only the painted look.
    const bool wantShadow = to_.shadow > 0 || paintedLook().shadow > 0;
    if (wantShadow && !shadow_ && parentWidget()) shadow_ = new WindowCardShadow(this, parentWidget());
    if (!shadow_) return;
    // stackUnder works only between siblings, so the shadow follows the card to its new parent
    // first. setParent also hides it, and setVisible at the end brings it back.
    if (shadow_->parentWidget() != parentWidget()) shadow_->setParent(parentWidget());
    const int reach = static_cast<WindowCardShadow*>(shadow_.data())->reach();
    shadow_->setGeometry(geometry().adjusted(-reach, -reach, reach, reach));
    shadow_->stackUnder(this);
    shadow_->setVisible(isVisible() && wantShadow);
}

void WindowCard::paintEvent(QPaintEvent*) {
    // A theme switch changes the look too; it is noticed here, where the palette is read.
    if (targetLook() != to_) QMetaObject::invokeMethod(this, [this] { retarget(); }, Qt::QueuedConnection);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppPalette::of(this).surface);
    p.drawPath(cardShape(rect()));
}

bool WindowCard::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        // The shadow is a sibling, so Qt does not move, hide or reparent it along with the card;
        // that has to happen here.
        syncOverlays();
        break;
    case QEvent::ChildAdded:
        // A new child is stacked above the corners and would cover them. The raise waits for the
        // event loop, as the child is still being added while this event runs.
        if (corners_ && static_cast<QChildEvent*>(event)->child() != corners_)
            QMetaObject::invokeMethod(corners_, [c = corners_] { c->raise(); }, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

}  // namespace kesto

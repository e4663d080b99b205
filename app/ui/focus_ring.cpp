#include "ui/focus_ring.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "ui/palette.h"
#include "ui/theme.h"

namespace kesto {

namespace {
constexpr const char* kOptOutProperty = "kestoFocusRingOptOut";
constexpr double kTallLimit = 120;

// Keyboard mode is one fact for the whole process; every layer listens to its changes.
ViewValue<bool>& keyboardModeValue() {
    static auto* v = new ViewValue<bool>(false);
    return *v;
}

}  // namespace

bool isKeyboardModeKey(int key) {
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        // Fn reaches Qt, when at all, as an unknown key.
        return key == 0 || key == Qt::Key_unknown;
    }
}

namespace {

// Editable text shows its own caret, so it and everything inside it get no ring.
bool isEditableText(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return !e->isReadOnly();
    if (auto* e = qobject_cast<const QTextEdit*>(w)) return !e->isReadOnly();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w)) return !e->isReadOnly();
    if (qobject_cast<const QAbstractSpinBox*>(w)) return true;
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->isEditable();
    return false;
}

bool hasTraversableDescendant(const QWidget* w) {
    const auto children = w->findChildren<QWidget*>();
    for (const QWidget* c : children)
        if ((c->focusPolicy() & Qt::TabFocus) && c->isVisibleTo(w) && c->isEnabled()) return true;
    return false;
}

bool finite(const QRectF& r) {
    return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.right()) && std::isfinite(r.bottom());
}
}  // namespace

FocusRingOptOut::FocusRingOptOut(QWidget* child, QWidget* parent) : QWidget(parent) {
    apply(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) layout->addWidget(child);
}

void FocusRingOptOut::apply(QWidget* widget) {
    if (widget) widget->setProperty(kOptOutProperty, true);
}

bool FocusRingOptOut::covers(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->property(kOptOutProperty).toBool()) return true;
    return false;
}

std::optional<FocusRingTarget> focusRingTarget(const QWidget* scope, const QWidget* focus) {
    if (!scope || !focus || focus == scope) return std::nullopt;
    // The focused widget must belong to the layer's window and be shown and laid out.
    if (!scope->isAncestorOf(focus) || focus->window() != scope->window()) return std::nullopt;
    if (!focus->isVisible() || focus->width() <= 0 || focus->height() <= 0) return std::nullopt;
    if (FocusRingOptOut::covers(focus)) return std::nullopt;
    for (const QWidget* w = focus; w && w != scope; w = w->parentWidget())
        if (isEditableText(w)) return std::nullopt;
    const QRectF rect(QPointF(focus->mapTo(scope, QPoint(0, 0))), QSizeF(focus->size()));
    if (!(rect.left() < rect.right() && rect.top() < rect.bottom()) || !finite(rect)) return std::nullopt;
    // A tall container whose children take focus is not ringed; a tall leaf is.
    if (rect.height() > kTallLimit && hasTraversableDescendant(focus)) return std::nullopt;
    FocusRingTarget target{rect, std::nullopt};
    for (const QWidget* w = focus->parentWidget(); w && w != scope; w = w->parentWidget()) {
        auto* area = qobject_cast<const QAbstractScrollArea*>(w);
        if (!area) continue;
        const QWidget* port = area->viewport();
        const QRectF clip(QPointF(port->mapTo(scope, QPoint(0, 0))), QSizeF(port->size()));
        const bool overlaps = rect.left() < clip.right() && clip.left() < rect.right() && rect.top() < clip.bottom() &&
                              clip.top() < rect.bottom();
        if (!overlaps) return std::nullopt;
        target.clip = clip;
        break;
    }
    return target;
}

double focusRingRadius(const QRectF& r) {
    const double w = r.width(), h = r.height(), shorter = std::min(w, h);
    const bool nearlySquare = std::abs(w - h) < 4 && shorter <= 56;
    const bool pill = h <= 48 && w > h && w <= 200;
    return nearlySquare || pill ? shorter / 2 : 10;
}

FocusRingOverlay::FocusRingOverlay(QWidget* content) : QWidget(content), content_(content) {
    setObjectName(QStringLiteral("focus-ring-layer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString());
    // Shown only over a ring's own area: a layer over the whole content would put every repaint
    // below it through the window's whole chain of widgets.
    setVisible(false);
    if (content) content->installEventFilter(this);
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this] { refreshRing(); });
    bindTheme(this, [this] {
        if (ringRect_) update();
    });
    raise();
    watchWindow();
    bindView(this, keyboardModeValue(), [this] { refreshRing(); });
}

FocusRingOverlay::~FocusRingOverlay() {
    if (qApp) qApp->removeEventFilter(this);
}

bool FocusRingOverlay::keyboardMode() { return keyboardModeValue().value(); }

void FocusRingOverlay::setKeyboardMode(bool on) {
    keyboardModeValue().set(on);
}

void FocusRingOverlay::watchWindow() {
    QWidget* win = content_ ? content_->window() : nullptr;
    if (win == window_) return;
    if (window_) window_->removeEventFilter(this);
    window_ = win;
    if (window_ && window_ != content_) window_->installEventFilter(this);
}

bool FocusRingOverlay::mounted() const { return content_ && content_->isVisible(); }

void FocusRingOverlay::refreshRing() {
    if (!mounted()) return;
    measureRing();
    if (afterFrameScheduled_) return;
    afterFrameScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        afterFrameScheduled_ = false;
        measureRing();
    });
}

void FocusRingOverlay::measureRing() {
    if (!content_ || !keyboardMode()) {
        setRing(std::nullopt, std::nullopt);
        return;
    }
    const auto target = focusRingTarget(content_, QApplication::focusWidget());
    if (!target) setRing(std::nullopt, std::nullopt);
    else setRing(target->rect, target->clip);
}

QRect FocusRingOverlay::ringPaintArea(const std::optional<QRectF>& ring, const std::optional<QRectF>& clip) const {
    if (!ring) return {};
    QRectF area = ring->adjusted(-6, -6, 6, 6);
    if (clip) area = area.intersected(clip->adjusted(-5, -5, 5, 5));
    return area.toAlignedRect();
}

void FocusRingOverlay::setRing(std::optional<QRectF> ring, std::optional<QRectF> clip) {
    if (ring == ringRect_ && clip == clipRect_) return;
    ringRect_ = ring;
    clipRect_ = clip;
    const QRect area = ringPaintArea(ringRect_, clipRect_).intersected(content_ ? content_->rect() : QRect());
    if (area.isEmpty()) {
        hide();
        return;
    }
    setGeometry(area);
    raise();
    show();
    update();
}

void FocusRingOverlay::paintEvent(QPaintEvent*) {
    if (!ringRect_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-pos());  // the ring is measured in the content's coordinates
    const QRectF r = ringRect_->adjusted(-3, -3, 3, 3);
    const double radius = focusRingRadius(r);
    if (clipRect_) p.setClipRect(clipRect_->adjusted(-4, -4, 4, 4));
    p.setPen(QPen(AppPalette::of(this).accent, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, radius, radius);
}

bool FocusRingOverlay::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!isKeyboardModeKey(key->key())) {
            setKeyboardMode(true);
            refreshRing();
        }
        break;  // never consumed
    }
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        if (keyboardMode()) {
            setKeyboardMode(false);
            refreshRing();
        }
        break;
    case QEvent::Resize:
        if (watched == content_) {
            refreshRing();
        } else if (watched == window_) {
            refreshRing();
        }
        break;
    case QEvent::ChildAdded:
        if (watched == content_) raise();
        break;
    case QEvent::ParentChange:
        if (watched == content_) watchWindow();
        break;
    case QEvent::UpdateRequest:
        // A frame of the window: while a ring shows, follow moving content once after it.
        if ((watched == window_ || (watched == content_ && content_->isWindow())) && mounted() && ringRect_ &&
            !remeasurePending_) {
            remeasurePending_ = true;
            QTimer::singleShot(0, this, [this] {
                remeasurePending_ = false;
                measureRing();
            });
        }
        break;
    default:
        break;
    }
    return false;
}

}  // namespace kesto

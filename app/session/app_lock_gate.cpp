#include "session/app_lock_gate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/bind.h"
#include "session/root_wrappers.h"
#include "core/router.h"
#include "session/app_lock_state.h"
#include "session/pin_entry_screen.h"
#include "ui/palette.h"

namespace kesto {

const Provider<std::shared_ptr<SecureScreenChannel>> secureScreenChannelProvider{
    "secureScreenChannelProvider", [](Ref&) { return std::make_shared<SecureScreenChannel>(); }};

void moveAppToBack(Container& container) {
    try {
        container.read(secureScreenChannelProvider)->invokeMethod(QStringLiteral("moveTaskToBack"));
    } catch (...) {
        // Not reported: the lock stays up either way.
    }
}

LockPage::LockPage(Container& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("lock-page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    bindView(this, container, appLockProvider, [this](const AppLockState& s) { follow(s.locked); });
}

void LockPage::follow(bool locked) {
    if (locked == (pin_ != nullptr)) return;
    if (!locked) {
        // Later: the change may come from inside one of the screen's own handlers.
        pin_->hide();
        pin_->deleteLater();
        pin_ = nullptr;
        return;
    }
    // A fresh screen each time: no digits, no error.
    auto* screen = new PinEntryScreen(container_, this);
    Container* c = &container_;
    connect(screen, &PinEntryScreen::backRefused, this, [c] { moveAppToBack(*c); });
    layout()->addWidget(screen);
    pin_ = screen;
    screen->setFocus();
}

void LockPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), AppPalette::of(this).canvas);
}

AppLockGate::AppLockGate(Router* backDispatcher, QWidget* child, QWidget* parent)
    : BackAwareWrapper(backDispatcher, child, parent) {}

AppLockGate::~AppLockGate() { setBackHandler(false); }

void AppLockGate::bindLock(Container& container) {
    container_ = &container;
    bindView(this, container, appLockProvider, [this](const AppLockState& s) { setCovered(s.covered()); });
}

void AppLockGate::setCovered(bool on) {
    if (on == covered()) return;
    setBackHandler(on);
    // The app stays mounted underneath; disabled, it takes no input while the lock lies over it.
    if (child()) child()->setEnabled(!on);
    if (on) {
        layer_ = new LockPage(*container_, this);
        layer_->setGeometry(rect());
        layer_->show();
        layer_->raise();
        if (auto* page = static_cast<LockPage*>(layer_); page->pinScreen()) page->pinScreen()->setFocus();
    } else {
        // Later: the change may come from inside a handler of the lock page itself.
        layer_->hide();
        layer_->deleteLater();
        layer_ = nullptr;
    }
}

void AppLockGate::setBackHandler(bool on) {
    if (on == backHandler_ || !qApp) return;
    backHandler_ = on;
    if (on) qApp->installEventFilter(this);
    else qApp->removeEventFilter(this);
}

bool AppLockGate::handleBack() {
    if (!covered()) return false;
    // The lock page is the layer's only page and refuses to be popped.
    if (container_) moveAppToBack(*container_);
    return true;
}

void AppLockGate::resizeEvent(QResizeEvent* event) {
    BackAwareWrapper::resizeEvent(event);
    if (layer_) layer_->setGeometry(rect());
}

bool AppLockGate::eventFilter(QObject* watched, QEvent* event) {
    if (backHandler_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Back)
        return handleBack();
    return BackAwareWrapper::eventFilter(watched, event);
}

}  // namespace kesto

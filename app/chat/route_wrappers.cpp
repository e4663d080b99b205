#include "chat/route_wrappers.h"

#include <QKeyEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "chat/room_back.h"
#include "core/router.h"
#include "ui/paint_utils.h"
#include "ui/panes.h"
#include "ui/window_size_watch.h"

namespace kesto {

BackButton::BackButton(QWidget* parent) : AppIconButton(glyph::arrowLeft, QStringLiteral("뒤로"), 40, kDefaultIconSize,
                                                        &AppPalette::textPrimary, parent) {
    connect(this, &QAbstractButton::clicked, this, [this] { goBackFromRoom(this); });
}

RoomBackGuard::RoomBackGuard(bool intercept, QWidget* child, QWidget* parent)
    : QWidget(parent), intercept_(intercept), child_(child) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) layout->addWidget(child);
}

bool RoomBackGuard::backRequested() {
    Router& router = routerOf(this);
    const bool popped = !intercept_ && router.canPop();
    if (popped) router.pop();
    else goBackFromRoom(router);
    return popped;
}

void RoomBackGuard::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Back) return QWidget::keyPressEvent(event);
    event->accept();
    backRequested();
}

PhoneOrDesktop::PhoneOrDesktop(QWidget* phone, QWidget* desktop, QWidget* parent)
    : QWidget(parent), phone_(phone), desktop_(desktop) {
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(phone);
    stack_->addWidget(desktop);
    watch_ = new WindowSizeWatch(this, [this](QSize size) { follow(size); });
    follow(watch_->windowSize());
}

bool PhoneOrDesktop::showsPhone() const { return stack_->currentWidget() == phone_; }

void PhoneOrDesktop::follow(QSize windowSize) { stack_->setCurrentWidget(isPhoneWidth(windowSize.width()) ? phone_ : desktop_); }

}  // namespace kesto

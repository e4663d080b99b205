/*
 * Wraps one child page edge to edge and answers the back key, popping the route when allowed and
 * otherwise running the app's own back step.
 */
#include "chat/route_wrappers.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "chat/room_back.h"
#include "core/router.h"

namespace kesto {

RoomBackGuard::RoomBackGuard(bool intercept, QWidget* child, QWidget* parent)
    : QWidget(parent), intercept_(intercept), child_(child) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) layout->addWidget(child);
}

bool RoomBackGuard::backRequested() {
    Router& router = routerOf(this);
    // With intercept set canPop is not asked, so even a poppable route goes to goBackFromRoom and
    // the answer is false.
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

}  // namespace kesto

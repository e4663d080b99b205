/*
 * Connects pages to the router and to the window's width. Back requests either pop the route or
 * run the app's back step, and the width decides which form is on show. PhoneOrDesktop keeps both
 * forms and flips between them, while RouteShell builds a new frame for each switch and carries
 * the branch stack over.
 */
#include "settings/route_wrappers.h"

#include <QKeyEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "chat/room_back.h"
#include "core/router.h"
#include "frame/main_frame.h"
#include "frame/frame_holders.h"
#include "frame/shortcut_dispatcher.h"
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

// With intercept set the answer is false even if the router could pop, since goBackFromRoom runs
// instead.
bool RoomBackGuard::backRequested() {
    Router& router = routerOf(this);
    const bool popped = !intercept_ && router.canPop();
    if (popped) router.pop();
    else goBackFromRoom(router);
    return popped;
}

void RoomBackGuard::keyPressEvent(QKeyEvent* event) {
    // Other keys go to the base class, which ignores them so that they can reach the parent.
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
    // Picks the form for the current width; the watch covers later changes.
    follow(watch_->windowSize());
}

bool PhoneOrDesktop::showsPhone() const { return stack_->currentWidget() == phone_; }

void PhoneOrDesktop::follow(QSize windowSize) { stack_->setCurrentWidget(isPhoneWidth(windowSize.width()) ? phone_ : desktop_); }

RouteShell::RouteShell(Container& container, NavigationShell& shell, FrameFactory makeFrame, QWidget* parent)
    : QWidget(parent), shell_(shell), makeFrame_(std::move(makeFrame)) {
    setObjectName(QStringLiteral("route-shell"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    holder_ = new QWidget;
    auto* inner = new QVBoxLayout(holder_);
    inner->setContentsMargins(0, 0, 0, 0);
    host_ = new ShortcutDispatcher(container, shell, holder_);
    layout->addWidget(host_);
    bindLocation(this, shell.router(), [this](const QString& location) {
        if (frame_) frame_->setPath(location);
    });
    watch_ = new WindowSizeWatch(this, [this](QSize size) {
        // Rebuilds only when the form changes: 700 to 650 pixels keeps the frame, 610 to 590
        // replaces it.
        if (isPhoneWidth(size.width()) != phone_) build(isPhoneWidth(size.width()));
    });
    // Called directly because phone_ starts false: on a desktop width the comparison above would
    // find no change and no frame would be made.
    build(isPhoneWidth(watch_->windowSize().width()));
}

QWidget* RouteShell::content() const { return shell_.branchStack(); }

void RouteShell::build(bool phone) {
    phone_ = phone;
    ShellFrame* old = frame_;
    ShellFrame* next = makeFrame_(shell_, phone);
    next->setPath(shell_.router().location());
    next->setContent(shell_.branchStack());  // moves the same content, with its pages, over
    holder_->layout()->addWidget(next);
    frame_ = next;
    // The old frame goes only after the content has moved out, as Qt deletes a widget's children
    // with it.
    if (old) {
        old->hide();
        old->deleteLater();
    }
}

}  // namespace kesto

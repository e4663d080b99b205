#include "frame/route_shell.h"

#include <QVBoxLayout>

#include "core/router.h"
#include "frame/phone_frame.h"
#include "frame/shortcut_dispatcher.h"
#include "frame/side_panel.h"
#include "frame_model/frame_holders.h"
#include "people/screens/profile_views.h"
#include "ui/window_size_watch.h"

namespace kesto {

namespace {
// The views the pages below the frame place (the phone bars; the people screens' favourites list
// and person card).
void giveFrameViews(Container& container) {
    const std::shared_ptr<FrameRegistry> registry = container.read(frameRegistryProvider);
    registry->phoneTopBar = [](Container& c, const QString& key, QWidget* parent) -> QWidget* {
        return new PhoneTopBar(c, key, parent);
    };
    registry->phoneTabBar = [](Container& c, std::optional<PhoneTab> selected, std::function<void(PhoneTab)> onTab,
                               const QString& key, QWidget* parent) -> QWidget* {
        return new PhoneTabBar(c, selected, std::move(onTab), key, parent);
    };
    givePeopleViews(container);  // the favourites list and the person card
}
}  // namespace

RouteShell::RouteShell(Container& container, NavigationShell& shell, FrameFactory makeFrame, QWidget* parent)
    : QWidget(parent), shell_(shell), makeFrame_(std::move(makeFrame)) {
    setObjectName(QStringLiteral("route-shell"));
    giveFrameViews(container);  // before any page of the shell is built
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
        if (isPhoneWidth(size.width()) != phone_) build(isPhoneWidth(size.width()));
    });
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
    if (old) {
        old->hide();
        old->deleteLater();
    }
}

}  // namespace kesto

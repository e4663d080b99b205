/*
 * Keeps the first page of the mail branch built and lays at most one routed page over it. Each
 * router location is numbered and handed to the guard, which calls back to show it or to send the
 * router to another. Showing a location swaps the upper page and leaves the first one alone.
 */
#include "mail/mail_section_host.h"

#include <QStackedLayout>

namespace kesto {

// Members are initialised in declaration order: root_ is built from branch_, so branch_ comes
// before it, and guard_ comes last because its callbacks use the others.
MailSectionHost::MailSectionHost(Container& container, RouteDef branch, const RouteState& first, QWidget* parent)
    : QWidget(parent),
      branch_(std::move(branch)),
      stack_(new QStackedLayout(this)),
      root_(branch_.build ? branch_.build(RouteState{branch_.path, branch_.path, branch_.path, {}, {}, {}}) : new QWidget),
      guard_(
          container, this, [this](const SectionTarget& t) { showLocation(t); },
          [this](const SectionTarget& t) { routerOf(this).go(t.location, t.extra); }) {
    setObjectName(QStringLiteral("mail-section"));
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(root_);
    guard_.start(SectionTarget{first.location, first.extra, ++events_});
}

MailSectionHost::~MailSectionHost() = default;

void MailSectionHost::follow(const RouteState& state) { guard_.follow(SectionTarget{state.location, state.extra, ++events_}); }

void MailSectionHost::showLocation(const SectionTarget& target) {
    QWidget* next = nullptr;
    if (const std::optional<RouteMatch> m = matchRouteTree(branch_, target.location, target.extra);
        m && m->route != &branch_ && m->route->build)
        next = m->route->build(m->state);
    if (sub_) {
        stack_->removeWidget(sub_);
        sub_->hide();
        sub_->deleteLater();  // the page may be the one whose event moved the section
    }
    sub_ = next;
    if (next) {
        stack_->addWidget(next);
        stack_->setCurrentWidget(next);
    } else {
        stack_->setCurrentWidget(root_);
    }
}

void followMailSection(QWidget* page, const RouteState& state) {
    if (auto* host = qobject_cast<MailSectionHost*>(page)) host->follow(state);
}

}  // namespace kesto

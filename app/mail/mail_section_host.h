#pragma once

// The main window's mail section: one page for every location of the mail branch, so that an
// unsent mail is asked about before a change of the mail location takes its form away.

#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/router.h"
#include "core/section_events.h"
#include "core/state_container.h"
#include "mail/mail_compose_guard.h"

class QStackedLayout;

namespace kesto {

// Shows the mail location it remembers: the page of the branch route the location names
// ("/mail/compose", "/mail/<folder>/<uid>") over the section's first page, which stays built.
// The router hands it every new mail location (`follow`); it passes the mail location guard, whose
// "계속 쓰기" sends the router back to the shown location.
class MailSectionHost : public QWidget {
    Q_OBJECT
public:
    // `branch`: the mail branch's routes; its own page builder makes the first page.
    MailSectionHost(Container& container, RouteDef branch, const RouteState& first, QWidget* parent = nullptr);
    ~MailSectionHost() override;

    void follow(const RouteState& state);
    QWidget* rootPage() const { return root_; }
    // The page over the first one; none at "/mail" or a location no route takes.
    QWidget* subPage() const { return sub_; }
    const std::optional<SectionTarget>& shown() const { return guard_.shown(); }
    bool isAsking() const { return guard_.isAsking(); }

private:
    void showLocation(const SectionTarget& target);

    RouteDef branch_;
    QStackedLayout* stack_;
    QWidget* root_;
    QPointer<QWidget> sub_;
    int events_ = 0;  // numbers the router's locations, whose extra values cannot be compared
    MailLocationGuard guard_;
};

// The mail branch's `RouteDef::follow`.
void followMailSection(QWidget* page, const RouteState& state);

}  // namespace kesto

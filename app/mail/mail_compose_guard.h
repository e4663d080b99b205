#pragma once

// The question asked before an unsent mail is thrown away, and the rule that asks it when the
// location a mail view shows changes.

#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/async.h"
#include "core/section_events.h"
#include "core/state_container.h"

namespace kesto {

// "쓰던 메일을 버릴까요?": true when "버리기" was chosen; "계속 쓰기" or a dismissed dialog keeps.
QCoro::Task<bool> confirmDiscardMail(QWidget* context);

// The mail location guard of a view that shows mail locations (the workspace's mail block, the
// main window's mail section): every new location passes it. The shown location again changes
// nothing and drops a held one; another is shown at once unless a compose form holds unsent
// content, then it is held (the latest wins) until the user answers: "버리기" shows it,
// "계속 쓰기" hands the shown location back to where the locations come from.
class MailLocationGuard {
public:
    using Step = std::function<void(const SectionTarget&)>;
    MailLocationGuard(Container& container, QWidget* context, Step show, Step putBack);

    // The first location, shown without a question.
    void start(const SectionTarget& first);
    void follow(const SectionTarget& entry);
    const std::optional<SectionTarget>& shown() const { return shown_; }
    bool isAsking() const { return asking_; }

private:
    QCoro::Task<void> ask();
    void show(const SectionTarget& target);

    Container& container_;
    QWidget* context_;
    Step show_;
    Step putBack_;
    std::optional<SectionTarget> shown_;
    std::optional<SectionTarget> held_;
    bool asking_ = false;
    bool puttingBack_ = false;  // the location that arrives now is the guard's own
    TaskScope scope_;
};

}  // namespace kesto

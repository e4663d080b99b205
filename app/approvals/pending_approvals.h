#pragma once

// The approvals the user has sent off but that may still be undone (scheduled) or that the
// server has taken while the lists still show them (committed). Nothing schedules yet: both sets
// stay empty until approving with an undo window exists.

#include <QString>
#include <set>

#include "core/state_container.h"

namespace kesto {

struct PendingApprovalsState {
    std::set<QString> committed;
    std::set<QString> scheduled;
    bool operator==(const PendingApprovalsState&) const = default;
};

class PendingApprovalsNotifier : public Notifier<PendingApprovalsState> {
public:
    PendingApprovalsNotifier() : Notifier<PendingApprovalsState>({}) {}
    bool isScheduled(const QString& id) const { return state().scheduled.count(id) > 0; }
};

// Follows the chat session: a new session starts with both sets empty.
extern const NotifierProvider<PendingApprovalsNotifier> pendingApprovalsProvider;

}  // namespace kesto

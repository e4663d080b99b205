#pragma once

// The updater as the rest of the client sees it: whether updates install by themselves, the
// state of the one controller, the install step and what its outcome says to the user. This
// build has no update channel yet, so its status never becomes ready.

#include <QCoroTask>
#include <QString>
#include <optional>

#include "core/state_container.h"
#include "update/update_install.h"

namespace kesto {

enum class UpdaterStatus { idle, checking, downloading, ready, failed };
QString updaterStatusName(UpdaterStatus status);

struct UpdateState {
    UpdaterStatus status = UpdaterStatus::idle;
    std::optional<QString> version;  // the update's version, while downloading and when ready
    bool operator==(const UpdateState&) const = default;
};

enum class InstallAttemptResult { nothing, launched, damaged, unconfirmed, withdrawn, failed };
QString installAttemptResultName(InstallAttemptResult result);

class AutoUpdateController : public Notifier<UpdateState> {
public:
    AutoUpdateController() : Notifier(UpdateState{}) {}
    // Installs the prepared update; without one there is nothing to install.
    QCoro::Task<InstallAttemptResult> installPrepared(InstallerRelaunchMode mode);
};
extern const NotifierProvider<AutoUpdateController> autoUpdateControllerProvider;

// The preference "autoUpdate"; on when it is absent.
extern const Provider<bool> autoUpdateEnabledProvider;

// What to tell the user after an install attempt; none when the installer started or there was
// nothing to install.
std::optional<QString> installResultMessage(InstallAttemptResult result);

// The version offered for a restart: the prepared update's, while updates install by themselves.
std::optional<QString> preparedUpdateOffer(const UpdateState& state, bool autoUpdateEnabled);

}  // namespace kesto

#include "update/auto_update.h"

#include "core/config.h"
#include "core/errors.h"
#include "core/preferences.h"

namespace kesto {

QString updaterStatusName(UpdaterStatus status) {
    switch (status) {
    case UpdaterStatus::idle: return QStringLiteral("UpdaterStatus.idle");
    case UpdaterStatus::checking: return QStringLiteral("UpdaterStatus.checking");
    case UpdaterStatus::downloading: return QStringLiteral("UpdaterStatus.downloading");
    case UpdaterStatus::ready: return QStringLiteral("UpdaterStatus.ready");
    case UpdaterStatus::failed: return QStringLiteral("UpdaterStatus.failed");
    }
    return {};
}

QString installAttemptResultName(InstallAttemptResult result) {
    switch (result) {
    case InstallAttemptResult::nothing: return QStringLiteral("InstallAttemptResult.nothing");
    case InstallAttemptResult::launched: return QStringLiteral("InstallAttemptResult.launched");
    case InstallAttemptResult::damaged: return QStringLiteral("InstallAttemptResult.damaged");
    case InstallAttemptResult::unconfirmed: return QStringLiteral("InstallAttemptResult.unconfirmed");
    case InstallAttemptResult::withdrawn: return QStringLiteral("InstallAttemptResult.withdrawn");
    case InstallAttemptResult::failed: return QStringLiteral("InstallAttemptResult.failed");
    }
    return {};
}

QCoro::Task<InstallAttemptResult> AutoUpdateController::installPrepared(InstallerRelaunchMode) {
    // Nothing is ever prepared here: there is no update channel to download from yet.
    co_return InstallAttemptResult::nothing;
}

const NotifierProvider<AutoUpdateController> autoUpdateControllerProvider{
    "autoUpdateControllerProvider", [](Ref&) { return std::make_shared<AutoUpdateController>(); }};

const Provider<bool> autoUpdateEnabledProvider{"autoUpdateEnabledProvider", [](Ref& ref) {
    std::shared_ptr<Preferences> prefs;
    try {
        prefs = ref.read(preferencesProvider);
    } catch (const StateError&) {
        return true;  // no preference file (a test container): the default
    }
    return !prefs || prefs->getBool(QStringLiteral("autoUpdate")).value_or(true);
}};

std::optional<QString> installResultMessage(InstallAttemptResult result) {
    switch (result) {
    case InstallAttemptResult::nothing:
    case InstallAttemptResult::launched: return std::nullopt;
    case InstallAttemptResult::damaged: return QStringLiteral("받은 파일이 손상돼 설치하지 않았어요. 다시 받아 둘게요.");
    case InstallAttemptResult::unconfirmed:
        return QStringLiteral("서버에 연결하지 못해 설치하지 않았어요. 잠시 뒤 다시 해 주세요.");
    case InstallAttemptResult::withdrawn: return QStringLiteral("이 버전은 더 이상 제공되지 않아 설치하지 않았어요.");
    case InstallAttemptResult::failed: return QStringLiteral("설치를 시작하지 못했어요. 잠시 뒤 다시 해 주세요.");
    }
    return std::nullopt;
}

std::optional<QString> preparedUpdateOffer(const UpdateState& state, bool autoUpdateEnabled) {
    if (!autoUpdateEnabled || state.status != UpdaterStatus::ready) return std::nullopt;
    return state.version.value_or(QString());
}

}  // namespace kesto

#pragma once

// The devices signed in to the account, each but this one with its own sign-out.

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/async_value.h"
#include "core/state_container.h"
#include "session/auth_api.h"
#include "settings/settings_frame.h"

class QVBoxLayout;

namespace kesto {

// The account's devices in the server's order; made again when no card shows them any more,
// so a card shown anew fetches them again.
extern const AsyncProvider<std::vector<DeviceInfo>> loginDevicesProvider;

// "웹 (<name>)" for a web device not named "웹 브라우저", else the name.
QString deviceLabel(const DeviceInfo& device);
// What the list area says when the devices did not come: the ApiError's message, else a fixed line.
QString loginDevicesFailureText(std::exception_ptr error);

class LoginDevicesCard : public SettingsCard {
    Q_OBJECT
public:
    explicit LoginDevicesCard(Container& container, QWidget* parent = nullptr);
    // "loading", "failed" or "listed".
    QString shownState() const { return shownState_; }
    const std::optional<QString>& revokeError() const { return revokeError_; }

private:
    void refresh(const AsyncValue<std::vector<DeviceInfo>>& devices);
    void showRevokeError();
    QCoro::Task<void> revokeLoginDevice(DeviceInfo device);

    Container& container_;
    QWidget* area_;
    QVBoxLayout* rows_;
    SettingsNote* revokeNote_;
    std::optional<QString> revokeError_;
    QString shownState_;
};

}  // namespace kesto

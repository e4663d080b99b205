#pragma once

// The devices signed in to the account, each but this one with its own sign-out.

#include <QWidget>

#include "core/state_container.h"
#include "settings/settings_frame.h"

namespace kesto {

class LoginDevicesCard : public SettingsCard {
    Q_OBJECT
public:
    explicit LoginDevicesCard(Container& container, QWidget* parent = nullptr);
};

}  // namespace kesto

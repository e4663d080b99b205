#pragma once

// The system section's cards: general settings and version ("일반"), and which services answer
// ("연결 상태").

#include <QWidget>

#include "core/state_container.h"
#include "settings/settings_frame.h"

namespace kesto {

class SystemGeneralCard : public SettingsCard {
    Q_OBJECT
public:
    explicit SystemGeneralCard(Container& container, QWidget* parent = nullptr);
};

class ConnectionStatusCard : public SettingsCard {
    Q_OBJECT
public:
    explicit ConnectionStatusCard(Container& container, QWidget* parent = nullptr);
};

}  // namespace kesto

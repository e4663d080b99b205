#pragma once

// The own profile in the settings: the card "내 정보" and the tile that heads the settings list.

#include <QWidget>

#include "core/state_container.h"
#include "settings/settings_frame.h"

namespace kesto {

class MyInfoCard : public SettingsCard {
    Q_OBJECT
public:
    explicit MyInfoCard(Container& container, QWidget* parent = nullptr);
};

class SettingsProfileTile : public QWidget {
    Q_OBJECT
public:
    explicit SettingsProfileTile(Container& container, QWidget* parent = nullptr);
};

}  // namespace kesto

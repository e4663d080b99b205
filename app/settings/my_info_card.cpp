#include "settings/my_info_card.h"

namespace kesto {

MyInfoCard::MyInfoCard(Container&, QWidget* parent) : SettingsCard(QStringLiteral("내 정보"), {}, parent) {}

SettingsProfileTile::SettingsProfileTile(Container&, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settings-profile"));
}

}  // namespace kesto

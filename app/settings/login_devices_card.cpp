#include "settings/login_devices_card.h"

namespace kesto {

LoginDevicesCard::LoginDevicesCard(Container&, QWidget* parent) : SettingsCard(QStringLiteral("로그인된 기기"), {}, parent) {}

}  // namespace kesto

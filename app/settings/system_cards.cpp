#include "settings/system_cards.h"

namespace kesto {

SystemGeneralCard::SystemGeneralCard(Container&, QWidget* parent) : SettingsCard(QStringLiteral("일반"), {}, parent) {}

ConnectionStatusCard::ConnectionStatusCard(Container&, QWidget* parent)
    : SettingsCard(QStringLiteral("연결 상태"), {}, parent) {}

}  // namespace kesto

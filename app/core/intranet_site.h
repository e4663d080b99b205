#pragma once

// Opening the company intranet site from the menus. It reads the frame's portal address, so it
// is built above the frame, with the features.

#include <QString>
#include <optional>

#include "core/helpers.h"
#include "core/state_container.h"

class QWidget;

namespace kesto {

// Opens the company intranet site, or tells why not in a snack message.
void openIntranetSite(QWidget* context, Container& container);
// The decision alone: the message to show, or none when the opener took the address.
std::optional<QString> intranetSiteOutcome(const std::optional<QString>& address, const LinkOpener& opener);

inline const QString kIntranetOpenFailed = QStringLiteral("사내 사이트를 열 수 없습니다");
inline const QString kIntranetNotSet = QStringLiteral("관리자가 사내 사이트 주소를 아직 정하지 않았습니다");

}  // namespace kesto

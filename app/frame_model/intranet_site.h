#pragma once

// The company intranet site: its portal address, read from the server for each chat session,
// and opening it from the menus.

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "core/async_value.h"
#include "core/helpers.h"
#include "core/state_container.h"

class QWidget;

namespace kesto {

class ChatSession;

// The intranet portal's address from GET "/api/connections/portal": the text under "url", none
// for null, a missing key, another type or any failure.
QCoro::Task<std::optional<QString>> fetchIntranetPortalAddress(std::shared_ptr<ChatSession> session);
// The company intranet portal address; none without a chat session or on failure.
extern const AsyncProvider<std::optional<QString>> intranetPortalAddressProvider;

// Opens the company intranet site, or tells why not in a snack message.
void openIntranetSite(QWidget* context, Container& container);
// The decision alone: the message to show, or none when the opener took the address.
std::optional<QString> intranetSiteOutcome(const std::optional<QString>& address, const LinkOpener& opener);

inline const QString kIntranetOpenFailed = QStringLiteral("사내 사이트를 열 수 없습니다");
inline const QString kIntranetNotSet = QStringLiteral("관리자가 사내 사이트 주소를 아직 정하지 않았습니다");

}  // namespace kesto

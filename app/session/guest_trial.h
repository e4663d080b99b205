#pragma once

// The guest trial's texts: what the login screen says when a trial could not start, and the
// badge with the time left before the trial account is deleted.

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/api_error.h"
#include "core/person.h"
#include "core/state_container.h"

namespace kesto {

// Fixed at build time: the login screen asks the server for the trial (true when delivered).
extern const Provider<bool> guestTrialBuild;
// Fixed at build time: a demonstration build says so beside its version (none is made yet).
extern const Provider<bool> demoBuildProvider;

inline const QString kGuestStartFailed = QStringLiteral("게스트 체험을 시작하지 못했습니다. 잠시 후 다시 시도해 주세요");

QString guestErrorText(const ApiError& error);
QString guestBadgeText(const QDateTime& expiresAt, const QDateTime& now);
// The badge's text for a profile; none when it is no guest's.
std::optional<QString> guestBadgeTextFor(const UserProfile& profile, const QDateTime& now);

}  // namespace kesto

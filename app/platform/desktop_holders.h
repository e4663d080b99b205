#pragma once

// Desktop-integration holders the root views keep alive or read, before that subsystem's own.

#include <QString>
#include <optional>

#include "core/person.h"
#include "frame/feature_seams.h"

namespace kesto {

// Both work by themselves once created: the window's theme follows the app's, new messages are
// announced. The root view keeps them alive.
extern const BackgroundHolder windowThemeSyncProvider;
extern const BackgroundHolder messageArrivalProvider;

// A pop-out window's title: the room's title followed by " - KESTO v2".
QString chatWindowTitleFor(const CachedRoom& room, const std::optional<UserProfile>& account);

}  // namespace kesto

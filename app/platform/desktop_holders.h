#pragma once

// Desktop-integration holders the root views keep alive or read, before that subsystem's own.

#include <QPointer>
#include <chrono>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/person.h"
#include "store/chat_database.h"
#include "platform/main_window_controller.h"
#include "ui/theme.h"

namespace kesto {

// Works by itself once created: the title bars follow the app's brightness (at once, and 300 ms
// after the last flip of the desktop's own setting). The root view keeps it alive.
extern const BackgroundHolder windowThemeSyncProvider;
// How a pop-out window's title bar is coloured; tests put a recording one here.
extern const Provider<TitleBarWriter*> popOutTitleBarWriterProvider;
// The pop-out windows' delay after a flip of the desktop's light-or-dark setting.
inline constexpr std::chrono::milliseconds kPlatformBrightnessSettle{300};

// A pop-out window's title: the room's title followed by " - KESTO v2".
QString chatWindowTitleFor(const RoomWithMembers& room, const std::optional<UserProfile>& account);

}  // namespace kesto

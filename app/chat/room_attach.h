#pragma once

// What the room view attaches with: the phone's attach sheet and the entry points that start a
// room's uploads.

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "chat/composer.h"
#include "link/upload_api.h"

class QWidget;

namespace kesto {

class RoomViewState;

// The phone's attach sheet ("attach-sheet": "attach-camera", "attach-gallery", "attach-file") at
// the foot of the context's window; none when dismissed or when the context goes meanwhile.
QCoro::Task<std::optional<AttachChoice>> showAttachChoice(QWidget* context);
// The sheet open in the window, if any (tests and screenshots).
QWidget* openAttachSheet(QWidget* window);

// Start an upload into the view's room for each file, in order, then show the newest message.
// Without a session nothing happens; of the paths only plain files count (links followed).
void uploadFilesToRoom(RoomViewState& view, const std::vector<PickedFile>& files);
void uploadPathsToRoom(RoomViewState& view, const QStringList& paths);

// The photo's own path when it is a .jpg/.jpeg (any case) or there is no outgoing folder; else
// a copy named "KESTO_<microseconds>.jpg" in the outgoing folder.
QCoro::Task<QString> prepareCameraPhoto(RoomViewState& view, PickedFile photo);

}  // namespace kesto

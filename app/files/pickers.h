#pragma once

// How files come from the user: the system chooser (several files, or one photo), the image
// picker, the camera (none on this build), the "cameraRoom" preference and the copy of a photo
// into the outgoing folder.

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/state_container.h"
#include "link/upload_api.h"

class QWidget;

namespace kesto {

class Preferences;
class UploadManager;

// A chooser, picker or camera the platform refused.
class PickerPlatformError : public std::runtime_error {
public:
    explicit PickerPlatformError(const std::string& what) : std::runtime_error(what) {}
};

// Opens the system chooser for several files (no filter, no start folder) without blocking the
// window; the full paths of the local files chosen, none when cancelled.
using PickPathsFunction = std::function<QCoro::Task<QStringList>(QWidget* parent)>;
extern const Provider<PickPathsFunction> pickPathsProvider;
// The chosen files as picked files; on the web build nothing is picked.
using PickFilesFunction = std::function<QCoro::Task<std::vector<PickedFile>>(QWidget* parent)>;
extern const Provider<PickFilesFunction> pickFilesProvider;
// One photo in full quality from the camera, none when cancelled. This build has no camera:
// the platform error.
using CapturePhotoFunction = std::function<QCoro::Task<std::optional<PickedFile>>(QWidget* parent)>;
extern const Provider<CapturePhotoFunction> capturePhotoProvider;
inline constexpr int kCameraQuality = 90;

// One file of the group "사진" (jpg, jpeg, png, webp, gif); none when cancelled.
QCoro::Task<std::optional<QString>> pickOnePhoto(QWidget* parent);

// A photo the user picked: its path and the type the dialog reported, when it did.
struct PickedPhoto {
    QString path;
    std::optional<QString> contentType;
    bool operator==(const PickedPhoto&) const = default;
};
// The last segment of a picked path: after the final "/" here; on Windows after the final backslash
// or "/" (the dialog hands Windows paths with either).
QString pickedFileName(const QString& path);
// The reported type when it is an "image/" one, else by the lower-cased name's ending: png,
// webp, gif, and "image/jpeg" for anything else.
QString imageMimeType(const PickedPhoto& photo);
// One photo of the group "사진" (`pickOnePhoto`); none when cancelled. Tests replace it.
using PickPhotoFunction = std::function<QCoro::Task<std::optional<PickedPhoto>>(QWidget* parent)>;
extern const Provider<PickPhotoFunction> photoPickerProvider;

// "cameraRoom": {"userId", "roomId"} while the camera is open for a room.
inline const QString kCameraRoomKey = QStringLiteral("cameraRoom");
void saveCameraRoom(Preferences& preferences, const QString& userId, const QString& roomId);
void clearCameraRoom(Preferences& preferences);

// Copies the photo into the outgoing folder under `name` on a worker thread, protected from the
// start; a failure (UploadFileError) unprotects it again. The copy stays protected until the
// caller lets go of it.
QCoro::Task<QString> copyIntoOutgoingFolder(std::shared_ptr<UploadManager> manager, PickedFile photo, QString name);

}  // namespace kesto

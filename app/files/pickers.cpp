/*
 * Turns the system file dialog into tasks a coroutine can await, and offers them through providers
 * so that callers depend on a function and not on the dialog. runFileDialog serves both the
 * several-files and the one-photo path: signal handlers leave the answer in shared state and wake
 * the suspended coroutine. pickFilesProvider builds on pickPathsProvider, and photoPickerProvider
 * on pickOnePhoto. Cancelling comes back as an empty list or nullopt, while a missing camera and a
 * failed copy are thrown. copyIntoOutgoingFolder then brings a picked photo into the upload
 * manager's folder.
 */
#include "files/pickers.h"

#include <algorithm>
#include <QApplication>
#include <chrono>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/async.h"
#include "core/config.h"
#include "core/json.h"
#include "core/platform_kind.h"
#include "core/preferences.h"
#include "link/upload_manager.h"
#include "ui/buttons.h"
#include "ui/paint_utils.h"
#include "ui/palette.h"
#include "ui/theme.h"

namespace kesto {

namespace {

// A file dialog shown without blocking the window, awaited; the local files chosen.
QCoro::Task<QStringList> runFileDialog(QWidget* parent, QFileDialog::FileMode mode, QStringList nameFilters) {
    QPointer<QFileDialog> dialog = new QFileDialog(parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(mode);
    dialog->setDirectory(QDir::homePath());  // not the folder the program was started in
    if (!nameFilters.isEmpty()) dialog->setNameFilters(nameFilters);
    // Shared with the handlers because they can outlive this coroutine: the dialog deletes itself
    // on close, so `destroyed` may fire after the answer was returned.
    auto wake = std::make_shared<Wakeup>();
    auto chosen = std::make_shared<QStringList>();
    auto finished = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, wake, chosen, finished](int result) {
        // Cancelling leaves the list empty. The flag is set before the wakeup because the loop
        // below tests it on resuming.
        if (result == QDialog::Accepted)
            for (const QUrl& url : dialog->selectedUrls())
                if (url.isLocalFile()) *chosen << url.toLocalFile();  // file URLs only
        *finished = true;
        wake->fire();
    });
    // Covers a dialog destroyed without `finished`, as when its parent window is deleted: the wait
    // still ends, with an empty list.
    QObject::connect(dialog, &QObject::destroyed, dialog, [wake, finished] {
        *finished = true;
        wake->fire();
    });
    dialog->open();
    while (!*finished) co_await wake->wait();
    QStringList out = *chosen;
    co_return out;
}

}  // namespace

const Provider<PickPathsFunction> pickPathsProvider{"pickPathsProvider", [](Ref&) -> PickPathsFunction {
    return [](QWidget* parent) { return runFileDialog(parent, QFileDialog::ExistingFiles, {}); };
}};

const Provider<PickFilesFunction> pickFilesProvider{"pickFilesProvider", [](Ref& ref) -> PickFilesFunction {
    // The web build has no file bridge here: nothing is picked.
    if (ref.watch(platformKindProvider) == PlatformKind::web)
        return [](QWidget*) -> QCoro::Task<std::vector<PickedFile>> { co_return std::vector<PickedFile>{}; };
    PickPathsFunction pick = ref.watch(pickPathsProvider);
    return [pick](QWidget* parent) -> QCoro::Task<std::vector<PickedFile>> {
        // `pick` belongs to the function object, not to the coroutine frame, so it is called here,
        // before the first suspension, and not used afterwards.
        const QStringList paths = co_await pick(parent);
        std::vector<PickedFile> files;
        for (const QString& p : paths) files.push_back(PickedFile{p});
        co_return files;
    };
}};

const Provider<CapturePhotoFunction> capturePhotoProvider{"capturePhotoProvider", [](Ref&) -> CapturePhotoFunction {
    return [](QWidget*) -> QCoro::Task<std::optional<PickedFile>> {
        throw PickerPlatformError("no camera on this platform");
        // Not reached, but `co_return` makes the lambda a coroutine, so the exception is held in
        // the task and surfaces where the caller awaits it.
        co_return std::nullopt;
    };
}};

QCoro::Task<std::optional<QString>> pickOnePhoto(QWidget* parent) {
    const QStringList filters{QStringLiteral("사진 (*.jpg *.jpeg *.png *.webp *.gif)")};
    const QStringList chosen = co_await runFileDialog(parent, QFileDialog::ExistingFile, filters);
    if (chosen.isEmpty()) co_return std::nullopt;
    const QString first = chosen.front();
    co_return first;
}

QString pickedFileName(const QString& path) {
#ifdef Q_OS_WIN
    // The later separator wins: in "C:\a/b.png" they stand at 2 and 4, so the name starts at 5.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
#else
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));  // a backslash belongs to the name here
#endif
    // Without a separator `cut` is -1 and the whole path is the name; a path ending in one gives
    // an empty name.
    return path.mid(cut + 1);
}

// A reported type outside "image/" is ignored: "scan.PNG" reported as "application/pdf" still
// gives "image/png". The file's bytes are not looked at.
QString imageMimeType(const PickedPhoto& photo) {
    if (photo.contentType && photo.contentType->startsWith(QLatin1String("image/"))) return *photo.contentType;
    const QString name = pickedFileName(photo.path).toLower();
    if (name.endsWith(QLatin1String(".png"))) return QStringLiteral("image/png");
    if (name.endsWith(QLatin1String(".webp"))) return QStringLiteral("image/webp");
    if (name.endsWith(QLatin1String(".gif"))) return QStringLiteral("image/gif");
    return QStringLiteral("image/jpeg");
}

const Provider<PickPhotoFunction> photoPickerProvider{"photoPickerProvider", [](Ref&) -> PickPhotoFunction {
    return [](QWidget* parent) -> QCoro::Task<std::optional<PickedPhoto>> {
        const std::optional<QString> path = co_await pickOnePhoto(parent);
        if (!path) co_return std::nullopt;
        co_return PickedPhoto{*path, std::nullopt};  // the system dialog reports no type
    };
}};

// Both ids go into one string under one key, so a save replaces the pair and clearCameraRoom
// removes it in one call.
void saveCameraRoom(Preferences& preferences, const QString& userId, const QString& roomId) {
    Json value = Json::object();
    value["userId"] = json::sstr(userId);
    value["roomId"] = json::sstr(roomId);
    preferences.setString(kCameraRoomKey, QString::fromUtf8(json::dump(value)));
}

void clearCameraRoom(Preferences& preferences) { preferences.remove(kCameraRoomKey); }

QCoro::Task<QString> copyIntoOutgoingFolder(std::shared_ptr<UploadManager> manager, PickedFile photo, QString name) {
    const QString folder = manager->folder();
    const QString path = QDir(folder).filePath(name);
    // Comes before the copy starts, so the file is not on disk unprotected at any point of the
    // copy.
    manager->protectPath(path);
    // The copy is the photo's bytes under the new name; nothing is re-encoded. A photo is several
    // megabytes: the disk work runs off the loop thread.
    auto copy = [folder, path, source = photo.path] {
        // Stops at the first false: a name already taken in the folder counts as a failure and the
        // existing file is not overwritten.
        return QDir().mkpath(folder) && !QFileInfo::exists(path) && QFile::copy(source, path);
    };
    WorkerThread worker;
    const bool copied = co_await worker.run(std::move(copy));
    if (!copied) {
        manager->unprotectPath(path);
        throw UploadFileError(QStringLiteral("사진을 저장하지 못했습니다"));
    }
    co_return path;
}

}  // namespace kesto

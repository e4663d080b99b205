#include "files/pickers.h"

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

#include "chat/room_view.h"
#include "core/async.h"
#include "core/config.h"
#include "core/json.h"
#include "core/platform_kind.h"
#include "core/preferences.h"
#include "link/upload_manager.h"
#include "frame/anchored_popover.h"
#include "frame/bottom_sheet.h"
#include "link/chat_session.h"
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
    if (!nameFilters.isEmpty()) dialog->setNameFilters(nameFilters);
    auto wake = std::make_shared<Wakeup>();
    auto chosen = std::make_shared<QStringList>();
    auto finished = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, wake, chosen, finished](int result) {
        if (result == QDialog::Accepted)
            for (const QUrl& url : dialog->selectedUrls())
                if (url.isLocalFile()) *chosen << url.toLocalFile();  // file URLs only
        *finished = true;
        wake->fire();
    });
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
        const QStringList paths = co_await pick(parent);
        std::vector<PickedFile> files;
        for (const QString& p : paths) files.push_back(PickedFile{p});
        co_return files;
    };
}};

const Provider<CapturePhotoFunction> capturePhotoProvider{"capturePhotoProvider", [](Ref&) -> CapturePhotoFunction {
    return [](QWidget*) -> QCoro::Task<std::optional<PickedFile>> {
        throw PickerPlatformError("no camera on this platform");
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

void saveCameraRoom(Preferences& preferences, const QString& userId, const QString& roomId) {
    Json value = Json::object();
    value["userId"] = json::sstr(userId);
    value["roomId"] = json::sstr(roomId);
    preferences.setString(kCameraRoomKey, QString::fromUtf8(json::dump(value)));
}

void clearCameraRoom(Preferences& preferences) { preferences.remove(kCameraRoomKey); }

// ---- the attach sheet ------------------------------------------------------------------------

namespace {

constexpr int kEntryHeight = 56;
constexpr char32_t kCameraGlyph = 0xE064;  // camera
constexpr char32_t kImageGlyph = 0xE0F6;   // image

}  // namespace

QWidget* openAttachSheet(QWidget* window) {
    return window ? window->findChild<QWidget*>(QStringLiteral("attach-sheet")) : nullptr;
}

QCoro::Task<std::optional<AttachChoice>> showAttachChoice(QWidget* context) {
    if (!context) co_return std::nullopt;
    BottomSheetOptions options;
    options.key = QStringLiteral("attach-sheet");
    options.barrierLabel = QStringLiteral("닫기");
    std::vector<SheetChoice> choices = {
        {QStringLiteral("attach-camera"), kCameraGlyph, QStringLiteral("사진 찍기"), QStringLiteral("attach-camera")},
        {QStringLiteral("attach-gallery"), kImageGlyph, QStringLiteral("사진 보내기"), QStringLiteral("attach-gallery")},
        {QStringLiteral("attach-file"), glyph::paperclip, QStringLiteral("파일 보내기"), QStringLiteral("attach-file")}};
    const std::optional<QString> chosen =
        co_await showSheetChoices(context, std::move(options), QString(), std::move(choices), kEntryHeight);
    if (!chosen) co_return std::nullopt;
    std::optional<AttachChoice> choice;
    if (*chosen == QLatin1String("attach-camera")) choice = AttachChoice::camera;
    else if (*chosen == QLatin1String("attach-gallery")) choice = AttachChoice::gallery;
    else if (*chosen == QLatin1String("attach-file")) choice = AttachChoice::file;
    co_return choice;
}

// ---- uploads into a room ---------------------------------------------------------------------

void uploadFilesToRoom(RoomViewState& view, const std::vector<PickedFile>& files) {
    const std::shared_ptr<ChatSession> session = view.session;
    if (!session || !session->uploads) return;
    for (const PickedFile& f : files) session->uploads->start(view.roomId, f);  // the stream's values are the strip's business
    view.scrollToLatest();
}

void uploadPathsToRoom(RoomViewState& view, const QStringList& paths) {
    std::vector<PickedFile> files;
    for (const QString& p : paths)
        if (QFileInfo(p).isFile()) files.push_back(PickedFile{p});  // links followed; folders and missing paths skipped
    if (!view.session) return;
    uploadFilesToRoom(view, files);
}

QCoro::Task<QString> prepareCameraPhoto(RoomViewState& view, PickedFile photo) {
    const QString name = QFileInfo(photo.path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : name.mid(dot).toLower();
    const std::shared_ptr<ChatSession> session = view.session;
    if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg") || !session || !session->uploads ||
        session->uploads->folder().isEmpty()) {
        const QString own = photo.path;
        co_return own;
    }
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
    const QString copyName = QStringLiteral("KESTO_") + QString::number(micros.count()) + QStringLiteral(".jpg");
    std::shared_ptr<UploadManager> uploads = session->uploads;
    const QString copied = co_await copyIntoOutgoingFolder(std::move(uploads), std::move(photo), copyName);
    co_return copied;
}

QCoro::Task<QString> copyIntoOutgoingFolder(std::shared_ptr<UploadManager> manager, PickedFile photo, QString name) {
    const QString folder = manager->folder();
    const QString path = QDir(folder).filePath(name);
    manager->protectPath(path);
    // The copy is the photo's bytes under the new name; nothing is re-encoded. A photo is several
    // megabytes: the disk work runs off the loop thread.
    auto copy = [folder, path, source = photo.path] {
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

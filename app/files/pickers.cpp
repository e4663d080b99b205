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
#include "files/upload_manager.h"
#include "store/chat_session.h"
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

class AttachEntry : public HoverButton {
public:
    AttachEntry(char32_t glyph, const QString& label, const QString& key, QWidget* parent)
        : HoverButton(parent), glyph_(glyph) {
        setText(label);
        setObjectName(key);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(56);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppPalette& palette = AppPalette::of(this);
        if (isDown()) p.fillRect(rect(), palette.selectedFill);
        else if (isHovered() || hasFocus()) p.fillRect(rect(), palette.hoverFill);
        paintGlyph(p, QRectF(20, (height() - 24) / 2.0, 24, 24), glyph_, palette.textSecondary, 22);
        p.setPen(palette.textPrimary);
        p.setFont(themeOf(this).font(15, 400));
        p.drawText(QRect(60, 0, width() - 72, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    char32_t glyph_;
};

// A full-window layer: the scrim, and the sheet at the foot. A tap on the scrim or Escape closes it.
class AttachSheetLayer : public QWidget {
public:
    explicit AttachSheetLayer(QWidget* window) : QWidget(window) {
        setObjectName(QStringLiteral("attach-sheet-layer"));
        setGeometry(window->rect());
        sheet_ = new QWidget(this);
        sheet_->setObjectName(QStringLiteral("attach-sheet"));
        auto* column = new QVBoxLayout(sheet_);
        column->setContentsMargins(0, 12, 0, 16);
        column->setSpacing(0);
        const struct {
            char32_t glyph;
            const char* label;
            const char* key;
            AttachChoice choice;
        } entries[] = {{kCameraGlyph, "사진 찍기", "attach-camera", AttachChoice::camera},
                       {kImageGlyph, "사진 보내기", "attach-gallery", AttachChoice::gallery},
                       {glyph::paperclip, "파일 보내기", "attach-file", AttachChoice::file}};
        for (const auto& e : entries) {
            auto* entry = new AttachEntry(e.glyph, QString::fromUtf8(e.label), QString::fromLatin1(e.key), sheet_);
            const AttachChoice choice = e.choice;
            connect(entry, &QAbstractButton::clicked, this, [this, choice] { finish(choice); });
            column->addWidget(entry);
        }
        window->installEventFilter(this);
        place();
        setFocusPolicy(Qt::StrongFocus);
    }
    std::function<void(std::optional<AttachChoice>)> onDone;
    void finish(std::optional<AttachChoice> choice) {
        if (done_) return;
        done_ = true;
        hide();
        if (onDone) onDone(choice);
        deleteLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) place();
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppPalette& palette = AppPalette::of(this);
        p.fillRect(rect(), palette.scrim);
        const QRectF box = QRectF(sheet_->geometry()).adjusted(0, 0, 0, 24);
        p.setPen(Qt::NoPen);
        p.setBrush(palette.raisedSurface);
        p.drawRoundedRect(box, 16, 16);
        p.setBrush(palette.divider);
        p.drawRoundedRect(QRectF(box.center().x() - 18, box.top() + 6, 36, 4), 2, 2);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (!sheet_->geometry().contains(event->pos())) finish(std::nullopt);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) finish(std::nullopt);
        else QWidget::keyPressEvent(event);
    }

private:
    static constexpr char32_t kCameraGlyph = 0xE064;  // camera
    static constexpr char32_t kImageGlyph = 0xE0F6;   // image
    void place() {
        setGeometry(parentWidget()->rect());
        const int h = sheet_->sizeHint().height();
        sheet_->setGeometry(0, height() - h, width(), h);
    }
    QWidget* sheet_;
    bool done_ = false;
};

}  // namespace

QWidget* openAttachSheet(QWidget* window) {
    return window ? window->findChild<QWidget*>(QStringLiteral("attach-sheet-layer")) : nullptr;
}

QCoro::Task<std::optional<AttachChoice>> showAttachChoice(QWidget* context) {
    QPointer<QWidget> window = context ? context->window() : nullptr;
    if (!window) co_return std::nullopt;
    auto* layer = new AttachSheetLayer(window);
    auto wake = std::make_shared<Wakeup>();
    auto result = std::make_shared<std::optional<std::optional<AttachChoice>>>();
    layer->onDone = [wake, result](std::optional<AttachChoice> choice) {
        *result = choice;
        wake->fire();
    };
    QObject::connect(layer, &QObject::destroyed, layer, [wake, result] {
        if (!*result) *result = std::optional<AttachChoice>();
        wake->fire();
    });
    layer->show();
    layer->raise();
    layer->setFocus();
    while (!*result) co_await wake->wait();
    const std::optional<AttachChoice> choice = **result;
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

QString prepareCameraPhoto(RoomViewState& view, const PickedFile& photo) {
    const QString name = QFileInfo(photo.path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : name.mid(dot).toLower();
    const std::shared_ptr<ChatSession> session = view.session;
    if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg") || !session || !session->uploads ||
        session->uploads->folder().isEmpty())
        return photo.path;
    const QString copyName =
        QStringLiteral("KESTO_") + QString::number(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count()) + QStringLiteral(".jpg");
    return copyIntoOutgoingFolder(*session->uploads, photo, copyName);
}

QString copyIntoOutgoingFolder(UploadManager& manager, const PickedFile& photo, const QString& name) {
    const QString path = QDir(manager.folder()).filePath(name);
    manager.protectPath(path);
    // The copy is the photo's bytes under the new name; nothing is re-encoded.
    const bool copied = QDir().mkpath(manager.folder()) && !QFileInfo::exists(path) && QFile::copy(photo.path, path);
    if (!copied) {
        manager.unprotectPath(path);
        throw UploadFileError(QStringLiteral("사진을 저장하지 못했습니다"));
    }
    return path;
}

}  // namespace kesto

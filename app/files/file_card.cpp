/*
 * Shows a chat attachment as an expired notice, a thumbnail or a row with buttons, and carries out
 * download, open, reveal and cancel. Download state isn't kept in the card: it sits in the
 * downloads map under the file's key, and follow() redraws the buttons from it, so cards of the
 * same file agree. Opening first looks for a saved copy, downloads if there is none, and then goes
 * through the file type and mark checks. Work that waits holds the card through a QPointer,
 * because the card may be destroyed meanwhile.
 */
#include "files/file_card.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <set>

#include "core/api_error.h"
#include "core/bind.h"
#include "core/clock.h"
#include "core/log.h"
#include "ui/confirm_dialog.h"
#include "files/downloads.h"
#include "link/file_names.h"
#include "files/file_opener.h"
#include "files/image_viewer.h"
#include "ui/buttons.h"
#include "ui/dialogs.h"
#include "ui/format.h"
#include "ui/morph_button.h"
#include "files/file_card_icon_button.h"
#include "ui/paint_utils.h"
#include "ui/panes.h"
#include "ui/progress_ring.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/toast.h"

namespace kesto {

namespace {

// Used as part of a longer text by both dialogs, which add the separating space themselves.
const QString kUnmarkedWarning = QStringLiteral(
    "이 파일에는 Windows의 '인터넷에서 받음' 표시를 붙이지 못해, 열 때 Windows나 Office가 따로 확인하지 않을 수 있습니다.");

void snack(QWidget* place, const QString& text) {
    if (place) showSnackMessage(place, text, std::nullopt);
}

bool isPhone(const QWidget* w) { return isPhoneWidth(w); }

}  // namespace

// Decides by the extension alone, not by the contents. It is a list of what may open directly, so
// "setup.exe", an unknown extension or a name without one gives false. A full path works too, as
// openDownloadedFile passes one.
bool isSafeFileType(const QString& name) {
    static const std::set<QString> safe = {
        QStringLiteral("pdf"), QStringLiteral("txt"),  QStringLiteral("csv"),  QStringLiteral("doc"), QStringLiteral("docx"),
        QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("ppt"),  QStringLiteral("pptx"), QStringLiteral("hwp"),
        QStringLiteral("hwpx"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif"),
        QStringLiteral("webp"), QStringLiteral("bmp"), QStringLiteral("mp4"),  QStringLiteral("mov"), QStringLiteral("mp3"),
        QStringLiteral("wav"),  QStringLiteral("zip")};
    return safe.count(lowerExtensionOf(name)) > 0;
}

// The kind comes before the name: kind "image" gives the picture glyph even for "a.pdf".
// Extensions not named here fall back to the document glyph.
char32_t fileIconFor(const QString& name, const QString& kind) {
    if (kind == QLatin1String("image")) return fileglyph::picture;
    const QString ext = lowerExtensionOf(name);
    if (ext == QLatin1String("pdf")) return fileglyph::document;
    if (ext == QLatin1String("ppt") || ext == QLatin1String("pptx")) return fileglyph::presentation;
    if (ext == QLatin1String("xls") || ext == QLatin1String("xlsx") || ext == QLatin1String("csv")) return fileglyph::spreadsheet;
    if (ext == QLatin1String("zip")) return fileglyph::archive;
    return fileglyph::document;
}

// Returns pointers to palette members rather than colours, so the tile looks them up in the
// current palette each time it paints. Spreadsheets and archives have glyphs of their own but
// share the neutral colours.
TileColors fileTileColorsFor(const QString& name, const QString& kind) {
    if (kind == QLatin1String("image")) return {&AppPalette::tealSoft, &AppPalette::teal};
    const QString ext = lowerExtensionOf(name);
    if (ext == QLatin1String("pdf")) return {&AppPalette::dangerSoft, &AppPalette::dangerText};
    if (ext == QLatin1String("ppt") || ext == QLatin1String("pptx")) return {&AppPalette::warningSoft, &AppPalette::warning};
    return {&AppPalette::mutedFill, &AppPalette::textSecondary};
}

// Rethrows to sort the error by type, so `error` must not be null. An ApiError brings its own
// text; the others get a fixed one for saving or receiving.
QString downloadErrorMessage(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        return e.message();
    } catch (const FileSystemError&) {
        return QStringLiteral("파일을 저장하지 못했습니다");
    } catch (...) {
        return QStringLiteral("파일을 받지 못했습니다");
    }
}

// ---- opening ---------------------------------------------------------------------------------

QCoro::Task<void> openDownloadedFile(QWidget* context, Container& container, QString path) {
    // The widget may go away while a dialog is open; the guard turns null then.
    QPointer<QWidget> place = context;
    // This path ends in the notice, which offers the folder or sharing but does not open the file.
    if (!isSafeFileType(path)) {
        co_await showUnsafeFileNotice(context, container, path);
        co_return;
    }
    std::shared_ptr<FileService> files = container.read(fileServiceProvider);
    // The file couldn't be given the Windows mark for downloaded files, so the user is asked
    // before it opens.
    if (files && files->isUnmarked(path)) {
        ConfirmOptions o;
        o.cancelLabel = QStringLiteral("닫기");
        o.confirmIsDefault = false;
        o.confirmKey = QStringLiteral("unmarked-open-confirm");
        o.cancelKey = QStringLiteral("unmarked-open-cancel");
        o.dialogKey = QStringLiteral("unmarked-open-dialog");
        const bool go = co_await showConfirmDialog(context, QStringLiteral("열기"), kUnmarkedWarning + QStringLiteral(" 보낸 사람을 확인한 뒤 여세요."), o);
        // Also stops when the widget vanished during the question, even if the answer was yes.
        if (!go || !place) co_return;
    }
    std::shared_ptr<FileOpener> opener = container.read(fileOpenerProvider);
    bool opened = false;
    try {
        // An exception is logged and leaves `opened` false, so it ends in the same message as a
        // plain refusal.
        opened = opener->open(path);
    } catch (...) {
        logError(QStringLiteral("받은 파일 열기 실패: ") + path, std::current_exception());
    }
    if (!opened) snack(place, QStringLiteral("이 파일을 열 수 있는 앱이 없습니다"));
}

QCoro::Task<void> showUnsafeFileNotice(QWidget* context, Container& container, QString path) {
    std::shared_ptr<FileOpener> opener = container.read(fileOpenerProvider);
    std::shared_ptr<FileService> files = container.read(fileServiceProvider);
    // Read once, so the text, the button's label and the action after the dialog agree with each
    // other.
    const bool canReveal = opener->canReveal();
    QString text = canReveal ? QStringLiteral("이 파일은 실행 파일일 수 있어 바로 열지 않습니다. 보낸 사람을 확인한 뒤 폴더에서 직접 여세요.")
                             : QStringLiteral("이 파일은 실행 파일일 수 있어 바로 열지 않습니다. 보낸 사람을 확인한 뒤 신중하게 다루세요.");
    if (files && files->isUnmarked(path)) text += QStringLiteral(" ") + kUnmarkedWarning;
    ConfirmOptions o;
    o.cancelLabel = QStringLiteral("닫기");
    o.confirmIsDefault = false;
    o.dialogKey = QStringLiteral("unsafe-file-notice");
    o.confirmKey = QStringLiteral("unsafe-file-reveal");
    o.cancelKey = QStringLiteral("unsafe-file-close");
    QPointer<QWidget> place = context;
    const bool reveal = co_await showConfirmDialog(context, canReveal ? QStringLiteral("폴더에서 보기") : QStringLiteral("공유"), text, o);
    // `place` rather than `context` is passed on, as the widget may have been destroyed during the
    // dialog.
    if (reveal) co_await revealOrShare(opener, path, place, canReveal);
}

// Only asks, before anything is downloaded: true means the user confirmed, and starting the
// download is left to the caller.
QCoro::Task<bool> confirmUnsafeDownload(QWidget* context) {
    ConfirmOptions o;
    o.confirmIsDefault = false;
    o.confirmKey = QStringLiteral("unsafe-download-confirm");
    o.cancelKey = QStringLiteral("unsafe-download-cancel");
    co_return co_await showConfirmDialog(
        context, QStringLiteral("받기"),
        QStringLiteral("이 파일은 실행 파일일 수 있어 받은 뒤 바로 열지 않는 것이 좋습니다. 보낸 사람을 확인한 뒤 받으세요."), o);
}

// ---- pieces ----------------------------------------------------------------------------------

FileTypeTile::FileTypeTile(char32_t glyph, TileColors colors, int side, double radius, double iconSize, QWidget* parent)
    : QWidget(parent), glyph_(glyph), colors_(colors), radius_(radius), iconSize_(iconSize) {
    setFixedSize(side, side);
}

void FileTypeTile::setDimmed(bool dimmed) {
    dimmed_ = dimmed;
    update();
}

void FileTypeTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& palette = AppPalette::of(this);
    p.setPen(Qt::NoPen);
    // The member access binds before `.*`, so this applies the stored member pointer to the
    // palette of the moment. A dimmed tile ignores its own colours.
    p.setBrush(dimmed_ ? palette.mutedFill : palette.*colors_.fill);
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
    paintGlyph(p, QRectF(rect()), glyph_, dimmed_ ? palette.textTertiary : palette.*colors_.ink, iconSize_);
}

ThumbnailView::ThumbnailView(std::function<void()> onClick, QWidget* parent)
    : QWidget(parent), onClick_(std::move(onClick)), ring_(new ProgressRing(20, this)) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setLoading();
}

// Back to the waiting look: the old picture is dropped and the ring, 20 wide, is centred in the
// 160 by 120 box at (70, 50).
void ThumbnailView::setLoading() {
    loading_ = true;
    image_ = {};
    setFixedSize(160, 120);
    ring_->move((160 - 20) / 2, (120 - 20) / 2);
    ring_->show();
    update();
}

// Ends the waiting look in either case. A null image means there is no picture to show, and the
// box keeps its 160 by 120 size for the placeholder glyph.
void ThumbnailView::setPicture(const QImage& image) {
    loading_ = false;
    image_ = image;
    ring_->hide();
    if (image.isNull()) {
        setFixedSize(160, 120);
    } else {
        // Fits the picture into 320 by 320 without enlarging it: 640x480 becomes 320x240, while
        // 100x50 would scale to 320x160 and is bounded back to 100x50. A strip of 2000x1 scales to
        // height 0, which the next line raises to 1.
        const QSize fitted = image.size().scaled(QSize(320, 320), Qt::KeepAspectRatio).boundedTo(image.size().expandedTo({1, 1}));
        setFixedSize(fitted.expandedTo(QSize(1, 1)));
    }
    update();
}

// The hint is the fixed size last set, so the layout follows the picture once it arrives.
QSize ThumbnailView::sizeHint() const { return size(); }

void ThumbnailView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const AppPalette& palette = AppPalette::of(this);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    if (image_.isNull()) {
        p.fillPath(clip, palette.mutedFill);
        // While loading only the fill is painted, because the ring is a child widget that draws
        // itself.
        if (!loading_) paintGlyph(p, QRectF(rect()), fileglyph::noPicture, palette.textTertiary, 32);
        return;
    }
    p.setClipPath(clip);
    p.drawImage(QRectF(rect()), image_);
}

void ThumbnailView::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the picture doesn't count, so the user can drag away to drop the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick_) onClick_();
}

// ---- the card --------------------------------------------------------------------------------

FileAttachmentCard::FileAttachmentCard(Container& container, ChatFile file, QString kind, bool interactive, QWidget* parent)
    : QWidget(parent), container_(container), file_(std::move(file)), kind_(std::move(kind)), interactive_(interactive) {
    setObjectName(QStringLiteral("file-card-") + file_.id);
    // The look is chosen once, here. Expiry comes first, so an expired image shows the notice and
    // not its thumbnail, and a file that expires later keeps the look it was built with.
    if (isExpired()) buildExpired();
    else if (showsThumbnail()) buildThumbnail();
    else buildRow();
}

QString FileAttachmentCard::key() const { return downloadKeyOf(file_.id); }

// Either the flag or a past date is enough. An invalid date means no time limit, and a file is not
// yet expired at the exact moment of its date.
bool FileAttachmentCard::isExpired() const {
    return file_.expired || (file_.expiresAt.isValid() && file_.expiresAt < container_.read(clockProvider)->now());
}

// A card that isn't interactive shows even an image as a plain row, since the thumbnail reacts to
// clicks.
bool FileAttachmentCard::showsThumbnail() const {
    return kind_ == QLatin1String("image") && file_.hasThumbnail && !isExpired() && interactive_;
}

// Stands in for an empty name on screen only; file_.name itself stays empty.
static QString shownName(const ChatFile& f) { return f.name.isEmpty() ? QStringLiteral("파일") : f.name; }

void FileAttachmentCard::buildExpired() {
    const AppTheme& theme = themeOf(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* icon = new FileTypeTile(fileglyph::expired, {&AppPalette::mutedFill, &AppPalette::textTertiary}, 24, 6, 16, this);
    row->addWidget(icon);
    auto* name = new TextBlock(shownName(file_), theme.font(TextRole::bodyLarge), &AppPalette::textSecondary, this);
    name->setObjectName(QStringLiteral("file-name"));
    name->setMaximumLines(1);
    row->addWidget(name, 1);
    col->addLayout(row);
    QFont italic = theme.font(TextRole::bodySmall);
    italic.setItalic(true);
    auto* notice = new TextBlock(QStringLiteral("보관 기간이 지난 파일입니다"), italic, &AppPalette::textSecondary, this);
    notice->setObjectName(QStringLiteral("expired-notice"));
    notice->setMaximumLines(1);
    // Reserves the width of the whole sentence and a little more, so that a narrow card doesn't
    // cut the single line short.
    notice->setMinimumWidth(QFontMetrics(italic).horizontalAdvance(notice->text()) + 2);
    col->addWidget(notice);
}

void FileAttachmentCard::buildThumbnail() {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    QPointer<FileAttachmentCard> self = this;
    thumb_ = new ThumbnailView([self] {
        if (self) self->openViewer();
    }, this);
    thumb_->setObjectName(QStringLiteral("thumb-") + file_.id);
    col->addWidget(thumb_, 0, Qt::AlignLeft);
    std::shared_ptr<FileService> files = container_.read(fileServiceProvider);
    // Without a file service there is nothing to load, so the ring gives way to the placeholder at
    // once.
    if (!files) {
        thumb_->setPicture({});
        return;
    }
    // The lambda captures nothing and takes its values as parameters: those are copied into the
    // coroutine and outlive the lambda object, which captures would not.
    auto load = [](QPointer<FileAttachmentCard> self, std::shared_ptr<FileService> files, QString id) -> QCoro::Task<void> {
        std::optional<QByteArray> bytes = co_await files->thumbnailFor(id);
        QImage image;
        // Without bytes the image stays null, and setPicture shows the placeholder.
        if (bytes) image = co_await files->decodePicture(*bytes);
        // Both waits above may outlast the card, so it is tested again before it is touched.
        if (self && self->thumb_) self->thumb_->setPicture(image);
    };
    scope_.start(load(self, files, file_.id), QStringLiteral("썸네일"));
}

void FileAttachmentCard::buildRow() {
    const AppTheme& theme = themeOf(this);
    // Read once while building: spacing, button sizes and the choice of buttons stay as they are
    // if the window changes width later.
    const bool phone = isPhone(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* tile = new FileTypeTile(fileIconFor(file_.name, kind_), fileTileColorsFor(file_.name, kind_), 32, 8, 18, this);
    tile->setObjectName(QStringLiteral("file-type-tile"));
    row->addWidget(tile, 0, Qt::AlignVCenter);
    row->addSpacing(phone ? 8 : 12);
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    auto* name = new TextBlock(shownName(file_), theme.font(KitText::secondary), &AppPalette::textPrimary, this);
    name->setObjectName(QStringLiteral("file-name"));
    name->setMaximumLines(2);
    name->setMinimumWidth(96);  // a narrow bubble squeezes the buttons' neighbour, never to nothing
    col->addWidget(name);
    // A size of 0 gets no line.
    if (file_.size > 0) {
        QFont figures = theme.font(TextRole::bodySmall);
        auto* size = new TextBlock(formatFileSize(file_.size), figures, &AppPalette::textSecondary, this);
        size->setObjectName(QStringLiteral("file-size"));
        col->addWidget(size);
    }
    row->addLayout(col, 1);
    // Stops before the buttons and follow(), so such a card has no button_ and doesn't watch the
    // downloads.
    if (!interactive_) return;
    row->addSpacing(phone ? 6 : 8);
    QPointer<FileAttachmentCard> self = this;
    // A phone-wide card leaves out the two extra buttons; follow() tests for them before use.
    if (!phone) {
        openButton_ = new FileCardIconButton(QStringLiteral("file-open-") + file_.id, QStringLiteral("열기"), glyph::externalLink,
                                             [self] {
                                                 if (self) self->open();
                                             },
                                             this);
        row->addWidget(openButton_, 0, Qt::AlignVCenter);
        row->addSpacing(6);
        revealButton_ = new FileCardIconButton(QStringLiteral("file-reveal-") + file_.id, QStringLiteral("폴더에서 보기"), glyph::folder,
                                               [self] {
                                                   if (self) self->reveal();
                                               },
                                               this);
        row->addWidget(revealButton_, 0, Qt::AlignVCenter);
        row->addSpacing(4);
    }
    MorphButton::Options o;
    o.key = QStringLiteral("file-download-") + file_.id;
    o.style = MorphStyle::collapse;
    // The words stand for get, receiving, open and get again, matching the idle, busy, done and
    // failed states that follow() sets.
    o.labels = {QStringLiteral("받기"), QStringLiteral("받는 중"), QStringLiteral("열기"), QStringLiteral("다시 받기")};
    o.width = phone ? 44 : 84;
    o.height = phone ? 44 : 32;
    o.labelAsTooltip = phone;
    o.doneHold = std::chrono::milliseconds(1200);
    o.onCancel = [self] {
        if (self) self->cancel();
    };
    button_ = new MorphButton(o, this);
    row->addWidget(button_, 0, Qt::AlignVCenter);
    // Must come after button_ is made, because the callback uses it without a test.
    follow();
}

// Ties the buttons to this file's entry in the downloads map. Each change sets visibility,
// actions, state and progress anew from the entry alone, so nothing has to be reset by the code
// that starts or ends a download.
void FileAttachmentCard::follow() {
    const QString k = key();
    std::shared_ptr<FileOpener> opener = container_.read(fileOpenerProvider);
    const bool canReveal = opener && opener->canReveal();
    bindView(this, container_, downloadsProvider, [this, k, canReveal](const DownloadMap& map) {
        auto it = map.find(k);
        const std::optional<DownloadEntry> e = it == map.end() ? std::nullopt : std::optional<DownloadEntry>(it->second);
        const bool done = e && e->phase == DownloadProgressState::done;
        const bool busy = e && e->phase == DownloadProgressState::busy;
        if (openButton_) {
            // Once the file is saved the main button opens it, so the separate open button would
            // be a double.
            openButton_->setVisible(!done);
            // No action while the file downloads: disabled, without hover.
            QPointer<FileAttachmentCard> self = this;
            openButton_->setAction(busy ? std::function<void()>() : [self] {
                if (self) self->open();
            });
        }
        if (revealButton_) {
            // Needs both a saved file and an opener that can show folders, which is why reveal()
            // can pass true for that.
            revealButton_->setVisible(done && canReveal);
            QPointer<FileAttachmentCard> self = this;
            revealButton_->setAction(busy ? std::function<void()>() : [self] {
                if (self) self->reveal();
            });
        }
        // No entry means idle: nothing downloaded yet, cancelled, or forgotten because the file
        // vanished.
        MorphState state = MorphState::idle;
        if (busy) state = MorphState::busy;
        else if (e && e->phase == DownloadProgressState::failed) state = MorphState::failed;
        else if (done) state = MorphState::done;
        button_->setState(state);
        // No value while the size is unknown, and none after the download ended.
        button_->setProgress(e ? e->progress : std::nullopt);
        QPointer<FileAttachmentCard> self = this;
        // Set again with each change, so the captured `done` matches the state on show. A press in
        // any other state asks for a download; if one is already busy under this key, run() turns
        // it away.
        button_->setOnPressed([self, done] {
            if (!self) return;
            if (done) self->open();
            else self->download();
        });
    });
}

// A done entry isn't proof that the file still exists, so the disk is asked as well. If the user
// removed the file, the entry is forgotten, and through follow() the button returns to idle.
std::optional<QString> FileAttachmentCard::savedFile() {
    DownloadsNotifier& n = container_.read(downloadsProvider.notifier());
    const std::optional<DownloadEntry> e = n.entry(key());
    if (!e || e->phase != DownloadProgressState::done) return std::nullopt;
    if (QFileInfo::exists(e->file)) return e->file;
    n.forgetUnlessBusy(key());
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> FileAttachmentCard::downloadToFolder() {
    QPointer<FileAttachmentCard> self = this;
    std::shared_ptr<FileService> files = container_.read(fileServiceProvider);
    if (!files) co_return std::nullopt;
    // Shared ownership keeps the notifier alive during the wait, even if a change of session
    // replaces it in the provider.
    std::shared_ptr<DownloadsNotifier> notifier = container_.read(downloadsProvider.notifier()).shared_from_this();
    const DownloadFolder folder = container_.read(downloadFolderProvider);
    const ChatFile file = file_;
    // Holds copies and no pointer to the card, so the download can go on after the card is
    // destroyed.
    DownloadsNotifier::Action action = [files, folder, file](DownloadProgress progress,
                                                             std::shared_ptr<CancelHandle> cancel) -> QCoro::Task<QString> {
        co_return co_await files->downloadAttachment(file, folder, std::move(progress), std::move(cancel));
    };
    try {
        // Gives none without any message when the key is busy, the user cancelled or the session
        // changed. The size only sets the starting progress.
        co_return co_await notifier->run(key(), std::move(action), file.size);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        try {
            // Thrown again just to sort it: API and file system errors are expected and not
            // logged, anything else is. The user gets a message in every case, provided the card
            // still exists.
            std::rethrow_exception(error);
        } catch (const ApiError&) {
        } catch (const FileSystemError&) {
        } catch (...) {
            logError(QStringLiteral("첨부 받기 실패: ") + file.id, error);
        }
        if (self) snack(self, downloadErrorMessage(error));
    }
    co_return std::nullopt;
}

void FileAttachmentCard::download() {
    auto run = [](QPointer<FileAttachmentCard> self) -> QCoro::Task<void> {
        std::optional<QString> saved = co_await self->downloadToFolder();
        // The message names the saved path. Nothing is said here without a file, as
        // downloadToFolder() has already reported a failure.
        if (saved && self) snack(self, QStringLiteral("저장했습니다: ") + *saved);
    };
    scope_.start(run(this), QStringLiteral("첨부 받기"));
}

void FileAttachmentCard::open() {
    auto run = [](QPointer<FileAttachmentCard> self) -> QCoro::Task<void> {
        std::optional<QString> saved = self->savedFile();
        // Downloads only if no saved copy is left, so opening the same file again reuses the first
        // one.
        if (!saved) saved = co_await self->downloadToFolder();
        // The card is tested after the wait because its container_ is needed for the next step.
        if (!saved || !self) co_return;
        co_await openDownloadedFile(self, self->container_, *saved);
    };
    scope_.start(run(this), QStringLiteral("첨부 열기"));
}

// Never downloads: it only shows a file that is already there.
void FileAttachmentCard::reveal() {
    const std::optional<QString> saved = savedFile();
    if (!saved) return;  // gone from the folder: the card is back to its not-saved look
    scope_.start(revealOrShare(container_.read(fileOpenerProvider), *saved, this, true), QStringLiteral("폴더에서 보기"));
}

void FileAttachmentCard::openViewer() {
    std::shared_ptr<FileService> files = container_.read(fileServiceProvider);
    if (!files) return;
    QPointer<FileAttachmentCard> self = this;
    // The viewer belongs to the window, not the card, and may outlive it; hence the guarded
    // callback.
    auto* viewer = new ImageViewerDialog(file_, files, [self] {
        if (self) self->download();
    }, window());
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->open();
}

// Only sends the signal. The button leaves its busy look when the run has ended and removed the
// entry, and other cards of the same file change with it.
void FileAttachmentCard::cancel() { container_.read(downloadsProvider.notifier()).cancel(key()); }

}  // namespace kesto

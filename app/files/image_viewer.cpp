/*
 * Shows one picture in a dialog that starts with a ring and moves on to a thumbnail, the whole
 * picture, a placeholder or an error text. The constructor builds the widgets, then starts one
 * task for the thumbnail and one for the whole file, which may finish in either order. Each hands
 * its result to a show method, which picks the visible page and resizes the dialog through
 * place(). wholeArrived_ and thumbnailShown_ settle the race: a late thumbnail does not cover the
 * whole picture, and a failed load does not remove a thumbnail.
 */
#include "files/image_viewer.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/api_error.h"
#include "files/file_card.h"
#include "link/file_service.h"
#include "ui/buttons.h"
#include "ui/paint_utils.h"
#include "ui/window_size_watch.h"
#include "ui/progress_ring.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {

constexpr int kMaxWidth = 1000, kMaxHeight = 800, kMargin = 24, kBoxHeight = 240;
constexpr double kMaxZoom = 8;

class PlaceholderGlyph : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintGlyph(p, QRectF(rect()), fileglyph::noPicture, AppPalette::of(this).textTertiary, 48);
    }
};

}  // namespace

PanZoomView::PanZoomView(QWidget* parent) : QGraphicsView(parent) {
    setObjectName(QStringLiteral("image-viewer-picture"));
    setScene(new QGraphicsScene(this));
    setFrameShape(QFrame::NoFrame);
    setBackgroundBrush(Qt::transparent);
    setStyleSheet(QStringLiteral("background: transparent"));
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    // Hidden bars still hold the scroll position that the hand drag moves, and they take no space
    // from the fitted picture.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void PanZoomView::setImage(const QImage& image) {
    // clear() deletes the old pixmap item, so item_ dangles until the next line replaces it.
    scene()->clear();
    item_ = scene()->addPixmap(QPixmap::fromImage(image));
    item_->setTransformationMode(Qt::SmoothTransformation);
    scene()->setSceneRect(item_->boundingRect());
    zoom_ = 1;
    refit();
}

// Builds the transform from nothing: the fit first, then the kept zoom on top, so a resize at zoom
// 2 gives twice the new fit. A resize can come before the first picture, when there is no item to
// fit.
void PanZoomView::refit() {
    if (!item_) return;
    resetTransform();
    fitInView(item_, Qt::KeepAspectRatio);
    if (zoom_ != 1) scale(zoom_, zoom_);
}

void PanZoomView::zoomBy(double factor) {
    // Zoom stays between the fit and kMaxZoom, and the view is scaled by the ratio of new to old
    // zoom, since scale() multiplies what is there. At zoom 7 a factor of 1.25 asks for 8.75, gets
    // 8, and scales by 8/7.
    const double next = std::clamp(zoom_ * factor, 1.0, kMaxZoom);
    if (next == zoom_) return;
    scale(next / zoom_, next / zoom_);
    zoom_ = next;
}

void PanZoomView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    refit();
}

void PanZoomView::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0) return;
    // The direction of the turn counts, not its size. 0.8 is the inverse of 1.25, so a step in and
    // a step out cancel unless one of them met a limit.
    zoomBy(delta > 0 ? 1.25 : 0.8);
    event->accept();
}

ImageViewerDialog::ImageViewerDialog(ChatFile file, std::shared_ptr<FileService> files, std::function<void()> save,
                                     QWidget* parent)
    : DialogFrame(QString(), parent), file_(std::move(file)) {
    setObjectName(QStringLiteral("image-viewer"));
    const AppTheme& theme = themeOf(this);
    auto* body = new QWidget(this);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* name = new TextBlock(file_.name.isEmpty() ? QStringLiteral("파일") : file_.name, theme.font(KitText::cardTitle),
                               &AppPalette::textPrimary, body);
    name->setObjectName(QStringLiteral("image-viewer-name"));
    name->setMaximumLines(1);
    header->addWidget(name, 1);
    auto* saveButton = new AppButton(ButtonKind::text, QStringLiteral("저장"), body);
    saveButton->setObjectName(QStringLiteral("image-viewer-save"));
    connect(saveButton, &QAbstractButton::clicked, this, [save] {
        if (save) save();
    });
    header->addWidget(saveButton);
    auto* close = new AppIconButton(glyph::close, QStringLiteral("닫기"), 36, 20, &AppPalette::textPrimary, body);
    close->setObjectName(QStringLiteral("image-viewer-close"));
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    col->addLayout(header);

    auto* stackHost = new QWidget(body);
    stack_ = new QStackedLayout(stackHost);
    view_ = new PanZoomView(stackHost);
    stack_->addWidget(view_);
    box_ = new QWidget(stackHost);
    box_->setFixedHeight(kBoxHeight);
    auto* boxLayout = new QVBoxLayout(box_);
    ring_ = new ProgressRing(28, box_);
    boxLayout->addWidget(ring_, 0, Qt::AlignCenter);
    failure_ = new TextBlock(QString(), theme.font(TextRole::bodyLarge), &AppPalette::textSecondary, box_);
    failure_->setObjectName(QStringLiteral("image-viewer-failure"));
    failure_->setAlignment(Qt::AlignCenter);
    failure_->hide();
    boxLayout->addWidget(failure_, 0, Qt::AlignCenter);
    placeholder_ = new PlaceholderGlyph(box_);
    placeholder_->setFixedSize(64, 64);
    placeholder_->hide();
    boxLayout->addWidget(placeholder_, 0, Qt::AlignCenter);
    stack_->addWidget(box_);
    // The layout makes the first page added, the picture view, current; the ring's page has to be
    // chosen explicitly.
    stack_->setCurrentWidget(box_);
    col->addWidget(stackHost, 1);
    setBody(body);

    QPointer<ImageViewerDialog> self = this;
    // Both task lambdas capture nothing and take what they need as parameters. Parameters are
    // copied into the coroutine, while captures would die with the lambda at the end of the
    // constructor.
    auto thumb = [](QPointer<ImageViewerDialog> self, std::shared_ptr<FileService> files, QString id) -> QCoro::Task<void> {
        std::optional<QByteArray> bytes = co_await files->thumbnailFor(id);
        // The dialog may close or the whole file arrive during either wait, hence the same check
        // after decoding. A failed load leaves wholeArrived_ false, so a thumbnail that comes
        // after the failure still replaces its text.
        if (!bytes || !self || self->wholeArrived_) co_return;
        const QImage image = co_await files->decodePicture(*bytes);
        if (self && !self->wholeArrived_ && !image.isNull()) self->showThumbnail(image);
    };
    auto whole = [](QPointer<ImageViewerDialog> self, std::shared_ptr<FileService> files, QString id) -> QCoro::Task<void> {
        QString failure;
        try {
            QByteArray bytes = co_await files->fetchFileBytes(id);
            const QImage image = co_await files->decodePicture(std::move(bytes));
            if (self) self->showWhole(image);
            co_return;
        } catch (const ApiError& e) {
            failure = e.message();
        } catch (...) {
            failure = QStringLiteral("사진을 불러오지 못했습니다");
        }
        if (self) self->showFailure(failure);
    };
    // A task runs at once up to its first wait and may reach a show method straight away, so all
    // widgets have to exist by now.
    if (files) {
        scope_.start(thumb(self, files, file_.id), QStringLiteral("사진 보기"));
        scope_.start(whole(self, files, file_.id), QStringLiteral("사진 보기"));
    } else {
        showFailure(QStringLiteral("사진을 불러오지 못했습니다"));
    }
}

QString ImageViewerDialog::failureText() const { return failure_->text(); }

void ImageViewerDialog::showWhole(const QImage& image) {
    // Set for an undecodable picture too, so that a late thumbnail cannot replace the placeholder.
    wholeArrived_ = true;
    if (image.isNull()) {
        shown_ = Shown::placeholder;
        ring_->hide();
        failure_->hide();
        placeholder_->show();
        stack_->setCurrentWidget(box_);
    } else {
        shown_ = Shown::whole;
        picture_ = image.size();
        view_->setImage(image);
        stack_->setCurrentWidget(view_);
    }
    place();
}

void ImageViewerDialog::showThumbnail(const QImage& image) {
    thumbnailShown_ = true;
    shown_ = Shown::thumbnail;
    picture_ = image.size();
    view_->setImage(image);
    stack_->setCurrentWidget(view_);
    place();
}

void ImageViewerDialog::showFailure(const QString& text) {
    // The text is stored even when the thumbnail stays on screen, so failureText() reports the
    // failure in both cases.
    failure_->setText(text);
    if (thumbnailShown_) return;  // the thumbnail stays
    shown_ = Shown::failure;
    ring_->hide();
    failure_->show();
    stack_->setCurrentWidget(box_);
    place();
}

void ImageViewerDialog::showEvent(QShowEvent* event) {
    DialogFrame::showEvent(event);
    // The parent window may have been resized or moved since the constructor last placed the
    // dialog.
    place();
}

// Sizes the dialog for the current page and centres it over the parent's window. On a phone-wide
// window it covers the window entirely. Without a parent it assumes an area of 1280 by 720 and
// leaves the position alone.
void ImageViewerDialog::place() {
    QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    const QSize area = host ? host->size() : QSize(1280, 720);
    if (isPhoneWidth(area.width())) {
        setFixedSize(area);
        if (host) move(host->mapToGlobal(QPoint(0, 0)));
        return;
    }
    const int width = std::min(kMaxWidth, area.width() - 2 * kMargin);
    const int maxHeight = std::min(kMaxHeight, area.height() - 2 * kMargin);
    // As high as the content: the picture fitted to the width, within the limits.
    const int chrome = 24 * 2 + 36 + 12 + 20;
    int bodyHeight = kBoxHeight;
    if (stack_->currentWidget() == view_ && picture_.isValid()) {
        const int inner = width - 48;
        // Just the proportions matter, so a thumbnail and a whole picture of the same shape give
        // the same dialog size. In a 1280 by 720 window the width is 1000 and inner 952; a 1600 by
        // 900 picture gets a body of 535, and with chrome of 116 a height of 651, under the
        // maximum of 672.
        bodyHeight = int(double(picture_.height()) * inner / std::max(1, picture_.width()));
    }
    const int height = std::clamp(bodyHeight + chrome, kBoxHeight + chrome, maxHeight);
    setFixedSize(width, height);
    if (host) {
        const QPoint topLeft = host->mapToGlobal(QPoint((area.width() - width) / 2, (area.height() - height) / 2));
        move(topLeft);
    }
}

}  // namespace kesto

/*
 * Draws and runs the attachment list of an intranet document, shows errors of intranet screens and
 * feeds the document's HTML to a body view. In the list, a click or key leads to download(), which
 * marks the id in busy_ and starts runDownload(); that task clears the mark and reports the
 * outcome in a snack message. busy_ decides which rows carry a ring and refuse clicks, so each
 * change to it is followed by changed(). The document body rebuilds its settings whenever the file
 * service or the remote picture loader changes, and its picture loads do not keep an old service
 * alive between them.
 */
#include "files/intranet_views.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/api_error.h"
#include "core/bind.h"
#include "core/helpers.h"
#include "files/downloads.h"
#include "link/file_names.h"
#include "link/file_service.h"
#include "mail/html/html_body_view.h"
#include "ui/buttons.h"
#include "ui/format.h"
#include "ui/paint_utils.h"
#include "ui/palette.h"
#include "ui/progress_ring.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/toast.h"

namespace kesto {

namespace {

const QString kUnreachable = QStringLiteral("사내 인트라넷에 연결할 수 없습니다");

constexpr int kHeaderHeight = 18;
constexpr int kHeaderGap = 8;
constexpr int kRowHeight = 56;  // at least 44
constexpr int kRowGap = 8;
constexpr int kTile = 28;
constexpr int kRing = 18;
constexpr int kPadX = 12;

}  // namespace

// Rethrows the stored exception to sort it by type, so the pointer must not be null. A missing
// grant keeps its own message and offers a reload; an unavailable intranet gets the fixed text.
// None means the error is not one to explain here, and runDownload() then throws it on.
std::optional<IntranetDownloadFailure> intranetDownloadFailure(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        if (e.code() == QStringLiteral("file_grant_missing")) return IntranetDownloadFailure{e.message(), true};
        if (e.code() == QStringLiteral("intranet_unavailable")) return IntranetDownloadFailure{kUnreachable, false};
        return IntranetDownloadFailure{e.message(), false};
    } catch (const FileSystemError&) {
        return IntranetDownloadFailure{QStringLiteral("파일을 저장하지 못했습니다"), false};
    } catch (...) {
        return std::nullopt;
    }
}

// Unlike the download variant this has a text for every error: whatever is not an ApiError counts
// as unreachable. The pointer must not be null here either.
QString intranetErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        return e.code() == QStringLiteral("intranet_unavailable") ? kUnreachable : e.message();
    } catch (...) {
        return kUnreachable;
    }
}

// ---- attachment list ------------------------------------------------------------------------

IntranetAttachmentList::IntranetAttachmentList(Container& container, std::vector<IntranetAttachment> attachments,
                                               std::function<void()> reload, QWidget* parent)
    : QWidget(parent), container_(container), reload_(std::move(reload)) {
    setObjectName(QStringLiteral("intranet-attachments"));
    // Without tracking, Qt sends move events just while a button is held, and rows would not light
    // up on hover.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Makes layouts ask heightForWidth(), whose result grows with the number of rows.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    bindTheme(this, [this] { update(); });
    setAttachments(std::move(attachments));
}

// Replaces the rows but keeps busy_, which goes by id, so a download still running shows its ring
// again if its attachment is in the new list. current_ is pulled back into range: with row 4
// current and two rows left it becomes 1, and with none it becomes 0.
void IntranetAttachmentList::setAttachments(std::vector<IntranetAttachment> attachments) {
    attachments_ = std::move(attachments);
    current_ = std::clamp(current_, 0, std::max(0, int(attachments_.size()) - 1));
    changed();
    // The row count sets the height, so the layout has to ask again.
    updateGeometry();
}

int IntranetAttachmentList::heightForWidth(int) const {
    const int n = int(attachments_.size());
    if (n == 0) return 0;  // no attachments: no space
    // Gaps lie between rows and not after the last one: three rows take 18 + 8 + 3 * 56 + 2 * 8 =
    // 210.
    return kHeaderHeight + kHeaderGap + n * kRowHeight + (n - 1) * kRowGap;
}

QSize IntranetAttachmentList::sizeHint() const { return {320, heightForWidth(320)}; }
QSize IntranetAttachmentList::minimumSizeHint() const { return {160, heightForWidth(160)}; }

// The one source of row positions, used for painting, hit tests and rings alike, so the three stay
// aligned. Row 1 starts at 26 + 64 = 90.
QRect IntranetAttachmentList::rowRectAt(int index) const {
    return QRect(0, kHeaderHeight + kHeaderGap + index * (kRowHeight + kRowGap), width(), kRowHeight);
}

std::optional<QRect> IntranetAttachmentList::rowRect(const QString& key) const {
    for (int i = 0; i < int(attachments_.size()); ++i)
        if (rowKey(attachments_[size_t(i)].id) == key) return rowRectAt(i);
    return std::nullopt;
}

// The header and the gaps between rows belong to no row and give -1, as with y = 85 between rows 0
// and 1.
int IntranetAttachmentList::rowAt(const QPoint& pos) const {
    for (int i = 0; i < int(attachments_.size()); ++i)
        if (rowRectAt(i).contains(pos)) return i;
    return -1;
}

// Does nothing without a file service or while the same id is already downloading; mouse and
// keyboard both rely on this check.
void IntranetAttachmentList::download(const IntranetAttachment& attachment) {
    if (!container_.read(fileServiceProvider) || busy_.count(attachment.id)) return;
    // Marked before the task starts, because the task runs at once up to its first wait. If it
    // finished there, a later insert would leave the row busy for good.
    busy_.insert(attachment.id);
    changed();
    scope_.start(runDownload(attachment), QStringLiteral("첨부 받기"));
}

// Takes the attachment by value, since the caller's object may be gone after the first wait. The
// local shared pointer keeps the file service alive for the whole download, even if the session
// lets go of it.
QCoro::Task<void> IntranetAttachmentList::runDownload(IntranetAttachment attachment) {
    LifeGuard alive = scope_.guard();
    std::shared_ptr<FileService> files = container_.read(fileServiceProvider);
    const QString folder = container_.read(downloadFolderProvider)();
    std::exception_ptr failure;
    QString saved;
    // The error is kept rather than handled in the catch block, so that success and failure pass
    // through the same check and clean-up below.
    try {
        saved = co_await files->downloadIntranetFile(attachment, folder);
    } catch (...) {
        failure = std::current_exception();
    }
    // Members may be touched again only after this check, as the wait can outlast the widget.
    if (!alive) co_return;  // the view went meanwhile
    // Comes before each later exit, including the rethrow; otherwise the row would keep its ring
    // and refuse another download.
    busy_.erase(attachment.id);
    changed();
    if (!failure) {
        showSnackMessage(this, QStringLiteral("저장했습니다: ") + saved, std::nullopt);
        co_return;
    }
    const std::optional<IntranetDownloadFailure> shown = intranetDownloadFailure(failure);
    // An error without a text for the user leaves through the task instead of being swallowed.
    if (!shown) std::rethrow_exception(failure);
    std::optional<SnackAction> action;
    // The button needs both a failure that a reload can help with and a callback to run.
    if (shown->offersReload && reload_) action = SnackAction{QStringLiteral("다시 불러오기"), reload_};
    showSnackMessage(this, shown->text, action);
}

void IntranetAttachmentList::changed() {
    placeRings();
    update();
}

// Rings are handed out in row order and not tied to an id. With rows 0 and 2 busy, the end of the
// first download moves the first ring to row 2 and deletes the second.
void IntranetAttachmentList::placeRings() {
    // A ring for each busy row only: the rows themselves are painted.
    std::vector<ProgressRing*> keep;
    size_t used = 0;
    for (int i = 0; i < int(attachments_.size()); ++i) {
        if (!busy_.count(attachments_[size_t(i)].id)) continue;
        ProgressRing* ring = used < rings_.size() ? rings_[used] : new ProgressRing(kRing, this);
        ++used;
        const QRect row = rowRectAt(i);
        // QRect::right() is the last pixel inside, hence the + 1: at width 320 the ring starts at
        // 319 - 12 - 18 + 1 = 290 and ends at 307, leaving 12 pixels free.
        ring->setGeometry(row.right() - kPadX - kRing + 1, row.center().y() - kRing / 2, kRing, kRing);
        // A child made after its parent is on screen starts hidden.
        ring->show();
        keep.push_back(ring);
    }
    // Rings beyond the number of busy rows are left over from finished downloads or removed rows.
    for (size_t i = used; i < rings_.size(); ++i) rings_[i]->deleteLater();
    rings_ = std::move(keep);
}

void IntranetAttachmentList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Rings hang on the right edge, so a new width moves them.
    placeRings();
}

void IntranetAttachmentList::paintEvent(QPaintEvent*) {
    if (attachments_.empty()) return;
    const AppPalette& pal = AppPalette::of(this);
    const AppTheme& theme = themeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(theme.font(KitText::captionStrong));
    p.setPen(pal.textSecondary);
    p.drawText(QRect(0, 0, width(), kHeaderHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("첨부 ") + QString::number(attachments_.size()));

    const QFont nameFont = theme.font(KitText::rowLabel);
    const QFont sizeFont = theme.font(TextRole::bodySmall);
    const QFont actionFont = theme.font(TextRole::labelLarge);
    const QString action = QStringLiteral("받기");
    const int actionWidth = QFontMetrics(actionFont).horizontalAdvance(action);
    for (int i = 0; i < int(attachments_.size()); ++i) {
        const IntranetAttachment& a = attachments_[size_t(i)];
        const QRect row = rowRectAt(i);
        const bool busy = busy_.count(a.id) > 0;
        const bool focusedRow = hasFocus() && i == current_;
        p.setPen(QPen(focusedRow ? pal.accent : pal.border, focusedRow ? 2 : 1));
        // A busy row shows no hover or press fill, in line with its refusing clicks.
        p.setBrush(!busy && (i == hovered_ || i == pressed_) ? pal.hoverFill : pal.surface);
        // The half pixel puts a one-pixel border on pixel centres, which keeps its straight edges
        // sharp.
        p.drawRoundedRect(QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

        const QRectF tile(row.left() + kPadX, row.center().y() - kTile / 2.0 + 0.5, kTile, kTile);
        p.setPen(Qt::NoPen);
        p.setBrush(pal.mutedFill);
        p.drawRoundedRect(tile, 7, 7);
        paintGlyph(p, tile, glyph::file, pal.textSecondary, 16);

        const int textLeft = int(tile.right()) + 10;
        // Room is kept for the wider of the label and the ring, so the name does not shift or get
        // cut differently when a download starts. At width 320 with a label of 30, the text runs
        // from 50 to 265.
        const int textRight = row.right() - kPadX - std::max(actionWidth, kRing) - 12;
        // A very narrow list would otherwise give a negative width.
        const int textWidth = std::max(0, textRight - textLeft);
        p.setFont(nameFont);
        p.setPen(pal.textPrimary);
        p.drawText(QRect(textLeft, row.top() + 9, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(nameFont).elidedText(a.name, Qt::ElideMiddle, textWidth));
        p.setFont(sizeFont);
        p.setPen(pal.textTertiary);
        p.drawText(QRect(textLeft, row.top() + 29, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter, formatFileSize(a.size));
        // On a busy row the ring widget takes this place.
        if (!busy) {
            p.setFont(actionFont);
            p.setPen(pal.accent);
            p.drawText(QRect(row.right() - kPadX - actionWidth, row.top(), actionWidth + 1, row.height()),
                       Qt::AlignRight | Qt::AlignVCenter, action);
        }
    }
}

void IntranetAttachmentList::mouseMoveEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint());
    const bool clickable = row >= 0 && !busy_.count(attachments_[size_t(row)].id);
    // Set on each move, not just on a change of row, because the row under a resting pointer may
    // have become busy or free.
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (row != hovered_) {
        hovered_ = row;
        update();
    }
}

void IntranetAttachmentList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = rowAt(event->position().toPoint());
    // Keys carry on from the row last pressed; a press beside the rows leaves current_ as it was.
    if (pressed_ >= 0) current_ = pressed_;
    update();
}

// A click counts when the left button goes down and up on the same row, so dragging off a row
// cancels it. pressed_ is cleared for any button, which means that releasing another button in
// between cancels the click as well.
void IntranetAttachmentList::mouseReleaseEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint());
    const int pressed = pressed_;
    pressed_ = -1;
    update();
    if (event->button() != Qt::LeftButton || row < 0 || row != pressed) return;
    const IntranetAttachment a = attachments_[size_t(row)];
    if (!busy_.count(a.id)) download(a);
}

void IntranetAttachmentList::leaveEvent(QEvent*) {
    hovered_ = -1;
    update();
}

void IntranetAttachmentList::keyPressEvent(QKeyEvent* event) {
    const int n = int(attachments_.size());
    // Guards the index below: current_ is 0 in an empty list, where no row 0 exists.
    if (n == 0) return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Up:
        // Up and Down stop at the ends instead of wrapping round, which keeps current_ a valid
        // index.
        current_ = std::max(0, current_ - 1);
        update();
        return;
    case Qt::Key_Down:
        current_ = std::min(n - 1, current_ + 1);
        update();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        const IntranetAttachment a = attachments_[size_t(current_)];
        // No busy test is needed here, as download() makes it.
        download(a);
        return;
    }
    default:
        QWidget::keyPressEvent(event);
    }
}

void IntranetAttachmentList::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The accent border is painted only while the list has focus, so gaining or losing it needs a
    // repaint.
    update();
}

void IntranetAttachmentList::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

// ---- error view -----------------------------------------------------------------------------

IntranetErrorView::IntranetErrorView(const std::exception_ptr& error, std::function<void()> retry, QWidget* parent)
    : QWidget(parent), text_(intranetErrorText(error)) {
    setObjectName(QStringLiteral("intranet-error"));
    const AppTheme& theme = themeOf(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(0);
    col->addStretch(1);
    col->addSpacing(48 + 10);  // the icon, painted
    auto* text = new TextBlock(text_, theme.font(TextRole::bodyLarge), &AppPalette::textPrimary, this);
    text->setAlignment(Qt::AlignHCenter);
    col->addWidget(text);
    col->addSpacing(12);
    auto* button = new AppButton(ButtonKind::outlined, QStringLiteral("다시 시도"), this);
    button->setObjectName(QStringLiteral("intranet-error-retry"));
    connect(button, &QAbstractButton::clicked, this, [retry = std::move(retry)] {
        // retry may be empty, and calling an empty std::function throws.
        if (retry) retry();
    });
    col->addWidget(button, 0, Qt::AlignHCenter);
    col->addStretch(1);
    bindTheme(this, [this] { update(); });
}

void IntranetErrorView::paintEvent(QPaintEvent*) {
    const auto* text = findChild<TextBlock*>();
    if (!text) return;
    const AppPalette& pal = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor muted = pal.textTertiary;
    // Scales the palette's own alpha instead of replacing it, so a colour that is already
    // translucent gets fainter still.
    muted.setAlphaF(muted.alphaF() * 0.6);
    // Placed from the text's laid-out position to fill the 58 pixels reserved in the constructor:
    // with the text at 100 the icon spans 42 to 90. The 48 and the 10 must match in both places.
    const QRectF icon(width() / 2.0 - 24, text->geometry().top() - 10 - 48, 48, 48);
    paintGlyph(p, icon, glyph::cloudOff, muted, 48);
}

// ---- document body --------------------------------------------------------------------------

namespace {

// The co_return is never reached, but it makes this a coroutine: the error is then stored in the
// task and appears when the picture is awaited, not while the caller is still asking for it.
QCoro::Task<QByteArray> signedOutImage(QString) {
    throw ApiError::network();
    co_return QByteArray();
}

// Holds the service weakly until a picture is wanted, so the body view does not prolong its life;
// the locked pointer then keeps it through the load. A service can be disposed while others still
// hold it, so both states are tested and end in the network error.
QCoro::Task<QByteArray> intranetImageOf(std::weak_ptr<FileService> weak, QString source) {
    std::shared_ptr<FileService> files = weak.lock();
    if (!files || files->disposed()) throw ApiError::network();
    co_return co_await files->loadIntranetImage(std::move(source));
}

}  // namespace

IntranetDocumentBody::IntranetDocumentBody(Container& container, QString html, QWidget* parent)
    : QWidget(parent), container_(container), html_(std::move(html)) {
    setObjectName(QStringLiteral("intranet-document-body"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    // rebuild() adds the body view to layout(), so the layout is set up first.
    bindViewAll(this, [this] { rebuild(); }, on(container, fileServiceProvider), on(container, externalImageLoaderProvider));
}

void IntranetDocumentBody::setHtml(QString html) {
    html_ = std::move(html);
    rebuild();
}

// Collects fresh settings from the current providers. html_ is copied, not moved, because the next
// rebuild needs it again. The first run creates the body view and later ones pass it new settings,
// so the pointer from body() stays the same.
void IntranetDocumentBody::rebuild() {
    HtmlBodySettings settings;
    settings.html = html_;
    if (std::shared_ptr<FileService> files = container_.read(fileServiceProvider)) {
        std::weak_ptr<FileService> weak = files;
        settings.ownImages = [weak](QString source) { return intranetImageOf(weak, std::move(source)); };
    } else {
        settings.ownImages = signedOutImage;
    }
    settings.remoteImages = container_.read(externalImageLoaderProvider);
    settings.openLink = container_.read(linkOpenerProvider);
    if (!body_) {
        body_ = new HtmlBodyView(std::move(settings), this);
        layout()->addWidget(body_);
    } else {
        body_->setSettings(std::move(settings));
    }
}

}  // namespace kesto

/*
 * Turns a mail's HTML into a selectable rich text view. A worker parses the html into a render
 * tree, and a second job fills and lays out a fresh QTextDocument from it. The view adopts that
 * document on its own thread and hands it to the canvas, which paints it and handles selection and
 * links. Pictures load once the body is shown, and each result asks for another layout, because a
 * laid-out document holds copies of the pictures. Work that finishes late is matched by generation
 * counters: one counts parses of the view, one counts resets of each picture.
 */
#include "mail/html/html_body_view.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QThread>
#include <QMenu>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTextFrame>
#include <QTextObjectInterface>
#include <QTextTable>
#include <QScrollBar>
#include <QToolTip>
#include <QUrlQuery>
#include <QUrl>
#include <QVBoxLayout>

#include "core/bind.h"
#include "core/errors.h"
#include "core/api_error.h"
#include "core/helpers.h"
#include "core/snack.h"
#include "link/picture_decode.h"
#include "mail/html/html_image.h"
#include "ui/buttons.h"
#include "ui/paint_utils.h"
#include "ui/palette.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {

// The object type layOutBody registers a handler for. Filler gives it to the one character that
// stands for a picture, so the layout asks HtmlBodyObjects for its size and painting. The two
// properties below carry the index of the picture or link from the tree into the text's format,
// where HtmlBodyObjects::shown and Canvas::linkAt read it back.
constexpr int kImageObject = QTextFormat::UserObject + 1;
constexpr int kImageIndex = QTextFormat::UserProperty + 1;
constexpr int kLinkIndex = QTextFormat::UserProperty + 2;
// A list item's marker box and the gap after it.
constexpr double kMarkerBox = 30;
// Boxes nested deeper than this are laid out as plain blocks: the document's layout measures
// every box's content again for each box around it.
constexpr int kMaxFrames = 2;
// The most characters a block holds: each paint of a block shapes its whole text again, and a
// hostile body's one paragraph of megabytes would hold the loop for each paint.
constexpr qsizetype kBlockText = 4000;

// The band's soft fill, repainted with the theme.
class RemoteImagesBand : public QWidget {
public:
    explicit RemoteImagesBand(QWidget* parent) : QWidget(parent) { bindTheme(this, [this] { update(); }); }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppPalette& pal = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(pal.mutedFill);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        // The glyph is painted here, not laid out: it takes x 12 to 30, centred in the height. The
        // row layout in the view's constructor must leave that space free with its left margin.
        paintGlyph(p, QRectF(12, (height() - 18) / 2.0, 18, 18), glyph::imageOff, pal.textSecondary, 18);
    }
};

// Compares in lower case, so "HTTPS" passes as "https" does. A relative href has an empty scheme
// and is turned down, like any scheme not named here.
bool isLinkScheme(const QString& scheme) {
    const QString s = scheme.toLower();
    return s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("mailto") || s == QLatin1String("tel");
}

// A mailto rebuilt with its recipients and only to, cc, subject and body: a sender must not make
// the mail program attach local files or add hidden recipients by other fields.
QUrl mendMailto(const QUrl& url) {
    // Field names are matched in lower case but passed on as they were written. For example, the
    // query subject=Hi&bcc=b&attach=c comes out as subject=Hi.
    static const QStringList kept{QStringLiteral("to"), QStringLiteral("cc"), QStringLiteral("subject"), QStringLiteral("body")};
    QUrl out;
    out.setScheme(QStringLiteral("mailto"));
    // Path and query travel percent-encoded from end to end. If they were decoded on the way, an
    // encoded "&" inside a subject would come back as a separator and split the value into extra
    // fields.
    out.setPath(url.path(QUrl::FullyEncoded), QUrl::StrictMode);
    QUrlQuery in(url);
    QUrlQuery query;
    for (const auto& [key, value] : in.queryItems(QUrl::FullyEncoded))
        if (kept.contains(key.toLower())) query.addQueryItem(key, value);
    // Without a kept field no query is set, so the link doesn't end in a bare "?".
    if (!query.isEmpty()) out.setQuery(query);
    return out;
}

}  // namespace

// ---- one picture ------------------------------------------------------------------------------

HtmlImageElement::HtmlImageElement(const HtmlInline& input, bool showRemote, bool canFetchRemote)
    : index_(input.index), source_{input.src, input.dataSrc, showRemote}, alt_(input.alt), width_(input.width) {
    // reset picks the phase from source_ and alt_, so both have to be filled before it runs.
    reset(showRemote, canFetchRemote);
}

// Puts the picture back to its first state for its current source: it either waits for a load or
// shows a placeholder text at once. The raised generation makes a load already running for this
// element find no match in HtmlBodyView::load, so its late result is dropped. Clearing loadStarted
// lets startLoads pick the element up again.
void HtmlImageElement::reset(bool showRemote, bool canFetchRemote) {
    ++generation_;
    loadStarted = false;
    image_ = QImage();
    refused_ = false;
    text_.clear();
    switch (source_.kind()) {
    case MailImageSourceKind::none: phase_ = Phase::none; return;
    case MailImageSourceKind::remote:
        // Checked before the fetcher: while remote pictures are off, one shows as blocked even
        // where nothing could fetch it. Its alt text, if not blank, replaces the general wording.
        if (!showRemote) {
            phase_ = Phase::blocked;
            text_ = alt_.trimmed().isEmpty() ? QStringLiteral("외부 이미지") : alt_.trimmed();
            return;
        }
        if (!canFetchRemote) {
            phase_ = Phase::unavailable;
            text_ = QStringLiteral("외부 이미지를 불러올 수 없습니다");
            return;
        }
        break;
    default: break;
    }
    // Reached by the kinds that need no permission and by a remote picture that is both allowed
    // and fetchable. Only the phase is set here; the load itself is started by the view's
    // startLoads.
    phase_ = Phase::loading;
}

// Takes new attributes and resets the element only if its source asks for a reload, so a mere
// change of width keeps the picture already loaded. Returns true when a load is now needed, false
// also when the reset ended in a placeholder.
bool HtmlImageElement::update(const HtmlInline& input, bool showRemote, bool canFetchRemote) {
    MailImageSource next{input.src, input.dataSrc, showRemote};
    // Has to be decided before source_ is overwritten, as it compares the old source with the new
    // one.
    const bool reload = mailImageNeedsReload(source_, next);
    source_ = next;
    alt_ = input.alt;
    width_ = input.width;
    if (!reload) return false;
    reset(showRemote, canFetchRemote);
    return phase_ == Phase::loading;
}

// Changes the element only. The document on screen keeps the copy it was laid out with until the
// caller requests a new layout.
void HtmlImageElement::showPicture(QImage image) {
    image_ = std::move(image);
    phase_ = Phase::picture;
}

// `refused` changes nothing but the name key() gives; what the reader sees is the text.
void HtmlImageElement::fail(QString text, bool refused) {
    phase_ = Phase::failed;
    refused_ = refused;
    text_ = std::move(text);
}

// A name for the element's present state, its number at the end: picture 3 goes from
// "html-img-loading-3" to "html-img-3". A remote picture whose load failed shares the
// "unavailable" name with one that has no fetcher, unless it was refused. A picture without a
// source has an empty key.
QString HtmlImageElement::key() const {
    const QString n = QString::number(index_);
    switch (phase_) {
    case Phase::none: return {};
    case Phase::blocked: return QStringLiteral("html-img-blocked-") + n;
    case Phase::unavailable: return QStringLiteral("html-img-unavailable-") + n;
    case Phase::loading: return QStringLiteral("html-img-loading-") + n;
    case Phase::picture: return QStringLiteral("html-img-") + n;
    case Phase::failed:
        if (refused_) return QStringLiteral("html-img-refused-") + n;
        if (source_.kind() == MailImageSourceKind::remote) return QStringLiteral("html-img-unavailable-") + n;
        return QStringLiteral("html-img-error-") + n;
    }
    return {};
}

// ---- the document's painting ----------------------------------------------------------------

// Paints the laid-out document and keeps its selection; it never lays the document out (that
// happens on the worker), so neither a resize nor a paint costs the loop a layout.
class HtmlBodyView::Canvas : public QWidget {
public:
    explicit Canvas(HtmlBodyView* owner) : QWidget(owner), owner_(owner) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Moves without a pressed button are needed too, for the hand cursor over links.
        setMouseTracking(true);
        // Copy and select all arrive as key presses, which need the focus; a click into the text
        // gives it.
        setFocusPolicy(Qt::ClickFocus);
        setCursor(Qt::IBeamCursor);
        setContextMenuPolicy(Qt::DefaultContextMenu);
    }

    // A new layout of the same text keeps the selection; another text starts without one.
    void setDocument(QTextDocument* doc, bool sameText) {
        const bool keep = sameText && selection_.hasSelection();
        // Read from the old cursor before it is replaced. The plain numbers carry over, as the
        // same tree fills the new document with the same characters.
        const int anchor = selection_.anchor();
        const int position = selection_.position();
        doc_ = doc;
        selection_ = QTextCursor(doc);
        if (keep) {
            // characterCount includes the final block's separator, so the last valid position is
            // one less: a count of 100 allows positions 0 to 99. Both ends are capped there, as
            // setPosition turns down a position out of range.
            const int end = std::max(0, doc->characterCount() - 1);
            select(std::min(anchor, end), QTextCursor::MoveAnchor);
            select(std::min(position, end), QTextCursor::KeepAnchor);
        }
        update();
    }
    const QTextCursor& selection() const { return selection_; }
    void selectAll() {
        selection_.select(QTextCursor::Document);
        update();
    }

    // Index of the link under the point, or -1 for none. 0 is a valid index, so callers test with
    // >= 0. The hit must be exact: the empty space beside a short line opens nothing.
    int linkAt(const QPoint& pos) const {
        if (!doc_) return -1;
        const int at = doc_->documentLayout()->hitTest(pos, Qt::ExactHit);
        if (at < 0) return -1;
        QTextCursor c(doc_);
        c.setPosition(at);
        // A cursor's charFormat describes the character before it. With the hit at position 5, the
        // cursor moves on to 6 so that the format read is that of character 5, the one under the
        // mouse. Without the step a link's first letter would not react.
        c.movePosition(QTextCursor::NextCharacter);
        const QTextCharFormat f = c.charFormat();
        return f.hasProperty(kLinkIndex) ? f.intProperty(kLinkIndex) : -1;
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!doc_) return;
        QPainter p(this);
        QAbstractTextDocumentLayout::PaintContext context;
        // Limits drawing to the part that needs a repaint, so the layout can skip blocks outside
        // it.
        context.clip = QRectF(event->rect());
        context.palette = palette();
        context.palette.setColor(QPalette::Text, AppPalette::of(this).textPrimary);
        if (selection_.hasSelection()) {
            QAbstractTextDocumentLayout::Selection chosen;
            chosen.cursor = selection_;
            // The selection is handed over as an extra format for this paint. The document itself
            // isn't changed, so selecting text needs no new layout.
            chosen.format.setBackground(palette().brush(QPalette::Highlight));
            chosen.format.setForeground(palette().brush(QPalette::HighlightedText));
            context.selections.append(chosen);
        }
        // A layout for another width is shown clipped until the new one arrives.
        p.setClipRect(rect());
        doc_->documentLayout()->draw(&p, context);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (!doc_) return;
        // Remembers the link the press began on. The release opens a link only if it ends on the
        // same one, so pressing on one link and letting go on another does nothing.
        pressedLink_ = e->button() == Qt::LeftButton ? linkAt(e->position().toPoint()) : -1;
        if (e->button() != Qt::LeftButton) return;
        const int at = positionAt(e->position());
        // A plain press moves the anchor too and so drops the old selection, without which the
        // release could never count as a tap. With Shift the anchor stays and the selection grows
        // to the point.
        select(at, (e->modifiers() & Qt::ShiftModifier) ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        dragging_ = true;
        update();
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (!doc_ || e->button() != Qt::LeftButton) return;
        // The cursor is put at the point first, as WordUnderCursor selects around the cursor's
        // place. pressedLink_ is already -1 from the release before, so the release after this
        // opens no link a second time.
        select(positionAt(e->position()), QTextCursor::MoveAnchor);
        selection_.select(QTextCursor::WordUnderCursor);
        update();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!doc_) return;
        if (dragging_ && (e->buttons() & Qt::LeftButton)) {
            select(positionAt(e->position()), QTextCursor::KeepAnchor);
            update();
        }
        // Runs during a drag as well, so the cursor's shape follows the text under the mouse in
        // both cases.
        setCursor(linkAt(e->position().toPoint()) >= 0 ? Qt::PointingHandCursor : Qt::IBeamCursor);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        dragging_ = false;
        const int link = e->button() == Qt::LeftButton ? linkAt(e->position().toPoint()) : -1;
        // A drag that selected text is no tap.
        if (link >= 0 && link == pressedLink_ && !selection_.hasSelection()) owner_->activateLink(link);
        pressedLink_ = -1;
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e == QKeySequence::Copy) copy();
        else if (e == QKeySequence::SelectAll) selectAll();
        else e->ignore();
    }
    // Accepting ShortcutOverride for copy and select all makes Qt deliver them to keyPressEvent
    // instead of running a shortcut of the window that uses the same keys.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(e);
            if (key == QKeySequence::Copy || key == QKeySequence::SelectAll) {
                e->accept();
                return true;
            }
        }
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            const int link = linkAt(help->pos());
            // Shows where a link leads before it is clicked, with the href as the mail wrote it.
            // Moving to a place without a link hides the tip.
            if (link >= 0) QToolTip::showText(help->globalPos(), owner_->linkHref(link), this);
            else QToolTip::hideText();
            return true;
        }
        return QWidget::event(e);
    }
    void contextMenuEvent(QContextMenuEvent* e) override {
        QMenu menu(this);
        QAction* copyAction = menu.addAction(QStringLiteral("복사"), this, [this] { copy(); });
        copyAction->setEnabled(selection_.hasSelection());
        menu.addAction(QStringLiteral("모두 선택"), this, [this] { selectAll(); });
        menu.exec(e->globalPos());
    }
    void wheelEvent(QWheelEvent* e) override { e->ignore(); }  // the page around it scrolls

private:
    // Moves the selection's end without the cursor's measure of its place on the line, which it
    // takes for moving up and down (none here) and which costs a whole long block's shaping.
    void select(int at, QTextCursor::MoveMode mode) {
        selection_.beginEditBlock();
        selection_.setPosition(at, mode);
        selection_.endEditBlock();
    }
    // The nearest position to a point, for pressing and dragging. If the layout finds none, a
    // point above the text gives the start and others the end, so a drag out of the view still
    // selects up to that edge. An empty document gives 0, as its character count is 1.
    int positionAt(const QPointF& pos) const {
        const int at = doc_->documentLayout()->hitTest(pos, Qt::FuzzyHit);
        return at >= 0 ? at : (pos.y() < 0 ? 0 : std::max(0, doc_->characterCount() - 1));
    }
    void copy() const {
        // With nothing selected the clipboard keeps what it has.
        if (selection_.hasSelection()) QGuiApplication::clipboard()->setText(owner_->selectedText());
    }

    HtmlBodyView* owner_;
    // Borrowed from the view, which replaces it with each layout. The view must call setDocument
    // before it frees the old one, since selection_ points into it as well.
    QTextDocument* doc_ = nullptr;
    QTextCursor selection_;
    bool dragging_ = false;
    int pressedLink_ = -1;
};

// Sizes and draws the pictures and placeholders as they were when the document was laid out.
HtmlBodyObjects::HtmlBodyObjects(std::map<int, HtmlShownPicture> shown, HtmlObjectLook look, QObject* parent)
    : QObject(parent), shown_(std::move(shown)), look_(std::move(look)) {}

// Finds the picture by the index in its character's format; null when none was known at layout
// time, which then takes no space and draws nothing.
const HtmlShownPicture* HtmlBodyObjects::shown(const QTextFormat& format) const {
    auto it = shown_.find(format.intProperty(kImageIndex));
    return it == shown_.end() ? nullptr : &it->second;
}

// Called by the layout on the worker, so it reads only the copies made at construction, never the
// live elements. The size depends on the phase, which is why a picture that arrives needs a new
// layout and not just a repaint.
QSizeF HtmlBodyObjects::intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) {
    const HtmlShownPicture* e = shown(format);
    if (!e) return {};
    // The document's width caps each picture and placeholder. A document without a set width
    // counts as 600.
    const double available = std::max(1.0, doc->textWidth() > 0 ? doc->textWidth() : 600.0);
    switch (e->phase) {
    case HtmlImageElement::Phase::none: return {0, 0};
    case HtmlImageElement::Phase::loading: return {48, 48};
    case HtmlImageElement::Phase::picture: {
        // Pixels become layout units through the picture's ratio: 1600 by 800 pixels at ratio 2
        // give 800 by 400. In a document 500 wide this shrinks to 500 by 250, and with a width
        // attribute of 300 to 300 by 150. A picture smaller than the limit is not enlarged.
        QSizeF size = QSizeF(e->image.size()) / std::max(1.0, e->image.devicePixelRatio());
        double maxWidth = available;
        if (e->width && *e->width > 0) maxWidth = std::min(maxWidth, *e->width);
        // The height of 1e9 is no real limit; it leaves the width alone to decide the scale.
        if (size.width() > maxWidth) size = size.scaled(maxWidth, 1e9, Qt::KeepAspectRatio);
        return size;
    }
    // The extra 4 are the 2 above and 2 below that drawObject takes off again, so placeholders
    // under one another don't touch.
    default: return placeholderBox(e->text, available).size() + QSizeF(0, 4);
    }
}

void HtmlBodyObjects::drawObject(QPainter* p, const QRectF& rect, QTextDocument*, int, const QTextFormat& format) {
    const HtmlShownPicture* e = shown(format);
    if (!e) return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    switch (e->phase) {
    case HtmlImageElement::Phase::none: break;
    case HtmlImageElement::Phase::loading: {
        const QRectF ring(rect.center() - QPointF(9, 9), QSizeF(18, 18));
        p->setPen(QPen(look_.secondary, 2, Qt::SolidLine, Qt::RoundCap));
        // Angles are in sixteenths of a degree, and negative ones run clockwise: three quarters of
        // a circle from the top. The ring stands still, as nothing here repaints it over time.
        p->drawArc(ring.adjusted(1, 1, -1, -1), 90 * 16, -270 * 16);
        break;
    }
    case HtmlImageElement::Phase::picture: p->drawImage(rect, e->image); break;
    default: {
        const QRectF box = rect.adjusted(0, 2, 0, -2);
        p->setPen(QPen(look_.border, 1));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        const char32_t icon = e->phase == HtmlImageElement::Phase::blocked ? glyph::image : glyph::imageOff;
        const QRectF inner = box.adjusted(10, 8, -10, -8);
        paintGlyph(*p, QRectF(inner.left(), inner.top(), 18, 18), icon, look_.secondary, 18);
        p->setFont(look_.placeholderFont);
        p->setPen(look_.secondary);
        // The 24 left of the text are the glyph's 18 and a gap of 6. placeholderBox counts the
        // same numbers, and the two must change together or the text wraps differently from how it
        // was measured.
        p->drawText(inner.adjusted(24, 0, 0, 0), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, e->text);
    }
    }
    p->restore();
}

// The box is 10 left and right and 8 above and below, around the glyph and the wrapped text. At
// 400 available the text gets 400 - 20 - 24 = 356. A text measuring 100.3 by 15 gives a box of 20
// + 24 + 101 = 145 by 16 + 18 = 34, the glyph being the taller part. Widths are rounded up so the
// text doesn't wrap once more when drawn.
QRectF HtmlBodyObjects::placeholderBox(const QString& text, double available) const {
    const QFontMetricsF fm(look_.placeholderFont);
    const double textRoom = std::max(20.0, available - 20 - 24);
    const QRectF t = fm.boundingRect(QRectF(0, 0, textRoom, 1e6), Qt::TextWordWrap, text);
    return QRectF(0, 0, 20 + 24 + std::ceil(t.width()), 16 + std::max(18.0, std::ceil(t.height())));
}

// ---- the view ---------------------------------------------------------------------------------

// What the worker gives for an html: its tree, and its pictures and links in order.
struct HtmlBodyView::Parsed {
    std::shared_ptr<const HtmlRenderTree> tree;
    std::vector<HtmlInline> images;  // without pieces
    std::map<int, QString> links;
};

namespace {

// Goes into links, since a picture may stand inside one: it is then listed as a picture while the
// link around it gets its own entry.
void collectObjects(const std::vector<HtmlInline>& pieces, std::vector<HtmlInline>& images, std::map<int, QString>& links) {
    for (const HtmlInline& p : pieces) {
        if (p.kind == HtmlInline::Kind::image) {
            images.push_back(p);
        } else if (p.kind == HtmlInline::Kind::link) {
            links[p.index] = p.href;
            collectObjects(p.pieces, images, links);
        }
    }
}

// The tree's depth is bounded by its own guard.
void collectObjects(const HtmlBlock& b, std::vector<HtmlInline>& images, std::map<int, QString>& links) {
    // A caption, children and table cells are separate places in a block, and each has to be
    // walked. A picture missed here would have no element, so it would neither load nor take
    // space.
    if (b.caption)
        for (const HtmlBlock& c : *b.caption) collectObjects(c, images, links);
    collectObjects(b.pieces, images, links);
    for (const HtmlBlock& c : b.children) collectObjects(c, images, links);
    for (const auto& row : b.cells)
        for (const auto& cell : row)
            if (cell) collectObjects(*cell, images, links);
}

}  // namespace

HtmlBodyView::HtmlBodyView(HtmlBodySettings settings, QWidget* parent)
    : QWidget(parent), settings_(std::move(settings)), doc_(std::make_unique<QTextDocument>()),
      worker_(std::make_unique<WorkerThread>()) {
    setObjectName(QStringLiteral("html-body"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    const AppTheme& theme = themeOf(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    band_ = new RemoteImagesBand(this);
    band_->setObjectName(QStringLiteral("html-remote-images"));
    auto* row = new QHBoxLayout(band_);
    // The left margin of 38 is the glyph's offset of 12, its width of 18 and a gap of 8, matching
    // what RemoteImagesBand paints.
    row->setContentsMargins(12 + 18 + 8, 4, 4, 4);
    row->setSpacing(8);
    row->addWidget(new TextBlock(QStringLiteral("외부 이미지를 표시하지 않았습니다"), theme.font(KitText::secondary),
                                 &AppPalette::textSecondary, band_),
                   1, Qt::AlignVCenter);
    auto* show = new AppButton(ButtonKind::text, QStringLiteral("이미지 보기"), band_);
    show->setObjectName(QStringLiteral("html-show-images"));
    connect(show, &QAbstractButton::clicked, this, [this] { showRemoteImages(); });
    row->addWidget(show, 0, Qt::AlignVCenter);
    band_->hide();
    col->addWidget(band_);
    canvas_ = new Canvas(this);
    canvas_->setObjectName(QStringLiteral("html-text"));
    // The canvas needs a document before parse() below, which goes through adopt and measures the
    // current one.
    canvas_->setDocument(doc_.get(), false);
    canvas_->setFixedHeight(0);
    col->addWidget(canvas_);
    col->addStretch(1);
    // Colours and fonts are written into the document's formats, so a new theme takes a new
    // layout; a repaint would show the old colours.
    bindTheme(this, [this] { requestLayout(); });
    parse();
}

HtmlBodyView::~HtmlBodyView() {
    // The tasks' scope ends before the worker stops, so a task that wakes up because of the stop
    // finds its guard down and leaves the view alone.
    scope_.end();
    worker_->stop();
}

void HtmlBodyView::setSettings(HtmlBodySettings settings) {
    // Compared before the settings are moved in, while the old html is still there.
    const bool changed = settings.html != settings_.html;
    settings_ = std::move(settings);
    if (changed) {
        // Permission to show remote pictures holds for one body only; the next html starts with
        // them blocked again.
        showRemote_ = false;
        parse();
        return;
    }
    // New fetchers alone start nothing; the elements take them at their next load.
}

void HtmlBodyView::showRemoteImages() {
    // Set even when the tree isn't there yet: showTree then creates the elements with remote
    // pictures allowed and keeps the band hidden.
    showRemote_ = true;
    band_->setVisible(false);
    if (!tree_) return;
    for (auto& [index, e] : images_) {
        (void)index;
        HtmlInline input;
        input.index = e->index();
        input.src = e->source().src;
        input.dataSrc = e->source().dataSrc;
        input.width = e->width();
        e->update(input, true, settings_.remoteImages.has_value());
    }
    // The layout turns blocked placeholders into loading rings. The loads are started here as
    // well, because adopt starts them only for the first layout of a tree.
    requestLayout();
    startLoads();
}

// Starts over with the current html: the view is emptied at once and filled again when the worker
// is done. Raising the generation first makes a parse or layout still under way for the old html
// count as outdated when it returns.
void HtmlBodyView::parse() {
    const std::uint64_t generation = ++parseGeneration_;
    // The band and the blocks follow when the new tree arrives from the worker; the old body
    // goes at once.
    band_->setVisible(false);
    // A long body's tree takes tens of milliseconds to free: the worker does it.
    if (tree_) {
        // The exchange also sets tree_ to null, which keeps requestLayout idle until the new tree
        // is there. The reset inside the job lets go of the tree on the worker; otherwise it would
        // live as long as the function object. A layout still running holds a share of its own.
        std::function<bool()> release = [tree = std::exchange(tree_, nullptr)]() mutable {
            tree.reset();
            return true;
        };
        scope_.start(releaseTask(std::move(release)), QStringLiteral("html body release"));
    }
    images_.clear();
    links_.clear();
    // Shows an empty document in place of the old body. With tree_ null, adopt stops before
    // marking the generation as shown, so the first real layout of the new tree still counts as
    // new.
    adopt(std::make_unique<QTextDocument>(), laidWidth_);
    scope_.start(parseTask(settings_.html, generation), QStringLiteral("html body parse"));
}

QCoro::Task<void> HtmlBodyView::releaseTask(std::function<bool()> release) {
    co_await worker_->run(std::move(release));
}

// The html comes by value, so the coroutine keeps its own copy while it waits. The job captures
// that text alone and reads nothing of the view from the worker.
QCoro::Task<void> HtmlBodyView::parseTask(QString html, std::uint64_t generation) {
    LifeGuard alive = scope_.guard();
    std::function<Parsed()> job = [html = std::move(html)] {
        const ParsedHtmlFragment parsed(html);
        auto tree = std::make_shared<HtmlRenderTree>(buildHtmlRenderTree(parsed));
        tree->plainText = htmlPlainText(parsed.root());
        Parsed out;
        for (const HtmlBlock& b : tree->blocks) collectObjects(b, out.images, out.links);
        for (HtmlInline& image : out.images) image.pieces.clear();
        out.tree = std::move(tree);
        return out;
    };
    Parsed parsed = co_await worker_->run(std::move(job));
    // A tree of an html that has since been replaced is dropped.
    if (!alive || generation != parseGeneration_) co_return;
    showTree(std::move(parsed));
}

void HtmlBodyView::showTree(Parsed parsed) {
    tree_ = std::move(parsed.tree);
    links_ = std::move(parsed.links);
    const bool canFetch = settings_.remoteImages.has_value();
    // The elements are made before the layout is requested, as layoutTask copies their state. No
    // load starts yet; that waits until the body is shown.
    for (const HtmlInline& p : parsed.images) images_[p.index] = std::make_unique<HtmlImageElement>(p, showRemote_, canFetch);
    band_->setVisible(tree_->hasRemoteImages && !showRemote_);
    requestLayout();
}

QString HtmlBodyView::text() const { return tree_ ? tree_->plainText : QString(); }

int HtmlBodyView::linkCount() const { return int(links_.size()); }

QString HtmlBodyView::linkHref(int n) const {
    auto it = links_.find(n);
    return it == links_.end() ? QString() : it->second;
}

void HtmlBodyView::activateLink(int n) {
    auto it = links_.find(n);
    if (it != links_.end()) openLink(this, settings_.openLink, it->second);
}

// Opens an href through the given opener. A malformed address or a scheme outside isLinkScheme's
// list is dropped without a message. A missing opener, one that returns false and one that throws
// all end in the same snack message.
void HtmlBodyView::openLink(QWidget* context, const LinkOpener& opener, const QString& href) {
    QUrl url(href, QUrl::StrictMode);
    if (!url.isValid() || !isLinkScheme(url.scheme())) return;
    if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0) url = mendMailto(url);
    // The window's snack host is taken before the opener answers.
    QPointer<QWidget> host = context ? context->window() : nullptr;
    bool opened = false;
    try {
        opened = opener && opener(url);
    } catch (...) {
        opened = false;
    }
    if (!opened && host) showSnackMessage(host, QStringLiteral("링크를 열 수 없습니다"));
}

// The pointer holds only until the next parse, which clears the elements. An index without a
// picture gives null.
const HtmlImageElement* HtmlBodyView::image(int n) const {
    auto it = images_.find(n);
    return it == images_.end() ? nullptr : it->second.get();
}

// Each adopted layout replaces the document, so callers should fetch it anew and not keep the
// pointer.
QTextDocument* HtmlBodyView::document() const { return doc_.get(); }

// ---- filling the document -------------------------------------------------------------------

namespace {

// Writes the render tree into a document from top to bottom. cursor_ stands at the end of what is
// written, and fresh_ tells whether its block is still unused. Each step has to leave both right
// for the next one, or blank lines appear or content lands in the wrong block.
class Filler {
public:
    Filler(QTextDocument* doc, const AppTheme& theme, const AppPalette& pal, QTextCursor cursor)
        : doc_(doc), theme_(theme), pal_(pal), cursor_(std::move(cursor)) {}

    std::function<void(const HtmlInline&)> onImage;
    std::function<void(const HtmlInline&)> onLink;

    void blocks(const std::vector<HtmlBlock>& list, double indent) {
        for (const HtmlBlock& b : list) block(b, indent);
    }

private:
    QColor color(HtmlColorRole role) const {
        switch (role) {
        case HtmlColorRole::secondary: return pal_.textSecondary;
        case HtmlColorRole::accent: return pal_.accent;
        default: return pal_.textPrimary;
        }
    }

    QTextCharFormat charFormat(const HtmlStyle& s) const {
        QTextCharFormat f;
        QFont font = theme_.font(KitText::reading, s.size, s.weight);
        if (s.monospace) {
            font.setFamilies({QStringLiteral("monospace")});
            font.setStyleHint(QFont::Monospace);
        }
        font.setItalic(s.italic);
        f.setFont(font);
        f.setFontUnderline(s.underline);
        f.setFontStrikeOut(s.lineThrough);
        f.setForeground(color(s.color));
        // Other decoration colours set nothing, so the line takes the text's colour.
        if (s.decorationColor == HtmlLineRole::accent) f.setUnderlineColor(pal_.accent);
        else if (s.decorationColor == HtmlLineRole::highlight) f.setUnderlineColor(pal_.markLine);
        if (s.background == HtmlFillRole::highlight) f.setBackground(pal_.markFill);
        else if (s.background == HtmlFillRole::muted) f.setBackground(pal_.mutedFill);
        return f;
    }

    // The next block for content: the fresh one a container starts with, else a new one.
    void beginBlock(const QTextBlockFormat& format) {
        if (fresh_) {
            cursor_.setBlockFormat(format);
            fresh_ = false;
        } else {
            cursor_.insertBlock(format);
        }
    }

    QTextBlockFormat blockFormat(double indent) const {
        QTextBlockFormat f;
        // Half a line of the body's size between lines: a proportional height would stretch
        // the lines that hold pictures too.
        f.setLineHeight(theme_.font(KitText::reading).pixelSize() * 0.5, QTextBlockFormat::LineDistanceHeight);
        f.setLeftMargin(indent);
        return f;
    }

    void pieces(const std::vector<HtmlInline>& list) {
        for (const HtmlInline& p : list) {
            switch (p.kind) {
            case HtmlInline::Kind::text: {
                QString t = p.text;
                // insertText would begin a new block at each "\n". A line separator breaks the
                // line inside the same block, which keeps the paragraph's margins from being
                // applied again.
                t.replace(QLatin1Char('\n'), QChar::LineSeparator);
                insertText(t, charFormat(p.style));
                break;
            }
            case HtmlInline::Kind::image: {
                if (onImage) onImage(p);
                QTextCharFormat f = charFormat(p.style);
                f.setObjectType(kImageObject);
                f.setProperty(kImageIndex, p.index);
                f.setVerticalAlignment(QTextCharFormat::AlignBottom);
                // One replacement character carries the picture. Its format has the object type
                // and index, which lead the layout to the handler and the handler to the picture.
                cursor_.insertText(QString(QChar::ObjectReplacementCharacter), f);
                break;
            }
            case HtmlInline::Kind::link: {
                if (onLink) onLink(p);
                const qsizetype from = cursor_.position();
                // The content goes in first with its own styles, then the link mark is merged over
                // the whole range. Merging adds the anchor and index without touching fonts or
                // colours, and it reaches across blocks if insertText split a long link.
                pieces(p.pieces);
                QTextCursor span(doc_);
                span.setPosition(int(from));
                span.setPosition(cursor_.position(), QTextCursor::KeepAnchor);
                QTextCharFormat mark;
                mark.setAnchor(true);
                mark.setAnchorHref(p.href);
                mark.setProperty(kLinkIndex, p.index);
                span.mergeCharFormat(mark);
                break;
            }
            }
        }
    }

    // Text into the current block, which is ended (after a space where there is one) and
    // continued in a new one once it holds kBlockText characters.
    void insertText(const QString& text, const QTextCharFormat& format) {
        qsizetype from = 0;
        while (from < text.size()) {
            // Counts what the block already holds, so a paragraph of many small pieces is split as
            // well. It is zero or less when the block is full.
            const qsizetype room = kBlockText - cursor_.positionInBlock();
            if (text.size() - from <= room) {
                cursor_.insertText(from == 0 ? text : text.mid(from), format);
                return;
            }
            // Looks backwards for the last space that still fits. With 9000 characters, an empty
            // block and a space at 3990, the cut is 3991 and the space stays in the first block.
            // With no space it is 4000.
            qsizetype cut = room > 0 ? text.lastIndexOf(QLatin1Char(' '), from + room - 1) : -1;
            // A space found before `from` belongs to text already written and counts as none. With
            // no room left the cut equals `from`: nothing is inserted, only a new block is begun,
            // and the next round has the full 4000.
            cut = cut < from ? from + std::max<qsizetype>(room, 0) : cut + 1;
            // Characters outside the basic plane take two units; the cut moves back by one so that
            // a pair isn't torn apart.
            if (cut > from && text.at(cut - 1).isHighSurrogate()) --cut;
            if (cut > from) cursor_.insertText(text.mid(from, cut - from), format);
            // The continuation keeps indent and line distance but drops the top margin, first-line
            // indent and tabs, which belong only to the start of a paragraph.
            QTextBlockFormat next = cursor_.blockFormat();
            next.setTopMargin(0);
            next.setTextIndent(0);
            next.clearProperty(QTextFormat::TabPositions);
            cursor_.insertBlock(next, format);
            from = cut;
        }
    }

    // Adds the spacing of a stack to the first and last block it filled.
    void spaced(double above, double below, int firstBlock) {
        if (above > 0) {
            QTextBlock first = doc_->findBlockByNumber(firstBlock);
            if (first.isValid()) {
                QTextCursor c(first);
                QTextBlockFormat f = first.blockFormat();
                f.setTopMargin(f.topMargin() + above);
                c.setBlockFormat(f);
            }
        }
        if (below > 0) {
            QTextBlockFormat f = cursor_.blockFormat();
            f.setBottomMargin(f.bottomMargin() + below);
            cursor_.setBlockFormat(f);
        }
    }

    QTextFrame* box(const QTextFrameFormat& format) {
        if (fresh_) fresh_ = false;
        QTextFrame* frame = cursor_.insertFrame(format);
        fresh_ = true;
        return frame;
    }
    // Steps out of a table into the block Qt keeps behind it. That block is still empty, so it is
    // marked fresh for what follows. Each insertTable needs one leave, or frames_ stays too high
    // and later boxes are flattened.
    void leave(QTextFrame* frame) {
        --frames_;
        cursor_ = frame->lastCursorPosition();
        cursor_.movePosition(QTextCursor::NextBlock);
        fresh_ = true;
    }

    void block(const HtmlBlock& b, double indent) {
        // The number of the first block this content will fill: the current one if still fresh,
        // else the next. With the cursor in a used block 4 it is 5. It is taken before anything is
        // written, as the cursor moves on afterwards.
        const int first = cursor_.blockNumber() + (fresh_ ? 0 : 1);
        switch (b.kind) {
        case HtmlBlock::Kind::empty: return;
        case HtmlBlock::Kind::paragraph:
            beginBlock(blockFormat(indent));
            pieces(b.pieces);
            return;
        case HtmlBlock::Kind::stack:
            blocks(b.children, indent + b.indent);
            break;
        case HtmlBlock::Kind::quote: {
            if (frames_ >= kMaxFrames) {
                // A quote too deep for a box is only indented, by 15: the 3 of the border and the
                // 12 of padding that a boxed quote has. Two nested quotes get their boxes, the
                // third comes here.
                blocks(b.children, indent + 15);
                spaced(0, b.below, first);
                return;
            }
            // A table of one cell, as a cell can have a border on its left side alone. Inside it
            // the indent starts again at 0, because the table's own margin already holds it.
            QTextTableFormat f;
            f.setBorder(0);
            f.setCellSpacing(0);
            f.setCellPadding(0);
            f.setLeftMargin(indent);
            f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            f.setBottomMargin(b.below);
            QTextTable* t = insertTable(1, 1, f);
            QTextTableCellFormat cell;
            cell.setLeftBorder(3);
            cell.setLeftBorderBrush(pal_.border);
            cell.setLeftBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            cell.setLeftPadding(12);
            t->cellAt(0, 0).setFormat(cell);
            cursor_ = t->cellAt(0, 0).firstCursorPosition();
            fresh_ = true;
            blocks(b.children, 0);
            leave(t);
            return;
        }
        case HtmlBlock::Kind::pre: {
            if (frames_ >= kMaxFrames) {
                blocks(b.children, indent);
                spaced(0, b.below, first);
                return;
            }
            QTextTableFormat f;
            f.setBorder(0);
            f.setCellSpacing(0);
            f.setCellPadding(10);
            f.setLeftMargin(indent);
            f.setBackground(pal_.mutedFill);
            f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            f.setBottomMargin(b.below);
            QTextTable* t = insertTable(1, 1, f);
            cursor_ = t->cellAt(0, 0).firstCursorPosition();
            fresh_ = true;
            blocks(b.children, 0);
            leave(t);
            return;
        }
        case HtmlBlock::Kind::rule: {
            QTextBlockFormat f = blockFormat(indent);
            // The line is drawn by the layout from this property of an otherwise empty block, so
            // it follows the document's width.
            f.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
            f.setTopMargin(6);
            f.setBottomMargin(6);
            beginBlock(f);
            return;
        }
        case HtmlBlock::Kind::list: {
            // Items as blocks with a hanging marker: tables inside tables cost the layout a
            // multiple of their content for each level.
            for (const HtmlBlock& row : b.children) {
                if (row.kind != HtmlBlock::Kind::listItem) {
                    block(row, indent);
                    continue;
                }
                const int itemFirst = cursor_.blockNumber() + (fresh_ ? 0 : 1);
                // The marker needs a paragraph to stand in. An item that is empty or begins with
                // something else, such as a nested list or a table, gets an empty block first, and
                // the marker stands on a line of its own.
                const bool startsEmpty = row.children.empty() || row.children.front().kind != HtmlBlock::Kind::paragraph;
                if (startsEmpty) beginBlock(blockFormat(indent + kMarkerBox));
                blocks(row.children, indent + kMarkerBox);
                QTextBlock first = doc_->findBlockByNumber(itemFirst);
                if (!first.isValid()) continue;
                QTextCursor at(first);
                QTextBlockFormat f = first.blockFormat();
                // The negative indent moves the first line back by 30, to where the marker box
                // begins. The marker ends at the right tab at 24 and the text starts at 30, level
                // with the wrapped lines; the 6 between are the gap.
                f.setTextIndent(-kMarkerBox);
                QTextOption::Tab tab(kMarkerBox - 6, QTextOption::RightTab);
                QTextOption::Tab text(kMarkerBox, QTextOption::LeftTab);
                f.setTabPositions({tab, text});
                at.setBlockFormat(f);
                at.movePosition(QTextCursor::StartOfBlock);
                // The marker is inserted last, once the item's first block exists with its own
                // format. cursor_ stands at or behind this point, and Qt moves it along with the
                // inserted text.
                at.insertText(QStringLiteral("\t") + row.marker + QStringLiteral("\t"), charFormat(b.style));
            }
            spaced(0, b.below, first);
            return;
        }
        case HtmlBlock::Kind::listItem:
            blocks(b.children, indent);
            return;
        case HtmlBlock::Kind::table: {
            if (b.caption) blocks(*b.caption, indent);
            if (frames_ >= kMaxFrames) {
                // Deep inside other boxes a table's cells follow one another.
                for (const auto& row : b.cells)
                    for (const auto& cell : row)
                        if (cell) block(*cell, indent);
                spaced(0, b.below, first);
                return;
            }
            QTextTableFormat f;
            f.setBorder(1);
            f.setBorderBrush(pal_.border);
            f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            f.setBorderCollapse(true);
            f.setCellSpacing(0);
            f.setCellPadding(6);
            f.setLeftMargin(indent);
            f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            QList<QTextLength> widths;
            // Equal shares, so four columns get 25 percent each. A wide cell wraps its text and
            // doesn't squeeze its neighbours.
            for (int k = 0; k < b.columns; ++k) widths << QTextLength(QTextLength::PercentageLength, 100.0 / b.columns);
            f.setColumnWidthConstraints(widths);
            f.setBottomMargin(b.below);
            QTextTable* t = insertTable(int(b.cells.size()), b.columns, f);
            for (int r = 0; r < int(b.cells.size()); ++r) {
                for (int k = 0; k < b.columns; ++k) {
                    const std::optional<HtmlBlock>& cell = b.cells[std::size_t(r)][std::size_t(k)];
                    // A slot without a cell keeps its empty block and the default format.
                    if (!cell) continue;
                    QTextTableCellFormat cf;
                    cf.setVerticalAlignment(QTextCharFormat::AlignTop);
                    // cells is a grid, but headerCells is one flat row after row: with 3 columns,
                    // row 1 and column 2 are at 1 * 3 + 2 = 5.
                    if (b.headerCells[std::size_t(r * b.columns + k)]) cf.setBackground(pal_.mutedFill);
                    t->cellAt(r, k).setFormat(cf);
                    cursor_ = t->cellAt(r, k).firstCursorPosition();
                    fresh_ = true;
                    block(*cell, 0);
                }
            }
            leave(t);
            return;
        }
        }
        // Of the cases above only a stack gets here; the others have set their spacing and
        // returned.
        spaced(b.above, b.below, first);
    }

    QTextTable* insertTable(int rows, int columns, const QTextTableFormat& format) {
        ++frames_;
        QTextTable* t = cursor_.insertTable(rows, columns, format);
        if (fresh_) {
            // The table went before the fresh block, which stays empty after it: no blank line.
            fresh_ = false;
        }
        return t;
    }

    QTextDocument* doc_;
    const AppTheme& theme_;
    const AppPalette& pal_;
    // Moved by each insertion and set anew on entering or leaving a cell.
    QTextCursor cursor_;
    // True while the cursor's block is one a container brought along and nothing has used it.
    // Whoever puts the cursor into a cell has to set it.
    bool fresh_ = true;
    int frames_ = 0;  // the boxes (tables, quotes, code blocks) the cursor is in
};

}  // namespace

namespace {

// Everything a layout needs, copied on the loop: the worker reads nothing of the view.
struct LayoutInput {
    std::shared_ptr<const HtmlRenderTree> tree;
    AppTheme theme;
    AppPalette palette;
    // Copies of the pictures' states at the moment of the request. QImage shares its pixels, so
    // this is cheap, and a picture that changes later affects only the next layout.
    std::map<int, HtmlShownPicture> shown;
    HtmlObjectLook look;
    double width = 0;
    QThread* home = nullptr;
};

// On the worker: a new document filled from the tree and laid out at the width, then handed to
// the loop's thread. Nothing in it touches a pixmap or a widget.
std::unique_ptr<QTextDocument> layOutBody(const LayoutInput& in) {
    auto doc = std::make_unique<QTextDocument>();
    // The document is never edited by the reader, so no history of the filling is kept.
    doc->setUndoRedoEnabled(false);
    doc->setDocumentMargin(0);
    // Registered before any text goes in, so the first layout can already size the pictures. As a
    // child of the document, the handler moves threads and is deleted with it.
    doc->documentLayout()->registerHandler(kImageObject, new HtmlBodyObjects(in.shown, in.look, doc.get()));
    doc->setTextWidth(in.width);
    QTextCursor cursor(doc.get());
    // Holds the layout back until the end of the filling, so it isn't updated for each inserted
    // piece. The edit block belongs to the document, so it covers the filler's copy of the cursor
    // too.
    cursor.beginEditBlock();
    Filler filler(doc.get(), in.theme, in.palette, cursor);
    filler.blocks(in.tree->blocks, 0);
    cursor.endEditBlock();
    // The whole layout now, not in steps on the loop later.
    (void)doc->documentLayout()->documentSize();
    // Must happen here and last: a QObject can only be moved away by the thread it lives in, and
    // after this line the worker may not work on the document any more.
    doc->moveToThread(in.home);
    return doc;
}

}  // namespace

// Lets at most one layout run at a time. A request during a run only sets layoutWanted_, so five
// pictures arriving meanwhile cost one more layout, not five. Without a tree nothing is recorded,
// as showTree asks again once there is one. Both flags are touched on the loop alone and need no
// lock.
void HtmlBodyView::requestLayout() {
    if (!tree_) return;
    layoutWanted_ = true;
    if (layoutRunning_) return;
    layoutRunning_ = true;
    scope_.start(layoutTask(), QStringLiteral("html body layout"));
}

QCoro::Task<void> HtmlBodyView::layoutTask() {
    LifeGuard alive = scope_.guard();
    // Changes that arrive while a layout runs are taken together by the next one.
    while (layoutWanted_ && tree_) {
        // Cleared before the state is copied, so a change that comes during the wait sets it again
        // and leads to another round.
        layoutWanted_ = false;
        const std::uint64_t generation = parseGeneration_;
        LayoutInput in;
        in.tree = tree_;
        in.theme = themeOf(this);
        in.palette = AppPalette::of(this);
        in.look = HtmlObjectLook{in.theme.font(KitText::reading, 12, 400), in.palette.border, in.palette.textSecondary};
        for (const auto& [index, e] : images_) in.shown[index] = HtmlShownPicture{e->phase(), e->text(), e->image(), e->width()};
        in.width = std::max(1, width());
        in.home = thread();
        const double width = in.width;
        std::function<std::unique_ptr<QTextDocument>()> job = [in = std::move(in)] { return layOutBody(in); };
        std::unique_ptr<QTextDocument> doc;
        try {
            doc = co_await worker_->run(std::move(job));
        } catch (...) {
            // The worker has stopped: the view is going.
            co_return;
        }
        if (!alive) co_return;
        // A layout of a replaced tree is dropped.
        if (generation == parseGeneration_) adopt(std::move(doc), width);
    }
    layoutRunning_ = false;
}

void HtmlBodyView::adopt(std::unique_ptr<QTextDocument> doc, double width) {
    // Tells a new layout of the body already shown, such as after a resize, from the first one of
    // a new body. It decides whether the selection is kept and whether loads and onShown follow.
    const bool sameTree = shownGeneration_ == parseGeneration_;
    std::unique_ptr<QTextDocument> old = std::exchange(doc_, std::move(doc));
    laidWidth_ = width;
    canvas_->setDocument(doc_.get(), sameTree);
    followLayout();
    // Freed only after the canvas has taken the new document, since until then its cursor and
    // pointer refer to the old one.
    old.reset();
    if (!tree_ || sameTree) return;
    // Marked before the calls below, so onShown comes once for each tree and later layouts of it
    // return above.
    shownGeneration_ = parseGeneration_;
    // The pictures load once the body is shown.
    startLoads();
    if (onShown) onShown();
}

void HtmlBodyView::startLoads() {
    for (auto& [index, e] : images_)
        if (e->wantsLoad() && !e->loadStarted) {
            // Set before the task starts, so a second call while the load is running doesn't fetch
            // the same picture twice.
            e->loadStarted = true;
            scope_.start(load(index, e->generation()), QStringLiteral("html body picture"));
        }
}

// Fetches, checks and decodes one picture, then stores it or a failure text in its element. The
// work is split by waits during which the view may close or the elements be cleared or reset, so
// the element is looked up again after each and no pointer is carried across.
QCoro::Task<void> HtmlBodyView::load(int index, std::uint64_t generation) {
    LifeGuard alive = scope_.guard();
    // Each load starts on the next loop turn, so a fetcher that fails at once fails the load only.
    co_await scope_.sleep(std::chrono::milliseconds(0));
    auto current = [&]() -> HtmlImageElement* {
        // The guard comes first, as images_ is part of the view and can't be read once that is
        // gone.
        if (!alive) return nullptr;
        auto it = images_.find(index);
        return it != images_.end() && it->second->generation() == generation ? it->second.get() : nullptr;
    };
    HtmlImageElement* e = current();
    if (!e) co_return;
    const MailImageSourceKind kind = e->kind();
    // A copy, for the same reason: the element that owns the source may be deleted during the
    // fetch.
    const MailImageSource source = e->source();
    try {
        QByteArray bytes;
        if (kind == MailImageSourceKind::data) {
            bytes = decodeDataUri(source.src);
        } else if (kind == MailImageSourceKind::kesto) {
            // The fetcher is copied too, as setSettings may replace settings_ while its coroutine
            // is still running.
            HtmlImageLoader fetch = settings_.ownImages;
            if (!fetch) throw ApiError::network();
            bytes = co_await fetch(source.src);
        } else {
            if (!settings_.remoteImages) throw std::runtime_error("no remote loader");
            HtmlImageLoader fetch = *settings_.remoteImages;
            // A remote picture's address is read from dataSrc; the other kinds use src.
            bytes = co_await fetch(source.dataSrc);
        }
        if (!current()) co_return;
        // Looks at the header before the costly decoding. The decoder gets only what this returns,
        // and a refusal skips it and lands in the handler below.
        bytes = checkImageHeader(bytes);
        // Read on the loop, as it asks the widget for its ratio; the decoding job receives plain
        // values only.
        const int side = htmlImageTargetSide(devicePixelRatioF());
        std::function<QImage()> decode = [bytes, side] { return decodePictureBytes(bytes, side); };
        QImage picture = co_await worker_->run(std::move(decode));
        e = current();
        if (!e) co_return;
        if (picture.isNull()) {
            e->fail(QStringLiteral("그림을 표시할 수 없습니다"), false);
        } else {
            // Lets a picture decoded for a dense screen keep its normal size: at ratio 2, 1200
            // pixels are laid out 600 wide by intrinsicSize.
            picture.setDevicePixelRatio(devicePixelRatioF());
            e->showPicture(std::move(picture));
        }
    } catch (const ImageRefused& refusal) {
        if ((e = current())) e->fail(refusal.message(), true);
    } catch (const ApiError& error) {
        if ((e = current()))
            e->fail(kind == MailImageSourceKind::remote ? QStringLiteral("외부 이미지를 불러올 수 없습니다") : error.message(), false);
    } catch (...) {
        if ((e = current())) {
            switch (kind) {
            case MailImageSourceKind::data: e->fail(QStringLiteral("그림을 표시할 수 없습니다"), false); break;
            case MailImageSourceKind::remote: e->fail(QStringLiteral("외부 이미지를 불러올 수 없습니다"), false); break;
            default: e->fail(QStringLiteral("그림을 불러오지 못했습니다"), false); break;
            }
        }
    }
    // Success and failure both change the size from that of the loading ring, so each needs a
    // layout. Nothing is asked for when the element has gone or was reset.
    if (current()) imageChanged(index);
}

void HtmlBodyView::imageChanged(int) {
    // The picture's size changed: a new layout, taken together with others that arrive meanwhile.
    requestLayout();
}

void HtmlBodyView::followLayout() {
    // Rounded up so the last line isn't cut: 310.2 becomes 311. The canvas gets exactly this
    // height, since the page around it does the scrolling.
    const int h = int(std::ceil(doc_->documentLayout()->documentSize().height()));
    if (canvas_->height() != h) {
        canvas_->setFixedHeight(h);
        updateGeometry();
    }
    // Needed even at the same height, as the content may have changed, such as its colours after a
    // change of theme.
    canvas_->update();
}

// The height of the layout shown: a layout for another width is on its way when they differ.
int HtmlBodyView::heightForWidth(int) const {
    // The 12 is the column's spacing between band and canvas, so it counts only while the band is
    // visible.
    return canvas_->height() + (band_->isVisible() ? band_->sizeHint().height() + 12 : 0);
}

QSize HtmlBodyView::sizeHint() const { return QSize(QWidget::sizeHint().width(), heightForWidth(width())); }

void HtmlBodyView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Compared with the width last laid out, using the same lower limit of 1 as layoutTask. A
    // change of height alone therefore asks for nothing, which matters because each layout sets
    // the height itself.
    if (std::max(1, width()) != int(laidWidth_)) requestLayout();
}

QString HtmlBodyView::selectedText() const {
    const QTextCursor& c = canvas_->selection();
    // Taken through a fragment, whose plain text has ordinary newlines; the cursor's own
    // selectedText would give Unicode paragraph separators instead.
    return c.hasSelection() ? QTextDocumentFragment(c).toPlainText() : QString();
}

void HtmlBodyView::selectAll() { canvas_->selectAll(); }

}  // namespace kesto

#include "mail/html/html_body_view.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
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

constexpr int kImageObject = QTextFormat::UserObject + 1;
constexpr int kImageIndex = QTextFormat::UserProperty + 1;
constexpr int kLinkIndex = QTextFormat::UserProperty + 2;
// A list item's marker box and the gap after it.
constexpr double kMarkerBox = 30;
// Boxes nested deeper than this are laid out as plain blocks: the document's layout measures
// every box's content again for each box around it.
constexpr int kMaxFrames = 2;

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
        paintGlyph(p, QRectF(12, (height() - 18) / 2.0, 18, 18), glyph::imageOff, pal.textSecondary, 18);
    }
};

bool isLinkScheme(const QString& scheme) {
    const QString s = scheme.toLower();
    return s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("mailto") || s == QLatin1String("tel");
}

// A mailto rebuilt with its recipients and only to, cc, subject and body: a sender must not make
// the mail program attach local files or add hidden recipients by other fields.
QUrl mendMailto(const QUrl& url) {
    static const QStringList kept{QStringLiteral("to"), QStringLiteral("cc"), QStringLiteral("subject"), QStringLiteral("body")};
    QUrl out;
    out.setScheme(QStringLiteral("mailto"));
    out.setPath(url.path(QUrl::FullyEncoded), QUrl::StrictMode);
    QUrlQuery in(url);
    QUrlQuery query;
    for (const auto& [key, value] : in.queryItems(QUrl::FullyEncoded))
        if (kept.contains(key.toLower())) query.addQueryItem(key, value);
    if (!query.isEmpty()) out.setQuery(query);
    return out;
}

}  // namespace

// ---- one picture ------------------------------------------------------------------------------

HtmlImageElement::HtmlImageElement(const HtmlInline& input, bool showRemote, bool canFetchRemote)
    : index_(input.index), source_{input.src, input.dataSrc, showRemote}, alt_(input.alt), width_(input.width) {
    reset(showRemote, canFetchRemote);
}

void HtmlImageElement::reset(bool showRemote, bool canFetchRemote) {
    ++generation_;
    loadStarted = false;
    image_ = QImage();
    refused_ = false;
    text_.clear();
    switch (source_.kind()) {
    case MailImageSourceKind::none: phase_ = Phase::none; return;
    case MailImageSourceKind::remote:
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
    phase_ = Phase::loading;
}

bool HtmlImageElement::update(const HtmlInline& input, bool showRemote, bool canFetchRemote) {
    MailImageSource next{input.src, input.dataSrc, showRemote};
    const bool reload = mailImageNeedsReload(source_, next);
    source_ = next;
    alt_ = input.alt;
    width_ = input.width;
    if (!reload) return false;
    reset(showRemote, canFetchRemote);
    return phase_ == Phase::loading;
}

void HtmlImageElement::showPicture(QImage image) {
    image_ = std::move(image);
    phase_ = Phase::picture;
}

void HtmlImageElement::fail(QString text, bool refused) {
    phase_ = Phase::failed;
    refused_ = refused;
    text_ = std::move(text);
}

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

// ---- the document's text view ---------------------------------------------------------------

class HtmlBodyView::Text : public QTextEdit {
public:
    explicit Text(HtmlBodyView* owner) : QTextEdit(owner), owner_(owner) {
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setMouseTracking(true);
        viewport()->setMouseTracking(true);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        document()->setDocumentMargin(0);
        setContextMenuPolicy(Qt::DefaultContextMenu);
    }

    int linkAt(const QPoint& pos) const {
        const int at = document()->documentLayout()->hitTest(pos + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()),
                                                             Qt::ExactHit);
        if (at < 0) return -1;
        QTextCursor c(document());
        c.setPosition(at);
        c.movePosition(QTextCursor::NextCharacter);
        const QTextCharFormat f = c.charFormat();
        return f.hasProperty(kLinkIndex) ? f.intProperty(kLinkIndex) : -1;
    }

protected:
    void mouseMoveEvent(QMouseEvent* e) override {
        QTextEdit::mouseMoveEvent(e);
        viewport()->setCursor(linkAt(e->position().toPoint()) >= 0 ? Qt::PointingHandCursor : Qt::IBeamCursor);
    }
    void mousePressEvent(QMouseEvent* e) override {
        pressedLink_ = e->button() == Qt::LeftButton ? linkAt(e->position().toPoint()) : -1;
        QTextEdit::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        QTextEdit::mouseReleaseEvent(e);
        const int link = e->button() == Qt::LeftButton ? linkAt(e->position().toPoint()) : -1;
        // A drag that selected text is no tap.
        if (link >= 0 && link == pressedLink_ && !textCursor().hasSelection()) owner_->activateLink(link);
        pressedLink_ = -1;
    }
    bool viewportEvent(QEvent* e) override {
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            const int link = linkAt(help->pos());
            if (link >= 0) QToolTip::showText(help->globalPos(), owner_->linkHref(link), this);
            else QToolTip::hideText();
            return true;
        }
        return QTextEdit::viewportEvent(e);
    }
    void wheelEvent(QWheelEvent* e) override { e->ignore(); }  // the page around it scrolls

private:
    HtmlBodyView* owner_;
    int pressedLink_ = -1;
};

// Sizes and draws the pictures and placeholders inside the document.
HtmlBodyObjects::HtmlBodyObjects(HtmlBodyView* owner) : QObject(owner), owner_(owner) {}

    QSizeF HtmlBodyObjects::intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) {
        const HtmlImageElement* e = owner_->image(format.intProperty(kImageIndex));
        if (!e) return {};
        const double available = std::max(1.0, doc->textWidth() > 0 ? doc->textWidth() : 600.0);
        switch (e->phase()) {
        case HtmlImageElement::Phase::none: return {0, 0};
        case HtmlImageElement::Phase::loading: return {48, 48};
        case HtmlImageElement::Phase::picture: {
            QSizeF size = QSizeF(e->image().size()) / std::max(1.0, e->image().devicePixelRatio());
            double maxWidth = available;
            if (e->width() && *e->width() > 0) maxWidth = std::min(maxWidth, *e->width());
            if (size.width() > maxWidth) size = size.scaled(maxWidth, 1e9, Qt::KeepAspectRatio);
            return size;
        }
        default: return placeholderBox(e->text(), available).size() + QSizeF(0, 4);
        }
    }

    void HtmlBodyObjects::drawObject(QPainter* p, const QRectF& rect, QTextDocument*, int, const QTextFormat& format) {
        const HtmlImageElement* e = owner_->image(format.intProperty(kImageIndex));
        if (!e) return;
        const AppPalette& pal = AppPalette::of(owner_);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        switch (e->phase()) {
        case HtmlImageElement::Phase::none: break;
        case HtmlImageElement::Phase::loading: {
            const QRectF ring(rect.center() - QPointF(9, 9), QSizeF(18, 18));
            p->setPen(QPen(pal.textSecondary, 2, Qt::SolidLine, Qt::RoundCap));
            p->drawArc(ring.adjusted(1, 1, -1, -1), 90 * 16, -270 * 16);
            break;
        }
        case HtmlImageElement::Phase::picture: p->drawImage(rect, e->image()); break;
        default: {
            const QRectF box = rect.adjusted(0, 2, 0, -2);
            p->setPen(QPen(pal.border, 1));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
            const char32_t icon = e->phase() == HtmlImageElement::Phase::blocked ? glyph::image : glyph::imageOff;
            const QRectF inner = box.adjusted(10, 8, -10, -8);
            paintGlyph(*p, QRectF(inner.left(), inner.top(), 18, 18), icon, pal.textSecondary, 18);
            p->setFont(placeholderFont());
            p->setPen(pal.textSecondary);
            p->drawText(inner.adjusted(24, 0, 0, 0), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, e->text());
        }
        }
        p->restore();
    }

QFont HtmlBodyObjects::placeholderFont() const { return themeOf(owner_).font(KitText::reading, 12, 400); }
QRectF HtmlBodyObjects::placeholderBox(const QString& text, double available) const {
        const QFontMetricsF fm(placeholderFont());
        const double textRoom = std::max(20.0, available - 20 - 24);
        const QRectF t = fm.boundingRect(QRectF(0, 0, textRoom, 1e6), Qt::TextWordWrap, text);
        return QRectF(0, 0, 20 + 24 + std::ceil(t.width()), 16 + std::max(18.0, std::ceil(t.height())));
}

// ---- the view ---------------------------------------------------------------------------------

HtmlBodyView::HtmlBodyView(HtmlBodySettings settings, QWidget* parent)
    : QWidget(parent), settings_(std::move(settings)), worker_(std::make_unique<WorkerThread>()) {
    setObjectName(QStringLiteral("html-body"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    const AppTheme& theme = themeOf(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    band_ = new RemoteImagesBand(this);
    band_->setObjectName(QStringLiteral("html-remote-images"));
    auto* row = new QHBoxLayout(band_);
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
    text_ = new Text(this);
    text_->setObjectName(QStringLiteral("html-text"));
    col->addWidget(text_);
    col->addStretch(1);
    handler_ = new HtmlBodyObjects(this);
    text_->document()->documentLayout()->registerHandler(kImageObject, handler_);
    connect(text_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this](const QSizeF& size) { followLayout(size); });
    bindTheme(this, [this] {
        if (tree_) fill();
    });
    parse();
}

HtmlBodyView::~HtmlBodyView() {
    scope_.end();
    worker_->stop();
}

void HtmlBodyView::setSettings(HtmlBodySettings settings) {
    const bool changed = settings.html != settings_.html;
    settings_ = std::move(settings);
    if (changed) {
        showRemote_ = false;
        parse();
        return;
    }
    // New fetchers alone start nothing; the elements take them at their next load.
}

void HtmlBodyView::showRemoteImages() {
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
    fill();
    startLoads();
}

void HtmlBodyView::parse() {
    const std::uint64_t generation = ++parseGeneration_;
    // The band and the blocks follow when the new tree arrives from the worker.
    band_->setVisible(false);
    tree_.reset();
    images_.clear();
    links_.clear();
    text_->document()->clear();
    scope_.start(parseTask(settings_.html, generation), QStringLiteral("html body parse"));
}

QCoro::Task<void> HtmlBodyView::parseTask(QString html, std::uint64_t generation) {
    LifeGuard alive = scope_.guard();
    std::function<std::shared_ptr<HtmlRenderTree>()> job = [html = std::move(html)] {
        const ParsedHtmlFragment parsed(html);
        auto tree = std::make_shared<HtmlRenderTree>(buildHtmlRenderTree(parsed));
        tree->plainText = htmlPlainText(parsed.root());
        return tree;
    };
    std::shared_ptr<HtmlRenderTree> tree = co_await worker_->run(std::move(job));
    // A tree of an html that has since been replaced is dropped.
    if (!alive || generation != parseGeneration_) co_return;
    show(std::move(tree));
}

void HtmlBodyView::show(std::shared_ptr<HtmlRenderTree> tree) {
    tree_ = std::move(tree);
    band_->setVisible(tree_->hasRemoteImages && !showRemote_);
    fill();
    startLoads();
    if (onShown) onShown();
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

const HtmlImageElement* HtmlBodyView::image(int n) const {
    auto it = images_.find(n);
    return it == images_.end() ? nullptr : it->second.get();
}

QTextDocument* HtmlBodyView::document() const { return text_->document(); }

// ---- filling the document -------------------------------------------------------------------

namespace {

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
                t.replace(QLatin1Char('\n'), QChar::LineSeparator);
                cursor_.insertText(t, charFormat(p.style));
                break;
            }
            case HtmlInline::Kind::image: {
                if (onImage) onImage(p);
                QTextCharFormat f = charFormat(p.style);
                f.setObjectType(kImageObject);
                f.setProperty(kImageIndex, p.index);
                f.setVerticalAlignment(QTextCharFormat::AlignBottom);
                cursor_.insertText(QString(QChar::ObjectReplacementCharacter), f);
                break;
            }
            case HtmlInline::Kind::link: {
                if (onLink) onLink(p);
                const qsizetype from = cursor_.position();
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
    void leave(QTextFrame* frame) {
        --frames_;
        cursor_ = frame->lastCursorPosition();
        cursor_.movePosition(QTextCursor::NextBlock);
        fresh_ = true;
    }

    void block(const HtmlBlock& b, double indent) {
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
                blocks(b.children, indent + 15);
                spaced(0, b.below, first);
                return;
            }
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
                const bool startsEmpty = row.children.empty() || row.children.front().kind != HtmlBlock::Kind::paragraph;
                if (startsEmpty) beginBlock(blockFormat(indent + kMarkerBox));
                blocks(row.children, indent + kMarkerBox);
                QTextBlock first = doc_->findBlockByNumber(itemFirst);
                if (!first.isValid()) continue;
                QTextCursor at(first);
                QTextBlockFormat f = first.blockFormat();
                f.setTextIndent(-kMarkerBox);
                QTextOption::Tab tab(kMarkerBox - 6, QTextOption::RightTab);
                QTextOption::Tab text(kMarkerBox, QTextOption::LeftTab);
                f.setTabPositions({tab, text});
                at.setBlockFormat(f);
                at.movePosition(QTextCursor::StartOfBlock);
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
            for (int k = 0; k < b.columns; ++k) widths << QTextLength(QTextLength::PercentageLength, 100.0 / b.columns);
            f.setColumnWidthConstraints(widths);
            f.setBottomMargin(b.below);
            QTextTable* t = insertTable(int(b.cells.size()), b.columns, f);
            for (int r = 0; r < int(b.cells.size()); ++r) {
                for (int k = 0; k < b.columns; ++k) {
                    const std::optional<HtmlBlock>& cell = b.cells[std::size_t(r)][std::size_t(k)];
                    if (!cell) continue;
                    QTextTableCellFormat cf;
                    cf.setVerticalAlignment(QTextCharFormat::AlignTop);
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
    QTextCursor cursor_;
    bool fresh_ = true;
    int frames_ = 0;  // the boxes (tables, quotes, code blocks) the cursor is in
};

}  // namespace

void HtmlBodyView::fill() {
    QTextDocument* doc = text_->document();
    doc->clear();
    links_.clear();
    if (!tree_) return;
    const AppTheme& theme = themeOf(this);
    const AppPalette& pal = AppPalette::of(this);
    std::map<int, std::unique_ptr<HtmlImageElement>> previous = std::move(images_);
    images_.clear();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    Filler filler(doc, theme, pal, cursor);
    const bool canFetch = settings_.remoteImages.has_value();
    filler.onImage = [&](const HtmlInline& p) {
        auto it = previous.find(p.index);
        if (it != previous.end()) {
            it->second->update(p, showRemote_, canFetch);
            images_[p.index] = std::move(it->second);
        } else {
            images_[p.index] = std::make_unique<HtmlImageElement>(p, showRemote_, canFetch);
        }
    };
    filler.onLink = [&](const HtmlInline& p) { links_[p.index] = p.href; };
    filler.blocks(tree_->blocks, 0);
    cursor.endEditBlock();
    fitHeight();
}

void HtmlBodyView::startLoads() {
    for (auto& [index, e] : images_)
        if (e->wantsLoad() && !e->loadStarted) {
            e->loadStarted = true;
            scope_.start(load(index, e->generation()), QStringLiteral("html body picture"));
        }
}

QCoro::Task<void> HtmlBodyView::load(int index, std::uint64_t generation) {
    LifeGuard alive = scope_.guard();
    // Each load starts on the next loop turn, so a fetcher that fails at once fails the load only.
    co_await scope_.sleep(std::chrono::milliseconds(0));
    auto current = [&]() -> HtmlImageElement* {
        if (!alive) return nullptr;
        auto it = images_.find(index);
        return it != images_.end() && it->second->generation() == generation ? it->second.get() : nullptr;
    };
    HtmlImageElement* e = current();
    if (!e) co_return;
    const MailImageSourceKind kind = e->kind();
    const MailImageSource source = e->source();
    try {
        QByteArray bytes;
        if (kind == MailImageSourceKind::data) {
            bytes = decodeDataUri(source.src);
        } else if (kind == MailImageSourceKind::kesto) {
            HtmlImageLoader fetch = settings_.ownImages;
            if (!fetch) throw ApiError::network();
            bytes = co_await fetch(source.src);
        } else {
            if (!settings_.remoteImages) throw std::runtime_error("no remote loader");
            HtmlImageLoader fetch = *settings_.remoteImages;
            bytes = co_await fetch(source.dataSrc);
        }
        if (!current()) co_return;
        bytes = checkImageHeader(bytes);
        const int side = htmlImageTargetSide(devicePixelRatioF());
        std::function<QImage()> decode = [bytes, side] { return decodePictureBytes(bytes, side); };
        QImage picture = co_await worker_->run(std::move(decode));
        e = current();
        if (!e) co_return;
        if (picture.isNull()) {
            e->fail(QStringLiteral("그림을 표시할 수 없습니다"), false);
        } else {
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
    if (current()) imageChanged(index);
}

void HtmlBodyView::imageChanged(int index) {
    // The object's size changed: lay its block out again.
    QTextDocument* doc = text_->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.charFormat().objectType() == kImageObject && frag.charFormat().intProperty(kImageIndex) == index) {
                doc->markContentsDirty(frag.position(), frag.length());
                fitHeight();
                text_->viewport()->update();
                return;
            }
        }
    }
}

void HtmlBodyView::fitHeight() {
    QTextDocument* doc = text_->document();
    const int w = std::max(1, text_->viewport()->width());
    if (doc->textWidth() != w) doc->setTextWidth(w);
    // The layout's size so far: a long body is laid out in steps after this one, and its size
    // arrives through documentSizeChanged.
    followLayout(doc->documentLayout()->documentSize());
}

void HtmlBodyView::followLayout(const QSizeF& size) {
    const int h = int(std::ceil(size.height()));
    if (text_->height() != h) {
        text_->setFixedHeight(h);
        updateGeometry();
    }
}

int HtmlBodyView::heightForWidth(int width) const {
    QTextDocument* doc = text_->document();
    const int saved = int(doc->textWidth());
    doc->setTextWidth(width);
    const int h = int(std::ceil(doc->size().height()));
    doc->setTextWidth(saved);
    return h + (band_->isVisible() ? band_->sizeHint().height() + 12 : 0);
}

QSize HtmlBodyView::sizeHint() const { return QSize(QWidget::sizeHint().width(), heightForWidth(width() > 0 ? width() : 600)); }

void HtmlBodyView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitHeight();
}


}  // namespace kesto

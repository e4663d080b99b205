/*
 * Provides the building blocks that pages are put together from: cards, panels, headers, empty
 * states and helpers for layouts and scroll areas. Several of them adapt to where they sit by
 * walking up their parents, so DetailCard and PaneHeader wait for their show event before they
 * decide how to look. ContentCard rounds off its children by painting over the corners, and
 * GlassPanel keeps a blurred picture of its parent until it moves, resizes or is told to refresh.
 * Widgets passed in are placed in layouts or scroll areas, which makes them children of the new
 * widget.
 */
#include "ui/scaffolding.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <array>
#include <cmath>

#include "ui/buttons.h"
#include "ui/icons/animated_line_icon.h"
#include "ui/paint_utils.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

// Installs the layout on the host, which then owns it. The host must not have a layout yet,
// because Qt refuses a second one.
QVBoxLayout* plainColumn(QWidget* host, QMargins margins) {
    auto* col = new QVBoxLayout(host);
    col->setContentsMargins(margins);
    col->setSpacing(0);
    return col;
}

namespace {

// The key shared by markListPane() and isInsideListPane(). A dynamic property lets an ordinary
// widget be marked without a class of its own.
constexpr char kListPaneProperty[] = "kestoListPane";
// The page head's title: larger than the pane titles, and only here.
constexpr TextStyle kPageHeadTitle{22, 700, {}};
}  // namespace

// Centres the block across and puts its middle at 40 % of the height. In a space of 400 by 600, a
// block of 300 by 200 lands at x 50 and y 240 - 100 = 140. A block 500 high would start at -10 and
// is held at 0, so its top stays visible.
QPointF emptyStatePlacement(const QSizeF& space, const QSizeF& block) {
    // An unbounded axis has no middle, and using it in the sums would give infinite or undefined
    // positions, so that axis starts at 0. The other one is simply centred.
    if (std::isinf(space.width()) || std::isinf(space.height()))
        return {std::isinf(space.width()) ? 0 : (space.width() - block.width()) / 2,
                std::isinf(space.height()) ? 0 : (space.height() - block.height()) / 2};
    const double x = (space.width() - block.width()) / 2;
    // The inner maximum keeps the upper limit from dropping below 0 when the block is taller than
    // the space; std::clamp needs its limits in order.
    const double y = std::clamp(space.height() * 0.4 - block.height() / 2, 0.0,
                                std::max(0.0, space.height() - block.height()));
    return {x, y};
}

// Stacks icon, title, optional message and optional action in a column inside a scroll area. The
// scroll area is not in a layout: resizeEvent() places it by hand, because its position depends on
// the height of the content.
EmptyState::EmptyState(char32_t icon, const QString& title, const QString& message, QWidget* action, QWidget* parent)
    : QWidget(parent) {
    const AppTheme& theme = themeOf(this);
    scroller_ = makeClearScrollArea(nullptr, this);
    column_ = new QWidget;
    column_->setObjectName(QStringLiteral("empty-state"));
    auto* col = plainColumn(column_, QMargins(24, 24, 24, 24));
    auto* glyph = new AnimatedLineIcon(lineIcon(icon), column_);
    glyph->setIconSize(48);
    glyph->setColorRole(theme.isDark() ? &AppPalette::faint : &AppPalette::textTertiary);
    col->addWidget(glyph, 0, Qt::AlignHCenter);
    col->addSpacing(16);
    title_ = new TextBlock(title, theme.font(TextRole::titleMedium), &AppPalette::textPrimary, column_);
    title_->setObjectName(QStringLiteral("empty-state-title"));
    title_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    col->addWidget(title_);
    if (!message.isEmpty()) {
        col->addSpacing(8);
        message_ = new TextBlock(message, theme.font(KitText::secondary), &AppPalette::textSecondary, column_);
        message_->setObjectName(QStringLiteral("empty-state-message"));
        message_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        message_->setLineHeight(1.5);
        col->addWidget(message_);
    }
    if (action) {
        col->addSpacing(16);
        col->addWidget(action, 0, Qt::AlignHCenter);
    }
    scroller_->setWidget(column_);
}

QString EmptyState::title() const { return title_->text(); }
// No message widget is made for an empty message, so its absence is reported as an empty string.
QString EmptyState::message() const { return message_ ? message_->text() : QString(); }
QRect EmptyState::blockGeometry() const { return scroller_->geometry(); }

void EmptyState::resizeEvent(QResizeEvent*) {
    // The column spans the width (its lines are centred), so text wraps only when it must.
    const int w = width();
    // heightForWidth() gives -1 when the content's height does not depend on its width; the size
    // hint is used then.
    const int h = column_->heightForWidth(w) > 0 ? column_->heightForWidth(w) : column_->sizeHint().height();
    const QPointF at = emptyStatePlacement(QSizeF(size()), QSizeF(w, h));
    // The block is as wide as the widget, so only y varies. In a height of 600, content 300 high
    // starts at 90. Content 700 high starts at 0 and gets 600, and the rest is reached by
    // scrolling.
    scroller_->setGeometry(int(std::lround(at.x())), int(std::lround(at.y())), w, std::min(h, height()));
}

// An overlay above the card's children that makes them look clipped to the rounded shape. The
// children are not clipped at all: the overlay paints the surroundings back over their square
// corners, which is why it has to stay on top and has to know the colour behind the card.
class ContentCard::Corners : public QWidget {
public:
    explicit Corners(ContentCard* card) : QWidget(card), card_(card) {
        // The overlay covers the whole card, so without this it would swallow every click meant
        // for the content.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        // Over the children: what lies outside the rounded clip gets the backdrop, then the
        // card's own edge is drawn again on top, anti-aliased. Only the corners (and the dark
        // border along the edges) are drawn here, so a repaint beneath elsewhere is let through.
        const AppTheme& theme = themeOf(this);
        const bool dark = theme.isDark();
        // An overlay is asked to repaint whenever something beneath it changes. Leaving early
        // keeps updates in the middle of the card cheap.
        if (!event->region().intersects(paintedRegion(dark))) return;
        const AppPalette& pal = AppPalette::of(theme);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF outer(rect());
        const std::array<QPoint, 4> at = cornerOrigins();
        const std::array<QPixmap, 4>& tiles = cornerTiles(p, pal, dark);
        for (int i = 0; i < 4; ++i) p.drawPixmap(at[i], tiles[i]);
        if (dark) {
            // Between the corners the edge outside the clip is the card's own fill.
            const int w = width(), h = height(), c = kTile;
            for (const QRect& q : {QRect(c, 0, w - 2 * c, 1), QRect(c, h - 1, w - 2 * c, 1), QRect(0, c, 1, h - 2 * c),
                                   QRect(w - 1, c, 1, h - 2 * c)})
                if (q.isValid()) p.fillRect(q, pal.surface);
            p.setPen(QPen(pal.border, 1));
            p.setBrush(Qt::NoBrush);
            // The path runs through the middle of the 1 px line, hence 19.5: the line's outer edge
            // then follows the 20 px corner.
            p.drawRoundedRect(outer.adjusted(0.5, 0.5, -0.5, -0.5), 19.5, 19.5);
        }
    }

private:
    static constexpr int kTile = 21;  // the corner radius and a pixel of its anti-aliased edge

    // The order is top left, top right, bottom left, bottom right. The tiles are built and drawn
    // by the same index, so both uses depend on it.
    std::array<QPoint, 4> cornerOrigins() const {
        const int w = width(), h = height(), c = kTile;
        return {QPoint(0, 0), QPoint(w - c, 0), QPoint(0, h - c), QPoint(w - c, h - c)};
    }

    // The four corner squares, and in the dark theme the border's edges as well.
    QRegion paintedRegion(bool dark) const {
        const int w = width(), h = height(), c = kTile;
        QRegion r;
        for (const QPoint& o : cornerOrigins()) r += QRect(o, QSize(c, c));
        if (dark) {
            for (const QRect& q : {QRect(0, 0, w, 2), QRect(0, h - 2, w, 2), QRect(0, 0, 2, h), QRect(w - 2, 0, 2, h)}) r += q;
        }
        return r;
    }

    // What lies outside the rounded clip in each corner (backdrop, card shadow, the card's own
    // fill), transparent elsewhere; made again only when the size, the colours or the pixel
    // ratio change.
    const std::array<QPixmap, 4>& cornerTiles(const QPainter& on, const AppPalette& pal, bool dark) {
        // The tiles are made for the device being painted on, which may have another pixel ratio
        // than the widget, for example when the card is rendered into an image.
        const qreal dpr = on.device() ? on.device()->devicePixelRatioF() : devicePixelRatioF();
        // The backdrop is stored as a palette role and resolved here, so it follows a change of
        // theme by itself.
        const QColor backdrop = pal.*(card_->backdrop_);
        // Lists what the tiles are drawn from. Anything new that affects their look has to join
        // the key, or stale corners stay on screen. The clip radius and inset need no entry, since
        // they follow from the dark flag.
        const Key key{size(), dpr, dark, backdrop.rgba(), pal.surface.rgba(), pal.shadowCard};
        if (!tiles_[0].isNull() && key == key_) return tiles_;
        key_ = key;
        const QRectF outer(rect());
        const double inset = dark ? 1 : 0;
        const QRectF inner = outer.adjusted(inset, inset, -inset, -inset);
        QPainterPath clip;
        clip.addRoundedRect(inner, card_->clipRadius(), card_->clipRadius());
        QPainterPath outside;
        outside.addRect(outer);
        outside = outside.subtracted(clip);
        QPainterPath box;
        box.addRoundedRect(outer, 20, 20);
        const std::array<QPoint, 4> at = cornerOrigins();
        for (int i = 0; i < 4; ++i) {
            QPixmap& tile = tiles_[i];
            // Sized in device pixels: 21 at a ratio of 1.5 is 31.5, rounded to 32. The ratio set
            // on the next line lets the drawing below go on in logical coordinates.
            tile = QPixmap((QSizeF(kTile, kTile) * dpr).toSize());
            tile.setDevicePixelRatio(dpr);
            tile.fill(Qt::transparent);
            QPainter p(&tile);
            p.setRenderHint(QPainter::Antialiasing);
            // Shifts the card's coordinate system so that this tile shows its own corner. All four
            // tiles can then use the same full-card shapes.
            p.translate(-at[i]);
            p.setClipPath(outside);
            // Order matters: the backdrop goes first, the card's shadow falls on it, and the
            // card's fill covers the part of the shadow that lies within the card's outline.
            p.fillRect(outer, backdrop);
            paintBoxShadows(p, outer, 20, pal.shadowCard);
            p.fillPath(box, pal.surface);
        }
        return tiles_;
    }

    // The member-wise comparison is what decides whether the tiles are still good, so a field
    // added here counts without further code.
    struct Key {
        QSize size;
        qreal dpr = 0;
        bool dark = false;
        QRgb backdrop = 0, surface = 0;
        ShadowList shadows;
        bool operator==(const Key&) const = default;
    };
    ContentCard* card_;
    std::array<QPixmap, 4> tiles_;
    Key key_;
};

// The overlay is created after the child, which puts it above the child in stacking order, and it
// stays out of the layout; resizeEvent() gives it its size. applyInset() needs the layout that
// plainColumn() has just installed.
ContentCard::ContentCard(QWidget* child, QMargins insets, QWidget* parent)
    : QWidget(parent), child_(child), insets_(insets) {
    setObjectName(QStringLiteral("content-card"));
    auto* col = plainColumn(this);
    if (child) col->addWidget(child);
    corners_ = new Corners(this);
    applyInset();
    repaintOnPaletteChange(this);
    repaintOnPaletteChange(corners_);
}

void ContentCard::setBackdrop(QColor AppPalette::*role) {
    backdrop_ = role;
    corners_->update();
}

// In the dark theme the content sits 1 px inside the border, so its corner is 20 - 1 = 19 and runs
// parallel to the outer one.
double ContentCard::clipRadius() const { return themeOf(this).isDark() ? 19 : 20; }

// Makes room for the dark theme's border so that the child does not lie over it: an inset of 16
// becomes 17. It starts from insets_ every time, so repeated theme changes do not add up.
void ContentCard::applyInset() {
    const int inset = themeOf(this).isDark() ? 1 : 0;
    layout()->setContentsMargins(insets_ + QMargins(inset, inset, inset, inset));
}

void ContentCard::changeEvent(QEvent* event) {
    // The theme changes the border and the inset with it.
    if (event->type() == QEvent::PaletteChange) applyInset();
    QWidget::changeEvent(event);
}

void ContentCard::resizeEvent(QResizeEvent*) {
    corners_->setGeometry(rect());
    // Raised again on each resize so that a child added since the constructor does not end up
    // above the corners.
    corners_->raise();
}

// Paints beneath the children, so it cannot round them off; that is left to the overlay.
void ContentCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    const QRectF box(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(pal.surface);
    p.drawRoundedRect(box, 20, 20);
}

// Starts at the parent, so a card does not count as being inside itself. A null widget gives
// false.
bool isInsideContentCard(const QWidget* widget) {
    for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (qobject_cast<const ContentCard*>(w)) return true;
    return false;
}

void markListPane(QWidget* pane) {
    if (pane) pane->setProperty(kListPaneProperty, true);
}

// Unlike the card test this starts with the widget itself, so the marked pane counts as inside
// too. The answer depends on the present parents and is reliable only once the widget is in its
// final place.
bool isInsideListPane(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->property(kListPaneProperty).toBool()) return true;
    return false;
}

InsetPanel::InsetPanel(QWidget* child, QMargins insets, QWidget* parent) : QWidget(parent) {
    auto* col = plainColumn(this, insets);
    if (child) col->addWidget(child);
    repaintOnPaletteChange(this);
}

void InsetPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppPalette::of(this).background);
    p.drawRoundedRect(QRectF(rect()), 14, 14);
}

DetailCard::DetailCard(QWidget* child, Options options, QWidget* parent)
    : QWidget(parent), child_(child), o_(options) {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    box_ = new QWidget(this);
    // The child is required here: it is added without a null test.
    plainColumn(box_, o_.insets)->addWidget(child_);
    // Only a vertical alignment: a horizontally aligned item would get no more than its size
    // hint's width instead of the width offered (up to the maximum).
    outer->addWidget(box_, 1, Qt::AlignTop);
    if (o_.maxWidth) {
        setObjectName(QStringLiteral("detail-card-box"));
        box_->setMaximumWidth(*o_.maxWidth);
        // Takes up the width beyond the maximum. With a maximum of 600 in a row of 900 the box
        // gets 600 at the left and the remaining 300 stay empty.
        outer->addStretch(0);
    }
    repaintOnPaletteChange(this);
}

// The constructor cannot tell whether the card will sit in a ContentCard, because it may be put
// there later. The decision waits for the first show and comes before the first paint.
void DetailCard::showEvent(QShowEvent* event) {
    decide();
    QWidget::showEvent(event);
}

// Chooses between a box of its own and none, so that a card inside a card does not get a second
// border and shadow. It is made once: moving the widget to another parent afterwards does not
// change the look.
void DetailCard::decide() {
    if (decided_) return;
    decided_ = true;
    ownBox_ = !isInsideContentCard(this);
    if (!ownBox_ && o_.inset) {
        // The inset panel takes the padding over from the plain box.
        box_->layout()->removeWidget(child_);
        // The padding moves to the panel and does not double. With insets of 16 the child keeps
        // its place, but the panel's fill now reaches out to the edge of the box.
        box_->layout()->setContentsMargins(0, 0, 0, 0);
        panel_ = new InsetPanel(child_, o_.insets, box_);
        box_->layout()->addWidget(panel_);
    }
    update();
}

void DetailCard::paintEvent(QPaintEvent*) {
    if (!ownBox_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    // Follows the inner box and not the whole widget, which may be wider than the maximum or
    // taller than the content.
    const QRectF box = QRectF(box_->geometry());
    paintBoxShadows(p, box, 14, pal.shadowCard);
    p.setPen(QPen(pal.border, 1));
    p.setBrush(pal.surface);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 13.5, 13.5);
}

MaxWidthBox::MaxWidthBox(QWidget* child, std::optional<int> maxWidth, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Without a maximum the child takes the full width, since the stretch that follows has a
    // factor of 0. The child must not be null.
    if (maxWidth) child->setMaximumWidth(*maxWidth);
    // No horizontal alignment: an aligned item would only get its size hint's width. The
    // stretch after it takes what lies beyond the maximum, so the child stays at the left.
    row->addWidget(child, 1, Qt::AlignTop);
    row->addStretch(0);
}

PageHead::PageHead(const QString& title, const QString& subtitle, QWidget* parent) : QWidget(parent) {
    const AppTheme& theme = themeOf(this);
    auto* col = plainColumn(this);
    auto* t = new TextBlock(title, theme.font(kPageHeadTitle.size, kPageHeadTitle.weight), &AppPalette::textPrimary, this);
    t->setObjectName(QStringLiteral("page-head-title"));
    t->setMaximumLines(1);
    t->setLineHeight(1.25);
    t->setAccessibleDescription(QStringLiteral("heading"));
    col->addWidget(t);
    // With no subtitle the head is only as high as its title; no empty line is kept.
    if (!subtitle.isEmpty()) {
        auto* s = new TextBlock(subtitle, theme.font(KitText::secondary), &AppPalette::textSecondary, this);
        s->setObjectName(QStringLiteral("page-head-subtitle"));
        s->setMaximumLines(1);
        s->setLineHeight(1.3);
        col->addWidget(s);
    }
}

PaneHeader::PaneHeader(const QString& title, std::vector<QWidget*> actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("pane-header"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    title_ = new TextBlock(title, themeOf(this).font(KitText::paneTitle), &AppPalette::textPrimary, this);
    title_->setMaximumLines(1);
    title_->setLineHeight(1.3);
    title_->setAccessibleDescription(QStringLiteral("heading"));
    row->addWidget(title_, 1);
    for (QWidget* a : actions_) row->addWidget(a);
    setFixedHeight(52);
}

// Asks whether the title was hidden on purpose. isVisible() would also say no while the window
// itself is not on screen.
bool PaneHeader::titleShown() const { return !title_->isHidden(); }

void PaneHeader::showEvent(QShowEvent* event) {
    decide();
    QWidget::showEvent(event);
}

// Inside a list pane the title is hidden. Without actions the header then has nothing to show and
// shrinks to an 8 px gap; with actions, or outside a list pane, it keeps its 52 px.
void PaneHeader::decide() {
    const bool inList = isInsideListPane(this);
    title_->setVisible(!inList);
    if (inList && actions_.empty()) {
        setFixedHeight(8);
    } else {
        setFixedHeight(52);
        if (inList) static_cast<QHBoxLayout*>(layout())->insertStretch(0, 1);
    }
}

HeaderedPane::HeaderedPane(ContentHeader* header, QWidget* body, QWidget* parent)
    : QWidget(parent), header_(header), body_(body) {
    auto* col = plainColumn(this);
    col->addWidget(header_);
    // The stretch gives the body all the height the header leaves.
    col->addWidget(body_, 1);
}

EmptyPane::EmptyPane(const QString& title, const QString& message, char32_t icon, QWidget* parent)
    : HeaderedPane(new ContentHeader({title, nullptr, {}, {}, {}}), new EmptyState(icon, message), parent),
      title_(title) {
    setObjectName(QStringLiteral("empty-pane"));
}

QString EmptyPane::message() const { return static_cast<EmptyState*>(body())->title(); }

// Sets white text in the palette, which child widgets inherit unless they choose colours of their
// own.
GlassPanel::GlassPanel(QWidget* child, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("glass-panel"));
    QPalette white = palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) white.setColor(role, Qt::white);
    setPalette(white);
    auto* col = plainColumn(this, QMargins(16, 16, 16, 16));
    if (child) col->addWidget(child);
    repaintOnPaletteChange(this);
}

// Only drops the picture; the next paint makes a new one, so several moves in a row cost one blur.
// Nothing here watches what the parent paints, so whoever changes that has to call this.
void GlassPanel::refreshBackdrop() {
    backdrop_ = QImage();
    update();
}

void GlassPanel::resizeEvent(QResizeEvent*) { refreshBackdrop(); }
void GlassPanel::moveEvent(QMoveEvent*) { refreshBackdrop(); }

// Renders the parent's own background into an image larger than the panel, blurs it and cuts the
// panel's part out of the middle. rendering_ guards against coming back here, or into
// paintEvent(), while the parent is being rendered.
void GlassPanel::renderBackdrop() {
    QWidget* behind = parentWidget();
    if (!behind || width() <= 0 || height() <= 0 || rendering_) return;
    rendering_ = true;
    // The parent's own painting under the panel, with room around it so the blur has real
    // pixels at the edges; the panel and its siblings are not part of it.
    const int margin = int(std::ceil(3 * kBlurSigma));
    const double dpr = devicePixelRatioF();
    const QRect area = geometry().adjusted(-margin, -margin, margin, margin);
    QImage image(QSize(int(std::ceil(area.width() * dpr)), int(std::ceil(area.height() * dpr))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    behind->render(&image, QPoint(), QRegion(area), QWidget::DrawWindowBackground);
    // The image is in device pixels, so the sigma grows with the ratio; the blur then looks
    // equally strong on every screen.
    blurImage(image, kBlurSigma * dpr);
    backdrop_ = image.copy(QRect(QPoint(int(margin * dpr), int(margin * dpr)),
                                 QSize(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)))));
    backdrop_.setDevicePixelRatio(dpr);
    rendering_ = false;
}

void GlassPanel::paintEvent(QPaintEvent*) {
    if (rendering_) return;
    if (backdrop_.isNull()) renderBackdrop();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(r, 20, 20);
    p.save();
    p.setClipPath(clip);
    // The picture is missing when the panel has no parent. The tinted fill and the border are
    // still drawn.
    if (!backdrop_.isNull()) p.drawImage(QPointF(0, 0), backdrop_);
    p.fillPath(clip, pal.gradientGlassFill);
    p.restore();
    p.setPen(QPen(pal.gradientGlassBorder, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(clip);
}

// Makes both callbacks from one action, so a back button and a system back lead to the same place.
// The first acts only if nothing was popped, because after a real pop the user has already left
// the page. An empty go makes both do nothing.
BackOrGoTalk backOrGoTalk(std::function<void(const QString& location)> go) {
    auto talk = [go = std::move(go)] {
        if (go) go(QStringLiteral("/talk"));
    };
    return {[talk](bool popped) {
                if (!popped) talk();
            },
            talk};
}

MoreEntryPage::MoreEntryPage(const QString& label, QWidget* body, BackOrGoTalk back, QWidget* parent)
    : QWidget(parent), callbacks_(std::move(back)) {
    setObjectName(QStringLiteral("more-entry-page"));
    // The page takes keyboard focus itself, so that keyPressEvent() gets Escape and Back even when
    // nothing in the body has the focus.
    setFocusPolicy(Qt::StrongFocus);
    auto* col = plainColumn(this);
    auto* bar = new QWidget(this);
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 16, 0);
    row->setSpacing(4);
    auto* backButton = new HeaderIconButton(QStringLiteral("more-entry-back"), 0xE048, QStringLiteral("뒤로"), [this] {
        if (callbacks_.onBack) callbacks_.onBack();
    });
    back_ = backButton;
    row->addWidget(backButton);
    auto* title = new TextBlock(label, themeOf(this).font(KitText::panelTitle), &AppPalette::textPrimary, bar);
    title->setObjectName(QStringLiteral("more-entry-title"));
    title->setMaximumLines(1);
    row->addWidget(title, 1);
    col->addWidget(bar);
    auto* scroller = makeClearScrollArea(nullptr, this);
    scroller->setWidget(body);
    col->addWidget(scroller, 1);
    repaintOnPaletteChange(this);
}

void MoreEntryPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), AppPalette::of(this).background); }

void MoreEntryPage::keyPressEvent(QKeyEvent* event) {
    // The page itself is never popped by the system back: it has somewhere to go instead.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        event->accept();
        // Passing false says that nothing was popped, which makes the callback from backOrGoTalk()
        // go to its location. The key counts as handled even without a callback, so it does not
        // travel on to a parent.
        if (callbacks_.onPop) callbacks_.onPop(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

QColor panelOutlineColour(const QWidget* widget) {
    const AppPalette& pal = AppPalette::of(widget);
    return themeOf(widget).isDark() ? pal.raisedOutline : pal.border;
}

SurfaceFill::SurfaceFill(QWidget* parent) : QWidget(parent) { repaintOnPaletteChange(this); }

void SurfaceFill::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), AppPalette::of(this).surface); }

QWidget* fillWithChild(QWidget* host, QWidget* child) {
    auto* col = new QVBoxLayout(host);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(child);
    return child;
}

// Empties the layout for refilling. The widget given as keep is taken out too, but it is neither
// hidden nor deleted, so the caller has to add it again.
void clearLayoutWidgets(QLayout* layout, QWidget* keep) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget(); w && w != keep) {
            // Hidden at once, so that it does not linger on screen beside its replacement until
            // the event loop gets to delete it. Deleting later also allows a call from within one
            // of these widgets' own signals.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands the item over to the caller. Deleting it removes the layout's entry, not
        // the widget it stands for.
        delete item;
    }
}

// Prepares a scroll area that lets whatever is behind it show through. A caller may pass an area
// of its own, for instance a subclass, which is given the parent if there is one; otherwise a new
// one is made. Content may also be set later.
QScrollArea* makeClearScrollArea(QWidget* content, QWidget* parent, QScrollArea* area) {
    if (!area) area = new QScrollArea(parent);
    else if (parent) area->setParent(parent);
    area->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, which goes together with the missing horizontal
    // bar: text wraps and does not run out of reach.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette clear = area->palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    clear.setColor(QPalette::Base, Qt::transparent);
    area->setPalette(clear);
    area->viewport()->setAutoFillBackground(false);
    if (content) {
        area->setWidget(content);
        content->setAutoFillBackground(false);  // setWidget turns it on
    }
    return area;
}

// The returned row has no parent, so the caller has to add it to a layout. The button and title
// already belong to the owner and are destroyed with it, and the connection ends with the owner as
// well.
QHBoxLayout* makeBackTitleRow(QWidget* owner, const QString& title, std::function<void()> back) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(4, 4, 16, 4);
    auto* button = new AppIconButton(glyph::arrowLeft, QStringLiteral("뒤로"), 40, 22, &AppPalette::textPrimary, owner);
    QObject::connect(button, &QAbstractButton::clicked, owner, [back = std::move(back)] {
        if (back) back();
    });
    row->addWidget(button);
    row->addWidget(new TextBlock(title, themeOf(owner).font(TextRole::titleMedium), &AppPalette::textPrimary, owner), 1);
    return row;
}

}  // namespace kesto

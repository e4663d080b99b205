/*
 * Draws the menu that grows from a button's rectangle into a card, and computes how its pieces
 * move. The panel derives a geometry from its own size and eases the controller's value into one
 * progress number; place() turns both into the rectangles and opacities of card, rows and footer.
 * place() runs on every animation value and every resize, so the pieces need no layout objects.
 * The free functions hold the arithmetic and touch no widget. A press on a row ends in choose(),
 * which hands the entry's id to the route showing the panel.
 */
#include "frame/morph_menu_panel.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ui/anchored_popover.h"
#include "ui/buttons.h"
#include "ui/icons/icon_motion_trigger_region.h"
#include "ui/motion.h"
#include "ui/paint_utils.h"
#include "ui/theme.h"

namespace kesto {

namespace {
constexpr double kSide = 16;
constexpr double kRadius = 20;
constexpr double kHighlightRadius = 12;  // the current row's tint and the close button share it
constexpr double kListTop = 8;
constexpr double kListBottom = 4;

double lerp(double a, double b, double t) { return a + (b - a) * t; }
QRectF lerpRect(const QRectF& a, const QRectF& b, double t) {
    return QRectF(QPointF(lerp(a.left(), b.left(), t), lerp(a.top(), b.top(), t)),
                  QPointF(lerp(a.right(), b.right(), t), lerp(a.bottom(), b.bottom(), t)));
}

// One entry's button. It paints with the opacity that place() sets, because a child widget does
// not inherit an opacity its parent used while painting.
class MorphMenuRow : public HoverButton {
public:
    MorphMenuRow(const MorphMenuEntry& entry, bool current, QWidget* parent) : HoverButton(parent), entry_(entry), current_(current) {
        setObjectName(QStringLiteral("morph-menu-") + entry.id);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // The checked state tells assistive technology which row is current. Painting reads
        // current_ instead, so the toggle that a click causes on a checkable button does not move
        // the highlight.
        setCheckable(true);
        setChecked(current);
        QString spoken = entry.label;
        if (!entry.subLabel.isEmpty()) spoken += QStringLiteral(", ") + entry.subLabel;
        setAccessibleName(spoken);
        if (current) setAccessibleDescription(QStringLiteral("선택됨"));
        new IconMotionTriggerRegion(this);
        repaintOnPaletteChange(this);
    }
    void setOpacity(double o) {
        // place() runs on every animation value; rows still waiting at 0 or already at 1 skip the
        // repaint here.
        if (o == opacity_) return;
        opacity_ = o;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(opacity_);
        const AppPalette& pal = AppPalette::of(this);
        const AppTheme& theme = themeOf(this);
        const QRectF box = QRectF(rect()).adjusted(8, 0, -8, 0);
        if (current_) {
            p.setPen(Qt::NoPen);
            p.setBrush(pal.accentSoft);
            p.drawRoundedRect(box, kHighlightRadius, kHighlightRadius);
        }
        if (isHovered() || isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(pal.accentHover);
            p.drawRoundedRect(box, kHighlightRadius, kHighlightRadius);
        }
        const QColor iconColor = current_ ? pal.accent : pal.iconInactive;
        const IconGlyph& icon = current_ && entry_.selectedIcon ? *entry_.selectedIcon : entry_.icon;
        const QRectF iconBox(box.left() + 12, (height() - 24) / 2.0, 24, 24);
        paintIconGlyph(p, iconBox, icon, iconColor, devicePixelRatioF());
        const double textLeft = iconBox.right() + 14;
        // In a row 328 wide the icon runs from 20 to 44 and the text gets 250 from 58 on. The
        // clamp keeps a very narrow row from giving the text a negative width.
        const double textWidth = std::max(0.0, box.right() - 12 - textLeft);
        const QFont labelFont = theme.font(KitText::sheetTitle, {}, current_ ? 600 : 500);
        const QFont subFont = theme.font(KitText::note);
        const double labelH = 17 * 1.3;
        const double subH = entry_.subLabel.isEmpty() ? 0 : 12.5 * 1.3;
        // Label and sub label are centred as one block: in a 56 high row the label starts at (56 -
        // 22.1 - 16.25) / 2 = 8.825, or at 16.95 without a sub label.
        double y = (height() - labelH - subH) / 2.0;
        p.setFont(labelFont);
        p.setPen(current_ ? pal.accent : pal.textPrimary);
        p.drawText(QRectF(textLeft, y, textWidth, labelH), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetricsF(labelFont).elidedText(entry_.label, Qt::ElideRight, textWidth));
        if (!entry_.subLabel.isEmpty()) {
            y += labelH;
            p.setFont(subFont);
            p.setPen(pal.textSecondary);
            p.drawText(QRectF(textLeft, y, textWidth, subH), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       QFontMetricsF(subFont).elidedText(entry_.subLabel, Qt::ElideRight, textWidth));
        }
    }

private:
    MorphMenuEntry entry_;
    bool current_;
    double opacity_ = 1;
};

// The divider and the full-width "닫기" button below the rows.
class MorphMenuFooter : public QWidget {
public:
    MorphMenuFooter(double closeHeight, QWidget* parent) : QWidget(parent), closeHeight_(closeHeight) {
        setObjectName(QStringLiteral("morph-menu-footer"));
        close_ = new CloseButton(this);
        repaintOnPaletteChange(this);
    }
    QAbstractButton* closeButton() const { return close_; }
    void setOpacity(double o) {
        if (o == opacity_) return;
        opacity_ = o;
        // The button paints with its own painter, so it needs the opacity and an update of its
        // own.
        close_->opacity = o;
        update();
        close_->update();
    }

protected:
    // The divider lies in the 9 above the button. Of the 19 that place() adds to closeHeight, 10
    // are left below it.
    void resizeEvent(QResizeEvent*) override { close_->setGeometry(16, 9, width() - 32, int(std::lround(closeHeight_))); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setOpacity(opacity_);
        p.fillRect(QRectF(0, 0, width(), 1), AppPalette::of(this).border);
    }

private:
    class CloseButton : public HoverButton {
    public:
        explicit CloseButton(QWidget* parent) : HoverButton(parent) {
            setObjectName(QStringLiteral("morph-menu-close"));
            setText(QStringLiteral("닫기"));
            setAccessibleName(text());
            setCursor(Qt::PointingHandCursor);
            setFocusPolicy(Qt::StrongFocus);
            repaintOnPaletteChange(this);
        }
        double opacity = 1;

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setOpacity(opacity);
            const AppPalette& pal = AppPalette::of(this);
            p.setPen(Qt::NoPen);
            p.setBrush(isHovered() || isDown() ? pal.accentHover : pal.mutedFill);
            p.drawRoundedRect(QRectF(rect()), kHighlightRadius, kHighlightRadius);
            p.setFont(themeOf(this).font(KitText::cardTitle, {}, 600));
            p.setPen(pal.textPrimary);
            p.drawText(rect(), Qt::AlignCenter, text());
        }
    };
    double closeHeight_;
    double opacity_ = 1;
    CloseButton* close_;
};
}  // namespace

// The test for "/" behind the prefix keeps "/talk" from matching "/talking", while "/talk/12"
// still matches. The size comparison has to stand before at(), which must not be given an index
// past the end.
int morphMenuCurrentIndex(const std::vector<MorphMenuEntry>& entries, const QString& path) {
    int best = -1;
    // Starting at -1 lets even a matching path of length 0 count, and any longer match then
    // replaces it.
    qsizetype bestLength = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].path) continue;
        const QString& p = *entries[i].path;
        const bool matches = path == p || (path.startsWith(p) && path.size() > p.size() && path.at(p.size()) == QLatin1Char('/'));
        if (matches && p.size() > bestLength) {
            best = int(i);
            bestLength = p.size();
        }
    }
    return best;
}

// At scale 1 both minimums win: the row's 52.35 becomes 56 and the button's 37 becomes 48. Eight
// entries then need 448 + 8 + 4 + 48 + 19 = 527, which stays under the cap of 600 on a screen 800
// high.
MorphMenuGeometry morphMenuGeometry(QSizeF screen, double textScale, int entryCount, std::optional<QRectF> origin,
                                    std::optional<double> anchor, double bottomInset) {
    const double W = screen.width();
    const double H = screen.height();
    const auto s = [textScale](double size) { return size * textScale; };
    MorphMenuGeometry g;
    g.rowHeight = std::max(56.0, (s(17) + s(12.5)) * 1.3 + 14);
    g.closeHeight = std::max(48.0, s(15) * 1.4 + 16);
    const std::optional<double> rest = anchor ? anchor : origin ? std::optional<double>(origin->bottom()) : std::nullopt;
    // An anchor at 736 on a screen 800 high gives a gap of 64. The floor of 8 keeps the card off
    // the screen's edge when the resting line lies at or below it.
    g.gapBelow = rest ? std::max(8.0, H - *rest) : bottomInset + 8;
    g.cardHeight = std::min(entryCount * g.rowHeight + kListTop + kListBottom + g.closeHeight + 19, 0.75 * H);
    g.openRect = QRectF(QPointF(kSide, H - g.gapBelow - g.cardHeight), QPointF(W - kSide, H - g.gapBelow));
    return g;
}

// Each row has its own window of t: row 0 from 0.4 to 0.75, row 1 from about 0.54 to 0.89, row 2
// from about 0.69 to 1. From row 4 on the start is held at 0.95, so those rows enter together and
// b - a cannot reach zero.
double morphMenuRowProgress(double t, int index) {
    const double a = std::clamp((0.4 * 350 + index * 50) / 350.0, 0.0, 0.95);
    const double b = std::min(a + 0.35, 1.0);
    const double p = std::clamp((t - a) / (b - a), 0.0, 1.0);
    return easeOutCubic().valueForProgress(p);
}

// current_ is computed from the members, since the parameters have been moved from by then. This
// relies on entries_ and path_ being declared before it.
MorphMenuPanel::MorphMenuPanel(std::vector<MorphMenuEntry> entries, QString currentPath, MotionController* routeAnimation,
                               std::optional<QRectF> origin, std::optional<double> anchor, QWidget* parent)
    : QWidget(parent), entries_(std::move(entries)), path_(std::move(currentPath)),
      current_(morphMenuCurrentIndex(entries_, path_)), animation_(routeAnimation), origin_(origin), anchor_(anchor) {
    setObjectName(QStringLiteral("morph-menu"));
    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("morph-menu-panel"));
    card_->setAccessibleName(QStringLiteral("메뉴 열림"));
    content_ = new QWidget(card_);
    for (size_t i = 0; i < entries_.size(); ++i) {
        QWidget* parentOfRow = content_;
        if (int(i) == current_) {
            // The current row gets a wrapper; place() recognises it by the row's parent and moves
            // the wrapper instead of the row.
            parentOfRow = new QWidget(content_);
            parentOfRow->setObjectName(QStringLiteral("morph-menu-current"));
        }
        auto* row = new MorphMenuRow(entries_[i], int(i) == current_, parentOfRow);
        connect(row, &QAbstractButton::clicked, this, [this, i] { choose(int(i)); });
        rows_.push_back(row);
    }
    // closeHeight depends on the text scale alone, so a dummy screen with no entries will do. The
    // scale has to equal the one in geometryNow(), or button and footer heights drift apart.
    auto* footer = new MorphMenuFooter(morphMenuGeometry({1, 1}, 1, 0, {}, {}).closeHeight, content_);
    footer_ = footer;
    connect(footer->closeButton(), &QAbstractButton::clicked, this, [this] {
        if (auto* route = qobject_cast<PopoverRoute*>(parentWidget())) route->close(std::nullopt);
    });
    if (animation_) connect(animation_, &MotionController::valueChanged, this, [this] { place(); });
    repaintOnPaletteChange(this);
    // With no current entry (-1) the first row takes the focus given to the panel.
    if (!rows_.empty()) setFocusProxy(rows_[size_t(std::max(0, current_))]);
}

// Without a controller, or once it is destroyed and the guarded pointer is null, the card counts
// as fully open.
double MorphMenuPanel::progress() const {
    const double v = animation_ ? animation_->value() : 1.0;
    return easeInOutCubic().valueForProgress(std::clamp(v, 0.0, 1.0));
}

// The panel's own size serves as the screen, so origin_ and anchor_ must be in the panel's
// coordinates.
MorphMenuGeometry MorphMenuPanel::geometryNow() const {
    return morphMenuGeometry(QSizeF(size()), 1.0, int(entries_.size()), origin_, anchor_);
}

// Without an origin both ends are the open rectangle: the card neither grows nor moves, while rows
// and footer still fade in.
QRectF MorphMenuPanel::cardRect() const {
    const MorphMenuGeometry g = geometryNow();
    return lerpRect(origin_ ? *origin_ : g.openRect, g.openRect, progress());
}

void MorphMenuPanel::place() {
    const MorphMenuGeometry g = geometryNow();
    const double t = progress();
    const QRectF card = cardRect();
    card_->setGeometry(card.toAlignedRect());
    const QRectF open = g.openRect;
    // Uses the geometry card_ has just received. The content keeps its final size and horizontal
    // place while the card widens around it, and hangs from the card's bottom edge: with a card 56
    // high and an open height of 527 its top lies at -471, clipped by the card.
    content_->setGeometry(int(std::lround(open.left() - card_->x())), int(std::lround(card_->height() - open.height())),
                          int(open.width()), int(open.height()));
    for (size_t i = 0; i < rows_.size(); ++i) {
        const double x = morphMenuRowProgress(t, int(i));
        auto* row = static_cast<MorphMenuRow*>(rows_[i]);
        // A waiting row sits 16 low: the first one rises from y 24 to 8.
        const QRect r(0, int(std::lround(kListTop + double(i) * g.rowHeight + (1 - x) * 16)), int(open.width()),
                      int(std::lround(g.rowHeight)));
        if (row->parentWidget() != content_) {
            row->parentWidget()->setGeometry(r);
            row->setGeometry(0, 0, r.width(), r.height());
        } else {
            row->setGeometry(r);
        }
        row->setOpacity(x);
    }
    const int footerTop = int(std::lround(kListTop + double(rows_.size()) * g.rowHeight + kListBottom));
    footer_->setGeometry(0, footerTop, int(open.width()), int(std::lround(g.closeHeight + 19)));
    static_cast<MorphMenuFooter*>(footer_)->setOpacity(t);
    // The panel paints the card's surface and shadow, so moving the children alone would leave
    // both behind.
    update();
}

void MorphMenuPanel::choose(int index) {
    // The first press decides; a later one, say during the closing animation, sends no second
    // result.
    if (chosen_) return;
    chosen_ = true;
    popWithResult(this, entries_.at(size_t(index)).id);
}

void MorphMenuPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void MorphMenuPanel::mousePressEvent(QMouseEvent* event) {
    // Presses on the card stay here; the rest reach the route's barrier.
    if (cardRect().contains(event->position())) event->accept();
    else event->ignore();
}

void MorphMenuPanel::paintEvent(QPaintEvent*) {
    const AppPalette& pal = AppPalette::of(this);
    const double t = progress();
    const QRectF start = origin_ ? *origin_ : geometryNow().openRect;
    // Taken from card_ rather than cardRect(), so that the painted edge fits the whole-pixel
    // widget that clips the rows.
    const QRectF card = QRectF(card_->geometry());
    // From an origin 56 high the corners start at 28, half its height, and end at 20.
    const double radius = lerp(start.height() / 2, kRadius, t);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    ShadowList shadows = pal.shadowPopover;
    for (auto& s : shadows) s.color.setAlphaF(s.color.alphaF() * t);
    paintBoxShadows(p, card, radius, shadows);
    QPainterPath path;
    path.addRoundedRect(card, radius, radius);
    p.fillPath(path, pal.raisedSurface);
    p.setPen(QPen(pal.raisedOutline, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), std::max(0.0, radius - 0.5), std::max(0.0, radius - 0.5));
}

}  // namespace kesto

/*
 * Builds the frame around sign-in content: a brand header and the caller's widget go into a
 * curtain card, which sits centred in a scrolling page. The header and the content reach the
 * curtain card as callbacks, so the card decides when to ask for them. Colours are looked up in
 * the palette at paint time and the painted widgets register for palette changes, so a theme
 * switch needs only a repaint. The free-standing shadowed card is independent of that page and
 * reserves room for its shadow inside its own bounds.
 */
#include "ui/auth_card.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/curtain_card.h"
#include "ui/paint_utils.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {
constexpr int kLogoSize = 40;

// The small square logo tile on the gradient.
class LogoTile : public QWidget {
public:
    explicit LogoTile(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("login-logo"));
        setFixedSize(kLogoSize, kLogoSize);
        repaintOnPaletteChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppPalette& pal = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(pal.gradientGlassBorder, 1));
        p.setBrush(pal.gradientGlassFill);
        // The 1 px pen is centred on the outline, so the half-pixel inset puts the stroke on whole
        // pixels: the 40 px tile is outlined from 0.5 to 39.5 and no edge is cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        paintGlyph(p, QRectF(rect()), glyph::messageCircle, pal.onGradient, 22);
    }
};

// "KESTO" on one line, shrunk to fit its width.
class BrandWord : public QWidget {
public:
    explicit BrandWord(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("login-brand"));
        setMinimumHeight(kLogoSize);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        repaintOnPaletteChange(this);
    }
    QSize sizeHint() const override { return {120, kLogoSize}; }

protected:
    void paintEvent(QPaintEvent*) override {
        static const QString word = QStringLiteral("KESTO");
        QFont f = themeOf(this).font(KitText::display, {}, 800);
        const double natural = QFontMetricsF(f).horizontalAdvance(word);
        // Scales the font by available over natural width: a 30 px font whose word is 150 wide in
        // a 120 px widget becomes 24 px. The cast rounds down so the word does not grow past the
        // edge, and the floor of 1 is there because Qt rejects a pixel size of 0.
        if (natural > width() && natural > 0) f.setPixelSize(std::max(1, int(f.pixelSize() * width() / natural)));
        QPainter p(this);
        p.setFont(f);
        p.setPen(AppPalette::of(this).onGradient);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, word);
    }
};
}  // namespace

BrandHeader::BrandHeader(const QString& greeting, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("brand-header"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new LogoTile(this));
    row->addWidget(new BrandWord(this), 1);
    col->addLayout(row);
    greeting_ = new TextBlock(greeting, themeOf(this).font(KitText::sheetTitle), &AppPalette::onGradient, this);
    greeting_->setObjectName(QStringLiteral("login-greeting"));
    greeting_->setLineHeight(1.4);
    col->addWidget(greeting_);
}

QString BrandHeader::greeting() const { return greeting_->text(); }

AuthCard::AuthCard(const QString& key, QWidget* content, int index, const QString& greeting,
                   const std::optional<QString>& title, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("auth-page"));
    CurtainCard::TextBuilder announce;
    // The title is copied into the callback, which can outlive the constructor's reference.
    // Without a title the callback stays empty.
    if (title) announce = [t = *title](int) { return t; };
    card_ = new CurtainCard(
        index, [content](int) { return content; }, [greeting](int) { return new BrandHeader(greeting); }, false,
        announce, key);
    // A window shorter than the card scrolls the page; the card never gives up its own height.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("auth-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(16, 24, 16, 24);
    // The equal stretches above and below centre the card. They have space to share because the
    // scroll area resizes the page to its viewport; in a short window they shrink to nothing and
    // the page scrolls.
    col->addStretch();
    col->addWidget(card_);
    col->addStretch();
    scroll->setWidget(page);
    page->setAutoFillBackground(false);  // setWidget turns it on; the page's canvas shows through
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    repaintOnPaletteChange(this);
}

void AuthCard::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), AppPalette::of(this).canvas); }

FloatingCard::FloatingCard(QWidget* content, int padding, const QString& key, QWidget* parent)
    : QWidget(parent), reach_(int(std::max(shadowReach(AppPalette::dark().shadowCard), shadowReach(AppPalette::light().shadowCard)))) {
    setObjectName(key);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(reach_ + padding, reach_ + padding, reach_ + padding, reach_ + padding);
    if (content) col->addWidget(content);
    repaintOnPaletteChange(this);
}

QRectF FloatingCard::cardRect() const { return QRectF(rect()).adjusted(reach_, reach_, -reach_, -reach_); }

void FloatingCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = themeOf(this);
    const QRectF card = cardRect();
    // The shadows go first so that the surface covers whatever part of them falls under the card.
    paintBoxShadows(p, card, 24, AppPalette::of(this).shadowCard);
    paintRaisedBox(p, card, 24, AppPalette::of(this).surface, theme);
}

}  // namespace kesto

/*
 * Shows an HTML body as plain text under a band that offers the withheld pictures. The view state
 * holds the parsed document and the choice to show pictures, and the widgets are only a picture of
 * it. New settings and the band's button both change that state first and then call refresh(),
 * which copies it into the text block and the band's visibility.
 */
#include "html/html_body_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/bind.h"
#include "ui/buttons.h"
#include "ui/palette.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {

// The band's soft fill, repainted with the theme.
class RemoteImagesBand : public QWidget {
public:
    // Colours are not kept here: paintEvent reads the palette each time, so a repaint is enough to
    // follow the theme.
    explicit RemoteImagesBand(QWidget* parent) : QWidget(parent) { bindTheme(this, [this] { update(); }); }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppPalette& pal = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(pal.border, 1));
        p.setBrush(pal.mutedFill);
        // A 1-pixel pen is centred on its path, so the half-pixel inset keeps the whole border
        // inside the widget instead of clipping its outer half.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

}  // namespace

// state_ is built from settings_.html after the argument has been moved, which relies on settings_
// being declared before state_ in the class.
HtmlBodyView::HtmlBodyView(HtmlBodySettings settings, QWidget* parent)
    : QWidget(parent), settings_(std::move(settings)), state_(settings_.html) {
    setObjectName(QStringLiteral("html-body"));
    const AppTheme& theme = themeOf(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    band_ = new RemoteImagesBand(this);
    band_->setObjectName(QStringLiteral("html-remote-images"));
    auto* row = new QHBoxLayout(band_);
    row->setContentsMargins(14, 8, 8, 8);
    row->addWidget(new TextBlock(QStringLiteral("외부 이미지를 표시하지 않았습니다"), theme.font(KitText::secondary),
                                 &AppPalette::textSecondary, band_),
                   1, Qt::AlignVCenter);
    auto* show = new AppButton(ButtonKind::text, QStringLiteral("이미지 보기"), band_);
    show->setObjectName(QStringLiteral("html-show-images"));
    connect(show, &QAbstractButton::clicked, this, [this] { showRemoteImages(); });
    row->addWidget(show, 0, Qt::AlignVCenter);
    col->addWidget(band_);
    body_ = new TextBlock(QString(), theme.font(KitText::reading), &AppPalette::textPrimary, this);
    body_->setLineHeight(1.5);
    col->addWidget(body_);
    // Takes the spare height, so a short body stays at the top of a tall view.
    col->addStretch(1);
    refresh();
}

void HtmlBodyView::setSettings(HtmlBodySettings settings) {
    settings_ = std::move(settings);
    // refresh() reads the text from state_, not from settings_, so the body must be handed over
    // before it runs.
    state_.setBody(settings_.html);
    refresh();
}

// Sets the choice only; remoteImagesAllowed() also asks for a remote loader before a fetch may
// happen.
void HtmlBodyView::showRemoteImages() {
    state_.setShowImages(true);
    refresh();
}

QString HtmlBodyView::text() const { return body_->text(); }

// Needs both band_ and body_, so the constructor calls it last.
void HtmlBodyView::refresh() {
    body_->setText(htmlPlainText(state_.parsed().root()));
    band_->setVisible(state_.remoteImagesBarShown());
}

}  // namespace kesto

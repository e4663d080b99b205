/*
 * Lets the user choose the chat text size with a slider and see it at once on two sample messages.
 * The chosen size lives in chatTextSizeProvider: the slider and the reset button write to it, and
 * one binding on it then updates the label, the reset button and, when needed, the knob. The
 * samples sit under a ChatTextScale that follows the same provider and changes the theme their
 * font comes from. Slider positions are indexes into textScales(), so that list fixes the slider's
 * range. A coroutine shows the control, under a title, in a bottom sheet.
 */
#include "chat/chat_text_size_sheet.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionSlider>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

#include "chat/chat_text_scale.h"
#include "core/bind.h"
#include "settings_model/appearance_settings.h"
#include "ui/bottom_sheet.h"
#include "ui/buttons.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {

// Clamps first, so a position outside the list gives the nearest end: with five sizes, -1 gives
// the first and 7 the last. The list must not be empty, since the clamp needs an upper bound of at
// least 0.
TextScale scaleAt(int position) {
    const std::vector<TextScale>& all = textScales();
    return all[std::size_t(std::clamp(position, 0, int(all.size()) - 1))];
}

// The inverse of scaleAt for a listed size. The index depends on the list's order, so the slider
// and this function must go on reading the same list.
int positionOf(TextScale scale) {
    const std::vector<TextScale>& all = textScales();
    return int(std::find(all.begin(), all.end(), scale) - all.begin());
}

// A sample message in the chat view's bubble style; its text size comes from the theme around
// it, so the text scale above it shows the chosen size.
class SampleBubble : public QWidget {
public:
    SampleBubble(QString text, bool mine, QWidget* parent) : QWidget(parent), text_(std::move(text)), mine_(mine) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Rounds the text's measure up before adding the padding. A text 120.3 wide asks for 121 + 28
    // = 149 pixels; paintEvent takes the 28 off again, and the 121 left hold the text without an
    // ellipsis.
    QSize sizeHint() const override {
        const QFontMetricsF m(font());
        return {int(std::ceil(m.horizontalAdvance(text_))) + 2 * kPadX, int(std::ceil(m.height())) + 2 * kPadY};
    }
    // The width may shrink down to the padding alone, so a long sample in a narrow sheet is elided
    // and does not force the sheet wider.
    QSize minimumSizeHint() const override { return {2 * kPadX, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppPalette& pal = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(mine_ ? Qt::NoPen : QPen(pal.bubbleOtherBorder, 1));
        p.setBrush(mine_ ? pal.bubbleMine : pal.bubbleOther);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.setFont(font());
        p.setPen(pal.textPrimary);
        const QRectF text = QRectF(rect()).adjusted(kPadX, kPadY, -kPadX, -kPadY);
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(font()).elidedText(text_, Qt::ElideRight, text.width()));
    }

private:
    static constexpr int kPadX = 14;
    static constexpr int kPadY = 10;
    // Looked up at every call and not stored, so a new scale shows in both the measured size and
    // the painted text. It hides QWidget::font(), which knows nothing of the theme scope.
    QFont font() const { return themeOf(this).font(TextRole::bodyMedium); }
    QString text_;
    bool mine_;
};

// The preview box: the chat pane colour in a bordered box with 12-pixel corners.
class PreviewBox : public QWidget {
public:
    PreviewBox(Container& container, QWidget* parent) : QWidget(parent), container_(&container) {
        setObjectName(QStringLiteral("chat-text-preview"));
        auto* samples = new QWidget;
        auto* col = plainColumn(samples, QMargins(14, 14, 14, 14));
        col->setSpacing(8);
        col->addWidget(new SampleBubble(QStringLiteral("오늘 회의 자료 공유드려요"), false, samples), 0, Qt::AlignLeft);
        col->addWidget(new SampleBubble(QStringLiteral("네, 확인했어요. 고맙습니다!"), true, samples), 0, Qt::AlignRight);
        // The scale wraps the samples alone. The box paints its own background and border from
        // outside it, and the rest of the control keeps the ordinary text size.
        plainColumn(this)->addWidget(new ChatTextScale(container, samples, this));
        // The colour itself is read in paintEvent, so the binding has nothing to store and asks
        // for a repaint.
        bindView(this, container, chatBackgroundProvider, [this](const ChatPaneColor&) { update(); });
        repaintOnPaletteChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppPalette& pal = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(pal.border, 1));
        p.setBrush(chatBackgroundDecoration(container_->read(chatBackgroundProvider), pal).fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    Container* container_;
};

}  // namespace

TextSizeSlider::TextSizeSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("chat-text-size-slider"));
    // Positions are indexes into textScales(); five sizes give 0 to 4.
    setRange(0, int(textScales().size()) - 1);
    setPageStep(1);
    setSingleStep(1);
    setTickInterval(1);
    setTracking(true);  // every position while dragging
    setAttribute(Qt::WA_Hover);
    repaintOnPaletteChange(this);
}

void TextSizeSlider::paintEvent(QPaintEvent*) {
    const AppPalette& pal = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    constexpr double knob = 10;
    // The ends leave room for the whole knob plus one pixel, so it is not cut off at the first or
    // last stop.
    const double left = knob + 1, right = width() - knob - 1, mid = height() / 2.0;
    // Spreads the stops evenly between the ends. At width 200 the track runs from 11 to 189, so
    // value 2 of 0 to 4 lands at 11 + 178 * 2 / 4 = 100. The lower bound of 1 avoids a division by
    // zero when there is a single size.
    const auto xOf = [&](int v) { return left + (right - left) * double(v - minimum()) / std::max(1, maximum() - minimum()); };
    const double at = xOf(value());
    p.setPen(Qt::NoPen);
    p.setBrush(pal.mutedFill);
    p.drawRoundedRect(QRectF(left, mid - 2, right - left, 4), 2, 2);
    p.setBrush(pal.accentFill);
    p.drawRoundedRect(QRectF(left, mid - 2, at - left, 4), 2, 2);
    for (int v = minimum(); v <= maximum(); ++v) {
        // Stops up to the value lie on the filled part and need the contrasting colour. The one at
        // the value itself disappears under the knob, which is painted later.
        p.setBrush(v <= value() ? pal.onAccent : pal.textTertiary);
        p.drawEllipse(QPointF(xOf(v), mid), 1.5, 1.5);
    }
    // The focus ring has radius 15, which just fits the 32-pixel height of the size hint. It is
    // painted before the knob, so it shows as a halo around it.
    if (hasFocus()) {
        p.setBrush(pal.accentSoft);
        p.drawEllipse(QPointF(at, mid), knob + 5, knob + 5);
    }
    p.setBrush(pal.accentFill);
    p.drawEllipse(QPointF(at, mid), knob, knob);
}

ChatTextSizeControl::ChatTextSizeControl(Container& container, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chat-text-size-control"));
    const AppTheme& theme = themeOf(this);
    auto* col = plainColumn(this);
    col->setSpacing(12);
    preview_ = new PreviewBox(container, this);
    col->addWidget(preview_);

    auto* sliderRow = new QHBoxLayout;
    sliderRow->setSpacing(12);
    sliderRow->addWidget(new TextBlock(QStringLiteral("가"), theme.font(KitText::secondary), &AppPalette::textSecondary, this), 0, Qt::AlignVCenter);
    slider_ = new TextSizeSlider(this);
    sliderRow->addWidget(slider_, 1);
    sliderRow->addWidget(new TextBlock(QStringLiteral("가"), theme.font(TextRole::headlineSmall, 22), &AppPalette::textPrimary, this), 0, Qt::AlignVCenter);
    col->addLayout(sliderRow);

    auto* labelRow = new QHBoxLayout;
    labelRow->setSpacing(8);
    label_ = new TextBlock({}, theme.font(TextRole::titleSmall), &AppPalette::textPrimary, this);
    label_->setObjectName(QStringLiteral("chat-text-size-label"));
    labelRow->addWidget(label_, 0, Qt::AlignVCenter);
    reset_ = new AppButton(ButtonKind::text, QStringLiteral("보통으로"), this);
    reset_->setObjectName(QStringLiteral("chat-text-size-reset"));
    labelRow->addWidget(reset_, 0, Qt::AlignVCenter);
    labelRow->addStretch(1);
    col->addLayout(labelRow);

    // The slots keep a plain pointer, so the container has to outlive this control.
    Container* c = &container;
    // Writes the provider and nothing else; the label and the reset button follow through the
    // binding below. With tracking on, this runs for every stop passed during a drag, so the
    // preview changes along with it.
    connect(slider_, &QSlider::valueChanged, this, [c](int position) {
        c->read(chatTextSizeProvider.notifier()).set(scaleAt(position));
    });
    connect(reset_, &QAbstractButton::clicked, this, [c] { c->read(chatTextSizeProvider.notifier()).set(TextScale::normal); });
    bindView(this, container, chatTextSizeProvider, [this](const TextScale& scale) {
        const QString text = textScaleLabel(scale);
        // Moving the knob while the user drags it would fight the drag.
        if (!slider_->isSliderDown() && slider_->value() != positionOf(scale)) {
            // The new position comes from the provider. Without the blocker, setValue would emit
            // valueChanged and write the same size straight back to it.
            const QSignalBlocker quiet(slider_);
            slider_->setValue(positionOf(scale));
        }
        slider_->setAccessibleName(QStringLiteral("대화 글자 크기"));
        slider_->setAccessibleDescription(text);
        slider_->setToolTip(text);
        label_->setText(text);
        // At the normal size there is nothing to reset, so the button goes away.
        reset_->setVisible(scale != TextScale::normal);
        slider_->update();
    });
}

ChatTextSizeSheet::ChatTextSizeSheet(Container& container, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chat-text-size-body"));
    auto* col = plainColumn(this, QMargins(20, 16, 20, 20));
    col->setSpacing(16);
    auto* title = new TextBlock(QStringLiteral("대화 글자 크기"), themeOf(this).font(TextRole::titleLarge), &AppPalette::textPrimary, this);
    title->setObjectName(QStringLiteral("chat-text-size-sheet"));
    title->setAccessibleDescription(QStringLiteral("heading"));
    col->addWidget(title);
    control_ = new ChatTextSizeControl(container, this);
    col->addWidget(control_);
}

QCoro::Task<void> showChatTextSizeSheet(QWidget* context, Container& container) {
    BottomSheetOptions options;
    options.key = QStringLiteral("chat-text-size");
    options.barrierLabel = QStringLiteral("대화 글자 크기 닫기");
    Container* c = &container;
    // Builds the body without a parent, when the sheet asks for it. It captures the container's
    // address, so the container must last as long as the sheet can be open.
    std::function<QWidget*()> content = [c]() -> QWidget* { return new ChatTextSizeSheet(*c); };
    // The height is the body's own hint; the second argument is ignored.
    std::function<int(const QWidget*, int)> height = [](const QWidget* sheet, int) { return sheet->sizeHint().height(); };
    // Turns null if the context widget is destroyed, where a plain pointer would dangle.
    QPointer<QWidget> owner = context;
    co_await showBottomSheet(owner, std::move(options), std::move(content), std::move(height));
}

}  // namespace kesto

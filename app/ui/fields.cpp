/*
 * A labelled line edit whose underline grows while it has the focus. An event filter on the edit
 * turns focus changes into forward or reverse runs of the motion, and each value it reports
 * resizes a thin child bar. The parent paints the icon and the resting line, and the bar lies over
 * that line.
 */
#include "ui/fields.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/motion.h"
#include "ui/paint_utils.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {
constexpr int kIconSize = 18;
constexpr int kIconGap = 10;

class UnderlineFill : public QWidget {
public:
    explicit UnderlineFill(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("underline-fill"));
        // The bar is a child lying over the field, so clicks on it have to pass through.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        repaintOnPaletteChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Blue to violet across the full field, so a growing bar shows the gradient's start.
        const AppPalette& pal = AppPalette::of(this);
        // Measured on the parent, not the bar: a 100 pixel bar in a 400 pixel field ends a quarter
        // of the way along the gradient.
        QLinearGradient g(QPointF(0, 0), QPointF(parentWidget() ? parentWidget()->width() : width(), 0));
        g.setColorAt(0, pal.gradientStart);
        g.setColorAt(1, pal.gradientEnd);
        QPainter(this).fillRect(rect(), g);
    }
};
}  // namespace

UnderlineTextField::UnderlineTextField(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)),
      motion_(new MotionController(std::chrono::milliseconds(180), this)) {
    const AppTheme& theme = themeOf(this);
    auto* col = new QVBoxLayout(this);
    // With an icon the text starts at 18 + 10 = 28. The 3 pixels at the bottom keep the edit clear
    // of the 2 pixel bar.
    col->setContentsMargins(options_.icon ? kIconSize + kIconGap : 0, 0, 0, 3);
    col->setSpacing(2);
    label_ = new TextBlock(options_.label, theme.font(TextRole::labelMedium), &AppPalette::accent, this);
    label_->setMaximumLines(1);
    col->addWidget(label_);
    edit_ = new QLineEdit(this);
    edit_->setFrame(false);
    edit_->setFont(theme.font(KitText::reading));
    edit_->setAccessibleName(options_.label);
    edit_->setMinimumHeight(30);
    edit_->setTextMargins(0, 0, 0, 0);
    if (options_.obscured) edit_->setEchoMode(QLineEdit::Password);
    edit_->installEventFilter(this);
    col->addWidget(edit_);
    // Focus given to this widget goes to the edit, whose events then start the underline.
    setFocusProxy(edit_);
    fill_ = new UnderlineFill(this);
    connect(motion_, &MotionController::valueChanged, this, [this] { placeFill(); });
    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        // The handler gets the text before the focus moves on.
        if (options_.onSubmitted) options_.onSubmitted(edit_->text());
        if (options_.action == KeyboardAction::next) focusNextChild();
        else if (options_.action == KeyboardAction::done) edit_->clearFocus();
    });
    repaintOnPaletteChange(this);
    placeFill();
}

QString UnderlineTextField::text() const { return edit_->text(); }

double UnderlineTextField::underlineProgress() const { return motion_->value(); }

void UnderlineTextField::setFocused(bool focused) {
    // Only a real change starts the motion or repaints the icon in its other colour.
    if (focused == focused_) return;
    focused_ = focused;
    if (focused) motion_->forward();
    else motion_->reverse();
    update();
}

void UnderlineTextField::placeFill() {
    // Grows from the left edge to the full width.
    const double t = easeOutCubic().valueForProgress(motion_->value());
    // At t = 0.5 a field 300 wide gets a bar of 150; at width 0 the bar is hidden.
    const int w = int(std::lround(width() * t));
    fill_->setGeometry(0, height() - 2, w, 2);
    fill_->setVisible(w > 0);
}

void UnderlineTextField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The bar is sized in pixels, so a resize while the motion rests must refit it too.
    placeFill();
}

void UnderlineTextField::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (options_.autofocus && !autofocusDone_) {
        autofocusDone_ = true;
        // Runs from the event loop, after the current show handling. With the edit as context, the
        // call is dropped if the edit is destroyed first.
        QTimer::singleShot(0, edit_, [e = edit_] { e->setFocus(Qt::OtherFocusReason); });
    }
}

bool UnderlineTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_) {
        if (event->type() == QEvent::FocusIn) setFocused(true);
        else if (event->type() == QEvent::FocusOut) setFocused(false);
    }
    // Only observes: returning false lets the edit still handle its own focus events.
    return false;
}

QRectF UnderlineTextField::iconRect() const {
    if (!options_.icon) return {};
    // Centred on the edit, not on the whole field with its label: an edit at y 20 with height 30
    // has its centre at 34, so the icon's top is 25.
    return QRectF(0, edit_->geometry().center().y() - kIconSize / 2.0, kIconSize, kIconSize);
}

void UnderlineTextField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    if (options_.icon) paintGlyph(p, iconRect(), options_.icon, focused_ ? pal.accent : pal.iconInactive, kIconSize);
    // Children paint after their parent, so the bar covers this line as far as it has grown.
    p.fillRect(QRectF(0, height() - 1, width(), 1), pal.border);
}

}  // namespace kesto

/*
 * Shows a row of labelled buttons on a rounded track, with the button of the held value drawn as
 * raised. A click does not change the selection by itself: it reports the clicked value through
 * the callback, and the owner calls setSelected to accept it. Segments and buttons are parallel
 * lists matched by index, so both must keep the same order and length.
 */
#include "ui/segmented_switch.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "ui/buttons.h"
#include "ui/palette.h"
#include "ui/theme.h"

namespace kesto {

namespace {
constexpr int kHeight = 36;
constexpr int kInset = 3;

class SegmentButton : public HoverButton {
public:
    SegmentButton(const QString& label, QWidget* parent) : HoverButton(parent) {
        setText(label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(label);
    }
    QSize sizeHint() const override {
        const QFontMetrics m(themeOf(this).font(KitText::nameLabel));
        // 16 pixels of room on each side of the text; the height is 36 - 2 * 3 = 30, which fills
        // the track between its insets.
        return {m.horizontalAdvance(text()) + 32, kHeight - 2 * kInset};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppPalette& pal = AppPalette::of(this);
        // Half a pixel in, the 1-pixel border centred on this edge covers whole pixels and stays
        // inside the widget: at the left it runs from 0 to 1.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (isChecked()) {
            p.setPen(QPen(pal.border, 1));
            p.setBrush(pal.surface);
            p.drawRoundedRect(r, 8, 8);
        } else if (isHovered()) {
            p.setPen(Qt::NoPen);
            p.setBrush(pal.hoverFill);
            p.drawRoundedRect(r, 8, 8);
        }
        p.setFont((isChecked() ? themeOf(this).font(TextRole::titleSmall) : themeOf(this).font(KitText::rowLabel)));
        p.setPen(isChecked() ? pal.textPrimary : pal.textSecondary);
        p.drawText(rect(), Qt::AlignCenter, text());
        if (hasFocus()) {
            p.setPen(QPen(pal.accent, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 7, 7);
        }
    }
};
}  // namespace

SegmentedSwitch::SegmentedSwitch(std::vector<Segment> segments, QString selected, std::function<void(const QString&)> onChange,
                                 QWidget* parent)
    : QWidget(parent), segments_(std::move(segments)), selected_(std::move(selected)), onChange_(std::move(onChange)) {
    setObjectName(QStringLiteral("segmented-switch"));
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kInset, kInset, kInset, kInset);
    row->setSpacing(2);
    for (const Segment& s : segments_) {
        auto* b = new SegmentButton(s.label, this);
        b->setObjectName(s.key);
        b->setChecked(s.value == selected_);
        const QString value = s.value;
        connect(b, &QAbstractButton::clicked, this, [this, value] {
            // A checkable button has already toggled itself when clicked arrives, so this puts
            // every button back before the callback runs. With "a" held, a click on "b" shows "a"
            // again unless the callback selects "b".
            setSelected(selected_);  // the owner decides; the buttons show the held value until then
            if (onChange_) onChange_(value);
        });
        row->addWidget(b, 1);
        buttons_.push_back(b);
    }
    repaintOnPaletteChange(this);
}

void SegmentedSwitch::setSelected(const QString& value) {
    // The click handler passes selected_ itself here, so value may alias the member; the
    // self-assignment leaves it unchanged for the loop below.
    selected_ = value;
    // A value that matches no segment leaves every button unchecked. setChecked does not emit
    // clicked, so the callback is not run from here.
    for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setChecked(segments_[i].value == value);
    update();
}

QAbstractButton* SegmentedSwitch::segment(const QString& key) const {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (segments_[i].key == key) return buttons_[i];
    return nullptr;
}

QSize SegmentedSwitch::sizeHint() const {
    int w = 2 * kInset;
    // Adds 2 pixels of spacing per button: hints of 60 and 80 give 6 + 62 + 82 = 150.
    for (QAbstractButton* b : buttons_) w += b->sizeHint().width() + 2;
    return {w, kHeight};
}

void SegmentedSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppPalette::of(this).mutedFill);
    p.drawRoundedRect(QRectF(rect()), 10, 10);
}

}  // namespace kesto

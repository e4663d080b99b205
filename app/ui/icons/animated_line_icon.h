#pragma once

#include "ui/icons/icon_playback.h"
#include "ui/icons/line_icon_glyph.h"
#include "ui/icons/line_icon_motion_painter.h"
#include "ui/palette.h"

#include <QColor>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

namespace kesto {

// The icon view used in place of a plain font icon. At rest it shows the glyph; when its motion
// is triggered (a trigger region, play(), a new replay value) it plays the icon's motion once,
// by painting the strokes in motion over the hidden glyph or by moving the glyph itself.
// The glyph box is centred in the widget; motions may use the room around it.
class AnimatedLineIcon : public QWidget {
    Q_OBJECT
public:
    explicit AnimatedLineIcon(IconGlyph icon, QWidget* parent = nullptr);

    void setIcon(const IconGlyph& icon);
    const IconGlyph& icon() const { return icon_; }
    // No size: 24. No colour: the palette's text colour.
    void setIconSize(std::optional<double> size);
    double iconSize() const { return size_.value_or(24); }
    void setColor(std::optional<QColor> colour);
    // A palette colour read at paint time, so the icon follows the theme (a set colour wins).
    void setColorRole(QColor AppPalette::*role);
    QColor color() const;
    // A new, non-empty replay value plays the motion at once.
    void setReplayValue(const QVariant& value);
    const QVariant& replayValue() const { return replay_; }

    void play(bool leadIn = false) { state_->play(leadIn); }
    void stopIfWaiting() { state_->stopIfWaiting(); }
    IconPlayback& playState() { return *state_; }
    bool isPlaying() const { return state_->isPlaying(); }
    // The stroke painter exists only while a part motion plays.
    const LineIconMotionPainter* motionPainter() const { return painter_ ? &*painter_ : nullptr; }
    // The glyph's current whole-icon transform (identity unless a whole-icon motion plays).
    QTransform glyphTransform() const;

    QSize sizeHint() const override;

    // Paints what lies behind the icon within `area` (icon coordinates) and says whether it could.
    // While its motion plays and it could, the icon is opaque: a frame repaints the icon alone
    // instead of everything above and beneath it in the window. At rest it is not, so a repaint
    // of what lies beneath takes the icon along, as for any other widget.
    using BehindPainter = std::function<bool(QPainter&, const QRect& area)>;
    void setBehind(BehindPainter paintBehind);
    bool paintBehind(QPainter& p, const QRect& area) const { return behind_ && behind_(p, area); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRectF glyphBox() const;
    void followBehind();
    BehindPainter behind_;
    bool behindPainted_ = false;
    void rebuildPainter();

    IconGlyph icon_;
    std::optional<double> size_;
    std::optional<QColor> colour_;
    QColor AppPalette::*role_ = nullptr;
    QVariant replay_;
    IconPlayback* state_;
    std::optional<LineIconMotionPainter> painter_;
};

}  // namespace kesto

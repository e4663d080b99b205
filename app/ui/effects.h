#pragma once

#include <QGraphicsEffect>
#include <QPointer>
#include <QTransform>
#include <QWidget>
#include <functional>

namespace kesto {

class MotionController;

// Paints a widget moved or scaled (also beyond its own rectangle), with optional painting
// below and above it. Used for rows that slide, badges that pulse and cards that lift.
class SourceTransformEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter&, const QRectF& source)>;
    explicit SourceTransformEffect(QObject* parent = nullptr);

    // In the widget's own coordinates.
    void setTransform(const QTransform& transform);
    QTransform transform() const { return transform_; }
    // Space around the widget that the painting may reach.
    void setMargins(const QMarginsF& margins);
    // Filled behind the moved widget (transparent: nothing).
    void setBackground(const QColor& color);
    void setUnderlay(Painter painter);
    void setOverlay(Painter painter);

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    QTransform transform_;
    QMarginsF margins_;
    QColor background_ = Qt::transparent;
    Painter underlay_, overlay_;
};

// Blur and fade of a widget: alpha = round(clamp(opacity) * 255); a blur is active from 0.05 on
// when anything shows; layers only when a blur is active or alpha is below 255. Edges blur into
// transparency, they are not repeated.
class BlurFadeEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit BlurFadeEffect(QObject* parent = nullptr);

    void setBlur(double blur);
    void setOpacity(double opacity);
    double blur() const { return blur_; }
    double opacity() const { return opacity_; }
    int alpha() const;
    bool blurActive() const;
    bool needsLayers() const;

    QRectF boundingRectFor(const QRectF& rect) const override;

signals:
    void layersNeedChanged(bool needed);

protected:
    void draw(QPainter* painter) override;

private:
    double blur_ = 0;
    double opacity_ = 1;
};

// Shows one child through a BlurFadeEffect; the effect composes only while layers are needed.
class BlurFadeBox : public QWidget {
    Q_OBJECT
public:
    explicit BlurFadeBox(QWidget* child, double blur = 0, double opacity = 1, QWidget* parent = nullptr);

    void setBlur(double blur);
    void setOpacity(double opacity);
    double blur() const;
    double opacity() const;
    // True while painting goes through the offscreen layer.
    bool compositing() const;
    BlurFadeEffect* effect() const { return effect_; }
    QWidget* child() const { return child_; }

private:
    void updateCompositing();
    QPointer<QWidget> child_;
    BlurFadeEffect* effect_;
};

// Shows its child faded by an animation it may be given; without one the child shows plainly.
class OptionalFade : public QWidget {
    Q_OBJECT
public:
    explicit OptionalFade(QWidget* child, QWidget* parent = nullptr);
    void setAnimation(MotionController* animation);

private:
    QPointer<MotionController> animation_;
    QGraphicsOpacityEffect* effect_;
};

// Home cards: lifts the card 4 pixels and shows the raised shadow while a mouse hovers it.
class HoverLift : public QWidget {
    Q_OBJECT
public:
    explicit HoverLift(QWidget* card, QWidget* parent = nullptr);
    double lift() const;  // 0 to 1, after the curve
    MotionController* animation() const { return animation_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void apply();
    MotionController* animation_;
    SourceTransformEffect* effect_;
};

}  // namespace kesto

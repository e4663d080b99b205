#pragma once

#include <QColor>
#include <QPainter>
#include <QWidget>

namespace kesto {

class LineIconMotionWrapper;

inline constexpr char32_t kStarCodePoint = 0xE176;

// Paints the catalogue's star shape filled, where the glyph stands in its box.
class FilledStarPainter {
public:
    explicit FilledStarPainter(QColor colour) : colour_(colour) {}
    void paint(QPainter& painter, QSizeF size) const;

private:
    QColor colour_;
};

// A filled star under the star glyph, in a square of the icon size.
class FilledStarIcon : public QWidget {
    Q_OBJECT
public:
    FilledStarIcon(double size, QColor colour, const QString& label, QWidget* parent = nullptr);
    void setColor(QColor colour);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
    QColor colour_;
};

// The filled star wrapped in the star's motion, so the fill swings with its outline.
LineIconMotionWrapper* makeFilledStarView(double size, QColor colour, const QString& label, QWidget* parent = nullptr);

}  // namespace kesto

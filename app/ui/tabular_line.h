#pragma once

#include <QFont>
#include <QWidget>
#include <optional>

#include "ui/palette.h"

namespace kesto {

// One line of text with tabular figures, cut with an ellipsis.
class TabularLine : public QWidget {
    Q_OBJECT
public:
    TabularLine(const QString& text, QFont font, QColor AppPalette::*color, Qt::Alignment alignment = Qt::AlignLeft,
                QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    void setColor(QColor AppPalette::*color);
    // Line height as a factor of the font's size; none: the font's own.
    void setLineHeight(std::optional<double> factor);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QFont font_;
    QColor AppPalette::*color_;
    Qt::Alignment alignment_;
    std::optional<double> lineHeight_;
};

}  // namespace kesto

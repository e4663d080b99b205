#pragma once

// One line in tabular figures for the update screens, so a changing percentage or amount
// does not wobble.

#include <QWidget>

#include "ui/palette.h"

namespace kesto {

class FigureLine : public QWidget {
    Q_OBJECT
public:
    FigureLine(const QString& text, const QFont& font, QColor AppPalette::*color, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QFont font_;
    QColor AppPalette::*color_;
};

}  // namespace kesto

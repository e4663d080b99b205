#pragma once

#include <QWidget>
#include <optional>

#include "ui/palette.h"

namespace kesto {

// Plain text (never markup) in a palette colour, wrapped or cut to a number of lines with an
// ellipsis, with an optional line height (a factor of the font size).
class TextBlock : public QWidget {
    Q_OBJECT
public:
    TextBlock(const QString& text, const QFont& font, QColor AppPalette::*color, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    void setColor(QColor AppPalette::*color);
    void setLineHeight(std::optional<double> factor);
    // 0: as many lines as the text needs.
    void setMaximumLines(int lines);
    void setAlignment(Qt::Alignment alignment);
    void setTextFont(const QFont& font);
    void setOpacity(double opacity);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Line {
        QString text;
        double width;
    };
    std::vector<Line> layoutLines(double width) const;
    double lineAdvance() const;

    QString text_;
    QFont font_;
    QColor AppPalette::*color_;
    std::optional<double> lineHeight_;
    int maxLines_ = 0;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    double opacity_ = 1;
};

}  // namespace kesto

#pragma once

#include <QTextLayout>
#include <QWidget>
#include <vector>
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
    const QFont& textFont() const { return font_; }
    void setOpacity(double opacity);
    // Ranges of the text drawn bold (700) in `onAccentSoft` on `accentSoft`, as search matches are.
    struct Range {
        int start = 0;
        int length = 0;
        bool operator==(const Range&) const = default;
    };
    void setEmphasis(std::vector<Range> ranges);
    const std::vector<Range>& emphasis() const { return emphasis_; }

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
        int start = 0;  // where the line's text begins in text_
        bool elided = false;  // ends in an added "…"
    };
    // The text of layout as one line, emphasised from start on.
    QTextLine layOutOneLine(QTextLayout& layout, int start, int length, bool emphasisedColours) const;
    Line elidedLine(const QString& rest, int restStart, double width) const;
    QList<QTextLayout::FormatRange> formatsFor(int start, int length, bool emphasisedColours) const;
    void paintEmphasisedLine(QPainter& p, const Line& line, const QRectF& box, Qt::Alignment h) const;
    // The lines at a width; those of the last few widths (a layout asks at several) are kept until
    // the text, font, line limit or emphasis change.
    const std::vector<Line>& layoutLines(double width) const;
    std::vector<Line> breakLines(double width) const;
    void forgetLines() { keptLines_.clear(); }
    double lineAdvance() const;

    QString text_;
    QFont font_;
    QColor AppPalette::*color_;
    std::optional<double> lineHeight_;
    int maxLines_ = 0;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    double opacity_ = 1;
    std::vector<Range> emphasis_;
    mutable std::vector<std::pair<double, std::vector<Line>>> keptLines_;
};

}  // namespace kesto

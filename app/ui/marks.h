#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "ui/palette.h"

namespace kesto {

class MotionController;
class TextBlock;

// Tones of a status chip. Each takes one text colour on one fill, by its position here:
// waiting: `warning` on `warningSoft`; progress and info: `accent` on `accentSoft`;
// done: `success` on `successSoft`; rejected: `dangerText` on `dangerSoft`.
enum class StatusMarkTone { waiting, progress, done, rejected, info };

struct StatusChipColors {
    QColor text, fill;
};
StatusChipColors statusChipColors(const AppPalette& palette, StatusMarkTone tone);

// A short status word on a pill of its tone ("승인", "반려", "대기", ...): 12 / 700, 8 pixels aside.
class StatusChip : public QWidget {
    Q_OBJECT
public:
    StatusChip(const QString& label, StatusMarkTone tone, QWidget* parent = nullptr);
    QString label() const { return label_; }
    StatusMarkTone tone() const { return tone_; }
    void setTone(StatusMarkTone tone);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    StatusMarkTone tone_;
};

// The shapes of the calendar kinds: my events, the department, another team, the company.
enum class CalendarLegendMark { circle, square, triangle, diamond };
QString calendarLegendMarkName(CalendarLegendMark shape);
// The glyph standing for a shape from 10 pixels up: one person, two people, a building, a group.
char32_t calendarLegendGlyph(CalendarLegendMark shape);

// The mark of a calendar kind ("kind-mark-" + the shape's name), size by size: from 10 pixels up
// the kind's glyph, below that the plain shape. Hidden from assistive technology.
class ShapeMark : public QWidget {
    Q_OBJECT
public:
    static constexpr double kGlyphFrom = 10;
    ShapeMark(CalendarLegendMark shape, QColor color, double size, QWidget* parent = nullptr);
    void setShape(CalendarLegendMark shape);
    void setColor(QColor color);
    CalendarLegendMark shape() const { return shape_; }
    double markSize() const { return size_; }
    bool showsGlyph() const { return size_ >= kGlyphFrom; }
    QSize sizeHint() const override;
    // Paints the mark into box (used by ShapeDot as well).
    static void paintMark(QPainter& p, const QRectF& box, CalendarLegendMark shape, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CalendarLegendMark shape_;
    QColor color_;
    double size_;
    QPixmap cache_;  // the painted shape, redone only when shape, colour or scale change
};

// A 32-pixel circle in a background colour with the kind's mark of 17.92 pixels in its middle.
class ShapeDot : public QWidget {
    Q_OBJECT
public:
    ShapeDot(CalendarLegendMark shape, QColor markColor, QColor background, QWidget* parent = nullptr);
    ShapeMark* mark() const { return mark_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ShapeMark* mark_;
    QColor background_;
};

// A one-line text followed by " · " and a meta text (12, `textTertiary`, tabular figures), the
// meta part shown only when the line is at least 140 wide and it fits with 48 to spare.
class MetaLine : public QWidget {
    Q_OBJECT
public:
    MetaLine(const QString& text, const QString& meta, QWidget* parent = nullptr);
    static bool showsMeta(double width, double metaWidth);
    bool metaShown() const;
    double metaWidth() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;
    QFont metaFont() const;
    QString metaPart() const;
    QString text_, meta_;
};

// A count that follows an animation its caller owns and runs: it shows round(count x value) in
// the rail's count form ("99+" from 100) and reads as the final count to assistive technology.
class CountUpNumber : public QWidget {
    Q_OBJECT
public:
    CountUpNumber(qint64 count, MotionController* progress, const QFont& font, QColor AppPalette::*color,
                  QWidget* parent = nullptr);
    void setCount(qint64 count);
    QString shownText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 count_;
    QPointer<MotionController> progress_;
    QFont font_;
    QColor AppPalette::*color_;
};

// A folder glyph, the section's title and its count.
class CountSectionHeader : public QWidget {
    Q_OBJECT
public:
    CountSectionHeader(const QString& title, qint64 count, QWidget* parent = nullptr);
    void setCount(qint64 count);

private:
    TextBlock* count_;
};

// A section heading with an icon, title, count and an "추가" text button at the far end.
class AddableSectionHeader : public QWidget {
    Q_OBJECT
public:
    AddableSectionHeader(char32_t icon, const QString& title, qint64 count, const QString& addKey,
                         std::function<void()> onAdd, QWidget* parent = nullptr);
    void setCount(qint64 count);

private:
    TextBlock* count_;
};

// A hint under an empty section: 13, line height 1.5, `textTertiary`, 12 pixels below it.
class SectionHint : public QWidget {
    Q_OBJECT
public:
    explicit SectionHint(const QString& text, QWidget* parent = nullptr);
    QString text() const;

private:
    TextBlock* text_;
};

// One glyph of the line-icon font in a palette colour (read when painted), centred in a square
// of `box` pixels.
class GlyphMark : public QWidget {
    Q_OBJECT
public:
    GlyphMark(char32_t glyph, double size, QColor AppPalette::*color, int box, QWidget* parent = nullptr);
    char32_t glyph() const { return glyph_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t glyph_;
    double size_;
    QColor AppPalette::*color_;
};

}  // namespace kesto

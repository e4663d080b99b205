#pragma once

// The menu card of the phone tab bar's "더보기": it grows out of the button that opened it into a
// card above the tab bar, its rows coming in one after another, all driven by the one animation
// of its route. A row closes the route with its entry's id; "닫기", Escape and the barrier close
// it without a value.

#include <QAbstractButton>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "ui/icons/line_icon_glyph.h"

namespace kesto {

class MotionController;

struct MorphMenuEntry {
    QString id;
    QString label;
    QString subLabel;  // may be empty
    IconGlyph icon;
    std::optional<IconGlyph> selectedIcon;
    std::optional<QString> path;  // none: the intranet site
    bool operator==(const MorphMenuEntry&) const = default;
};

// The entry of the current location: its path equals the location's path or is followed in it by
// "/"; the longest such path wins, the earlier entry on equal lengths; -1 when none matches.
int morphMenuCurrentIndex(const std::vector<MorphMenuEntry>& entries, const QString& path);

// The card's sizes on a screen (logical pixels) for a number of entries at a text scale factor.
struct MorphMenuGeometry {
    double rowHeight = 0;
    double closeHeight = 0;
    double gapBelow = 0;
    double cardHeight = 0;
    QRectF openRect;
    bool operator==(const MorphMenuGeometry&) const = default;
};
// The card's bottom rests on the anchor when one is given, else on the origin's bottom, else
// the bottom inset plus 8 above the screen's bottom.
MorphMenuGeometry morphMenuGeometry(QSizeF screen, double textScale, int entryCount, std::optional<QRectF> origin,
                                    std::optional<double> anchor, double bottomInset = 0);

// Where a row stands in the entrance at the route's progress t: 0 (hidden, 16 px low) to 1.
double morphMenuRowProgress(double t, int index);

class MorphMenuPanel : public QWidget {
    Q_OBJECT
public:
    MorphMenuPanel(std::vector<MorphMenuEntry> entries, QString currentPath, MotionController* routeAnimation,
                   std::optional<QRectF> origin, std::optional<double> anchor, QWidget* parent = nullptr);

    const std::vector<MorphMenuEntry>& entries() const { return entries_; }
    int currentIndex() const { return current_; }
    // The route's progress after the curve, 0 to 1.
    double progress() const;
    QWidget* card() const { return card_; }
    QRectF cardRect() const;
    MorphMenuGeometry geometryNow() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void place();
    void choose(int index);

    std::vector<MorphMenuEntry> entries_;
    QString path_;
    int current_;
    QPointer<MotionController> animation_;
    std::optional<QRectF> origin_;
    std::optional<double> anchor_;
    QWidget* card_;
    QWidget* content_;
    std::vector<QAbstractButton*> rows_;
    QWidget* footer_;
    bool chosen_ = false;
};

}  // namespace kesto

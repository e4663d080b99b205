#pragma once

#include <QColor>
#include <QToolButton>
#include <QWidget>

namespace kesto {

class AnimatedLineIcon;
class LineIconMotionWrapper;
class FilledStarIcon;

// The 32 x 32 favourite star of list rows. Invisible (but keeping its place and letting clicks
// through to the row) unless starred, busy, its row is hovered or selected, or the star itself
// is hovered. Starred: a filled star in the accent colour; else the outline star.
class FavoriteStarToggle : public QWidget {
    Q_OBJECT
public:
    explicit FavoriteStarToggle(QWidget* parent = nullptr);

    void setStarred(bool starred);
    bool isStarred() const { return starred_; }
    void setRowActive(bool active);
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    void setToolTipText(const QString& text);
    void setColors(QColor accent, QColor textSecondary);

    bool isShown() const;
    QToolButton* button() const { return button_; }
    AnimatedLineIcon* outlineStar() const { return outline_; }
    LineIconMotionWrapper* filledStar() const { return filled_; }
    QWidget* spinner() const { return spinner_; }
    QSize sizeHint() const override { return {32, 32}; }

signals:
    // The toggle's action; offered only while not busy.
    void activated();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refresh();

    bool starred_ = false;
    bool rowActive_ = false;
    bool busy_ = false;
    bool hovered_ = false;
    QColor accent_;
    QColor textSecondary_;
    QToolButton* button_;
    AnimatedLineIcon* outline_;
    LineIconMotionWrapper* filled_;
    FilledStarIcon* filledIcon_;
    QWidget* spinner_;
};

}  // namespace kesto

#pragma once

// The layer over part of a window behind something laid over it (a dialog, a floating panel,
// the overlay rail, a room's side panel).

#include <QAbstractButton>
#include <QPointer>
#include <QString>

namespace kesto {

struct ScrimOptions {
    QString key;    // the object name
    QString label;  // read out as a button with this name
    // Dims what lies under it in the palette's scrim colour; clear when false.
    bool dim = true;
    // Lets every tap through to what lies under it; otherwise it takes them (pressed, clicked).
    bool passThrough = false;
    // Covers its parent and follows its size; otherwise its owner places it.
    bool coverParent = false;
};

class Scrim : public QAbstractButton {
    Q_OBJECT
public:
    explicit Scrim(ScrimOptions options, QWidget* parent);
    // A panel laid over the layer (a sibling) whose shadow, of a box with that corner radius,
    // falls on it.
    void setShadowOf(QWidget* panel, double radius);
    bool dims() const { return options_.dim; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ScrimOptions options_;
    QPointer<QWidget> shadowOf_;
    double shadowRadius_ = 0;
};

}  // namespace kesto

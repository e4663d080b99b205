#pragma once

#include <QTimer>
#include <QWidget>

namespace kesto {

// The kit's indeterminate progress ring: the track and a dot going round (still under reduced
// motion). Sized by its owner; the ring fills the smaller side.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit ProgressRing(int diameter = 20, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {diameter_, diameter_}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
    double spin() const { return spin_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int diameter_;
    double spin_ = 0;
    QTimer timer_;
};

}  // namespace kesto

#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <functional>

#include "ui/icons/line_icon_glyph.h"
#include "ui/reporters.h"

namespace kesto {

class AnimatedLineIcon;
class ToastPlacementScope;

// The pill-shaped create button of the phone screens ("새 대화", "메일 쓰기", ...). It takes a slot
// 48 high in its parent's layout; the pill itself is a sibling drawn over the slot and lifted
// above a visible snack message, keeping a gap of at least 8 pixels, back in place once the
// message goes.
class FloatingCreateButton : public PlaceReporter {
    Q_OBJECT
public:
    static constexpr int kSlotHeight = 48;
    static constexpr double kSnackGap = 8;

    FloatingCreateButton(const QString& label, char32_t icon, std::function<void()> onPressed, const QString& key,
                         QWidget* parent = nullptr);
    ~FloatingCreateButton() override;

    double lift() const { return lift_; }
    QAbstractButton* pill() const;
    // The lift for a slot whose bottom edge is at `slotBottom` (window y) and a snack top.
    static double liftFor(double slotBottom, std::optional<double> snackTop);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void report(const QRectF& windowRect) override;
    bool event(QEvent* event) override;

private:
    class Pill;
    void followScope();
    void scheduleMeasure();
    void measure();
    void placePill();

    QPointer<Pill> pill_;
    QPointer<ToastPlacementScope> scope_;
    QPointer<QObject> scopeBinding_;
    double lift_ = 0;
    bool measurePending_ = false;
};

}  // namespace kesto

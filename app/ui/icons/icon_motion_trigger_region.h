#pragma once

#include <QMouseEvent>
#include <QFlags>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kesto {

class IconPlayback;

// Hover feedback follows a mouse only; touch and pen pointers that enter start nothing.
bool isMousePointer(const QPointerEvent* event);
// Touch hit areas are for phone systems; this desktop build has none.
inline constexpr bool isTouchPlatform() { return false; }

enum class IconMotionTrigger { hover = 0x1, press = 0x2 };
Q_DECLARE_FLAGS(IconMotionTriggers, IconMotionTrigger)
Q_DECLARE_OPERATORS_FOR_FLAGS(IconMotionTriggers)

// Plays the animated icons inside a control when the mouse enters it (after a short lead-in,
// cancelled when the mouse leaves first) or when it is pressed. Attached to the control as a
// child object; watches its events without consuming them.
class IconMotionTriggerRegion : public QObject {
    Q_OBJECT
public:
    explicit IconMotionTriggerRegion(QWidget* child,
                                     IconMotionTriggers triggers = IconMotionTrigger::hover | IconMotionTrigger::press,
                                     bool enabled = true);
    ~IconMotionTriggerRegion() override;

    // The region of the widget or of its nearest ancestor that has one.
    static IconMotionTriggerRegion* nearest(QWidget* from);

    QWidget* child() const { return child_; }
    // Disabling cancels icons still waiting in their lead-in.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setTriggers(IconMotionTriggers triggers) { triggers_ = triggers; }
    IconMotionTriggers triggers() const { return triggers_; }
    QList<IconPlayback*> icons() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class IconPlayback;
    void add(IconPlayback* icon);
    void remove(IconPlayback* icon);

    QPointer<QWidget> child_;
    IconMotionTriggers triggers_;
    bool enabled_;
    QList<QPointer<IconPlayback>> icons_;
};

}  // namespace kesto

#pragma once

// The room view's keys (search in the room, the room information, Esc closing what is open):
// an application event filter, so the room sees each key before any widget or the frame does.

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

namespace kesto {

class RoomViewState;

// The focus lies in a popover or sheet layer over the window.
bool isFocusInsideOverlay();

class RoomKeyFilter : public QObject {
    Q_OBJECT
public:
    explicit RoomKeyFilter(RoomViewState& state);
    ~RoomKeyFilter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RoomViewState& state_;
};

}  // namespace kesto

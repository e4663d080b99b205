#pragma once

// The kit's own input and animation timers: a widget has no container to take a clock from, and
// these follow the pointer and the screen's frames, not time of behaviour (that runs on the Clock).

#include <QObject>
#include <QTimer>
#include <functional>

namespace kesto {

// A press held for 500 ms: `start` on the press, `stop` on the release or when the pointer leaves;
// `held` runs once when the press lasted, and `fired` tells the release it was a long press.
class LongPress : public QObject {
public:
    explicit LongPress(std::function<void()> held, QObject* parent = nullptr);
    void start();
    void stop() { timer_.stop(); }
    bool fired() const { return fired_; }
    static constexpr int kHoldMs = 500;

private:
    std::function<void()> held_;
    QTimer timer_;
    bool fired_ = false;
};

// Calls `tick` once a frame from `start` until `stop`; for short painted motions a view drives
// itself (a badge's pulse) where no animation object fits. It runs on the animations' own frame
// clock, so its repaints and those of the motions running beside it are painted together.
class FrameTicker : public QObject {
public:
    explicit FrameTicker(std::function<void()> tick, QObject* parent = nullptr);
    void start();
    void stop();
    bool isActive() const;

private:
    class Frames;
    Frames* frames_;
};

}  // namespace kesto

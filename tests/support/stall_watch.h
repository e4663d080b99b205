#pragma once

// For the benches: the longest stretch the event loop was held up, seen by a 1 ms timer.

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace kesto::test {

// The longest gap between two ticks of a 1 ms timer, beyond the 1 ms itself.
struct StallWatch {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worstUs = 0;
    StallWatch() {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed() / 1000;
            worstUs = std::max(worstUs, now - last - 1000);
            last = now;
        });
    }
    void start() {
        worstUs = 0;
        clock.start();
        last = 0;
        timer.start();
    }
    // The time since the last tick counts too: a load that never lets the timer run is one stall.
    void stop() {
        timer.stop();
        worstUs = std::max(worstUs, clock.nsecsElapsed() / 1000 - last - 1000);
    }
};

}  // namespace kesto::test

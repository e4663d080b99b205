#pragma once

// For the benches: the longest stretch the event loop was held up, seen by a 1 ms timer; and
// the longest handling of one event, seen by the application.

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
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

// The application with the longest handling of one event the loop delivered (nested deliveries
// count in their outer one) while `watching`, and what that event was.
class EventTimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool watching = false;
    qint64 worstUs = 0;
    qint64 totalUs = 0;  // all the events' handling
    int events = 0;
    int worstType = 0;
    QByteArray worstReceiver;
    void reset() {
        worstUs = 0;
        totalUs = 0;
        events = 0;
        worstType = 0;
        worstReceiver.clear();
    }
    bool notify(QObject* receiver, QEvent* event) override {
        // Other threads' events come here too; only this thread's loop is watched.
        if (QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
        if (!watching || depth_ > 0) {
            ++depth_;
            const bool done = QApplication::notify(receiver, event);
            --depth_;
            return done;
        }
        const int type = event->type();
        const QByteArray name = receiver->metaObject()->className();
        QElapsedTimer t;
        t.start();
        ++depth_;
        const bool done = QApplication::notify(receiver, event);
        --depth_;
        const qint64 us = t.nsecsElapsed() / 1000;
        totalUs += us;
        ++events;
        if (us > worstUs) {
            worstUs = us;
            worstType = type;
            worstReceiver = name;
        }
        return done;
    }

private:
    int depth_ = 0;
};

}  // namespace kesto::test

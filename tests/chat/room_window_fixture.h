#pragma once

// A room view in a window of its own, against the dev server, with motion reduced so scrolls and
// panels land at once.

#include <QPointer>
#include <QSize>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <memory>

#include "chat/room_view.h"
#include "store/session_fixture.h"
#include "support/manual_clock.h"
#include "ui/motion.h"

namespace kesto::test {

class RoomWindowTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        setReducedMotionOverride(true);
    }
    void TearDown() override {
        window.reset();
        setReducedMotionOverride(std::nullopt);
        SessionTest::TearDown();
    }
    // A new window of `size` showing the room's view, inside what `wrap` makes of it when given.
    void showRoomView(const QString& roomId, QSize size, const std::function<QWidget*(RoomView*)>& wrap = {}) {
        window = std::make_unique<QWidget>();
        auto* col = new QVBoxLayout(window.get());
        col->setContentsMargins(0, 0, 0, 0);
        view = new RoomView(*container, roomId);
        col->addWidget(wrap ? wrap(view) : view);
        window->resize(size);
        window->show();
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<QWidget> window;
    QPointer<RoomView> view;
};

}  // namespace kesto::test

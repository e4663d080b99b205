#pragma once

// Dragging inside the window, our own way: a press on a source starts a drag at once, a copy of
// the source follows the pointer in an overlay of the window, the target under the pointer is
// found from the pointer position (targets need no mouse events, so what lies below them stays
// clickable) and washed while it accepts, and the release drops. No nested event loop, so a drag
// can be driven offscreen.

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <variant>

#include "frame_model/rail_menu_layout.h"
#include "core/workspace_layout.h"

class QMouseEvent;

namespace kesto {

using DragPayload = std::variant<LayoutBlock, RailMenuItem>;

// A place a drag may end on. Registered for its life; found by the pointer, never by mouse events.
class DropTarget : public QWidget {
    Q_OBJECT
public:
    explicit DropTarget(QWidget* parent = nullptr);
    ~DropTarget() override;
    virtual bool acceptsDrop(const DragPayload& payload) const = 0;
    virtual void dropPayload(const DragPayload& payload) = 0;
    bool isWashed() const { return washed_; }
    void setWashed(bool washed);

private:
    bool washed_ = false;
};

class DragSession : public QObject {
    Q_OBJECT
public:
    // The one running drag, or none.
    static DragSession* current();
    // Starts a drag from the source (a running one is cancelled first).
    static DragSession* start(QWidget* source, DragPayload payload, const QPixmap& image, QPoint globalPos, QPoint hotspot);

    const DragPayload& payload() const { return payload_; }
    QWidget* source() const { return source_; }
    QWidget* feedback() const { return feedback_; }
    // The target under the pointer that accepts the payload, or none.
    DropTarget* target() const { return target_; }
    void moveTo(QPoint globalPos);
    // Drops on the accepting target under the pointer (if any) and ends the drag.
    void release(QPoint globalPos);
    void cancel();

    // What a source's mouse handlers do: a left press starts with what the starter gives, moves
    // follow and the release drops.
    struct Start {
        DragPayload payload;
        QPixmap image;
        QPoint hotspot;
    };
    static bool handleSourceMouse(QWidget* source, QMouseEvent* event, const std::function<std::optional<Start>()>& starter);

signals:
    void ended();

private:
    DragSession(QWidget* source, DragPayload payload);
    ~DragSession() override;
    void finish();
    DropTarget* hitTest(QPoint globalPos) const;

    QPointer<QWidget> source_;
    DragPayload payload_;
    QPointer<QWidget> feedback_;
    QPointer<DropTarget> target_;
    QPoint hotspot_;
};

}  // namespace kesto

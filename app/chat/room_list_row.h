#pragma once

// The room list's row and the record of the row a room was opened from, which the opened
// room's page grows out of.

#include <QAbstractButton>
#include <QDateTime>
#include <QRect>
#include <functional>
#include <optional>

#include "core/clock.h"
#include "core/state_container.h"
#include "store/chat_database.h"

namespace kesto {

class RoomUnreadBadge;

// The time of a row's last message: "14:05" today, "어제", "3월 5일" this year, else "2025. 3. 5.".
QString roomListTimeLabel(const QDateTime& at, const QDateTime& now);

// A room row: avatar, title, preview (one line unless told), time and unread badge.
class RoomListRow : public QAbstractButton {
    Q_OBJECT
public:
    struct Options {
        QString myId;
        QDateTime now;
        bool selected = false;
        std::function<void()> onTap;
        std::function<void(QPoint global)> onSecondaryClick;
        int previewLines = 1;
        QString key;
    };
    RoomListRow(RoomWithMembers room, Options options, QWidget* parent = nullptr);
    const RoomWithMembers& room() const { return room_; }
    QString title() const;
    QString preview() const;
    QString timeLabel() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    RoomWithMembers room_;
    Options o_;
    bool hovered_ = false;
    RoomUnreadBadge* badge_ = nullptr;
};

// The row a room was opened from: its rectangle in window coordinates and the room's id.
struct RoomOpenSource {
    QRect windowRect;
    QString roomKey;
    bool operator==(const RoomOpenSource&) const = default;
};
class RoomOpenSourceNotifier : public Notifier<std::optional<RoomOpenSource>> {
public:
    static constexpr std::chrono::milliseconds kLife{500};
    explicit RoomOpenSourceNotifier(std::shared_ptr<Clock> clock);
    // Recorded when a row is tapped; cleared by itself 500 ms later.
    void set(const QRect& windowRect, const QString& roomKey);
    // Clears it early and drops the pending clearing.
    void clear();

private:
    std::shared_ptr<Clock> clock_;
    TimerHandle timer_;
};
extern const NotifierProvider<RoomOpenSourceNotifier> roomOpenSourceProvider;
// Records the row's window rectangle as the source of the room it opens.
void recordRoomOpenSource(Container& container, const QWidget* row, const QString& roomId);

}  // namespace kesto

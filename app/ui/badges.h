#pragma once

#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

#include "ui/palette.h"

class QPainter;

namespace kesto {

class MotionController;
class SourceTransformEffect;

// The badge pill with its text centred in tabular figures (delegates paint it without a widget).
void paintCountBadge(QPainter& p, const QRectF& pill, const QString& text, const QColor& fill, const QColor& ink,
                     const QFont& font);

// A pill with a count ("999+" above 999): height 20, at least 20 wide, 6 pixels each side,
// 12 / 700 tabular figures in `onBadge`. The red badge of the rail and headers by default.
class CountBadge : public QWidget {
    Q_OBJECT
public:
    explicit CountBadge(qint64 count = 0, QWidget* parent = nullptr);

    qint64 count() const { return count_; }
    QString text() const;
    void setCount(qint64 count);
    void setFill(QColor AppPalette::*fill);
    QColor AppPalette::*fill() const { return fill_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 count_;
    QColor AppPalette::*fill_ = &AppPalette::badge;
};

// The unread count of a room row ("room-unread-badge"): `unreadBadge`, or `unreadBadgeMuted` for a muted room.
class RoomUnreadBadge : public CountBadge {
    Q_OBJECT
public:
    explicit RoomUnreadBadge(qint64 count = 0, bool muted = false, QWidget* parent = nullptr);
    void setMuted(bool muted);
    bool isMuted() const { return muted_; }

private:
    bool muted_ = false;
};

// Scales its child about the centre, 1 → 1.25 → 1 over 150 ms, each time the key changes to a new
// non-empty value while pulsing is enabled and motion is not reduced (the first key never pulses).
class ArrivalPulse : public QWidget {
    Q_OBJECT
public:
    explicit ArrivalPulse(QWidget* child, QWidget* parent = nullptr);

    void setPulseEnabled(bool enabled) { enabled_ = enabled; }
    void setKey(std::optional<qint64> key);
    std::optional<qint64> key() const { return key_; }
    double scale() const;
    MotionController* animation() const { return animation_; }

private:
    void apply();
    std::optional<qint64> key_;
    bool keyed_ = false;  // the first key is taken as it is, without a pulse
    bool enabled_ = true;
    MotionController* animation_;
    SourceTransformEffect* effect_;
};

// A count that counts from the number shown to a new one, and fades out (still showing its last
// number) when the count goes away; a hidden label fades in showing its number directly.
class AnimatedCountLabel : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDuration{300};
    explicit AnimatedCountLabel(QWidget* parent = nullptr);

    void setCount(std::optional<qint64> count);
    std::optional<qint64> count() const { return count_; }
    void setColorRole(QColor AppPalette::*role);
    double shownNumber() const;
    double shownVisibility() const;
    QString shownText() const;
    MotionController* animation() const { return animation_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double progress() const;
    std::optional<qint64> count_;
    double from_ = 0, to_ = 0;
    double fromVisibility_ = 0, targetVisibility_ = 0;
    QColor AppPalette::*role_ = &AppPalette::textSecondary;
    MotionController* animation_;
};

// The unread badge of a room row that pulses when a message arrives for the room. A new arrival
// waits (at most 3 seconds) until the room's unread count shows it, then pulses once.
class PulsingUnreadBadge : public QWidget {
    Q_OBJECT
public:
    // Milliseconds since the epoch; the kit has no container to take the one clock from.
    using TimeFunction = std::function<qint64()>;
    explicit PulsingUnreadBadge(QWidget* parent = nullptr, TimeFunction now = {});

    // One rebuild with the room's arrival counter, unread count, muted flag and whether the
    // in-window arrival motion setting allows the pulse.
    void rebuild(std::optional<qint64> arrivalCounter, qint64 unreadCount, bool muted, bool pulseEnabled);

    std::optional<qint64> shownValue() const { return shown_; }
    std::optional<qint64> pendingValue() const { return pending_; }
    RoomUnreadBadge* badge() const { return badge_; }
    ArrivalPulse* pulse() const { return pulse_; }

private:
    TimeFunction now_;
    bool built_ = false;
    std::optional<qint64> seen_, shown_, pending_;
    qint64 pendingAt_ = 0;
    RoomUnreadBadge* badge_;
    ArrivalPulse* pulse_;
};

}  // namespace kesto

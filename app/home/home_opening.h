#pragma once

// The home page's opening: which one plays (long once a day, short after unlocking or
// restoring the window, none otherwise), the holder that records it, and its timing.

#include <QDateTime>
#include <QEasingCurve>
#include <QString>
#include <QWidget>
#include <optional>

#include "core/state_container.h"

namespace kesto {

class MotionController;
class Preferences;
struct AppLockState;

enum class HomeOpeningKind { long_, short_, none };
enum class HomeOpeningTrigger { entered, focused, shown, unlocked, restored };
QString homeOpeningKindText(HomeOpeningKind kind);
QString homeOpeningTriggerText(HomeOpeningTrigger trigger);

struct HomeOpening {
    int id = 0;  // unique in the process
    HomeOpeningKind kind = HomeOpeningKind::short_;
    HomeOpeningTrigger trigger = HomeOpeningTrigger::entered;
    bool started = false;
    bool replayFrame = false;  // the desktop frame plays its own entrance with a long one
    bool operator==(const HomeOpening&) const = default;
};

// The preference that holds the local date of the last long opening.
inline const QString kOpeningLongDayKey = QStringLiteral("openingLongDay");

// The local date of the instant, YYYY-MM-DD.
QString formatIsoDate(const QDateTime& time);
HomeOpeningKind decideHomeOpening(HomeOpeningTrigger trigger, const QDateTime& now, const std::optional<QString>& storedDay,
                                  bool isWeb);
// Locked, busy with the lock's record, or otherwise covered.
bool isAppLockCovering(const AppLockState& state);

class HomeOpeningNotifier : public Notifier<std::optional<HomeOpening>> {
public:
    HomeOpeningNotifier(Container& container, bool isWeb);
    std::optional<HomeOpening> request(HomeOpeningTrigger trigger, bool replayFrame);
    HomeOpeningKind peekKind() const;
    void markStarted(int id);
    void clearIf(int id);
    bool entered() const { return entered_; }
    std::optional<QString> readOpeningLongDay() const;

private:
    QDateTime now() const;
    Container* container_;
    bool web_;
    bool entered_ = false;
};
// Made again for each signed-in user.
extern const NotifierProvider<HomeOpeningNotifier> homeOpeningProvider;
// True while the app lock covers the screen or the main window is hidden or minimised.
extern const Provider<bool> homeOpeningBlockedProvider;

// ---- timing of the long opening -------------------------------------------------------------

inline constexpr int kLongOpeningMs = 900;
inline constexpr int kShortOpeningMs = 200;
inline constexpr int longOpeningDuration() { return kLongOpeningMs; }
inline constexpr int summaryCardStart(int position) { return 150 + 50 * position; }
QEasingCurve easeOutQuart();  // (0.165, 0.84, 0.44, 1)

// An item's value for the controller's value t during a long opening: t seen through
// [start, start + length] of the 900 ms with the curve.
double openingInterval(double t, int startMs, int lengthMs, const QEasingCurve& curve);

// Fades its child with a value and moves it down by rise x (1 - v) pixels. Painted through an
// effect only while the value is below 1.
class StaggeredEntrance : public QWidget {
    Q_OBJECT
public:
    StaggeredEntrance(QWidget* child, double rise, QWidget* parent = nullptr);
    void setValue(double v) { setValues(v, v); }
    // The fade and the rise apart (a card's content rises over the first 3/4 of its fade).
    void setValues(double opacity, double rise);
    double value() const { return value_; }
    QWidget* child() const { return child_; }

private:
    QWidget* child_;
    double rise_;
    double value_ = 1;
    double riseValue_ = 1;
    class Effect;
    Effect* effect_ = nullptr;
};

}  // namespace kesto

#pragma once

// The card "알림" of the chat settings: new-message notifications on this PC, the warning when the
// notification layer could not start, the arrival motion, the card sound (a synced preference)
// and do not disturb (the profile's two times on the server, one save at a time).

#include <QCoroTask>
#include <QString>
#include <optional>

#include "calendar/kst_time.h"
#include "core/state_container.h"
#include "settings/settings_frame.h"

namespace kesto {

class AppButton;
class ArrivalMotionChoice;
class SwitchRow;

// "HH:mm", each number padded to two digits.
QString formatTimeOfDay(int hour, int minute);
// The first two pieces at ":" as whole numbers (a piece that is not one reads 0).
ClockTime parseTimeOfDay(const QString& text);
// The times set when do not disturb is turned on.
inline constexpr char kDefaultDndStart[] = "22:00";
inline constexpr char kDefaultDndEnd[] = "08:00";

// On now, the preference written after.
void setNotificationsEnabled(Container& container, bool enabled);

class NotificationSettingsCard : public SettingsCard {
    Q_OBJECT
public:
    explicit NotificationSettingsCard(Container& container, QWidget* parent = nullptr);

    // Nothing while a save runs; neither time clears both. The answered profile goes into the
    // session; a refusal shows its message in the card.
    QCoro::Task<void> saveDoNotDisturb(std::optional<QString> start, std::optional<QString> end);
    // Opens the time picker on the field's time and saves the pair with the chosen one.
    QCoro::Task<void> pickDoNotDisturbTime(QString fieldText, bool isStart, QString otherText);

    bool busy() const { return busy_; }
    const std::optional<QString>& error() const { return error_; }
    SwitchRow* notifySwitch() const { return notify_; }
    SwitchRow* cardSoundSwitch() const { return cardSound_; }
    SwitchRow* dndSwitch() const { return dnd_; }
    AppButton* dndStartButton() const { return start_; }
    AppButton* dndEndButton() const { return end_; }
    QWidget* dndTimes() const { return times_; }
    SettingsNote* unavailableNote() const { return unavailable_; }
    SettingsNote* errorNote() const { return errorNote_; }

private:
    void refresh();

    Container& container_;
    LifeGuard life_;
    bool busy_ = false;
    std::optional<QString> error_;
    SwitchRow* notify_;
    SettingsNote* unavailable_;
    ArrivalMotionChoice* arrival_;
    SwitchRow* cardSound_;
    SwitchRow* dnd_;
    QWidget* times_;
    AppButton* start_;
    AppButton* end_;
    SettingsNote* errorNote_;
};

}  // namespace kesto

#pragma once

// What the desktop says about being disturbed, and the card's sound. The user notification state
// takes the values of Windows' SHQueryUserNotificationState (1 not present, 2 busy, 3 full-screen
// Direct3D, 4 presenting, 5 accepts notifications, 6 quiet time, 7 full-screen store app). On
// Linux it is 1 while the session's screen saver is on, 6 while the desktop's do-not-disturb is
// on ("show-banners" false), else 5, cached and followed by signal; there is no focus session
// or toast setting there. On Windows each question goes to the system at the call.

#include <QObject>
#include <QSet>
#include <QString>
#include <array>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <memory>
#include <optional>

#ifndef _WIN32
#include <QDBusConnection>
#endif

#include "core/bind.h"
#include "platform/notification_service.h"

namespace kesto {

class DesktopSettingsPortal;

class NotificationStateProbe {
public:
    virtual ~NotificationStateProbe() = default;
    // None when it could not be read.
    virtual std::optional<int> queryUserNotificationState() = 0;
    // None when unsupported or unreadable.
    virtual std::optional<bool> isFocusSessionActive() = 0;
    // 0 enabled, 1 off for the app, 2 off for the user, 3 off by policy, 4 off by manifest.
    virtual std::optional<int> toastNotifierSetting() = 0;
};

// The process's probe for this platform, made on first use.
std::shared_ptr<NotificationStateProbe> platformNotificationStateProbe();

// False while the state says away, busy, full screen, presenting or quiet time (then nothing
// else is asked), a focus session runs, or the toasts are off (1 to 3); unknown never forbids.
bool cardSoundAllowedNow(NotificationStateProbe& probe);
// True when the state is unknown, not present or presenting: the message then goes to a toast.
bool userNotPresentOrPresenting(NotificationStateProbe& probe);

// Which failures were logged already: the process keeps one, tests their own.
class FailureMarks {
public:
    // True the first time for a kind.
    bool first(const QString& kind) {
        if (marks_.contains(kind)) return false;
        marks_.insert(kind);
        return true;
    }
    static FailureMarks& process();

private:
    QSet<QString> marks_;
};
// "toast" or "focus": the first failure of the kind is logged, later ones are silent.
void logStateFailureOnce(const QString& kind, std::exception_ptr error, FailureMarks& marks = FailureMarks::process());
// The user notification state could not be read: logged once (the "user-state" mark).
void logUserStateFailureOnce(const QString& error, FailureMarks& marks = FailureMarks::process());

// A failed Windows call: what was called, ": HRESULT 0x" and the code in lower-case hex.
class WindowsCallError : public std::runtime_error {
public:
    WindowsCallError(const QString& message, std::uint32_t code) : std::runtime_error(message.toStdString()), code_(code) {}
    std::uint32_t code() const { return code_; }

private:
    std::uint32_t code_;
};
// Throws WindowsCallError when the result, read as signed, is negative.
void checkHResult(std::int32_t result, const QString& what);
// A GUID's 16 bytes from its text form (dashes dropped; the first three fields little-endian).
std::array<unsigned char, 16> parseGuidText(const QString& text);

#ifndef _WIN32
inline constexpr const char* kScreenSaverService = "org.freedesktop.ScreenSaver";
inline constexpr const char* kScreenSaverPath = "/org/freedesktop/ScreenSaver";
inline constexpr const char* kScreenSaverInterface = "org.freedesktop.ScreenSaver";

// The Linux form: the screen saver asked once and followed through ActiveChanged, the
// do-not-disturb switch through the one settings portal reader. Never a call per question.
class FreedesktopNotificationState : public QObject, public NotificationStateProbe {
    Q_OBJECT
public:
    FreedesktopNotificationState(const QDBusConnection& bus, DesktopSettingsPortal& portal);
    ~FreedesktopNotificationState() override;

    std::optional<int> queryUserNotificationState() override;
    std::optional<bool> isFocusSessionActive() override { return std::nullopt; }
    std::optional<int> toastNotifierSetting() override { return std::nullopt; }

    // True once the screen saver answered GetActive (or refused it).
    bool screenSaverRead() const { return screenSaverRead_; }

    // Told whenever the answer may have changed (the screen saver or the switch moved).
    Changes& changes() { return changes_; }

private slots:
    void onActiveChanged(bool active);

private:
    QDBusConnection bus_;
    DesktopSettingsPortal& portal_;
    bool screenSaverActive_ = false;
    bool screenSaverRead_ = false;
    Changes changes_;
};
#endif

// Plays the card sound through the platform when cardSoundAllowedNow lets it: libcanberra's
// event "message-new-instant" on Linux, "Notification.Default" through PlaySoundW on Windows.
// A failure of the sound itself is logged once.
std::shared_ptr<CardSoundPlayer> platformCardSoundPlayer(std::shared_ptr<NotificationStateProbe> probe);

}  // namespace kesto

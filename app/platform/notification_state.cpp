/*
 * Decides from a probe's state codes whether the card may sound and whether the user is away or
 * presenting, and supplies the Linux probe and player. That probe caches the screen saver's state
 * from one asynchronous question and the signals after it, then combines it with the portal's
 * banner switch when asked. The player consults the probe before each sound and queues the sound
 * on a libcanberra context it keeps. Failed state reads are logged once per kind, so repeated
 * questions do not flood the log.
 */
#include "platform/notification_state.h"

#ifndef _WIN32   // the Windows forms: notification_state_win.cpp
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QPointer>
#include <canberra.h>
#endif

#include "core/log.h"
#include "desktop/desktop_settings.h"
#include "platform/window_backdrop.h"

namespace kesto {

namespace {
// States 5 and 7 let the sound through, as does a number outside the listed ones.
bool blocksSound(int state) { return state == 1 || state == 2 || state == 3 || state == 4 || state == 6; }
}  // namespace

bool cardSoundAllowedNow(NotificationStateProbe& probe) {
    const std::optional<int> state = probe.queryUserNotificationState();
    if (state && blocksSound(*state)) return false;
    const std::optional<bool> focus = probe.isFocusSessionActive();
    const std::optional<int> setting = probe.toastNotifierSetting();
    // An empty optional does not equal true, so an unknown focus state passes. Of the toast
    // settings, 0 and 4 pass as well.
    if (focus == true) return false;
    if (setting && (*setting == 1 || *setting == 2 || *setting == 3)) return false;
    return true;
}

// Unknown counts as away here, the opposite of cardSoundAllowedNow. States 2, 3 and 6 silence the
// sound but give false here.
bool userNotPresentOrPresenting(NotificationStateProbe& probe) {
    const std::optional<int> state = probe.queryUserNotificationState();
    return !state || *state == 1 || *state == 4;
}

void checkHResult(std::int32_t result, const QString& what) {
    // Failure is the sign bit: 0x80070005 reads as -2147024891 and throws, while a success code
    // such as 1 passes. The cast back to unsigned keeps the same bits for the exception.
    if (result >= 0) return;
    throw WindowsCallError(what + QStringLiteral(": ") + hresultText(result), std::uint32_t(result));
}

std::array<unsigned char, 16> parseGuidText(const QString& text) {
    // For each output byte, the index of its pair of digits in the text.
    // "00112233-4455-6677-8899-aabbccddeeff" gives 33 22 11 00, 55 44, 77 66, then 88 to ff in
    // written order.
    static constexpr int kPair[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    const QString digits = QString(text).remove(QLatin1Char('-'));
    // Only dashes were removed, so text in braces has 34 characters and is refused here.
    if (digits.size() != 32) throw std::invalid_argument("GUID text without 32 hex digits");
    std::array<unsigned char, 16> out{};
    for (int i = 0; i < 16; ++i) {
        bool ok = false;
        out[std::size_t(i)] = static_cast<unsigned char>(digits.mid(kPair[i] * 2, 2).toUInt(&ok, 16));
        if (!ok) throw std::invalid_argument("GUID text with a character that is no hex digit");
    }
    return out;
}

FailureMarks& FailureMarks::process() {
    static FailureMarks marks;
    return marks;
}

void logStateFailureOnce(const QString& kind, std::exception_ptr error, FailureMarks& marks) {
    // Asking also sets the mark, so the question must come right before the logging. Kinds are
    // separate: a logged "toast" failure does not silence "focus".
    if (!marks.first(kind)) return;
    logError(QStringLiteral("Windows 알림 끔 · 집중 상태(") + kind + QStringLiteral(")를 읽지 못했습니다 — 카드 소리는 그대로 냅니다"),
             error);
}

void logUserStateFailureOnce(const QString& error, FailureMarks& marks) {
    if (!marks.first(QStringLiteral("user-state"))) return;
    logError(QStringLiteral("Windows 알림 상태(SHQueryUserNotificationState)를 읽지 못했습니다"), error);
}

#ifndef _WIN32

FreedesktopNotificationState::FreedesktopNotificationState(const QDBusConnection& bus, DesktopSettingsPortal& portal)
    : bus_(bus), portal_(portal) {
    // Connected before the bus check below, so the banner switch is followed even without a
    // session bus.
    connect(&portal_, &DesktopSettingsPortal::settingChanged, this, [this](const QString& ns, const QString& key) {
        if (ns == QLatin1String(kGnomeNotificationsNamespace) && key == QLatin1String(kShowBannersKey)) changes_.notify();
    });
    if (!bus_.isConnected()) return;
    // Subscribed before the first read, so no change between the two is lost; only the screen
    // saver's owner is heard.
    bus_.connect(QString::fromLatin1(kScreenSaverService), QString::fromLatin1(kScreenSaverPath),
                 QString::fromLatin1(kScreenSaverInterface), QStringLiteral("ActiveChanged"), this, SLOT(onActiveChanged(bool)));
    const QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kScreenSaverService), QString::fromLatin1(kScreenSaverPath),
                                                             QString::fromLatin1(kScreenSaverInterface), QStringLiteral("GetActive"));
    // The constructor does not wait for the answer; until it comes, the screen saver counts as
    // off. The watcher is a child of this object and goes with it, so the callback cannot run on a
    // destroyed probe.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        // Deleted later because the watcher is still emitting its signal.
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        // No screen saver on the bus: it is never on.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() && !screenSaverRead_) {
            screenSaverActive_ = reply.arguments().constFirst().toBool();
            // The flag started as false, so only an answer of true changes what listeners were
            // told.
            if (screenSaverActive_) changes_.notify();
        }
        // Set after an error reply too: it means the question is settled, not that it succeeded.
        screenSaverRead_ = true;
    });
}

FreedesktopNotificationState::~FreedesktopNotificationState() {
    if (bus_.isConnected())
        bus_.disconnect(QString::fromLatin1(kScreenSaverService), QString::fromLatin1(kScreenSaverPath),
                        QString::fromLatin1(kScreenSaverInterface), QStringLiteral("ActiveChanged"), this,
                        SLOT(onActiveChanged(bool)));
}

void FreedesktopNotificationState::onActiveChanged(bool active) {
    // A signal is newer than a GetActive answer still on its way.
    screenSaverRead_ = true;
    // A repeated signal with the same value tells listeners nothing. The new value is stored
    // before they are told, so one that asks at once gets it.
    if (active == screenSaverActive_) return;
    screenSaverActive_ = active;
    changes_.notify();
}

std::optional<int> FreedesktopNotificationState::queryUserNotificationState() {
    if (!bus_.isConnected()) {
        logUserStateFailureOnce(QStringLiteral("세션 버스에 닿지 못했습니다"));
        return std::nullopt;
    }
    // Comes before the banner switch: with both on the answer is 1, which
    // userNotPresentOrPresenting accepts, whereas 6 would not be.
    if (screenSaverActive_) return 1;
    // Desktops without the key accept notifications.
    if (portal_.showBanners() == false) return 6;
    return 5;
}

std::shared_ptr<NotificationStateProbe> platformNotificationStateProbe() {
    // The pointer is never deleted, so the probe lives until the process ends and its destructor
    // does not run among the static ones, when the bus connection may be gone.
    static auto* probe = new std::shared_ptr<NotificationStateProbe>(
        std::make_shared<FreedesktopNotificationState>(QDBusConnection::sessionBus(), DesktopSettingsPortal::instance()));
    return *probe;
}

namespace {

class CanberraCardSound : public CardSoundPlayer {
public:
    explicit CanberraCardSound(std::shared_ptr<NotificationStateProbe> probe) : probe_(std::move(probe)) {}
    ~CanberraCardSound() override {
        // Stays null when no sound was ever allowed, as the context is made on the first permitted
        // play.
        if (context_) ca_context_destroy(context_);
    }
    void play() override {
        // Asked again for every sound, so a change of state counts from the next card on. Without
        // a probe nothing holds the sound back.
        if (probe_ && !cardSoundAllowedNow(*probe_)) return;
        int rc = CA_SUCCESS;
        if (!context_) {
            rc = ca_context_create(&context_);
            // The properties are set once, with the new context, and later plays reuse it. If
            // setting them fails, this sound is skipped, but the next play finds the context and
            // goes ahead.
            if (rc == CA_SUCCESS)
                rc = ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, kToastAppName, CA_PROP_APPLICATION_ID,
                                             "kesto_v2", nullptr);
        }
        // The sound plays on libcanberra's own thread; this call only queues it.
        if (rc == CA_SUCCESS)
            rc = ca_context_play(context_, 0, CA_PROP_EVENT_ID, "message-new-instant", CA_PROP_EVENT_DESCRIPTION, "새 메시지",
                                 nullptr);
        // The flag belongs to this player and not to FailureMarks. Later plays are still attempted
        // after a failure, only without another log line.
        if (rc != CA_SUCCESS && !failureLogged_) {
            failureLogged_ = true;
            logError(QStringLiteral("카드 소리를 내지 못했습니다"), QString::fromUtf8(ca_strerror(rc)));
        }
    }

private:
    std::shared_ptr<NotificationStateProbe> probe_;
    ca_context* context_ = nullptr;
    bool failureLogged_ = false;
};

}  // namespace

std::shared_ptr<CardSoundPlayer> platformCardSoundPlayer(std::shared_ptr<NotificationStateProbe> probe) {
    return std::make_shared<CanberraCardSound>(std::move(probe));
}

#endif

}  // namespace kesto

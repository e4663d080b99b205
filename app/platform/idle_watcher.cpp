#include "platform/idle_watcher.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#endif

namespace kesto {

#ifndef _WIN32
namespace {

constexpr int kBusTimeoutMs = 200;  // the poll runs on the event loop: never wait long

std::optional<std::chrono::milliseconds> mutterIdleTime() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return std::nullopt;
    static const QString service = QStringLiteral("org.gnome.Mutter.IdleMonitor");
    if (!bus.interface()->isServiceRegistered(service).value()) return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
                                                       QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                                                       QStringLiteral("GetIdletime"));
    const QDBusReply<quint64> reply = bus.call(call, QDBus::Block, kBusTimeoutMs);
    if (!reply.isValid()) return std::nullopt;
    return std::chrono::milliseconds(std::min<quint64>(reply.value(), quint64(INT64_MAX)));
}

}  // namespace
#endif

std::chrono::milliseconds idleTicksBetween(std::uint32_t lastInputTick, std::uint32_t nowTick) {
    return std::chrono::milliseconds(std::uint32_t(nowTick - lastInputTick));
}

#ifdef _WIN32
X11IdleTime::X11IdleTime(const QByteArray&) {}
X11IdleTime::~X11IdleTime() = default;
std::chrono::milliseconds X11IdleTime::read() const { return std::chrono::milliseconds(0); }
std::chrono::milliseconds readSystemIdleTime() {
    // The session's last input and the tick count are both 32-bit milliseconds: the distance
    // between them survives the wrap every 49.7 days. A failed read counts as active.
    LASTINPUTINFO last{};
    last.cbSize = sizeof last;
    if (!GetLastInputInfo(&last)) return std::chrono::milliseconds(0);
    return idleTicksBetween(std::uint32_t(last.dwTime), std::uint32_t(GetTickCount()));
}
#else
X11IdleTime::X11IdleTime(const QByteArray& display) {
    Display* d = XOpenDisplay(display.isEmpty() ? nullptr : display.constData());
    if (!d) return;
    display_ = d;
    int event = 0;
    int error = 0;
    hasExtension_ = XScreenSaverQueryExtension(d, &event, &error) != 0;
}

X11IdleTime::~X11IdleTime() {
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

std::chrono::milliseconds X11IdleTime::read() const {
    if (!available()) return std::chrono::milliseconds(0);
    Display* d = static_cast<Display*>(display_);
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info) return std::chrono::milliseconds(0);
    std::chrono::milliseconds idle(0);
    if (XScreenSaverQueryInfo(d, DefaultRootWindow(d), info)) idle = std::chrono::milliseconds(info->idle);
    XFree(info);
    return idle;
}

std::chrono::milliseconds readSystemIdleTime() {
    // One connection for the whole run; opened on first use.
    static X11IdleTime x11;
    if (x11.available()) return x11.read();
    if (const auto mutter = mutterIdleTime()) return *mutter;
    return std::chrono::milliseconds(0);
}
#endif

IdleWatcher::IdleWatcher(IdleTimeReader reader, std::shared_ptr<Clock> clock, std::chrono::milliseconds threshold,
                         std::chrono::milliseconds period)
    : reader_(std::move(reader)), threshold_(threshold) {
    if (!clock) clock = systemClock();
    timer_ = clock->startRepeating(period, [this] { poll(); });
}

IdleWatcher::~IdleWatcher() { stop(); }

void IdleWatcher::poll() {
    if (stopped_) return;
    std::chrono::milliseconds idleTime{0};
    try {
        idleTime = reader_();
    } catch (...) {
        return;
    }
    const bool now = idleTime >= threshold_;
    if (now == idle_) return;
    idle_ = now;
    emit idleChanged(now);
}

void IdleWatcher::stop() {
    stopped_ = true;
    timer_.reset();
}

const Provider<IdleTimeReader> idleTimeReaderProvider{"idleTimeReaderProvider",
                                                      [](Ref&) { return IdleTimeReader(&readSystemIdleTime); }};

const NotifierProvider<UserPresentNotifier> userActiveProvider{"userActiveProvider",
                                                                [](Ref&) { return std::make_shared<UserPresentNotifier>(); }};

}  // namespace kesto

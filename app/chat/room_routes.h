#pragma once

// How a room gets on screen: the page behind "/chats/<id>" that finds the room's kind and
// redirects to its own route, the location a left room returns to, whether the main window's
// chat has the focus, and the docking of pop-out rooms when the main window becomes wide.

#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/async.h"
#include "core/clock.h"

namespace kesto {

class ChatSession;
class Container;

// "/talk" for chat locations and for "/mail", "/calendar" and "/org" themselves; else the
// section's own path.
QString sectionRootLocation(const QString& locationPath);

// The main window is focused and no pop-out chat window is.
bool isMainWindowChatActive(Container& container);

class RoomOpeningPage : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kDefaultLimit{10};
    using Navigate = std::function<void(const QString& location)>;
    // `navigate` replaces the current location (the page's router by default).
    RoomOpeningPage(Container& container, QString roomId, QString homeLocation,
                    std::chrono::milliseconds limit = kDefaultLimit, Navigate navigate = {}, QWidget* parent = nullptr);
    ~RoomOpeningPage() override;

    const QString& roomId() const { return roomId_; }
    bool redirected() const { return redirected_; }
    void redirectOnce(const QString& location);
    void onTimeout();
    QWidget* backButton() const { return back_; }

private:
    void build();
    QCoro::Task<void> checkOnServer(std::shared_ptr<ChatSession> session);

    Container& container_;
    QString roomId_;
    QString home_;
    Navigate navigate_;
    TimerHandle timer_;
    bool redirected_ = false;
    std::weak_ptr<ChatSession> checkedSession_;
    bool checked_ = false;
    bool redirectQueued_ = false;
    TaskScope scope_;
    QWidget* back_;
};

// The choice of the room shown in the main window when pop-out rooms dock into it: the
// focused pop-out room unless a draft, else the remembered one when still open, else the last.
std::optional<QString> dockedRoomChoice(const std::vector<QString>& openKeys, const std::optional<QString>& focused,
                                        const std::optional<QString>& remembered);

// Watches the main window's width: only a crossing from below 600 to 600 or more (never the
// first observation) closes the pop-out rooms and shows the chosen one in the main window.
class DockPopOutRooms {
public:
    using Dock = std::function<void()>;
    explicit DockPopOutRooms(Dock dock) : dock_(std::move(dock)) {}
    void observe(double width);

private:
    Dock dock_;
    std::optional<bool> wide_;
};

}  // namespace kesto

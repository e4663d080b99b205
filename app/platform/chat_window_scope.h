#pragma once

// The marker and root around the content of a pop-out chat window: it carries that window's
// state, which the room view asks (is the window already closed, is it the foreground window),
// and the window's handler of dropped files.

#include <QStringList>
#include <QWidget>
#include <functional>

namespace kesto {

class ChatWindow;

class ChatWindowScope : public QWidget {
    Q_OBJECT
public:
    using DropHandler = std::function<void(const QStringList& paths)>;
    ChatWindowScope(QString roomKey, QWidget* content, QWidget* parent = nullptr);
    ~ChatWindowScope() override;

    // The nearest scope above the widget; null outside pop-out windows.
    static ChatWindowScope* of(const QWidget* widget);

    const QString& roomKey() const { return roomKey_; }
    // The pop-out window the scope sits in; none before it is placed in one.
    ChatWindow* chatWindow() const;
    bool windowClosed() const;
    void markClosed() { closed_ = true; }
    bool isForegroundWindow() const;

    void setDropHandler(DropHandler handler) { drop_ = std::move(handler); }
    void clearDropHandler() { drop_ = {}; }
    bool hasDropHandler() const { return bool(drop_); }
    // The window's drop target hands the paths here.
    void dropPaths(const QStringList& paths);

private:
    QString roomKey_;
    bool closed_ = false;
    DropHandler drop_;
};

}  // namespace kesto

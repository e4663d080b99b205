#pragma once

// A pop-out chat window: a real top-level window of its own, 420 by 680 and at least 360 by 480.
// Its close button only asks (the registry closes it); it keeps its own backdrop and title-bar
// brightness, and hands files dropped on it to its drop handler. On Windows the drop and the
// colour changes come through a message hook on the native window (ChatWindowNativeApi); here
// through Qt's drag and drop and change events.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/window_backdrop.h"
#include "ui/theme.h"

namespace kesto {

class TitleBarWriter;

inline constexpr QSize kChatWindowSize{420, 680};
inline constexpr QSize kChatWindowMinimumSize{360, 480};
inline constexpr std::uintptr_t kChatWindowSubclassId = 0xB215A;

// What the native message hook passes up, inside the window's message dispatch.
enum class ChatWindowMessage { filesDropped, colorizationChanged, nativeDestroyed };
using ChatWindowHook = std::function<void(ChatWindowMessage message, const QStringList& paths)>;
// The native callback the hook runs through; it stays valid until released.
struct ChatWindowCallback;

// The Windows calls of a pop-out window (comctl32's subclassing, shell32's file drop, user32).
class ChatWindowNativeApi {
public:
    virtual ~ChatWindowNativeApi() = default;
    // Hooks the window's messages under kChatWindowSubclassId; null when the window refused it.
    virtual ChatWindowCallback* subclass(NativeWindowHandle window, ChatWindowHook hook) = 0;
    virtual void acceptFiles(NativeWindowHandle window) = 0;
    // False (or a throw) when the hook could not be taken off.
    virtual bool removeSubclass(NativeWindowHandle window, ChatWindowCallback* callback) = 0;
    virtual void releaseCallback(ChatWindowCallback* callback) = 0;
    virtual bool isWindow(NativeWindowHandle window) = 0;
    // Restores a minimised window and activates it; never forces it to the foreground.
    virtual void restore(NativeWindowHandle window) = 0;
};
// This system's: none here (Qt's drag and drop serves), the Windows calls on Windows.
ChatWindowNativeApi* systemChatWindowApi();

class ChatWindow : public QWidget {
    Q_OBJECT
public:
    using DropHandler = std::function<void(const QStringList& paths)>;

    // A failure to make the window reaches the caller; the backdrop and file drop are set up right
    // away, each failure logged. (The desktop's opener holds the several-windows switch around it.)
    static ChatWindow* create(const QString& title, std::function<void()> onCloseRequested,
                              TitleBarWriter* titleBar = nullptr, ChatWindowNativeApi* api = systemChatWindowApi());
    ChatWindow(const QString& title, std::function<void()> onCloseRequested, TitleBarWriter* titleBar = nullptr,
               ChatWindowNativeApi* api = systemChatWindowApi());
    ~ChatWindow() override;

    bool closing() const { return closing_; }
    WindowBackdropKind backdrop() const { return backdrop_; }
    // The wanted backdrop on the native window; a failure is logged and the gradient used.
    void applyBackdrop();
    // Once, at creation: the message hook on Windows, Qt's drop events here.
    void enableFileDrop();
    // Unless closing.
    void setTitle(const QString& title);
    // Remembered and written to the frame; again without a redraw when the system's colours change.
    void setTitleBarBrightness(Brightness brightness);
    std::optional<Brightness> titleBarBrightness() const { return brightness_; }
    // Local files dropped on the window go here, in a queued call, with the whole list in drop order.
    void setDropHandler(DropHandler handler) { drop_ = std::move(handler); }
    bool hasDropHandler() const { return bool(drop_); }
    // Told whenever the window's activation or state changes (not while closing).
    void setStateListener(std::function<void()> listener) { stateListener_ = std::move(listener); }
    // The window in front of all others.
    bool isForeground() const;
    // A minimised window restored, then activated.
    void bringBack();
    // Takes the message hook off; its callback is released after the frame, or kept for good
    // when a live window refused the removal.
    void removeSubclass(bool fromNcDestroy = false);
    bool subclassed() const { return callback_ != nullptr; }
    // Once: closing, the hook off, the native window destroyed after the current frame.
    void tearDown();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void writeBrightness(bool redraw);
    void deliverDrop(const QStringList& paths);
    void onNativeMessage(ChatWindowMessage message, const QStringList& paths);

    std::function<void()> onCloseRequested_;
    TitleBarWriter* titleBar_;
    ChatWindowNativeApi* api_;
    bool closing_ = false;
    std::optional<Brightness> brightness_;
    DropHandler drop_;
    NativeWindowHandle subclassed_ = 0;
    ChatWindowCallback* callback_ = nullptr;
    WindowBackdropKind backdrop_ = WindowBackdropKind::gradient;
    std::function<void()> stateListener_;
};

}  // namespace kesto

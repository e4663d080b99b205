#include "platform/chat_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

#include "core/errors.h"
#include "core/log.h"
#include "file_drop/dropped_files.h"
#include "platform/main_window_controller.h"

namespace kesto {

namespace {
// After the frame that may still draw the window, on the application's loop.
void afterFrame(std::function<void()> fn) { QTimer::singleShot(0, QCoreApplication::instance(), std::move(fn)); }
}  // namespace

ChatWindow* ChatWindow::create(const QString& title, std::function<void()> onCloseRequested, TitleBarWriter* titleBar,
                               ChatWindowNativeApi* api) {
    auto* w = new ChatWindow(title, std::move(onCloseRequested), titleBar, api);
    w->applyBackdrop();
    w->enableFileDrop();
    return w;
}

ChatWindow::ChatWindow(const QString& title, std::function<void()> onCloseRequested, TitleBarWriter* titleBar,
                       ChatWindowNativeApi* api)
    : QWidget(nullptr, Qt::Window), onCloseRequested_(std::move(onCloseRequested)),
      titleBar_(titleBar ? titleBar : &systemTitleBarWriter()), api_(api) {
    setMinimumSize(kChatWindowMinimumSize);
    resize(kChatWindowSize);
    setWindowTitle(title);
}

ChatWindow::~ChatWindow() {
    closing_ = true;
    removeSubclass();
}

void ChatWindow::applyBackdrop() {
    try {
        backdrop_ = applyWindowBackdrop(NativeWindowHandle(winId()), wantedWindowBackdrop());
    } catch (...) {
        logDebugLine(QStringLiteral("대화창 바탕을 칠하지 못했습니다: "), describeException(std::current_exception()));
        backdrop_ = WindowBackdropKind::gradient;
    }
}

void ChatWindow::enableFileDrop() {
    if (!api_) {
        setAcceptDrops(true);
        return;
    }
    try {
        const NativeWindowHandle handle = NativeWindowHandle(winId());
        QPointer<ChatWindow> self = this;
        ChatWindowCallback* callback = api_->subclass(handle, [self](ChatWindowMessage message, const QStringList& paths) {
            if (self) self->onNativeMessage(message, paths);
        });
        if (!callback) return;  // refused: no file drop, the window otherwise normal
        api_->acceptFiles(handle);
        subclassed_ = handle;
        callback_ = callback;
    } catch (...) {
        logDebugLine(QStringLiteral("대화창에 끌어다 놓기를 켜지 못했습니다: "), describeException(std::current_exception()));
    }
}

void ChatWindow::onNativeMessage(ChatWindowMessage message, const QStringList& paths) {
    switch (message) {
    case ChatWindowMessage::filesDropped: deliverDrop(paths); break;
    case ChatWindowMessage::colorizationChanged: writeBrightness(false); break;
    case ChatWindowMessage::nativeDestroyed: removeSubclass(true); break;
    }
}

void ChatWindow::removeSubclass(bool fromNcDestroy) {
    const NativeWindowHandle handle = std::exchange(subclassed_, 0);
    ChatWindowCallback* callback = std::exchange(callback_, nullptr);
    if (!handle || !callback || !api_) return;
    bool removed = false;
    try {
        removed = api_->removeSubclass(handle, callback);
    } catch (...) {
        removed = false;
    }
    ChatWindowNativeApi* api = api_;
    if (!removed && !fromNcDestroy && api->isWindow(handle)) {
        // The live window still calls it: releasing it would leave the window a dangling callback.
        logDebugLine(QStringLiteral("대화창 하위 클래스를 풀지 못해 콜백을 남겨 둡니다"), QString());
        return;
    }
    afterFrame([api, callback] { api->releaseCallback(callback); });
}

void ChatWindow::tearDown() {
    if (closing_) return;
    closing_ = true;
    removeSubclass();
    hide();
    deleteLater();
}

void ChatWindow::setTitle(const QString& title) {
    if (!closing_) setWindowTitle(title);
}

void ChatWindow::setTitleBarBrightness(Brightness brightness) {
    if (closing_) return;
    brightness_ = brightness;
    writeBrightness(true);
}

void ChatWindow::writeBrightness(bool redraw) {
    if (!brightness_ || closing_) return;
    // Pop-out windows get the frame's look only, never the main window's property.
    if (!titleBar_->setDarkTitleBar(NativeWindowHandle(winId()), *brightness_, redraw))
        logDebugLine(QStringLiteral("대화창 제목줄 밝기를 바꾸지 못했습니다: "), QStringLiteral("the window system refused it"));
}

bool ChatWindow::isForeground() const { return isActiveWindow(); }

void ChatWindow::bringBack() {
    if (api_) {
        api_->restore(NativeWindowHandle(winId()));
        return;
    }
    if (isMinimized()) showNormal();
    else show();
    raise();
    activateWindow();
}

void ChatWindow::deliverDrop(const QStringList& paths) {
    if (!drop_ || paths.isEmpty()) return;
    QPointer<ChatWindow> self = this;
    QTimer::singleShot(0, this, [self, paths] {
        if (self && self->drop_ && !self->closing_) self->drop_(paths);
    });
}

void ChatWindow::closeEvent(QCloseEvent* event) {
    // The close button asks; the registry decides and closes.
    event->ignore();
    if (!closing_ && onCloseRequested_) onCloseRequested_();
}

void ChatWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (drop_ && event->mimeData()->hasUrls() && !plugins::localPathsOf(event->mimeData()->urls()).isEmpty())
        event->acceptProposedAction();
}

void ChatWindow::dropEvent(QDropEvent* event) {
    const QStringList paths = event->mimeData()->hasUrls() ? plugins::localPathsOf(event->mimeData()->urls()) : QStringList();
    if (!drop_ || paths.isEmpty()) return;
    event->acceptProposedAction();
    deliverDrop(paths);
}

void ChatWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (closing_) return;
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange) writeBrightness(false);
    if ((event->type() == QEvent::ActivationChange || event->type() == QEvent::WindowStateChange) && stateListener_)
        stateListener_();
}

#ifndef _WIN32
ChatWindowNativeApi* systemChatWindowApi() { return nullptr; }
#endif

}  // namespace kesto

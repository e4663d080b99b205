#include "platform/chat_window.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "core/errors.h"
#include "core/log.h"
#include "platform/main_window_controller.h"

namespace kesto {

QStringList localDroppedFiles(const QList<QUrl>& urls) {
    QStringList paths;
    for (const QUrl& url : urls)
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) paths << url.toLocalFile();
    return paths;
}

ChatWindow::ChatWindow(QString key, QString title, std::function<void()> onCloseRequested, TitleBarWriter* titleBar)
    : QWidget(nullptr, Qt::Window), key_(std::move(key)), onCloseRequested_(std::move(onCloseRequested)),
      titleBar_(titleBar ? titleBar : &systemTitleBarWriter()) {
    setProperty("windowKey", key_);
    setMinimumSize(kChatWindowMinimumSize);
    resize(kChatWindowSize);
    setWindowTitle(title);
    setAcceptDrops(true);
}

void ChatWindow::applyBackdrop() {
    try {
        backdrop_ = applyWindowBackdrop(NativeWindowHandle(winId()), wantedWindowBackdrop());
    } catch (...) {
        logDebugLine(QStringLiteral("대화창 바탕을 칠하지 못했습니다: "), describeException(std::current_exception()));
        backdrop_ = WindowBackdropKind::gradient;
    }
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

void ChatWindow::closeAfterFrame() {
    if (closing_) return;
    closing_ = true;
    hide();
    deleteLater();  // after the current frame, once
}

void ChatWindow::closeEvent(QCloseEvent* event) {
    // The close button asks; the registry decides and closes.
    event->ignore();
    if (!closing_ && onCloseRequested_) onCloseRequested_();
}

void ChatWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (drop_ && event->mimeData()->hasUrls() && !localDroppedFiles(event->mimeData()->urls()).isEmpty())
        event->acceptProposedAction();
}

void ChatWindow::dropEvent(QDropEvent* event) {
    const QStringList paths = event->mimeData()->hasUrls() ? localDroppedFiles(event->mimeData()->urls()) : QStringList();
    if (!drop_ || paths.isEmpty()) return;
    event->acceptProposedAction();
    QPointer<ChatWindow> self = this;
    QTimer::singleShot(0, this, [self, paths] {
        if (self && self->drop_ && !self->closing_) self->drop_(paths);
    });
}

void ChatWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange) writeBrightness(false);
    if (event->type() == QEvent::ActivationChange && !closing_ && activation_) activation_(isActiveWindow());
}

}  // namespace kesto

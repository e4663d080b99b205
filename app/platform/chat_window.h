#pragma once

// A pop-out chat window: a real top-level window of its own, 420 by 680 and at least 360 by 480.
// Its close button only asks (the registry closes it); it keeps its own backdrop and title-bar
// brightness, and hands files dropped on it to its drop handler.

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

class ChatWindow : public QWidget {
    Q_OBJECT
public:
    using DropHandler = std::function<void(const QStringList& paths)>;

    // The window's key (a room id or "draft:N") rides on its "windowKey" property.
    ChatWindow(QString key, QString title, std::function<void()> onCloseRequested, TitleBarWriter* titleBar = nullptr);

    const QString& key() const { return key_; }
    bool closing() const { return closing_; }
    WindowBackdropKind backdrop() const { return backdrop_; }
    // Right after creation: the wanted backdrop on the native window; a failure is logged and the
    // gradient used.
    void applyBackdrop();
    // Unless closing.
    void setTitle(const QString& title);
    // Remembered and written to the frame; again without a redraw when the palette or theme changes.
    void setTitleBarBrightness(Brightness brightness);
    std::optional<Brightness> titleBarBrightness() const { return brightness_; }
    // Local files dropped on the window go here, in a queued call, with the whole list in drop order.
    void setDropHandler(DropHandler handler) { drop_ = std::move(handler); }
    // Told when the window comes to the front or leaves it (not while closing).
    void setActivationHandler(std::function<void(bool active)> handler) { activation_ = std::move(handler); }
    // Closing: no more titles or brightness, and the window goes after the current frame.
    void closeAfterFrame();
    // Nothing to take off on this desktop (the Windows form removes its message hook).
    void removeSubclass() {}

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void writeBrightness(bool redraw);

    QString key_;
    std::function<void()> onCloseRequested_;
    TitleBarWriter* titleBar_;
    bool closing_ = false;
    WindowBackdropKind backdrop_ = WindowBackdropKind::gradient;
    std::optional<Brightness> brightness_;
    DropHandler drop_;
    std::function<void(bool)> activation_;
};

// The local files among dropped URLs, in their order; empty when there are none.
QStringList localDroppedFiles(const QList<QUrl>& urls);

}  // namespace kesto

#pragma once

// The panel that announces an arrived message over the main window: the sender's avatar, name
// and preview text on one tappable body that opens the room, and a close button.

#include <QAbstractButton>
#include <QWidget>
#include <functional>

#include "chat/frame_services.h"

namespace kesto {

class AppIconButton;
class PersonAvatar;
class TextBlock;

class ArrivalCard : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void()>;
    static constexpr int kAvatar = 36;
    // The container gives the sender's photo; without one the avatar shows initials.
    ArrivalCard(Container* container, const ArrivalPreviewItem& item, Action open, Action close, QWidget* parent = nullptr);
    void setItem(const ArrivalPreviewItem& item);
    QAbstractButton* body() const { return body_; }
    AppIconButton* closeButton() const { return close_; }
    PersonAvatar* avatar() const { return avatar_; }
    // What a screen reader says of the body: "<sender>님의 새 메시지: <text>, 눌러서 대화 열기".
    static QString accessibleLabel(const ArrivalPreviewItem& item);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QAbstractButton* body_;
    PersonAvatar* avatar_;
    TextBlock* sender_;
    TextBlock* text_;
    AppIconButton* close_;
};

}  // namespace kesto

#pragma once

// The card that announces an arrived message over the main window: the sender, the preview text
// and a close button. Activating the card (a click, Enter or Space) opens the room.

#include <QWidget>
#include <functional>

#include "chat/frame_services.h"

namespace kesto {

class AppIconButton;
class TextBlock;

class ArrivalCard : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void()>;
    ArrivalCard(const ArrivalPreviewItem& item, Action open, Action close, QWidget* parent = nullptr);
    void setItem(const ArrivalPreviewItem& item);
    AppIconButton* closeButton() const { return close_; }
    // What a screen reader says: "<sender>님의 새 메시지: <text>, 눌러서 대화 열기".
    static QString accessibleLabel(const ArrivalPreviewItem& item);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Action open_;
    Action closeAction_;
    TextBlock* sender_;
    TextBlock* text_;
    AppIconButton* close_;
};

}  // namespace kesto

#pragma once

// The chat text size choice: the control (a preview of two messages at the chosen size, the
// slider over the five sizes, the size's label and "보통으로"), which the settings' card holds
// too, and the bottom sheet of the room's information page around it.

#include <QCoroTask>
#include <QSlider>
#include <QWidget>

#include "core/state_container.h"

namespace kesto {

class AppButton;
class TextBlock;

// The slider's face: a track with a stop per size and the knob at the value.
class TextSizeSlider : public QSlider {
    Q_OBJECT
public:
    explicit TextSizeSlider(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {200, 32}; }
    QSize minimumSizeHint() const override { return {80, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class ChatTextSizeControl : public QWidget {
    Q_OBJECT
public:
    explicit ChatTextSizeControl(Container& container, QWidget* parent = nullptr);
    QSlider* slider() const { return slider_; }
    TextBlock* label() const { return label_; }
    AppButton* resetButton() const { return reset_; }
    QWidget* preview() const { return preview_; }

private:
    QWidget* preview_;
    TextSizeSlider* slider_;
    TextBlock* label_;
    AppButton* reset_;
};

// The sheet's content: the title "대화 글자 크기" ("chat-text-size-sheet") over the control.
class ChatTextSizeSheet : public QWidget {
    Q_OBJECT
public:
    explicit ChatTextSizeSheet(Container& container, QWidget* parent = nullptr);
    ChatTextSizeControl* control() const { return control_; }

private:
    ChatTextSizeControl* control_;
};

// The modal bottom sheet in the sheet colour, as high as its content.
QCoro::Task<void> showChatTextSizeSheet(QWidget* context, Container& container);

}  // namespace kesto

#pragma once

// The screen of a conversation not made yet ("/talk/new" and draft pop-out windows): an empty
// room whose one action is choosing people; one person opens the direct room, several make a
// group room, and the room is handed to whoever showed the screen.

#include <QCoroTask>
#include <QWidget>
#include <functional>

#include "chat/frame_services.h"
#include "core/person.h"

class QStackedLayout;

namespace kesto {

class AppButton;
class Composer;
class Container;
class HeaderIconButton;

class NewChatScreen : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<void(const RoomRef& room)> onCreated;
        std::function<void()> onBack;  // shows the back button
        bool backAtPhoneWidthOnly = false;
        // Stands in for the people picker (tests); none: the picker.
        std::function<QCoro::Task<std::optional<std::vector<Person>>>(QWidget* context)> choosePeople;
    };
    NewChatScreen(Container& container, Options options, QWidget* parent = nullptr);

    bool busy() const { return busy_; }
    QCoro::Task<void> inviteAndCreate();
    QWidget* composerSlot() const { return composer_; }
    bool backShown() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setBusy(bool busy);
    Container& container_;
    Options o_;
    bool busy_ = false;
    HeaderIconButton* invite_;
    HeaderIconButton* back_ = nullptr;
    QWidget* headerRow_ = nullptr;
    AppButton* cta_;
    QStackedLayout* backdrop_;
    QWidget* empty_;
    QWidget* spinner_;
    QWidget* composer_;
};

// The screen at "/talk/new": opens the made room at its path; back only at phone width.
QWidget* makeNewChatRoutePage(Container& container);

}  // namespace kesto

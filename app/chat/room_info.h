#pragma once

// A room's information: its avatar and title, the department room's note, the owner's rename,
// the participants with the owner's per-member actions, the invite row, the chat text size and
// leaving. Beside the messages as a 300-wide side panel or as the phone page. The panel keeps no
// room state of its own: its host hands it the room from the live room list whenever that
// changes. The room changes (rename, hand over, remove, leave) each ask first, then send one
// request, then bring the cache up to date.

#include <QAbstractButton>
#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/state_container.h"
#include "store/chat_database.h"
#include "ui/dialogs.h"

class QLineEdit;
class QListView;
class QScrollArea;
class QVBoxLayout;

namespace kesto {

class ChatSession;
class ParticipantsModel;
class PersonAvatar;
class TextBlock;

// A room's avatar without live presence: a direct room's partner (the first member who is not
// me, else the first member, else an empty name), any other room's group tile.
class StaticRoomAvatar : public QWidget {
    Q_OBJECT
public:
    StaticRoomAvatar(Container* container, const RoomWithMembers& room, const QString& myId, int size, QWidget* parent = nullptr);
    // The partner a direct room shows (none for other rooms or without members).
    static const UserRow* partner(const RoomWithMembers& room, const QString& myId);
};

// A group of rows on a card: corner radius 14 and a thin border.
class RoomInfoCard : public QWidget {
    Q_OBJECT
public:
    explicit RoomInfoCard(QWidget* parent = nullptr);
    QVBoxLayout* column() const { return column_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* column_;
};

// An icon and a label; a normal row ends with a chevron, a destructive one is in the error
// colour without it, an accent row (the invite) has a round 40 badge and no chevron.
class RoomInfoActionRow : public QAbstractButton {
    Q_OBJECT
public:
    enum class Style { normal, destructive, accent };
    RoomInfoActionRow(const QString& key, char32_t icon, const QString& label, Style style, std::function<void()> onTap,
                      QWidget* parent = nullptr);
    Style style() const { return style_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    char32_t icon_;
    bool keyboardFocus_ = false;
    Style style_;
    bool hovered_ = false;
};

// "이름 바꾸기": one field "대화방 이름" with the current name, "확인" (or Enter) and "취소".
class RenameRoomDialog : public DialogFrame {
    Q_OBJECT
public:
    RenameRoomDialog(const QString& current, QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }
    // The field's text trimmed of surrounding blanks, once confirmed; none otherwise.
    std::optional<QString> result() const { return result_; }
    // Opens the dialog over the context's window and yields its result.
    static QCoro::Task<std::optional<QString>> ask(QWidget* context, QString current);

private:
    void confirm();
    QLineEdit* field_;
    std::optional<QString> result_;
};

class RoomInfoPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    struct Options {
        bool asPage = false;
        bool bordered = false;  // side panel only: a divider on the left edge
        RoomWithMembers room;
        std::shared_ptr<ChatSession> session;
        std::function<void()> onClose;
        // "대화 상대 추가": the room view's invite flow; none: `RoomInvite.inviteToRoom` with this room.
        std::function<void()> onInvite;
    };
    RoomInfoPanel(Container& container, Options options, QWidget* parent = nullptr);

    // The room as the live list now has it; the rows are built again when it differs.
    void setRoom(const RoomWithMembers& room);
    const RoomWithMembers& room() const { return o_.room; }
    QString myId() const;
    // A group room's owner (direct rooms have none).
    bool isOwner() const;
    ParticipantsModel* members() const { return members_; }
    QListView* memberList() const { return memberList_; }

    // The room changes (each asks first; nothing follows once the panel has gone).
    QCoro::Task<void> renameRoom();
    QCoro::Task<void> handOverOwnership(UserRow member);
    QCoro::Task<void> removeMember(UserRow member);
    QCoro::Task<void> leaveRoom();
    // The context's snack messenger is found first, then the action is awaited; a server
    // refusal becomes a snack message with the server's text, any other failure goes on.
    static QCoro::Task<void> runGuarded(QWidget* context, std::function<QCoro::Task<void>()> action);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void openTextSizeSheet();
    const UserRow* member(const QString& id) const;

    Container& container_;
    Options o_;
    QScrollArea* scroll_;
    QPointer<QWidget> body_;
    ParticipantsModel* members_ = nullptr;
    QListView* memberList_ = nullptr;
};

// The panel for the room with an id, from the live room list; empty without a chat session or
// when the room is not in the list. The room view puts it in its side panel.
class RoomInfoSlot : public QWidget {
    Q_OBJECT
public:
    RoomInfoSlot(Container& container, QString roomId, bool asPage, std::function<void()> close, std::function<void()> onInvite,
                 QWidget* parent = nullptr);
    RoomInfoPanel* panel() const { return panel_; }

private:
    QPointer<RoomInfoPanel> panel_;
};

// The phone page: the top bar "방 정보" with its back button over the panel as page.
class RoomInfoPage : public QWidget {
    Q_OBJECT
public:
    RoomInfoPage(Container& container, QString roomId, std::function<void()> close, std::function<void()> onInvite,
                 QWidget* parent = nullptr);
    RoomInfoSlot* slot() const { return slot_; }

private:
    RoomInfoSlot* slot_;
};

}  // namespace kesto

#pragma once

// The room's people: the heading with the count, one row per member and, when the room takes
// invitations, an invite row below them. The same model and delegate paint the room
// information's member list, whose rows carry the owner's two actions. A tap on a member or on
// the invite row is handed to the owner, which decides what follows (the popover closes first).

#include <QImage>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "core/state_container.h"
#include "store/chat_database.h"
#include "ui/keyed_list_model.h"

class QListView;

namespace kesto {

class MenuRow;
class TextBlock;

// What one member row shows, worked out once from the room and the presence.
struct ParticipantLine {
    QString id;
    QString name;         // the plain name (initials, spoken label)
    QString nameLine;     // as shown, " (나)" for me
    bool owner = false;   // the "방장" badge
    QString secondLine;   // presence text (list) or department (room information)
    QString presence;     // "online", "away", "busy", anything else offline
    bool ownerActions = false;  // "방장 넘기기" and "내보내기" follow
    std::optional<QString> photoAddress;
    bool operator==(const ParticipantLine&) const = default;
};

// "online" "온라인", "away" "자리 비움", "busy" "다른 용무 중", anything else "오프라인".
QString participantPresenceText(const QString& presence);
// 0 for me, 1 for the owner, 2 for everybody else; the member order is kept within a key.
std::vector<UserRow> sortedParticipants(const RoomWithMembers& room, const QString& myId);
bool isGroupRoom(const RoomWithMembers& room);
bool isDepartmentRoom(const RoomWithMembers& room);
// The owner badge shows only in group rooms.
bool isRoomOwner(const RoomWithMembers& room, const QString& userId);

// Rows keyed by "participant-" + the user id.
class ParticipantsModel : public KeyedListModel<ParticipantLine> {
    Q_OBJECT
public:
    // keyRole: the row's key, "participant-" + the user id; photoRole: the member's photo (a
    // QImage, null until it has arrived or without a container; asking for it starts its load).
    enum Role { idRole = Qt::UserRole + 1, detailRole, ownerRole, presenceRole, actionsRole, nameRole, keyRole, photoRole };
    explicit ParticipantsModel(QObject* parent = nullptr);
    // The photo holders the rows' photos come from.
    void setContainer(Container* container);
    void setLines(std::vector<ParticipantLine> lines);
    const std::vector<ParticipantLine>& lines() const { return rows(); }
    QVariant data(const QModelIndex& index, int role) const override;
    // The row whose key is given; -1 when there is none.
    int rowOfKey(const QString& key) const { return positionOf(key); }

private:
    void followPhotos();
    // Follows the photo of a row that is shown (a big room fetches only what it paints).
    void watchPhoto(const QString& address) const;
    void setPhoto(const QString& address, const std::optional<QByteArray>& bytes);
    Container* container_ = nullptr;
    mutable std::map<QString, QPointer<QObject>> photoWatches_;  // by address, one per distinct photo
    std::map<QString, QImage> photos_;
};

// Paints a member row: the avatar (with a presence dot in the compact list), the name line with
// the "방장" pill, the second line, and in the room information the owner's two icon buttons.
class ParticipantDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Form { list, info };
    static constexpr int kRowHeight = 52;
    static constexpr int kInfoRowHeight = 60;
    static constexpr int kActionSize = 32;
    explicit ParticipantDelegate(Form form, QObject* parent = nullptr) : QStyledItemDelegate(parent), form_(form) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The two owner buttons of a row: hand over, then remove.
    static QRect handOverRect(const QRect& row);
    static QRect removeRect(const QRect& row);
    // A release on one of them runs it (the row's own tap does not).
    std::function<void(const QString& userId)> onHandOver;
    std::function<void(const QString& userId)> onRemove;

    // The label of the owner button under a point of the row ("방장 넘기기", "내보내기"), else empty.
    static QString actionLabelAt(const QRect& row, const QPoint& at);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // The owner buttons' labels as tooltips.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    Form form_;
};

// A member's organisation details: department, position and title, the non-blank ones joined by " · ".
QString memberDetails(const UserRow& member);

class ParticipantsPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kVisibleRows = 8;
    // Without a container the stored presence is shown.
    ParticipantsPanel(Container* container, const RoomWithMembers& room, const QString& myId,
                      std::function<void(const QString& userId)> onMember, std::function<void()> onInvite,
                      QWidget* parent = nullptr);
    ParticipantsModel* model() const { return model_; }
    QListView* view() const { return view_; }
    MenuRow* inviteRow() const { return invite_; }
    QString heading() const;
    // The list takes the height it is given instead of at most eight rows (a panel, not a popover).
    void fillHeight();
    // The rows in their order, each member's presence from the lookup.
    static std::vector<ParticipantLine> lines(const RoomWithMembers& room, const QString& myId,
                                              const std::function<QString(const UserRow&)>& presenceOf);

private:
    ParticipantsModel* model_;
    QListView* view_;
    TextBlock* heading_;
    MenuRow* invite_ = nullptr;
};

}  // namespace kesto

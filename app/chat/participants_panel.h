#pragma once

// The room's people: one row per member (avatar, name, department and position) and, when the
// room takes invitations, an invite row above them. A tap on a member or on the invite row is
// handed to the owner, which decides what follows (the popover closes first).

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <vector>

#include "store/chat_database.h"

class QListView;

namespace kesto {

class MenuRow;

class ParticipantsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { idRole = Qt::UserRole + 1, detailRole };
    explicit ParticipantsModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void setMembers(std::vector<UserRow> members);
    const std::vector<UserRow>& members() const { return members_; }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(members_.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<UserRow> members_;
};

// Paints a member row: a 32 avatar with initials, the name and the details, as plain text.
class ParticipantDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 52;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A member's organisation details: department, position and title, the non-blank ones joined by " · ".
QString memberDetails(const UserRow& member);

class ParticipantsPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kVisibleRows = 8;
    ParticipantsPanel(const RoomWithMembers& room, const QString& myId, std::function<void(const QString& userId)> onMember,
                      std::function<void()> onInvite, QWidget* parent = nullptr);
    ParticipantsModel* model() const { return model_; }
    QListView* view() const { return view_; }
    MenuRow* inviteRow() const { return invite_; }
    // The list takes the height it is given instead of at most eight rows (a panel, not a popover).
    void fillHeight();

private:
    ParticipantsModel* model_;
    QListView* view_;
    MenuRow* invite_ = nullptr;
};

}  // namespace kesto

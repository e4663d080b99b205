#include "chat/participants_panel.h"

#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/avatar.h"
#include "ui/paint_utils.h"
#include "ui/palette.h"
#include "ui/rows.h"
#include "ui/theme.h"

namespace kesto {

void ParticipantsModel::setMembers(std::vector<UserRow> members) {
    beginResetModel();
    members_ = std::move(members);
    endResetModel();
}

QString memberDetails(const UserRow& m) {
    QStringList parts;
    for (const std::optional<QString>& part : {m.departmentName, m.position, m.title})
        if (part && !part->trimmed().isEmpty()) parts << part->trimmed();
    return parts.join(QStringLiteral(" · "));
}

QVariant ParticipantsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(members_.size())) return {};
    const UserRow& m = members_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: return m.name;
    case Qt::AccessibleTextRole: return m.name;
    case idRole: return m.id;
    case detailRole: return memberDetails(m);
    default: return {};
    }
}

void ParticipantDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QWidget* w = option.widget;
    const AppPalette& pal = AppPalette::of(w);
    const AppTheme& theme = themeOf(w);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF r = option.rect;
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) p->fillRect(r, pal.hoverFill);
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString detail = index.data(ParticipantsModel::detailRole).toString();
    const QRectF face(r.left() + 16, r.top() + (r.height() - 32) / 2, 32, 32);
    paintAvatarFace(*p, face, avatarInitials(index.data(Qt::AccessibleTextRole).toString()), QImage(), pal, theme);
    const double x = face.right() + 12;
    const double textWidth = std::max(0.0, r.right() - 16 - x);
    // Outside text is painted as plain text, elided.
    QFont nameFont = theme.font(14, 600);
    p->setFont(nameFont);
    p->setPen(pal.textPrimary);
    const QFontMetricsF nm(nameFont);
    const double nameTop = detail.isEmpty() ? r.top() + (r.height() - nm.height()) / 2 : r.top() + 8;
    p->drawText(QRectF(x, nameTop, textWidth, nm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                nm.elidedText(name, Qt::ElideRight, textWidth));
    if (!detail.isEmpty()) {
        const QFont detailFont = theme.font(12, 400);
        const QFontMetricsF dm(detailFont);
        p->setFont(detailFont);
        p->setPen(pal.textSecondary);
        p->drawText(QRectF(x, nameTop + nm.height() + 2, textWidth, dm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    dm.elidedText(detail, Qt::ElideRight, textWidth));
    }
    p->restore();
}

QSize ParticipantDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {240, kRowHeight}; }

ParticipantsPanel::ParticipantsPanel(const RoomWithMembers& room, const QString&,
                                     std::function<void(const QString& userId)> onMember, std::function<void()> onInvite,
                                     QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("participants-panel"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 8, 0, 8);
    col->setSpacing(0);
    if (onInvite) {
        invite_ = new MenuRow(QStringLiteral("participants-invite"), glyph::plus, QStringLiteral("대화 상대 초대"), false, false,
                              std::move(onInvite));
        col->addWidget(invite_);
    }
    model_ = new ParticipantsModel(this);
    model_->setMembers(room.members);
    view_ = new QListView(this);
    view_->setObjectName(QStringLiteral("participants-list"));
    view_->setModel(model_);
    view_->setItemDelegate(new ParticipantDelegate(view_));
    view_->setFrameShape(QFrame::NoFrame);
    view_->setMouseTracking(true);
    view_->setUniformItemSizes(true);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->viewport()->setAutoFillBackground(false);
    view_->setAttribute(Qt::WA_TranslucentBackground);
    view_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    const int shown = std::clamp(int(room.members.size()), 1, kVisibleRows);
    view_->setFixedHeight(shown * ParticipantDelegate::kRowHeight);
    connect(view_, &QListView::clicked, this, [this, cb = std::move(onMember)](const QModelIndex& index) {
        if (cb) cb(index.data(ParticipantsModel::idRole).toString());
    });
    col->addWidget(view_);
}

}  // namespace kesto

namespace kesto {

void ParticipantsPanel::fillHeight() {
    view_->setMinimumHeight(0);
    view_->setMaximumHeight(QWIDGETSIZE_MAX);
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(view_, 1);
}

}  // namespace kesto

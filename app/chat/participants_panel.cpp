/*
 * Turns a room's members into ordered display lines and paints them as rows with avatar, name,
 * owner pill and second line. The panel builds the lines, the model keeps them together with the
 * photos, and the delegate paints from the model's roles and handles the row buttons of its info
 * form. Presence changes rebuild the lines through a binding. Photos travel the other way:
 * painting a row asks the model for its photo, which queues a binding whose result comes back as a
 * `dataChanged` for that row.
 */
#include "chat/participants_panel.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QHBoxLayout>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "chat/presence.h"
#include "core/bind.h"
#include "core/helpers.h"
#include "core/profile_photo.h"
#include "ui/avatar.h"
#include "ui/controls.h"
#include "ui/paint_utils.h"
#include "ui/palette.h"
#include "ui/rows.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

// An empty or unknown state reads as offline, so a new state needs a line here before it shows.
QString participantPresenceText(const QString& presence) {
    if (presence == QLatin1String("online")) return QStringLiteral("온라인");
    if (presence == QLatin1String("away")) return QStringLiteral("자리 비움");
    if (presence == QLatin1String("busy")) return QStringLiteral("다른 용무 중");
    return QStringLiteral("오프라인");
}

bool isGroupRoom(const RoomWithMembers& room) { return room.room.type == QLatin1String("group"); }
// An empty department id counts as none.
bool isDepartmentRoom(const RoomWithMembers& room) { return room.room.departmentId && !room.room.departmentId->isEmpty(); }
// A room that is not a group has no owner here, even if its row carries an owner id.
bool isRoomOwner(const RoomWithMembers& room, const QString& userId) {
    return isGroupRoom(room) && room.room.ownerId && *room.room.ownerId == userId;
}

std::vector<UserRow> sortedParticipants(const RoomWithMembers& room, const QString& myId) {
    std::vector<UserRow> out = room.members;
    // Rank 0 is me, 1 the owner, 2 the rest; an owner who is me gets 0. The stable sort keeps the
    // stored order within a rank: members A, B (owner), C (me), D come out as C, B, A, D.
    auto key = [&](const UserRow& m) { return m.id == myId ? 0 : room.room.ownerId && m.id == *room.room.ownerId ? 1 : 2; };
    std::stable_sort(out.begin(), out.end(), [&](const UserRow& a, const UserRow& b) { return key(a) < key(b); });
    return out;
}

// The same key text is returned for `keyRole` in `data()`; the two must stay equal.
ParticipantsModel::ParticipantsModel(QObject* parent)
    : KeyedListModel([](const ParticipantLine& l) { return QStringLiteral("participant-") + l.id; }, {}, parent) {}

void ParticipantsModel::setContainer(Container* container) {
    // May be null, in which case no photo is requested and `followPhotos()` drops the watches held
    // so far.
    container_ = container;
    followPhotos();
}

void ParticipantsModel::setLines(std::vector<ParticipantLine> lines) {
    if (setRows(std::move(lines)) != Change::none) followPhotos();
}

void ParticipantsModel::followPhotos() {
    // Photos of members who left the rows are let go; the others are asked for once a row paints.
    std::set<QString> present;
    for (const ParticipantLine& l : rows())
        if (l.photoAddress) present.insert(*l.photoAddress);
    for (auto it = photoWatches_.begin(); it != photoWatches_.end();) {
        if (container_ && present.count(it->first)) {
            ++it;
            continue;
        }
        // Null while the queued bind has not run. Deleting null does nothing, and the queued call
        // then finds its entry gone and stops.
        delete it->second.data();
        photos_.erase(it->first);
        it = photoWatches_.erase(it);
    }
}

// Called from `data()` during painting, so repeated paints must be cheap: an existing entry, bound
// or merely asked for, ends the call.
void ParticipantsModel::watchPhoto(const QString& address) const {
    if (!container_ || address.isEmpty() || photoWatches_.count(address)) return;
    photoWatches_[address] = nullptr;  // asked for; the binding follows outside the paint
    // `data()` is const, while the binding needs a model it can deliver the photo to.
    QPointer<ParticipantsModel> self = const_cast<ParticipantsModel*>(this);
    QMetaObject::invokeMethod(self, [self, address] {
        // Everything is checked again because this runs later: the model may be deleted, the
        // container removed or the entry dropped. An address dropped and asked for again leaves
        // two queued calls; the first binds and the second stops at the non-null entry.
        if (!self || !self->container_ || !self->photoWatches_.count(address) || self->photoWatches_[address]) return;
        bool listed = false;
        for (const ParticipantLine& l : self->rows()) listed = listed || l.photoAddress == address;
        if (!listed) {
            // Without this the leftover null entry would block a later request for the same
            // address.
            self->photoWatches_.erase(address);
            return;
        }
        ParticipantsModel* model = self.data();
        self->photoWatches_[address] = bindView(model, *self->container_, profilePhotoProvider(address),
                                                [model, address](const std::optional<QByteArray>& bytes) { model->setPhoto(address, bytes); });
    }, Qt::QueuedConnection);
}

void ParticipantsModel::setPhoto(const QString& address, const std::optional<QByteArray>& bytes) {
    // Kept small: the rows paint it at 40 at most, twice that on dense screens.
    QImage photo = bytes ? QImage::fromData(*bytes) : QImage();
    // Expanding makes the image cover the 96 square instead of fitting inside it: 400 by 200
    // becomes 192 by 96.
    if (!photo.isNull() && (photo.width() > 96 || photo.height() > 96))
        photo = photo.scaled(96, 96, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Missing bytes and bytes that do not decode both end as a null image, which removes an
    // earlier photo.
    if (photo.isNull()) photos_.erase(address);
    else photos_[address] = std::move(photo);
    // Several rows can share one address, so the loop goes on after a match. Naming the role tells
    // the view that just the photo changed.
    for (std::size_t i = 0; i < rows().size(); ++i)
        if (rows()[i].photoAddress == address) emit dataChanged(index(int(i)), index(int(i)), {photoRole});
}

QString memberDetails(const UserRow& m) {
    QStringList parts;
    // Blank parts are skipped so that no stray separator appears: "영업", a blank position and "팀장"
    // give "영업 · 팀장".
    for (const std::optional<QString>& part : {m.departmentName, m.position, m.title})
        if (part && !part->trimmed().isEmpty()) parts << part->trimmed();
    return parts.join(QStringLiteral(" · "));
}

QVariant ParticipantsModel::data(const QModelIndex& index, int role) const {
    const ParticipantLine* line = row(index.row());
    if (!line) return {};
    const ParticipantLine& m = *line;
    switch (role) {
    case Qt::DisplayRole: return m.nameLine;
    case Qt::AccessibleTextRole: return m.owner ? m.nameLine + QStringLiteral(", 방장") : m.nameLine;
    case nameRole: return m.name;
    case idRole: return m.id;
    case keyRole: return QStringLiteral("participant-") + m.id;
    case photoRole: {
        if (!m.photoAddress) return QImage();
        // Reading this role is what starts the load. Until the bytes arrive the row gets a null
        // image, and `setPhoto()` triggers the repaint.
        watchPhoto(*m.photoAddress);
        const auto it = photos_.find(*m.photoAddress);
        return it == photos_.end() ? QImage() : it->second;
    }
    case detailRole: return m.secondLine;
    case ownerRole: return m.owner;
    case presenceRole: return m.presence;
    case actionsRole: return m.ownerActions;
    default: return {};
    }
}

namespace {

constexpr int kPadding = 16;

// The "방장" pill after a name: its width for the font.
double ownerPillWidth(const QFontMetricsF& fm) { return fm.horizontalAdvance(QStringLiteral("방장")) + 12; }

void paintOwnerPill(QPainter& p, const QRectF& r, const AppPalette& pal, const QFont& font) {
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(path, pal.accentSoft);
    p.setFont(font);
    p.setPen(pal.onAccentSoft);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("방장"));
}

}  // namespace

QRect ParticipantDelegate::removeRect(const QRect& row) {
    // `QRect::right()` is the last pixel inside the rectangle, hence the + 1. In a row from 0 to
    // 239 the button ends at pixel 227, leaving 12 free. Painting, clicks and tooltips all take
    // their areas from here and from `handOverRect()`, so they move together.
    return {row.right() - 12 - kActionSize + 1, row.top() + (row.height() - kActionSize) / 2, kActionSize, kActionSize};
}

QRect ParticipantDelegate::handOverRect(const QRect& row) { return removeRect(row).translated(-kActionSize - 4, 0); }

void ParticipantDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QWidget* w = option.widget;
    const AppPalette& pal = AppPalette::of(w);
    const AppTheme& theme = themeOf(w);
    // The info form has a larger avatar and may have buttons; the list form has the hover fill and
    // the presence dot instead.
    const bool info = form_ == Form::info;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF r = option.rect;
    if (!info && (option.state & (QStyle::State_MouseOver | QStyle::State_Selected))) p->fillRect(r, pal.hoverFill);
    const QString nameLine = index.data(Qt::DisplayRole).toString();
    const QString detail = index.data(ParticipantsModel::detailRole).toString();
    const bool owner = index.data(ParticipantsModel::ownerRole).toBool();
    const bool actions = info && index.data(ParticipantsModel::actionsRole).toBool();
    const double size = info ? 40 : 32;
    const QRectF face(r.left() + kPadding, r.top() + (r.height() - size) / 2, size, size);
    const QString initials = avatarInitials(index.data(ParticipantsModel::nameRole).toString());
    paintAvatarFace(*p, face, initials, index.data(ParticipantsModel::photoRole).value<QImage>(), pal, theme);
    if (!info) {
        const double d = avatarMetrics(size, initials).dotDiameter;
        paintPresenceDot(*p, QRectF(face.right() - d, face.bottom() - d, d, d), index.data(ParticipantsModel::presenceRole).toString(), pal);
    }
    const double x = face.right() + 12;
    // With buttons the text stops 8 before the left one, so a long name cannot run under them.
    const double right = actions ? handOverRect(option.rect).left() - 8 : r.right() - kPadding;
    const double textWidth = std::max(0.0, right - x);
    // Outside text is painted as plain text, elided.
    const QFont nameFont = theme.font(KitText::nameLabel);
    const QFont pillFont = theme.font(KitText::tag, {}, 600);
    const QFontMetricsF nm(nameFont);
    const QFontMetricsF pm(pillFont);
    const double pill = owner ? ownerPillWidth(pm) : 0;
    // The pill's room is taken off before the name is elided, so a long name gets shorter instead
    // of pushing the pill out. A text width of 150 and a pill of 34 leave 110 for the name.
    const double nameRoom = std::max(0.0, textWidth - (owner ? pill + 6 : 0));
    const QString shownName = nm.elidedText(nameLine, Qt::ElideRight, nameRoom);
    // The second line counts as 18 high when the block is centred. In a row 56 high with a 20 high
    // name, the name starts at 9 with a second line and at 18 without.
    const double nameTop = detail.isEmpty() ? r.top() + (r.height() - nm.height()) / 2 : r.top() + (r.height() - nm.height() - 18) / 2;
    p->setFont(nameFont);
    p->setPen(pal.textPrimary);
    p->drawText(QRectF(x, nameTop, nameRoom, nm.height()), Qt::AlignLeft | Qt::AlignVCenter, shownName);
    if (owner) {
        // The pill follows the text as shown, after eliding, not the full name.
        const double px = x + std::min(nm.horizontalAdvance(shownName), nameRoom) + 6;
        paintOwnerPill(*p, QRectF(px, nameTop + (nm.height() - 18) / 2, pill, 18), pal, pillFont);
    }
    if (!detail.isEmpty()) {
        const QFont detailFont = theme.font(TextRole::bodySmall);
        const QFontMetricsF dm(detailFont);
        p->setFont(detailFont);
        p->setPen(pal.textSecondary);
        p->drawText(QRectF(x, nameTop + nm.height() + 2, textWidth, dm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    dm.elidedText(detail, Qt::ElideRight, textWidth));
    }
    if (actions) {
        // The option tells that the row is hovered but not where, so the pointer is looked up to
        // find the button under it. Without a widget the point (-1, -1) stands for no position.
        const QPoint mouse = w ? w->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
        for (const auto& [rect, icon, color] : {std::tuple{handOverRect(option.rect), glyph::shieldCheck, pal.textSecondary},
                                                std::tuple{removeRect(option.rect), glyph::logOut, pal.dangerText}}) {
            if ((option.state & QStyle::State_MouseOver) && rect.contains(mouse)) {
                QPainterPath hover;
                hover.addEllipse(QRectF(rect));
                p->fillPath(hover, pal.hoverFill);
            }
            paintGlyph(*p, QRectF(rect).adjusted(7, 7, -7, -7), icon, color, 18);
        }
    }
    p->restore();
}

QSize ParticipantDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The panel multiplies `kRowHeight` to size its list, so the list form's height here must
    // remain that constant.
    return {240, form_ == Form::info ? kInfoRowHeight : kRowHeight};
}

bool ParticipantDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    // The press is claimed as well as the release, so the base class sees neither when the pointer
    // is on a button. The action itself waits for the release of the left button; other buttons
    // are claimed without effect.
    if (form_ == Form::info && index.data(ParticipantsModel::actionsRole).toBool() &&
        (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        const QString id = index.data(ParticipantsModel::idRole).toString();
        const bool onHandOverButton = handOverRect(option.rect).contains(at);
        const bool onRemoveButton = removeRect(option.rect).contains(at);
        if (onHandOverButton || onRemoveButton) {
            if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
                // Copied: the callback may rebuild the list this delegate paints.
                auto run = onHandOverButton ? onHandOver : onRemove;
                // The id was read into a string beforehand, so the index is not needed once the
                // callback may have changed the model.
                if (run) run(id);
            }
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// Looks at the position alone; whether the row offers buttons is for the caller to check, as
// `helpEvent()` does.
QString ParticipantDelegate::actionLabelAt(const QRect& row, const QPoint& at) {
    if (handOverRect(row).contains(at)) return QStringLiteral("방장 넘기기");
    if (removeRect(row).contains(at)) return QStringLiteral("내보내기");
    return {};
}

bool ParticipantDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    if (form_ == Form::info && event->type() == QEvent::ToolTip && index.data(ParticipantsModel::actionsRole).toBool()) {
        const QString label = actionLabelAt(option.rect, event->pos());
        // Off the buttons the base class decides, so an ordinary tooltip of the item can still
        // show.
        if (!label.isEmpty()) {
            QToolTip::showText(event->globalPos(), label, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// Presence comes through a function, so the same builder serves the live map and the stored
// values.
std::vector<ParticipantLine> ParticipantsPanel::lines(const RoomWithMembers& room, const QString& myId,
                                                      const std::function<QString(const UserRow&)>& presenceOf) {
    std::vector<ParticipantLine> out;
    for (const UserRow& m : sortedParticipants(room, myId)) {
        ParticipantLine line;
        line.id = m.id;
        line.name = m.name;
        // The title and the " (나)" mark go into the painted line alone; `name` stays bare because
        // the avatar initials are made from it.
        line.nameLine = appendTitleToName(m.name, m.position, m.title) + (m.id == myId ? QStringLiteral(" (나)") : QString());
        line.owner = isRoomOwner(room, m.id);
        line.presence = presenceOf(m);
        line.secondLine = participantPresenceText(line.presence);
        line.photoAddress = m.photoUrl;
        out.push_back(std::move(line));
    }
    return out;
}

ParticipantsPanel::ParticipantsPanel(Container* container, const RoomWithMembers& room, const QString& myId,
                                     std::function<void(const QString& userId)> onMember, std::function<void()> onInvite,
                                     QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("participants-panel"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 8, 0, 8);
    col->setSpacing(0);
    // The count is taken once from the room passed in; the presence binding below does not touch
    // it.
    heading_ = new TextBlock(QStringLiteral("참여자 ") + QString::number(room.members.size()) + QStringLiteral("명"),
                             themeOf(this).font(TextRole::labelLarge), &AppPalette::textSecondary, this);
    heading_->setObjectName(QStringLiteral("participants-heading"));
    auto* headingRow = new QHBoxLayout;
    headingRow->setContentsMargins(kPadding, 4, kPadding, 8);
    headingRow->addWidget(heading_);
    col->addLayout(headingRow);
    model_ = new ParticipantsModel(this);
    model_->setContainer(container);
    view_ = new QListView(this);
    view_->setObjectName(QStringLiteral("participants-list"));
    view_->setModel(model_);
    // The list form paints no buttons, so the delegate's callbacks are left unset.
    view_->setItemDelegate(new ParticipantDelegate(ParticipantDelegate::Form::list, view_));
    view_->setFrameShape(QFrame::NoFrame);
    view_->setMouseTracking(true);
    view_->setUniformItemSizes(true);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->viewport()->setAutoFillBackground(false);
    view_->setAttribute(Qt::WA_TranslucentBackground);
    view_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // At least one row high even for a room without members, and at most `kVisibleRows`; further
    // members are reached by scrolling.
    const int shown = std::clamp(int(room.members.size()), 1, kVisibleRows);
    view_->setFixedHeight(shown * ParticipantDelegate::kRowHeight);
    connect(view_, &QListView::clicked, this, [this, cb = std::move(onMember)](const QModelIndex& index) {
        if (cb) cb(index.data(ParticipantsModel::idRole).toString());
    });
    col->addWidget(view_);
    // Tested before the callback is moved into the row; without one, neither the divider nor the
    // row exists.
    if (onInvite) {
        auto* divider = new Divider(Qt::Horizontal, this);
        divider->setObjectName(QStringLiteral("participants-divider"));
        col->addSpacing(4);
        col->addWidget(divider);
        invite_ = new MenuRow(QStringLiteral("participants-invite"), glyph::userPlus, QStringLiteral("대화 상대 초대"), false, false,
                              std::move(onInvite));
        col->addWidget(invite_);
    }
    // Live presence: mine as I show it, the others' from the presence map over their stored one.
    if (container) {
        // The room and my id are captured by value: the constructor's references may be gone when
        // a presence change runs this again. Each run rebuilds the lines for the whole room, and
        // `setLines()` follows the photos again only if the rows changed.
        bindViewAll(this, [this, container, room, myId] {
            const QString mine = currentUserPresence(*container);
            model_->setLines(lines(room, myId, [&](const UserRow& m) {
                return m.id == myId ? mine : watchUserPresence(*container, m.id, m.presence);
            }));
        }, on(*container, presenceMapProvider), on(*container, myPresenceProvider));
    } else {
        // Without a container the stored presence is shown once and does not change.
        model_->setLines(lines(room, myId, [](const UserRow& m) { return m.presence; }));
    }
}

QString ParticipantsPanel::heading() const { return heading_->text(); }

void ParticipantsPanel::fillHeight() {
    // The constructor's fixed height set both the minimum and the maximum, so both are released
    // here; otherwise the stretch factor could not make the list grow.
    view_->setMinimumHeight(0);
    view_->setMaximumHeight(QWIDGETSIZE_MAX);
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(view_, 1);
}

}  // namespace kesto

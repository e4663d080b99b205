#include "chat/room_info.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "chat/message_list_controls.h"
#include "chat/participants_panel.h"
#include "chat/presence.h"
#include "chat/room_actions.h"
#include "chat/room_list_row.h"
#include "chat/room_service.h"
#include "core/api_error.h"
#include "core/api_facade.h"
#include "core/async.h"
#include "core/bind.h"
#include "core/router.h"
#include "core/snack.h"
#include "ui/confirm_dialog.h"
#include "session/device_chooser.h"
#include "chat/chat_text_size_sheet.h"
#include "link/chat_session.h"
#include "link/sync_engine.h"
#include "ui/avatar.h"
#include "ui/buttons.h"
#include "ui/paint_utils.h"
#include "ui/palette.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/toast.h"

namespace kesto {

// ---- avatar ----------------------------------------------------------------------------------

const UserRow* StaticRoomAvatar::partner(const RoomWithMembers& room, const QString& myId) {
    if (room.room.type != QLatin1String("direct") || room.members.empty()) return nullptr;
    for (const UserRow& m : room.members)
        if (m.id != myId) return &m;
    return &room.members.front();
}

StaticRoomAvatar::StaticRoomAvatar(Container* container, const RoomWithMembers& room, const QString& myId, int size, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("static-room-avatar"));
    setFixedSize(size, size);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (room.room.type == QLatin1String("direct")) {
        const UserRow* p = partner(room, myId);
        PersonAvatar::Options o;
        o.name = p ? p->name : QString();
        if (p) o.photoAddress = p->photoUrl;
        o.size = size;
        auto* avatar = new PersonAvatar(o, this);
        if (container) avatar->setContainer(container);
        box->addWidget(avatar);
    } else {
        box->addWidget(new GroupRoomTile(room.room.name.value_or(QString()), size, this));
    }
}

// ---- cards and rows --------------------------------------------------------------------------

namespace {

constexpr int kCardRadius = 14;
constexpr int kSideInset = 16;

}  // namespace

RoomInfoCard::RoomInfoCard(QWidget* parent) : QWidget(parent) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 4, 0, 4);
    column_->setSpacing(0);
    repaintOnPaletteChange(this);
}

void RoomInfoCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    p.fillPath(path, pal.surface);
    p.setPen(QPen(pal.border, 1));
    p.drawPath(path);
}

RoomInfoActionRow::RoomInfoActionRow(const QString& key, char32_t icon, const QString& label, Style style,
                                     std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), style_(style) {
    setObjectName(key);
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [cb = std::move(onTap)] {
        if (cb) cb();
    });
    repaintOnPaletteChange(this);
}

QSize RoomInfoActionRow::sizeHint() const { return {240, style_ == Style::accent ? 56 : 48}; }

void RoomInfoActionRow::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void RoomInfoActionRow::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void RoomInfoActionRow::focusInEvent(QFocusEvent* event) {
    // Only a focus reached by the keyboard is marked.
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
    update();
}

void RoomInfoActionRow::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
    update();
}

void RoomInfoActionRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    const AppTheme& theme = themeOf(this);
    if (hovered_ || keyboardFocus_) {
        // Kept inside the card's rounded border.
        QPainterPath fill;
        fill.addRect(QRectF(rect()));
        if (const QWidget* card = qobject_cast<const RoomInfoCard*>(parentWidget())) {
            QPainterPath inside;
            inside.addRoundedRect(QRectF(card->rect()).adjusted(1, 1, -1, -1).translated(-QPointF(pos())), kCardRadius - 1,
                                  kCardRadius - 1);
            fill = fill.intersected(inside);
        }
        p.fillPath(fill, pal.hoverFill);
    }
    const QColor ink = style_ == Style::destructive ? pal.dangerText : style_ == Style::accent ? pal.accent : pal.textPrimary;
    double x = kSideInset;
    if (style_ == Style::accent) {
        const QRectF badge(x, (height() - 40) / 2.0, 40, 40);
        QPainterPath circle;
        circle.addEllipse(badge);
        p.fillPath(circle, pal.accentSoft);
        paintGlyph(p, badge.adjusted(10, 10, -10, -10), icon_, pal.accent, 20);
        x = badge.right() + 12;
    } else {
        paintGlyph(p, QRectF(x, (height() - 20) / 2.0, 20, 20), icon_, ink, 20);
        x += 20 + 12;
    }
    const bool chevron = style_ == Style::normal;
    const double right = width() - kSideInset - (chevron ? 16 + 8 : 0);
    const QFont f = theme.font(KitText::rowLabel);
    const QFontMetricsF fm(f);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(QRectF(x, 0, std::max(0.0, right - x), height()), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(text(), Qt::ElideRight, std::max(0.0, right - x)));
    if (chevron) paintGlyph(p, QRectF(width() - kSideInset - 16, (height() - 16) / 2.0, 16, 16), glyph::chevronRight, pal.textTertiary, 16);
}

// ---- rename dialog ---------------------------------------------------------------------------

RenameRoomDialog::RenameRoomDialog(const QString& current, QWidget* parent) : DialogFrame(QStringLiteral("이름 바꾸기"), parent) {
    setObjectName(QStringLiteral("rename-room-dialog"));
    const AppTheme& theme = themeOf(this);
    auto* body = new QWidget(this);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addWidget(new TextBlock(QStringLiteral("대화방 이름"), theme.font(KitText::fieldLabel), &AppPalette::textSecondary, body));
    field_ = new QLineEdit(current, body);
    field_->setObjectName(QStringLiteral("rename-room-field"));
    field_->setAccessibleName(QStringLiteral("대화방 이름"));
    field_->setMinimumWidth(320);
    col->addWidget(field_);
    setBody(body);
    DialogActions::Options o;
    o.confirmLabel = QStringLiteral("확인");
    o.confirmKey = QStringLiteral("rename-room-confirm");
    o.cancelKey = QStringLiteral("rename-room-cancel");
    o.onConfirm = [this] { confirm(); };
    o.onCancel = [this] { reject(); };
    setActions(new DialogActions(o, this));
    connect(field_, &QLineEdit::returnPressed, this, &RenameRoomDialog::confirm);
    setFocusProxy(field_);
    field_->setFocus();
}

void RenameRoomDialog::confirm() {
    result_ = field_->text().trimmed();
    accept();
}

QCoro::Task<std::optional<QString>> RenameRoomDialog::ask(QWidget* context, QString current) {
    if (!context) co_return std::nullopt;
    auto* dialog = new RenameRoomDialog(current, context->window());
    auto answer = std::make_shared<std::optional<QString>>();
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer](int code) {
        if (code == QDialog::Accepted) *answer = dialog->result();
    });
    QMetaObject::invokeMethod(dialog->field(), [field = QPointer<QLineEdit>(dialog->field())] {
        if (field) field->setFocus();
    }, Qt::QueuedConnection);
    co_await openAndAwaitClosed(dialog);
    const std::optional<QString> chosen = *answer;
    co_return chosen;
}

// ---- the panel -------------------------------------------------------------------------------

namespace {

QCoro::Task<void> renameAndStore(std::shared_ptr<ChatSession> session, QString roomId, QString name) {
    RoomDetail detail = co_await session->chatApi->renameRoom(roomId, name);
    if (session->syncEngine) co_await session->syncEngine->saveRoomDetail(std::move(detail));
}

QCoro::Task<void> handOverAndStore(std::shared_ptr<ChatSession> session, QString roomId, QString userId) {
    RoomDetail detail = co_await session->chatApi->setOwner(roomId, userId);
    if (session->syncEngine) co_await session->syncEngine->saveRoomDetail(std::move(detail));
}

QCoro::Task<void> removeAndReload(std::shared_ptr<ChatSession> session, QString roomId, QString userId) {
    co_await session->chatApi->removeMember(roomId, userId);
    if (session->syncEngine) co_await session->syncEngine->loadRoomsOnce();
}

QCoro::Task<void> leaveAndGo(std::shared_ptr<ChatSession> session, QString roomId, QPointer<Router> router) {
    co_await RoomService(session).leaveRoom(roomId);
    if (router) router->go(QStringLiteral("/groups"));
}

ConfirmOptions destructiveQuestion(const QString& key) {
    ConfirmOptions o;
    o.destructive = true;
    o.dialogKey = key;
    o.confirmKey = key + QStringLiteral("-confirm");
    return o;
}

}  // namespace

RoomInfoPanel::RoomInfoPanel(Container& container, Options options, QWidget* parent)
    : QWidget(parent), container_(container), o_(std::move(options)) {
    setObjectName(o_.asPage ? QStringLiteral("room-info-page") : QStringLiteral("room-info"));
    if (!o_.asPage) setMinimumWidth(0);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(o_.bordered ? 1 : 0, 0, 0, 0);
    col->setSpacing(0);
    if (!o_.asPage) col->addWidget(new PanelHeaderBar(QStringLiteral("방 정보"), QStringLiteral("닫기"), o_.onClose, this));
    scroll_ = makeClearScrollArea(nullptr, this);
    scroll_->setObjectName(QStringLiteral("room-info-scroll"));
    col->addWidget(scroll_, 1);
    rebuild();
    repaintOnPaletteChange(this);
}

QString RoomInfoPanel::myId() const { return o_.session ? o_.session->account.id : QString(); }

bool RoomInfoPanel::isOwner() const { return isRoomOwner(o_.room, myId()); }

void RoomInfoPanel::setRoom(const RoomWithMembers& room) {
    if (room == o_.room) return;
    o_.room = room;
    rebuild();
}

const UserRow* RoomInfoPanel::member(const QString& id) const {
    for (const UserRow& m : o_.room.members)
        if (m.id == id) return &m;
    return nullptr;
}

void RoomInfoPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const AppPalette& pal = AppPalette::of(this);
    p.fillRect(rect(), pal.surface);
    if (o_.bordered) p.fillRect(QRect(0, 0, 1, height()), pal.border);
}

void RoomInfoPanel::rebuild() {
    // The scroll area deletes the old body when it takes the new one.
    const int scrolled = scroll_->verticalScrollBar()->value();
    members_ = nullptr;
    memberList_ = nullptr;
    const RoomWithMembers& room = o_.room;
    const QString me = myId();
    const bool group = isGroupRoom(room);
    const bool department = group && isDepartmentRoom(room);
    const bool owner = isOwner();
    const AppTheme& theme = themeOf(this);
    QPointer<RoomInfoPanel> self = this;
    auto start = [self](auto make) {
        return [self, make] {
            if (self) runDetached(make(*self), QStringLiteral("방 정보를 바꾸지 못했습니다"));
        };
    };

    auto* body = new QWidget;
    body_ = body;
    body->setObjectName(QStringLiteral("room-info-body"));
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(kSideInset, 20, kSideInset, 20);
    col->setSpacing(12);

    // The room list rows' avatar: the partner's with live presence, else the group tile.
    if (room.room.type == QLatin1String("direct")) {
        const UserRow* partner = StaticRoomAvatar::partner(room, me);
        PersonAvatar::Options a;
        a.name = partner ? partner->name : QString();
        if (partner) a.photoAddress = partner->photoUrl;
        a.size = 72;
        auto* avatar = new PersonAvatar(a, body);
        avatar->setObjectName(QStringLiteral("room-info-avatar"));
        avatar->setContainer(&container_);
        if (partner) {
            Container* c = &container_;
            const UserRow p = *partner;
            bindViewAll(avatar, [avatar, c, p, me] {
                avatar->setPresence(p.id == me ? currentUserPresence(*c) : watchUserPresence(*c, p.id, p.presence));
            }, on(container_, presenceMapProvider), on(container_, myPresenceProvider));
        }
        col->addWidget(avatar, 0, Qt::AlignHCenter);
    } else {
        auto* tile = new GroupRoomTile(room.room.name.value_or(QString()), 72, body);
        col->addWidget(tile, 0, Qt::AlignHCenter);
    }
    auto* title = new TextBlock(room.title(me), theme.font(KitText::sheetTitle), &AppPalette::textPrimary, body);
    title->setObjectName(QStringLiteral("room-info-title"));
    title->setAlignment(Qt::AlignHCenter);
    title->setMaximumLines(2);
    col->addWidget(title);
    if (department) {
        auto* note = new TextBlock(QStringLiteral("부서방 · 조직도에 따라 자동으로 바뀝니다"), theme.font(TextRole::bodySmall),
                                   &AppPalette::textSecondary, body);
        note->setObjectName(QStringLiteral("dept-room-note"));
        note->setAlignment(Qt::AlignHCenter);
        col->addWidget(note);
    }
    col->addSpacing(4);

    if (group && !department && owner) {
        auto* card = new RoomInfoCard(body);
        card->column()->addWidget(new RoomInfoActionRow(QStringLiteral("room-rename"), glyph::pencil, QStringLiteral("이름 바꾸기"),
                                                        RoomInfoActionRow::Style::normal,
                                                        start([](RoomInfoPanel& p) { return p.renameRoom(); }), card));
        col->addWidget(card);
    }

    auto* people = new RoomInfoCard(body);
    people->setObjectName(QStringLiteral("room-info-participants"));
    auto* heading = new TextBlock(QStringLiteral("참여자 ") + QString::number(room.members.size()) + QStringLiteral("명"),
                                  theme.font(TextRole::labelLarge), &AppPalette::textSecondary, people);
    heading->setObjectName(QStringLiteral("room-info-count"));
    auto* headingRow = new QHBoxLayout;
    headingRow->setContentsMargins(kSideInset, 10, kSideInset, 4);
    headingRow->addWidget(heading);
    people->column()->addLayout(headingRow);
    if (!department) {
        // The host's invite flow when it has one, else the panel's own with its room.
        std::function<void()> invite = o_.onInvite;
        if (!invite)
            invite = [self] {
                if (self)
                    runDetached(RoomInvite::inviteToRoom(self.data(), &self->container_, self->o_.session, self->o_.room),
                                QStringLiteral("대화 상대를 초대하지 못했습니다"));
            };
        people->column()->addWidget(new RoomInfoActionRow(QStringLiteral("room-invite"), glyph::userPlus, QStringLiteral("대화 상대 추가"),
                                                          RoomInfoActionRow::Style::accent, std::move(invite), people));
    }
    members_ = new ParticipantsModel(people);
    members_->setContainer(&container_);
    std::vector<ParticipantLine> lines;
    for (const UserRow& m : room.members) {
        ParticipantLine line;
        line.id = m.id;
        line.name = m.name;
        line.nameLine = m.id == me ? m.name + QStringLiteral(" (나)") : m.name;
        line.owner = isRoomOwner(room, m.id);
        line.secondLine = m.departmentName.value_or(QString()).trimmed();
        line.presence = m.presence;
        line.ownerActions = owner && m.id != me;
        line.photoAddress = m.photoUrl;
        lines.push_back(std::move(line));
    }
    members_->setLines(std::move(lines));
    memberList_ = new QListView(people);
    memberList_->setObjectName(QStringLiteral("room-info-members"));
    memberList_->setModel(members_);
    auto* delegate = new ParticipantDelegate(ParticipantDelegate::Form::info, memberList_);
    delegate->onHandOver = [self](const QString& id) {
        if (!self) return;
        if (const UserRow* m = self->member(id)) runDetached(self->handOverOwnership(*m), QStringLiteral("방장을 넘기지 못했습니다"));
    };
    delegate->onRemove = [self](const QString& id) {
        if (!self) return;
        if (const UserRow* m = self->member(id)) runDetached(self->removeMember(*m), QStringLiteral("참여자를 내보내지 못했습니다"));
    };
    memberList_->setItemDelegate(delegate);
    memberList_->setFrameShape(QFrame::NoFrame);
    memberList_->setMouseTracking(true);
    memberList_->setUniformItemSizes(true);
    memberList_->setSelectionMode(QAbstractItemView::NoSelection);
    memberList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memberList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memberList_->viewport()->setAutoFillBackground(false);
    memberList_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The outer page scrolls; the list is as tall as its rows.
    memberList_->setFixedHeight(int(room.members.size()) * ParticipantDelegate::kInfoRowHeight);
    people->column()->addWidget(memberList_);
    col->addWidget(people);

    auto* size = new RoomInfoCard(body);
    size->column()->addWidget(new RoomInfoActionRow(QStringLiteral("room-text-size"), glyph::settings, QStringLiteral("대화 글자 크기"),
                                                    RoomInfoActionRow::Style::normal, [self] {
                                                        if (self) self->openTextSizeSheet();
                                                    }, size));
    col->addWidget(size);

    if (group && !department) {
        auto* leave = new RoomInfoCard(body);
        leave->column()->addWidget(new RoomInfoActionRow(QStringLiteral("room-leave"), glyph::logOut, QStringLiteral("나가기"),
                                                         RoomInfoActionRow::Style::destructive,
                                                         start([](RoomInfoPanel& p) { return p.leaveRoom(); }), leave));
        col->addWidget(leave);
    }
    col->addStretch(1);
    makeClearScrollArea(body, nullptr, scroll_);
    scroll_->verticalScrollBar()->setValue(scrolled);
}

void RoomInfoPanel::openTextSizeSheet() {
    runDetached(showChatTextSizeSheet(this, container_), QStringLiteral("글자 크기를 열지 못했습니다"));
}

QCoro::Task<void> RoomInfoPanel::runGuarded(QWidget* context, std::function<QCoro::Task<void>()> action) {
    // Found before the request: the panel may close while it runs.
    QPointer<QWidget> messenger = context ? static_cast<QWidget*>(ToastPlacementScope::of(context)) : nullptr;
    if (!messenger && context) messenger = context->window();
    try {
        co_await action();
    } catch (const ApiError& e) {
        showSnackMessage(messenger, e.message());
    }
}

QCoro::Task<void> RoomInfoPanel::renameRoom() {
    QPointer<RoomInfoPanel> self = this;
    const QString roomId = o_.room.room.id;
    const std::shared_ptr<ChatSession> session = o_.session;
    const std::optional<QString> name = co_await RenameRoomDialog::ask(this, o_.room.room.name.value_or(QString()));
    if (!name || name->isEmpty() || !self || !session) co_return;
    std::function<QCoro::Task<void>()> action = [session, roomId, n = *name] { return renameAndStore(session, roomId, n); };
    co_await runGuarded(self, std::move(action));
}

QCoro::Task<void> RoomInfoPanel::handOverOwnership(UserRow member) {
    QPointer<RoomInfoPanel> self = this;
    const QString roomId = o_.room.room.id;
    const std::shared_ptr<ChatSession> session = o_.session;
    const bool yes = co_await showConfirmDialog(this, QStringLiteral("넘기기"), member.name + QStringLiteral("님에게 방장을 넘길까요?"),
                                                destructiveQuestion(QStringLiteral("hand-over-dialog")));
    if (!yes || !self || !session) co_return;
    std::function<QCoro::Task<void>()> action = [session, roomId, id = member.id] { return handOverAndStore(session, roomId, id); };
    co_await runGuarded(self, std::move(action));
}

QCoro::Task<void> RoomInfoPanel::removeMember(UserRow member) {
    QPointer<RoomInfoPanel> self = this;
    const QString roomId = o_.room.room.id;
    const std::shared_ptr<ChatSession> session = o_.session;
    const bool yes = co_await showConfirmDialog(this, QStringLiteral("내보내기"), member.name + QStringLiteral("님을 내보낼까요?"),
                                                destructiveQuestion(QStringLiteral("remove-member-dialog")));
    if (!yes || !self || !session) co_return;
    std::function<QCoro::Task<void>()> action = [session, roomId, id = member.id] { return removeAndReload(session, roomId, id); };
    co_await runGuarded(self, std::move(action));
}

QCoro::Task<void> RoomInfoPanel::leaveRoom() {
    QPointer<RoomInfoPanel> self = this;
    const QString roomId = o_.room.room.id;
    const std::shared_ptr<ChatSession> session = o_.session;
    // The stored name, not the title: a group without one is "이 대화방".
    const QString name = o_.room.room.name.value_or(QStringLiteral("이 대화방"));
    const bool yes = co_await showConfirmDialog(this, QStringLiteral("나가기"),
                                                QStringLiteral("'") + name + QStringLiteral("' 대화방에서 나가시겠습니까?"),
                                                destructiveQuestion(QStringLiteral("room-info-leave-dialog")));
    if (!yes || !self || !session) co_return;
    // The window's router, taken before anything is sent.
    QPointer<Router> router = &routerOf(self);
    std::function<QCoro::Task<void>()> action = [session, roomId, router] { return leaveAndGo(session, roomId, router); };
    co_await runGuarded(self, std::move(action));
}

// ---- hosts -----------------------------------------------------------------------------------

RoomInfoSlot::RoomInfoSlot(Container& container, QString roomId, bool asPage, std::function<void()> close,
                           std::function<void()> onInvite, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("room-info-panel"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    Container* c = &container;
    bindViewAll(this, [this, c, col, roomId, asPage, close, onInvite] {
        std::shared_ptr<ChatSession> session = c->read(chatSessionProvider);
        const RoomWithMembers* room = nullptr;
        if (const RoomList* rooms = c->read(roomListProvider).valueOrNull(); session && rooms)
            for (const RoomWithMembers& r : *rooms)
                if (r.room.id == roomId) room = &r;
        if (!room) {
            delete panel_;
            return;
        }
        if (panel_ && panel_->myId() == session->account.id) {
            panel_->setRoom(*room);
            return;
        }
        delete panel_;
        RoomInfoPanel::Options o;
        o.asPage = asPage;
        o.bordered = asPage;
        o.room = *room;
        o.session = session;
        o.onClose = close;
        o.onInvite = onInvite;
        panel_ = new RoomInfoPanel(*c, std::move(o), this);
        col->addWidget(panel_);
    }, on(container, chatSessionProvider), on(container, roomListProvider));
}

RoomInfoPage::RoomInfoPage(Container& container, QString roomId, std::function<void()> close, std::function<void()> onInvite,
                           QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("room-info-page-route"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addLayout(makeBackTitleRow(this, QStringLiteral("방 정보"), close));
    slot_ = new RoomInfoSlot(container, std::move(roomId), true, close, std::move(onInvite), this);
    col->addWidget(slot_, 1);
}

}  // namespace kesto

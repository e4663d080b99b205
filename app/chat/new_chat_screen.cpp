/*
 * Builds an empty draft room and runs the one flow it offers: choose people, create or open a
 * room, hand the room to `onCreated`. The header button and the button in the middle both start
 * `inviteAndCreate()`, a coroutine that suspends for the picker and again for the server. `busy_`
 * marks the server part and swaps the empty state for a spinner. The route page at the end
 * supplies callbacks that lead to the router.
 */
#include "chat/new_chat_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "chat/composer.h"
#include "chat/people_picker.h"
#include "chat/room_back.h"
#include "chat/room_service.h"
#include "core/api_error.h"
#include "core/chat_records.h"
#include "core/router.h"
#include "core/snack.h"
#include "link/chat_session.h"
#include "ui/buttons.h"
#include "ui/content_header.h"
#include "ui/paint_utils.h"
#include "ui/panes.h"
#include "ui/progress_ring.h"
#include "ui/scaffolding.h"
#include "ui/theme.h"

namespace kesto {

NewChatScreen::NewChatScreen(Container& container, Options options, QWidget* parent)
    : QWidget(parent), container_(container), o_(std::move(options)) {
    setObjectName(QStringLiteral("new-chat-screen"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("draft-header"));
    header->setFixedHeight(56);
    auto* row = new QHBoxLayout(header);
    headerRow_ = header;
    row->setContentsMargins(16, 0, 8, 0);
    if (o_.onBack) {
        auto back = o_.onBack;
        back_ = new HeaderIconButton(QStringLiteral("draft-back"), glyph::arrowLeft, QStringLiteral("대화 목록으로"), [back] { back(); });
        row->addWidget(back_);
        // With the phone-width option the button starts hidden, and `resizeEvent()` decides once
        // the real width is known.
        back_->setVisible(!o_.backAtPhoneWidthOnly);
    }
    auto* title = new QLabel(QStringLiteral("새 대화"));
    title->setFont(themeOf(this).font(TextRole::titleMedium));
    row->addWidget(title, 1);
    invite_ = new HeaderIconButton(QStringLiteral("draft-invite"), glyph::userPlus, QStringLiteral("대화 상대 초대"),
                                   [this] { inviteAndCreate(); });
    row->addWidget(invite_);
    col->addWidget(header);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    col->addWidget(line);

    auto* backdrop = new QWidget;
    backdrop->setObjectName(QStringLiteral("chat-backdrop"));
    // The first page added becomes the current one, so the screen opens on the empty state without
    // a `setBusy()` call.
    backdrop_ = new QStackedLayout(backdrop);
    cta_ = new AppButton(ButtonKind::solid, QStringLiteral("대화 상대 초대"));
    cta_->setObjectName(QStringLiteral("draft-invite-cta"));
    cta_->setIcon(glyph::userPlus);
    connect(cta_, &QAbstractButton::clicked, this, [this] { inviteAndCreate(); });
    empty_ = new EmptyState(glyph::users, QStringLiteral("대화 상대를 초대하세요"),
                            QStringLiteral("한 명이면 1:1 대화, 여러 명이면 그룹 대화가 시작돼요."), cta_);
    spinner_ = new QWidget;
    auto* spin = new QVBoxLayout(spinner_);
    spin->addWidget(new ProgressRing(32), 0, Qt::AlignCenter);
    backdrop_->addWidget(empty_);
    backdrop_->addWidget(spinner_);
    col->addWidget(backdrop, 1);
    auto* line2 = new QFrame;
    line2->setFrameShape(QFrame::HLine);
    col->addWidget(line2);

    // The room's composer, switched off until the conversation exists.
    auto* composer = new Composer(container, Composer::Options{});
    composer->setObjectName(QStringLiteral("draft-composer"));
    composer->field()->setPlaceholderText(QStringLiteral("대화 상대를 초대하면 메시지를 보낼 수 있어요"));
    composer->setEnabled(false);
    composer_ = composer;
    auto* foot = new QWidget;
    auto* footCol = new QVBoxLayout(foot);
    footCol->setContentsMargins(12, 8, 12, 12);
    footCol->addWidget(composer);
    col->addWidget(foot);
}

// `isHidden()` reports the explicit setting, so the answer is right even before the window is on
// screen, when `isVisible()` would be false.
bool NewChatScreen::backShown() const { return back_ && !back_->isHidden(); }

void NewChatScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Visibility is set before the margins, which depend on it: 4 on the left with the button, 16
    // without.
    if (back_ && o_.backAtPhoneWidthOnly) back_->setVisible(isPhoneWidth(this));
    // The title starts at the usual margin only without the back button.
    headerRow_->layout()->setContentsMargins(backShown() ? 4 : 16, 0, 8, 0);
}

// `inviteAndCreate()` turns this off again after an `ApiError`. After success it stays on, so a
// further invitation from this screen returns at once.
void NewChatScreen::setBusy(bool busy) {
    busy_ = busy;
    invite_->setEnabled(!busy);
    cta_->setEnabled(!busy);
    backdrop_->setCurrentWidget(busy ? spinner_ : empty_);
}

QCoro::Task<void> NewChatScreen::inviteAndCreate() {
    if (busy_) co_return;
    // The screen can be destroyed while the coroutine is suspended, so `self` is tested after each
    // wait before any member is used.
    QPointer<NewChatScreen> self = this;
    Container* c = &container_;
    std::optional<std::vector<Person>> chosen;
    if (o_.choosePeople) chosen = co_await o_.choosePeople(this);
    else chosen = co_await showInviteDialog(this, *c);
    // A dismissed picker or an empty choice ends here, before `setBusy()`, so the screen looks as
    // it did.
    if (!self || !chosen || chosen->empty()) co_return;
    // Read after the picker closes, as the session may have changed meanwhile. The local pointer
    // keeps it alive during the request even if the screen goes away.
    const std::shared_ptr<ChatSession> session = c->read(chatSessionProvider);
    if (!session) co_return;
    setBusy(true);
    std::optional<RoomRef> room;
    std::optional<QString> failure;
    try {
        // One person opens a direct room; three people send three ids and a name built from those
        // three for a group.
        if (chosen->size() == 1) {
            room = co_await openDirectRoom(session, chosen->front().id);
        } else {
            std::vector<QString> ids;
            for (const Person& p : *chosen) ids.push_back(p.id);
            const RoomDetail group = co_await RoomService(session).createGroupRoom(defaultGroupName(*chosen), std::move(ids));
            room = RoomRef{group.id, roomKindFromText(group.type)};
        }
    } catch (const ApiError& e) {
        // Kept as text and shown below, after the check that the screen still exists.
        failure = e.message();
    }
    if (!self) co_return;
    if (failure) {
        setBusy(false);
        showSnackMessage(self, *failure);
        co_return;
    }
    // The callback may navigate away and destroy this screen, so nothing touches members after it.
    if (room && o_.onCreated) o_.onCreated(*room);
}

QWidget* makeNewChatRoutePage(Container& container) {
    // The callbacks are needed before the screen exists, so they share a holder that is filled
    // after construction. It holds a weak pointer, which turns null when the page is destroyed and
    // makes late calls do nothing.
    auto self = std::make_shared<QPointer<QWidget>>();
    NewChatScreen::Options o;
    o.onCreated = [self](const RoomRef& room) {
        const QString type = room.kind == RoomKind::direct ? QStringLiteral("direct") : QStringLiteral("group");
        if (*self) routerOf(*self).go(roomRoutePath(room.id, type));
    };
    o.onBack = [self] {
        if (*self) goBackFromRoom(self->data());
    };
    o.backAtPhoneWidthOnly = true;
    auto* screen = new NewChatScreen(container, std::move(o));
    *self = screen;
    return screen;
}

}  // namespace kesto

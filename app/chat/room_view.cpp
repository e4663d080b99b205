/*
 * Shows one chat room: a state object holds the messages, read line, reply target and panel flags,
 * and a widget draws the header, message list, composer and side panels from it. Container
 * listeners, link events and clicks change the state and call changed(), which runs rebuild() and
 * then draw(). rebuild() picks the session and room, fixes the read line while the view is
 * unplaced, and hands new list content to the model; draw() then reads the result. The list
 * measures its offset from the newest message, so 0 is the bottom. The first placement waits for
 * the initial sync or its timer, and marking as read waits for the placement.
 */
#include "chat/room_view.h"

#include <QClipboard>
#include <QDropEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "chat/arrival_preview.h"
#include "chat/chat_holders.h"
#include "chat/chat_text_scale.h"
#include "chat/composer.h"
#include "chat/in_room_search.h"
#include "chat/message_list_controls.h"
#include "chat/message_actions.h"
#include "chat/message_list_view.h"
#include "link/message_outbox.h"
#include "chat/message_rules.h"
#include "chat/room_actions.h"
#include "chat/room_back.h"
#include "chat/room_header.h"
#include "chat/room_keys.h"
#include "chat/room_routes.h"
#include "chat/room_info.h"
#include "chat/room_side_panel.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/memory_release.h"
#include "core/router.h"
#include "core/snack.h"
#include "files/room_files.h"
#include "frame_model/frame_holders.h"
#include "frame_model/phone_pages.h"
#include "platform/chat_window_registry.h"
#include "platform/chat_window_scope.h"
#include "platform/desktop_holders.h"
#include "platform/idle_watcher.h"
#include "settings_model/appearance_settings.h"
#include "chat/route_wrappers.h"
#include "link/chat_session.h"
#include "store/room_store.h"
#include "link/sync_engine.h"
#include "ui/buttons.h"
#include "ui/motion.h"
#include "ui/paint_utils.h"
#include "ui/pane_activity.h"
#include "ui/panes.h"
#include "ui/reporters.h"
#include "ui/scrim.h"
#include "ui/theme.h"

namespace kesto {

// A null or hidden widget gives false at once. The window is tested as well because a minimized
// window can still count its children as visible, and messages there must not be marked read.
bool isRouteOnTop(const QWidget* widget) {
    // Pages of other routes and branches are hidden: the one shown is the top of every level.
    if (!widget || !widget->isVisible()) return false;
    const QWidget* window = widget->window();
    return window->isVisible() && !window->isMinimized();
}

// ---- state -----------------------------------------------------------------------------------

RoomViewState::RoomViewState(Container& container, QString id, RoomView* view)
    : QObject(view),
      roomId(std::move(id)),
      container_(container),
      view_(view),
      messagesHolder_(messagesProvider(roomId)),
      clock_(container.read(clockProvider)),
      content_(std::make_shared<MessageListContent>()),
      containerAlive_(container.lifetime()) {}

// Listeners go before scope_ ends, so no container or typing event can start new work on a
// half-dismantled state. Ending the scope last makes the guards held by running coroutines and
// scroll callbacks fail.
RoomViewState::~RoomViewState() {
    // The end of the view: the side panel flag goes back after the current work.
    if (membersPanelOpen || filesPanelOpen) releasePanelClaim();
    if (dropWindow) dropWindow->clearDropHandler();
    typingSubscription_.reset();
    subscriptions_.clear();
    scope_.end();
}

// Rows of the content last built by updateContent(), not the holder's newest value. The row
// numbers inside items refer to this list, so the two must be used together.
const MessageRows& RoomViewState::messages() const { return content_->rows; }

QString RoomViewState::myId() const { return session ? session->account.id : QString(); }

void RoomViewState::startSession(std::shared_ptr<ChatSession> s) { (void)s; }

void RoomViewState::releasePanelClaim() {
    // After the current work: the owner is tested then, so a claim another view took meanwhile
    // stays with it.
    Container* c = &container_;
    // The timer below has no context object, so it also fires when this state is already
    // destroyed. It therefore captures nothing that needs the state: the container is reached
    // through its own life guard, and the owner pointer serves just as an identity.
    LifeGuard alive = containerAlive_;
    const void* owner = this;
    QTimer::singleShot(0, [c, alive, owner] {
        if (!alive) return;
        try {
            c->read(roomPanelClaimProvider.notifier()).releaseBy(owner);
        } catch (...) {
        }
    });
}

// Gives 0 when no loaded row has a seq, for example when the room is empty or holds just pending
// messages. maybeMarkRead() then finds nothing newer than the stored read position.
std::int64_t RoomViewState::highestLoadedSeq() const {
    const MessageRows& rows = messages();
    std::int64_t best = 0;
    // Rows come by seq with pending ones last: the first seq from the end is the highest.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (it->seq) return std::max(best, *it->seq);
    return best;
}

// Runs from the constructor and again on each rebuild(), so an unchanged session must return
// before anything is started. A new session starts a first sync and moves the typing subscription;
// a null one just drops the subscription.
void RoomViewState::onSessionChanged(const std::shared_ptr<ChatSession>& next) {
    if (next == session) return;
    session = next;
    // The QObject is the context of the typing connection, so destroying it disconnects the old
    // session's client.
    typingSubscription_.reset();
    if (!next) return;
    scope_.start(firstSync(next), QStringLiteral("대화방을 불러오지 못했습니다"));
    if (next->realtime) {
        typingSubscription_ = std::make_unique<QObject>();
        connect(next->realtime.get(), &RealtimeClient::typingEvents, typingSubscription_.get(),
                [this](const TypingEvent& e) { onTyping(e); });
    }
}

// The session is taken by value so that it stays alive across the awaits, and the guard is tested
// after them because the view may have closed in between. A failed sync still goes on to the
// stored read position and ends the initial load, so the room opens with what is on disk.
QCoro::Task<void> RoomViewState::firstSync(std::shared_ptr<ChatSession> s) {
    const LifeGuard guard = scope_.guard();
    const QString id = roomId;
    try {
        if (s->syncEngine) co_await s->syncEngine->loadRoomOnce(id);
    } catch (...) {
        // The sync reports its own errors.
    }
    if (!guard) co_return;
    try {
        const std::optional<RoomRow> found = co_await RoomStore::findRoom(*s->database, id);
        // The line is raised, not lowered, and just before the view is placed. With readSeq 40 and
        // a stored 45 it becomes 45; with a stored 38 it stays 40. After placement the line must
        // stay where the user saw it.
        if (guard && view_->mounted() && found && !positioned && (!readSeq || *readSeq < found->myLastReadSeq))
            readSeq = found->myLastReadSeq;
    } catch (...) {
    }
    if (guard) markInitialLoadDone();
}

// Reached from both firstSync() and the wait timer, whichever comes first; the second caller stops
// at the initialLoadDone test. changed() leads to the rebuild() that queues the placement at the
// read line.
void RoomViewState::markInitialLoadDone() {
    loadWaitTimer_.reset();
    if (!view_->mounted() || initialLoadDone) return;
    initialLoadDone = true;
    changed();
    releaseFreedMemory();  // what loading the room read and built on the way is freed by now
}

void RoomViewState::onLinkStatus(std::optional<RealtimeLinkState> status) {
    const std::optional<RealtimeLinkState> previous = std::exchange(lastLinkStatus_, status);
    // Loads the room again just on a change from a known other state to online. An empty previous
    // status does not count, since the session's first sync covers the start, and online to online
    // is ignored.
    if (status != RealtimeLinkState::online || !previous || *previous == RealtimeLinkState::online) return;
    if (!session || !session->syncEngine) return;
    auto sync = session->syncEngine;
    // The engine and the id are passed as parameters, not captured: a coroutine's parameters live
    // in its frame, while captures would die with the temporary lambda at its first suspension.
    scope_.start([](std::shared_ptr<SyncEngine> engine, QString id) -> QCoro::Task<void> {
        try {
            co_await engine->loadRoomOnce(id);
        } catch (...) {
        }
    }(sync, roomId), QStringLiteral("대화방을 다시 맞추지 못했습니다"));
}

void RoomViewState::onTyping(const TypingEvent& e) {
    // Typing is shown just for direct rooms and for someone other than this account. Without a
    // known room the type can't be tested, so the event is dropped.
    if (e.roomId != roomId || e.userId == myId() || !room || room->room.type != QLatin1String("direct")) return;
    typingUserId = e.userId;
    changed();
    // A further event replaces the handle, so the line lasts kTypingLife counted from the latest
    // event rather than the first.
    typingTimer_ = clock_->startTimer(kTypingLife, [this] {
        typingTimer_.reset();
        if (!view_->mounted()) return;
        typingUserId.reset();
        changed();
    });
}

// The view can move between the main window and a pop-out, so the handler follows it: the old
// window is cleared before the new one is set. Outside a pop-out there is no target, and drops
// arrive through the view's own drop events.
void RoomViewState::attachDropTarget() {
    ChatWindowScope* target = ChatWindowScope::of(view_);
    if (target == dropWindow) return;
    if (dropWindow) dropWindow->clearDropHandler();
    dropWindow = target;
    if (!target) return;
    target->setDropHandler([this, guard = scope_.guard()](const QStringList& paths) {
        if (!guard || !view_->mounted() || paths.isEmpty()) return;
        if (onDroppedPaths) onDroppedPaths(paths);
    });
}

// Called on show and hide. It moves the drop handler, restarts the read line when the pane comes
// back, closes side panels when it goes away, and tries to mark as read when the view is on top.
void RoomViewState::onSurroundingsChanged() {
    attachDropTarget();
    const bool onTop = isRouteOnTop(view_);
    // paneWasActive is unset before the first call, and an unset value does not equal false. So
    // the first show keeps the state the constructor prepared, and a later change from inactive to
    // active resets it.
    const bool active = PaneActivityScope::of(view_).active;
    // Shown again after being hidden (not the first change): start from the read line again.
    if (active && paneWasActive == false) {
        resetTransientState();
        changed();
    }
    paneWasActive = active;
    if (!active && (membersPanelOpen || filesPanelOpen)) {
        membersPanelOpen = false;
        filesPanelOpen = false;
        changed();
        releasePanelClaim();
    }
    if (onTop) scheduleMarkRead();
}

// One call sets both flags, so a caller can switch from one panel to the other without a state
// where both are closed. Pop-out windows stop before the claim, which views of the main window
// share. Losing that claim closes the panels through the listener set in the RoomView constructor.
void RoomViewState::setSidePanels(bool files, bool members) {
    if (files == filesPanelOpen && members == membersPanelOpen) return;
    filesPanelOpen = files;
    membersPanelOpen = members;
    changed();
    if (ChatWindowScope::of(view_)) return;
    auto& claim = container_.read(roomPanelClaimProvider.notifier());
    if (files || members) claim.claim(this);
    else claim.releaseBy(this);
}

// ---- reply target ----------------------------------------------------------------------------

void RoomViewState::setReplyTarget(const MessageRow& row) {
    replyTarget = row;
    changed();
}

void RoomViewState::clearReplyTarget() {
    if (!replyTarget) return;
    replyTarget.reset();
    changed();
}

// Empty when there is no target; a sender missing from names gets a fixed placeholder, so the
// composer still shows a reply heading.
QString RoomViewState::replyTargetName() const {
    if (!replyTarget) return {};
    const QString name = names.value(replyTarget->senderId);
    return name.isEmpty() ? QStringLiteral("알 수 없음") : name;
}

QString RoomViewState::replyTargetPreview() const {
    if (!replyTarget) return {};
    return replyTarget->deleted ? QStringLiteral("삭제된 메시지입니다") : replyPreviewText(*replyTarget);
}

// Clearing positioned is what restarts the placement: the next rebuild() takes readSeq and maxSeq
// afresh and queues positionAtReadLine(). Dropping the button timer's handle lets that timer run
// once more for the new line. Callers must follow with changed(), as nothing is redrawn from here.
void RoomViewState::resetTransientState() {
    readSeq.reset();
    maxSeq = 0;
    positioned = false;
    readLineStale = false;
    readLineAbove = false;
    readLineOffset.reset();
    readLineButtonDismissed = false;
    readLineButtonTimer_.reset();
}

// A pop-out answers for itself, and a closed one counts as unfocused; otherwise the main window's
// focus provider decides.
bool RoomViewState::isWindowFocused() const {
    if (const ChatWindowScope* scope = ChatWindowScope::of(view_)) return !scope->windowClosed() && scope->isForegroundWindow();
    return container_.read(mainWindowFocusedProvider);
}

// Many updates in one turn of the event loop lead to a single maybeMarkRead(). It runs after the
// current work, when the rows and the scroll position have settled, and the context object drops
// the call if the state is destroyed first.
void RoomViewState::scheduleMarkRead() {
    if (markReadQueued_) return;
    markReadQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        markReadQueued_ = false;
        maybeMarkRead();
    });
}

// Marks the room read when the user is present, at the bottom and has this view on top. When the
// user is away it just notes that unread messages came, so that the read line can be shown on
// return.
void RoomViewState::maybeMarkRead() {
    // Cheap exits first: this runs after every update.
    if (!session || !view_->mounted()) return;
    // Before placement, or during the opening jump, the offset says nothing about what the user
    // has seen, so marking now could count unread messages as read.
    if (!room || !positioned || jumping) return;
    const std::int64_t a = room->room.myLastReadSeq;
    if (isWindowFocused() && container_.read(userActiveProvider)) {
        if (!atBottom) return;
        if (!isRouteOnTop(view_)) return;
        // With a stored read position of 43 and a highest loaded seq of 43 there is nothing to
        // mark; with 40 and 43 the code goes on.
        if (a >= highestLoadedSeq()) return;
        if (readLineStale) {
            readLineStale = false;
            // When the items already hold a read line at the stored position, marking goes ahead.
            // Otherwise the view is placed again first and nothing is marked in this pass; the
            // placement ends with scheduleMarkRead(), and by then readLineStale is false.
            if (readLineIndex(items) < 0 || readSeq != a) {
                // First show the read line above what came while the user was away.
                resetTransientState();
                changed();
                return;
            }
        }
        if (!session->syncEngine) return;
        scope_.start([](std::shared_ptr<SyncEngine> engine, QString id) -> QCoro::Task<void> {
            try {
                co_await engine->markRoomRead(id);
            } catch (...) {
            }
        }(session->syncEngine, roomId), QStringLiteral("읽음 표시를 하지 못했습니다"));
        return;
    }
    const QString me = myId();
    // One message from someone else past the stored position is enough. Own messages and rows
    // without a seq do not make the line stale.
    for (const MessageRow& m : messages())
        if (m.seq && *m.seq > a && m.senderId != me) {
            readLineStale = true;
            return;
        }
}

// Compares the newest row's client id with the last one seen to tell an arrival from a mere change
// of older rows. The first load has no earlier id, so it counts as no arrival, and an empty list
// keeps the remembered id.
void RoomViewState::onMessagesChanged(const MessageRows& rows) {
    // The rows themselves are taken from the holder when the list is built again.
    ++messagesVersion_;
    messagesLoaded = true;
    std::optional<QString> newId;
    if (!rows.empty()) newId = rows.back().clientId;
    // An own message scrolls down, another's message away from the bottom raises the new-message
    // button, and one at the bottom gets the entrance effect. Notices from others cause neither
    // button nor effect.
    if (lastNewestClientId && newId && *lastNewestClientId != *newId) {
        const MessageRow& newest = rows.back();
        const bool notice = newest.kind == QLatin1String("notice");
        if (newest.senderId == myId()) {
            // Scrolled once the new row is laid out.
            QTimer::singleShot(0, this, [this] { scrollToLatest(); });
        } else if (!atBottom && !notice) {
            newMessageMarker = true;
        } else if (atBottom && !notice) {
            arrivingClientId = newId;
        }
    }
    if (newId) lastNewestClientId = newId;
    changed();
}

// Builds the list content and gives it to the model. The version counter and the three builder
// arguments tell whether anything changed, so redraws for names, typing or highlights cost no
// rebuild of the items.
void RoomViewState::updateContent() {
    const QString me = myId();
    const bool sameArguments = readSeq == builtReadSeq_ && maxSeq == builtMaxSeq_ && me == builtMyId_;
    if (messagesVersion_ == builtVersion_ && sameArguments) return;
    // A new content object is filled and swapped in at the end, so the old rows remain available
    // for comparison while the new ones are prepared.
    auto next = std::make_shared<MessageListContent>();
    // While the holder has no value, for example during loading or after an error, the rows
    // already shown are kept instead of emptying the list.
    const MessageRows* current = container_.read(messagesHolder_).valueOrNull();
    next->rows = current ? *current : content_->rows;
    const MessageListContent& old = *content_;
    // Rows only appended after rows whose item fields stayed: the items before them stay too.
    int from = -1;
    // Reuse needs the same read line, newest seq and account, since these shape the items, and at
    // least as many rows as before. With 200 old rows and 203 new ones, rows 0 to 199 are
    // compared; if all match, just rows 200 to 202 are built.
    if (sameArguments && builtVersion_ != ~0ull && !old.rows.empty() && next->rows.size() >= old.rows.size()) {
        from = int(old.rows.size());
        for (int i = 0; i < from; ++i)
            if (!old.rows.sameRowAt(size_t(i), next->rows, size_t(i)) &&
                !sameItemFields(old.rows[size_t(i)], next->rows[size_t(i)])) {
                from = -1;
                break;
            }
    }
    MessageItemsBuilder builder(me, readSeq, maxSeq);
    if (from > 0) {
        next->items = old.items;
        next->keys = old.keys;
        next->positions = old.positions;
        next->rowById = old.rowById;
        // The builder has to take up its state from the existing items before add() continues, or
        // the first appended row would be treated as the start of the list.
        builder.resume(next->items, next->rows);
    } else {
        from = 0;
        // Leaves room for items that are not messages, such as day pills and the read line. 160
        // rows reserve 160 + 10 + 2 = 172 items, and 173 keys because the top block has a key but
        // no item.
        next->items.reserve(next->rows.size() + next->rows.size() / 16 + 2);
        next->keys.reserve(qsizetype(next->rows.size() + next->rows.size() / 16 + 3));
        // The top block takes position 0, so item i stands at list position i + 1. The scrolling
        // code relies on this shift wherever it computes index + 1.
        next->keys << kChatTopKey;
        next->positions->reserve(qsizetype(next->rows.size() + next->rows.size() / 16 + 3));
        next->positions->insert(kChatTopKey, 0);
        next->rowById->reserve(qsizetype(next->rows.size()));
    }
    // Taken after the reuse branch, so keys are made just for the items that add() appends below.
    const std::size_t firstNew = next->items.size();
    builder.add(next->rows, from, next->items);
    for (std::size_t k = firstNew; k < next->items.size(); ++k) {
        const QString key = messageListItemKey(next->items[k], next->rows);
        // The position is read before the key is appended, so it equals the place the key is about
        // to take: with just the top key present, the first item gets 1.
        next->positions->insert(key, int(next->keys.size()));
        next->keys << key;
    }
    // Rows without an id are left out, so a reply can find its quoted message by id just among
    // rows that have one.
    for (int i = from; i < int(next->rows.size()); ++i)
        if (const auto& id = next->rows[size_t(i)].id) next->rowById->insert(*id, i);
    // items and content_ must be replaced in the same pass, because each item's row is an index
    // into content_->rows.
    items = next->items;
    builtVersion_ = messagesVersion_;
    builtReadSeq_ = readSeq;
    builtMaxSeq_ = maxSeq;
    builtMyId_ = me;
    content_ = next;
    view_->model_->setContent(content_);
}

// Recomputes the state from the providers before each draw(). Without a session or a matching room
// it stops early and leaves the built content alone; draw() then hides the room or shows the
// not-found page.
void RoomViewState::rebuild() {
    const std::shared_ptr<ChatSession> current = container_.read(chatSessionProvider);
    onSessionChanged(current);
    if (!session) {
        room.reset();
        return;
    }
    room.reset();
    if (const RoomList* rooms = container_.read(roomListProvider).valueOrNull())
        for (const RoomWithMembers& r : *rooms)
            if (r.room.id == roomId) {
                room = r;
                break;
            }
    if (!room) return;
    // When the users are not available the previous map stays, so names do not vanish during a
    // reload.
    if (const UsersById* users = container_.read(usersByIdProvider).valueOrNull()) usersById = *users;
    names = roomNamesMap(room->members, usersById);
    if (!positioned) {
        // Taken while the view is being placed; frozen afterwards so the line stays put.
        if (!readSeq || *readSeq < room->room.myLastReadSeq) readSeq = room->room.myLastReadSeq;
        // Read from the holder rather than messages(), since the content is brought up to date
        // further down. maxSeq and the rows passed to the builder then belong together.
        std::int64_t highest = 0;
        const MessageRows* current = container_.read(messagesHolder_).valueOrNull();
        const MessageRows& rows = current ? *current : messages();
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            if (it->seq) {
                highest = *it->seq;
                break;
            }
        if (highest > maxSeq) maxSeq = highest;
    }
    // Must follow the block above: the items are built from readSeq and maxSeq, and placing the
    // view needs those items.
    updateContent();
    // Placement waits for the initial load and for the first message value. It is queued so that
    // the draw() after this rebuild runs first, and the flag keeps several rebuilds from queueing
    // it twice.
    if (initialLoadDone && !positioned && messagesLoaded && !positionQueued_) {
        positionQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            positionQueued_ = false;
            positionAtReadLine();
        });
    }
    scheduleMarkRead();
}

// ---- scrolling -------------------------------------------------------------------------------

void RoomViewState::scrollToLatest() {
    MessageListView* list = view_->list_;
    // The negated comparison also starts a run when the offset is NaN, which a plain offset > 0
    // would not.
    if (!list->hasPosition() || !(list->offset() <= 0)) list->animateTo(0, kLatestMs, easeOut());
}

// Brings an item into view although its row may not be built, so its exact place may be unknown.
// It jumps by estimate until the row exists and leaves the exact aim to revealBuilt(). done is
// also called when the tries run out or the list has no position, so callers can rely on it to
// clear flags such as jumping.
void RoomViewState::scrollToItem(int index, const QString& key, double alignment, std::function<void()> done) {
    MessageListView* list = view_->list_;
    // Bars just added or removed above the list (the pinned notice, the search) give it its
    // height before anything is measured against it.
    if (QLayout* column = view_->column_->layout()) column->activate();
    const int position = index + 1;
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        if (!view_->mounted()) break;
        if (list->builtRow(key)) {
            revealBuilt(position, key, alignment, kRevealAttempts, std::move(done));
            return;
        }
        if (!list->hasPosition()) break;
        // Far from the built part: jump by estimate, then half a screen at a time. The list lays
        // itself out at once, so the next try sees the rows of the new place.
        const int n = int(items.size());
        // r counts the items below the target, as offsets grow towards older messages. With 201
        // items and index 50, r is 150 and the estimate 150 / 200 = 0.75 of the extent. The max()
        // avoids dividing by zero for a single item.
        const int r = n - 1 - index;
        const double maxE = list->maxExtent();
        double target = std::clamp(double(r) / std::max(n - 1, 1) * maxE, 0.0, maxE);
        // The estimate would leave the list where it is, and repeating it would change nothing.
        // Half a viewport towards older rows, or towards the newest for the last item, makes other
        // rows get built.
        if (std::abs(target - list->offset()) < 1)
            target = std::clamp(list->offset() + (r > 0 ? 1 : -1) * list->viewportHeight() / 2, 0.0, maxE);
        list->jumpTo(target);
    }
    if (done) done();
}

// Animates to the item and checks on arrival whether it still stands where it was aimed at.
// alignment is passed to revealOffset() unchanged, so each retry aims for the same place in the
// viewport.
void RoomViewState::revealBuilt(int position, const QString& key, double alignment, int attempts, std::function<void()> done) {
    MessageListView* list = view_->list_;
    const double target = std::clamp(list->revealOffset(position, alignment), 0.0, list->maxExtent());
    // The run may end elsewhere: rows measured on the way, a bar that came or went above the list
    // (the pinned notice, the closing search) move the item. Aim again from where it stands.
    list->animateTo(target, kRevealMs, easeInOutCubic(), [this, guard = scope_.guard(), position, key, alignment, attempts,
                                                          done = std::move(done)]() mutable {
        // After the scope has ended neither the list nor done may be touched, so the callback
        // leaves without calling done.
        if (!guard) return;
        MessageListView* l = view_->list_;
        // A key that now has another position means rows were inserted or removed before it. The
        // old position would aim at a different row, so no further run is made.
        const bool mounted = view_->mounted() && l->builtRow(key) && view_->model_->positionOf(key) == position;
        const double again = mounted ? std::clamp(l->revealOffset(position, alignment), 0.0, l->maxExtent()) : l->offset();
        // A new run needs a finished one, so a scroll by the user that cut the animation short is
        // respected. Differences under one pixel count as arrived, and the falling attempts value
        // ends the chain if the layout keeps moving.
        if (mounted && l->lastRunReached() && attempts > 1 && std::abs(again - l->offset()) >= 1) {
            revealBuilt(position, key, alignment, attempts - 1, std::move(done));
            return;
        }
        if (done) done();
    });
}

// Places the view once per opening or return. positioned is set before any scrolling, so a
// rebuild() during the jump neither queues a second placement nor moves the line.
void RoomViewState::positionAtReadLine() {
    if (positioned || !view_->mounted()) return;
    const int index = readLineIndex(items);
    positioned = true;
    changed();
    MessageListView* list = view_->list_;
    if (index >= 0 && list->hasPosition()) {
        const int position = index + 1;
        if (list->builtRow(kReadLineKey)) {
            const double o = list->revealOffset(position, 0);
            const double h = list->heightAt(position);
            const double cur = list->offset();
            // The jump is skipped when the line is wholly in view. With offset 0, a viewport of
            // 600 and a line at 500 with height 30, 500 to 530 fits; at 580 it would reach 610,
            // and the list scrolls.
            if (o >= cur && o + h <= cur + list->viewportHeight()) {
                updateReadLineButton();
                scheduleMarkRead();
                return;
            }
        }
        // Holds back maybeMarkRead() until the scroll is over. The callback clears the flag and
        // schedules the marking that was refused meanwhile.
        jumping = true;
        scrollToItem(index, kReadLineKey, 1.0, [this, guard = scope_.guard()] {
            if (!guard) return;
            jumping = false;
            updateReadLineButton();
            scheduleMarkRead();
        });
        return;
    }
    updateReadLineButton();
    scheduleMarkRead();
}

// Works on loaded messages; an id that is not among the items does nothing. The row is highlighted
// for kHighlightLife and scrolled to the middle of the list.
void RoomViewState::jumpToMessage(const std::optional<QString>& messageId) {
    if (!messageId) return;
    const MessageRows& rows = messages();
    int index = -1;
    for (int i = 0; i < int(items.size()); ++i) {
        const MessageListItem& item = items[size_t(i)];
        if (item.kind == MessageListItem::Kind::message && rows[size_t(item.row)].id == messageId) {
            index = i;
            break;
        }
    }
    if (index < 0) return;
    // Copied out before changed(), because rows refers to the current content and a rebuild
    // replaces that object.
    const QString clientId = rows[size_t(items[size_t(index)].row)].clientId;
    highlightedClientId = clientId;
    changed();
    highlightTimer_ = clock_->startTimer(kHighlightLife, [this] {
        highlightTimer_.reset();
        if (!view_->mounted()) return;
        highlightedClientId.reset();
        changed();
    });
    scrollToItem(index, messageItemKey(clientId), 0.5);
}

// The button is dismissed even when no line is left to jump to, so a press always removes it until
// the line is taken afresh.
void RoomViewState::jumpToReadLine() {
    const int index = readLineIndex(items);
    readLineButtonDismissed = true;
    changed();
    if (index >= 0) scrollToItem(index, kReadLineKey, 1.0);
}

void RoomViewState::onScroll() {
    MessageListView* list = view_->list_;
    if (!list->hasPosition()) return;
    updateReadLineButton();
    const double off = list->offset();
    // A slack is allowed so that a tiny offset still counts as the bottom. The state changes just
    // when this value flips, which keeps ordinary scrolling from redrawing the view.
    const bool nowAtBottom = off <= kBottomSlack;  // NaN counts as not at the bottom
    if (nowAtBottom != atBottom) {
        atBottom = nowAtBottom;
        if (atBottom) newMessageMarker = false;
        changed();
        if (atBottom) scheduleMarkRead();
    }
}

void RoomViewState::updateReadLineButton() {
    MessageListView* list = view_->list_;
    if (!view_->mounted() || !positioned || !list->hasPosition()) return;
    const int index = readLineIndex(items);
    // The offset can be measured just while the line's row is built. The last value is kept, so
    // the test below still works after the row has scrolled far enough away to be dropped.
    if (index >= 0 && list->builtRow(kReadLineKey)) readLineOffset = list->revealOffset(index + 1, 0);
    // With an offset of 200 and a viewport of 600 the visible part ends at 800: a line at 900 is
    // above it and shows the button, a line at 800 does not.
    const bool above = index >= 0 && readLineOffset && *readLineOffset > list->offset() + list->viewportHeight();
    if (above == readLineAbove) return;
    readLineAbove = above;
    changed();
    if (above && !readLineButtonDismissed && !readLineButtonTimer_) {
        readLineButtonTimer_ = clock_->startTimer(kReadLineButtonLife, [this] {
            if (!view_->mounted()) return;
            // The handle stays set: the button's timer runs once until the line is taken afresh.
            readLineButtonDismissed = true;
            changed();
        });
    }
}

// ---- view ------------------------------------------------------------------------------------

namespace {

QLabel* label(const QString& key, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(key);
    return l;
}

}  // namespace

RoomView::RoomView(Container& container, const QString& roomId, QWidget* parent)
    : QWidget(parent), container_(container), state_(new RoomViewState(container, roomId, this)) {
    setObjectName(QStringLiteral("room-view"));
    // Files dropped anywhere on the room (the message list, the header) go where the composer's
    // drops go; the composer takes its own first.
    setAcceptDrops(true);
    // Created in the constructor body, once the state object is complete, as the filter takes a
    // reference to it.
    state_->keyFilter_ = std::make_unique<RoomKeyFilter>(*state_);
    model_ = new MessageListModel(this);
    // Has to come before the first draw(): the header offers invite and leave just when these
    // hooks are set, and the message tiles share the actions filled in here.
    installRoomActions();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    notFound_ = label(QStringLiteral("room-not-found"), this);
    notFound_->setAlignment(Qt::AlignCenter);
    column_ = new QWidget(this);
    column_->setObjectName(QStringLiteral("chat-backdrop-pane"));
    // Needs notFound_ and column_ to exist, since it moves both into the frame it builds.
    buildFrame(outer);

    auto* col = new QVBoxLayout(column_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    header_ = new RoomHeader(container, column_);
    col->addWidget(header_);

    messageArea_ = new QWidget(column_);
    messageArea_->setObjectName(QStringLiteral("chat-backdrop"));
    messageArea_->setAutoFillBackground(true);
    auto* areaLayout = new QVBoxLayout(messageArea_);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    // Rows are made on demand by buildRow(), so the list asks for widgets just for the positions
    // it builds. Position 0 is the top block.
    list_ = new MessageListView(model_, [this](int position) { return buildRow(position); });
    // The messages at the chosen chat text size; the buttons over them keep the kit's.
    textScale_ = new ChatTextScale(container, list_, messageArea_);
    textScale_->onScaleChanged = [this] { list_->measureAgain(); };
    areaLayout->addWidget(textScale_);
    emptyText_ = label(QStringLiteral("room-empty"), messageArea_);
    emptyText_->setText(QStringLiteral("대화를 시작해 보세요"));
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->hide();
    jumpReadLine_ = new AppButton(ButtonKind::outlined, QStringLiteral("안 읽은 곳으로"), messageArea_);
    jumpReadLine_->setObjectName(QStringLiteral("jump-read-line"));
    jumpReadLine_->setIcon(kArrowUpGlyph);
    jumpReadLine_->hide();
    newMessage_ = new AppButton(ButtonKind::solid, QStringLiteral("새 메시지 ↓"), messageArea_);
    newMessage_->setObjectName(QStringLiteral("new-message-button"));
    newMessage_->hide();
    // The buttons and the empty state lie over the list without a layout, so the area's resize
    // events must be caught to place them.
    messageArea_->installEventFilter(this);
    col->addWidget(messageArea_, 1);

    typing_ = label(QStringLiteral("typing-line"), column_);
    typing_->setContentsMargins(16, 4, 16, 4);
    typing_->hide();
    col->addWidget(typing_);
    col->addWidget(makeUploadStrip());
    composer_ = makeComposer();
    // Its window rectangle keeps the arrival card clear of it (main window only: set when shown).
    composerReporter_ = new RectReporter(composer_, nullptr, column_);
    col->addWidget(composerReporter_);

    connect(jumpReadLine_, &QAbstractButton::clicked, state_, [this] { state_->jumpToReadLine(); });
    connect(newMessage_, &QAbstractButton::clicked, state_, [this] {
        state_->newMessageMarker = false;
        state_->changed();
        state_->scrollToLatest();
    });
    connect(list_, &MessageListView::scrolled, state_, [this] { state_->onScroll(); });

    // Start: the first sync is awaited at most 2 s.
    state_->loadWaitTimer_ = state_->clock_->startTimer(RoomViewState::kFirstSyncWait, [this] {
        state_->loadWaitTimer_.reset();
        state_->markInitialLoadDone();
    });
    state_->onSessionChanged(container.read(chatSessionProvider));
    RoomViewState* s = state_;
    s->subscriptions_.push_back(container.listen(
        s->messagesHolder_, [s](const AsyncValue<MessageRows>*, const AsyncValue<MessageRows>& next) {
            if (next.hasValue()) s->onMessagesChanged(*next.value);
        }));
    // A value already held produces no change event, so it is passed in by hand after listening
    // has begun.
    if (const auto& now = container.read(s->messagesHolder_); now.hasValue()) s->onMessagesChanged(*now.value);
    s->subscriptions_.push_back(container.listen(realtimeStatusProvider, [s](const auto*, const std::optional<RealtimeLinkState>& next) {
        s->onLinkStatus(next);
    }));
    // Records the current status so that the next event has something to compare with: a link that
    // was offline at opening and then comes online triggers a reload.
    s->lastLinkStatus_ = container.read(realtimeStatusProvider);
    s->subscriptions_.push_back(container.listen(roomPanelClaimProvider, [s](const RoomPanelClaim* previous, const RoomPanelClaim& next) {
        // Reacts when the claim passes from taken to free while this view still shows a panel.
        // Pop-outs hold no claim, so their panels stay open.
        if (previous && previous->claimed && !next.claimed && !ChatWindowScope::of(s->view_) &&
            (s->membersPanelOpen || s->filesPanelOpen)) {
            s->membersPanelOpen = s->filesPanelOpen = false;
            s->changed();
        }
    }));
    // Reacts to a change to true, so returning to the window or becoming active again tries to
    // mark the room read, while a repeated true does nothing.
    auto onTrue = [s](const bool* previous, const bool& next) {
        if (next && !(previous && *previous)) s->scheduleMarkRead();
    };
    s->subscriptions_.push_back(container.listen(mainWindowFocusedProvider, onTrue));
    s->subscriptions_.push_back(container.listen(userActiveProvider, onTrue));
    // A camera photo taken for this room: asked about after the frame, now or when one comes.
    auto onPhoto = [s](const std::optional<PendingCameraPhoto>& photo) {
        if (!photo || photo->roomId != s->roomId) return;
        const PendingCameraPhoto p = *photo;
        QTimer::singleShot(0, s, [s, p] { s->confirmCameraPhoto(p); });
    };
    s->subscriptions_.push_back(container.listen(
        pendingCameraPhotoProvider, [onPhoto](const std::optional<PendingCameraPhoto>*, const std::optional<PendingCameraPhoto>& next) {
            onPhoto(next);
        }));
    onPhoto(container.read(pendingCameraPhotoProvider));

    // rebuild() must come before draw(), which reads the room, names and items it prepared.
    // Message changes are not bound here: they arrive through onMessagesChanged(), which calls
    // changed().
    bindViewAll(this, [this] {
            state_->rebuild();
        draw();
    }, state_->changes, on(container, roomListProvider), on(container, usersByIdProvider), on(container, chatSessionProvider));
    bindTheme(this, [this] {
        applyBackdrop();
        list_->refreshBuiltRows();
        update();
    });
    bindView(this, container, chatBackgroundProvider, [this](const ChatPaneColor&) { applyBackdrop(); });
}

// The state is deleted by hand rather than left to the parent's cleanup, so its destructor still
// finds a complete RoomView and its child widgets. mounted_ turns false first so that callbacks
// refuse to work, and the null pointer is what the resize, show and hide handlers test.
RoomView::~RoomView() {
    mounted_ = false;
    delete state_;
    state_ = nullptr;
    releaseFreedMemory();
}

int RoomView::indexOfKey(const QString& key) const { return model_->positionOf(key); }

std::optional<QRect> RoomView::rectOfKey(const QString& key) const { return list_->rectOf(key); }

QWidget* RoomView::jumpReadLineButton() const { return jumpReadLine_; }
QWidget* RoomView::newMessageButton() const { return newMessage_; }
// isHidden() is false when just a parent is hidden, so the text is reported even if the window
// itself is not on screen.
QString RoomView::typingText() const { return typing_->isVisible() || !typing_->isHidden() ? typing_->text() : QString(); }

// Brings the widgets in line with the state and may run often, so costly parts compare with what
// was drawn last. It has three outcomes: nothing without a session, the not-found page without a
// room, and otherwise the full room.
void RoomView::draw() {
    const RoomViewState& s = *state_;
    const AppPalette& pal = AppPalette::of(this);
    drawUploadStrip();
    if (!s.session) {
        notFoundPage_->hide();
        split_->hide();
        guard_->setIntercept(false);
        return;
    }
    if (!s.room) {
        split_->hide();
        notFoundPage_->show();
        // The text stays empty until the room list has loaded, as a missing room can't be told
        // from one that has not arrived yet.
        const bool loaded = container_.read(roomListProvider).hasValue();
        notFound_->setText(loaded ? QStringLiteral("대화방을 찾을 수 없습니다") : QString());
        const bool phone = isPhoneWidth(this) && !ChatWindowScope::of(this);
        notFoundBar_->setVisible(phone);
        guard_->setIntercept(phone);
        return;
    }
    notFoundPage_->hide();
    split_->show();
    drawComposer();
    drawFrame();

    // The pinned notice bar, made again only when the notice changes.
    const bool unpin = canManageRoomNotice(*s.room, s.myId());
    if (s.room->room.pinnedMessageJson != pinnedJson_ || unpin != pinnedUnpin_) {
        // Remembered before parsing, so a notice that can't be read is logged once and not tried
        // again on each draw. The bar is also made anew when the right to unpin changes, because
        // its unpin hook is fixed at creation.
        pinnedJson_ = s.room->room.pinnedMessageJson;
        pinnedUnpin_ = unpin;
        delete pinned_;
        pinned_ = nullptr;
        if (pinnedJson_) {
            try {
                const PinnedMessage pinned = PinnedMessage::fromJson(json::parse(pinnedJson_->toUtf8()));
                const QString id = pinned.id;
                std::function<void()> onUnpin;
                if (unpin) onUnpin = [this] { runDetached(state_->unpinNotice(), QStringLiteral("공지를 내리지 못했습니다")); };
                pinned_ = new PinnedNoticeBar(pinned, [this, id] { state_->jumpToMessage(id); }, std::move(onUnpin), column_);
                // Index 0 is the header, so the bar goes directly below it and pushes an open
                // search panel down by one.
                static_cast<QVBoxLayout*>(column_->layout())->insertWidget(1, pinned_);
            } catch (...) {
                logDebugLine(QStringLiteral("방 공지를 읽지 못했습니다: "), describeException(std::current_exception()));
            }
        }
    }

    drawSearch();

    jumpReadLine_->setVisible(s.readLineAbove && !s.readLineButtonDismissed);
    newMessage_->setVisible(s.newMessageMarker);
    const QString typingName = s.typingUserId ? s.names.value(*s.typingUserId) : QString();
    typing_->setVisible(!typingName.isEmpty());
    typing_->setText(typingName.isEmpty() ? QString() : typingName + QStringLiteral("님이 입력 중…"));
    QFont f = themeOf(this).font(TextRole::bodySmall);
    typing_->setFont(f);
    QPalette tp = typing_->palette();
    tp.setColor(QPalette::WindowText, pal.textSecondary);
    typing_->setPalette(tp);
    notFound_->setPalette(tp);
    emptyText_->setPalette(tp);
    placeOverlays();

    // Tiles show the highlight and the names: built rows follow them.
    const QString stamp = s.highlightedClientId.value_or(QString()) + QLatin1Char('|') + QString::number(s.names.size()) +
                          QLatin1Char('|') + QString::number(isPhoneWidth(this));
    now_ = container_.read(clockProvider)->now();
    if (stamp != tileStamp_) {
        // The first draw has no earlier stamp and just records it, sparing the rows a needless
        // second build.
        const bool first = tileStamp_.isEmpty();
        tileStamp_ = stamp;
        if (!first) list_->refreshBuiltRows();
    }
    if (const std::optional<QString> arriving = s.arrivingClientId) {
        // The entrance was handed to the row just built; the mark goes after this frame.
        QTimer::singleShot(0, state_, [this, arriving] {
            // Compared again at that time, so a newer message that arrived meanwhile keeps its own
            // mark.
            if (state_->arrivingClientId == arriving) state_->arrivingClientId.reset();
        });
    }
}

// Makes the widget for one list position. The content comes from the model rather than the state,
// so the rows and the positions asked for belong to the same build.
QWidget* RoomView::buildRow(int position) {
    const RoomViewState& s = *state_;
    if (position == 0) return makeTopBlock();
    const MessageListItem* item = model_->itemAt(position);
    const MessageRows& rows = model_->content().rows;
    if (!item) return new QWidget;
    // The list may ask for rows before the first draw() has set the time that day pills are worded
    // by.
    if (now_.isNull()) now_ = container_.read(clockProvider)->now();
    switch (item->kind) {
    case MessageListItem::Kind::day: return new DayPill(item->day, now_.toLocalTime());
    case MessageListItem::Kind::readLine: return new ReadLine;
    case MessageListItem::Kind::notice: return new NoticeLine(rows[size_t(item->row)].body.value_or(QString()));
    case MessageListItem::Kind::message: break;
    }
    const MessageRow& row = rows[size_t(item->row)];
    QWidget* tile = buildMessageTile(row, item->startsGroup);
    // A tile built again while its entrance runs goes on from where it was.
    double from = 0;
    bool arriving = s.arrivingClientId == row.clientId;
    if (arriving) {
        entrances_[row.clientId].start();
    } else if (const auto it = entrances_.find(row.clientId); it != entrances_.end()) {
        // The share of the entrance already played: half of kDurationMs elapsed gives 0.5, and the
        // new tile continues from there. At 1 or more the effect is over and the entry is removed.
        from = double(it->elapsed()) / MessageArrivalEffect::kDurationMs;
        if (from < 1) arriving = true;
        else entrances_.erase(it);
    }
    return new MessageArrivalEffect(arriving, tile, from);
}

QWidget* RoomView::buildMessageTile(const MessageRow& row, bool startsGroup) {
    const RoomViewState& s = *state_;
    MessageTileContext c;
    c.names = &s.names;
    c.usersById = &s.usersById;
    c.rowById = [this](const QString& id) -> const MessageRow* {
        // An unknown id gives -1, and the range test also covers it, so a quoted message that is
        // not loaded yields null instead of a bad index.
        const int i = model_->content().rowById->value(id, -1);
        const MessageRows& all = model_->content().rows;
        return i >= 0 && i < int(all.size()) ? &all[size_t(i)] : nullptr;
    };
    c.myId = s.myId();
    c.highlightedClientId = s.highlightedClientId;
    c.arrivingClientId = s.arrivingClientId;
    c.phoneWidth = isPhoneWidth(this);
    const bool canPin = canPinMessage(row, s.room, c.myId);
    const bool canDelete = canDeleteMessage(row, c.myId, *container_.read(clockProvider));
    // Called for its effect of creating messageActions_, which is handed to the tile below.
    messageActions();
    // Built inside the list, so that what it holds (a file card) sees the window's width and
    // takes the phone layout in a narrow window; the row then takes it over.
    return new MessageTile(makeMessageTile(row, startsGroup, c), makeMessageTools(row, canPin, canDelete), messageActions_,
                           &container_, list_->viewport());
}

// Created on first use and shared by the tiles, so rebuilding rows does not build the handlers
// again. Handlers that need the view hold a QPointer, since a tile's reference can keep the
// actions alive after the view is gone.
MessageTileActions& RoomView::messageActions() {
    if (!messageActions_) {
        messageActions_ = std::make_shared<MessageTileActions>();
        QPointer<RoomView> self = this;
        messageActions_->openReplyTarget = [self](const QString& id) {
            if (self) self->state_->jumpToMessage(id);
        };
        messageActions_->copy = [](const MessageTileData& m) { QGuiApplication::clipboard()->setText(m.body); };
        messageActions_->replyRequested = [self](const MessageTileData& m) {
            if (!self || !m.id) return;
            const MessageListContent& content = self->model_->content();
            // The row is looked up at click time, so the reply uses the message as it is now and
            // not as it was when the tile was made.
            const int i = content.rowById->value(*m.id, -1);
            if (i >= 0 && i < int(content.rows.size())) self->requestReply(content.rows[size_t(i)]);
        };
    }
    return *messageActions_;
}

// ---- composer --------------------------------------------------------------------------------

Composer* RoomView::makeComposer() {
    RoomViewState* s = state_;
    Container* c = &container_;
    const QString roomId = s->roomId;
    const RoomDrafts& drafts = container_.read(roomDraftsProvider);
    Composer::Options o;
    // The draft is put in through the options, so the composer starts with the text and mentions
    // left in this room.
    if (const auto it = drafts.find(roomId); it != drafts.end()) {
        o.initialText = it->second.text;
        o.initialMentions = it->second.mentions;
    }
    // Captures the container and a copy of the room id instead of the view, so storing a draft
    // does not depend on this widget. Empty text removes the draft, and with it any mentions.
    o.onChanged = [c, roomId](const QString& text, const MentionPicks& mentions) {
        RoomDraftsNotifier& d = c->read(roomDraftsProvider.notifier());
        if (text.isEmpty()) d.clearDraft(roomId);
        else d.setDraft(roomId, RoomDraft{text, mentions});
    };
    o.onSend = [this](const ComposerMessage& m) { sendFromComposer(m); };
    o.onTyping = [s] {
        if (s->session && s->session->realtime) s->session->realtime->sendTyping(s->roomId);
    };
    o.onCancelReply = [s] { s->clearReplyTarget(); };
    o.onAttach = [s] { s->attach(); };
    // Files dropped on the composer go where a pop-out window's drops go: the room's uploads.
    o.onFilesDropped = [s](const QStringList& paths) {
        if (s->onDroppedPaths) s->onDroppedPaths(paths);
    };
    return new Composer(container_, std::move(o));
}

// Offers the members other than this account as mentions, taking the entry from usersById where
// there is one and the member row otherwise.
void RoomView::drawComposer() {
    const RoomViewState& s = *state_;
    std::vector<UserRow> others;
    if (s.room)
        for (const UserRow& m : s.room->members) {
            if (m.id == s.myId()) continue;
            const auto it = s.usersById.find(m.id);
            others.push_back(it != s.usersById.end() ? it->second : m);
        }
    composer_->setMentionCandidates(std::move(others));
    if (s.replyTarget) composer_->setReply(s.replyTargetName(), s.replyTargetPreview());
    else composer_->setReply(std::nullopt, QString());
}

// Opens, updates or removes the search panel to match searchOpen. An open panel gets just the new
// names, so typed text and results survive the redraws.
void RoomView::drawSearch() {
    RoomViewState& s = *state_;
    if (!s.searchOpen || !s.room || !s.session) {
        delete searchPanel_;  // closing and opening again starts from an empty field
        searchPanel_ = nullptr;
        return;
    }
    if (searchPanel_) {
        searchPanel_->setNames(s.names);
        return;
    }
    InRoomSearchPanel::Settings o;
    o.database = s.session->database;
    o.roomId = s.roomId;
    o.names = s.names;
    RoomViewState* state = state_;
    o.onClose = [state] {
        state->searchOpen = false;
        state->changed();
    };
    o.onResult = [this, state](const ChatMessage& m) {
        state->searchOpen = false;
        // The panel goes now (after its click) and the list takes its room before the jump aims,
        // or the message is centred in the list as it was beside the open results.
        if (searchPanel_) {
            searchPanel_->hide();
            searchPanel_->deleteLater();
            searchPanel_ = nullptr;
        }
        state->changed();
        state->jumpToMessage(m.id);
    };
    searchPanel_ = new InRoomSearchPanel(std::move(o), column_);
    // Under the header and the pinned notice.
    static_cast<QVBoxLayout*>(column_->layout())->insertWidget(pinned_ ? 2 : 1, searchPanel_);
    searchPanel_->field()->setFocus(Qt::OtherFocusReason);
}

// The target is set first and the field focused afterwards, so the user can type the answer at
// once.
void RoomView::requestReply(const MessageRow& row) {
    state_->setReplyTarget(row);
    composer_->field()->setFocus(Qt::OtherFocusReason);
}

namespace {

// Stores the message, then sends it. Only when the row could not be written does the text come
// back into the composer (or the room's draft when the room was left meanwhile).
QCoro::Task<void> sendComposed(std::shared_ptr<MessageOutbox> outbox, QString roomId, ComposerMessage m,
                               std::optional<MessageRow> target, QPointer<RoomView> view, Container* c, LifeGuard alive) {
    QString clientId;
    // Kept beyond the catch block so that the text can be given back first; the error is then
    // thrown on to the runner, which was given the message for it.
    std::exception_ptr failure;
    try {
        std::optional<QString> replyTo = target ? target->id : std::nullopt;
        clientId = co_await outbox->queueText(roomId, m.body, m.mentionIds, std::move(replyTo));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Without a living container neither the drafts nor the view can be used, so the error is
        // just passed on.
        if (!alive) std::rethrow_exception(failure);
        if (view && view->composer()) {
            view->composer()->giveBack(m);
            // A reply chosen while the message was being stored is newer and wins over the old
            // target.
            if (target && !view->state().replyTarget) view->state().setReplyTarget(*target);
            showSnackMessage(view, QStringLiteral("메시지를 저장하지 못했습니다. 다시 보내 주세요."));
        } else {
            RoomDraftsNotifier& d = c->read(roomDraftsProvider.notifier());
            const auto& now = d.state();
            RoomDraft back{m.text, m.mentions};
            // Text typed since then is kept below the returned text: a failed "hello" and a draft
            // "wait" become "hello", a line break, "wait". The mentions of both are joined.
            if (const auto it = now.find(roomId); it != now.end()) {
                back.text += QLatin1Char('\n') + it->second.text;
                for (const auto& pick : it->second.mentions) back.mentions.push_back(pick);
            }
            d.setDraft(roomId, std::move(back));
        }
        std::rethrow_exception(failure);
    }
    // Reached just when the row was written, so from here on the message is kept in the outbox and
    // the composer text is no longer needed.
    co_await outbox->sendOnce(clientId, 0);
}

}  // namespace

// The reply target is taken out and the list scrolled before the store finishes, so the composer
// is ready for the next message at once. sendComposed() gets copies and guards because it may
// outlive this view.
void RoomView::sendFromComposer(const ComposerMessage& m) {
    RoomViewState& s = *state_;
    if (!s.session || !s.session->outbox) {
        // Nothing can take the message: it stays in the field.
        composer_->giveBack(m);
        return;
    }
    std::optional<MessageRow> target = std::exchange(s.replyTarget, std::nullopt);
    s.changed();
    s.scrollToLatest();
    runDetached(sendComposed(s.session->outbox, s.roomId, m, std::move(target), QPointer<RoomView>(this), &container_,
                             container_.lifetime()),
                QStringLiteral("메시지를 저장하지 못했습니다"));
}

// Centres both buttons by hand. In an area 800 wide and 600 high, a hint of 120 by 36 puts them at
// x = 340, the upper one at y = 10 and the lower one at 600 - 12 - 36 = 552. Raising them keeps
// them above the list and the empty state.
void RoomView::placeOverlays() {
    const int w = messageArea_->width();
    const QSize a = jumpReadLine_->sizeHint();
    jumpReadLine_->setGeometry((w - a.width()) / 2, 10, a.width(), a.height());
    const QSize b = newMessage_->sizeHint();
    newMessage_->setGeometry((w - b.width()) / 2, messageArea_->height() - 12 - b.height(), b.width(), b.height());
    if (emptyBox_) emptyBox_->setGeometry(messageArea_->rect());
    jumpReadLine_->raise();
    newMessage_->raise();
}

bool RoomView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == split_ && event->type() == QEvent::Resize) placeSidePanel();
    if (watched == messageArea_ && event->type() == QEvent::Resize) {
        placeOverlays();
        // A new height can change which messages are in view, so marking is tried again.
        state_->scheduleMarkRead();
    }
    return QWidget::eventFilter(watched, event);
}

void RoomView::dragEnterEvent(QDragEnterEvent* event) {
    if (state_->onDroppedPaths && !droppedLocalPaths(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void RoomView::dragMoveEvent(QDragMoveEvent* event) {
    if (state_->onDroppedPaths && !droppedLocalPaths(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void RoomView::dropEvent(QDropEvent* event) {
    const QStringList paths = droppedLocalPaths(event->mimeData());
    if (paths.isEmpty() || !state_->onDroppedPaths || !mounted_) return;
    event->acceptProposedAction();
    state_->onDroppedPaths(paths);
}

void RoomView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeOverlays();
    // Crossing 720 or the phone width changes where the panel and the header's actions go.
    if (state_ && state_->session && state_->room) drawFrame();
}

void RoomView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Set on show because the view may have moved to another window. In a pop-out the target is
    // null, so its composer does not overwrite the rectangle kept for the main window.
    composerReporter_->setTarget(ChatWindowScope::of(this) ? nullptr : composerRectNotifier());
    if (state_) state_->onSurroundingsChanged();
}

void RoomView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (state_) state_->onSurroundingsChanged();
}

// ---- frame: header, side panels, backdrop ----------------------------------------------------

namespace {

// Turns a corner into a mask bit. Top right is 1 and bottom right 3 in Qt, so together they give 2
// | 8 = 10; the two left corners, 0 and 2, give 1 | 4 = 5.
constexpr unsigned cornerBit(Qt::Corner c) { return 1u << unsigned(c); }

}  // namespace

// Builds the not-found page and the split area, of which draw() shows one at a time; both start
// hidden. The chat card, gap, scrim and side panel share split_ without a layout, so its resize
// events are watched to place them.
void RoomView::buildFrame(QVBoxLayout* outer) {
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);

    // The not-found page: on phones a bar with the back button above the text.
    notFoundPage_ = new QWidget(body);
    notFoundPage_->setObjectName(QStringLiteral("room-not-found-page"));
    notFoundPage_->setAutoFillBackground(true);
    auto* pageColumn = new QVBoxLayout(notFoundPage_);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    notFoundBar_ = new QWidget(notFoundPage_);
    notFoundBar_->setFixedHeight(kRoomHeaderHeight);
    auto* barRow = new QHBoxLayout(notFoundBar_);
    barRow->setContentsMargins(0, 0, 6, 0);
    auto* back = new AppIconButton(glyph::arrowLeft, QStringLiteral("대화 목록으로"), 48, 22, &AppPalette::textPrimary, notFoundBar_);
    back->setObjectName(QStringLiteral("room-not-found-back"));
    connect(back, &QAbstractButton::clicked, this, [this] { goBackFromRoom(this); });
    barRow->addWidget(back);
    barRow->addStretch(1);
    notFoundBar_->hide();
    pageColumn->addWidget(notFoundBar_);
    notFound_->setParent(notFoundPage_);
    pageColumn->addWidget(notFound_, 1);
    notFoundPage_->hide();
    bodyColumn->addWidget(notFoundPage_);

    // The chat card and the side panel are placed by hand (placeSidePanel).
    split_ = new QWidget(body);
    split_->setObjectName(QStringLiteral("room-split"));
    split_->installEventFilter(this);
    bodyColumn->addWidget(split_, 1);
    chatCard_ = new QWidget(split_);
    chatCard_->setObjectName(QStringLiteral("room-chat-card"));
    auto* cardColumn = new QVBoxLayout(chatCard_);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    column_->setParent(chatCard_);
    cardColumn->addWidget(column_);
    chatCorners_ = new RoundedCorners(chatCard_, &AppPalette::background);
    gap_ = new QWidget(split_);
    gap_->setObjectName(QStringLiteral("room-side-gap"));
    gap_->setAutoFillBackground(true);
    gap_->hide();
    // Covers the messages under a narrow room's side panel; a press closes the panel.
    ScrimOptions sideScrim;
    sideScrim.key = QStringLiteral("room-side-scrim");
    sideScrim.label = QStringLiteral("패널 닫기");
    auto* scrim = new Scrim(sideScrim, split_);
    connect(scrim, &QAbstractButton::pressed, this, [this] { state_->closeSidePanels(); });
    scrim->hide();
    scrim_ = scrim;
    split_->hide();

    // On phones outside pop-out windows the back key runs the app's back step.
    guard_ = new RoomBackGuard(false, body, this);
    outer->addWidget(guard_);
}

// Made anew on each drawFrame(), because the choice depends on width, window and room. The room
// must be set, as it is dereferenced here. An action left empty is one that does not apply in the
// present layout.
RoomHeaderActions RoomView::headerActions() {
    RoomHeaderActions a;
    const bool phone = isPhoneWidth(this);
    const bool inWindow = ChatWindowScope::of(this) != nullptr;
    const RoomWithMembers& room = *state_->room;
    if (phone && !inWindow) a.onBack = [this] { goBackFromRoom(this); };
    a.onSearch = [this] {
        state_->searchOpen = !state_->searchOpen;
        state_->changed();
    };
    // A phone has no space for a side panel, so the same two actions open full pages there.
    if (phone) {
        a.onRoomInfo = [this] {
            openPhonePage(QStringLiteral("room-info"), [this](std::function<void()> close) -> QWidget* {
                return new RoomInfoPage(container_, state_->roomId, std::move(close), inviteHook());
            });
        };
        a.onFiles = [this] {
            openPhonePage(QStringLiteral("room-files"), [this](std::function<void()> close) -> QWidget* {
                return new RoomFilesPage(container_, state_->roomId, std::move(close));
            });
        };
    } else {
        a.onRoomInfo = [this] { state_->toggleMembersPanel(); };
        a.onFiles = [this] { state_->toggleFilesPanel(); };
    }
    if (!inWindow && container_.read(canOpenChatWindowsProvider)) a.onPopOut = [this] { popOutRoom(); };
    // A draft room has no dock action, matching showRoomInMainRoute(), which refuses draft ids.
    if (inWindow && !isDraftRoomId(state_->roomId)) a.onDock = [this] { showRoomInMainRoute(); };
    // Rooms with a department id get neither invite nor leave. The hooks are tested again on the
    // click, as they may have been changed after the header was drawn.
    const bool department = room.room.departmentId && !room.room.departmentId->isEmpty();
    if (!department && onInvite) a.onInvite = [this] {
        if (onInvite) onInvite();
    };
    if (!department && onLeave) a.onLeave = [this] {
        if (onLeave) onLeave();
    };
    return a;
}

void RoomView::openPhonePage(const QString& name, const std::function<QWidget*(std::function<void()> close)>& build) {
    if (!state_->room) return;
    // The page's own back closes the frame it is pushed in.
    auto frame = std::make_shared<QPointer<PhoneRouteFrame>>();
    // The page needs its close callback before the frame exists. Both share a pointer that is
    // filled in after the push; until then closing does nothing, and a frame destroyed later
    // leaves the QPointer null.
    QWidget* page = build([frame] {
        if (*frame) (*frame)->close();
    });
    *frame = pushPhoneRouteFrame(this, container_, name, page);
}

std::function<void()> RoomView::inviteHook() {
    QPointer<RoomView> self = this;
    return [self] {
        if (self && self->onInvite) self->onInvite();
    };
}

// Opens the room in its own window, or focuses the one it has. The main window goes to its
// section's root just on success, so a failure leaves the room open where it was.
void RoomView::popOutRoom() {
    if (!state_->room) return;
    bool shown = false;
    try {
        const std::shared_ptr<ChatSession> session = container_.read(chatSessionProvider);
        const std::optional<UserProfile> account = session ? std::optional(session->account) : std::nullopt;
        shown = container_.read(chatWindowRegistryProvider.notifier())
                    .openOrFocus(state_->roomId, chatWindowTitleFor(*state_->room, account));
    } catch (...) {
        logDebugLine(QStringLiteral("대화창을 열지 못했습니다: "), describeException(std::current_exception()));
    }
    if (!shown) {
        showSnackMessage(this, QStringLiteral("새 창을 열지 못했습니다"));
        return;
    }
    Router& router = routerOf(this);
    router.go(sectionRootLocation(QUrl(router.location()).path()));
}

// Sets the room hooks and the menu, resend and discard actions. Handlers look up room and session
// when they run, so they follow later changes of either.
void RoomView::installRoomActions() {
    QPointer<RoomView> self = this;
    onInvite = [self] {
        if (!self || !self->state_->room) return;
        runDetached(RoomInvite::inviteToRoom(self.data(), &self->container_, self->state_->session, *self->state_->room),
                    QStringLiteral("대화 상대를 초대하지 못했습니다"));
    };
    onLeave = [self] {
        if (!self || !self->state_->room) return;
        runDetached(self->state_->leaveRoom(*self->state_->room, self->state_->session),
                    QStringLiteral("대화방에서 나가지 못했습니다"));
    };
    MessageTileActions& a = messageActions();
    // The rows' data carry the ids; the actions read the cached row itself.
    auto rowOf = [self](const MessageTileData& m) -> std::optional<MessageRow> {
        if (!self) return std::nullopt;
        for (const MessageRow& r : self->model_->content().rows)
            if (r.clientId == m.clientId) return r;
        return std::nullopt;
    };
    a.openMenuAt = [self, rowOf](const MessageTileData& m, QPoint at) {
        if (const std::optional<MessageRow> row = rowOf(m)) showMessageMenu(self, *row, at);
    };
    a.openActionSheet = [self, rowOf](const MessageTileData& m) {
        if (const std::optional<MessageRow> row = rowOf(m))
            runDetached(openMessageActionSheet(self, *row), QStringLiteral("메시지 메뉴를 열지 못했습니다"));
    };
    a.resend = [self](const MessageTileData& m) {
        runDetached(resendFailedMessage(self, m.clientId), QStringLiteral("메시지를 다시 보내지 못했습니다"));
    };
    a.discard = [self](const MessageTileData& m) {
        runDetached(discardFailedMessage(self, m.clientId), QStringLiteral("메시지를 지우지 못했습니다"));
    };
}

void RoomView::showRoomInMainRoute() {
    if (!state_->room || isDraftRoomId(state_->roomId)) return;
    routerOf(this).go(roomRoutePath(state_->roomId, state_->room->room.type));
}

// The order matters: updateSidePanel() makes or deletes the panel, placeSidePanel() then positions
// what exists, and the empty state and colours are applied to the result.
void RoomView::drawFrame() {
    const RoomViewState& s = *state_;
    if (!s.room) return;
    const bool phone = isPhoneWidth(this);
    const bool inWindow = ChatWindowScope::of(this) != nullptr;
    header_->setRoom(*s.room, s.myId(), phone, headerActions());
    guard_->setIntercept(phone && !inWindow);
    updateSidePanel();
    placeSidePanel();
    updateEmptyState();
    applyBackdrop();
}

void RoomView::updateSidePanel() {
    const RoomViewState& s = *state_;
    const bool phone = isPhoneWidth(this);
    // Asked as if a panel were open, because the form must be known before the panel is created.
    const bool narrow = roomSideLayout(split_->size(), true, phone).narrow;
    // Phones get 0 even when a flag is set, as they use pages instead. Should both flags be set,
    // the members panel wins.
    const int want = phone || !s.room ? 0 : s.membersPanelOpen ? 1 : s.filesPanelOpen ? 2 : 0;
    // Combines content and width in one number: members give 2 wide and 3 narrow, files 4 and 5.
    // Comparing it with the stored kind leaves an open panel, with its scroll position and loaded
    // data, untouched while nothing relevant changes.
    const int kind = want == 0 ? 0 : want * 2 + int(narrow);  // the panel is made again for the other form
    if (kind == sidePanelKind_) return;
    sidePanelKind_ = kind;
    delete sideReporter_;  // the panel goes with it and its rectangle is cleared
    sideReporter_ = nullptr;
    sidePanel_ = nullptr;
    sideCorners_ = nullptr;
    if (!want) return;
    auto close = [this] { state_->closeSidePanels(); };
    sidePanel_ = new QWidget;
    sidePanel_->setObjectName(QStringLiteral("room-side-card"));
    sidePanel_->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(sidePanel_);
    column->setContentsMargins(0, 0, 0, 0);
    if (want == 1) {
        column->addWidget(new RoomInfoSlot(container_, s.roomId, false, close, inviteHook(), sidePanel_));
    } else {
        auto* files = new RoomFilesView(container_, *s.room, s.session, close, false, narrow, sidePanel_);
        auto* holder = new QWidget(sidePanel_);
        holder->setObjectName(QStringLiteral("files-") + s.roomId);
        auto* l = new QVBoxLayout(holder);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(files);
        column->addWidget(holder);
    }
    sideCorners_ = new RoundedCorners(sidePanel_, &AppPalette::background);
    const bool inWindow = ChatWindowScope::of(this) != nullptr;
    sideReporter_ = new RectReporter(sidePanel_, inWindow ? nullptr : roomSidePanelRectNotifier(), split_);
    sideReporter_->show();
    applyBackdrop();
}

// Places the card, gap, scrim and panel from one computed layout, whose absent parts are hidden.
// The scrim is raised before the panel, so it covers the chat but stays beneath the panel.
void RoomView::placeSidePanel() {
    const RoomSideLayout l = roomSideLayout(split_->size(), sideReporter_ != nullptr, isPhoneWidth(this));
    chatCard_->setGeometry(l.chat);
    // Corners are rounded just on the sides facing the gap; without one the card and the panel
    // keep square edges.
    chatCorners_->setCorners(l.gap ? cornerBit(Qt::TopRightCorner) | cornerBit(Qt::BottomRightCorner) : 0);
    gap_->setVisible(bool(l.gap));
    if (l.gap) gap_->setGeometry(*l.gap);
    scrim_->setVisible(bool(l.scrim));
    if (l.scrim) {
        scrim_->setGeometry(*l.scrim);
        scrim_->raise();
    }
    if (sideReporter_) {
        sideReporter_->setVisible(bool(l.side));
        if (l.side) {
            sideReporter_->setGeometry(*l.side);
            sideReporter_->raise();
        }
        if (sideCorners_) sideCorners_->setCorners(l.gap ? cornerBit(Qt::TopLeftCorner) | cornerBit(Qt::BottomLeftCorner) : 0);
    }
}

void RoomView::applyBackdrop() {
    const AppPalette& pal = AppPalette::of(this);
    const QColor backdrop = chatBackgroundDecoration(container_.read(chatBackgroundProvider), pal).fill;
    auto fill = [](QWidget* w, const QColor& c) {
        // Some of these widgets may not exist at this moment: the side panel is null while closed.
        if (!w) return;
        QPalette p = w->palette();
        p.setColor(QPalette::Window, c);
        w->setPalette(p);
    };
    fill(messageArea_, backdrop);
    // Outside the phone layout the whole column stands on the backdrop as well.
    const bool phone = isPhoneWidth(this);
    column_->setAutoFillBackground(true);
    fill(column_, phone ? pal.surface : backdrop);
    fill(gap_, pal.background);
    fill(notFoundPage_, pal.background);
    fill(sidePanel_, pal.surface);
}

// The other person of a direct room, from usersById if known there and otherwise the member row.
// Group rooms, and direct rooms listing no one else, give an empty result.
std::optional<UserRow> RoomView::topBlockPartner() const {
    const RoomViewState& s = *state_;
    if (!s.room || s.room->room.type != QLatin1String("direct")) return std::nullopt;
    for (const UserRow& m : s.room->members)
        if (m.id != s.myId()) {
            const auto it = s.usersById.find(m.id);
            return it != s.usersById.end() ? it->second : m;
        }
    return std::nullopt;
}

QWidget* RoomView::makeTopBlock() { return new ChatTopBlock(topBlockPartner()); }

void RoomView::updateEmptyState() {
    const RoomViewState& s = *state_;
    // An empty list counts once messages have been loaded, so the invitation to start chatting
    // does not flash up while the room is still loading.
    const bool empty = s.items.empty() && s.messagesLoaded;
    if (!emptyBox_) {
        emptyBox_ = new QWidget(messageArea_);
        emptyBox_->setObjectName(QStringLiteral("room-empty-column"));
        auto* column = new QVBoxLayout(emptyBox_);
        column->setContentsMargins(0, 8, 0, 8);
        column->setSpacing(0);
        emptyText_->setParent(emptyBox_);
        column->addWidget(emptyText_, 1);
        emptyBox_->hide();
    }
    if (empty) {
        const std::optional<UserRow> partner = topBlockPartner();
        // The outer optional is empty until a top block has been made, while the inner one is
        // empty for a room without a partner. Keeping the two apart makes sure the first block is
        // built even when there is no partner.
        if (!emptyTopPartner_ || *emptyTopPartner_ != partner) {
            emptyTopPartner_ = partner;
            delete emptyTop_;
            emptyTop_ = makeTopBlock();
            static_cast<QVBoxLayout*>(emptyBox_->layout())->insertWidget(0, emptyTop_);
        }
        emptyBox_->setGeometry(messageArea_->rect());
        emptyText_->show();
    }
    emptyBox_->setVisible(empty);
    // The list and the empty state exclude each other. The box is raised when shown, so the two
    // buttons are lifted above it again afterwards.
    textScale_->setVisible(!empty);
    if (empty) emptyBox_->raise();
    jumpReadLine_->raise();
    newMessage_->raise();
}

}  // namespace kesto

/*
 * Builds the page that lists the user's chat rooms, with its header, offline band and row menu,
 * and the small pieces that lead to it. Container state drives the page: a change in a bound
 * provider calls refresh, which reads everything again and picks one body, namely blank,
 * favourites, an empty state or the room list. Clicks do not alter the widgets' lists directly;
 * they write to providers, call the room service or change the route. The header is thrown away
 * and rebuilt when the width class changes or the personal tab is entered or left, so its child
 * pointers are valid only until the next rebuildHeader. The search text lives in the page and
 * survives that.
 */
#include "chat/talk_page.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>

#include "chat/presence.h"
#include "chat/room_list_view.h"
#include "chat/room_service.h"
#include "core/api_error.h"
#include "core/bind.h"
#include "core/log.h"
#include "core/router.h"
#include "core/snack.h"
#include "frame_model/frame_sections.h"
#include "chat/new_chat_window.h"
#include "people/org_tree.h"
#include "people/people_pieces.h"
#include "people/people_views.h"
#include "platform/chat_window_registry.h"
#include "platform/desktop_holders.h"
#include "session/session_notifier.h"
#include "settings_model/appearance_settings.h"
#include "ui/content_header.h"
#include "ui/filter_chips.h"
#include "ui/floating_create_button.h"
#include "ui/motion.h"
#include "ui/paint_utils.h"
#include "ui/panes.h"
#include "ui/rows.h"
#include "ui/scaffolding.h"
#include "ui/buttons.h"
#include "ui/theme.h"

namespace kesto {

// Builds the row menu's entries in display order. The first string of each is the value that
// runRoomRowChoice compares, so the two must change together. The pin and mute labels name what
// the click will do: a pinned room offers to unpin.
std::vector<RoomRowMenuItem> roomRowMenuItems(const RoomRow& room, bool canPopOut) {
    std::vector<RoomRowMenuItem> items;
    if (canPopOut) items.push_back({QStringLiteral("window"), QStringLiteral("따로 띄우기")});
    items.push_back({QStringLiteral("pin"), room.pinned ? QStringLiteral("고정 해제") : QStringLiteral("위로 고정")});
    items.push_back({QStringLiteral("mute"), room.muted ? QStringLiteral("알림 켜기") : QStringLiteral("알림 끄기")});
    // Department rooms cannot be left.
    if (!room.departmentId || room.departmentId->isEmpty()) items.push_back({QStringLiteral("leave"), QStringLiteral("나가기")});
    return items;
}

// ---- sort button ------------------------------------------------------------------------------

TalkSortButton::TalkSortButton(Container& container, QWidget* parent) : QAbstractButton(parent), container_(container) {
    setObjectName(QStringLiteral("talk-sort"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &TalkSortButton::showMenu);
    // Gives the button its size, tooltip and accessible name at once, before the page's first
    // refresh sets the real state.
    setState(TalkSort::recent, true, false);
    repaintOnPaletteChange(this);
}

void TalkSortButton::setState(TalkSort sort, bool enabled, bool phone) {
    sort_ = sort;
    phone_ = phone;
    setEnabled(enabled);
    // The tooltip doubles as the accessible name, so a disabled button also tells a screen reader
    // why sorting is not offered.
    setToolTip(enabled ? QStringLiteral("정렬: ") + talkSortLabel(sort) : QStringLiteral("정렬은 전체 · 안읽음에서 쓸 수 있어요"));
    setAccessibleName(toolTip());
    setFixedSize(sizeHint());
    update();
}

void TalkSortButton::showMenu() {
    if (!isEnabled()) return;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("talk-sort-menu"));
    // popup returns while the menu is still open, so the menu lives on the heap and deletes itself
    // on closing. Without this each click would leave another menu behind as a child of the
    // button.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (TalkSort s : {TalkSort::recent, TalkSort::unread}) {
        QAction* a = menu->addAction(talkSortLabel(s));
        a->setObjectName(QStringLiteral("talk-sort-") + talkSortName(s));
        a->setCheckable(true);
        a->setChecked(s == sort_);
        Container* c = &container_;
        // The choice goes to the container only. The button's own sort_ changes when the page's
        // refresh calls setState.
        connect(a, &QAction::triggered, this, [c, s] { setTalkSort(*c, s); });
    }
    menu->popup(mapToGlobal(QPoint(0, height())));
}

void TalkSortButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.4);
    const AppPalette& pal = AppPalette::of(this);
    if (underMouse() && isEnabled()) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.hoverFill);
        p.drawEllipse(QRectF(rect()).adjusted(4, 4, -4, -4));
    }
    paintGlyph(p, QRectF(rect()), glyph::arrowUpDown, pal.textSecondary, 18);
    if (showsMarker()) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.accent);
        p.drawEllipse(QPointF(width() / 2.0 + 8, height() / 2.0 - 8), 3.5, 3.5);
    }
}

// ---- page -------------------------------------------------------------------------------------

namespace {

class OfflineBand : public QWidget {
public:
    OfflineBand() {
        setObjectName(QStringLiteral("talk-offline-band"));
        setFixedHeight(32);
        setAccessibleName(text());
        repaintOnPaletteChange(this);
    }
    static QString text() { return QStringLiteral("연결이 끊겼습니다. 다시 연결하는 중…"); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppPalette& pal = AppPalette::of(this);
        // In a band 100 wide and 32 high the box is 84 wide and 28 high.
        const QRectF box = QRectF(rect()).adjusted(8, 2, -8, -2);
        p.setPen(Qt::NoPen);
        p.setBrush(pal.warningSoft);
        p.drawRoundedRect(box, 8, 8);
        paintGlyph(p, QRectF(box.left() + 8, box.top(), 18, box.height()), glyph::wifiOff, pal.warning, 15);
        const QFont f = themeOf(this).font(KitText::note, {}, 500);
        p.setFont(f);
        p.setPen(pal.textPrimary);
        // The glyph's area ends 26 from the box's left edge, so text starting at 32 leaves a gap
        // of 6. Taking 40 off the width leaves 8 free on the right, and longer text is elided to
        // fit.
        const QRectF t(box.left() + 32, box.top(), box.width() - 40, box.height());
        p.drawText(t, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   QFontMetricsF(f).elidedText(text(), Qt::ElideRight, t.width()));
    }
};

// Rethrows the stored exception to find its type. An ApiError shows its own message; any other
// exception, even one not derived from std::exception, leaves the general text in place.
void showActionFailure(QWidget* context, std::exception_ptr error) {
    QString text = QStringLiteral("처리하지 못했습니다");
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        text = e.message();
    } catch (...) {
    }
    showSnackMessage(context, text);
}

}  // namespace

TalkPage::TalkPage(Container& container, QWidget* parent)
    : QWidget(parent), container_(container), life_(container.lifetime()) {
    setObjectName(QStringLiteral("talk-page"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Must be known before the list options and the header are made, since both depend on it: the
    // list leaves 80 below its rows on a phone and 12 elsewhere.
    phone_ = isPhoneWidth(this);
    band_ = new OfflineBand;
    band_->hide();
    auto* bodyHost = new QWidget(this);
    body_ = new QStackedLayout(bodyHost);
    blank_ = new QWidget;
    blank_->setObjectName(QStringLiteral("talk-body-blank"));
    body_->addWidget(blank_);
    RoomListView::Options o;
    o.spaceBelow = phone_ ? 80 : 12;
    o.onTap = [this](const QString& id, const QRect& r) { openRoom(id, r); };
    o.onMenu = [this](const QString& id, const QPoint& at) { showRoomRowMenu(id, at); };
    list_ = new RoomListView(std::move(o));
    body_->addWidget(list_);
    // Needs the column layout to exist, because it inserts the header there at index 0. The band
    // and the body are added after it and so stay below, also when a later rebuild inserts a new
    // header at the top.
    rebuildHeader();
    col->addWidget(band_);
    col->addWidget(bodyHost, 1);

    // One handler serves all these sources because refresh reads the whole state again and does
    // not care which of them changed.
    bindViewAll(this, [this] { refresh(); }, on(container, roomListProvider), on(container, talkTabProvider),
                on(container, talkUnreadOnlyProvider), on(container, talkSortProvider), on(container, mainLocationProvider),
                on(container, presenceMapProvider), on(container, chatSessionProvider), on(container, currentUserIdProvider),
                on(container, realtimeStatusProvider), on(container, arrivalMotionProvider));
    // Kept apart from refresh: the open flag concerns the header alone, and syncSearchOpen
    // refreshes the list only when it has to clear a search.
    bindView(this, container, roomSearchOpenProvider, [this](bool) { syncSearchOpen(); });
    // A tree read before in this run is read again, so presence and members are fresh.
    refreshOrgTreeAfterFrame(this, container);
}

QString TalkPage::myId() const { return container_.read(currentUserIdProvider).value_or(QString()); }

std::optional<QString> TalkPage::openRoomId() const { return roomIdOfPath(container_.read(mainLocationProvider)); }

// Replaces the header together with its chips, sort button and new-chat button. The stored tab
// first passes through offeredTalkTab, since the tabs on offer depend on the width.
// personalHeader_ records which kind was built, so that refresh can tell when it no longer fits.
void TalkPage::rebuildHeader() {
    const TalkTab tab = offeredTalkTab(container_.read(talkTabProvider), talkTabsFor(phone_));
    personalHeader_ = tab == TalkTab::personal;
    if (header_) {
        // Hidden at once because deleteLater waits for the event loop, and until then two headers
        // would show. Deferred deletion also matters when the rebuild is started by a click on a
        // chip inside the old header.
        header_->hide();
        header_->deleteLater();
    }
    Container* c = &container_;
    newChat_ = new HeaderIconButton(QStringLiteral("talk-new"), glyph::squarePen, QStringLiteral("새 대화"), [this, c] {
        // Checked at the time of the click, since the session may have ended after the button was
        // made.
        if (c->read(chatSessionActiveProvider)) openNewChatWindow(this, *c);
    });
    sort_ = new TalkSortButton(container_);
    const TalkChipBar bar = buildTalkChipBar(talkTabsFor(phone_), tab, container_.read(talkUnreadOnlyProvider), container_.read(talkSortProvider));
    FilterChipBar::Options chipOptions;
    for (TalkChip chip : bar.chips)
        chipOptions.items.push_back({talkChipKey(chip), talkChipLabel(chip), talkChipKey(chip)});
    chipOptions.selected = talkChipKey(bar.selected);
    chipOptions.trailing = sort_;
    chipOptions.onSelect = [this, c](const QString& key) {
        // The tab and the unread filter are read at the click, not captured when the header was
        // built, so that selectTalkChip gets the chip that is selected now as its previous one.
        const TalkTab now = offeredTalkTab(c->read(talkTabProvider), talkTabsFor(phone_));
        const TalkChip before = buildTalkChipBar(talkTabsFor(phone_), now, c->read(talkUnreadOnlyProvider), TalkSort::recent).selected;
        for (TalkChip chip : {TalkChip::all, TalkChip::unread, TalkChip::meeting, TalkChip::favorites})
            if (talkChipKey(chip) == key) selectTalkChip(*c, chip, before);
    };
    chips_ = new FilterChipBar(std::move(chipOptions));
    ListHeader::Options o;
    o.title = QStringLiteral("사내대화");
    o.actions = {newChat_};
    o.extra = chips_;
    ListSearchConfig search;
    search.fieldKey = QStringLiteral("room-search");
    search.hint = QStringLiteral("대화방 · 사람 찾기");
    search.toggleKey = QStringLiteral("room-search-toggle");
    search.toggleLabel = QStringLiteral("대화방 찾기");
    search.shown = !personalHeader_;
    search.phoneOpen = container_.read(roomSearchOpenProvider);
    search.phoneClose = [c] { c->read(roomSearchOpenProvider.notifier()).set(false); };
    search.onChange = [this](const QString& text) {
        search_ = text;
        refresh();
    };
    o.search = search;
    header_ = new ListHeader(std::move(o), this);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, header_);
    if (QAbstractButton* toggle = header_->toggleButton())
        connect(toggle, &QAbstractButton::clicked, this, [this, c] {
            // The header flips its own flag on the press; the holder follows it.
            QTimer::singleShot(0, this, [this, c] {
                if (header_) c->read(roomSearchOpenProvider.notifier()).set(header_->searchOpen());
            });
        });
    // The new header has an empty field, so the text kept in search_ is put back; otherwise the
    // list would stay filtered with nothing to show why.
    if (!search_.isEmpty() && header_->searchField()) header_->searchField()->setText(search_);
    // A phone header gets the open state through phoneOpen above. A wide one is toggled here,
    // except on the personal tab, where the search is not shown.
    if (!phone_ && container_.read(roomSearchOpenProvider) && !personalHeader_) header_->toggleSearch();
}

// Brings the header in line with roomSearchOpenProvider. It is the counterpart of the toggle
// handler in rebuildHeader, which writes the header's state to that provider.
void TalkPage::syncSearchOpen() {
    if (!life_.alive()) return;
    const bool open = container_.read(roomSearchOpenProvider);
    if (!header_) return;
    if (phone_) {
        header_->setPhoneOpen(open);
        // Closing the search on a phone also drops its text, or the rooms would remain filtered by
        // a field the user can no longer see.
        if (!open && !search_.isEmpty() && header_->searchField()) {
            header_->searchField()->setText(QString());
            search_.clear();
            refresh();
        }
        return;
    }
    // Toggles only on a difference. When the provider was set from the header's own toggle the two
    // already agree, so the change does not flip the search back.
    if (header_->searchOpen() != open && !personalHeader_) header_->toggleSearch();
}

void TalkPage::setSearchText(const QString& text) {
    if (header_ && header_->searchField()) header_->searchField()->setText(text);
    search_ = text;
    refresh();
}

QWidget* TalkPage::currentBody() const { return body_->currentWidget(); }

void TalkPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool phone = isPhoneWidth(this);
    // Only crossing the phone width matters. Other resizes keep the header, and with it the focus
    // and cursor in the search field.
    if (phone != phone_ && life_.alive()) {
        phone_ = phone;
        rebuildHeader();
        refresh();
    }
}

// Reads the providers afresh and brings header, band and body into line. It can be run at any time
// and any number of times; the early returns each leave a fitting body on top.
void TalkPage::refresh() {
    if (!life_.alive()) return;
    Container& c = container_;
    const std::vector<TalkTab> offered = talkTabsFor(phone_);
    const TalkTab tab = offeredTalkTab(c.read(talkTabProvider), offered);
    // Has to come before chips_, sort_ and newChat_ are used below, because a rebuild replaces all
    // three.
    if ((tab == TalkTab::personal) != personalHeader_) rebuildHeader();
    const bool unreadOnly = c.read(talkUnreadOnlyProvider);
    const TalkSort storedSort = c.read(talkSortProvider);
    const TalkChipBar bar = buildTalkChipBar(offered, tab, unreadOnly, storedSort);
    chips_->setSelected(talkChipKey(bar.selected));
    sort_->setState(bar.sort, bar.sortEnabled, phone_);
    const std::shared_ptr<ChatSession> session = c.read(chatSessionProvider);
    newChat_->setEnabled(session != nullptr);

    const std::optional<RealtimeLinkState> link = c.read(realtimeStatusProvider);
    // Without a known link state the band stays hidden; only an explicit offline shows it.
    band_->setVisible(link && *link == RealtimeLinkState::offline);

    if (tab == TalkTab::personal) {
        // Made on the first visit to the personal tab and kept afterwards, so switching tabs does
        // not build it again.
        if (!favorites_) {
            Container* cp = &c;
            favorites_ = new FavoritesView(c, std::nullopt, [this, cp](const Person& p) { openPersonInTalk(this, *cp, p.id); },
                                           phone_ ? 80 : 12);
            body_->addWidget(favorites_);
        }
        body_->setCurrentWidget(favorites_);
        return;
    }
    const QString me = myId();
    const AsyncValue<RoomList>& rooms = c.read(roomListProvider);
    // Rooms are shown only if the session belongs to the current user and a room list has arrived.
    // During a change of account, when the two ids differ, the page stays blank instead of showing
    // the other account's rooms.
    if (!session || session->account.id != me || !rooms.hasValue()) {
        body_->setCurrentWidget(blank_);
        return;
    }
    const TalkListSettings settings = effectiveTalkSettings(tab, storedSort, unreadOnly, search_);
    const std::optional<QString> open = openRoomId();
    const RoomList shown = selectTalkRooms(*rooms.valueOrNull(), tab, me, settings, open);
    if (shown.empty()) {
        const bool searching = !settings.search.trimmed().isEmpty();
        QString key, title, message;
        // The unread filter is tested before the search: with both active the title speaks of
        // unread rooms and only the message mentions the name being looked for.
        if (settings.unreadOnly) {
            key = QStringLiteral("talk-unread-empty");
            title = QStringLiteral("안 읽은 대화가 없어요");
            message = searching ? QStringLiteral("찾는 이름의 대화방은 모두 읽었어요.") : QStringLiteral("새 메시지가 오면 여기에 모여요.");
        } else if (searching) {
            key = QStringLiteral("talk-search-empty");
            title = QStringLiteral("검색 결과가 없어요");
            message = QStringLiteral("다른 이름이나 단어로 찾아 보세요.");
        } else {
            key = QStringLiteral("talk-empty");
            title = QStringLiteral("대화방이 없어요");
            message = QStringLiteral("새 대화를 시작해 보세요.");
        }
        // The message is part of the comparison because one key can have two messages. Typing a
        // search under the unread filter keeps talk-unread-empty but changes the text, so the
        // widget is built anew; further typing reuses it.
        if (!empty_ || emptyKey_ != key + message) {
            // Deletion is deferred because the refresh may have been started by the show-all
            // button inside this very widget.
            if (empty_) empty_->deleteLater();
            QWidget* action = nullptr;
            if (settings.unreadOnly) {
                auto* all = new AppButton(ButtonKind::outlined, QStringLiteral("전체 보기"));
                all->setObjectName(QStringLiteral("talk-show-all"));
                Container* cp = &c;
                connect(all, &QAbstractButton::clicked, this, [cp] { setTalkUnreadOnly(*cp, false); });
                action = all;
            }
            empty_ = new EmptyState(glyph::messagesSquare, title, message, action);
            empty_->setObjectName(key);
            emptyKey_ = key + message;
            body_->addWidget(empty_);
        }
        body_->setCurrentWidget(empty_);
        return;
    }
    // Read once, so that all rows of this pass measure their times from the same moment.
    const QDateTime now = c.read(clockProvider)->now();
    const PresenceMap& presence = c.read(presenceMapProvider);
    std::vector<RoomListRow> rows;
    rows.reserve(shown.size());
    for (const RoomList::Row& r : shown.shared()) {
        RoomListRow row;
        row.room = r;
        row.myId = me;
        row.now = now;
        row.selected = open && *open == r->room.id;
        row.phone = phone_;
        // Presence is filled in only for a room that is no group, has a partner and has an entry
        // in the map. If one of these is missing the row keeps its default.
        if (!row.isGroup())
            if (const UserRow* who = row.partner())
                if (auto it = presence.find(who->id); it != presence.end()) row.partnerPresence = it->second;
        rows.push_back(std::move(row));
    }
    list_->setPulseEnabled(c.read(arrivalMotionProvider) != ArrivalMotion::off);
    list_->setRows(std::move(rows));
    body_->setCurrentWidget(list_);
}

void TalkPage::openRoom(const QString& roomId, const QRect& rowRect) {
    // The room may have left the list since the click, so the row is looked up by id and a null
    // result ends the call.
    const RoomListRow* row = list_->roomModel()->row(list_->roomModel()->positionOf(roomId));
    if (!row) return;
    // Recorded before the route changes, while the row is still in place. The rectangle is given
    // relative to the list's viewport; an empty one means there is no row to start from.
    if (!rowRect.isEmpty()) recordRoomOpenOrigin(container_, list_->viewport(), rowRect, roomId);
    openPathInBody(this, container_, roomRoutePath(roomId, row->room->room.type));
}

void TalkPage::showRoomRowMenu(const QString& roomId, const QPoint& global) {
    const RoomListRow* row = list_->roomModel()->row(list_->roomModel()->positionOf(roomId));
    if (!row) return;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("room-row-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setProperty("kestoMenuRowHeight", 48);
    for (const RoomRowMenuItem& item : roomRowMenuItems(row->room->room, container_.read(canOpenChatWindowsProvider))) {
        QAction* a = menu->addAction(item.label);
        a->setObjectName(QStringLiteral("room-menu-") + item.value);
        QPointer<TalkPage> self = this;
        // Copied for the handler, which runs long after the loop variable it comes from is gone.
        const QString value = item.value;
        connect(a, &QAction::triggered, this, [self, roomId, value] {
            if (self) self->runRoomRowChoice(roomId, value);
        });
    }
    menu->popup(global);
}

// Carries out one entry of the row menu. Both strings are taken by value because the coroutine
// outlives the menu and the handler that started it. After each co_await the page may be gone, so
// self is tested before a member is used again.
QCoro::Task<void> TalkPage::runRoomRowChoice(QString roomId, QString value) {
    QPointer<TalkPage> self = this;
    const RoomListRow* found = list_->roomModel()->row(list_->roomModel()->positionOf(roomId));
    if (!found) co_return;
    // A copy, since a refresh during one of the waits below replaces the list's rows and would
    // leave a reference dangling.
    const RoomWithMembers room = *found->room;
    Container* c = &container_;
    const std::shared_ptr<ChatSession> session = c->read(chatSessionProvider);
    if (!session) co_return;
    const bool openHere = openRoomId() == roomId;
    if (value == QLatin1String("window")) {
        bool shown = false;
        try {
            shown = c->read(chatWindowRegistryProvider.notifier()).openOrFocus(roomId, chatWindowTitleFor(room, session->account));
        } catch (const std::exception& e) {
            logDebugLine(QStringLiteral("대화창을 열지 못했습니다: "), QString::fromUtf8(e.what()));
        }
        if (!self) co_return;
        if (!shown) {
            showSnackMessage(self, QStringLiteral("새 창을 열지 못했습니다"));
            co_return;
        }
        // The room goes on in its own window.
        if (openHere) routerOf(self).go(QStringLiteral("/talk"));
        co_return;
    }
    std::exception_ptr failure;
    try {
        RoomService service(session);
        if (value == QLatin1String("pin")) {
            // Only the setting being changed is passed, as the opposite of the copied value: a
            // pinned room sends false for pin and nullopt for mute.
            co_await service.setRoomPrefs(roomId, !room.room.pinned, std::nullopt);
        } else if (value == QLatin1String("mute")) {
            co_await service.setRoomPrefs(roomId, std::nullopt, !room.room.muted);
        } else if (value == QLatin1String("leave")) {
            const bool confirmed = co_await confirmLeaveRoom(self, room.displayName(session->account.id));
            // Ends quietly if the user declines or the page closed while the question was open;
            // the room is not left in either case.
            if (!confirmed || !self) co_return;
            co_await service.leaveRoom(roomId);
            // The open room is asked for again instead of using openHere, since the user may have
            // moved on during the waits. Only someone still in the room just left is sent back to
            // the list.
            if (self && openRoomId() == roomId) routerOf(self).go(QStringLiteral("/talk"));
        }
    } catch (const CancelledError&) {
        // Cancellation is passed on to the caller and is not reported to the user as a failed
        // action.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self) showActionFailure(self, failure);
}

// ---- the dm and groups branches ---------------------------------------------------------------

TalkSectionRedirect::TalkSectionRedirect(Container& container, QString path, QWidget* parent)
    : QWidget(parent), container_(container), life_(container.lifetime()), path_(std::move(path)) {
    setObjectName(QStringLiteral("talk-section-redirect"));
    fillWithChild(this, new EmptyPane(QStringLiteral("사내대화"), QStringLiteral("대화방을 골라 주세요"), glyph::messagesSquare));
    bindLocation(this, [this](const QString& location) { check(location); });
}

void TalkSectionRedirect::check(const QString& location) {
    // The page acts only when the location is exactly its own path. It hears of other locations
    // too, and without this test it would pull the user to the room list from anywhere.
    if (!life_.alive() || location != path_) return;
    Router* router = nullptr;
    try {
        router = &routerOf(this);
    } catch (const std::logic_error&) {
        return;
    }
    // The tab is set before navigating so that the room list opens on it: /groups leads to the
    // meeting tab, any other path to chats.
    container_.read(talkTabProvider.notifier()).set(path_ == QLatin1String("/groups") ? TalkTab::meeting : TalkTab::chats);
    router->go(QStringLiteral("/talk"));
}

// The id is encoded so that it remains a single segment of the path.
QString talkPersonPath(const QString& personId) { return QStringLiteral("/talk/person/") + encodePathSegment(personId); }

void openPersonInTalk(QWidget* context, Container& container, const QString& personId) {
    openPathInBody(context, container, talkPersonPath(personId));
}

// ---- the phone page's controls ----------------------------------------------------------------

QWidget* makeRoomSearchToggle(Container& container) {
    Container* c = &container;
    LifeGuard life = container.lifetime();
    auto* toggle = new HeaderIconButton(QStringLiteral("room-search-toggle"), glyph::search, QStringLiteral("대화방 찾기"), [c, life] {
        if (!life.alive()) return;
        auto& open = c->read(roomSearchOpenProvider.notifier());
        // Only the shared flag is flipped. The button's look follows through the binding below,
        // and a talk page follows through syncSearchOpen.
        open.set(!open.state());
    });
    bindViewAll(
        toggle,
        [toggle, c, life] {
            if (!life.alive()) return;
            const bool open = c->read(roomSearchOpenProvider);
            toggle->setSelected(open);
            toggle->setTooltipText(open ? QStringLiteral("대화방 찾기 닫기") : QStringLiteral("대화방 찾기"));
            // Asks for the phone's set of tabs whatever the present width. The personal tab shows
            // favourites instead of rooms, so there is nothing for the room search to filter
            // there.
            toggle->setEnabled(offeredTalkTab(c->read(talkTabProvider), talkTabsFor(true)) != TalkTab::personal);
        },
        on(container, roomSearchOpenProvider), on(container, talkTabProvider));
    return toggle;
}

QWidget* makeNewChatFloatingButton(Container& container) {
    Container* c = &container;
    LifeGuard life = container.lifetime();
    // The click handler needs the button, which does not exist until the handler has been passed
    // to it. Both share this holder, which is filled in afterwards; its QPointer turns null when
    // the button is destroyed.
    auto button = std::make_shared<QPointer<QWidget>>();
    auto* made = new FloatingCreateButton(QStringLiteral("새 대화"), glyph::squarePen, [c, life, button] {
        if (life.alive() && *button && c->read(chatSessionActiveProvider)) openNewChatWindow(*button, *c);
    }, QStringLiteral("talk-new"));
    *button = made;
    return made;
}

}  // namespace kesto

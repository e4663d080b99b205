/*
 * Opens the global search as an overlay, as a page or as a results dialog, and leads from a chosen
 * result to its route. The overlay and the page both wrap a GlobalSearchPanel, and the overlay can
 * open the dialog on top of the same window. Inside the dialog, edits, tab changes and replies
 * update the shared state or the field and then notify; one refresh recomposes the whole view from
 * them. Widgets may vanish while a search or a route is still running, so callbacks that outlive a
 * call hold guarded pointers and check them first.
 */
#include "search/search_screens.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "chat/room_info.h"
#include "core/async.h"
#include "core/chat_records.h"
#include "core/helpers.h"
#include "frame_model/phone_pages.h"
#include "link/chat_session.h"
#include "people/recent_searches.h"
#include "search/global_search_panel.h"
#include "search/search_hit_list.h"
#include "settings/list_pieces.h"
#include "ui/anchored_popover.h"
#include "ui/buttons.h"
#include "ui/dialogs.h"
#include "ui/paint_utils.h"
#include "ui/palette.h"
#include "ui/progress_ring.h"
#include "ui/rows.h"
#include "ui/tabs.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/window_size_watch.h"
#include "core/router.h"
#include "core/section_events.h"

namespace kesto {

namespace {

// The checks for an already open search look for a direct child of the window named by these keys
// plus "-barrier", so the keys must stay in step with the object names the route gives.
const QString kPageRoute = QStringLiteral("global-search");
const QString kOverlayRoute = QStringLiteral("global-search-overlay");
constexpr double kCardRadius = 12;

// The overlay's layer: the card at the top centre as tall as the panel needs, within its cap.
// Presses beside the card fall through to the route's barrier.
class SearchOverlayHost : public QWidget {
public:
    SearchOverlayHost(GlobalSearchPanel* panel, QWidget* parent = nullptr) : QWidget(parent), panel_(panel) {
        card_ = new QWidget(this);
        card_->setObjectName(QStringLiteral("global-search-panel"));
        // The host paints the shadow and the surface beneath the card, so the card itself must not
        // fill its background.
        card_->setAttribute(Qt::WA_NoSystemBackground);
        auto* col = new QVBoxLayout(card_);
        col->setContentsMargins(0, 0, 0, 0);
        col->addWidget(panel);
        panel->setParent(card_);
        connect(panel, &GlobalSearchPanel::contentHeightChanged, this, [this] { place(); });
        bindTheme(this, [this] { update(); });
    }
    QWidget* card() const { return card_; }
    // Runs on each resize and each time the panel's content height changes. In a window 1000 wide
    // the card is 560 wide and starts at x = 220; its height follows the panel until the cap,
    // after which the panel has to manage with less.
    void place() {
        const SearchOverlayGeometry g = searchOverlayGeometry(size());
        const int height = std::min(panel_->naturalHeight(), g.maxHeight);
        card_->setGeometry((width() - g.width) / 2, g.top, g.width, std::max(height, 0));
        QPainterPath clip;
        clip.addRoundedRect(QRectF(card_->rect()), kCardRadius, kCardRadius);
        // Children of the card paint square corners, so the mask cuts them to the same radius the
        // host paints. It is tied to the card's size and has to be rebuilt whenever that changes.
        card_->setMask(QRegion(clip.toFillPolygon().toPolygon()));
        // The shadow lies outside the card, in the host's own area, so the host must repaint when
        // the card changes.
        update();
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme& theme = themeOf(this);
        const QRectF box(card_->geometry());
        paintBoxShadows(p, box, kCardRadius, AppPalette::of(this).shadowPopover);
        paintRaisedBox(p, box, kCardRadius, AppPalette::of(this).surface, theme);
    }

private:
    GlobalSearchPanel* panel_;
    QWidget* card_;
};

// The window's router, else the shell's.
Router* searchRouter(QWidget* context, Container& container) {
    if (context) {
        try {
            return &routerOf(context);
        } catch (const std::logic_error&) {
        }
    }
    const std::shared_ptr<Router> shell = container.read(shellRouterHookProvider)->router();
    return shell.get();
}

QWidget* searchWindow(QWidget* context) { return context ? context->window() : nullptr; }

}  // namespace

void goToSearchTarget(QWidget* context, Container& container, const std::function<void()>& pop, const QString& path) {
    // The router is looked up before pop(), because closing the search may destroy the context it
    // is found through. The guarded pointer covers the case that the router itself goes away
    // meanwhile.
    QPointer<Router> router = searchRouter(context, container);
    if (pop) pop();
    if (router) router->go(path);
}

QCoro::Task<void> showGlobalSearchPanel(QWidget* context, Container& container) {
    if (!context) co_return;
    QWidget* window = searchWindow(context);
    // A second request while the overlay is up does nothing, so repeated shortcuts don't stack
    // overlays.
    if (window->findChild<QWidget*>(kOverlayRoute + QStringLiteral("-barrier"), Qt::FindDirectChildrenOnly)) co_return;
    PopoverRoute::Options options;
    options.key = kOverlayRoute;
    options.barrierLabel = QStringLiteral("검색 닫기");
    options.openTime = std::chrono::milliseconds(120);  // the route makes it 0 under reduced motion
    options.closeTime = std::chrono::milliseconds(120);
    Container* c = &container;
    // The callbacks below run long after this point, when the window may be gone, so they hold it
    // guarded. The container is held by plain pointer and must outlive the route.
    QPointer<QWidget> root = window;
    std::function<QWidget*(PopoverRoute&)> page = [c, root](PopoverRoute& route) -> QWidget* {
        QPointer<PopoverRoute> r = &route;
        GlobalSearchPanel::Options o;
        o.overlay = true;
        o.hideShortcut = false;
        o.pop = [r] {
            if (r) r->close(std::nullopt);
        };
        // The dialog is opened on the window and not on the context, which may be a widget that
        // disappears with the overlay.
        o.openFull = [c, root](const QString& q) {
            if (root) showSearchResults(root, *c, q);
        };
        auto* panel = new GlobalSearchPanel(*c, std::move(o));
        return new SearchOverlayHost(panel);
    };
    // The options and the page builder live in the coroutine's frame, so they stay valid while the
    // route is awaited.
    co_await showPopoverRoute(context, options, page);
}

GlobalSearchPage::GlobalSearchPage(Container& container, std::function<void()> onClose, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("search-page"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(4, 8, 16, 4);
    head->setSpacing(4);
    auto* close = new AppIconButton(glyph::close, QStringLiteral("닫기"), 44, 22, &AppPalette::textPrimary, this);
    close->setObjectName(QStringLiteral("search-page-back"));
    // The function is copied into the slot, and an empty one turns the button into a no-op.
    connect(close, &QAbstractButton::clicked, this, [onClose] {
        if (onClose) onClose();
    });
    head->addWidget(close);
    head->addWidget(new TextBlock(QStringLiteral("통합 검색"), themeOf(this).font(KitText::sheetTitle), &AppPalette::textPrimary, this), 1);
    col->addLayout(head);
    GlobalSearchPanel::Options o;
    o.hideShortcut = true;
    o.overlay = false;
    // The panel closes the page through the same function as the button, so both ways out behave
    // alike.
    o.pop = onClose;
    panel_ = new GlobalSearchPanel(container, std::move(o), this);
    col->addWidget(panel_, 1);
    bindTheme(this, [this] { update(); });
}

void GlobalSearchPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppPalette::of(this).background);
}

QCoro::Task<void> showGlobalSearchPage(QWidget* context, Container& container) {
    if (!context) co_return;
    QWidget* window = searchWindow(context);
    // Already open (also when asked from inside the page itself): nothing more.
    if (window->findChild<QWidget*>(kPageRoute + QStringLiteral("-barrier"), Qt::FindDirectChildrenOnly) ||
        window->findChild<QWidget*>(QStringLiteral("search-route"), Qt::FindDirectChildrenOnly))
        co_return;
    Container* c = &container;
    // A phone-wide window gets the page pushed as a frame; a wider one gets it in a popover route
    // without animation.
    if (isPhoneWidth(window->width())) {
        // The page needs its close function before the frame that it closes exists. The shared
        // holder bridges this: it is empty while the page is built and filled once the frame has
        // been pushed, and closing does nothing until then.
        auto holder = std::make_shared<QPointer<PhoneRouteFrame>>();
        auto* page = new GlobalSearchPage(container, [holder] {
            if (*holder) (*holder)->close();
        });
        QPointer<PhoneRouteFrame> frame = pushPhoneRouteFrame(context, container, QStringLiteral("search"), page);
        *holder = frame;
        // Without a frame there is no destruction to wait for, and the coroutine would never
        // finish.
        if (!frame) co_return;
        // The task is meant to last as long as the frame. The flag is set before the wakeup fires,
        // so the loop sees it when it resumes and a wakeup without the flag just waits again.
        // Shared ownership keeps both alive for the slot, even if the coroutine is gone first.
        auto done = std::make_shared<std::pair<bool, Wakeup>>();
        QObject::connect(frame, &QObject::destroyed, [done] {
            done->first = true;
            done->second.fire();
        });
        while (!done->first) co_await done->second.wait();
        co_return;
    }
    PopoverRoute::Options options;
    options.key = kPageRoute;
    options.barrierLabel = QStringLiteral("검색 닫기");
    options.openTime = std::chrono::milliseconds(0);
    options.closeTime = std::chrono::milliseconds(0);
    std::function<QWidget*(PopoverRoute&)> page = [c](PopoverRoute& route) -> QWidget* {
        QPointer<PopoverRoute> r = &route;
        return new GlobalSearchPage(*c, [r] {
            if (r) r->close(std::nullopt);
        });
    };
    co_await showPopoverRoute(context, options, page);
}

// ---- the results dialog ------------------------------------------------------------------------

SearchResultsDialog::SearchResultsDialog(Container& container, const QString& query, std::function<void()> close,
                                         QWidget* parent)
    : QWidget(parent), container_(container), close_(std::move(close)), life_(container.lifetime()),
      state_(new SearchResultsState(this)) {
    setObjectName(QStringLiteral("search-results-box"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(16, 14, 8, 6);
    head->setSpacing(4);
    SearchField::Options so;
    so.key = QStringLiteral("search-results-field");
    so.hint = QStringLiteral("사람, 대화방 찾기");
    so.autofocus = true;
    so.onChange = [this](const QString& text) { edited(text); };
    so.onSubmit = [this](const QString&) { submitted(); };
    field_ = new SearchField(so, this);
    field_->setText(query);
    head->addWidget(field_, 1);
    auto* closeButton = new AppIconButton(glyph::close, QStringLiteral("닫기"), 36, 20, &AppPalette::textSecondary, this);
    closeButton->setObjectName(QStringLiteral("search-results-close"));
    connect(closeButton, &QAbstractButton::clicked, this, [this] {
        if (close_) close_();
    });
    head->addWidget(closeButton);
    col->addLayout(head);

    std::vector<UnderlineTabs::Item> items;
    for (SearchTab t : {SearchTab::all, SearchTab::people, SearchTab::rooms}) items.push_back({searchTabName(t), searchTabLabel(t)});
    tabs_ = new UnderlineTabs(items, searchTabName(SearchTab::all), [this](const QString& value) {
        // The tab strip knows only names, so the name is turned back into a tab by comparing; an
        // unknown name changes nothing.
        for (SearchTab t : {SearchTab::all, SearchTab::people, SearchTab::rooms})
            if (searchTabName(t) == value) showTab(t);
    });
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(8, 0, 8, 0);
    tabRow->addWidget(tabs_);
    col->addLayout(tabRow);

    body_ = new QStackedLayout;
    prompt_ = new EmptyStateMessage(QStringLiteral("sr-prompt"), QStringLiteral("찾을 이름이나 단어를 적어 주세요"));
    auto* retry = new AppButton(ButtonKind::outlined, QStringLiteral("다시 시도"));
    retry->setObjectName(QStringLiteral("sr-retry"));
    // Retry searches for what the field holds now, which may differ from the text that failed.
    connect(retry, &QAbstractButton::clicked, this, [this] { search(field_->text()); });
    error_ = new EmptyStateMessage(QStringLiteral("sr-error"), QStringLiteral("검색하지 못했어요. 잠시 뒤 다시 해 주세요."), retry);
    empty_ = new EmptyStateMessage(QStringLiteral("sr-empty"), QString());
    busy_ = new QWidget;
    busy_->setObjectName(QStringLiteral("sr-busy"));
    auto* busyCol = new QVBoxLayout(busy_);
    busyCol->addStretch(1);
    busyCol->addWidget(new ProgressRing(22), 0, Qt::AlignCenter);
    busyCol->addStretch(1);
    list_ = new SearchHitList(SearchHitDelegate::Look::dialog);
    list_->setObjectName(QStringLiteral("sr-list"));
    list_->setBottomGap(12);
    list_->hits()->setContainer(&container);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) {
        const SearchHitRow* r = list_->hits()->row(i.row());
        if (!r) return;
        // The button is tested first. A click elsewhere on a header falls to the path test and
        // does nothing, as headers are built without a path.
        if (list_->pressedMore(i)) {
            showTab(r->moreTab == QLatin1String("people") ? SearchTab::people : SearchTab::rooms);
        } else if (!r->path.isEmpty()) {
            openTarget(r->path);
        }
    });
    // The bodies are made without a parent; they become the dialog's children when the stacked
    // layout joins the column below.
    for (QWidget* w : std::initializer_list<QWidget*>{prompt_, error_, empty_, busy_, list_}) body_->addWidget(w);
    col->addLayout(body_, 1);

    // The first search must not notify, because refresh() is only bound on the next line.
    search(query, true);
    // Besides the dialog's own state, a change of the room list or the session also runs
    // refresh(), so room results stay current without a new search.
    bindViewAll(this, [this] { refresh(); }, state_->changes, on(container, roomListProvider), on(container, chatSessionProvider));
}

QSize SearchResultsDialog::boxSize(QSize window) {
    // A window of 600 x 400 gives 568 x 352, and one of 1280 x 720 gives the full 680 x 560. Tiny
    // windows stop at 0 instead of going negative.
    return {std::max(0, std::min(680, window.width() - 32)), std::max(0, std::min(560, window.height() - 48))};
}

QString SearchResultsDialog::bodyKey() const {
    QWidget* w = body_->currentWidget();
    return w ? w->objectName() : QString();
}

// Starts a people search and makes every earlier one stale. Rooms are not searched here, since
// refresh() filters them from the list at hand.
void SearchResultsDialog::search(const QString& text, bool initial) {
    // Raised even for an empty text, so a reply still under way can't fill a cleared field. If
    // "ki" went out as 4 and "kim" as 5, the reply to 4 is dropped whenever it arrives.
    const int g = ++state_->generation;
    const QString q = text.trimmed();
    state_->failed = false;
    // An empty list means the search is over with nobody found; no value means it is still
    // running, which the view shows as waiting.
    if (q.isEmpty()) state_->people = std::vector<Person>{};
    else state_->people.reset();
    if (!initial) state_->changes.notify();
    if (q.isEmpty()) return;
    QPointer<SearchResultsDialog> self = this;
    const std::shared_ptr<ChatSession> session = container_.read(chatSessionProvider);
    const PeopleSearch find = container_.read(peopleSearchProvider);
    LifeGuard life = life_;
    Container* c = &container_;
    // The lambda captures nothing and takes all it needs as parameters, because parameters are
    // copied into the coroutine's frame while captures would die with the lambda when search()
    // returns.
    auto task = [](QPointer<SearchResultsDialog> self, LifeGuard life, Container* c, std::shared_ptr<ChatSession> session,
                   PeopleSearch find, QString q, int g) -> QCoro::Task<void> {
        std::optional<std::vector<Person>> found;
        try {
            found = co_await find(q);
        } catch (...) {
            // An exception becomes a missing value, which is how the failure is told apart from an
            // empty result below.
            found.reset();
        }
        // The order matters: the dialog must still exist before its state is read, and the
        // container must be alive before it is asked for the session. A reply from an earlier
        // session is dropped as well.
        if (!self || !life || self->state_->generation != g || c->read(chatSessionProvider) != session) co_return;
        // A failure also stores an empty list, as otherwise the view would go on waiting.
        self->state_->people = found ? std::move(*found) : std::vector<Person>{};
        // Moving the list out leaves the optional engaged, so this still tells success from
        // failure.
        self->state_->failed = !found;
        self->state_->changes.notify();
    };
    runDetached(task(self, life, c, session, find, q, g), QStringLiteral("사람 검색"));
}

void SearchResultsDialog::edited(const QString&) {
    // Rooms follow every keystroke at once, while people wait for a pause of 250 ms. Until that
    // search starts, the people already found stay on screen.
    state_->changes.notify();
    // Dropping the previous timer first means that only the last edit of a burst leads to a
    // search.
    state_->debounce.reset();
    QPointer<SearchResultsDialog> self = this;
    state_->debounce = container_.read(clockProvider)->startTimer(std::chrono::milliseconds(250), [self] {
        if (!self) return;
        self->state_->debounce.reset();
        self->search(self->field_->text());
    });
}

void SearchResultsDialog::submitted() {
    // The pending timer is cancelled, or the same text would be searched a second time shortly
    // after.
    state_->debounce.reset();
    RecentSearches(container_).add(field_->text());
    search(field_->text());
}

void SearchResultsDialog::showTab(SearchTab tab) {
    // Changing tabs only recomposes what was already found; it sends no new search.
    if (state_->tab == tab) return;
    state_->tab = tab;
    state_->changes.notify();
}

void SearchResultsDialog::openTarget(const QString& path) {
    // A search counts as recent once it has led somewhere, even if it was never submitted.
    RecentSearches(container_).add(field_->text().trimmed());
    // The dialog is a window of its own over the main one.
    goToSearchTarget(window() ? window()->parentWidget() : nullptr, container_, close_, path);
}

void SearchResultsDialog::refresh() {
    // A notification can still arrive while the container is being torn down, and reading
    // providers then has to be avoided.
    if (!life_) return;
    myId_ = searchMyId(container_);
    shown_ = composeSearchResults(searchRooms(container_), state_->people, state_->failed, state_->tab, myId_, field_->text());
    tabs_->setSelected(searchTabName(state_->tab));
    std::map<QString, QString> counts;
    // A count that is not known yet is left out of the map, whereas a finished search without
    // matches does show 0.
    if (shown_.peopleCount) counts[searchTabName(SearchTab::people)] = QString::number(*shown_.peopleCount);
    if (shown_.roomsCount) counts[searchTabName(SearchTab::rooms)] = QString::number(*shown_.roomsCount);
    tabs_->setCounts(counts);
    // The bodies without a list return here and leave the old rows in the hidden list; they are
    // replaced before it is shown again.
    switch (shown_.body) {
    case SearchResultsBody::prompt: body_->setCurrentWidget(prompt_); return;
    case SearchResultsBody::error: body_->setCurrentWidget(error_); return;
    case SearchResultsBody::busy: body_->setCurrentWidget(busy_); return;
    case SearchResultsBody::empty:
        empty_->setMessage(QStringLiteral("‘") + shown_.query + QStringLiteral("’에 맞는 결과가 없어요"));
        body_->setCurrentWidget(empty_);
        return;
    case SearchResultsBody::sections: break;
    }
    std::vector<SearchHitRow> rows;
    const auto header = [&rows](SearchTab section, int count, bool more) {
        SearchHitRow h;
        h.kind = SearchHitRow::Kind::header;
        h.key = QStringLiteral("sr-section-") + searchTabName(section);
        // The number is that of all matches, not of the rows below: seven people on the all tab
        // read "사람 7" above five rows.
        h.title = searchTabLabel(section) + QLatin1Char(' ') + QString::number(count);
        if (more) h.moreTab = searchTabName(section);
        rows.push_back(std::move(h));
    };
    if (!shown_.shownPeople.empty()) {
        header(SearchTab::people, int(shown_.people.size()), shown_.morePeople);
        for (const Person& person : shown_.shownPeople) rows.push_back(personHitRow(person, QStringLiteral("sr-person-")));
    }
    if (!shown_.shownRooms.empty()) {
        header(SearchTab::rooms, int(shown_.rooms.size()), shown_.moreRooms);
        for (const RoomWithMembers& room : shown_.shownRooms)
            rows.push_back(roomHitRow(room, myId_, QStringLiteral("sr-room-"), true));
    }
    if (shown_.peopleNote) {
        SearchHitRow note;
        note.kind = SearchHitRow::Kind::note;
        note.key = QStringLiteral("sr-people-note");
        note.title = QStringLiteral("사람은 찾지 못했어요. 잠시 뒤 다시 해 주세요.");
        rows.push_back(std::move(note));
    }
    // Query and rows are both set before the list becomes current, so it never appears with the
    // previous result.
    list_->hits()->setQuery(shown_.query);
    list_->hits()->setPhotoRows(std::move(rows));
    body_->setCurrentWidget(list_);
}

// Returns as soon as the dialog is open. The dialog deletes itself on closing, and the returned
// pointer then turns null.
QPointer<DialogFrame> showSearchResults(QWidget* context, Container& container, const QString& query) {
    QWidget* window = searchWindow(context);
    QPointer<DialogFrame> dialog = new DialogFrame(QString(), window);
    dialog->setObjectName(QStringLiteral("search-results"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The box fills the card: no padding and no room for actions.
    if (auto* col = qobject_cast<QBoxLayout*>(dialog->layout())) {
        col->setContentsMargins(0, 0, 0, 0);
        // Spacers left in the frame's layout would still take height, so they are shrunk to
        // nothing and the box gets all of it.
        for (int i = 0; i < col->count(); ++i)
            if (QSpacerItem* s = col->itemAt(i)->spacerItem()) s->changeSize(0, 0);
    }
    QPointer<DialogFrame> d = dialog;
    auto* box = new SearchResultsDialog(container, query, [d] {
        if (d) d->close();
    });
    // The size is read once and then fixed, so the box does not follow later resizes of the
    // window. Without a window, 1280 x 720 is assumed, which gives the largest box.
    const QSize size = SearchResultsDialog::boxSize(window ? window->size() : QSize(1280, 720));
    box->setFixedSize(size);
    dialog->setBody(box);
    dialog->open();
    // The caret after the query, nothing selected: the query is refined, not retyped.
    QLineEdit* edit = box->field()->editor();
    edit->setFocus(Qt::OtherFocusReason);
    edit->deselect();
    edit->setCursorPosition(int(edit->text().size()));
    return dialog;
}

}  // namespace kesto

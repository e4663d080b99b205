/*
 * Puts together the phone frame: a top bar, the routed content or a section's list page, a tab
 * bar, and the menu and alert sheet opened from them. PhoneFrame keeps the current path, and
 * refresh() derives from it the section, the page on show, the top bar's visibility and the marked
 * tab. Taps go the other way, from the tab bar through onTab() to the shell, which picks the
 * branch. Badge counts reach the bars through bound providers without passing the frame. Menu and
 * sheet run as detached coroutines, so the widgets they use after waiting are guarded pointers.
 */
#include "frame/phone_frame.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "chat/frame_services.h"
#include "chat/presence.h"
#include "core/async.h"
#include "core/route_registry.h"
#include "frame_model/intranet_site.h"
#include "core/router.h"
#include "frame_model/phone_pages.h"
#include "frame/alert_centre.h"
#include "ui/anchored_popover.h"
#include "frame/app_rail.h"
#include "ui/bottom_sheet.h"
#include "frame_model/badge_counts.h"
#include "frame_model/frame_holders.h"
#include "frame_model/frame_sections.h"
#include "frame/logo_tile.h"
#include "frame/main_frame.h"
#include "frame/phone_menu.h"
#include "frame/quick_openers.h"
#include "ui/bottom_tab_bar.h"
#include "ui/buttons.h"
#include "ui/focus_swap_transition.h"
#include "ui/icons/animated_line_icon.h"
#include "ui/icons/icon_motion_trigger_region.h"
#include "ui/motion.h"
#include "ui/paint_utils.h"
#include "ui/reporters.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/window_size_watch.h"

namespace kesto {

namespace {
IconGlyph light(char32_t cp) { return lineIcon(cp, QString::fromLatin1(kLucide300)); }
IconGlyph medium(char32_t cp) { return lineIcon(cp, QString::fromLatin1(kLucide500)); }

constexpr int kTopBarHeight = 56;

// A 48 by 48 icon button of the top bar: transparent, a round state layer, an animated glyph.
class TopBarIconButton : public HoverButton {
public:
    TopBarIconButton(const QString& key, const QString& glyphKey, char32_t glyph, const QString& tooltip, QWidget* parent)
        : HoverButton(parent) {
        setObjectName(key);
        setFixedSize(48, 48);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setTooltipText(tooltip);
        icon_ = new AnimatedLineIcon(light(glyph), this);
        icon_->setObjectName(glyphKey);
        icon_->setIconSize(24);
        icon_->setColorRole(&AppPalette::textPrimary);
        // Mouse events pass through the glyph to the button; otherwise presses on its middle would
        // land on the child first.
        icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
        icon_->setGeometry(12, 12, 24, 24);
        new IconMotionTriggerRegion(this);
        repaintOnPaletteChange(this);
    }
    AnimatedLineIcon* icon() const { return icon_; }
    // Sets the accessible name as well, so a screen reader learns of the same change as the
    // tooltip. PhoneTopBar::refresh() relies on this when news arrives.
    void setTooltipText(const QString& text) {
        setToolTip(text);
        setAccessibleName(text);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // At rest nothing is painted and the bar's surface shows through.
        if (!isHovered() && !isDown()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppPalette::of(this).accentHover);
        p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }

private:
    AnimatedLineIcon* icon_;
};

// A small round badge, optionally ringed in the surface colour.
class DotBadge : public QWidget {
public:
    DotBadge(const QString& key, double ring, QWidget* parent) : QWidget(parent), ring_(ring) {
        setObjectName(key);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The disc is 8 across, so a ring of 1.5 gives a widget of 11 and no ring one of 8.
        // Rounding up keeps a fractional ring from being cut off.
        const int side = int(std::ceil(8 + 2 * ring));
        setFixedSize(side, side);
        repaintOnPaletteChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppPalette& pal = AppPalette::of(this);
        const QPointF c(width() / 2.0, height() / 2.0);
        p.setPen(Qt::NoPen);
        if (ring_ > 0) {
            // The larger disc goes first; the badge disc then covers its middle and leaves the
            // ring.
            p.setBrush(pal.surface);
            p.drawEllipse(c, 4 + ring_, 4 + ring_);
        }
        p.setBrush(pal.badge);
        p.drawEllipse(c, 4, 4);
    }

private:
    double ring_;
};


// The tab bar's place reporter, which can be asked to report again.
class TabBarTopReporter : public OffsetReporter {
public:
    TabBarTopReporter(QWidget* child, QWidget* parent) : OffsetReporter(child, phoneTabBarTopNotifier(), parent) {}
    void reportAgain() { reportNow(); }
};

// A location's router, or none when the widget is outside every router's view.
Router* findRouter(const QWidget* widget) {
    // routerOf() reports a missing router by throwing. The callers here can go on without one, so
    // this exception type becomes null, while others pass through.
    try {
        return &routerOf(widget);
    } catch (const std::logic_error&) {
        return nullptr;
    }
}
}  // namespace

QString moreMenuSubLabel(RailMenuItem item) {
    switch (item) {
    case RailMenuItem::talk: return QStringLiteral("1:1 · 단체 대화");
    case RailMenuItem::org: return QStringLiteral("직원 찾기");
    case RailMenuItem::notices: return QStringLiteral("회사 공지");
    case RailMenuItem::approvals: return QStringLiteral("결재할 문서");
    case RailMenuItem::mail: return QStringLiteral("사내 메일");
    case RailMenuItem::calendar: return QStringLiteral("일정");
    case RailMenuItem::mine: return QStringLiteral("사내 사이트");
    case RailMenuItem::settings: return QStringLiteral("앱 설정");
    }
    // Reached only by a value outside the enumerators. An empty text makes the menu row draw its
    // label alone.
    return {};
}

// Home is put first by hand, whatever the arrangement holds; the other entries follow in the order
// shortcutRailItems() gives.
std::vector<MorphMenuEntry> moreMenuEntries(const RailMenuLayout& arrangement) {
    std::vector<MorphMenuEntry> out;
    out.push_back({QStringLiteral("home"), QStringLiteral("홈"), QStringLiteral("오늘 한눈에"), light(glyph::house),
                   medium(glyph::house), QStringLiteral("/home")});
    for (RailMenuItem item : shortcutRailItems(arrangement)) {
        MorphMenuEntry e;
        e.id = railMenuItemName(item);
        e.label = railMenuItemLabel(item);
        e.subLabel = moreMenuSubLabel(item);
        // An item without a section keeps path and selectedIcon empty. runMoreMenu() takes the
        // missing path as the sign to open the intranet site.
        if (const std::optional<ShellSection> section = shellSectionOfRailItem(item)) {
            e.icon = railItemIcon(*section);
            e.selectedIcon = railItemSelectedIcon(*section);
            e.path = shellSectionPath(*section);
        } else {
            e.icon = light(glyph::circleUser);
        }
        out.push_back(std::move(e));
    }
    return out;
}

const Provider<std::shared_ptr<PhoneTopBarActions>> phoneTopBarActionsProvider{"phoneTopBarActionsProvider", [](Ref& ref) {
    auto actions = std::make_shared<PhoneTopBarActions>();
    // The stored functions keep a plain pointer to the container, so they must not be called after
    // it is gone.
    Container* c = &ref.container();
    actions->openMenu = [c](QWidget* context) { runDetached(showPhoneMenu(context, *c), QStringLiteral("메뉴를 열지 못했습니다")); };
    actions->openSearch = [c](QWidget* context) {
        runDetached(openGlobalSearchPage(context, *c), QStringLiteral("검색을 열지 못했습니다"));
    };
    return actions;
}};

// ---- the bars --------------------------------------------------------------------------------

QString phoneAlertsTooltip(std::int64_t total) {
    // The threshold agrees with PhoneTopBar::refresh(), where dot and bell also switch between 0
    // and 1.
    return total < 1 ? QStringLiteral("알림") : QStringLiteral("알림, 새 소식 있음");
}

PhoneMenuButton::PhoneMenuButton(Container& container, QWidget* parent) : QWidget(parent) {
    setFixedSize(48, 48);
    button_ = new AppIconButton(glyph::menu, QStringLiteral("메뉴"), 48, 24, &AppPalette::accent, this);
    button_->setObjectName(QStringLiteral("phone-menu"));
    new IconMotionTriggerRegion(button_);
    // 2 px below the glyph box's top, at its right edge (the ring reaches past it).
    dot_ = new DotBadge(QStringLiteral("menu-dot"), 1.5, this);
    // This comes to (27, 13). The badge is 11 wide and so ends at 38, 2 past the glyph box, which
    // spans 12 to 36.
    dot_->move(36 - 8 - 1, 12 + 2 - 1);
    dot_->hide();
    Container* c = &container;
    connect(button_, &QAbstractButton::clicked, this, [this, c] {
        // Read at every press instead of being kept, so the actions in force at that moment run.
        // An absent function makes the press do nothing.
        const std::shared_ptr<PhoneTopBarActions> actions = c->read(phoneTopBarActionsProvider);
        if (actions && actions->openMenu) actions->openMenu(this);
    });
    // This dot follows mail alone, while the alerts dot follows a sum in which mail is one part.
    bindView(this, container, railCountsProvider, [this](const RailCounts& counts) { dot_->setVisible(counts.mail > 0); });
}

// Asks for the dot's own hidden flag. isVisible() would also be false whenever the bar around it
// is hidden, as it is at a section's root.
bool PhoneMenuButton::dotShown() const { return !dot_->isHidden(); }

PhoneTopBar::PhoneTopBar(Container& container, const QString& key, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(key);
    setFixedHeight(kTopBarHeight);
    auto* row = new QHBoxLayout(this);
    // Margins of 4 leave exactly 48 of the bar's 56 for the 48 high buttons.
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(0);
    menu_ = new PhoneMenuButton(container, this);
    row->addWidget(menu_);
    row->addSpacing(2);
    row->addWidget(new LogoTile(QStringLiteral("phone-logo"), 28, 8, 14, this));
    row->addSpacing(8);
    auto* word = new TextBlock(QStringLiteral("KESTO"), themeOf(this).font(KitText::panelTitle), &AppPalette::textPrimary, this);
    word->setObjectName(QStringLiteral("phone-word"));
    word->setMaximumLines(1);
    row->addWidget(word);
    row->addStretch(1);
    auto* search = new TopBarIconButton(QStringLiteral("phone-search"), QStringLiteral("gnb-search-glyph"), glyph::search,
                                        QStringLiteral("통합 검색"), this);
    search_ = search;
    row->addWidget(search);
    auto* alerts = new TopBarIconButton(QStringLiteral("phone-alerts"), QStringLiteral("gnb-bell-glyph"), glyph::bell,
                                        QStringLiteral("알림"), this);
    alerts_ = alerts;
    bell_ = alerts->icon();
    alertsDot_ = new DotBadge(QStringLiteral("phone-alerts-dot"), 0, alerts);
    // The dot is a child of the button and moves with it. Without a ring it is 8 wide and ends at
    // 36, the right edge of the glyph.
    alertsDot_->move(28, 11);
    alertsDot_->hide();
    row->addWidget(alerts);
    Container* c = &container;
    connect(search_, &QAbstractButton::clicked, this, [this, c] {
        const std::shared_ptr<PhoneTopBarActions> actions = c->read(phoneTopBarActionsProvider);
        if (actions && actions->openSearch) actions->openSearch(this);
    });
    connect(alerts_, &QAbstractButton::clicked, this, [this, c] { openAlertsSheet(this, *c); });
    bindView(this, container, railCountsProvider, [this](const RailCounts& n) {
        refresh(n.approvals + n.direct + n.group + n.mail + n.notices);
    });
    repaintOnPaletteChange(this);
}

bool PhoneTopBar::alertsDotShown() const { return !alertsDot_->isHidden(); }

// The bell's replay value stays true while the total moves between 1 and 5, say, and turns invalid
// at 0. It therefore changes only on the step between none and some, not with every further item.
void PhoneTopBar::refresh(std::int64_t total) {
    static_cast<TopBarIconButton*>(alerts_)->setTooltipText(phoneAlertsTooltip(total));
    // The bell plays once when news first arrives.
    bell_->setReplayValue(total >= 1 ? QVariant(true) : QVariant());
    alertsDot_->setVisible(total > 0);
}

void PhoneTopBar::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), AppPalette::of(this).surface); }

// The cells are built in the order of phoneTabs(), and a cell's index is used as a position in
// that list by tapped(), setSelected() and the badge update. Reordering the cells in one place
// alone would mix up the tabs.
PhoneTabBar::PhoneTabBar(Container& container, std::optional<PhoneTab> selected, std::function<void(PhoneTab)> onTab,
                         const QString& key, QWidget* parent)
    : QWidget(parent), container_(container), selected_(selected), onTab_(std::move(onTab)) {
    std::vector<BottomTab> tabs;
    for (PhoneTab tab : phoneTabs()) {
        BottomTab t;
        t.icon = phoneTabGlyph(tab);
        t.selectedIcon = phoneTabGlyph(tab);
        t.selectedBold = tab != PhoneTab::more;
        t.label = phoneTabLabel(tab);
        t.key = QStringLiteral("tab-") + phoneTabMemberName(tab);
        tabs.push_back(std::move(t));
    }
    std::optional<int> index;
    if (selected) index = int(std::find(phoneTabs().begin(), phoneTabs().end(), *selected) - phoneTabs().begin());
    control_ = new BottomTabBar(std::move(tabs), index, [this](int i) { tapped(i); });
    control_->setObjectName(key);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    auto* reporter = new TabBarTopReporter(control_, this);
    col->addWidget(reporter);
    // A bar that goes (a pushed page's) clears the value; one still on screen gives it again.
    QPointer<TabBarTopReporter> again = reporter;
    // Only a cleared value leads to a report, so the value which that report sets starts no
    // further one. The guarded pointer covers a reporter deleted while the subscription still
    // exists.
    topWatch_ = phoneTabBarTopNotifier()->listen([again] {
        if (again && !phoneTabBarTopNotifier()->value()) again->reportAgain();
    });
    bindViewAll(
        this,
        [this] {
            const RailCounts counts = container_.read(railCountsProvider);
            const int arrivals = container_.read(arrivalCounterProvider);
            // Starts from the control's present tabs and replaces just count and replayKey, so
            // icons, labels and keys stay as the constructor set them.
            std::vector<BottomTab> next = control_->tabs();
            for (size_t i = 0; i < next.size(); ++i) {
                const PhoneTab tab = phoneTabs()[i];
                const std::optional<ShellSection> section = phoneTabSection(tab);
                next[i].count = section ? sectionBadgeCount(*section, counts) : 0;
                // The talk icon plays once for every arrival that pulses it.
                next[i].replayKey = tab == PhoneTab::talk && arrivals > 0 ? QVariant(arrivals) : QVariant();
            }
            control_->setTabs(std::move(next));
        },
        on(container, railCountsProvider), on(container, arrivalCounterProvider));
}

// A nullopt is passed on as no index, which leaves the bar without a marked tab.
void PhoneTabBar::setSelected(std::optional<PhoneTab> selected) {
    selected_ = selected;
    std::optional<int> index;
    if (selected) index = int(std::find(phoneTabs().begin(), phoneTabs().end(), *selected) - phoneTabs().begin());
    control_->setSelected(index);
}

void PhoneTabBar::tapped(int index) {
    const PhoneTab tab = phoneTabs().at(size_t(index));
    // The menu tab is dealt with here and never reaches onTab_, so opening the menu switches no
    // branch.
    if (tab == PhoneTab::more) {
        openMoreTabMenu(this, container_);
        return;
    }
    if (onTab_) onTab_(tab);
}

namespace {
// Shows the menu, waits for it to close and acts on the chosen id. Bar and router are guarded
// pointers because either can be destroyed during the wait; the container is a plain pointer and
// has to outlive it. The entries come by value, since the caller has returned by the time they are
// searched.
QCoro::Task<> runMoreMenu(QPointer<QWidget> bar, Container* container, std::vector<MorphMenuEntry> entries, QString current,
                          QPointer<Router> router, std::optional<QRectF> origin, std::optional<double> anchor) {
    PopoverRoute::Options options;
    options.key = QStringLiteral("morph-menu");
    options.barrierLabel = QStringLiteral("메뉴 닫기");
    options.barrierColor = &AppPalette::scrim;
    // The row stagger in morphMenuRowProgress() is written against the same 350, but nothing in
    // the code links the two numbers.
    options.openTime = std::chrono::milliseconds(350);
    options.closeTime = std::chrono::milliseconds(230);
    QWidget* owner = bar;
    // The factory copies the entries instead of moving them, as the list is searched again after
    // the wait.
    std::function<QWidget*(PopoverRoute&)> page = [entries, current, origin, anchor, owner](PopoverRoute& route) -> QWidget* {
        // The menu goes with the tab bar (a widening to the desktop frame).
        QObject::connect(owner, &QObject::destroyed, &route, [r = &route] { r->close(std::nullopt); });
        return new MorphMenuPanel(entries, current, route.animation(), origin, anchor);
    };
    const std::optional<QString> id = co_await showPopoverRoute(bar, std::move(options), std::move(page));
    // No id means the menu was dismissed. The bar is tested again because it may have gone while
    // the menu was open.
    if (!id || !bar) co_return;
    const QString chosen = *id;
    const auto isChosen = [chosen](const MorphMenuEntry& e) { return e.id == chosen; };
    const auto it = std::find_if(entries.begin(), entries.end(), isChosen);
    if (it == entries.end()) co_return;
    if (it->path) {
        if (router) router->go(*it->path);
    } else {
        openIntranetSite(bar, *container);
    }
}

// The alert centre in a bottom sheet; a row closes it with its path.
QCoro::Task<> runAlertsSheet(QPointer<QWidget> context, Container* container) {
    BottomSheetOptions options;
    options.key = QStringLiteral("alerts-sheet");
    options.barrierLabel = QStringLiteral("알림 닫기");
    std::function<QWidget*()> content = [container]() -> QWidget* {
        // The callback has to refer to a widget that is still being constructed, so the two share
        // a slot that is filled right afterwards. As the slot is a guarded pointer, a call after
        // the centre is gone does nothing.
        auto at = std::make_shared<QPointer<QWidget>>();
        auto* centre = new AlertCentre(
            *container, [at](const QString& path) {
                if (*at) popWithResult(*at, path);
            },
            false);
        *at = centre;
        return makeClearScrollArea(centre);
    };
    // What arrives here is an enclosing widget, so the centre inside it is looked up and measured
    // for the width: 300 becomes 302. With no centre the answer is 2.
    std::function<int(const QWidget*, int)> height = [](const QWidget* area, int width) {
        const auto* centre = area->findChild<AlertCentre*>();
        return (centre ? centre->heightForWidth(width) : 0) + 2;
    };
    const std::optional<QString> path = co_await showBottomSheet(context, std::move(options), std::move(content), std::move(height));
    if (!path || !context) co_return;
    // The router is looked up only after the wait, once the context is known to exist still.
    if (Router* router = findRouter(context)) router->go(*path);
}
}  // namespace

void openMoreTabMenu(QWidget* tabBar, Container& container) {
    std::optional<QRectF> origin;
    std::optional<double> anchor;
    // Out of the fifth cell; a bar not laid out yet leaves the panel its own open rectangle.
    if (tabBar->isVisible() && !tabBar->size().isEmpty()) {
        // The panel takes its own size for the screen, so the origin is given in window
        // coordinates. A bar 360 wide at y 744 has cells of 72, which gives an origin from x 288
        // to 360 and a resting line at 736.
        const QPointF topLeft = tabBar->mapTo(tabBar->window(), QPointF(0, 0));
        const double L = topLeft.x();
        const double T = topLeft.y();
        const double w = tabBar->width() / 5.0;
        origin = QRectF(L + 4 * w, T, w, 56);
        anchor = T - 8;
    }
    std::vector<MorphMenuEntry> entries = moreMenuEntries(container.read(storedRailMenuLayoutProvider));
    Router* router = findRouter(tabBar);
    // Without a router the location is empty and matches no entry that has a non-empty path, so no
    // row is marked as current.
    QString current = router ? router->location() : QString();
    runDetached(runMoreMenu(tabBar, &container, std::move(entries), std::move(current), router, origin, anchor),
                QStringLiteral("메뉴를 열지 못했습니다"));
}

// Returns while the sheet is still open, because the coroutine runs detached.
void openAlertsSheet(QWidget* context, Container& container) {
    runDetached(runAlertsSheet(context, &container), QStringLiteral("알림을 열지 못했습니다"));
}

// Gives null when there is no registry or it has no phone page for the section;
// PhoneFrame::refresh() then shows the routed content instead. The location is used once, to build
// the body.
QWidget* makePhoneSectionListPage(Container& container, ShellSection section, const QString& location) {
    const std::shared_ptr<const RouteRegistry>& routes = container.read(routeRegistryProvider);
    const std::optional<PhoneListPageDef> page = routes ? routes->phoneListPage(section) : std::nullopt;
    if (!page) return nullptr;
    PhoneListPageOptions o;
    o.title = page->title;
    o.backToChat = page->backToChat;
    if (page->trailing) o.trailing = page->trailing(container);
    if (page->floatingButton) o.floatingButton = page->floatingButton(container);
    // The section's list until its own phone list comes.
    o.body = makeFrameListPane(container, section, location);
    return new PhoneListPage(container, std::move(o));
}

// ---- the frame -------------------------------------------------------------------------------

namespace {
// The routed content on the surface colour.
class PhoneContentSurface : public QWidget {
public:
    // setContent() adds the routed widget to this layout, whose zero margins let it cover the
    // whole surface.
    PhoneContentSurface() {
        setObjectName(QStringLiteral("phone-content"));
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 0);
        repaintOnPaletteChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppPalette::of(this).surface); }
};
}  // namespace

// Two stacks are nested. The outer one swaps the whole frame for the failure card; the inner one,
// between the bars, swaps the routed content for a section's list page. The frame's own widgets
// stay alive behind the card, so they need no rebuilding when the failure ends. No tab is marked
// at first: refresh() does that from the path.
PhoneFrame::PhoneFrame(Container& container, NavigationShell& shell, QWidget* parent)
    : ShellFrame(parent), container_(container), shell_(shell) {
    setObjectName(QStringLiteral("phone-frame"));
    setFocusPolicy(Qt::ClickFocus);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    frameRoot_ = new QWidget(this);
    stack_->addWidget(frameRoot_);
    auto* col = new QVBoxLayout(frameRoot_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    topBar_ = new PhoneTopBar(container, QStringLiteral("shell-gnb"), frameRoot_);
    col->addWidget(topBar_);
    auto* pages = new QWidget;
    pageStack_ = new QStackedLayout(pages);
    pageStack_->setContentsMargins(0, 0, 0, 0);
    contentSurface_ = new PhoneContentSurface;
    pageStack_->addWidget(contentSurface_);
    contentSwap_ = new FocusSwapTransition(pages, int(ShellSection::home), frameRoot_);
    contentSwap_->setObjectName(QStringLiteral("phone-content-swap"));
    col->addWidget(contentSwap_, 1);
    tabBar_ = new PhoneTabBar(container, std::nullopt, [this](PhoneTab tab) { onTab(tab); }, QStringLiteral("phone-tab-bar"),
                              frameRoot_);
    col->addWidget(tabBar_);
    bindView(this, container, chatSessionFailure, [this](const std::optional<ChatSessionFailure>&) { showFailure(); });
    // Both stay loaded while the frame is shown.
    bindView(this, container, presenceMapProvider, [](const PresenceMap&) {});
    bindView(this, container, intranetPortalAddressProvider, [](const AsyncValue<std::optional<QString>>&) {});
    new WindowSizeWatch(this, [this](QSize) { refresh(); });
}

// Setting the same widget again changes nothing. The layout makes a new one a child of the
// surface, and since reparenting hides a widget, it is shown explicitly.
void PhoneFrame::setContent(QWidget* content) {
    if (content == content_) return;
    content_ = content;
    if (content) {
        contentSurface_->layout()->addWidget(content);
        content->show();
    }
}

void PhoneFrame::setPath(const QString& path) {
    if (path == path_) return;
    path_ = path;
    refresh();
}

// listPage_ is kept after its section's root is left, ready for a return to it. Holding a page is
// therefore not enough: it must also be the current one in the stack.
QWidget* PhoneFrame::listPage() const {
    return listPage_ && pageStack_->currentWidget() == listPage_ ? listPage_.data() : nullptr;
}

void PhoneFrame::onTab(PhoneTab tab) {
    const std::optional<ShellSection> section = phoneTabSection(tab);
    if (!section) return;  // "더보기" opens its menu in the tab bar
    // The enumerator's value serves as the branch index, so ShellSection and the shell's branches
    // must keep the same order. The second argument below is true exactly when the pressed tab
    // belongs to the branch already open.
    const int index = int(*section);
    shell_.goBranch(index, shell_.currentIndex() == index);
}

// The same failure reported again keeps its card, a different one gets a new card, and no failure
// brings the frame back.
void PhoneFrame::showFailure() {
    const std::optional<ChatSessionFailure> failure = container_.read(chatSessionFailure);
    if (failure) {
        if (!failureCard_ || shownFailure_ != failure) {
            // The deletion waits for the event loop, so a card whose own handler led to this call
            // is not destroyed in the middle of it.
            if (failureCard_) failureCard_->deleteLater();
            failureCard_ = makeChatFailurePage(container_, *failure, this);
            shownFailure_ = failure;
            stack_->addWidget(failureCard_);
        }
        stack_->setCurrentWidget(failureCard_);
        return;
    }
    stack_->setCurrentWidget(frameRoot_);
    if (failureCard_) {
        failureCard_->hide();
        failureCard_->deleteLater();
    }
    // The old card may still exist until the deferred deletion runs. Forgetting its failure makes
    // a repeat of that failure build a new card instead of showing the dying one.
    shownFailure_.reset();
}

// Runs for a new path and for a change of the window's size, so it has to bear repetition: an
// existing list page is replaced only when the section differs.
void PhoneFrame::refresh() {
    const ShellSection section = railSectionOfPath(path_);
    const bool root = isPhoneRootLocation(path_);
    topBar_->setVisible(!root);
    // At a section's root the list side is the page; the routed content stays in the stack.
    QWidget* shown = contentSurface_;
    if (root) {
        if (!listPage_ || listSection_ != section) {
            if (listPage_) {
                // Taken out of the stack and hidden first, because the widget itself lives on
                // until the event loop deletes it.
                pageStack_->removeWidget(listPage_);
                listPage_->hide();
                listPage_->deleteLater();
            }
            listPage_ = makePhoneSectionListPage(container_, section, path_);
            listSection_ = section;
            if (listPage_) pageStack_->addWidget(listPage_);
        }
        // If the section has no list page, the routed content is shown at its root too.
        if (listPage_) shown = listPage_;
    }
    pageStack_->setCurrentWidget(shown);
    // The identity is the section, so moving between two locations of one section leaves it
    // unchanged.
    contentSwap_->setIdentity(int(section));
    tabBar_->setSelected(phoneTabOfSection(section));
}

}  // namespace kesto

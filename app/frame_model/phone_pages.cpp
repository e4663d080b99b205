/*
 * Defines the phone tabs with their texts, icons and sections, and builds two kinds of phone page:
 * the list page that sits in the shell and the frame that covers the whole window. Both take their
 * bars from the frame registry and go on without a bar when it gives null. Navigation runs through
 * the router found from a widget. The covering frame remembers the location it was opened at and
 * closes once the router reports another one. Closing hides the frame at once and leaves the
 * deletion to the event loop, so handlers still running on it can finish.
 */
#include "frame_model/phone_pages.h"

#include <QKeyEvent>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

#include "core/bind.h"
#include "core/router.h"
#include "frame_model/frame_holders.h"
#include "frame_model/frame_sections.h"
#include "ui/paint_utils.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {
IconGlyph light(char32_t cp) { return lineIcon(cp, QString::fromLatin1(kLucide300)); }
IconGlyph medium(char32_t cp) { return lineIcon(cp, QString::fromLatin1(kLucide500)); }

constexpr int kHeaderRow = 52;

// A location's router, or none when the widget is outside every router's view.
Router* findRouter(const QWidget* widget) {
    // routerOf reports a missing router by throwing; only std::logic_error and its subclasses
    // become null here, and other exceptions pass through to the caller.
    try {
        return &routerOf(widget);
    } catch (const std::logic_error&) {
        return nullptr;
    }
}
}  // namespace

// ---- tabs and locations ----------------------------------------------------------------------

const std::array<PhoneTab, 5>& phoneTabs() {
    // phoneTabOfSection walks the tabs in this order, so if two tabs ever shared a section, the
    // earlier one here would win.
    static const std::array<PhoneTab, 5> all{PhoneTab::home, PhoneTab::notices, PhoneTab::talk, PhoneTab::approvals,
                                             PhoneTab::more};
    return all;
}

QString phoneTabMemberName(PhoneTab tab) {
    switch (tab) {
    case PhoneTab::home: return QStringLiteral("home");
    case PhoneTab::notices: return QStringLiteral("notices");
    case PhoneTab::talk: return QStringLiteral("talk");
    case PhoneTab::approvals: return QStringLiteral("approvals");
    case PhoneTab::more: return QStringLiteral("more");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new tab is not handled.
    return {};
}

QString phoneTabText(PhoneTab tab) { return QStringLiteral("PhoneTab.") + phoneTabMemberName(tab); }

QString phoneTabLabel(PhoneTab tab) {
    switch (tab) {
    case PhoneTab::home: return QStringLiteral("홈");
    case PhoneTab::notices: return QStringLiteral("공지");
    case PhoneTab::talk: return QStringLiteral("사내대화");
    case PhoneTab::approvals: return QStringLiteral("결재");
    case PhoneTab::more: return QStringLiteral("더보기");
    }
    return {};
}

std::optional<ShellSection> phoneTabSection(PhoneTab tab) {
    switch (tab) {
    case PhoneTab::home: return ShellSection::home;
    case PhoneTab::notices: return ShellSection::notices;
    case PhoneTab::talk: return ShellSection::talk;
    case PhoneTab::approvals: return ShellSection::approvals;
    case PhoneTab::more: return std::nullopt;
    }
    return std::nullopt;
}

char32_t phoneTabGlyph(PhoneTab tab) {
    switch (tab) {
    case PhoneTab::home: return glyph::house;
    case PhoneTab::notices: return glyph::megaphone;
    case PhoneTab::talk: return glyph::messageCircleMore;
    case PhoneTab::approvals: return glyph::badgeCheck;
    case PhoneTab::more: return glyph::circleEllipsis;
    }
    return glyph::circleEllipsis;
}

IconGlyph phoneTabIcon(PhoneTab tab) { return light(phoneTabGlyph(tab)); }

IconGlyph phoneTabSelectedIcon(PhoneTab tab) {
    // "더보기" keeps the light weight in both forms.
    return tab == PhoneTab::more ? light(phoneTabGlyph(tab)) : medium(phoneTabGlyph(tab));
}

std::optional<PhoneTab> phoneTabOfSection(ShellSection section) {
    // phoneTabSection gives an empty optional for `more`, which equals no section, so that tab
    // can't come out of this search.
    for (PhoneTab tab : phoneTabs())
        if (phoneTabSection(tab) == section) return tab;
    return std::nullopt;
}

const std::set<QString>& phoneRootPaths() {
    static const std::set<QString> paths{QStringLiteral("/home"),     QStringLiteral("/talk"), QStringLiteral("/notices"),
                                         QStringLiteral("/approvals"), QStringLiteral("/settings"), QStringLiteral("/dm"),
                                         QStringLiteral("/groups"),    QStringLiteral("/org")};
    return paths;
}

// QUrl drops the query and the fragment: "/talk?room=5#end" becomes "/talk".
QString locationPathPart(const QString& location) { return QUrl(location).path(); }

// The match is on the whole path: "/talk?room=5" counts as a root, while "/talk/5" does not.
bool isPhoneRootLocation(const QString& location) { return phoneRootPaths().count(locationPathPart(location)) > 0; }

// ---- page frames -----------------------------------------------------------------------------

PhoneHeader::PhoneHeader(Container& container, const QString& title, QWidget* trailing, bool divider, QWidget* parent)
    : QWidget(parent), divider_(divider) {
    setObjectName(QStringLiteral("phone-header"));
    auto* col = new QVBoxLayout(this);
    // The one pixel at the bottom keeps the row off the strip on which paintEvent draws the
    // divider. Without a divider no space is kept.
    col->setContentsMargins(0, 0, 0, divider ? 1 : 0);
    col->setSpacing(0);
    topBar_ = container.read(frameRegistryProvider)->makePhoneTopBar(container, QStringLiteral("phone-top-bar"), this);
    if (topBar_) col->addWidget(topBar_);
    auto* rowBox = new QWidget(this);
    rowBox->setFixedHeight(kHeaderRow);
    auto* row = new QHBoxLayout(rowBox);
    row->setContentsMargins(16, 0, 8, 0);
    row->setSpacing(0);
    auto* titleBlock = new TextBlock(title, themeOf(this).font(TextRole::headlineSmall), &AppPalette::textPrimary, rowBox);
    titleBlock->setObjectName(QStringLiteral("phone-title"));
    titleBlock->setAccessibleDescription(QStringLiteral("제목"));
    titleBlock->setLineHeight(1.25);
    titleBlock->setMaximumLines(2);
    // The title takes all the spare width and the trailing widget keeps its own. Adding them to
    // this layout also makes rowBox their parent, so the header deletes a trailing widget handed
    // to it.
    row->addWidget(titleBlock, 1, Qt::AlignVCenter);
    if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
    col->addWidget(rowBox);
    repaintOnPaletteChange(this);
}

void PhoneHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const AppPalette& pal = AppPalette::of(this);
    p.fillRect(rect(), pal.surface);
    // The line lies on the last pixel row, inside the bottom margin: with no top bar the header is
    // 52 + 1 = 53 high and the line is at y = 52.
    if (divider_) p.fillRect(QRect(0, height() - 1, width(), 1), pal.divider);
}

PhoneListPage::PhoneListPage(Container& container, PhoneListPageOptions o, QWidget* parent)
    : QWidget(parent), body_(o.body), card_(o.card), backToChat_(o.backToChat) {
    setObjectName(QStringLiteral("phone-list-page"));
    setFocusPolicy(Qt::ClickFocus);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // The header's divider is dropped when the body is in a card, even if the options ask for one.
    header_ = new PhoneHeader(container, o.title, o.trailing, o.divider && !o.card, this);
    col->addWidget(header_);
    // Callers may leave the body out; an empty widget takes its place, so body() is not null and
    // the layout below has something to stretch.
    if (!body_) body_ = new QWidget;
    if (card_) {
        auto* card = new ContentCard(body_);
        card->setObjectName(QStringLiteral("phone-list-card"));
        card->setBackdrop(&AppPalette::canvas);
        // cardBox_ stays null on a page without a card, and resizeEvent tells the two forms apart
        // by it. The margins set here are starting values that the first resize replaces.
        cardBox_ = new QWidget(this);
        auto* box = new QVBoxLayout(cardBox_);
        box->setContentsMargins(12, 8, 12, 8);
        box->addWidget(card);
        col->addWidget(cardBox_, 1);
    } else {
        col->addWidget(body_, 1);
    }
    if (o.floatingButton) {
        // The button is kept out of the layout so that it can float over the body. It therefore
        // needs its parent set by hand, raise() to lie above the widgets added before it, and
        // resizeEvent to place it.
        floating_ = o.floatingButton;
        floating_->setParent(this);
        floating_->raise();
    }
    repaintOnPaletteChange(this);
}

void PhoneListPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The side margin narrows on the smallest windows.
    const int m = window()->width() >= 360 ? 12 : 8;
    if (cardBox_) cardBox_->layout()->setContentsMargins(m, 8, m, 8);
    if (floating_) {
        const QSize s = floating_->sizeHint();
        // Keeps a gap of 16 to the right and bottom edges: on a page of 400 by 700, a button of 56
        // by 56 goes to x = 328, y = 628.
        floating_->setGeometry(width() - s.width() - 16, height() - s.height() - 16, s.width(), s.height());
    }
}

void PhoneListPage::paintEvent(QPaintEvent*) {
    // The pointer to member picks the palette colour at paint time, so a repaint after a palette
    // change uses the new one.
    QPainter(this).fillRect(rect(), AppPalette::of(this).*(card_ ? &AppPalette::canvas : &AppPalette::surface));
}

void PhoneListPage::keyPressEvent(QKeyEvent* event) {
    if (backToChat_ && event->key() == Qt::Key_Back) {
        event->accept();
        // The callback holds a QPointer, so if the page is gone when it runs, it does nothing. The
        // router is looked up only then, and without one no navigation takes place.
        QPointer<PhoneListPage> self = this;
        const BackOrGoTalk back = backOrGoTalk([self](const QString& location) {
            if (!self) return;
            if (Router* router = findRouter(self)) router->go(location);
        });
        back.onPop(false);  // the system back never pops the section page
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- pushed pages ----------------------------------------------------------------------------

PhoneRouteFrame::PhoneRouteFrame(Container& container, QString name, QWidget* page, std::optional<PhoneTab> tab, Router* router,
                                 QWidget* window)
    : QWidget(window), container_(container), name_(std::move(name)), page_(page) {
    setObjectName(name_ + QStringLiteral("-route"));
    setFocusPolicy(Qt::StrongFocus);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // The registry is held by shared_ptr, which keeps it alive until both bars are made.
    const std::shared_ptr<FrameRegistry> frame = container.read(frameRegistryProvider);
    topBar_ = frame->makePhoneTopBar(container, name_ + QStringLiteral("-gnb"), this);
    if (topBar_) col->addWidget(topBar_);
    // A null page becomes an empty widget. The layout then makes this frame the parent of the
    // page, so the page is deleted along with the frame.
    if (!page_) page_ = new QWidget;
    col->addWidget(page_, 1);
    // Must come before the tab is chosen below, which reads the opened_ and router_ set here.
    follow(router);
    std::optional<PhoneTab> selected = tab;
    if (!selected) {
        // With no tab given, the selection follows the location: its path gives the rail section,
        // and that gives the tab. Without a router, or for a section without a tab, nothing is
        // selected.
        const std::optional<QString> at = opened_ ? opened_ : router_ ? std::optional<QString>(router_->location()) : std::nullopt;
        if (at) selected = phoneTabOfSection(railSectionOfPath(locationPathPart(*at)));
    }
    tabBar_ = frame->makePhoneTabBar(container, selected, [this](PhoneTab t) { tabChosen(t); }, name_ + QStringLiteral("-tabs"), this);
    if (tabBar_) col->addWidget(tabBar_);
    // The frame is a child of the window but not in its layout, so it watches the window's resize
    // events to keep covering it.
    window->installEventFilter(this);
    setGeometry(window->rect());
    repaintOnPaletteChange(this);
    raise();
    // A child added to a window that is already visible stays hidden until shown. Focus comes
    // after that, so that the back and Escape keys reach keyPressEvent.
    show();
    setFocus(Qt::OtherFocusReason);
}

PhoneRouteFrame::~PhoneRouteFrame() = default;

void PhoneRouteFrame::follow(Router* router) {
    router_ = router;
    opened_.reset();
    if (!router) return;
    // Set before the binding, so that a call with the current location counts as no change.
    opened_ = router->location();
    // The frame lies over the window, outside the router's view: the router is the context's.
    bindLocation(this, *router, [this](const QString& l) { locationChanged(l); });
}

void PhoneRouteFrame::locationChanged(const QString& location) {
    // A notification or a shortcut that goes elsewhere closes the page too.
    if (!opened_ || location.isEmpty() || location == *opened_) return;
    // The object lives on until its deferred deletion; with opened_ empty, further location
    // changes return early.
    opened_.reset();
    close();
}

void PhoneRouteFrame::tabChosen(PhoneTab tab) {
    const std::optional<ShellSection> section = phoneTabSection(tab);
    // `more` has no section, so choosing it leaves the page open.
    if (!section) return;
    // Clearing opened_ first keeps the navigation below from being handled again in
    // locationChanged. The page is closed before the router moves, and the local QPointer covers a
    // router that goes away in between.
    opened_.reset();
    QPointer<Router> router = router_;
    close();
    if (router) router->go(shellSectionPath(*section));
}

// This hides QWidget::close, which isn't virtual: a call through a QWidget pointer runs Qt's
// version instead. The flag makes repeated calls harmless, and deleteLater allows a call from the
// frame's own event handlers.
void PhoneRouteFrame::close() {
    if (closing_) return;
    closing_ = true;
    hide();
    deleteLater();
}

bool PhoneRouteFrame::eventFilter(QObject* watched, QEvent* event) {
    // Only the geometry is adjusted; the event still goes on to the window.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void PhoneRouteFrame::keyPressEvent(QKeyEvent* event) {
    // Escape counts only without modifiers, so combinations such as Shift+Escape go on to the base
    // class.
    if (event->key() == Qt::Key_Back || (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// A child widget has no background of its own by default; without this fill the shell would show
// through.
void PhoneRouteFrame::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), AppPalette::of(this).surface); }

PhoneRouteFrame* pushPhoneRouteFrame(QWidget* context, Container& container, const QString& name, QWidget* page,
                                     std::optional<PhoneTab> tab) {
    // The context must not be null. The window owns the frame, which deletes itself after closing,
    // so a pointer kept for longer needs a guard such as QPointer.
    return new PhoneRouteFrame(container, name, page, tab, findRouter(context), context->window());
}

}  // namespace kesto

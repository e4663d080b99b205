/*
 * Builds the widgets for workspace blocks other than the list and the body. makeWorkspacePiece
 * either makes one of the small pieces here or asks the route registry for the section's page, and
 * wraps that page in a PieceFrame when the section has sub-pages. The frame keeps the root page
 * alive in a stack and matches the block's entry in sectionTargetsProvider against the branch
 * route to decide which sub-page covers it. The mail block takes a detour: MailBlockPage listens
 * to the provider itself and passes entries through its guard, which then sets the frame's
 * location. Back and the guard write locations through sectionEventsProvider.
 */
#include "frame/workspace_pieces.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/bind.h"
#include "chat/new_chat_window.h"
#include "core/router.h"
#include "frame_model/frame_sections.h"
#include "frame_model/intranet_site.h"
#include "people/people_pieces.h"
#include "people/people_views.h"
#include "platform/chat_window_registry.h"
#include "link/chat_session.h"
#include "ui/buttons.h"
#include "ui/scaffolding.h"
#include "ui/surface_pages.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/paint_utils.h"

namespace kesto {

namespace {

// The sub-page header's strip: the surface with a bottom border.
class SubPageHeader : public SurfacePage {
public:
    using SurfacePage::SurfacePage;

protected:
    // The base class paints first because its surface would otherwise cover the border. The border
    // takes the last pixel row, y = height() - 1.
    void paintEvent(QPaintEvent* e) override {
        SurfacePage::paintEvent(e);
        QPainter p(this);
        p.fillRect(QRect(0, height() - 1, width(), 1), AppPalette::of(this).border);
    }
};

// Drops the event number, which only serves to tell one entry from the next. No entry stays no
// location, and showLocation answers that with the root page.
std::optional<PieceLocation> locationOf(const std::optional<SectionTarget>& t) {
    if (!t) return std::nullopt;
    return PieceLocation{t->location, t->extra};
}

// The section whose piece a block shows; none for the frame's own blocks.
std::optional<ShellSection> sectionOfBlock(LayoutBlock block) {
    switch (block) {
    case LayoutBlock::org: return ShellSection::org;
    case LayoutBlock::mail: return ShellSection::mail;
    case LayoutBlock::approvals: return ShellSection::approvals;
    case LayoutBlock::notices: return ShellSection::notices;
    case LayoutBlock::calendar: return ShellSection::calendar;
    // These blocks are listed instead of caught by a default, so a compiler that checks switches
    // over enums can point here when a new block is added.
    case LayoutBlock::list:
    case LayoutBlock::body:
    case LayoutBlock::favorites:
    case LayoutBlock::newChat:
    case LayoutBlock::mine: break;
    }
    return std::nullopt;
}
}  // namespace

// Both ids are derived from the location alone, so a list pane and a piece built for the same
// location receive the same selection and focus.
SectionPartArgs sectionPartArgs(const QString& location) {
    return SectionPartArgs{location, listSelectionId(location), orgFocusId(location)};
}

// ---- PieceFrame -----------------------------------------------------------------------------------

PieceFrame::PieceFrame(Container& container, LayoutBlock block, RouteDef branch, QWidget* rootPage, const Around& around,
                       bool fixedLocation, QWidget* parent)
    : QWidget(parent), container_(container), block_(block), branch_(std::move(branch)), root_(rootPage) {
    setObjectName(QStringLiteral("piece-") + layoutBlockName(block));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = makeClearScrollArea(nullptr, this);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll_);
    auto* content = new SurfacePage(&AppPalette::background);
    // The content follows the viewport's size but stops shrinking at this height. In a pane 200 px
    // high it stays 280 and the area scrolls vertically.
    content->setMinimumHeight(kMinContentHeight);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* stackHost = new QWidget;
    stack_ = new QStackedLayout(stackHost);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(root_);
    subColumn_ = new QWidget;
    auto* subCol = new QVBoxLayout(subColumn_);
    subCol->setContentsMargins(0, 0, 0, 0);
    subCol->setSpacing(0);
    auto* header = new SubPageHeader(&AppPalette::surface, subColumn_);
    auto* headerRow = new QHBoxLayout(header);
    // The bottom margin is one pixel larger than the top one to leave room for the border row, so
    // the button sits centred in the strip above it.
    headerRow->setContentsMargins(8, 6, 8, 7);
    back_ = new AppButton(ButtonKind::text, QStringLiteral("뒤로"), header);
    back_->setObjectName(QStringLiteral("piece-back"));
    back_->setIcon(glyph::arrowLeft);
    Container* c = &container;
    // Back does not switch the stack itself. It publishes the branch's own path, which
    // showLocation resolves to the root page, and in the mail block that request goes through the
    // guard like any other. The path is copied from branch_ because the constructor's parameter
    // has already been moved from.
    connect(back_, &QAbstractButton::clicked, this, [c, block, path = branch_.path] {
        c->read(sectionEventsProvider.notifier()).put(block, path, std::any());
    });
    headerRow->addWidget(back_);
    headerRow->addStretch();
    subCol->addWidget(header);
    stack_->addWidget(subColumn_);
    // The section's wrapper goes around the whole stack, so it stays in place while root page and
    // sub-pages change inside it.
    col->addWidget(around ? around(container, stackHost) : stackHost, 1);
    scroll_->setWidget(content);
    stack_->setCurrentWidget(root_);
    // With a fixed location the frame does not follow the provider. Its owner must call
    // setFixedLocation, and until then the root page shows.
    if (!fixedLocation) {
        bindView(this, container, sectionTargetsProvider, [this](const std::map<LayoutBlock, SectionTarget>& targets) {
            const auto it = targets.find(block_);
            const std::optional<SectionTarget> entry = it == targets.end() ? std::nullopt : std::optional(it->second);
            // No entry counts as event 0 while shownEvent_ starts at -1, so the first call gets
            // past the comparison even without an entry. Later calls caused by other blocks carry
            // the same event for this one and return early, which keeps the current sub-page and
            // its state from being rebuilt.
            const int event = entry ? entry->event : 0;
            if (event == shownEvent_) return;
            shownEvent_ = event;
            showLocation(locationOf(entry));
        });
    }
}

void PieceFrame::setFixedLocation(std::optional<PieceLocation> location) { showLocation(location); }

// Builds a fresh page on every call, even for the location already shown, so callers have to
// filter out repeats. A match on the branch itself is recognised by address: the matcher returns a
// pointer into branch_, which is why the tree is held as a member. That match, no match and a
// route without a builder all lead to the root page.
void PieceFrame::showLocation(const std::optional<PieceLocation>& location) {
    QWidget* next = nullptr;
    if (location)
        if (const std::optional<RouteMatch> m = matchRouteTree(branch_, location->location, location->extra);
            m && m->route != &branch_ && m->route->build)
            next = m->route->build(m->state);
    // The old page is hidden at once so that it takes no room in the column beside its successor,
    // but it is deleted only from the event loop, since the change may have been started by a
    // handler still running inside it. sub_ is a QPointer and reads as null if the page has
    // already gone.
    if (sub_) {
        sub_->hide();
        sub_->deleteLater();
    }
    sub_ = next;
    if (next) {
        subColumn_->layout()->addWidget(next);
        static_cast<QVBoxLayout*>(subColumn_->layout())->setStretchFactor(next, 1);
        next->show();
        stack_->setCurrentWidget(subColumn_);
    } else {
        // The root page was never taken down: its scroll position and state are as they were.
        stack_->setCurrentWidget(root_);
    }
}

// ---- MailBlockPage --------------------------------------------------------------------------------

MailBlockPage::MailBlockPage(Container& container, RouteDef branch, QWidget* rootPage, const PieceFrame::Around& around,
                             QWidget* parent)
    : QWidget(parent),
      frame_(new PieceFrame(container, LayoutBlock::mail, std::move(branch), rootPage, around, true, this)),
      guard_(
          container, this,
          [this](const SectionTarget& t) { frame_->setFixedLocation(PieceLocation{t.location, t.extra}); },
          [c = &container](const SectionTarget& t) {
              // This callback writes a target into the mail block's shared entry, whereas the one
              // before it only changes what the frame shows.
              c->read(sectionEventsProvider.notifier()).put(LayoutBlock::mail, t.location, t.extra);
          }) {
    setObjectName(QStringLiteral("mail-block"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(frame_);
    // The entry present at construction is handed to start, and changes after that go to follow
    // through the listener below.
    const auto targets = container.read(sectionTargetsProvider);
    const auto it = targets.find(LayoutBlock::mail);
    if (it != targets.end()) guard_.start(it->second);
    QPointer<MailBlockPage> self = this;
    subscription_ = container.listen(sectionTargetsProvider, [self](const std::map<LayoutBlock, SectionTarget>* previous,
                                                                    const std::map<LayoutBlock, SectionTarget>& next) {
        if (!self) return;
        const auto n = next.find(LayoutBlock::mail);
        std::optional<SectionTarget> entry = n == next.end() ? std::nullopt : std::optional(n->second);
        // The map holds the targets of all blocks, so a change to the calendar's entry also
        // arrives here. Comparing the mail entries before and after keeps such changes from
        // reaching the guard as new requests.
        if (previous) {
            const auto p = previous->find(LayoutBlock::mail);
            const std::optional<SectionTarget> before = p == previous->end() ? std::nullopt : std::optional(p->second);
            if (before == entry) return;
        }
        self->mailBlockLocationGuard(entry);
    });
}

MailBlockPage::~MailBlockPage() = default;

// A removed entry is ignored, so the page keeps showing what it last accepted.
void MailBlockPage::mailBlockLocationGuard(const std::optional<SectionTarget>& entry) {
    if (entry) guard_.follow(*entry);
}

// ---- the small pieces -----------------------------------------------------------------------------

void pressNewChatPiece(QWidget* context, Container& container) {
    // Only the bump depends on the provider; openNewChatWindow runs in both cases.
    if (!container.read(canOpenChatWindowsProvider)) container.read(sectionEventsProvider.notifier()).bump(LayoutBlock::body);
    openNewChatWindow(context, container);
}

namespace {
QWidget* centredOnSurface(QWidget* child, const QString& key) {
    auto* area = new SurfacePage(&AppPalette::surface);
    area->setObjectName(key);
    // Equal stretches above and below keep the child in the vertical middle at any height.
    auto* col = new QVBoxLayout(area);
    col->addStretch();
    col->addWidget(child, 0, Qt::AlignHCenter);
    col->addStretch();
    return area;
}

QWidget* newChatPiece(Container& container) {
    auto* button = new AppButton(ButtonKind::outlined, QStringLiteral("새 대화"));
    button->setObjectName(QStringLiteral("piece-new-chat"));
    button->setIcon(glyph::plus);
    QWidget* area = centredOnSurface(button, QStringLiteral("piece-newChat"));
    Container* c = &container;
    QObject::connect(button, &QAbstractButton::clicked, button, [button, c] { pressNewChatPiece(button, *c); });
    // The button can be pressed only while there is a chat session. The binding hangs on the
    // button, as does the click connection above.
    bindView(button, container, chatSessionProvider,
             [button](const std::shared_ptr<ChatSession>& session) { button->setEnabled(session != nullptr); });
    return area;
}

QWidget* minePiece(Container& container) {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* figure = new AppIconButton(glyph::circleUser, {}, 40, 24, &AppPalette::textSecondary, box);
    // This icon button serves as a picture only: clicks pass through it and it is left out of the
    // tab order.
    figure->setAttribute(Qt::WA_TransparentForMouseEvents);
    figure->setFocusPolicy(Qt::NoFocus);
    col->addWidget(figure, 0, Qt::AlignHCenter);
    col->addSpacing(8);
    auto* title = new TextBlock(QStringLiteral("DUDI"), themeOf(box).font(TextRole::titleSmall), &AppPalette::textPrimary, box);
    title->setAlignment(Qt::AlignHCenter);
    col->addWidget(title, 0, Qt::AlignHCenter);
    col->addSpacing(12);
    auto* open = new AppButton(ButtonKind::outlined, QStringLiteral("사이트 열기"), box);
    open->setObjectName(QStringLiteral("piece-mine-open"));
    Container* c = &container;
    QObject::connect(open, &QAbstractButton::clicked, open, [open, c] { openIntranetSite(open, *c); });
    col->addWidget(open, 0, Qt::AlignHCenter);
    return centredOnSurface(box, QStringLiteral("piece-mine"));
}

QWidget* favoritesPiece(Container& container, const QString& location) {
    auto* area = new SurfacePage(&AppPalette::surface);
    area->setObjectName(QStringLiteral("piece-favorites"));
    Container* c = &container;
    // The view's callback may outlive the area, so it holds a guarded pointer and does nothing
    // once the area is destroyed.
    QPointer<QWidget> self = area;
    fillWithChild(area, new FavoritesView(
        container, orgFocusId(location),
        [c, self](const Person& person) {
            // Encoding keeps the id within one path segment: an id of a/b becomes
            // /talk/person/a%2Fb instead of adding a level to the path.
            if (self)
                openPathInBody(self, *c, QStringLiteral("/talk/person/") + QString::fromUtf8(QUrl::toPercentEncoding(person.id)));
        },
        12, area));
    return area;
}
}  // namespace

// The location only feeds the arguments of the page built here. Which sub-page covers a section's
// page is decided afterwards from the block's entry. The result is null for the list and body
// blocks, without a registry, and for a section with no piece or no builder. The widget is
// returned without a parent, so the caller has to place it.
QWidget* makeWorkspacePiece(Container& container, LayoutBlock block, const QString& location) {
    switch (block) {
    case LayoutBlock::favorites: return favoritesPiece(container, location);
    case LayoutBlock::newChat: return newChatPiece(container);
    case LayoutBlock::mine: return minePiece(container);
    default: break;
    }
    const std::optional<ShellSection> section = sectionOfBlock(block);
    const std::shared_ptr<const RouteRegistry>& routes = container.read(routeRegistryProvider);
    if (!section || !routes) return nullptr;
    const std::optional<WorkspacePieceDef> piece = routes->workspacePiece(*section);
    if (!piece || !piece->build) return nullptr;
    QWidget* content = piece->build(container, sectionPartArgs(location));
    if (!piece->subPages) return content;
    // A section without a branch route gets one holding just its path, which still gives Back a
    // location to publish.
    RouteDef branch = routes->branchRoute(*section).value_or(RouteDef{shellSectionPath(*section), {}, {}});
    if (block == LayoutBlock::mail) return new MailBlockPage(container, std::move(branch), content, piece->around);
    return new PieceFrame(container, block, std::move(branch), content, piece->around);
}

}  // namespace kesto

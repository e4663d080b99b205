#include "frame/main_frame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "chat/chat_data_error_card.h"
#include "chat/frame_services.h"
#include "chat/presence.h"
#include "core/bind.h"
#include "core/consumed_key.h"
#include "core/route_registry.h"
#include "core/router.h"
#include "core/section_events.h"
#include "core/workspace_layout.h"
#include "frame/app_rail.h"
#include "frame/side_panel.h"
#include "frame/workspace_pieces.h"
#include "frame_model/frame_sections.h"
#include "frame_model/intranet_site.h"
#include "frame_model/layout_edit.h"
#include "frame_model/saved_layouts.h"
#include "platform/window_content_frame.h"
#include "link/chat_session.h"
#include "ui/focus_swap_transition.h"
#include "ui/motion.h"
#include "ui/paint_utils.h"
#include "ui/scaffolding.h"
#include "ui/surface_pages.h"
#include "ui/scrim.h"
#include "ui/overlay_rail_panel.h"
#include "ui/theme.h"
#include "ui/window_size_watch.h"

namespace kesto {

int listPaneWidth(int availableWidth) { return std::clamp(availableWidth - 372, 232, 300); }

QString frameListPaneKey(ShellSection section) {
    switch (section) {
    case ShellSection::talk:
    case ShellSection::dm:
    case ShellSection::groups: return QStringLiteral("list-talk");
    case ShellSection::org: return QStringLiteral("list-org");
    case ShellSection::mail: return QStringLiteral("list-mail");
    case ShellSection::calendar: return QStringLiteral("list-calendar");
    case ShellSection::approvals: return QStringLiteral("list-approvals");
    case ShellSection::notices: return QStringLiteral("list-notices");
    case ShellSection::more: return QStringLiteral("list-more");
    case ShellSection::settings: return QStringLiteral("list-settings");
    case ShellSection::home: return {};
    }
    return {};
}

ShellSection frameListSection(ShellSection section, bool orgBlockShown) {
    return section == ShellSection::org && orgBlockShown ? ShellSection::talk : section;
}

QWidget* makeFrameListPane(Container& container, ShellSection section, const QString& location) {
    const QString key = frameListPaneKey(section);
    if (key.isEmpty()) return nullptr;
    const std::shared_ptr<const RouteRegistry>& routes = container.read(routeRegistryProvider);
    const SectionPartBuilder build = routes ? routes->listPane(section) : SectionPartBuilder();
    QWidget* pane = build ? build(container, sectionPartArgs(location)) : nullptr;
    if (!pane) pane = new ListPanePlaceholder(key);
    pane->setProperty("location", location);
    return pane;
}

QWidget* makeChatFailurePage(Container& container, const ChatSessionFailure& failure, QWidget* parent) {
    // The card keeps its own width; the page centres it.
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("chat-data-failure"));
    auto* col = new QVBoxLayout(page);
    col->addStretch(2);
    col->addWidget(new ChatDataErrorCard(container, failure, page), 0, Qt::AlignHCenter);
    col->addStretch(3);
    return page;
}

namespace {
// A piece of the frame that goes: out of sight at once, deleted after the event.
template <class T>
void dropLater(QPointer<T>& w) {
    if (!w) return;
    w->hide();
    w->deleteLater();
    w = nullptr;
}

// A clear layer over the frame that takes every tap (which closes what lies over it).
ScrimOptions clearScrim(const QString& key, const QString& label) {
    ScrimOptions o;
    o.key = key;
    o.label = label;
    o.dim = false;
    return o;
}

// The routed content on the surface colour (transparent on home).
class ContentSurface : public QWidget {
public:
    explicit ContentSurface(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("content-swap"));
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 0);
        repaintOnPaletteChange(this);
    }
    bool transparent = false;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!transparent) QPainter(this).fillRect(rect(), AppPalette::of(this).surface);
    }
};
}  // namespace

MainFrame::MainFrame(Container& container, NavigationShell& shell, QWidget* parent)
    : ShellFrame(parent), container_(container), shell_(shell) {
    setObjectName(QStringLiteral("main-frame"));
    setFocusPolicy(Qt::ClickFocus);
    entrance_ = new MotionController(std::chrono::milliseconds(350), this);
    entrance_->setValue(1);
    fade_ = new MotionController(std::chrono::milliseconds(350), this);
    fade_->setValue(1);
    connect(entrance_, &MotionController::valueChanged, this, [this](double v) {
        fade_->setValue(easeOut().valueForProgress(std::min(1.0, v * 7.0 / 3.0)));
    });
    connect(entrance_, &MotionController::statusChanged, this, [this](MotionController::Status s) {
        if (s == MotionController::Status::completed) windowFrame_->setEntranceAnimation(nullptr);
    });

    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    frameRoot_ = new QWidget(this);
    stack_->addWidget(frameRoot_);
    auto* rootLayout = new QVBoxLayout(frameRoot_);
    rootLayout->setContentsMargins(0, 0, 0, 0);

    const ShellSection railSection = railSectionOfPath(path_);
    rail_ = new AppRail(
        container, railSection, [this](ShellSection s) { selectSection(s); }, false, entrance_);

    mainColumn_ = new QWidget;
    mainColumn_->setObjectName(QStringLiteral("main-column"));
    auto* col = new QVBoxLayout(mainColumn_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    topBar_ = new TopBar(container, railSection, mainColumn_);
    col->addWidget(topBar_);
    workArea_ = new QWidget(mainColumn_);
    workArea_->setObjectName(QStringLiteral("work-area"));
    auto* work = new QHBoxLayout(workArea_);
    work->setContentsMargins(kGap, 0, kGap, kGap);
    work->setSpacing(kGap);
    panes_ = new QWidget(workArea_);
    panes_->setObjectName(QStringLiteral("frame-panes"));
    panes_->installEventFilter(this);
    auto* paneRow = new QHBoxLayout(panes_);
    paneRow->setContentsMargins(0, 0, 0, 0);
    paneRow->setSpacing(kGap);
    listSwap_ = new FocusSwapTransition(nullptr, int(railSection), panes_);
    listSwap_->setObjectName(QStringLiteral("list-pane-swap"));
    paneRow->addWidget(listSwap_);
    contentSurface_ = new ContentSurface;
    contentSwap_ = new FocusSwapTransition(contentSurface_, int(railSection), panes_);
    contentSwap_->setObjectName(QStringLiteral("content-pane-swap"));
    paneRow->addWidget(contentSwap_, 1);
    work->addWidget(panes_, 1);
    col->addWidget(workArea_, 1);
    if (container.read(workspaceLayoutsEnabledProvider)) mountWorkspace();

    windowFrame_ = new WindowContentFrame(rail_, mainColumn_, container.read(windowBackdropProvider), frameRoot_);
    rootLayout->addWidget(windowFrame_);

    // The handle sits over the rail's right edge; the overlays come and go.
    handleSlot_ = new QWidget(this);
    handleSlot_->setObjectName(QStringLiteral("rail-handle-slot"));
    handle_ = new RailToggle(container, false, handleSlot_);
    handleSlot_->resize(handle_->size());

    selectCallback_ = std::make_shared<FrameRegistry::SectionCallback>([this](ShellSection s) { selectSection(s); });
    registry_ = container.read(frameRegistryProvider);
    registry_.lock()->selectSection = selectCallback_;
    replayCallback_ = std::make_shared<FrameRegistry::Callback>([this] { replayFrameEntrance(); });
    registry_.lock()->replayEntrance = replayCallback_;

    bindViewAll(
        this, [this] { refresh(); }, on(container, layoutEditProvider), on(container, rightPanelOpenProvider),
        on(container, narrowRightPanelOpenProvider), on(container, roomPanelClaimProvider), on(container, railExpandedProvider),
        on(container, narrowRailOpenProvider), on(container, chatSessionFailure));
    // Only whether the organisation block is shown matters here, not every divider drag.
    bindView(this, container, displayedLayoutProvider, [this](const WorkspaceLayout& layout) {
        const bool shown = nodeHasBlock(layout.root, LayoutBlock::org);
        if (shown == orgBlockShown_) return;
        orgBlockShown_ = shown;
        refresh();
    });
    // Both stay loaded while the frame is shown.
    bindView(this, container, presenceMapProvider, [](const PresenceMap&) {});
    bindView(this, container, intranetPortalAddressProvider, [](const AsyncValue<std::optional<QString>>&) {});
    new WindowSizeWatch(this, [this](QSize) { refresh(); });
}

MainFrame::~MainFrame() {
    if (auto registry = registry_.lock()) {
        registry->clearSelect(selectCallback_);
        registry->clearReplay(replayCallback_);
    }
}

void MainFrame::setContent(QWidget* content) {
    if (content == content_) return;
    content_ = content;
    if (content) {
        contentSurface_->layout()->addWidget(content);
        content->show();
    }
}

void MainFrame::setPath(const QString& path) {
    if (path == path_) return;
    const QString previous = path_;
    path_ = path;
    refresh();
    focusBlocksForLocation(previous, path_);
}

void MainFrame::replayFrameEntrance() {
    if (isReducedMotion()) {
        entrance_->stop();
        entrance_->setValue(1);
        return;
    }
    windowFrame_->setEntranceAnimation(fade_);
    entrance_->forward(0.0);
}

void MainFrame::selectSection(ShellSection section) {
    const ShellSection current = railSectionOfPath(path_);
    if (section == ShellSection::talk) {
        if (current == ShellSection::talk) shell_.goBranch(int(ShellSection::talk), true);
        else shell_.goBranch(int(lastChat_), false);
        return;
    }
    const WorkspaceLayout layout = container_.read(displayedLayoutProvider);
    auto& events = container_.read(sectionEventsProvider.notifier());
    // The organisation block comes to the front; the section itself still opens below.
    if (section == ShellSection::org && nodeHasBlock(layout.root, LayoutBlock::org)) events.bump(LayoutBlock::org);
    if (const std::optional<LayoutBlock> block = badgeSectionOfPath(layout.root, shellSectionPath(section))) {
        // The block opens where it was left; the main content stays as it is. A block that has an
        // entry already shows it: handing the same entry in again would build its page anew (and
        // ask the mail block whether an unsent mail goes), so it only comes to the front.
        if (container_.read(sectionTargetsProvider).count(*block)) events.bump(*block);
        else events.put(*block, shellSectionPath(section), {});
        return;
    }
    const int index = int(section);
    shell_.goBranch(index, shell_.currentIndex() == index);
}

void MainFrame::showFailure(bool failed) {
    const std::optional<ChatSessionFailure> failure = container_.read(chatSessionFailure);
    if (failed && failure) {
        if (!failureCard_ || shownFailure_ != failure) {
            dropLater(failureCard_);
            failureCard_ = makeChatFailurePage(container_, *failure, this);
            shownFailure_ = failure;
            stack_->addWidget(failureCard_);
        }
        stack_->setCurrentWidget(failureCard_);
    } else {
        stack_->setCurrentWidget(frameRoot_);
        dropLater(failureCard_);
        shownFailure_.reset();
    }
}

void MainFrame::refresh() {
    Container& c = container_;
    showFailure(c.read(chatSessionFailure).has_value());
    const ShellSection section = shellSectionOfPath(path_);
    const ShellSection railSection = railSectionOfPath(path_);
    if (railSection == ShellSection::talk) lastChat_ = section;
    const bool home = section == ShellSection::home;

    rail_->setSection(railSection);
    topBar_->setSection(railSection);
    if (overlayRail_) overlayRail_->setSection(railSection);

    // The list pane: a new one when the section's pane changes, carried over by the swap.
    const ShellSection listSection = frameListSection(section, orgBlockShown_);
    const QString key = frameListPaneKey(listSection);
    if (key != listKey_ || !listPane_) {
        listKey_ = key;
        QWidget* pane = makeFrameListPane(c, listSection, path_);
        if (!pane) pane = new QWidget;
        markListPane(pane);
        listPane_ = pane;
        if (QWidget* old = listSwap_->setContent(pane, int(railSection))) old->deleteLater();
    } else {
        listPane_->setProperty("location", path_);
        listSwap_->setIdentity(int(railSection));
    }
    contentSwap_->setIdentity(int(railSection));
    // Phone widths show the page alone until the phone frame takes them over.
    listSwap_->setVisible(!home && !isPhoneWidth(double(window()->width())));
    static_cast<ContentSurface*>(contentSurface_)->transparent = home;
    contentSurface_->update();
    if (!home && !workspace_) listSwap_->setFixedWidth(listPaneWidth(panes_->width()));

    const bool editing = c.read(layoutEditProvider).has_value();
    showEditBar(editing);
    if (workspace_) showWorkspace(home, editing);
    const bool narrow = isNarrowWidth(this);
    const bool allowed = isRightPanelShownNow(this, c) && !editing && !home;
    panelFloats_ = allowed && narrow;
    const bool docked = allowed && !narrow;

    if (docked && !docked_) {
        docked_ = new RightSidePanel(c, false, workArea_);
        workArea_->layout()->addWidget(docked_);
    } else if (!docked && docked_) {
        dropLater(docked_);
    }
    if (panelFloats_ && !floating_) {
        auto* scrim = new Scrim(clearScrim(QStringLiteral("side-panel-scrim"), QStringLiteral("오른쪽 패널 닫기")), this);
        connect(scrim, &QAbstractButton::clicked, this, [this] { setRightPanelOpen(this, container_, false); });
        panelScrim_ = scrim;
        floating_ = new RightSidePanel(c, true, this);
        scrim->setShadowOf(floating_, 20);
        scrim->show();
        floating_->show();
    } else if (!panelFloats_ && floating_) {
        dropLater(floating_);
        dropLater(panelScrim_);
    }

    railOverlayOpen_ = !editing && narrow && c.read(narrowRailOpenProvider);
    if (railOverlayOpen_ && !railOverlayPanel_) {
        auto* scrim = new Scrim(clearScrim(QStringLiteral("rail-scrim"), QStringLiteral("메뉴 접기")), this);
        connect(scrim, &QAbstractButton::clicked, this, [this] { setRailExpanded(this, container_, false); });
        railScrim_ = scrim;
        scrim->show();
        overlayRail_ = new AppRail(c, railSection, [this](ShellSection s) { selectSection(s); }, true);
        QPointer<MainFrame> self = this;
        railOverlayPanel_ = new OverlayRailPanel(
            [self] {
                if (self) setRailExpanded(self, self->container_, false);
            },
            overlayRail_, this);
        railOverlayPanel_->setObjectName(QStringLiteral("overlay-rail-panel"));
        railOverlayPanel_->show();
    } else if (!railOverlayOpen_ && railOverlayPanel_) {
        dropLater(railOverlayPanel_);  // hidden first, it gives the focus back
        overlayRail_ = nullptr;
        dropLater(railScrim_);
    }

    const bool expandedShown = railOverlayOpen_ || (!editing && railExpandedForWidth(this, c) && !narrow);
    handle_->setExpanded(expandedShown);
    handleSlot_->setVisible(!editing && stack_->currentWidget() == frameRoot_);
    placeOverlays();
}

void MainFrame::placeOverlays() {
    const int railWidth = railOverlayOpen_ ? AppRail::kWideWidth : rail_->width();
    handleSlot_->move(railWidth - 18, 38);
    if (floating_ && panelScrim_) {
        const QRect area(workArea_->mapTo(this, QPoint(0, 0)), workArea_->size());
        panelScrim_->setGeometry(area);
        floating_->setGeometry(area.right() + 1 - kGap - RightSidePanel::kWidth, area.top(), RightSidePanel::kWidth,
                               area.height() - kGap);
        panelScrim_->raise();
        floating_->raise();
    }
    if (railOverlayPanel_ && railScrim_) {
        railScrim_->setGeometry(rect());
        railScrim_->raise();
        railOverlayPanel_->setGeometry(0, 0, AppRail::kWideWidth, height());
        railOverlayPanel_->raise();
    }
    handleSlot_->raise();
    if (railOverlayPanel_) handleSlot_->raise();
}

void MainFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeOverlays();
}

bool MainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == panes_ && event->type() == QEvent::Resize) {
        if (!workspace_ && (listSwap_->isVisible() || !listKey_.isEmpty())) listSwap_->setFixedWidth(listPaneWidth(panes_->width()));
        placeOverlays();
    }
    return QWidget::eventFilter(watched, event);
}

void MainFrame::keyPressEvent(QKeyEvent* event) {
    // Only while the panel floats: Esc (not a repeat, not a press a room used) or the back key closes it.
    const bool closeKey = event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back;
    if (panelFloats_ && closeKey && !event->isAutoRepeat() && !isConsumedKeyEvent(*event)) {
        event->accept();
        setRightPanelOpen(this, container_, false);
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace kesto

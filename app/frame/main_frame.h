#pragma once

// The desktop frame around every signed-in page: the navigation rail on the left, the top bar
// above the work area, the section's list pane beside the routed content, and the right side
// panel, docked on wide windows and floating over the work area on narrow ones.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/shell_section.h"
#include "frame/app_rail.h"
#include "frame_model/frame_holders.h"
#include "frame/shell_frame.h"
#include "frame/side_panel.h"
#include "link/chat_session.h"

class QAbstractButton;
class QKeyEvent;
class QStackedLayout;

namespace kesto {

class AppRail;
class FocusSwapTransition;
class MotionController;
class NavigationShell;
class RailToggle;
class RightSidePanel;
class TopBar;
class WindowContentFrame;
class WorkspaceTreeView;

// The list pane's width in the fixed arrangement: the available width minus 372, kept within
// 232 to 300.
int listPaneWidth(int availableWidth);
// The list pane a section shows (none for home): the one the section registered with its routes
// (core/route_registry.h), else the stand-in, keyed as the frame's list panes are. It is handed
// the location as its "location" property whenever the location changes.
QWidget* makeFrameListPane(Container& container, ShellSection section, const QString& location);
QString frameListPaneKey(ShellSection section);
// The section whose list pane the frame shows beside a section's pages: with an organisation block
// in the workspace the chart lives there, and the organisation section shows the chat list.
ShellSection frameListSection(ShellSection section, bool orgBlockShown);
// The page shown in place of the frame while the chat data cannot be opened.
QWidget* makeChatFailurePage(Container& container, const ChatSessionFailure& failure, QWidget* parent);

class MainFrame : public ShellFrame {
    Q_OBJECT
public:
    static constexpr int kGap = 12;

    MainFrame(Container& container, NavigationShell& shell, QWidget* parent = nullptr);
    ~MainFrame() override;

    NavigationShell& shell() const { return shell_; }
    void setContent(QWidget* content) override;
    QWidget* content() const override { return content_; }
    void setPath(const QString& path) override;
    const QString& path() const override { return path_; }

    // The rail's and the shortcuts' way to switch sections: a section the workspace shows in a
    // block of its own opens there, the others through the shell's branch switch.
    void selectSection(ShellSection section);
    ShellSection lastChatSection() const { return lastChat_; }
    // Runs the entrance again (at once under reduced motion); also frameRegistryProvider's replayEntrance.
    void replayFrameEntrance();
    MotionController* entrance() const { return entrance_; }

    AppRail* rail() const { return rail_; }
    TopBar* topBar() const { return topBar_; }
    QWidget* listPane() const { return listPane_; }
    QWidget* workArea() const { return workArea_; }
    FocusSwapTransition* listSwap() const { return listSwap_; }
    FocusSwapTransition* contentSwap() const { return contentSwap_; }
    RightSidePanel* dockedPanel() const { return docked_; }
    RightSidePanel* floatingPanel() const { return floating_; }
    QAbstractButton* panelScrim() const { return panelScrim_; }
    AppRail* overlayRail() const { return overlayRail_; }
    QAbstractButton* railScrim() const { return railScrim_; }
    QWidget* railHandleSlot() const { return handleSlot_; }
    RailToggle* railHandle() const { return handle_; }
    WindowContentFrame* windowFrame() const { return windowFrame_; }
    // The user's workspace in place of the fixed panes (none while workspace layouts are off).
    WorkspaceTreeView* workspace() const { return workspace_; }
    // The layout edit bar while editing.
    QWidget* editBar() const { return editBar_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void placeOverlays();
    void showFailure(bool failed);
    void mountWorkspace();
    void showWorkspace(bool home, bool editing);
    void showEditBar(bool editing);
    void focusBlocksForLocation(const QString& previous, const QString& next);

    Container& container_;
    NavigationShell& shell_;
    QString path_;
    ShellSection lastChat_ = ShellSection::talk;
    std::optional<ShellSection> shownRailSection_;
    QString listKey_;
    std::shared_ptr<FrameRegistry::SectionCallback> selectCallback_;
    std::shared_ptr<FrameRegistry::Callback> replayCallback_;  // the home page's long opening plays the entrance
    std::weak_ptr<FrameRegistry> registry_;  // the container may be gone before the view

    QStackedLayout* stack_;
    QWidget* frameRoot_;
    QPointer<QWidget> failureCard_;
    std::optional<ChatSessionFailure> shownFailure_;
    WindowContentFrame* windowFrame_;
    AppRail* rail_;
    QWidget* mainColumn_;
    TopBar* topBar_;
    QWidget* workArea_;
    QWidget* panes_;
    FocusSwapTransition* listSwap_;
    FocusSwapTransition* contentSwap_;
    QWidget* contentSurface_;
    QPointer<QWidget> listPane_;
    QPointer<QWidget> content_;
    QPointer<RightSidePanel> docked_;
    QPointer<RightSidePanel> floating_;
    QPointer<QAbstractButton> panelScrim_;
    QPointer<QWidget> railOverlayPanel_;
    QPointer<AppRail> overlayRail_;
    QPointer<QAbstractButton> railScrim_;
    QWidget* handleSlot_;
    RailToggle* handle_;
    MotionController* entrance_;
    MotionController* fade_;  // the first 3/7 of the entrance, for the rail, the card and the handle
    bool panelFloats_ = false;
    bool railOverlayOpen_ = false;
    bool orgBlockShown_ = false;  // the displayed layout holds the organisation block
    WorkspaceTreeView* workspace_ = nullptr;  // a child of the panes
    QPointer<QWidget> editBar_;               // under the top bar while the layout is edited
    Subscription warningSubscription_;
};

}  // namespace kesto

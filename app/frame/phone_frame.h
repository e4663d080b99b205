#pragma once

// The frame of windows narrower than 600 pixels: a top bar with the menu button, the product word,
// search and alerts; the section's page; and a bottom tab bar of five tabs whose "더보기" opens the
// morphing menu. The page frames the features build on phones (frame_model/phone_pages.h) take
// their bars from here.

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/shell_section.h"
#include "core/state_container.h"
#include "frame/morph_menu_panel.h"
#include "frame_model/phone_pages.h"
#include "frame_model/rail_menu_layout.h"
#include "frame/shell_frame.h"
#include "link/chat_session.h"

class QAbstractButton;
class QStackedLayout;

namespace kesto {

class AnimatedLineIcon;
class AppIconButton;
class BottomTabBar;
class FocusSwapTransition;
class NavigationShell;
class Router;

// The more menu's entries: home first, then the arrangement's shortcut items.
QString moreMenuSubLabel(RailMenuItem item);
std::vector<MorphMenuEntry> moreMenuEntries(const RailMenuLayout& arrangement);

// ---- what the composition layer fills in -----------------------------------------------------

// The top bar's menu and search buttons call these when set; unset, the buttons do nothing.
struct PhoneTopBarActions {
    std::function<void(QWidget* context)> openMenu;
    std::function<void(QWidget* context)> openSearch;
};
extern const Provider<std::shared_ptr<PhoneTopBarActions>> phoneTopBarActionsProvider;

// ---- the bars --------------------------------------------------------------------------------

// The tooltip of the alerts button for the total of the rail counts.
QString phoneAlertsTooltip(std::int64_t total);

class PhoneMenuButton : public QWidget {
    Q_OBJECT
public:
    explicit PhoneMenuButton(Container& container, QWidget* parent = nullptr);
    AppIconButton* button() const { return button_; }
    bool dotShown() const;

private:
    AppIconButton* button_;
    QWidget* dot_;
};

class PhoneTopBar : public QWidget {
    Q_OBJECT
public:
    explicit PhoneTopBar(Container& container, const QString& key = QStringLiteral("phone-top-bar"), QWidget* parent = nullptr);
    PhoneMenuButton* menuButton() const { return menu_; }
    QAbstractButton* searchButton() const { return search_; }
    QAbstractButton* alertsButton() const { return alerts_; }
    bool alertsDotShown() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh(std::int64_t total);
    Container& container_;
    PhoneMenuButton* menu_;
    QAbstractButton* search_;
    QAbstractButton* alerts_;
    AnimatedLineIcon* bell_;
    QWidget* alertsDot_;
};

// The bottom tabs over the kit's tab bar control. Its top edge goes to phoneTabBarTopNotifier.
class PhoneTabBar : public QWidget {
    Q_OBJECT
public:
    PhoneTabBar(Container& container, std::optional<PhoneTab> selected, std::function<void(PhoneTab)> onTab,
                const QString& key = QStringLiteral("phone-tab-bar"), QWidget* parent = nullptr);
    void setSelected(std::optional<PhoneTab> selected);
    std::optional<PhoneTab> selected() const { return selected_; }
    BottomTabBar* control() const { return control_; }

private:
    void tapped(int index);
    Container& container_;
    std::optional<PhoneTab> selected_;
    std::function<void(PhoneTab)> onTab_;
    BottomTabBar* control_;
    Subscription topWatch_;
};

// Opens the more menu over the window, out of the tab bar's last cell, and carries out the
// chosen entry (a path through the router, `mine` through the intranet site).
void openMoreTabMenu(QWidget* tabBar, Container& container);
// Shows the alert centre in a bottom sheet and goes to the path a row closes it with.
void openAlertsSheet(QWidget* context, Container& container);

// The phone list page of a section at its root path, as the section registered it with its
// routes (core/route_registry.h); none for a section that registered none.
QWidget* makePhoneSectionListPage(Container& container, ShellSection section, const QString& location);

// ---- the frame -------------------------------------------------------------------------------

class PhoneFrame : public ShellFrame {
    Q_OBJECT
public:
    PhoneFrame(Container& container, NavigationShell& shell, QWidget* parent = nullptr);

    void setContent(QWidget* content) override;
    QWidget* content() const override { return content_; }
    void setPath(const QString& path) override;
    const QString& path() const override { return path_; }
    NavigationShell& shell() const { return shell_; }

    // A tab tapped: its section's branch, reset when it is already the current one.
    void onTab(PhoneTab tab);

    PhoneTopBar* topBar() const { return topBar_; }
    PhoneTabBar* tabBar() const { return tabBar_; }
    FocusSwapTransition* contentSwap() const { return contentSwap_; }
    // The section's list page shown in place of the content at a root path; none otherwise.
    QWidget* listPage() const;

private:
    void refresh();
    void showFailure();

    Container& container_;
    NavigationShell& shell_;
    QString path_;
    QStackedLayout* stack_;
    QWidget* frameRoot_;
    QPointer<QWidget> failureCard_;
    std::optional<ChatSessionFailure> shownFailure_;
    PhoneTopBar* topBar_;
    FocusSwapTransition* contentSwap_;
    QStackedLayout* pageStack_;
    QWidget* contentSurface_;
    QPointer<QWidget> content_;
    QPointer<QWidget> listPage_;
    std::optional<ShellSection> listSection_;
    PhoneTabBar* tabBar_;
};

}  // namespace kesto

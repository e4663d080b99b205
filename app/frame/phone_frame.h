#pragma once

// The frame of windows narrower than 600 pixels: a top bar with the menu button, the product word,
// search and alerts; the section's page; and a bottom tab bar of five tabs whose "더보기" opens the
// morphing menu. Also the page frames the phone forms of the section pages use, and the frame of
// full-window pages pushed over the shell (search, new chat).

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
#include "frame/rail_menu_layout.h"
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

// ---- tabs and locations ----------------------------------------------------------------------

enum class PhoneTab { home, notices, talk, approvals, more };
const std::array<PhoneTab, 5>& phoneTabs();
QString phoneTabMemberName(PhoneTab tab);  // "home"
QString phoneTabText(PhoneTab tab);        // "PhoneTab.home", for logs
QString phoneTabLabel(PhoneTab tab);
// The section a tab opens; none for `more`.
std::optional<ShellSection> phoneTabSection(PhoneTab tab);
IconGlyph phoneTabIcon(PhoneTab tab);
IconGlyph phoneTabSelectedIcon(PhoneTab tab);
// The first tab of the section; none for sections without a tab (`more` is never selected).
std::optional<PhoneTab> phoneTabOfSection(ShellSection section);

// The exact paths on which the phone frame shows no top bar of its own.
const std::set<QString>& phoneRootPaths();
// The path part of a location (the location read as a URI).
QString locationPathPart(const QString& location);
bool isPhoneRootLocation(const QString& location);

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

// ---- page frames -----------------------------------------------------------------------------

class PhoneHeader : public QWidget {
    Q_OBJECT
public:
    PhoneHeader(Container& container, const QString& title, QWidget* trailing, bool divider, QWidget* parent = nullptr);
    PhoneTopBar* topBar() const { return topBar_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PhoneTopBar* topBar_;
    bool divider_;
};

struct PhoneListPageOptions {
    QString title;
    QWidget* trailing = nullptr;
    bool backToChat = false;
    QWidget* body = nullptr;
    bool card = true;
    bool divider = false;
    QWidget* floatingButton = nullptr;
};

// The list side of a section page on phones: its header (with the top bar) over the body, in a
// card on the page backdrop when asked. With back to chat the back key goes to "/talk".
class PhoneListPage : public QWidget {
    Q_OBJECT
public:
    PhoneListPage(Container& container, PhoneListPageOptions options, QWidget* parent = nullptr);
    PhoneHeader* header() const { return header_; }
    QWidget* body() const { return body_; }
    bool backToChat() const { return backToChat_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    PhoneHeader* header_;
    QWidget* body_;
    QWidget* cardBox_ = nullptr;
    QWidget* floating_ = nullptr;
    bool card_;
    bool backToChat_;
};

// The phone list page of a section at its root path (talk, org, notices, approvals); none for
// the others.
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

// A full-window page pushed over the shell on phones, with the same top bar ("<name>-gnb") and
// tab bar ("<name>-tabs"). It closes itself when the location moves away from where it was
// opened, when a tab is chosen (which then goes to the tab's section) and on the back key.
class PhoneRouteFrame : public QWidget {
    Q_OBJECT
public:
    // Listens to the router (none: nothing closes it but a tab or the back key).
    PhoneRouteFrame(Container& container, QString name, QWidget* page, std::optional<PhoneTab> tab, Router* router,
                    QWidget* window);
    ~PhoneRouteFrame() override;
    const QString& name() const { return name_; }
    QWidget* page() const { return page_; }
    std::optional<QString> rememberedLocation() const { return opened_; }
    PhoneTabBar* tabBar() const { return tabBar_; }
    PhoneTopBar* topBar() const { return topBar_; }
    void close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(Router* router);
    void locationChanged(const QString& location);
    void tabChosen(PhoneTab tab);

    Container& container_;
    QString name_;
    QWidget* page_;
    PhoneTopBar* topBar_;
    PhoneTabBar* tabBar_;
    QPointer<Router> router_;
    std::optional<QString> opened_;
    bool closing_ = false;
};

// Pushes the page over the context's window in a PhoneRouteFrame.
PhoneRouteFrame* pushPhoneRouteFrame(QWidget* context, Container& container, const QString& name, QWidget* page,
                                     std::optional<PhoneTab> tab = std::nullopt);

}  // namespace kesto

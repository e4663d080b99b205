#pragma once

// The phone form's tabs and locations, and the page frames the features build on phones: the
// list side of a section page and the full-window pages pushed over the shell (room information,
// new chat, search). Their bars are the phone frame's, made through frameRegistryProvider.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "core/shell_section.h"
#include "core/state_container.h"
#include "ui/icons/line_icon_glyph.h"

namespace kesto {

class Router;

// ---- tabs and locations ----------------------------------------------------------------------

enum class PhoneTab { home, notices, talk, approvals, more };
const std::array<PhoneTab, 5>& phoneTabs();
QString phoneTabMemberName(PhoneTab tab);  // "home"
QString phoneTabText(PhoneTab tab);        // "PhoneTab.home", for logs
QString phoneTabLabel(PhoneTab tab);
// The section a tab opens; none for `more`.
std::optional<ShellSection> phoneTabSection(PhoneTab tab);
char32_t phoneTabGlyph(PhoneTab tab);
IconGlyph phoneTabIcon(PhoneTab tab);
IconGlyph phoneTabSelectedIcon(PhoneTab tab);
// The first tab of the section; none for sections without a tab (`more` is never selected).
std::optional<PhoneTab> phoneTabOfSection(ShellSection section);

// The exact paths on which the phone frame shows no top bar of its own.
const std::set<QString>& phoneRootPaths();
// The path part of a location (the location read as a URI).
QString locationPathPart(const QString& location);
bool isPhoneRootLocation(const QString& location);

// ---- page frames -----------------------------------------------------------------------------

class PhoneHeader : public QWidget {
    Q_OBJECT
public:
    PhoneHeader(Container& container, const QString& title, QWidget* trailing, bool divider, QWidget* parent = nullptr);
    // The frame's top bar ("phone-top-bar"); null while the frame has not given its makers.
    QWidget* topBar() const { return topBar_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* topBar_;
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
    // The frame's bars; null while the frame has not given its makers.
    QWidget* tabBar() const { return tabBar_; }
    QWidget* topBar() const { return topBar_; }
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
    QWidget* topBar_;
    QWidget* tabBar_;
    QPointer<Router> router_;
    std::optional<QString> opened_;
    bool closing_ = false;
};

// Pushes the page over the context's window in a PhoneRouteFrame.
PhoneRouteFrame* pushPhoneRouteFrame(QWidget* context, Container& container, const QString& name, QWidget* page,
                                     std::optional<PhoneTab> tab = std::nullopt);

}  // namespace kesto

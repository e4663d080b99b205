#pragma once

// A small router for the widget tree: a table of routes with parameters, one shell whose
// branches keep their own navigation stacks, a redirect evaluated on every navigation and on
// every refresh, and an entry guard that may block a navigation.

#include <QObject>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "core/bind.h"
#include "core/state_container.h"

namespace kesto {

class Router;
class NavigationShell;

// What pages, the redirect and the entry guard see of a location.
struct RouteState {
    QString location;         // the URI text as visited
    QString fullPath;         // the pattern that matched ("/dm/:roomId"); empty when nothing matched
    QString matchedLocation;  // the path up to the matched route
    std::map<QString, QString> params;
    std::any extra;
    QString error;            // set on the not-found page

    QString param(const QString& name) const;
};

// The path segments of a location as a URI spells them: "/" has none, "/a/" has "a" and "".
QStringList locationSegments(const QString& location);

using PageBuilder = std::function<QWidget*(const RouteState&)>;

struct RouteDef {
    QString path;  // top routes begin with "/"; a child's segments are joined to its parent's
    PageBuilder build;
    std::vector<RouteDef> routes;
    // Set: the page shows the locations of its child routes itself. It is built once, for its own
    // location or one under it, and handed every later one (path and extra) in place of a new page.
    std::function<void(QWidget* page, const RouteState& state)> follow = nullptr;
};

// The shell: one top route per branch, in branch order, and the view that holds the branches.
struct ShellRouteDef {
    std::vector<RouteDef> branches;
    std::function<QWidget*(NavigationShell&)> build;
};

using TopRoute = std::variant<RouteDef, ShellRouteDef>;

// The route of a tree that a whole location names, matched as the router matches it, with the
// state its page is built with; none when no route of the tree takes the location.
struct RouteMatch {
    const RouteDef* route = nullptr;
    RouteState state;
};
std::optional<RouteMatch> matchRouteTree(const RouteDef& root, const QString& location, std::any extra = {});

struct RouterContext {
    Router* router = nullptr;
    std::optional<int> windowWidth;  // none: the router is not mounted, so no screen size is known
};

// One navigation while its redirects are worked out. The redirect stays free of side effects:
// whatever it wants done is noted here and runs once when the navigation ends.
class Navigation {
public:
    Navigation(QString location, std::any extra) : location(std::move(location)), extra(std::move(extra)) {}
    QString location;
    std::any extra;
    // Notes the redirect passes of this one navigation share.
    QVariantMap notes;

    void whenDone(std::function<void()> fn) { done_.push_back(std::move(fn)); }
    void finish();

private:
    std::vector<std::function<void()>> done_;
};

using RedirectFn = std::function<std::optional<QString>(const RouterContext&, const RouteState&, Navigation&)>;
// False blocks the navigation.
using EnterFn = std::function<bool(const RouterContext&, const RouteState& current, const RouteState& next, Navigation&)>;

// An integer whose every increment makes the router evaluate its redirect again (the router
// listens to `changes` synchronously).
class RefreshCounter {
public:
    int value() const { return value_; }
    void increment() {
        ++value_;
        changes.notify();
    }

    Changes changes;

private:
    int value_ = 0;
};

struct RouterConfig {
    std::vector<TopRoute> routes;
    QString initialLocation = QStringLiteral("/");
    RedirectFn redirect;
    EnterFn onEnter;
    std::shared_ptr<RefreshCounter> refresh;
    int redirectLimit = 5;
};

// A stack of pages; the top one shows. Pages are kept by key, so a page that stays keeps its state.
class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    struct Page {
        QString key;
        RouteState state;
        const RouteDef* route = nullptr;
        QPointer<QWidget> widget;
    };

    explicit Navigator(QWidget* parent = nullptr);
    int depth() const { return int(pages_.size()); }
    const Page* top() const { return pages_.empty() ? nullptr : &pages_.back(); }
    const std::vector<Page>& pages() const { return pages_; }
    QWidget* topWidget() const;

    // Replaces the stack; widgets of pages with a key already present are kept.
    void setPages(std::vector<Page> pages, const std::function<QWidget*(const Page&)>& build);
    void popPage();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void showTop();
    std::vector<Page> pages_;
    QWidget* empty_;
};

// The branches of the shell: one navigator each, shown one at a time in branch order.
class NavigationShell : public QObject {
    Q_OBJECT
public:
    NavigationShell(Router& router, int branchCount);
    ~NavigationShell() override;

    int branchCount() const { return int(navigators_.size()); }
    int currentIndex() const { return current_; }
    Navigator* navigator(int index) const { return navigators_.at(size_t(index)); }
    // The widget that shows the current branch's navigator.
    QStackedWidget* branchStack() const { return stack_; }
    Router& router() const { return router_; }
    // Goes to the branch where it was left (its first route when never visited); with reset to
    // the branch's first route.
    void goBranch(int index, bool reset = false);
    void setCurrentIndex(int index);

signals:
    void currentIndexChanged(int index);

private:
    Router& router_;
    QPointer<QStackedWidget> stack_;
    std::vector<Navigator*> navigators_;
    int current_ = 0;
};

class Router : public QObject {
    Q_OBJECT
public:
    explicit Router(RouterConfig config, QObject* parent = nullptr);
    ~Router() override;

    void go(const QString& location, std::any extra = {});
    void push(const QString& location, std::any extra = {});
    bool canPop() const;
    void pop();
    // Shows a branch of the shell where it was left, or at its first route with reset.
    void goBranch(int index, bool reset = false);
    // Evaluates the redirect again (after the current event, once for several calls).
    void refresh();

    // The location shown (URI text); empty before the first navigation.
    QString location() const;
    // The state of the page shown; none while there is no current match.
    const RouteState* currentState() const;
    bool hasMatch() const { return currentState() != nullptr; }

    // The root navigator: the routed screen (an empty box of size zero while nothing shows).
    Navigator* view();
    // True once the view is mounted in a widget tree.
    bool hasContext() const;
    RouterContext context() const;
    NavigationShell* shell() const { return shell_.get(); }
    const RouterConfig& config() const { return config_; }

signals:
    void locationChanged(const QString& location);

private:
    friend class NavigationShell;
    enum class Mode { go, push, restoreBranch };
    struct Match;

    void ensureStarted();
    void navigate(const QString& location, std::any extra, Mode mode, bool fromRefresh, int branch = -1);
    std::optional<Match> match(const QString& location) const;
    RouteState stateFor(const QString& location, const std::any& extra) const;
    void commit(const Match& m, const QString& location, const std::any& extra, Mode mode);
    void showError(const QString& location, const QString& error);
    std::vector<Navigator::Page> pagesFor(const Match& m, const QString& location, const std::any& extra) const;
    void dropShell();
    void emitIfMoved(const QString& before);
    QWidget* buildPage(const Navigator::Page& page) const;

    RouterConfig config_;
    Subscription refreshSub_;
    QPointer<Navigator> root_;
    std::unique_ptr<NavigationShell> shell_;
    QPointer<QWidget> shellView_;
    const ShellRouteDef* shellDef_ = nullptr;
    bool started_ = false;
    bool refreshQueued_ = false;
    int pushSerial_ = 0;
};

// The router whose view holds the widget; throws std::logic_error when there is none.
Router& routerOf(const QWidget* widget);

// The main window router's location, for holders below the route table that follow it (the
// route table's router writes it); empty before the first navigation.
extern const NotifierProvider<ValueNotifier<QString>> mainLocationProvider;

}  // namespace kesto

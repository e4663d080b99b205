#include "core/route_registry.h"

#include "core/errors.h"

namespace kesto {

const Provider<QString> homeLocationProvider{"homeLocationProvider", [](Ref&) { return QStringLiteral("/home"); }};

const QString kRestoringLocation = QStringLiteral("/restoring");
const QString kLoginLocation = QStringLiteral("/login");
const QString kChangePasswordLocation = QStringLiteral("/change-password");

namespace {
std::string named(ShellSection section) { return shellSectionPath(section).toStdString(); }
}  // namespace

void RouteRegistry::addTop(RouteDef route) { top_.push_back(std::move(route)); }

RouteRegistry::Branch& RouteRegistry::branch(ShellSection section) {
    std::optional<Branch>& b = branches_.at(static_cast<std::size_t>(section));
    if (!b) b.emplace();
    return *b;
}

void RouteRegistry::setBranchPage(ShellSection section, PageBuilder build) {
    Branch& b = branch(section);
    if (b.page) throw StateError("the branch " + named(section) + " has its first page already");
    b.page = std::move(build);
}

void RouteRegistry::addBranchRoute(ShellSection section, RouteDef route) { branch(section).routes.push_back(std::move(route)); }

void RouteRegistry::setShellView(ShellViewBuilder build) {
    if (shellView_) throw StateError("the shell view is registered already");
    shellView_ = std::move(build);
}

void RouteRegistry::setPopOutPage(PopOutPageBuilder build) {
    if (popOut_) throw StateError("the pop-out page is registered already");
    popOut_ = std::move(build);
}

std::vector<TopRoute> RouteRegistry::table() const {
    std::vector<TopRoute> routes(top_.begin(), top_.end());
    ShellRouteDef shell;
    for (ShellSection s : shellSections()) {
        const std::optional<Branch>& b = branches_.at(static_cast<std::size_t>(s));
        if (!b || !b->page) throw StateError("no feature registered the first page of " + named(s));
        shell.branches.push_back(RouteDef{shellSectionPath(s), b->page, b->routes});
    }
    if (!shellView_) throw StateError("no feature registered the shell view");
    shell.build = shellView_;
    routes.emplace_back(std::move(shell));
    return routes;
}

QWidget* RouteRegistry::makePopOutPage(const QString& windowKey) const {
    if (!popOut_) throw StateError("no feature registered the pop-out page");
    return popOut_(windowKey);
}

}  // namespace kesto

#pragma once

// The route table's entries as the features hand them in. Each feature folder offers one
// `addXxxRoutes(RouteRegistry&, Container&)`; the composition calls them all once per container
// (composition/app_router.cpp) and builds the router's table from the registry, so the table never
// includes a feature's screens itself.

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "core/router.h"
#include "core/shell_section.h"
#include "core/state_container.h"

namespace kesto {

// The entry locations the router's redirect sends to; their pages are registered by the features.
extern const QString kRestoringLocation;      // the plain page while the stored session is restored
extern const QString kLoginLocation;
extern const QString kChangePasswordLocation;
// "/home": the first location, where a signed-in user goes from the entry screens and where a
// room that cannot be opened falls back to.
extern const Provider<QString> homeLocationProvider;

class RouteRegistry {
public:
    using ShellViewBuilder = std::function<QWidget*(NavigationShell&)>;
    using PopOutPageBuilder = std::function<QWidget*(const QString& windowKey)>;

    // A route outside the shell. Top routes keep the order they were added in.
    void addTop(RouteDef route);
    // The first page of a section's branch (its path is the section's). Once per section.
    void setBranchPage(ShellSection section, PageBuilder build);
    // A route under a section's branch, its path relative to the branch ("compose", ":id"),
    // tried after those added before it.
    void addBranchRoute(ShellSection section, RouteDef route);
    // The view that holds the shell's branches (the frame). Once.
    void setShellView(ShellViewBuilder build);
    // The page of a chat pop-out window. Once.
    void setPopOutPage(PopOutPageBuilder build);

    // The top routes, then the shell with one branch per section in section order. Throws
    // `StateError` naming what is missing: a section without a first page, or the shell view.
    std::vector<TopRoute> table() const;
    // The pop-out window's page for a window key; throws `StateError` when none was registered.
    QWidget* makePopOutPage(const QString& windowKey) const;

private:
    struct Branch {
        PageBuilder page;
        std::vector<RouteDef> routes;
    };
    Branch& branch(ShellSection section);

    std::vector<RouteDef> top_;
    std::array<std::optional<Branch>, 11> branches_;
    ShellViewBuilder shellView_;
    PopOutPageBuilder popOut_;
};

}  // namespace kesto

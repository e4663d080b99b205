#pragma once

// The route table's entries as the features hand them in, with what each section shows in the
// frame besides its routed pages: its list pane, its list page on phones and its workspace piece.
// Each feature folder offers one `addXxxRoutes(RouteRegistry&, Container&)`; the composition calls
// them all once per container (composition/app_router.cpp), builds the router's table from the
// registry and puts the registry in `routeRegistryProvider`, where the frame reads the sections'
// parts, so neither the table nor the frame includes a feature's screens itself.

#include <QString>
#include <array>
#include <functional>
#include <memory>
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

// What the frame hands a section's list pane or workspace piece: the location it is built at, the
// entry that location selects (its second segment) and the organisation entry in focus ("/org/<id>"
// or "/talk/person/<id>").
struct SectionPartArgs {
    QString location;
    std::optional<QString> selectedId;
    std::optional<QString> focusId;
};
using SectionPartBuilder = std::function<QWidget*(Container& container, const SectionPartArgs& args)>;

// A section's list side on phones, shown at the section's root: the title over the section's list
// pane; with back to chat the back key goes to "/talk". The header's trailing action and the
// page's floating button are made with each page, when the section gives them.
struct PhoneListPageDef {
    QString title;
    bool backToChat = false;
    std::function<QWidget*(Container& container)> trailing = nullptr;
    std::function<QWidget*(Container& container)> floatingButton = nullptr;
};

// A section's block in the user's workspace.
struct WorkspacePieceDef {
    // The block's content; with sub-pages its root page, which stays built under them.
    SectionPartBuilder build{};
    // A deeper location of the block shows the page of the section's branch route it names over
    // the root page.
    bool subPages = false;
    // What the pages sit in (the section's data-source banner); none: the pages alone.
    std::function<QWidget*(Container& container, QWidget* pages)> around{};
};

class RouteRegistry {
public:
    using ShellViewBuilder = std::function<QWidget*(NavigationShell&)>;
    using PopOutPageBuilder = std::function<QWidget*(const QString& windowKey)>;

    // A route outside the shell. Top routes keep the order they were added in.
    void addTop(RouteDef route);
    // The first page of a section's branch (its path is the section's). Once per section. With
    // `follow` the page shows the branch's locations itself (`RouteDef::follow`).
    void setBranchPage(ShellSection section, PageBuilder build, decltype(RouteDef::follow) follow = nullptr);
    // A route under a section's branch, its path relative to the branch ("compose", ":id"),
    // tried after those added before it.
    void addBranchRoute(ShellSection section, RouteDef route);
    // The view that holds the shell's branches (the frame). Once.
    void setShellView(ShellViewBuilder build);
    // The page of a chat pop-out window. Once.
    void setPopOutPage(PopOutPageBuilder build);
    // A section's list pane beside its routed pages (and the body of its phone list page). Once
    // per section; a section without one shows the frame's stand-in.
    void setListPane(ShellSection section, SectionPartBuilder build);
    // A section's list page on phones. Once per section; a section without one shows its routed
    // page at its root too.
    void setPhoneListPage(ShellSection section, PhoneListPageDef page);
    // A section's block in the workspace. Once per section.
    void setWorkspacePiece(ShellSection section, WorkspacePieceDef piece);

    // The top routes, then the shell with one branch per section in section order. Throws
    // `StateError` naming what is missing: a section without a first page, or the shell view.
    std::vector<TopRoute> table() const;
    // The pop-out window's page for a window key; throws `StateError` when none was registered.
    QWidget* makePopOutPage(const QString& windowKey) const;
    // The section's branch as the table holds it (path, first page, routes); none before its first page.
    std::optional<RouteDef> branchRoute(ShellSection section) const;
    // What a section registered of its parts; empty or none where it registered nothing.
    SectionPartBuilder listPane(ShellSection section) const;
    std::optional<PhoneListPageDef> phoneListPage(ShellSection section) const;
    std::optional<WorkspacePieceDef> workspacePiece(ShellSection section) const;

private:
    struct Branch {
        PageBuilder page;
        decltype(RouteDef::follow) follow;
        std::vector<RouteDef> routes;
        SectionPartBuilder listPane;
        std::optional<PhoneListPageDef> phoneList;
        std::optional<WorkspacePieceDef> piece;
    };
    Branch& branch(ShellSection section);
    const Branch* find(ShellSection section) const;

    std::vector<RouteDef> top_;
    std::array<std::optional<Branch>, 11> branches_;
    ShellViewBuilder shellView_;
    PopOutPageBuilder popOut_;
};

// The registry the route table was built from, for the frame to build the sections' parts; the
// composition puts it here when it builds the table (none before: the frame then shows stand-ins).
extern const NotifierProvider<ValueNotifier<std::shared_ptr<const RouteRegistry>>> routeRegistryProvider;

}  // namespace kesto

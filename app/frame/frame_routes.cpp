#include "frame/frame_routes.h"

#include "frame/main_frame.h"
#include "frame/more_pane.h"
#include "frame/phone_frame.h"
#include "core/workspace_layout.h"
#include "frame/route_shell.h"
#include "ui/surface_pages.h"

namespace kesto {

void addFrameRoutes(RouteRegistry& routes, Container& container) {
    routes.addTop({kRestoringLocation, [](const RouteState&) { return makeRestoringPage(); }, {}});

    // Pages of this router never animate, so the backdrop's instant page and the plain page agree.
    routes.setShellView([&container](NavigationShell& s) {
        auto makeFrame = [&container](NavigationShell& shell, bool phone) -> ShellFrame* {
            if (phone) return new PhoneFrame(container, shell);
            return new MainFrame(container, shell);
        };
        return new RouteShell(container, s, makeFrame);
    });

    Container* c = &container;
    routes.setBranchPage(ShellSection::more, [c](const RouteState&) { return makeMoreRoutePage(*c, std::nullopt); });
    // The more pane follows the location it is handed as its "location" property.
    routes.setListPane(ShellSection::more, [](Container& pc, const SectionPartArgs& args) -> QWidget* {
        return new MorePane(pc, args.location);
    });
    for (MoreEntry e : moreEntries()) {
        const std::optional<QString> path = moreEntryPath(e);
        if (!path) continue;  // an entry without a path gets no route
        routes.addBranchRoute(ShellSection::more, {path->mid(6), [c, e](const RouteState&) { return makeMoreRoutePage(*c, e); }, {}});
    }
}

}  // namespace kesto

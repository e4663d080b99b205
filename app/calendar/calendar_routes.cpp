#include "calendar/calendar_routes.h"

#include "calendar/calendar_page.h"

namespace kesto {

void addCalendarRoutes(RouteRegistry& routes, Container&) {
    routes.setBranchPage(ShellSection::calendar, [](const RouteState&) { return makeCalendarPage(); });
    routes.setWorkspacePiece(ShellSection::calendar,
                             {[](Container&, const SectionPartArgs&) { return makeCalendarWorkspacePiece(); }});
}

}  // namespace kesto

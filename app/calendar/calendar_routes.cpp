#include "calendar/calendar_routes.h"

#include "calendar/calendar_page.h"

namespace kesto {

void addCalendarRoutes(RouteRegistry& routes, Container& container) {
    routes.setBranchPage(ShellSection::calendar, [&container](const RouteState&) { return makeCalendarPage(container); });
    routes.setListPane(ShellSection::calendar, [](Container& c, const SectionPartArgs&) -> QWidget* { return new CalendarSidePanel(c); });
    routes.setWorkspacePiece(ShellSection::calendar,
                             {[](Container&, const SectionPartArgs&) { return makeCalendarWorkspacePiece(); }});
}

}  // namespace kesto

/*
 * Registers the calendar section with the shell: its branch page, the list pane, a month route
 * under the branch and the workspace piece. Two of the page factories capture the container by
 * reference, so it has to outlive the registry that holds them.
 */
#include "calendar/calendar_routes.h"

#include "calendar/calendar_page.h"

namespace kesto {

void addCalendarRoutes(RouteRegistry& routes, Container& container) {
    routes.setBranchPage(ShellSection::calendar, [&container](const RouteState&) { return makeCalendarPage(container); });
    routes.setListPane(ShellSection::calendar, [](Container& c, const SectionPartArgs&) -> QWidget* { return new CalendarSidePanel(c); });
    // The month page a workspace block shows under its side panel ("/calendar/month").
    routes.addBranchRoute(ShellSection::calendar,
                          {QStringLiteral("month"), [&container](const RouteState&) -> QWidget* { return new CalendarPiecePage(container); }, {}});
    routes.setWorkspacePiece(ShellSection::calendar,
                             {[](Container& c, const SectionPartArgs&) -> QWidget* { return new CalendarWorkspacePiece(c); }, true});
}

}  // namespace kesto

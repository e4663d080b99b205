/*
 * Registers the builder for the home section's page; the stored lambda keeps only the container's
 * address, so the container must outlive each use of it.
 */
#include "home/home_routes.h"

#include "home/home_page.h"

namespace kesto {

void addHomeRoutes(RouteRegistry& routes, Container& container) {
    Container* c = &container;
    routes.setBranchPage(ShellSection::home, [c](const RouteState&) { return makeHomePage(*c); });
}

}  // namespace kesto

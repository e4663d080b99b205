#include "session/session_routes.h"

#include "session/login_screen.h"
#include "session/password_change_screen.h"

namespace kesto {

void addSessionRoutes(RouteRegistry& routes, Container& container) {
    Container* c = &container;
    routes.addTop({kLoginLocation, [c](const RouteState&) { return makeLoginPage(*c); }, {}});
    routes.addTop({kChangePasswordLocation, [c](const RouteState&) { return makeFirstLoginPasswordPage(*c); }, {}});
}

}  // namespace kesto

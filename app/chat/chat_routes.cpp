#include "chat/chat_routes.h"

#include "frame/feature_pages.h"
#include "home/room_open_transition.h"

namespace kesto {

namespace {
void addRoomBranch(RouteRegistry& routes, Container* c, ShellSection section) {
    routes.setBranchPage(section, [](const RouteState&) { return makeChatEmptyPane(); });
    // An opened room grows out of the room-list row it was opened from.
    routes.addBranchRoute(section, {QStringLiteral(":roomId"), [c](const RouteState& s) {
                                        const QString id = s.param(QStringLiteral("roomId"));
                                        return new RoomOpenTransition(*c, id, makeRoomView(id));
                                    }, {}});
}
}  // namespace

void addChatRoutes(RouteRegistry& routes, Container& container) {
    Container* c = &container;
    routes.addTop({QStringLiteral("/chats/:roomId"),
                   [](const RouteState& s) { return makeRoomOpeningPage(s.param(QStringLiteral("roomId"))); }, {}});
    addRoomBranch(routes, c, ShellSection::dm);
    addRoomBranch(routes, c, ShellSection::groups);
    routes.setBranchPage(ShellSection::talk, [](const RouteState&) { return makeChatEmptyPane(); });
    routes.addBranchRoute(ShellSection::talk, {QStringLiteral("new"), [](const RouteState&) { return makeNewConversationScreen(); }, {}});
    routes.setPopOutPage([](const QString& windowKey) { return makePopOutRoomPage(windowKey); });
}

}  // namespace kesto

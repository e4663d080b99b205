/*
 * Hooks the server's session-started callback and, one delay later, plays two events for that
 * user: a colleague's post in a direct room, then an approval announcement. The room is looked up
 * first and created only when no two-member direct room exists.
 */
#include "demo_arrivals.h"

#include <QPointer>
#include <QTimer>
#include <QUuid>

#include "approval_routes.h"
#include "chat_routes.h"
#include "demo_data.h"
#include "dev_server.h"

namespace kesto::dev {

namespace {

// A direct room of the user with a colleague, made with the next demo person when there is none.
DevRoom* directRoomOf(DevServer& server, const QString& userId) {
    for (const auto& [id, room] : server.chat().rooms())
        if (room.type == QLatin1String("direct") && room.members.contains(userId) && room.members.size() == 2)
            return server.chat().room(id);
    for (const DemoUser& u : server.data().users) {
        if (u.id() == userId || u.guest) continue;
        // Sorting the two ids gives a pair the same room id from either side: u002 with u001 and
        // u001 with u002 both yield "r-dm-u001-u002".
        const QString id = QStringLiteral("r-dm-") + std::min(userId, u.id()) + QLatin1Char('-') + std::max(userId, u.id());
        return &server.chat().createRoom(id, QStringLiteral("direct"), {userId, u.id()});
    }
    return nullptr;
}

void arrive(DevServer& server, const QString& userId) {
    if (DevRoom* room = directRoomOf(server, userId)) {
        const QString colleague = room->members.first() == userId ? room->members.last() : room->members.first();
        server.chat().post(colleague, room->id, QUuid::createUuid().toString(QUuid::WithoutBraces), QStringLiteral("text"),
                           QStringLiteral("회의 자료 올려 두었어요. 시간 되실 때 한번 봐 주세요!"));
    }
    // Announces at least one request, even when the user's count is zero.
    server.approvals().announceRequests(userId, std::max(1, server.approvals().todoCount(userId)));
}

}  // namespace

void startDemoArrivals(DevServer& server, std::chrono::milliseconds delay) {
    QPointer<DevServer> guard = &server;
    server.auth().onSessionStarted = [guard, delay](const QString& userId) {
        // The guard is also the timer's context object, so a server destroyed during the delay
        // cancels the call.
        QTimer::singleShot(delay, guard, [guard, userId] {
            if (guard) arrive(*guard, userId);
        });
    };
}

}  // namespace kesto::dev

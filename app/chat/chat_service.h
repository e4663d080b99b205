#pragma once

// The chat operations that run on the session's sync engine.

#include <QCoroTask>
#include <QString>
#include <memory>

#include "core/chat_records.h"

namespace kesto {

class SyncEngine;

class ChatService {
public:
    // Waits for the operation; a failure goes to the engine's error reporter, not further.
    static QCoro::Task<void> runReportingErrors(std::shared_ptr<SyncEngine> engine, QCoro::Task<void> operation);
    // Stores a room and its members (reporting failures).
    static QCoro::Task<void> saveRoomDetail(std::shared_ptr<SyncEngine> engine, RoomDetail detail);
    // Catches the room up once; a request while a run is going joins it (and makes it run
    // again when its first request has already gone out).
    static QCoro::Task<void> loadRoomOnce(std::shared_ptr<SyncEngine> engine, QString roomId);
    // The room-list refresh, shared the same way: stores the server's rooms, shows exactly
    // those, and catches up the ones that are behind, four at a time.
    static QCoro::Task<void> loadRoomsOnce(std::shared_ptr<SyncEngine> engine);
    // Marks the room read up to its newest message here and reports it to the server after
    // a short pause. Database errors are raised.
    static QCoro::Task<void> markRoomRead(std::shared_ptr<SyncEngine> engine, QString roomId);
};

}  // namespace kesto

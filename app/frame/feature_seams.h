#pragma once

// Holders and small records of subsystems that are not built yet (chat, calendar, settings,
// mail), under the names those subsystems give them. Each works as the least the router and the
// root views need; the owning subsystem replaces its share.

#include <QString>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "chat/chat_records.h"
#include "core/async_value.h"
#include "core/person.h"
#include "core/state_container.h"
#include "store/chat_database.h"

namespace kesto {

// ---- chat ----------------------------------------------------------------------------------

// The list filter of the dm and groups branches.
enum class RoomListKind { chats, meeting };
QString roomListKindLabel(RoomListKind kind);

// Re-types a load state: a value is mapped, loading and errors carry over.
template <class U, class T, class F>
AsyncValue<U> convertLoadState(const AsyncValue<T>& state, F map) {
    switch (state.kind) {
    case AsyncValue<T>::Kind::data: return AsyncValue<U>::data(map(*state.value));
    case AsyncValue<T>::Kind::loading: return AsyncValue<U>::loading();
    case AsyncValue<T>::Kind::error: return AsyncValue<U>::failure(state.error);
    }
    return AsyncValue<U>::loading();
}

// The kind of a cached room by id; none for a room the cache does not know.
using RoomTypeLookup = std::function<std::optional<RoomKind>(const QString& roomId)>;
// By default it looks the id up in roomListProvider; the chat work may give its own.
extern const Provider<RoomTypeLookup> roomTypeOfIdProvider;

// True while a chat session exists for the signed-in user.
extern const Provider<bool> chatSessionActiveProvider;

// Background holders that work by themselves once created; the root view keeps them alive.
extern const BackgroundHolder sessionEventBridgeProvider;
extern const BackgroundHolder viewingRoomReporterProvider;

// ---- calendar ------------------------------------------------------------------------------

extern const BackgroundHolder calendarSessionRefreshProvider;

// ---- settings ------------------------------------------------------------------------------

// The settings pages; the member names are the route segments.
enum class SettingsPage { account, chat, mail, background, login, system };
const std::vector<SettingsPage>& settingsPages();
QString settingsPageName(SettingsPage page);
QString settingsPageLabel(SettingsPage page);

// ---- mail ----------------------------------------------------------------------------------

// What a compose form may start with.
struct MailComposeArgs {
    QStringList to;
    QString subject;
    QString body;
};

}  // namespace kesto

/*
 * Asks the window registry for a pop-out draft and falls back to the route when windows are
 * unavailable, the registry answers false or the attempt throws.
 */
#include "chat/new_chat_window.h"

#include <exception>

#include "core/log.h"
#include "core/router.h"
#include "core/state_container.h"
#include "platform/chat_window_registry.h"

namespace kesto {

void openNewChatWindow(QWidget* context, Container& container) {
    if (container.read(canOpenChatWindowsProvider)) {
        try {
            if (container.read(chatWindowRegistryProvider.notifier()).openNewChat()) return;
        } catch (const std::exception& e) {
            logDebugLine(QStringLiteral("새 대화 창을 열지 못했습니다: "), QString::fromUtf8(e.what()));
        } catch (...) {
            logDebugLine(QStringLiteral("새 대화 창을 열지 못했습니다: "), QStringLiteral("unknown"));
        }
    }
    // Without a context there is no router to reach, so nothing opens.
    if (context) routerOf(context).go(QStringLiteral("/talk/new"));
}

}  // namespace kesto

/*
 * Resolves a room id to the route of its kind, and settles where navigation and docking end up.
 * The opening page looks in the local room list first and asks the server once per session when
 * the room is not there. The list, the server's answer, the time limit and the back button can all
 * end the page, and they meet in redirectOnce(), where the first one wins. The remaining functions
 * pick a section's root location, tell whether the main window's chat has the focus, and choose
 * and trigger docking.
 */
#include "chat/room_routes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "core/log.h"
#include "core/router.h"
#include "core/snack.h"
#include "core/main_window.h"
#include "frame_model/frame_sections.h"
#include "platform/chat_window_registry.h"
#include "link/chat_session.h"
#include "ui/content_header.h"
#include "ui/progress_ring.h"
#include "ui/theme.h"

namespace kesto {

QString sectionRootLocation(const QString& locationPath) {
    if (railSectionOfPath(locationPath) == ShellSection::talk) return QStringLiteral("/talk");
    const ShellSection section = shellSectionOfPath(locationPath);
    const bool oneSegment = locationSegments(locationPath).size() <= 1;
    // Going home from "/mail" itself would stay in place, so it leads to "/talk", while a deeper
    // path such as "/mail/x" goes to its section's path.
    if (oneSegment && (section == ShellSection::mail || section == ShellSection::calendar || section == ShellSection::org))
        return QStringLiteral("/talk");
    return shellSectionPath(section);
}

bool isMainWindowChatActive(Container& container) {
    return container.read(mainWindowFocusedProvider) && !container.read(chatWindowRegistryProvider.notifier()).foregroundRoomKey();
}

// ---- opening page ----------------------------------------------------------------------------

RoomOpeningPage::RoomOpeningPage(Container& container, QString roomId, QString homeLocation, std::chrono::milliseconds limit,
                                 Navigate navigate, QWidget* parent)
    : QWidget(parent), container_(container), roomId_(std::move(roomId)), home_(std::move(homeLocation)), navigate_(std::move(navigate)) {
    setObjectName(QStringLiteral("room-opening"));
    setProperty("roomId", roomId_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("room-opening-bar"));
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 16, 0);
    back_ = new HeaderIconButton(QStringLiteral("room-opening-back"), 0xE048, QStringLiteral("뒤로"), [this] { redirectOnce(home_); });
    row->addWidget(back_);
    auto* title = new QLabel(QStringLiteral("대화방 여는 중"), bar);
    title->setObjectName(QStringLiteral("room-opening-title"));
    title->setFont(themeOf(this).font(TextRole::titleMedium));
    row->addWidget(title, 1);
    column->addWidget(bar);
    auto* ring = new ProgressRing(32, this);
    column->addStretch(1);
    column->addWidget(ring, 0, Qt::AlignCenter);
    column->addStretch(1);

    // Started before the first build, so the limit also covers the time spent waiting for a
    // session or for the room list.
    timer_ = container.read(clockProvider)->startTimer(limit, [this] { onTimeout(); });
    bindViewAll(this, [this] { build(); }, on(container, chatSessionProvider), on(container, roomListProvider));
}

RoomOpeningPage::~RoomOpeningPage() {
    // The timer's callback and the running check both use this page, so both are stopped before
    // its members go.
    timer_.reset();
    scope_.end();
}

// Bound to the session and the room list, so it can run many times. The flags keep repeated runs
// from queuing a second redirect or sending the same request again.
void RoomOpeningPage::build() {
    if (redirected_) return;
    const std::shared_ptr<ChatSession> session = container_.read(chatSessionProvider);
    const RoomList* rooms = container_.read(roomListProvider).valueOrNull();
    // Until both are present nothing can be decided; a later change of either one builds again.
    if (!session || !rooms) return;
    for (const RoomWithMembers& r : *rooms) {
        if (r.room.id != roomId_) continue;
        if (!redirectQueued_) {
            redirectQueued_ = true;
            // After the frame, as a navigation from inside a build would be.
            const QString target = roomRoutePath(r.room.id, r.room.type);
            QTimer::singleShot(0, this, [this, target] { redirectOnce(target); });
        }
        return;
    }
    // List updates under the same session don't ask the server again, but a new session does. The
    // weak pointer lets the old session go meanwhile.
    if (checked_ && checkedSession_.lock() == session) return;
    checked_ = true;
    checkedSession_ = session;
    scope_.start(checkOnServer(session), QStringLiteral("방 종류를 확인하지 못했습니다"));
}

QCoro::Task<void> RoomOpeningPage::checkOnServer(std::shared_ptr<ChatSession> session) {
    const LifeGuard guard = scope_.guard();
    try {
        const std::vector<RoomSummary> summaries = co_await session->chatApi->listRooms();
        // The page may be gone or the account's session replaced during the wait. The guard is
        // tested first because container_ is a member and must not be touched once the page is
        // gone.
        if (!guard || container_.read(chatSessionProvider) != session) co_return;
        for (const RoomSummary& s : summaries)
            if (s.room.id == roomId_) {
                redirectOnce(roomRoutePath(s.room.id, s.room.type));
                co_return;
            }
        // The server's list lacks the room too, so waiting out the limit would gain nothing.
        onTimeout();
    } catch (...) {
        // A failed request only logs. The page stays open, and the timer, the back button or a
        // list update that brings the room can still end it.
        if (guard) logDebugLine(QStringLiteral("방 종류를 확인하지 못했습니다: "), describeException(std::current_exception()));
    }
}

void RoomOpeningPage::redirectOnce(const QString& location) {
    if (redirected_) return;
    // Set before navigating, so a call that arrives during or after the navigation does nothing.
    // Dropping the timer keeps the "not found" message from appearing after a successful redirect.
    redirected_ = true;
    timer_.reset();
    if (navigate_) navigate_(location);
    else routerOf(this).go(location);
}

void RoomOpeningPage::onTimeout() {
    if (redirected_) return;
    showSnackMessage(this, QStringLiteral("대화방을 찾을 수 없습니다"));
    redirectOnce(home_);
}

// ---- docking ---------------------------------------------------------------------------------

std::optional<QString> dockedRoomChoice(const std::vector<QString>& keys, const std::optional<QString>& focused,
                                        const std::optional<QString>& remembered) {
    // With rooms a and b open and a draft focused, a remembered a gives a, while a remembered c,
    // no longer open, gives b.
    if (focused && !isDraftRoomId(*focused)) return focused;
    if (remembered && std::find(keys.begin(), keys.end(), *remembered) != keys.end()) return remembered;
    if (!keys.empty()) return keys.back();
    return std::nullopt;
}

void DockPopOutRooms::observe(double width) {
    const bool wide = width >= 600;
    // Swaps in the new state and keeps the old one to compare. Widths 500, 600, 700 dock once, at
    // 600; a first width of 700 is only recorded.
    const std::optional<bool> previous = std::exchange(wide_, wide);
    if (previous && !*previous && wide && dock_) dock_();
}

}  // namespace kesto

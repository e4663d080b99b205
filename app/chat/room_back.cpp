#include "chat/room_back.h"

#include <QUrl>

#include "core/shell_section.h"
#include "core/router.h"
#include "frame/frame_sections.h"

namespace kesto {

void goBackFromRoom(Router& router) {
    const QString location = QUrl(router.location()).path();
    // dm and groups count as talk.
    const ShellSection section = railSectionOfPath(location);
    const bool chatOrOrg = section == ShellSection::talk || section == ShellSection::org;
    if (!chatOrOrg && router.canPop()) {
        router.pop();
        return;
    }
    const int segments = int(locationSegments(location).size());
    const bool oneSegment = segments <= 1;
    if (section == ShellSection::talk ||
        (oneSegment && (section == ShellSection::mail || section == ShellSection::calendar || section == ShellSection::org)))
        router.go(shellSectionPath(ShellSection::talk));
    else
        router.go(shellSectionPath(section));
}

void goBackFromRoom(const QWidget* context) { goBackFromRoom(routerOf(context)); }

}  // namespace kesto

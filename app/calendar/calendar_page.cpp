#include "calendar/calendar_page.h"

#include "ui/scaffolding.h"
#include "ui/surface_pages.h"

namespace kesto {

QWidget* makeCalendarPage() { return new PlaceholderScreen(QStringLiteral("calendar-screen"), QStringLiteral("일정")); }

QWidget* makeCalendarWorkspacePiece() {
    return new EmptyPane(QStringLiteral("캘린더"), QStringLiteral("이 칸은 아직 준비 중이에요"));
}

}  // namespace kesto

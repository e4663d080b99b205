#pragma once

// A signed-in user of the dev server's calendar on a hand-moved clock: events of the tests' own,
// the requests the server received, and the holders kept alive while a test reads them.

#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

#include "calendar/calendar_api.h"
#include "calendar/calendar_holders.h"
#include "calendar/kst_time.h"
#include "calendar_routes.h"
#include "core/clock.h"
#include "core/main_window.h"
#include "store/session_fixture.h"
#include "support/manual_clock.h"

namespace kesto::test {

using Events = std::vector<CalendarEvent>;

inline QDateTime wall(int y, int mo, int d, int h = 0, int mi = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC); }
inline QDateTime kst(int y, int mo, int d, int h = 0, int mi = 0) { return kstWallClockToInstant(wall(y, mo, d, h, mi)); }
inline const QString kEvents = QStringLiteral("/api/calendar/events");

// A rebuilt body hides its old widgets at once and deletes them later: the one under no widget
// hidden on purpose.
template <class W = QWidget>
W* shown(QWidget* in, const QString& key) {
    for (W* w : in->findChildren<W*>(key)) {
        bool gone = false;
        for (QWidget* p = w; p && p != in; p = p->parentWidget())
            gone = gone || (p->isHidden() && p->testAttribute(Qt::WA_WState_ExplicitShowHide));
        if (!gone) return w;
    }
    return nullptr;
}
inline bool shown(QWidget* in, const char* key) { return shown<QWidget>(in, QString::fromLatin1(key)) != nullptr; }

class CalendarSessionTest : public SessionTest {
protected:
    // u007 works in 앱개발팀 (d-dev-app) and follows 서버개발팀 and 디자인팀.
    void start(const QString& userId = QStringLiteral("u007"), std::vector<Override> extra = {}) {
        if (!container) {
            extra.push_back(clockProvider.overrideWithValue(std::static_pointer_cast<Clock>(clock)));
            makeContainer(std::move(extra));
        }
        seedTokens(userId);
        signInAs(userId);
        ASSERT_TRUE(waitFor([&] { return session() != nullptr; }));
    }
    void signInAs(const QString& userId, const QString& name = QStringLiteral("조예린")) {
        UserProfile p = profile(userId, name);
        p.departmentId = QStringLiteral("d-dev-app");
        p.departmentName = QStringLiteral("앱개발팀");
        container->read(sessionProvider.notifier()).setSession(SessionSignedIn{p, false});
    }
    CalendarApi api() { return CalendarApi(session()->chatApi); }
    std::vector<dev::RecordedRequest> requestsTo(const QString& path) const {
        std::vector<dev::RecordedRequest> out;
        for (const auto& r : server.requests())
            if (r.path == path) out.push_back(r);
        return out;
    }
    // The clock at a KST wall-clock time (seeded demo events lie around the real today, far off).
    void setNow(const QDateTime& wallClock) { clock->start = kstWallClockToInstant(wallClock), clock->elapsedUs = 0; }
    // A new now is taken when the main window's focus changes.
    void refocus() {
        auto& focus = container->read(mainWindowFocusedProvider.notifier());
        focus.set(!container->read(mainWindowFocusedProvider));
        focus.set(!container->read(mainWindowFocusedProvider));
    }
    dev::DevCalendarEvent& addEvent(const QString& id, const QString& kind, QDateTime start, QDateTime end, bool allDay = false,
                                    const QString& department = {}) {
        dev::DevCalendarEvent e;
        e.id = id;
        e.kind = kind;
        e.ownerId = kind == QLatin1String("personal") ? QStringLiteral("u007") : QString();
        e.departmentId = department;
        e.title = id;
        e.startsAt = start;
        e.endsAt = end;
        e.allDay = allDay;
        server.calendar().events().push_back(e);
        return server.calendar().events().back();
    }
    template <class H>
    auto settled(const H& holder) {
        keep.push_back(std::make_unique<Subscription>(container->listen(holder, [](const auto*, const auto&) {})));
        waitFor([&] { return !container->read(holder).isLoading(); });
        return container->read(holder);
    }
    HiddenCalendarsNotifier& hidden() { return container->read(hiddenCalendarsProvider.notifier()); }

    void TearDown() override {
        keep.clear();
        SessionTest::TearDown();
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::vector<std::unique_ptr<Subscription>> keep;
};

}  // namespace kesto::test

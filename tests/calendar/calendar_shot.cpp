// Screenshots of the calendar's page (month, week, month-error; at 390x780 the phone screen, and
// "visible" its visible calendars sheet) and dialogs over the signed-in
// frame (김민준, u001): the editor adding
// (editor-new), on a repeating event (editor-repeat), with an error (editor-error), a company
// event's detail (detail), a colleague's busy week (busy, busy-error) and the team calendars
// (teams, teams-error).
//   kesto-calendar-shot --page <page> --theme light|dark --size 1280x720|390x780|max --shot out.png
// Run under a real X server with a window manager (xvfb-run, openbox) for whole-screen shots.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include "calendar/busy_week_dialog.h"
#include "calendar/calendar_api.h"
#include "calendar/event_editor_dialog.h"
#include "calendar/kst_time.h"
#include "calendar/team_calendars_dialog.h"
#include "chat_routes.h"
#include "calendar/calendar_holders.h"
#include "calendar/calendar_page_state.h"
#include "composition/app_router.h"
#include "core/router.h"
#include "core/async.h"
#include "link/chat_session.h"
#include "support/coro_test.h"
#include "settings_model/appearance_settings.h"
#include "support/signed_in_root.h"
#include "ui/ui_kit.h"

using namespace kesto;

// Takes one screenshot of the signed-in frame in the state that --page names. It starts a dev
// server with demo data, signs in, and then brings up the page or dialog through the router or the
// dialogs' own open functions. The error states come from faults injected before the request that
// should fail. Timed waits let loads and dialogs settle before the shot. It exits with 1 if the
// server does not start and with 2 if the wanted event, button or editor is not found.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser cli;
    test::addShotOptions(cli, QStringLiteral("month, week, month-error, visible, editor-new, editor-repeat, editor-error, detail, busy, busy-error, teams or teams-error"),
                         QStringLiteral("editor-new"), QStringLiteral("calendar.png"));
    cli.process(app);
    installUiKit();
    QTemporaryDir dir;
    // Application data goes to a temporary directory, set before anything signs in, so a run
    // neither reads nor changes the user's own settings. The directory is declared before the
    // server and the signed-in root and so outlives both.
    qputenv("APPDATA", dir.path().toUtf8());
    dev::DevServer server;
    if (!server.start({})) return 1;
    server.chat().seedDemoRooms();
    const QString page = cli.value(QStringLiteral("page"));
    const bool maximised = cli.value(QStringLiteral("size")) == QLatin1String("max");
    // "max" is not a size, so the root is made at 1280x720 and maximised afterwards, with a pause
    // for the window manager to apply it.
    test::SignedInRoot signedIn = test::signInRoot(server, dir.path(), cli.value(QStringLiteral("theme")) == QLatin1String("dark"),
                                                   maximised ? QStringLiteral("1280x720") : cli.value(QStringLiteral("size")));
    Container& c = *signedIn.container;
    QWidget* root = signedIn.root;
    if (maximised) {
        root->showMaximized();
        test::wait(600);
    }
    const QDateTime today = kstDateOnly(kstWallClock(QDateTime::currentDateTimeUtc()));
    // Loads this month's events as Seoul sees the month. The first of the month is a wall-clock
    // value carried in a UTC QDateTime, so it is turned into an instant for the request. The range
    // is 31 days, enough for the longest month; in a 30-day month it takes in the 1st of the next.
    // Without a session the list is empty.
    const auto monthEvents = [&] {
        const std::shared_ptr<ChatSession> session = c.read(chatSessionProvider);
        if (!session) return std::vector<CalendarEvent>{};
        const QDateTime first(QDate(today.date().year(), today.date().month(), 1), QTime(0, 0), Qt::UTC);
        return test::await(CalendarApi(session->chatApi).fetchEvents(kstWallClockToInstant(first), kstWallClockToInstant(kstAddDays(first, 31))));
    };
    // Returns the first match by value, since the fetched list is gone once the loop ends. Each
    // call asks the server again.
    const auto find = [&](auto pred) -> std::optional<CalendarEvent> {
        for (const CalendarEvent& e : monthEvents())
            if (pred(e)) return e;
        return std::nullopt;
    };
    // A page name that matches no branch opens nothing, and the shot shows the frame as it was
    // after sign-in.
    if (page == QLatin1String("month") || page == QLatin1String("week") || page == QLatin1String("month-error")) {
        if (page == QLatin1String("month-error")) server.injectFault(QStringLiteral("/api/calendar/events"), dev::Fault::serverError());
        if (page == QLatin1String("week")) c.read(calendarPageStateProvider.notifier()).setWeekMode(true);
        c.read(routerProvider)->go(QStringLiteral("/calendar"));
    } else if (page == QLatin1String("visible")) {
        c.read(routerProvider)->go(QStringLiteral("/calendar"));
        test::wait(800);
        QAbstractButton* open = nullptr;
        // More than one button can carry this name, and a hidden one would not open the sheet for
        // the picture, so only a visible one is taken.
        for (auto* b : root->window()->findChildren<QAbstractButton*>(QStringLiteral("cal-visible")))
            if (b->isVisible()) open = b;
        if (!open) return 2;
        open->click();
    } else if (page == QLatin1String("editor-new") || page == QLatin1String("editor-error")) {
        auto running = openEventEditor(c, root, today, std::nullopt);
        // The editor needs a moment to appear; if it is not there when looked for, the error page
        // ends with exit code 2.
        test::wait(300);
        if (page == QLatin1String("editor-error")) {
            auto* dialog = root->window()->findChild<EventEditorDialog*>();
            if (!dialog) return 2;
            dialog->findChild<QLineEdit*>(QStringLiteral("cal-title"))->setText(QStringLiteral("주간 보고"));
            dialog->findChild<QLineEdit*>(QStringLiteral("cal-end-time"))->setText(QStringLiteral("08:30"));
            dialog->save();
        }
    } else if (page == QLatin1String("editor-repeat")) {
        const auto e = find([](const CalendarEvent& e) { return e.repeat && e.kind == CalendarEventKind::personal; });
        if (!e) return 2;
        // The day passed is the start day of the event that was found, so the editor opens on that
        // day and not on today.
        auto running = openEventEditor(c, root, e->startDay(), *e);
    } else if (page == QLatin1String("detail")) {
        const auto e = find([](const CalendarEvent& e) { return e.kind == CalendarEventKind::company && e.location; });
        if (!e) return 2;
        auto running = openEventEditor(c, root, e->startDay(), *e);
    } else if (page == QLatin1String("busy") || page == QLatin1String("busy-error")) {
        if (page == QLatin1String("busy-error")) server.injectFault(QStringLiteral("/api/calendar/busy"), dev::Fault::serverError());
        showBusyWeekDialog(c, root, QStringLiteral("u007"), QStringLiteral("조예린"));
    } else if (page == QLatin1String("teams") || page == QLatin1String("teams-error")) {
        if (page == QLatin1String("teams-error"))
            server.injectFault(QStringLiteral("/api/calendar/departments"), dev::Fault::serverError());
        openSubscriptionsDialog(c, root);
        if (page == QLatin1String("teams-error")) {
            // The dialog gets time to finish its failed load before teams are toggled. If it is
            // not found, the shot is still taken, without the toggles.
            test::wait(800);
            if (auto* d = root->window()->findChild<TeamCalendarsDialog*>()) {
                for (const char* id : {"d-hr", "d-fin", "d-mkt", "d-design"}) d->toggle(QString::fromLatin1(id));
            }
        }
    }
    // Covers what the branches above leave running, such as page loads and opening dialogs, so the
    // picture shows their end state.
    test::wait(1200);
    test::shoot(*root, cli.value(QStringLiteral("shot")));
    return 0;
}

// The event editor's checks and bodies, the detail view, the busy week and the team calendars
// against the dev server; the form and label rules as tables.

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include "calendar/busy_week_dialog.h"
#include "calendar/event_editor_dialog.h"
#include "calendar/event_editor_form.h"
#include "calendar/team_calendars_dialog.h"
#include "calendar_fixture.h"
#include "core/api_error.h"
#include "support/qt_printers.h"
#include "ui/check_box_row.h"
#include "ui/segmented_switch.h"
#include "ui/text_block.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;


// Tests the calendar dialogs at two levels: the form, label and question rules as plain functions
// on given input, and the dialogs themselves against the dev server. form() and event() build the
// inputs. The dialog tests create a dialog under one parent window, work its widgets by key, wait
// until the load or save has ended, then read the shown text or the recorded request. Faults are
// made to answer once where a retry has to reach the real server. Times are Korean wall-clock
// times and go out with +09:00.
EventEditorForm form(const char* title, const char* startDate, const char* startTime, const char* endDate, const char* endTime) {
    EventEditorForm f;
    f.title = QString::fromUtf8(title);
    f.startDate = QString::fromUtf8(startDate);
    f.startTime = QString::fromUtf8(startTime);
    f.endDate = QString::fromUtf8(endDate);
    f.endTime = QString::fromUtf8(endTime);
    return f;
}

// The order is title, start date, end date, start time, end time, end against start, then the
// repeat's last day. Several rows carry a later mistake as well, to show that it is not reported:
// the first has a blank title and a bad start date, and the title's message wins.
TEST(EventEditorFormTest, ChecksRunInOrderAndStopAtTheFirst) {
    struct Case {
        EventEditorForm form;
        const char* error;  // nullptr: passes
    };
    // Passes with nonsense as the start time and no end time, because an all-day event's times are
    // not looked at.
    EventEditorForm allDay = form("휴가", "2026-10-24", "nonsense", "2026-10-24", "");
    allDay.allDay = true;
    // An hour of one digit is accepted and goes out as 09:00; minutes need two digits, as the row
    // with 9:5 shows.
    EventEditorForm weekly = form("회의", "2026-10-24", "9:00", "2026-10-24", "10:00");
    weekly.repeat = QStringLiteral("weekly");
    EventEditorForm untilStart = weekly;
    // Spaces around the date are trimmed, and a last day equal to the start day is allowed. One
    // day earlier, the 23rd, is not.
    untilStart.repeatUntil = QStringLiteral(" 2026-10-24 ");
    EventEditorForm untilBefore = weekly;
    untilBefore.repeatUntil = QStringLiteral("2026-10-23");
    EventEditorForm untilBad = weekly;
    untilBad.repeatUntil = QStringLiteral("2026/12/31");
    // Dates must exist, not just have the right shape: 30 February fails. 24:00 is not a time of
    // day. An event may end the minute it starts, 09:00 to 09:00, but not at 08:59.
    const Case cases[] = {
        {form("  ", "26-10-24", "9:00", "2026-10-24", "10:00"), "제목을 입력해 주세요"},
        {form("a", "2026-02-30", "9:00", "x", "10:00"), "시작 날짜는 2026-10-24처럼 적어 주세요"},
        {form("a", "2026-10-24", "9:00", "x", "10:00"), "끝 날짜는 2026-10-24처럼 적어 주세요"},
        {form("a", "2026-10-24", "24:00", "2026-10-24", "x"), "시작 시간은 09:00처럼 적어 주세요"},
        {form("a", "2026-10-24", "09:00", "2026-10-24", "9:5"), "끝 시간은 09:00처럼 적어 주세요"},
        {form("a", "2026-10-24", "09:00", "2026-10-24", "09:00"), nullptr},
        {form("a", "2026-10-24", "09:00", "2026-10-24", "08:59"), "끝 시간이 시작보다 앞입니다"},
        {allDay, nullptr},
        {weekly, nullptr},
        {untilStart, nullptr},
        {untilBefore, "반복 끝이 시작보다 앞입니다"},
        {untilBad, "반복 끝은 2026-12-31처럼 적어 주세요"},
    };
    for (const Case& c : cases) {
        const EventEditorCheck check = checkEventEditorForm(c.form);
        // Names the row in a failure message, since the same expectations run for each of them.
        SCOPED_TRACE(c.form.title.toStdString() + " " + c.form.startDate.toStdString() + " " + c.form.endTime.toStdString());
        if (c.error) EXPECT_EQ(check.error, QString::fromUtf8(c.error));
        else EXPECT_EQ(check.error, std::nullopt);
    }
    // All-day: whole days, the hidden times neither read nor sent.
    const CalendarEventFields whole = checkEventEditorForm(allDay).fields;
    EXPECT_EQ(formatKstWallClockIso(whole.startsAt), QStringLiteral("2026-10-24T00:00:00+09:00"));
    // The last day counts up to its last second, so a one-day event ends on the date it starts.
    EXPECT_EQ(formatKstWallClockIso(whole.endsAt), QStringLiteral("2026-10-24T23:59:59+09:00"));
    EXPECT_EQ(checkEventEditorForm(weekly).fields.repeatUntil, std::nullopt);
    EXPECT_EQ(checkEventEditorForm(untilStart).fields.repeatUntil, QStringLiteral("2026-10-24"));
    // Repeat back to none: no last day even with one typed.
    EventEditorForm single = untilStart;
    single.repeat.reset();
    EXPECT_EQ(checkEventEditorForm(single).fields.repeatUntil, std::nullopt);
    // Fields without a value go out as null instead of being left out. With false the body has
    // neither kind nor departmentId, which is also how the body of an edit looks further down.
    EXPECT_EQ(checkEventEditorForm(single).fields.toJson(false).dump(),
              R"({"title":"회의","startsAt":"2026-10-24T09:00:00+09:00","endsAt":"2026-10-24T10:00:00+09:00","allDay":false,)"
              R"("location":null,"memo":null,"repeat":null,"repeatUntil":null})");
}

// The title repeats the id, and the occurrence equals the event's own dates. A test of a later
// occurrence has to move occurrenceStart and occurrenceEnd itself.
CalendarEvent event(const QString& id, CalendarEventKind kind, QDateTime start, QDateTime end, bool allDay = false) {
    CalendarEvent e;
    e.id = id;
    e.title = id;
    e.kind = kind;
    e.startsAt = e.occurrenceStart = start;
    e.endsAt = e.occurrenceEnd = end;
    e.allDay = allDay;
    return e;
}

TEST(EventEditorFormTest, EditingStartsFromTheSeries) {
    CalendarEvent weekly = event("w", CalendarEventKind::personal, kst(2026, 10, 5, 10), kst(2026, 10, 5, 11, 30));
    weekly.repeat = QStringLiteral("weekly");
    // The occurrence two weeks after the series began. The form must still show the 5th: with the
    // 19th in it, saving would move the start of the whole series.
    weekly.occurrenceStart = kst(2026, 10, 19, 10);
    weekly.occurrenceEnd = kst(2026, 10, 19, 11, 30);
    const EventEditorForm f = eventEditorFormFor(wall(2026, 10, 19), &weekly);
    EXPECT_EQ(f.startDate, QStringLiteral("2026-10-05"));
    EXPECT_EQ(f.startTime, QStringLiteral("10:00"));
    EXPECT_EQ(f.endTime, QStringLiteral("11:30"));
    EXPECT_EQ(f.repeat, QStringLiteral("weekly"));
    // An all-day end at midnight is exclusive: the 25th at 00:00 means that the 24th is the last
    // day. The form offers 09:00 as the start time instead of the stored 00:00.
    const CalendarEvent whole = event("d", CalendarEventKind::personal, kst(2026, 10, 24), kst(2026, 10, 25), true);
    const EventEditorForm w = eventEditorFormFor(wall(2026, 10, 24), &whole);
    EXPECT_EQ(w.startDate, QStringLiteral("2026-10-24"));
    EXPECT_EQ(w.endDate, QStringLiteral("2026-10-24"));
    EXPECT_EQ(w.startTime, QStringLiteral("09:00"));
    // Without an event, the day passed in gives both dates, with 09:00 to 10:00 as the times.
    const EventEditorForm adding = eventEditorFormFor(wall(2026, 3, 5), nullptr);
    EXPECT_EQ(adding, (EventEditorForm{{}, {}, {}, "2026-03-05", "09:00", "2026-03-05", "10:00", {}, CalendarEventKind::personal, false, {}}));

    EXPECT_EQ(deleteEventQuestion(whole), QStringLiteral("이 일정을 지울까요?"));
    EXPECT_EQ(deleteEventQuestion(weekly), QStringLiteral("반복 일정입니다. 모든 회차가 함께 삭제됩니다. 지울까요?"));
    EXPECT_EQ(eventDetailDateLine(whole), QStringLiteral("2026년 10월 24일(토) 하루 종일"));
    // An event that passes midnight names both dates in full, even when it lasts four hours.
    EXPECT_EQ(eventDetailDateLine(event("n", CalendarEventKind::company, kst(2026, 10, 24, 22), kst(2026, 10, 25, 2))),
              QStringLiteral("2026년 10월 24일(토) 22:00 ~ 2026년 10월 25일(일) 02:00"));
}

TEST(BusyWeekTest, IntervalLabels) {
    // An end at midnight belongs to the day before, so the 24th to the 26th at 00:00 reads as the
    // 24th to the 25th. An end at 23:59:30 also makes a full day. An interval of no length at
    // 00:00 does not, and keeps its times.
    const struct {
        QDateTime start, end;
        const char* label;
    } cases[] = {
        {kst(2026, 10, 24, 9), kst(2026, 10, 24, 18), "10월 24일(토)  09:00 ~ 18:00"},
        {kst(2026, 10, 24), kst(2026, 10, 25), "10월 24일(토)  하루 종일"},
        {kst(2026, 10, 24), kst(2026, 10, 24, 23, 59).addSecs(30), "10월 24일(토)  하루 종일"},
        {kst(2026, 10, 24), kst(2026, 10, 24), "10월 24일(토)  00:00 ~ 00:00"},
        {kst(2026, 10, 24, 22), kst(2026, 10, 25, 1), "10월 24일(토) 22:00 ~ 10월 25일(일) 01:00"},
        {kst(2026, 10, 24), kst(2026, 10, 26), "10월 24일(토) ~ 10월 25일(일)  하루 종일"},
    };
    for (const auto& c : cases) EXPECT_EQ(busyIntervalLabel({c.start, c.end}), QString::fromUtf8(c.label));
}

// Gives the dialogs a visible parent of a fixed size. As Qt children of the window they are
// deleted with it, unless the test or the dialog itself does so first.
class CalendarDialogsTest : public CalendarSessionTest {
protected:
    void SetUp() override {
        CalendarSessionTest::SetUp();
        window.resize(1280, 720);
        window.show();
    }
    template <class W>
    W* child(QWidget* in, const QString& key) {
        // Null when no such widget is found. Tests of absence compare with that; elsewhere the
        // result is used at once, so the widget must exist by then.
        return shown<W>(in, key);
    }
    QWidget window;
};

TEST_F(CalendarDialogsTest, TheEditorSendsWhatTheFormHolds) {
    setNow(wall(2026, 10, 21, 9));
    start();
    // A department event: only the first failed check shows; the fields keep what was typed.
    QPointer<EventEditorDialog> editor = new EventEditorDialog(*container, wall(2026, 10, 24), std::nullopt, &window);
    // open() returns at once, where exec() would hold the test until the dialog closes.
    editor->open();
    ASSERT_NE(child<QAbstractButton>(editor, QStringLiteral("cal-kind-department")), nullptr);
    // Makes a second mistake next to the empty title; the save must name the title alone.
    child<QLineEdit>(editor, QStringLiteral("cal-start-date"))->setText(QStringLiteral("bad"));
    editor->save();
    EXPECT_EQ(child<TextBlock>(editor, QStringLiteral("cal-error"))->text(), QStringLiteral("제목을 입력해 주세요"));
    child<QLineEdit>(editor, QStringLiteral("cal-title"))->setText(QStringLiteral(" 스프린트 "));
    child<QLineEdit>(editor, QStringLiteral("cal-start-date"))->setText(QStringLiteral("2026-10-24"));
    child<QAbstractButton>(editor, QStringLiteral("cal-kind-department"))->click();
    child<QAbstractButton>(editor, QStringLiteral("cal-repeat-weekly"))->click();
    child<QAbstractButton>(editor, QStringLiteral("cal-save"))->click();
    // Busy is set within the click, before the reply comes. The disabled button keeps a second
    // click from sending the event twice.
    EXPECT_TRUE(editor->busy());
    EXPECT_FALSE(child<QAbstractButton>(editor, QStringLiteral("cal-save"))->isEnabled());
    // The QPointer turns null if the dialog is deleted on closing, so either gone or hidden counts
    // as closed.
    ASSERT_TRUE(waitFor([&] { return !editor || !editor->isVisible(); }));
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    // The times are the form's defaults, 09:00 to 10:00, as the test typed none. The title has
    // lost its spaces, and the department kind brings a departmentId with it.
    EXPECT_EQ(requestsTo(kEvents).back().body,
              QByteArray(R"({"kind":"department","title":"스프린트","startsAt":"2026-10-24T09:00:00+09:00",)"
                         R"("endsAt":"2026-10-24T10:00:00+09:00","allDay":false,"location":null,"memo":null,"repeat":"weekly",)"
                         R"("repeatUntil":null,"departmentId":"d-dev-app"})"));

    // Editing an occurrence of a series: the series' dates, no "kind"; a refusal keeps the fields.
    dev::DevCalendarEvent& series = addEvent(QStringLiteral("s/1"), QStringLiteral("personal"), kst(2026, 10, 5, 10), kst(2026, 10, 5, 11));
    // Changes the server's own entry through the reference, so the repeat is in place before the
    // fetch.
    series.repeat = QStringLiteral("weekly");
    // Asks for a single day two weeks after the start, which yields the occurrence of the 19th and
    // not the first one.
    const Events got = test::await(api().fetchEvents(kst(2026, 10, 19), kst(2026, 10, 20)));
    ASSERT_EQ(got.size(), 1u);
    QPointer<EventEditorDialog> edit = new EventEditorDialog(*container, got[0].startDay(), got[0], &window);
    edit->open();
    EXPECT_EQ(child<QLineEdit>(edit, QStringLiteral("cal-start-date"))->text(), QStringLiteral("2026-10-05"));
    // An existing event keeps its kind, so the switch for it is missing; deleting is offered
    // instead.
    EXPECT_EQ(child<QAbstractButton>(edit, QStringLiteral("cal-kind-department")), nullptr);
    ASSERT_NE(child<QAbstractButton>(edit, QStringLiteral("cal-delete")), nullptr);
    // Found by the decoded path, and used up by one save. The three saves below meet a 403, then a
    // 200 with a bad body, then the real server.
    server.injectFault(QStringLiteral("/api/calendar/events/s/1"),
                       dev::Fault{403, R"({"error":"forbidden","message":"이 일정을 바꿀 수 없습니다"})", "application/json", {}, {}, 1});
    // This change and the next stay in the form through both failed saves and turn up in the last
    // body.
    child<QAbstractButton>(edit, QStringLiteral("cal-allday"))->click();
    child<QAbstractButton>(edit, QStringLiteral("cal-repeat-none"))->click();
    edit->save();
    // Waits for busy to end rather than for closing, because a refused save leaves the dialog
    // open.
    ASSERT_TRUE(waitFor([&] { return !edit->busy(); }));
    EXPECT_EQ(child<TextBlock>(edit, QStringLiteral("cal-error"))->text(), QStringLiteral("이 일정을 바꿀 수 없습니다"));
    EXPECT_EQ(child<QLineEdit>(edit, QStringLiteral("cal-title"))->text(), QStringLiteral("s/1"));
    // A reply that does not read as an event: said plainly, not left busy.
    server.injectFault(QStringLiteral("/api/calendar/events/s/1"), dev::Fault{200, R"({"id":5})", "application/json", {}, {}, 1});
    // The same form is sent again. Status 200 alone does not make the save a success: the body
    // must read as an event.
    edit->save();
    ASSERT_TRUE(waitFor([&] { return !edit->busy(); }));
    EXPECT_EQ(child<TextBlock>(edit, QStringLiteral("cal-error"))->text(), QStringLiteral("저장하지 못했어요. 다시 해 주세요."));
    edit->save();
    ASSERT_TRUE(waitFor([&] { return !edit || !edit->isVisible(); }));
    const auto patched = requestsTo(QStringLiteral("/api/calendar/events/s/1"));
    EXPECT_EQ(patched.back().encodedPath, QStringLiteral("/api/calendar/events/s%2F1"));
    // The dates are those of the series, the 5th, not of the occurrence the dialog was opened on.
    // A null repeat ends the repetition.
    EXPECT_EQ(patched.back().body,
              QByteArray(R"({"title":"s/1","startsAt":"2026-10-05T00:00:00+09:00","endsAt":"2026-10-05T23:59:59+09:00",)"
                         R"("allDay":true,"location":null,"memo":null,"repeat":null,"repeatUntil":null})"));
}

TEST_F(CalendarDialogsTest, CompanyAndReadOnlyEventsOpenAsDetail) {
    start();
    // readOnly is not set here: the company kind alone leads to the detail view. The other two
    // events get there through the flag.
    CalendarEvent holiday = event("h", CalendarEventKind::company, kst(2026, 10, 9), kst(2026, 10, 9, 23, 59), true);
    CalendarEvent other = event("o", CalendarEventKind::department, kst(2026, 10, 9, 10), kst(2026, 10, 9, 11));
    other.readOnly = true;
    CalendarEvent mineReadOnly = event("p", CalendarEventKind::personal, kst(2026, 10, 9, 10), kst(2026, 10, 9, 11));
    mineReadOnly.readOnly = true;
    for (const CalendarEvent& e : {holiday, other, mineReadOnly}) {
        auto* d = new EventEditorDialog(*container, e.startDay(), e, &window);
        EXPECT_TRUE(d->isDetail());
        // The dialog is never opened in this test; its widgets are there once it is constructed.
        EXPECT_EQ(child<QLineEdit>(d, QStringLiteral("cal-title")), nullptr);
        EXPECT_NE(child<QAbstractButton>(d, QStringLiteral("cal-close")), nullptr);
        // The note goes by kind, so a personal event marked read-only gets the same words as one
        // of another team.
        EXPECT_EQ(child<TextBlock>(d, QStringLiteral("cal-view-note"))->text(),
                  e.kind == CalendarEventKind::company ? QStringLiteral("회사 일정은 읽기만 할 수 있어요")
                                                       : QStringLiteral("다른 팀 캘린더 일정은 볼 수만 있어요"));
        delete d;
    }
}

TEST_F(CalendarDialogsTest, TheBusyWeekShowsOnlyTheNewestLoad) {
    // The last minute of the week's last day must still give the week of Sunday the 18th, not the
    // next one.
    setNow(wall(2026, 10, 24, 23, 59));  // a Saturday: the week began six days before
    // Added out of order, the 20th before the 19th, so that the sorting has something to do.
    addEvent(QStringLiteral("b"), QStringLiteral("personal"), kst(2026, 10, 20, 14), kst(2026, 10, 20, 15));
    addEvent(QStringLiteral("a"), QStringLiteral("personal"), kst(2026, 10, 19, 9), kst(2026, 10, 19, 10));
    start();
    const QString busy = QStringLiteral("/api/calendar/busy");
    // Held back for 300 ms and naming another day, the 22nd. If this late answer won, the dialog
    // would hold one interval instead of two.
    server.injectFault(busy, dev::Fault{200, R"({"busy":[{"start":"2026-10-22T09:00:00+09:00","end":"2026-10-22T10:00:00+09:00"}]})",
                                        "application/json", {}, 300ms, 1});
    auto* dialog = new BusyWeekDialog(*container, QStringLiteral("u007"), QStringLiteral("조예린"), &window);
    EXPECT_FALSE(dialog->result());  // the load began before the first show
    dialog->load();
    ASSERT_TRUE(waitFor([&] { return server.requestCount(busy) == 2 && dialog->result(); }));
    // A request sent now is answered after the late first one, so that one has come back too.
    server.injectFault(busy, dev::Fault{200, R"({"busy":[]})", "application/json", {}, 300ms, 1});
    test::await(api().fetchBusy(QStringLiteral("u007"), kst(2026, 10, 18), kst(2026, 10, 25)));
    test::pump();
    // std::get throws if the dialog holds an error instead of intervals. The local name hides the
    // shown() helper, so the rest of the test finds widgets through child().
    const auto& shown = std::get<std::vector<BusyInterval>>(*dialog->result());
    ASSERT_EQ(shown.size(), 2u);  // sorted, and not the late first answer
    EXPECT_EQ(shown[0].start, kst(2026, 10, 19, 9));
    // The end is the midnight after Saturday, which makes seven days. The plus of the offset goes
    // out as %2B, since a bare plus in a query can be read as a space.
    EXPECT_TRUE(requestsTo(busy)[1].query.contains(QStringLiteral("from=2026-10-18T00%3A00%3A00%2B09%3A00&to=2026-10-25T00")));
    server.injectFault(busy, dev::Fault::serverError());
    dialog->load();
    // This wait relies on load() dropping the old result first; otherwise it would end at once on
    // the intervals from before.
    ASSERT_TRUE(waitFor([&] { return bool(dialog->result()); }));
    EXPECT_EQ(child<TextBlock>(dialog, QStringLiteral("busy-error"))->text(), QStringLiteral("서버 오류가 발생했습니다"));
    delete dialog;
}

TEST_F(CalendarDialogsTest, TeamCalendarsKeepToFiveAndSayWhy) {
    start();
    auto* dialog = new TeamCalendarsDialog(*container, &window);
    dialog->open();
    // The rows come with the load, so the toggling waits until one of them is there.
    ASSERT_TRUE(waitFor([&] { return shown<CheckBoxRow>(dialog, QStringLiteral("cal-sub-dept-d-hr")) != nullptr; }));
    EXPECT_EQ(dialog->selection(), (std::vector<QString>{"d-dev-srv", "d-design"}));
    // Two seeded subscriptions and these three make five, the most allowed.
    for (const char* id : {"d-hr", "d-fin", "d-mkt"}) dialog->toggle(QString::fromLatin1(id));
    dialog->toggle(QStringLiteral("d-exec"));  // the sixth
    EXPECT_EQ(dialog->error(), QStringLiteral("다른 팀 캘린더는 5개까지 볼 수 있어요"));
    // The refused sixth is not added, and the five chosen before it stay.
    EXPECT_EQ(dialog->selection()->size(), 5u);
    dialog->toggle(QStringLiteral("d-hr"));
    EXPECT_EQ(dialog->error(), std::nullopt);
    // Taken out and put back, d-hr moves to the end of the selection. The order the server holds
    // at the end of the test shows this.
    dialog->toggle(QStringLiteral("d-hr"));

    // The server's refusal reads the same; another failure says to try again.
    server.injectFault(QStringLiteral("/api/calendar/subscriptions"),
                       dev::Fault{400, R"({"error":"too_many_subscriptions","message":"x"})", "application/json", {}, {}, 1});
    dialog->save();
    // The rows are locked while a save runs, so the selection cannot drift from what was sent.
    EXPECT_FALSE(shown<CheckBoxRow>(dialog, QStringLiteral("cal-sub-dept-d-hr"))->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !dialog->saving(); }));
    // The error code picks the text; the server's own message, x, is not shown.
    EXPECT_EQ(dialog->error(), QStringLiteral("다른 팀 캘린더는 5개까지 볼 수 있어요"));
    // Called after the refusal and before the unreadable reply, whose save must log exactly one
    // line.
    captureLog();
    // A list with a bare number does not read as subscriptions, so the save counts as failed
    // despite its status 200.
    server.injectFault(QStringLiteral("/api/calendar/subscriptions"), dev::Fault{200, R"([1])", "application/json", {}, {}, 1});
    dialog->save();
    ASSERT_TRUE(waitFor([&] { return !dialog->saving(); }));
    EXPECT_EQ(dialog->error(), QStringLiteral("저장하지 못했어요. 다시 해 주세요."));
    EXPECT_TRUE(logLines.filter(QStringLiteral("구독을 저장하지 못했습니다: ")).size() == 1);
    // Watches for the dialog being deleted, as the last save succeeds and closes it.
    QPointer<TeamCalendarsDialog> d = dialog;
    dialog->save();
    ASSERT_TRUE(waitFor([&] { return !d || !d->isVisible(); }));
    EXPECT_EQ(server.calendar().subscriptions(QStringLiteral("u007")), (QStringList{"d-dev-srv", "d-design", "d-fin", "d-mkt", "d-hr"}));
}

TEST_F(CalendarDialogsTest, AFailedSubscriptionsLoadShowsItsOwnRetry) {
    // In place before start(), so the first load of the subscriptions meets it whenever that
    // begins. It answers once, which leaves a real reply for the retry.
    server.injectFault(QStringLiteral("/api/calendar/subscriptions"), dev::Fault{500, R"({"error":"x","message":"y"})", "application/json", {}, {}, 1});
    start();
    auto* dialog = new TeamCalendarsDialog(*container, &window);
    dialog->open();
    ASSERT_TRUE(waitFor([&] { return shown<QWidget>(dialog, QStringLiteral("cal-sub-load-error")) != nullptr; }));
    // The departments do load. Waiting for them shows that their success does not cover up the
    // error of the subscriptions.
    ASSERT_TRUE(waitFor([&] { return container->read(calendarDepartmentsProvider).hasValue(); }));
    test::pump();
    EXPECT_NE(shown<QWidget>(dialog, QStringLiteral("cal-sub-load-error")), nullptr);
    // Without the current subscriptions there is no selection to start from, so saving stays off.
    EXPECT_FALSE(shown<QAbstractButton>(dialog, QStringLiteral("cal-sub-save"))->isEnabled());
    shown<QAbstractButton>(dialog, QStringLiteral("cal-sub-load-error-retry"))->click();
    ASSERT_TRUE(waitFor([&] { return shown<CheckBoxRow>(dialog, QStringLiteral("cal-sub-dept-d-design")) != nullptr; }));
    // d-design is one of the two seeded subscriptions. Its ticked row shows that the retry brought
    // the stored selection and not an empty one.
    EXPECT_TRUE(shown<CheckBoxRow>(dialog, QStringLiteral("cal-sub-dept-d-design"))->isChecked());
    delete dialog;
}

}  // namespace
}  // namespace kesto::test

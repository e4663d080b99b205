// The calendar page, its month grid and agenda, and the side panel against the dev server.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QLineEdit>

#include "calendar/calendar_page.h"
#include "calendar/calendar_page_state.h"
#include "calendar/calendar_views.h"
#include "calendar/event_editor_dialog.h"
#include "calendar/kst_time.h"
#include "calendar/today_agenda.h"
#include "calendar_fixture.h"
#include "core/router.h"
#include "support/qt_printers.h"
#include "ui/anchored_popover.h"
#include "ui/content_header.h"
#include "ui/floating_create_button.h"
#include "ui/page_forms.h"
#include "ui/text_block.h"

namespace kesto::test {
namespace {

// Drives the calendar's widgets inside one top-level window and compares what they show with
// events placed in the dev server. A fixture test moves the clock and adds events, calls start(),
// and builds its widget under the window. Loads finish later, so it waits with waitFor before it
// reads the grid, the agenda or the legend. State set through the container's notifiers and state
// changed by clicks meet in the same providers, so a test can act on one side and check the other.
// The MonthGridTest and HomeAgendaRowTest cases need neither server nor session: they hand events
// straight to the widget.
class CalendarScreensTest : public CalendarSessionTest {
protected:
    void SetUp() override {
        CalendarSessionTest::SetUp();
        // Desktop size is the default; the phone tests set 390x780 themselves before they build
        // their widgets.
        window.resize(1280, 720);
    }
    // The views go before the container they follow.
    void TearDown() override {
        // The window is a member, so it is destroyed only after TearDown has returned, which would
        // be too late for its views. Only direct children are listed because deleting one deletes
        // its descendants as well; a recursive list would go on to pointers already freed.
        qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        CalendarSessionTest::TearDown();
    }
    // The window has no layout here, so the page is given its size by hand and does not follow a
    // later resize of the window. Tests that need another width resize the page itself. The window
    // owns the page, and TearDown deletes it.
    void showPage(bool compact = false) {
        page = new CalendarPage(*container, compact, &window);
        page->resize(window.size());
        window.show();
    }
    // Months on from the shown one, as "다음" and "이전" go.
    void stepMonths(int n) { stepCalendarPeriod(*container, n); }
    QWidget window;
    CalendarPage* page = nullptr;
};

TEST_F(CalendarScreensTest, TheMonthHasTheWeeksItTouchesAndHolidaysStayRed) {
    setNow(wall(2026, 8, 5, 9));
    // The event ends at the midnight that opens the 16th, and that end is exclusive: the holiday
    // set checked below holds the 15th alone.
    addEvent(QStringLiteral("hol"), QStringLiteral("company"), kst(2026, 8, 15), kst(2026, 8, 16), true).holiday = true;
    addEvent(QStringLiteral("trip"), QStringLiteral("personal"), kst(2026, 8, 12, 14), kst(2026, 8, 14, 11));
    start();
    showPage();
    ASSERT_TRUE(waitFor([&] { return page->monthGrid()->data().events.size() == 2; }));
    // 1 August 2026 is a Saturday and weeks start on Sunday, so the first row is 26 July to 1
    // August and the sixth starts on 30 August.
    EXPECT_EQ(page->monthGrid()->rows(), 6);
    // The three-day event has a chip in each of its cells.
    for (int d = 12; d <= 14; ++d) {
        const QRect cell = page->monthGrid()->cellRect(wall(2026, 8, d));
        // The probe is 20 across and 37 down (4 + 24 + 9), which is below the cell's header and on
        // its first chip. The hit carries its event optionally, so the check below falls back to
        // an empty id and reports a miss instead of reading an absent event.
        const MonthGridHit hit = page->monthGrid()->hitAt(cell.topLeft() + QPoint(20, 4 + 24 + 9));
        EXPECT_EQ(hit.kind, MonthGridHit::chip) << d;
        EXPECT_EQ(hit.event ? hit.event->id : QString(), QStringLiteral("trip"));
    }
    // The company calendar hidden: its events go, its holidays keep their colour.
    hidden().toggleHiddenCalendar(QStringLiteral("company"));
    // The count drops from 2 to 1 because only "trip" is left. The holiday set must therefore be
    // gathered before hidden calendars are filtered out, or the 15th would lose its colour
    // together with its event.
    ASSERT_TRUE(waitFor([&] { return page->monthGrid()->data().events.size() == 1; }));
    EXPECT_EQ(page->monthGrid()->data().holidays, (std::set<QDateTime>{wall(2026, 8, 15)}));

    // Six months back from August is February 2026, whose 1st is a Sunday and whose 28th is a
    // Saturday. It fills exactly four rows, the fewest a month can have.
    stepMonths(-6);
    ASSERT_TRUE(waitFor([&] { return page->monthGrid()->rows() == 4; }));
    EXPECT_EQ(page->findChild<CalendarHeading*>(QStringLiteral("cal-heading"))->text(), QStringLiteral("2026년 2월"));
}

TEST_F(CalendarScreensTest, TheHeadTakesItsFormFromTheWidth) {
    start();
    showPage();
    // The widths sit on both sides of each limit: 420 is the narrowest wide head, 259 the widest
    // with a shared row, and from 260 to 419 neither form applies.
    const struct {
        int width;
        bool wide, shared;
    } cases[] = {{420, true, false}, {419, false, false}, {260, false, false}, {259, false, true}};
    for (const auto& c : cases) {
        page->resize(c.width, 600);
        EXPECT_EQ(page->wideHead(), c.wide) << c.width;
        EXPECT_EQ(page->sharedHeadRow(), c.shared) << c.width;
        // Wide, the kit's header holds the heading and the navigation; narrow, the page's rows do.
        auto* bar = page->findChild<ContentHeader*>();
        // The header is looked up again at each width because it exists only in the wide form. The
        // cases run from wide to narrow, so a header that was merely hidden after 420 would still
        // be found at 419 and fail here.
        EXPECT_EQ(bar != nullptr, c.wide) << c.width;
        for (const char* key : {"cal-heading", "cal-today", "cal-mode-week"}) {
            auto* piece = page->findChild<QWidget*>(QLatin1String(key));
            ASSERT_NE(piece, nullptr) << key;
            // The null check comes first, so isAncestorOf is not called through a null header in
            // the narrow forms, where the expected answer is false.
            EXPECT_EQ(bar != nullptr && bar->isAncestorOf(piece), c.wide) << key << " at " << c.width;
            // Moving a widget to another parent hides it until it is shown again, so each piece
            // must be shown after a change of form. isVisibleTo looks only at the chain up to the
            // page.
            EXPECT_TRUE(piece->isVisibleTo(page)) << key << " at " << c.width;
        }
    }
    // The heading shrinks to fit, never grows past its size.
    auto* heading = page->findChild<CalendarHeading*>(QStringLiteral("cal-heading"));
    page->resize(200, 600);
    EXPECT_LT(heading->fittedSize(), 20.0);
    // The heading was found while the page was 259 wide and is used again here in the wide form,
    // so the page has to move the same heading between forms and not make a new one.
    page->resize(1280, 600);
    EXPECT_EQ(heading->fittedSize(), 20.0);
}

TEST_F(CalendarScreensTest, TheAgendaSaysLoadingEmptyOrFailedAndKeepsItsRowsOnAFailedReload) {
    setNow(wall(2026, 10, 21, 9));
    // The first load fails: the error line and no "일정이 없어요".
    server.injectFault(kEvents, dev::Fault::serverError(500));
    start();
    auto* agenda = new DayAgenda(*container, true, &window);
    window.show();
    ASSERT_TRUE(waitFor([&] { return shown(agenda, "cal-agenda-error"); }));
    EXPECT_FALSE(shown(agenda, "cal-agenda-empty"));
    EXPECT_EQ(agenda->title(), QStringLiteral("오늘 · 10월 21일 (수) · 일정 0개"));

    // The fault has to go before the retry is clicked, otherwise the retry's request could meet it
    // again.
    server.clearFaults();
    addEvent(QStringLiteral("mine"), QStringLiteral("personal"), kst(2026, 10, 21, 10), kst(2026, 10, 21, 11));
    agenda->findChild<QAbstractButton*>(QStringLiteral("cal-agenda-error-retry"))->click();
    ASSERT_TRUE(waitFor([&] { return agenda->rows().size() == 1; }));
    EXPECT_FALSE(shown(agenda, "cal-agenda-error"));

    // A reload that fails keeps the rows and says they are the earlier ones.
    server.injectFault(kEvents, dev::Fault::serverError(500));
    refreshCalendarEvents(*container);
    // The error line was seen to be gone just above, so its return marks the end of the reload.
    // Reading the rows before that would only show that the reload had not finished.
    ASSERT_TRUE(waitFor([&] { return shown(agenda, "cal-agenda-error"); }));
    EXPECT_EQ(agenda->rows().size(), 1u);
    EXPECT_EQ(agenda->findChild<CalendarErrorBanner*>(QStringLiteral("cal-agenda-error"))->text(),
              QStringLiteral("최신 일정을 받지 못했어요 · 보이는 일정은 앞서 받은 것입니다"));
}

TEST_F(CalendarScreensTest, TheSidePanelAddsOnTheAnchorDay) {
    setNow(wall(2026, 10, 21, 9));
    start();
    auto* panel = new CalendarSidePanel(*container, &window);
    window.show();
    stepMonths(1);  // 21 November
    // The selection is put on the 20th so that it differs from the anchor on the 21st. With both
    // on one day the test could not tell which of them the editor was given.
    container->read(selectedCalendarDayProvider.notifier()).select(wall(2026, 11, 20));
    panel->findChild<QAbstractButton*>(QStringLiteral("cal-add"))->click();
    EventEditorDialog* editor = nullptr;
    // The search is repeated on each round because the dialog may not exist yet when the click
    // returns. The pointer is assigned inside the condition and used after it.
    ASSERT_TRUE(waitFor([&] { return (editor = window.findChild<EventEditorDialog*>()) != nullptr && editor->isVisible(); }));
    EXPECT_EQ(editor->form().startDate, QStringLiteral("2026-11-21"));
    // The dialog is closed and the event loop given a turn here, so that nothing of the editor is
    // still open when TearDown deletes the widgets.
    editor->reject();
    test::pump();
}

TEST_F(CalendarScreensTest, TheWorkspacePageIsCompactBelow480) {
    start();
    auto* piece = new CalendarPiecePage(*container, &window);
    window.show();
    // compact() is read straight after each resize, with no wait, so the form has to be settled
    // within the resize itself: 480 is still the full form and 479 the compact one.
    piece->resize(480, 600);
    EXPECT_FALSE(piece->compact());
    piece->resize(479, 600);
    EXPECT_TRUE(piece->compact());
    auto* block = new CalendarWorkspacePiece(*container, &window);
    // The block is never shown. findChild does not look at visibility, so this checks only that
    // the pieces were built.
    EXPECT_NE(block->findChild<QAbstractButton*>(QStringLiteral("piece-calendar-month")), nullptr);
    EXPECT_NE(block->findChild<CalendarSidePanel*>(), nullptr);
}

TEST_F(CalendarScreensTest, TheLegendNamesEachCalendarAndItsSwitchHidesIt) {
    start();
    auto* legend = new VisibleCalendarsLegend(*container, &window);
    window.show();
    // u007 follows 서버개발팀 and 디자인팀.
    ASSERT_TRUE(waitFor([&] { return legend->keys().size() == 5; }));
    // The user's own three calendars come first, then one key per followed team, made of "sub-"
    // and the department's id. The same keys go into the hidden set. The two teams arrive from the
    // server, hence the wait for all five.
    EXPECT_EQ(legend->keys(), (std::vector<QString>{"personal", "department", "company", "sub-d-dev-srv", "sub-d-design"}));
    EXPECT_NE(shown<QAbstractButton>(legend, QStringLiteral("cal-legend-row-department")), nullptr);
    EXPECT_EQ(shown<QAbstractButton>(legend, QStringLiteral("cal-legend-row-department"))->accessibleName(),
              QStringLiteral("앱개발팀 공용"));
    shown<QAbstractButton>(legend, QStringLiteral("cal-toggle-company"))->click();
    EXPECT_EQ(container->read(hiddenCalendarsProvider), (HiddenCalendars{QStringLiteral("company")}));
    test::pump();
    // The switch and the row are two ways to the same toggle: the switch put "company" into the
    // set and the row takes it out. The pump between them lets the legend catch up, and the button
    // is looked up anew because the legend may have rebuilt its rows.
    shown<QAbstractButton>(legend, QStringLiteral("cal-legend-row-company"))->click();
    EXPECT_TRUE(container->read(hiddenCalendarsProvider).empty());
    EXPECT_NE(shown<QAbstractButton>(legend, QStringLiteral("cal-sub-add")), nullptr);
}

TEST_F(CalendarScreensTest, AtPhoneWidthTheSectionShowsThePhoneScreenThatAddsOnTheSelectedDay) {
    setNow(wall(2026, 10, 21, 9));
    start();
    window.resize(390, 780);
    auto* forms = qobject_cast<PhoneOrDesktop*>(makeCalendarPage(*container));
    ASSERT_NE(forms, nullptr);
    // The form is made without a parent and placed in the window afterwards, so anything it takes
    // from the window's width has to be worked out again once it has one.
    forms->setParent(&window);
    forms->resize(window.size());
    window.show();
    test::pump();
    EXPECT_TRUE(forms->showsPhone());
    auto* phone = qobject_cast<CalendarPhoneScreen*>(forms->phone());
    ASSERT_NE(phone, nullptr);
    EXPECT_NE(shown<QAbstractButton>(phone, QStringLiteral("cal-visible")), nullptr);
    // The compact page: the month stacks over the day's agenda.
    EXPECT_NE(phone->page()->findChild<DayAgenda*>(), nullptr);
    // Touch sizes on a phone-sized window, though the page was made before it had one.
    for (const char* key : {"cal-prev", "cal-next", "cal-today"})
        EXPECT_EQ(phone->findChild<QWidget*>(QString::fromLatin1(key))->height(), 48) << key;
    // desktop() gives a CalendarPage even while the phone form is the one on show.
    EXPECT_NE(qobject_cast<CalendarPage*>(forms->desktop()), nullptr);
    // Only the window is resized; the form keeps its 390x780, as no layout stretches it. The
    // switch to the desktop form therefore follows the window's width and not the widget's own.
    window.resize(1280, 720);
    test::pump();
    EXPECT_FALSE(forms->showsPhone());
    window.resize(390, 780);
    test::pump();
    // The phone screen found earlier is used again below, so it has to outlive the trip to the
    // desktop form and back.
    ASSERT_TRUE(forms->showsPhone());

    // Unlike the side panel, the phone adds on the selected day rather than the anchor.
    container->read(selectedCalendarDayProvider.notifier()).select(wall(2026, 10, 9));
    auto* add = phone->findChild<FloatingCreateButton*>();
    ASSERT_NE(add, nullptr);
    // The button may have no pill at first, so both its existence and its visibility are waited
    // for before the click.
    ASSERT_TRUE(waitFor([&] { return add->pill() && add->pill()->isVisible(); }));
    add->pill()->click();
    EventEditorDialog* editor = nullptr;
    ASSERT_TRUE(waitFor([&] { return (editor = window.findChild<EventEditorDialog*>()) != nullptr && editor->isVisible(); }));
    EXPECT_EQ(editor->form().startDate, QStringLiteral("2026-10-09"));
    editor->reject();
    test::pump();
}

TEST_F(CalendarScreensTest, ThePhonesVisibleCalendarsSheetTogglesTheSharedHiddenSet) {
    setNow(wall(2026, 8, 5, 9));
    addEvent(QStringLiteral("hol"), QStringLiteral("company"), kst(2026, 8, 15), kst(2026, 8, 16), true).holiday = true;
    addEvent(QStringLiteral("mine"), QStringLiteral("personal"), kst(2026, 8, 12, 14), kst(2026, 8, 12, 15));
    start();
    window.resize(390, 780);
    auto* phone = new CalendarPhoneScreen(*container, &window);
    phone->resize(window.size());
    // The desktop page beside it follows the same hidden set.
    showPage();
    // Showing the window also shows the phone screen made before it. The page is newer and would
    // lie on top, so it is hidden; it still listens to the container, which the check of its event
    // count below relies on.
    page->hide();
    ASSERT_TRUE(waitFor([&] { return phone->page()->monthGrid()->data().events.size() == 2; }));

    shown<QAbstractButton>(phone, QStringLiteral("cal-visible"))->click();
    PopoverRoute* route = nullptr;
    ASSERT_TRUE(waitFor([&] { return (route = topPopoverRoute(&window)) != nullptr; }));
    EXPECT_EQ(route->objectName(), QStringLiteral("cal-visible-sheet-barrier"));
    // The search starts at the sheet's route, not at the window, so a legend elsewhere in the
    // window cannot be picked by mistake.
    ASSERT_TRUE(waitFor([&] { return shown<QAbstractButton>(route, QStringLiteral("cal-toggle-company")) != nullptr; }));
    shown<QAbstractButton>(route, QStringLiteral("cal-toggle-company"))->click();
    EXPECT_EQ(container->read(hiddenCalendarsProvider), (HiddenCalendars{QStringLiteral("company")}));
    ASSERT_TRUE(waitFor([&] { return phone->page()->monthGrid()->data().events.size() == 1; }));
    EXPECT_EQ(page->monthGrid()->data().events.size(), 1u);
    EXPECT_EQ(phone->page()->monthGrid()->data().holidays, (std::set<QDateTime>{wall(2026, 8, 15)}));
    // The row itself toggles back, and the sheet's legend stays open on it.
    test::pump();
    shown<QAbstractButton>(route, QStringLiteral("cal-legend-row-company"))->click();
    EXPECT_TRUE(container->read(hiddenCalendarsProvider).empty());
    ASSERT_TRUE(waitFor([&] { return phone->page()->monthGrid()->data().events.size() == 2; }));
    // The same route must still be on top. A sheet that closed and opened again on a toggle would
    // show the same rows but be another object.
    EXPECT_EQ(topPopoverRoute(&window), route);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key goes directly to the route, so the test does not depend on the window having
    // keyboard focus. The route may take a while to leave, hence the wait that follows.
    QApplication::sendEvent(route, &escape);
    ASSERT_TRUE(waitFor([&] { return topPopoverRoute(&window) == nullptr; }));
}

TEST_F(CalendarScreensTest, ThePhoneScreenGoesBackToTalkByButtonAndByKey) {
    start();
    RouterConfig config;
    config.routes.emplace_back(RouteDef{QStringLiteral("/talk"), [](const RouteState&) { return new QWidget; }, {}});
    config.routes.emplace_back(RouteDef{QStringLiteral("/calendar"),
                                        [this](const RouteState&) { return new CalendarPhoneScreen(*container); }, {}});
    // Starting at "/calendar" leaves no earlier page beneath it, which is the case where a plain
    // pop would have nowhere to go.
    config.initialLocation = QStringLiteral("/calendar");
    Router router(std::move(config));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(router.view());
    window.resize(390, 780);
    window.show();
    test::pump();
    // Nothing to pop: the button still goes to "/talk".
    auto* screen = window.findChild<CalendarPhoneScreen*>();
    ASSERT_NE(screen, nullptr);
    shown<QAbstractButton>(screen, QStringLiteral("cal-back"))->click();
    test::pump();
    EXPECT_EQ(router.location(), QStringLiteral("/talk"));
    // The system back never pops the screen by itself; it goes to "/talk" too.
    router.go(QStringLiteral("/calendar"));
    test::pump();
    // The screen is looked up again because the router left "/calendar" in between and its builder
    // makes a new screen for the route; the old pointer may be dangling.
    screen = window.findChild<CalendarPhoneScreen*>();
    ASSERT_NE(screen, nullptr);
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(screen, &back);
    test::pump();
    EXPECT_EQ(router.location(), QStringLiteral("/talk"));
    // Deleting a layout leaves its widgets alone, so they are deleted on the next line. This
    // cannot wait for TearDown: the router is local and would be gone by then, before the view it
    // shows.
    delete layout;
    qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

TEST(MonthGridTest, TapsGoWhereTheCellSays) {
    std::vector<std::pair<const char*, QDateTime>> calls;
    CalendarViewActions actions;
    actions.onDay = [&](const QDateTime& d) { calls.emplace_back("day", d); };
    actions.onSelect = [&](const QDateTime& d) { calls.emplace_back("select", d); };
    actions.onEvent = [&](const CalendarEvent& e) { calls.emplace_back("event", e.startDay()); };
    MonthGrid grid(false, actions);
    // 700 across seven days gives columns of 100, and the height leaves five rows of 60 under the
    // top 24.
    grid.resize(700, 24 + 5 * 60);
    CalendarViewData data;
    data.state = {wall(2026, 10, 1), false};
    for (int i = 0; i < 5; ++i) {
        CalendarEvent e;
        e.id = QString::number(i);
        e.startsAt = e.occurrenceStart = kst(2026, 10, 14, 9 + i);
        e.endsAt = e.occurrenceEnd = kst(2026, 10, 14, 10 + i);
        data.events.push_back(e);
    }
    grid.setData(data);
    ASSERT_EQ(grid.rows(), 5);
    const QDateTime day = wall(2026, 10, 14);
    // Painted, yet every cell is a button for assistive technology, with its label.
    QAccessibleInterface* cells = QAccessible::queryAccessibleInterface(&grid);
    ASSERT_NE(cells, nullptr);
    // October 2026 starts on a Thursday, so the grid runs from 27 September to 31 October: five
    // weeks, 35 cells. The 1st is cell 4 and the 14th is cell 17, the index used below.
    ASSERT_EQ(grid.dayCount(), 35);
    ASSERT_EQ(cells->childCount(), 35 + 1);  // the cells, then the 14th's more-events button
    EXPECT_EQ(cells->child(17)->text(QAccessible::Name), QStringLiteral("10월 14일 일정 보기"));
    EXPECT_EQ(cells->child(17)->role(), QAccessible::Button);
    EXPECT_EQ(cells->indexOfChild(cells->child(17)), 17);
    const QRect cell = grid.cellRect(day);
    // 60 high: 54 inside, 30 below the header: room for "+5개 더" alone.
    EXPECT_EQ(grid.fitOf(day), (MonthCellFit{0, 5, false}));
    grid.tap(grid.hitAt(cell.topLeft() + QPoint(12, 14)));                 // the day number
    // The day number and the more-events button both select the day, while the empty part of the
    // cell calls onDay. The three points must therefore resolve to different targets inside one
    // 60-high cell.
    grid.tap(grid.hitAt(cell.topLeft() + QPoint(cell.width() / 2, 34)));  // the more-events button
    grid.tap(grid.hitAt(cell.bottomRight() - QPoint(6, 3)));              // the background
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_STREQ(calls[0].first, "select");
    EXPECT_STREQ(calls[1].first, "select");
    EXPECT_STREQ(calls[2].first, "day");
    EXPECT_EQ(calls[2].second, day);
    // Taller: chips; a chip opens its event.
    grid.resize(700, 24 + 5 * 140);
    EXPECT_EQ(grid.fitOf(day).chips, 5);
    // The cell's rectangle is asked for again because the one saved above belongs to the rows of
    // 60, before the resize.
    grid.tap(grid.hitAt(grid.cellRect(day).topLeft() + QPoint(20, 4 + 24 + 9)));
    EXPECT_STREQ(calls.back().first, "event");
}

// Painted chips and more-events buttons are still items for assistive technology: keyed, labelled,
// where they are painted, and a press does what a tap there does.
TEST(MonthGridTest, ChipsAndMoreButtonsAreKeyedAccessibleItems) {
    std::vector<QString> calls;
    CalendarViewActions actions;
    actions.onDay = [&](const QDateTime& d) { calls.push_back(QStringLiteral("day ") + formatDateField(d)); };
    actions.onSelect = [&](const QDateTime& d) { calls.push_back(QStringLiteral("select ") + formatDateField(d)); };
    actions.onEvent = [&](const CalendarEvent& e) { calls.push_back(QStringLiteral("event ") + e.id); };
    MonthGrid grid(false, actions);
    grid.resize(700, 24 + 5 * 60);
    CalendarViewData data;
    data.state = {wall(2026, 10, 1), false};
    CalendarEvent span;  // two days: a chip on each
    span.id = QStringLiteral("span");
    span.title = QStringLiteral("워크숍");
    span.startsAt = span.occurrenceStart = kst(2026, 10, 13, 9);
    span.endsAt = span.occurrenceEnd = kst(2026, 10, 14, 18);
    data.events.push_back(span);
    // With the second day of the span, these five make six events on the 14th, while the 13th has
    // the span alone.
    for (int i = 0; i < 5; ++i) {
        CalendarEvent e;
        e.id = QString::number(i);
        e.title = QStringLiteral("회의 ") + e.id;
        e.startsAt = e.occurrenceStart = kst(2026, 10, 14, 10 + i);
        e.endsAt = e.occurrenceEnd = kst(2026, 10, 14, 11 + i);
        data.events.push_back(e);
    }
    grid.setData(data);
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(&grid);
    ASSERT_NE(a11y, nullptr);
    // Finds an item by its key, or gives null when it is not there. The set of items changes with
    // the grid's size, so each check searches again and keeps no index from before a resize.
    const auto find = [&](const QString& key) -> QAccessibleInterface* {
        for (int i = 0; i < a11y->childCount(); ++i)
            if (QAccessibleInterface* c = a11y->child(i); c && c->text(kAccessibleKeyText) == key) return c;
        return nullptr;
    };
    EXPECT_EQ(a11y->child(17)->text(kAccessibleKeyText), QStringLiteral("cal-day-2026-10-14"));
    // 60 high: the 13th fits its one chip, the 14th only "+6개 더".
    QAccessibleInterface* chip = find(QStringLiteral("cal-ev-span-2026-10-13"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(find(QStringLiteral("cal-ev-span-2026-10-14")), nullptr);
    EXPECT_EQ(chip->role(), QAccessible::Button);
    EXPECT_EQ(chip->text(QAccessible::Name), eventSemanticLabel(data.sources, span));
    // Day cells keep indices 0 to 34 whatever the chips do, so child(17) goes on meaning the 14th;
    // chips and more buttons start at 35.
    EXPECT_GE(a11y->indexOfChild(chip), grid.dayCount());  // after the day cells
    // Its rect is where the chip is painted: a click at its centre lands on the chip.
    const QPoint centre = grid.mapFromGlobal(chip->rect().center());
    const MonthGridHit hit = grid.hitAt(centre);
    EXPECT_EQ(hit.kind, MonthGridHit::chip);
    ASSERT_TRUE(hit.event);
    EXPECT_EQ(hit.event->id, span.id);
    // Accessible rectangles and childAt use screen coordinates, so the point goes in as it is,
    // whereas hitAt needs it mapped into the grid first.
    EXPECT_EQ(a11y->childAt(chip->rect().center().x(), chip->rect().center().y()), chip);
    QAccessibleInterface* more = find(QStringLiteral("cal-more-2026-10-14"));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text(QAccessible::Name), moreEventsLabel(wall(2026, 10, 14), 6));
    EXPECT_EQ(grid.hitAt(grid.mapFromGlobal(more->rect().center())).kind, MonthGridHit::more);
    ASSERT_NE(chip->actionInterface(), nullptr);
    chip->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    more->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    a11y->child(17)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The three presses are recorded in order: the chip opens its event, and the more button and
    // the day cell both select the 14th.
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("event span"), QStringLiteral("select 2026-10-14"),
                                           QStringLiteral("select 2026-10-14")}));
    // Taller: the 14th shows all six chips, its own chip of the span among them, and no more button.
    grid.resize(700, 24 + 5 * 160);
    ASSERT_NE(find(QStringLiteral("cal-ev-span-2026-10-14")), nullptr);
    EXPECT_NE(find(QStringLiteral("cal-ev-4-2026-10-14")), nullptr);
    EXPECT_EQ(find(QStringLiteral("cal-more-2026-10-14")), nullptr);
    find(QStringLiteral("cal-ev-4-2026-10-14"))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(calls.back(), QStringLiteral("event 4"));
}

TEST(HomeAgendaRowTest, SaysTheTimeOfTheDayAndIsKeyedByItsEvent) {
    CalendarEvent since;
    since.id = QStringLiteral("42");
    since.title = QStringLiteral("야간 배포");
    since.startsAt = since.occurrenceStart = kst(2026, 10, 20, 22);
    since.endsAt = since.occurrenceEnd = kst(2026, 10, 21, 2);
    HomeAgendaRow row(since, wall(2026, 10, 21), {}, QStringLiteral("home-agenda"));
    EXPECT_EQ(row.objectName(), QStringLiteral("home-agenda-42"));
    // The event began at 22:00 the evening before, so on the 21st the row says "계속" in place of a
    // start time that belongs to another day.
    EXPECT_EQ(row.accessibleName(), QStringLiteral("계속, 야간 배포, 캘린더 열기"));
    EXPECT_EQ(row.height(), 36);
    since.allDay = true;
    // The same hours with allDay set give "종일": the all-day case is decided before the
    // carried-over one.
    EXPECT_EQ(HomeAgendaRow(since, wall(2026, 10, 21), {}, QStringLiteral("p")).accessibleName(),
              QStringLiteral("종일, 야간 배포, 캘린더 열기"));
}

}  // namespace
}  // namespace kesto::test

/*
 * Builds the calendar screens for the desktop, the phone and the workspace around one
 * CalendarPage. Clicks do not change the page directly: they write the period, mode or selected
 * day to the container or open the event editor, and the bindings bring the change back. follow()
 * then applies the period and binds its events, and show() filters them and hands them to the
 * month or the week view. The header is placed by hand for the width at each resize. The phone
 * screen, side panel and piece page add their own surroundings and keep no calendar state.
 */
#include "calendar/calendar_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "calendar/calendar_page_state.h"
#include "calendar/calendar_views.h"
#include "calendar/event_editor_dialog.h"
#include "calendar/kst_time.h"
#include "core/async.h"
#include "core/bind.h"
#include "core/router.h"
#include "core/section_events.h"
#include "ui/bottom_sheet.h"
#include "ui/buttons.h"
#include "ui/content_header.h"
#include "ui/controls.h"
#include "ui/floating_create_button.h"
#include "ui/page_forms.h"
#include "ui/paint_utils.h"
#include "ui/panes.h"
#include "ui/scaffolding.h"
#include "ui/segmented_switch.h"
#include "ui/surface_pages.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/window_size_watch.h"

namespace kesto {

namespace {
constexpr double kHeadingSize = 20;
const QString kKstNote = QStringLiteral("모든 시간은 한국 표준시(KST) 기준입니다");

// Runs detached, so a click handler returns at once while the dialog is open. Without an event the
// editor starts a new one on the given day.
void openEditor(Container& container, QWidget* context, const QDateTime& day, std::optional<CalendarEvent> event) {
    runDetached(openEventEditor(container, context, day, std::move(event)), QStringLiteral("일정 열기"));
}

QWidget* kstNote() {
    // The note has no parent yet when its font is chosen, hence the theme of no widget. The colour
    // is given as a palette member, not as a fixed value.
    auto* note = new TextBlock(kKstNote, themeOf(nullptr).font(TextRole::bodySmall), &AppPalette::textTertiary);
    note->setObjectName(QStringLiteral("cal-kst-note"));
    return note;
}
}  // namespace

// ---- heading ---------------------------------------------------------------------------------

CalendarHeading::CalendarHeading(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cal-heading"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(32);
    repaintOnPaletteChange(this);
}

void CalendarHeading::setText(const QString& text) {
    // follow() sets the title at each change it hears of, so an equal text must cost no layout or
    // repaint.
    if (text_ == text) return;
    text_ = text;
    // The text is only painted, so assistive tools would find nothing without the name.
    setAccessibleName(text);
    updateGeometry();
    update();
}

// Shrinks the font for long titles in narrow heads. A text 200 wide at size 20 in a width of 150
// starts at 20 * 150 / 200 = 15 and goes down by 0.5 while it still measures too wide. It stops
// once the size is 8 or less, even if the text does not fit. An empty text has width 0 and returns
// early, before the division.
double CalendarHeading::fittedSize() const {
    const AppTheme& theme = themeOf(this);
    const double natural = tabularTextWidth(text_, theme.font(KitText::paneTitle, kHeadingSize));
    if (natural <= width() || natural <= 0) return kHeadingSize;
    // Font sizes do not scale the width exactly: smaller until it fits.
    double size = std::max(8.0, kHeadingSize * width() / natural);
    while (size > 8.0 && tabularTextWidth(text_, theme.font(KitText::paneTitle, size)) > width()) size -= 0.5;
    return size;
}

QSize CalendarHeading::sizeHint() const {
    // Measured at the full size, not the fitted one, so a layout with room gives the heading
    // enough width to stay unshrunk.
    return {int(std::ceil(tabularTextWidth(text_, themeOf(this).font(KitText::paneTitle, kHeadingSize)))) + 2, 32};
}

void CalendarHeading::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The size is worked out at each paint and so follows the current width; nothing is cached
    // that a resize would have to clear.
    drawTabularText(p, QRectF(rect()), text_, themeOf(this).font(KitText::paneTitle, fittedSize()), AppPalette::of(this).textPrimary,
                    Qt::AlignLeft | Qt::AlignVCenter);
}

// ---- page ------------------------------------------------------------------------------------

CalendarPage::CalendarPage(Container& container, bool compact, QWidget* parent)
    : QWidget(parent), container_(container), compact_(compact) {
    setObjectName(QStringLiteral("calendar-page"));
    // The handlers below copy this pointer, so the container must outlive the page.
    Container* c = &container;
    head_ = new QWidget(this);
    head_->setObjectName(QStringLiteral("cal-head"));
    heading_ = new CalendarHeading(head_);
    nav_ = new QWidget(head_);
    auto* nav = new QHBoxLayout(nav_);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(4);
    // Makes one step button and remembers it in arrows_, where setPhoneSized finds it. The click
    // handler copies the step, -1 or 1, since the parameters are gone when it runs.
    const auto arrow = [&](char32_t g, const QString& tip, const QString& key, int n) {
        auto* b = new AppIconButton(g, tip, 36, 18);
        b->setObjectName(key);
        arrows_.push_back(b);
        connect(b, &QAbstractButton::clicked, this, [c, n] { stepCalendarPeriod(*c, n); });
        return b;
    };
    nav->addWidget(arrow(glyph::arrowLeft, QStringLiteral("이전"), QStringLiteral("cal-prev"), -1));
    auto* today = new AppButton(ButtonKind::text, QStringLiteral("오늘"));
    today->setObjectName(QStringLiteral("cal-today"));
    today->setMinimumWidth(56);
    today->setFixedHeight(36);
    today_ = today;
    connect(today, &QAbstractButton::clicked, this, [c] { c->read(calendarPageStateProvider.notifier()).goToToday(); });
    nav->addWidget(today);
    nav->addWidget(arrow(glyph::arrowRight, QStringLiteral("다음"), QStringLiteral("cal-next"), 1));
    mode_ = new SegmentedSwitch({{QStringLiteral("cal-mode-month"), QStringLiteral("월"), QStringLiteral("month")},
                                 {QStringLiteral("cal-mode-week"), QStringLiteral("주"), QStringLiteral("week")}},
                                QStringLiteral("month"), [c](const QString& v) {
                                    // Writes only the state; follow() sets the switch from it, so
                                    // a mode changed elsewhere shows here as well.
                                    c->read(calendarPageStateProvider.notifier()).setWeekMode(v == QLatin1String("week"));
                                },
                                head_);
    mode_->setFixedWidth(120);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(head_);
    loading_ = new CalendarRunningLine;
    col->addWidget(loading_);
    // Retrying without a range drops all cached ranges, not just the one that failed to load.
    error_ = new CalendarErrorBanner(QStringLiteral("cal-error"), [c] { refreshCalendarEvents(*c); });
    col->addWidget(error_);

    CalendarViewActions actions;
    actions.onEvent = [this, c](const CalendarEvent& e) { openEditor(*c, this, e.startDay(), e); };
    // In the compact page a tap on a day only selects it, and the agenda under the grid follows.
    // In the full page onDay opens a new event on that day, and selecting has its own action.
    if (compact_) {
        actions.onDay = [c](const QDateTime& d) { c->read(selectedCalendarDayProvider.notifier()).select(d); };
    } else {
        actions.onDay = [this, c](const QDateTime& d) { openEditor(*c, this, d, std::nullopt); };
        actions.onSelect = [c](const QDateTime& d) { c->read(selectedCalendarDayProvider.notifier()).select(d); };
    }
    auto* bodyHost = new QWidget;
    // Both views are built once and kept; changing the mode only changes which one is on top.
    body_ = new QStackedLayout(bodyHost);
    month_ = new MonthGrid(compact_, actions);
    // Grid, agenda and note share one scroll area here, and the 88 at the bottom lets the note
    // scroll clear of the floating button. The full page has no scroll area around its month, so
    // the grid is laid out in the space of the page itself.
    if (compact_) {
        auto* list = new QWidget;
        auto* v = new QVBoxLayout(list);
        v->setContentsMargins(8, 0, 8, 88);
        v->setSpacing(0);
        v->addWidget(month_);
        v->addSpacing(8);
        v->addWidget(new Divider);
        v->addSpacing(12);
        v->addWidget(new DayAgenda(container, true));
        v->addSpacing(8);
        v->addWidget(kstNote());
        v->addStretch(1);
        monthHost_ = makeClearScrollArea(list);
    } else {
        monthHost_ = new QWidget;
        auto* v = new QVBoxLayout(monthHost_);
        v->setContentsMargins(14, 0, 14, 0);
        v->addWidget(month_);
    }
    week_ = new WeekView(actions);
    auto* weekList = new QWidget;
    auto* wv = new QVBoxLayout(weekList);
    // On the phone the floating add button stands over the end of the list.
    wv->setContentsMargins(14, 4, 14, compact_ ? 88 : 8);
    wv->addWidget(week_);
    wv->addStretch(1);
    weekHost_ = makeClearScrollArea(weekList);
    body_->addWidget(monthHost_);
    body_->addWidget(weekHost_);
    col->addWidget(bodyHost, 1);
    note_ = kstNote();
    auto* noteRow = new QWidget;
    auto* nr = new QHBoxLayout(noteRow);
    nr->setContentsMargins(16, 6, 16, 8);
    nr->addWidget(note_);
    col->addWidget(noteRow);
    // From here on note_ is the whole row, so hiding it also takes away its margins.
    note_ = noteRow;

    // The events are not among these, because their provider depends on the range; follow() binds
    // them itself.
    bindViewAll(this, [this] { follow(); }, on(container, calendarPageStateProvider), on(container, selectedCalendarDayProvider),
                on(container, hiddenCalendarsProvider), on(container, calendarSourcesProvider));
    // The page is made before it has a window: the touch sizes follow the window it gets.
    auto* watch = new WindowSizeWatch(this, [this](QSize s) { setPhoneSized(s.isValid() && isPhoneWidth(s.width())); });
    // The watch reports later sizes, so the present one is applied here. This has to come last: it
    // also places the head, which needs the heading, the navigation and the switch.
    setPhoneSized(watch->windowSize().isValid() && isPhoneWidth(watch->windowSize().width()));
}

// Fingers need larger targets than a mouse: 48 instead of 36. The navigation changes its width
// with them, so the head is placed again.
void CalendarPage::setPhoneSized(bool phone) {
    const int n = phone ? 48 : 36;
    for (QWidget* b : arrows_) b->setFixedSize(n, n);
    today_->setFixedHeight(n);
    nav_->adjustSize();
    placeHead();
}

void CalendarPage::follow() {
    const CalendarPageState state = container_.read(calendarPageStateProvider);
    // Title, switch and stack come from one copy of the state, so they agree with each other.
    heading_->setText(calendarPeriodTitle(state));
    mode_->setSelected(state.weekMode ? QStringLiteral("week") : QStringLiteral("month"));
    body_->setCurrentWidget(state.weekMode ? weekHost_ : monthHost_);
    // In the compact month the note scrolls with the agenda.
    note_->setVisible(!compact_ || state.weekMode);
    const CalendarRange range = calendarVisibleInstants(state);
    // A new period needs another member of the events family. Other changes, such as a calendar
    // being hidden, leave the range equal and only show the held value again with the new filter.
    if (range_ != range) {
        range_ = range;
        // The old binding goes first; otherwise a late answer for the previous range would still
        // reach show() and be drawn under the new title.
        delete eventsBinding_;
        // The first show() for the new range is left to this binding, hence the return below.
        eventsBinding_ = bindView(this, container_, calendarRangeEventsProvider(range),
                                  [this](const AsyncValue<std::vector<CalendarEvent>>& v) { show(v); });
        return;
    }
    show(container_.read(calendarRangeEventsProvider(range)));
}

// Puts together all that a view draws. It reads the state afresh from the container, since it is
// called both from follow() and by the events binding, at times of their own.
void CalendarPage::show(const AsyncValue<std::vector<CalendarEvent>>& value) {
    const CalendarPageState state = container_.read(calendarPageStateProvider);
    CalendarViewData data;
    data.state = state;
    data.today = calendarToday(container_);
    data.selected = container_.read(selectedCalendarDayProvider);
    // A named list lets the reference below stand for either one without a copy. While nothing is
    // loaded the grid is still drawn, just without events.
    const std::vector<CalendarEvent> none;
    const std::vector<CalendarEvent>& all = value.value ? *value.value : none;
    data.holidays = companyHolidayDays(all);  // before the hidden calendars go: holidays stay red
    data.events = visibleCalendarEvents(&all, container_.read(hiddenCalendarsProvider));
    data.sources = container_.read(calendarSourcesProvider);
    const CalendarLoadView view = calendarLoadView(value);
    loading_->setRunning(value.isLoading());
    if (view.showError) error_->show(view.stale, value.error);
    else error_->hide();
    // Only the view on top gets the data, which is moved into it. The other one is filled when a
    // mode change runs follow() and ends here again.
    if (state.weekMode) week_->setData(std::move(data));
    else month_->setData(std::move(data));
}

void CalendarPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeHead();
}

// Chooses one of three heads. The full page from 420 wide gets a single header row. Otherwise the
// switch stands in a second row under heading and navigation, and below 260 those two split the
// first row evenly. The compact page has no single-row form at any width.
void CalendarPage::placeHead() {
    const int w = width();
    wideHead_ = !compact_ && w >= 420;
    sharedRow_ = !wideHead_ && w < 260;
    const QSize navSize = nav_->sizeHint();
    const int navHeight = navSize.height();
    if (wideHead_) {
        // The header is built when the page first becomes wide, and again after each return from
        // the two rows. Other resizes only set its geometry.
        if (!bar_) {
            // The kit's header takes the heading as its title and the navigation and switch as one action.
            auto* actions = new QWidget;
            auto* row = new QHBoxLayout(actions);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            // Adding them to this row makes the navigation and the switch children of the header,
            // which is why they have to be taken out below.
            row->addWidget(nav_, 0, Qt::AlignVCenter);
            row->addSpacing(6);
            row->addWidget(mode_, 0, Qt::AlignVCenter);
            mode_->setFixedHeight(32);
            actions->setFixedHeight(std::max(navHeight, 32));
            bar_ = new ContentHeader({heading_->text(), heading_, {actions}, {}, {}}, head_);
            bar_->show();
        }
        head_->setFixedHeight(56 + 8);
        bar_->setGeometry(0, 0, w, 56);
        return;
    }
    if (bar_) {
        // Back to the two rows: the pieces leave the header before it goes.
        for (QWidget* piece : {static_cast<QWidget*>(heading_), nav_, static_cast<QWidget*>(mode_)}) {
            // Deleting the header deletes its children, so a piece left inside would leave a
            // dangling member. Qt hides a widget when its parent changes, hence the show() after
            // it.
            piece->setParent(head_);
            piece->show();
        }
        delete bar_;
        bar_ = nullptr;
    }
    const int top = compact_ ? 8 : 16;
    // 16 is kept free on each side. At width 300, with a navigation 140 wide, inner is 268, the
    // navigation starts at 144 and the heading gets 268 - 140 - 8 = 120.
    const int inner = w - 32;
    const int rowHeight = std::max(32, navHeight);
    if (!sharedRow_) {
        nav_->setGeometry(16 + inner - navSize.width(), top, navSize.width(), navHeight);
        // The heading is centred on the row when the buttons are taller than its 32. It keeps at
        // least 40, and its text shrinks to what it gets.
        heading_->setGeometry(16, top + (rowHeight - 32) / 2, std::max(40, inner - navSize.width() - 8), 32);
    } else {
        // At width 240 inner is 208 and each half 100: the heading ends at 116 and a navigation of
        // 140, cut to 100, starts at 124.
        const int half = (inner - 8) / 2;
        heading_->setGeometry(16, top + (rowHeight - 32) / 2, half, 32);
        const int navWidth = std::min(half, navSize.width());
        nav_->setGeometry(16 + inner - navWidth, top, navWidth, navHeight);
    }
    mode_->setGeometry(16, top + rowHeight + 8, 120, 32);
    // The height adds up the rows and gaps set above; the compact page with buttons of 36 gets 8 +
    // 36 + 8 + 32 + 8 = 92. The column layout gives the rest to the body.
    head_->setFixedHeight(top + rowHeight + 8 + 32 + 8);
}

// ---- side panel ------------------------------------------------------------------------------

CalendarSidePanel::CalendarSidePanel(Container& container, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cal-side-panel"));
    Container* c = &container;
    auto* add = new AppIconButton(glyph::plus, QStringLiteral("일정 추가"), 36, 20);
    add->setObjectName(QStringLiteral("cal-add"));
    // A new event on the shown period's anchor day, whatever day is selected.
    connect(add, &QAbstractButton::clicked, this, [this, c] {
        openEditor(*c, this, c->read(calendarPageStateProvider).anchorDay, std::nullopt);
    });
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // The header stays outside the scroll area, so the add button remains in reach while legend
    // and agenda scroll.
    col->addWidget(new PaneHeader(QStringLiteral("캘린더"), {add}));
    auto* list = new QWidget;
    auto* v = new QVBoxLayout(list);
    v->setContentsMargins(12, 4, 12, 16);
    v->setSpacing(0);
    v->addWidget(new TextBlock(QStringLiteral("보이는 캘린더"), themeOf(this).font(TextRole::labelLarge), &AppPalette::textSecondary));
    v->addSpacing(4);
    v->addWidget(new VisibleCalendarsLegend(container));
    v->addSpacing(8);
    v->addWidget(new Divider);
    v->addSpacing(16);
    v->addWidget(new DayAgenda(container, false));
    v->addStretch(1);
    col->addWidget(makeClearScrollArea(list), 1);
}

// ---- phone -----------------------------------------------------------------------------------

CalendarPhoneScreen::CalendarPhoneScreen(Container& container, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cal-phone-screen"));
    // Without a focus policy the screen could not take the focus by itself, and keyPressEvent
    // relies on it for Escape and Back.
    setFocusPolicy(Qt::StrongFocus);
    Container* c = &container;
    // Guarded, because the callbacks below may run after the screen is gone; the pointer is then
    // null.
    QPointer<QWidget> self(this);
    back_ = backOrGoTalk([self](const QString& location) {
        if (self) routerOf(self).go(location);
    });
    auto* col = plainColumn(this);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("cal-phone-bar"));
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(4);
    auto* back = new BackButton([this](QWidget*) { back_.onBack(); }, bar);
    back->setObjectName(QStringLiteral("cal-back"));
    row->addWidget(back);
    auto* title = new TextBlock(QStringLiteral("캘린더"), themeOf(this).font(KitText::panelTitle), &AppPalette::textPrimary, bar);
    title->setMaximumLines(1);
    row->addWidget(title, 1);
    auto* visible = new AppIconButton(glyph::eye, QStringLiteral("보이는 캘린더"), 48, 22, &AppPalette::textPrimary, bar);
    visible->setObjectName(QStringLiteral("cal-visible"));
    connect(visible, &QAbstractButton::clicked, this, [self, c] {
        runDetached(showVisibleCalendarsSheet(self, c), QStringLiteral("보이는 캘린더"));
    });
    row->addWidget(visible);
    col->addWidget(bar);
    page_ = new CalendarPage(container, true, this);
    col->addWidget(page_, 1);
    // The new event starts on the selected day, not the period's anchor.
    add_ = new FloatingCreateButton(QStringLiteral("일정 추가"), glyph::plus, [this, c] {
        openEditor(*c, this, c->read(selectedCalendarDayProvider), std::nullopt);
    }, QStringLiteral("cal-add"), this);
    // Raised over the page, which fills the same area, or the button would be covered. It is in no
    // layout; resizeEvent places it.
    add_->raise();
    repaintOnPaletteChange(this);
}

void CalendarPhoneScreen::keyPressEvent(QKeyEvent* event) {
    // The screen is never popped by the system back: it goes to "/talk" instead.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        // Accepted, so that a parent does not act on the same key as well.
        event->accept();
        back_.onPop(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

// The screen paints its own background, which is why the constructor asks for a repaint when the
// palette changes.
void CalendarPhoneScreen::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), AppPalette::of(this).background); }

void CalendarPhoneScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize s = add_->sizeHint();
    // Keeps the button 16 from the right and bottom edges: in a screen 400 wide, a button 56 wide
    // starts at 328.
    add_->setGeometry(width() - s.width() - 16, height() - s.height() - 16, s.width(), s.height());
}

// The context is taken by value, so the coroutine holds its own guarded pointer and not a
// reference to the caller's.
QCoro::Task<> showVisibleCalendarsSheet(QPointer<QWidget> context, Container* container) {
    BottomSheetOptions options;
    options.key = QStringLiteral("cal-visible-sheet");
    options.barrierLabel = QStringLiteral("보이는 캘린더 닫기");
    // A factory, so the sheet decides when the body is made. It copies the container pointer, as
    // the click handler has long returned by then.
    std::function<QWidget*()> content = [container]() -> QWidget* {
        auto* body = new QWidget;
        body->setObjectName(QStringLiteral("cal-visible-body"));
        auto* v = new QVBoxLayout(body);
        v->setContentsMargins(16, 8, 16, 16);
        v->setSpacing(8);
        auto* title = new TextBlock(QStringLiteral("보이는 캘린더"), themeOf(body).font(KitText::sheetTitle, 16), &AppPalette::textPrimary);
        v->addWidget(title);
        v->addWidget(new VisibleCalendarsLegend(*container));
        return makeClearScrollArea(body);
    };
    std::function<int(const QWidget*, int)> height = [](const QWidget* area, int width) {
        // The body is looked up by the name set above, because the scroll area around it does not
        // tell the height of its content. Both names must stay equal, or the height becomes 0.
        const auto* body = area->findChild<QWidget*>(QStringLiteral("cal-visible-body"));
        if (!body) return 0;
        // Wrapped text needs the height for the given width; a body without such a rule uses its
        // size hint. The 2 is slack on top.
        return (body->hasHeightForWidth() ? body->heightForWidth(width) : body->sizeHint().height()) + 2;
    };
    co_await showBottomSheet(context, std::move(options), std::move(content), std::move(height));
}

QWidget* makeCalendarPage(Container& container) {
    // Both forms are built at once, each with its own CalendarPage. Period and selection live in
    // the container, so they are the same in either form.
    auto* page = new PhoneOrDesktop(new CalendarPhoneScreen(container), new CalendarPage(container, false));
    page->setObjectName(QStringLiteral("calendar-section-page"));
    return page;
}

CalendarPiecePage::CalendarPiecePage(Container& container, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cal-piece-page"));
    stack_ = new QStackedLayout(this);
    // Compactness is fixed when a page is constructed, so a resizable piece needs both and
    // switches between them.
    full_ = new CalendarPage(container, false);
    compact_ = new CalendarPage(container, true);
    stack_->addWidget(full_);
    stack_->addWidget(compact_);
}

// Asks the stack instead of keeping a flag, so the answer cannot differ from what is shown.
bool CalendarPiecePage::compact() const { return stack_->currentWidget() == compact_; }

void CalendarPiecePage::resizeEvent(QResizeEvent* event) {
    // Goes by the piece's own width, not the window's: 479 shows the compact page, 480 the full
    // one.
    stack_->setCurrentWidget(event->size().width() < 480 ? static_cast<QWidget*>(compact_) : full_);
    QWidget::resizeEvent(event);
}

CalendarWorkspacePiece::CalendarWorkspacePiece(Container& container, QWidget* parent) : SurfaceFill(parent) {
    setObjectName(QStringLiteral("piece-calendar"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    auto* month = new AppButton(ButtonKind::text, QStringLiteral("달력 보기"));
    month->setObjectName(QStringLiteral("piece-calendar-month"));
    month->setIcon(glyph::calendarDays);
    Container* c = &container;
    // The piece shows only the side panel; the month itself opens through the shell's navigation.
    connect(month, &QAbstractButton::clicked, this, [this, c] { navigateInShell(this, *c, QStringLiteral("/calendar/month")); });
    row->addWidget(month);
    row->addStretch(1);
    col->addWidget(bar);
    // The stretch gives the panel all the height under the button row.
    col->addWidget(new CalendarSidePanel(container), 1);
}

}  // namespace kesto

/*
 * Shows one calendar event in a dialog, either as a plain read-only card or as a form that
 * creates, changes or deletes it. The constructor picks one of the two and builds its widgets; the
 * methods shared by both test detail_ or a null pointer before they touch form widgets. Text stays
 * in the input fields, while kind, all-day and repeat live in members that the switches set and
 * refresh() turns into visible rows, height and enabled buttons. Saving goes from form() through
 * the check to a coroutine that calls the server; deleting asks first and then takes the same way
 * out through finishChange(). The coroutines run in scope_ and hold a life guard, because the
 * dialog may be gone when an awaited answer comes. openEventEditor() wraps it all into one
 * awaitable result.
 */
#include "calendar/event_editor_dialog.h"

#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "calendar/calendar_api.h"
#include "calendar/calendar_holders.h"
#include "calendar/calendar_pickers.h"
#include "calendar/kst_time.h"
#include "core/api_error.h"
#include "core/errors.h"
#include "core/log.h"
#include "link/chat_session.h"
#include "ui/buttons.h"
#include "ui/check_box_row.h"
#include "ui/confirm_dialog.h"
#include "ui/field_box.h"
#include "ui/marks.h"
#include "ui/paint_utils.h"
#include "ui/scaffolding.h"
#include "ui/segmented_switch.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {
const QString kKstNote = QStringLiteral("모든 시간은 한국 표준시(KST) 기준입니다");
const QString kSaveFailed = QStringLiteral("저장하지 못했어요. 다시 해 주세요.");

// Awaits a change sent to the server: none when it went through, else the text to show. The
// server's refusal is shown in its own words; anything else (an answer that does not read as an
// event) is said plainly and logged, so the dialog is never left busy.
template <class T>
QCoro::Task<std::optional<QString>> changeFailure(QCoro::Task<T> call, QString logLine) {
    // The call and the log line are taken by value: this is a coroutine, and references to the
    // caller's temporaries could dangle once it is suspended.
    try {
        co_await std::move(call);
    } catch (const CancelledError&) {
        // Cancelling is no failure to show: it is passed on so that the waiting coroutine ends
        // too. This handler must stay ahead of the catch-all, which would otherwise turn a
        // cancelled save into an error text.
        throw;
    } catch (const ApiError& e) {
        co_return e.message();
    } catch (...) {
        logDebugLine(logLine, describeException(std::current_exception()));
        co_return kSaveFailed;
    }
    co_return std::nullopt;
}

// An event without a repeat has no value, but the switch needs one for its first segment, so the
// absence is written as "none". The switch's callback in buildEditor() turns it back into no
// value; both places must use the same word.
QString repeatValue(const std::optional<QString>& repeat) { return repeat ? *repeat : QStringLiteral("none"); }

// The key becomes the object name and the label is what assistive technology reads, since the
// visible caption above a field is a separate widget that is not tied to it.
QLineEdit* lineEdit(const QString& key, const QString& label, const QString& hint = {}) {
    auto* e = new QLineEdit;
    e->setObjectName(key);
    e->setAccessibleName(label);
    e->setPlaceholderText(hint);
    e->setFont(themeOf(e).font(KitText::reading));
    e->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    return e;
}

// The default weight is for section headings; the notes pass 400. The theme is asked for without a
// widget, as the caption has no parent at this point.
TextBlock* caption(const QString& text, int weight = 700) {
    return new TextBlock(text, themeOf(nullptr).font(TextRole::bodySmall, 12, weight), &AppPalette::textSecondary);
}

// The pill naming an event's calendar: the mark and the label in the calendar's accent colour.
class CalendarTag : public QWidget {
public:
    CalendarTag(const CalendarEvent& event, QString label) : event_(event), label_(std::move(label)) {
        setObjectName(QStringLiteral("cal-view-calendar"));
        setAccessibleName(label_);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 5, 12, 5);
        row->setSpacing(6);
        // The style is looked up here for the mark's shape; its accent is set again at each paint.
        const CalendarKindStyle style = CalendarKindStyle::forEvent(event_, &AppPalette::of(this));
        mark_ = new ShapeMark(style.mark, style.accent, 12);
        row->addWidget(mark_);
        // An empty widget that only reserves the label's place in the layout. paintEvent() draws
        // the text into its geometry, so the layout decides where the label starts and how much
        // room it has.
        text_ = new QWidget;
        row->addWidget(text_, 1);
        // Maximum lets the pill shrink below its hint but not grow beyond it; when it is squeezed,
        // the label is elided.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        setFixedHeight(28);
        repaintOnPaletteChange(this);
    }
    QSize sizeHint() const override {
        // Left margin, mark, gap, text and 14 at the right, which is the layout's right margin of
        // 12 and 2 to spare. A label 60.7 wide counts as 60 and gives 102; the layout then leaves
        // 102 - 10 - 12 - 6 - 12 = 62 for the text, so the cut fraction does not elide it.
        const QFont f = themeOf(this).font(KitText::captionStrong);
        return {10 + 12 + 6 + int(textLineAdvance(label_, f)) + 14, 28};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Colours are taken from the palette at each paint, so the repaint after a palette change
        // brings the new ones, the mark's included.
        const CalendarKindStyle style = CalendarKindStyle::forEvent(event_, &AppPalette::of(this));
        mark_->setColor(style.accent);
        p.setPen(Qt::NoPen);
        p.setBrush(style.soft);
        // The radius is half the fixed height of 28, which makes the ends full half circles. A new
        // height needs a new radius.
        p.drawRoundedRect(QRectF(rect()), 14, 14);
        const QFont f = themeOf(this).font(KitText::captionStrong);
        p.setFont(f);
        p.setPen(style.accent);
        const QRectF box = QRectF(text_->geometry());
        drawTextLine(p, box, Qt::AlignLeft | Qt::AlignVCenter, elidedTextLine(label_, f, box.width()));
    }

private:
    CalendarEvent event_;
    QString label_;
    ShapeMark* mark_;
    QWidget* text_;
};
}  // namespace

// The title is worked out from the parameter before event_ takes its content over, as the base
// class is initialised ahead of the members. detail_ reads event_, so event_ has to be declared
// before it in the class. A read-only event is headed by its own title, an editable one by a
// general word, and no event means a new one.
EventEditorDialog::EventEditorDialog(Container& container, QDateTime initialDay, std::optional<CalendarEvent> event, QWidget* parent)
    : DialogFrame(event ? (opensAsDetail(*event) ? event->title : QStringLiteral("일정")) : QStringLiteral("일정 추가"), parent),
      container_(container),
      initialDay_(std::move(initialDay)),
      event_(std::move(event)),
      detail_(event_ && opensAsDetail(*event_)) {
    setObjectName(detail_ ? QStringLiteral("cal-detail-dialog") : QStringLiteral("cal-editor-dialog"));
    if (detail_) {
        setBody(buildDetail(calendarDialogWidth(parent, 400)));
        auto* close = new AppButton(ButtonKind::outlined, QStringLiteral("닫기"));
        close->setObjectName(QStringLiteral("cal-close"));
        connect(close, &QAbstractButton::clicked, this, [this] { reject(); });
        setActions(calendarActionAtEnd(close));
        // The read-only view ends here with no fields, scroll area or confirm button. Code that
        // may run in both views has to check for that first.
        return;
    }
    // Room for the scroll bar is asked for on top of the content's 440 and taken off again, so the
    // bar does not cover the fields. With a bar of 16 the extent is 20: 460 is asked for, and if
    // all of it is granted the content gets 440.
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    QWidget* editor = buildEditor(calendarDialogWidth(parent, 440 + extent) - extent);
    // Taller than the window: the content scrolls.
    auto* scroll = makeClearScrollArea(editor);
    scroll_ = scroll;
    scroll->setObjectName(QStringLiteral("cal-editor-scroll"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content's own width beside the scroll bar (a fixed width is not its size hint).
    scroll->setFixedWidth(editor->minimumWidth() + extent);
    setBody(scroll);
    DialogActions::Options o;
    o.confirmLabel = QStringLiteral("저장");
    o.onConfirm = [this] { save(); };
    o.onCancel = [this] { reject(); };
    o.confirmKey = QStringLiteral("cal-save");
    o.cancelKey = QStringLiteral("cal-cancel");
    // Deleting needs a stored event, so a new one has no leading button; refresh() checks for
    // that.
    if (event_) o.leading = new DangerButton(QStringLiteral("삭제"), [this] { remove(); }, QStringLiteral("cal-delete"));
    actions_ = new DialogActions(o);
    setActions(actions_);
    // Comes after actions_ is set, because refresh() enables the buttons through it. It also
    // brings the all-day and repeat rows in line with the form's starting values.
    refresh();
    if (!event_) title_->setFocus(Qt::OtherFocusReason);
}

// Builds the day and time inputs with their picker buttons and hands the widgets back through the
// reference parameters, which are the caller's members. timeBox is returned apart from the input
// because refresh() hides the whole box for an all-day event.
QWidget* EventEditorDialog::dateTimeRow(const QString& label, const QString& id, QLineEdit*& date, QLineEdit*& time, QWidget*& timeBox) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    date = lineEdit(QStringLiteral("cal-") + id + QStringLiteral("-date"), label + QStringLiteral(" 날짜"), QStringLiteral("예: 2026-10-24"));
    auto* pickDay = new AppIconButton(glyph::calendarDays, label + QStringLiteral(" 날짜 고르기"), 28, 18, &AppPalette::textSecondary);
    // The click handler keeps a copy of the pointer: date is a reference parameter and ends with
    // this call, while the click comes later.
    QLineEdit* d = date;
    connect(pickDay, &QAbstractButton::clicked, this, [this, d] { scope_.start(pickDateFor(d), QStringLiteral("날짜 고르기")); });
    h->addWidget(new FieldBox(date, pickDay), 3);
    time = lineEdit(QStringLiteral("cal-") + id + QStringLiteral("-time"), label + QStringLiteral(" 시간"), QStringLiteral("예: 09:00"));
    auto* pickClock = new AppIconButton(glyph::clock, label + QStringLiteral(" 시간 고르기"), 28, 18, &AppPalette::textSecondary);
    QLineEdit* t = time;
    connect(pickClock, &QAbstractButton::clicked, this, [this, t] { scope_.start(pickTimeFor(t), QStringLiteral("시간 고르기")); });
    timeBox = new FieldBox(time, pickClock);
    h->addWidget(timeBox, 2);
    return row;
}

QWidget* EventEditorDialog::buildEditor(int width) {
    // One form value fills the fields for a new event as well as a stored one; a null event means
    // new. The three choices are copied into members first, since the switches below start from
    // them.
    const EventEditorForm f = eventEditorFormFor(initialDay_, event_ ? &*event_ : nullptr);
    kind_ = f.kind;
    allDay_ = f.allDay;
    repeat_ = f.repeat;
    auto* content = new QWidget;
    content->setFixedWidth(width);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    const auto section = [&](const QString& text) {
        col->addSpacing(6);
        col->addWidget(caption(text));
    };

    section(QStringLiteral("제목"));
    title_ = lineEdit(QStringLiteral("cal-title"), QStringLiteral("제목"));
    title_->setText(f.title);
    col->addWidget(new FieldBox(title_));

    // The kinds: personal, and department only with a department; editing shows its own kind.
    std::vector<SegmentedSwitch::Segment> kinds;
    const std::shared_ptr<ChatSession> session = container_.read(chatSessionProvider);
    // An absent session, an absent department and an empty department id all count as having no
    // department. save() tests this again, as the session may have changed while the dialog was
    // open.
    const bool hasDepartment = session && session->account.departmentId && !session->account.departmentId->isEmpty();
    for (CalendarEventKind k : {CalendarEventKind::personal, CalendarEventKind::department}) {
        // A new event offers personal, plus department if the user has one. An existing event
        // keeps just its own kind: a department event gives one segment, and a company event
        // matches neither, leaves the list empty and gets no switch.
        if (event_ ? k != event_->kind : (k == CalendarEventKind::department && !hasDepartment)) continue;
        kinds.push_back({QStringLiteral("cal-kind-") + calendarEventKindName(k), CalendarKindStyle::forKind(k).label,
                         calendarEventKindName(k)});
    }
    if (!kinds.empty()) {
        auto* kindSwitch = new SegmentedSwitch(kinds, calendarEventKindName(kind_), [this](const QString& value) {
            // The kind of an existing event cannot be changed, so kind_ keeps the value it was
            // loaded with.
            if (event_) return;
            kind_ = value == QLatin1String("department") ? CalendarEventKind::department : CalendarEventKind::personal;
            refresh();
        });
        kindSwitch->setObjectName(QStringLiteral("cal-kind"));
        col->addSpacing(6);
        col->addWidget(kindSwitch, 0, Qt::AlignLeft);
    }

    allDayBox_ = new CheckBoxRow(QStringLiteral("하루 종일"), allDay_, [this](bool on) {
        allDay_ = on;
        refresh();
    }, QStringLiteral("cal-allday"));
    col->addWidget(allDayBox_);

    section(QStringLiteral("시작"));
    col->addWidget(dateTimeRow(QStringLiteral("시작"), QStringLiteral("start"), startDate_, startTime_, startTimeBox_));
    section(QStringLiteral("끝"));
    col->addWidget(dateTimeRow(QStringLiteral("끝"), QStringLiteral("end"), endDate_, endTime_, endTimeBox_));
    // The inputs exist only after both dateTimeRow() calls have set the members, so their texts
    // are filled in here.
    startDate_->setText(f.startDate);
    startTime_->setText(f.startTime);
    endDate_->setText(f.endDate);
    endTime_->setText(f.endTime);

    section(QStringLiteral("장소"));
    location_ = lineEdit(QStringLiteral("cal-location"), QStringLiteral("장소"));
    location_->setText(f.location);
    col->addWidget(new FieldBox(location_));

    section(QStringLiteral("메모"));
    memo_ = new QPlainTextEdit;
    memo_->setObjectName(QStringLiteral("cal-memo"));
    memo_->setAccessibleName(QStringLiteral("메모"));
    // Tab moves on to the next control instead of entering a tab character, so the keyboard can
    // leave the memo.
    memo_->setTabChangesFocus(true);
    memo_->setFont(themeOf(memo_).font(KitText::reading));
    memo_->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    memo_->setPlainText(f.memo);
    // The height follows the font, from two to four lines plus 8 for the editor's inner margins.
    // With a line spacing of 20.5 that is 41 + 8 = 49 up to 82 + 8 = 90; rounding up keeps the
    // last line from being cut.
    const double line = QFontMetricsF(memo_->font()).lineSpacing();
    memo_->setMinimumHeight(int(std::ceil(line * 2)) + 8);
    memo_->setMaximumHeight(int(std::ceil(line * 4)) + 8);
    auto* memoBox = new FieldBox(memo_);
    memoBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    col->addWidget(memoBox);

    auto* repeatRow = new QWidget;
    auto* rr = new QHBoxLayout(repeatRow);
    rr->setContentsMargins(0, 8, 0, 0);
    rr->setSpacing(12);
    rr->addWidget(new TextBlock(QStringLiteral("반복"), themeOf(this).font(TextRole::titleSmall), &AppPalette::textPrimary));
    auto* repeatSwitch = new SegmentedSwitch({{QStringLiteral("cal-repeat-none"), QStringLiteral("없음"), QStringLiteral("none")},
                                              {QStringLiteral("cal-repeat-weekly"), QStringLiteral("매주"), QStringLiteral("weekly")},
                                              {QStringLiteral("cal-repeat-monthly"), QStringLiteral("매월"), QStringLiteral("monthly")}},
                                             repeatValue(repeat_), [this](const QString& value) {
                                                 // The switch reports text, and "none" is stored as
                                                 // no value, because refresh() and the form tell a
                                                 // repeating event by whether repeat_ is set.
                                                 repeat_ = value == QLatin1String("none") ? std::nullopt : std::optional<QString>(value);
                                                 refresh();
                                             });
    repeatSwitch->setMaximumWidth(240);
    rr->addWidget(repeatSwitch, 1);
    rr->addStretch();
    col->addWidget(repeatRow);

    // Caption, field and note share one parent so that refresh() can show or hide them in one
    // step. Hiding does not clear the field: switching the repeat off and on again brings back the
    // day that was typed.
    repeatUntilSection_ = new QWidget;
    auto* ru = new QVBoxLayout(repeatUntilSection_);
    ru->setContentsMargins(0, 6, 0, 0);
    ru->setSpacing(6);
    ru->addWidget(caption(QStringLiteral("반복 끝 (비우면 계속)")));
    repeatUntil_ = lineEdit(QStringLiteral("cal-repeat-until"), QStringLiteral("반복 끝 (비우면 계속)"), QStringLiteral("예: 2026-12-31"));
    repeatUntil_->setText(f.repeatUntil);
    auto* pickLast = new AppIconButton(glyph::calendarDays, QStringLiteral("날짜 고르기"), 28, 18, &AppPalette::textSecondary);
    connect(pickLast, &QAbstractButton::clicked, this, [this] { scope_.start(pickDateFor(repeatUntil_), QStringLiteral("날짜 고르기")); });
    ru->addWidget(new FieldBox(repeatUntil_, pickLast));
    if (event_) ru->addWidget(caption(QStringLiteral("반복 일정은 모든 회차가 함께 바뀝니다"), 400));
    col->addWidget(repeatUntilSection_);

    col->addSpacing(8);
    col->addWidget(caption(kKstNote, 400));
    error_ = new TextBlock(QString(), themeOf(this).font(TextRole::bodyMedium), &AppPalette::dangerText);
    error_->setObjectName(QStringLiteral("cal-error"));
    // Hidden, the line takes no room in the layout until setError() has something to show.
    error_->hide();
    col->addWidget(error_);
    col->addStretch(1);  // room to spare stays below, the memo keeps its two to four lines
    return content;
}

QWidget* EventEditorDialog::buildDetail(int width) {
    const CalendarEvent& e = *event_;
    auto* content = new QWidget;
    content->setFixedWidth(width);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    const AppTheme& theme = themeOf(this);
    // The calendar's label is read once, while the view is built; a later change of the sources
    // does not reach an open dialog.
    col->addWidget(new CalendarTag(e, container_.read(calendarSourcesProvider).labelFor(e)), 0, Qt::AlignLeft);
    auto* date = new TextBlock(eventDetailDateLine(e), theme.font(TextRole::bodyLarge), &AppPalette::textPrimary);
    date->setObjectName(QStringLiteral("cal-view-date"));
    col->addWidget(date);
    if (e.location && !e.location->isEmpty())
        col->addWidget(new TextBlock(QStringLiteral("장소  ") + *e.location, theme.font(TextRole::bodyMedium), &AppPalette::textPrimary));
    // Any repeat other than "weekly" is worded as monthly, so a further kind of repeat would need
    // its own text here.
    if (e.repeat)
        col->addWidget(new TextBlock(e.repeat == QStringLiteral("weekly") ? QStringLiteral("매주 반복") : QStringLiteral("매월 반복"),
                                     theme.font(TextRole::bodyMedium), &AppPalette::textPrimary));
    if (e.memo && !e.memo->isEmpty()) {
        auto* memo = new TextBlock(*e.memo, theme.font(TextRole::bodyMedium), &AppPalette::textPrimary);
        memo->setObjectName(QStringLiteral("cal-view-memo"));
        col->addWidget(memo);
    }
    // A company event gets its own wording; every other kind that opens read-only is described as
    // another team's.
    auto* note = new TextBlock(e.kind == CalendarEventKind::company ? QStringLiteral("회사 일정은 읽기만 할 수 있어요")
                                                                    : QStringLiteral("다른 팀 캘린더 일정은 볼 수만 있어요"),
                               theme.font(TextRole::bodyMedium), &AppPalette::textSecondary);
    note->setObjectName(QStringLiteral("cal-view-note"));
    col->addWidget(note);
    col->addWidget(caption(kKstNote, 400));
    return content;
}

EventEditorForm EventEditorDialog::form() const {
    EventEditorForm f;
    // The read-only view built no fields to read, so it gives back an empty form.
    if (detail_) return f;
    // Texts are passed on as typed, those of hidden fields included: an all-day event still
    // carries its times. Judging and converting them is left to checkEventEditorForm().
    f.title = title_->text();
    f.location = location_->text();
    f.memo = memo_->toPlainText();
    f.startDate = startDate_->text();
    f.startTime = startTime_->text();
    f.endDate = endDate_->text();
    f.endTime = endTime_->text();
    f.repeatUntil = repeatUntil_->text();
    f.kind = kind_;
    f.allDay = allDay_;
    f.repeat = repeat_;
    return f;
}

// Brings the widgets in line with the members; call it after changing allDay_, repeat_ or busy_.
// The order matters inside as well: rows are shown or hidden first, as the height below is taken
// from the content's size hint.
void EventEditorDialog::refresh() {
    if (detail_) return;
    allDayBox_->setChecked(allDay_);
    startTimeBox_->setVisible(!allDay_);
    endTimeBox_->setVisible(!allDay_);
    // Asks for the section's own hidden state. isVisible() would also be false while the dialog
    // itself is not on screen, and would report a change where there is none.
    const bool untilShown = !repeatUntilSection_->isHidden();
    repeatUntilSection_->setVisible(bool(repeat_));
    // As high as the content (the repeat's last day comes and goes), scrolling when the window is lower.
    const int windowHeight = parentWidget() ? parentWidget()->window()->height() : 720;
    // The content's height plus 4, but at most the window's height less 200 and never under 200.
    // With a window of 720, content of 400 gives 404 and content of 600 is held at 520; a window
    // of 350 would leave 150 and gets 200.
    scroll_->setFixedHeight(std::max(200, std::min(scroll_->widget()->sizeHint().height() + 4, windowHeight - 200)));
    // The dialog is refitted only when the section came or went, and from the event loop, after
    // the current handler has finished.
    if (untilShown != bool(repeat_)) QMetaObject::invokeMethod(this, &DialogFrame::refit, Qt::QueuedConnection);
    actions_->confirmButton()->setEnabled(!busy_);
    // The delete button is missing for a new event.
    if (actions_->leadingButton()) actions_->leadingButton()->setEnabled(!busy_);
}

// No value clears and hides the line. The read-only view has no error line, and the call then does
// nothing.
void EventEditorDialog::setError(std::optional<QString> error) {
    if (!error_) return;
    error_->setText(error.value_or(QString()));
    error_->setVisible(bool(error));
    // The error stands last in the scrolling content: brought into view once it is laid out.
    if (error && scroll_)
        QMetaObject::invokeMethod(scroll_, [scroll = scroll_, text = QPointer<QWidget>(error_)] {
            if (text) scroll->ensureWidgetVisible(text, 0, 12);
        }, Qt::QueuedConnection);
}

// Checks the form on the spot and starts the sending only when it passes. A failed check shows its
// text and leaves busy_ off, so the user can correct the field and save again at once.
void EventEditorDialog::save() {
    if (busy_ || detail_) return;
    const EventEditorForm f = form();
    EventEditorCheck check = checkEventEditorForm(f);
    if (check.error) {
        setError(check.error);
        return;
    }
    const std::shared_ptr<ChatSession> session = container_.read(chatSessionProvider);
    if (!session) return;
    // Only a new department event is given the department here. For an existing event the field is
    // left as the check returned it.
    if (!event_ && f.kind == CalendarEventKind::department) {
        if (!session->account.departmentId || session->account.departmentId->isEmpty()) {
            setError(QStringLiteral("소속 부서가 없어 부서 일정을 만들 수 없습니다"));
            return;
        }
        check.fields.departmentId = session->account.departmentId;
    }
    // Set before the coroutine starts, so a second click or a delete does nothing while the
    // request is under way. An error from an earlier try is cleared at the same time.
    busy_ = true;
    setError(std::nullopt);
    refresh();
    scope_.start(send(f, std::move(check.fields)), QStringLiteral("일정 저장"));
}

// Form and fields come by value and stay in the coroutine's frame for the whole wait. The guard
// and the container reference are taken up front, because members must not be read after the await
// unless the dialog is still alive.
QCoro::Task<void> EventEditorDialog::send(EventEditorForm form, CalendarEventFields fields) {
    LifeGuard alive = scope_.guard();
    Container& container = container_;
    const std::shared_ptr<ChatSession> session = container.read(chatSessionProvider);
    if (!session) co_return;
    // Stays in this frame until the answer has come, so the call can rely on it while it runs.
    const CalendarApi api(session->chatApi);
    // Only one branch runs, so the fields are moved once. An update names the event by its id and
    // passes no kind; a new event passes the kind chosen in the form.
    QCoro::Task<CalendarEvent> call =
        event_ ? api.updateEvent(event_->id, std::move(fields)) : api.createEvent(form.kind, std::move(fields));
    const std::optional<QString> failure =
        co_await changeFailure(std::move(call), QStringLiteral("일정을 저장하지 못했습니다: "));
    // Stands ahead of the life check and uses the local reference: the server has already taken
    // the change, so the calendar must be reloaded even if the dialog was closed meanwhile.
    if (!failure) refreshCalendarEvents(container);
    if (alive) finishChange(failure);
}

// The common end of saving and deleting. Success accepts the dialog, which openEventEditor()
// reports as a change; failure gives the buttons back and leaves what was typed in place for
// another try.
void EventEditorDialog::finishChange(const std::optional<QString>& failure) {
    if (!failure) {
        accept();
        return;
    }
    busy_ = false;
    setError(failure);
    refresh();
}

// Does not set busy_ yet: at this point the user is only being asked, and may still say no.
void EventEditorDialog::remove() {
    if (busy_ || !event_ || detail_) return;
    scope_.start(confirmAndDelete(), QStringLiteral("일정 삭제"));
}

QCoro::Task<void> EventEditorDialog::confirmAndDelete() {
    LifeGuard alive = scope_.guard();
    ConfirmOptions o;
    o.destructive = true;
    o.confirmIsDefault = false;
    o.confirmKey = QStringLiteral("cal-delete-confirm");
    o.cancelKey = QStringLiteral("cal-delete-cancel");
    o.dialogKey = QStringLiteral("cal-delete-dialog");
    const bool confirmed = co_await showConfirmDialog(this, QStringLiteral("삭제"), deleteEventQuestion(*event_), o);
    // The order counts: busy_ is a member and may be read only once alive has been found true. It
    // is tested again because the check in remove() was made before the question was shown.
    if (!confirmed || !alive || busy_) co_return;
    Container& container = container_;
    const std::shared_ptr<ChatSession> session = container.read(chatSessionProvider);
    if (!session) co_return;
    busy_ = true;
    setError(std::nullopt);
    refresh();
    // The temporary CalendarApi lives to the end of the full expression, and so through the wait.
    const std::optional<QString> failure = co_await changeFailure(CalendarApi(session->chatApi).deleteEvent(event_->id),
                                                                  QStringLiteral("일정을 지우지 못했습니다: "));
    if (!failure) refreshCalendarEvents(container);
    if (alive) finishChange(failure);
}

// Text that does not read as a time, an empty field included, opens the picker at 09:00. The field
// belongs to the dialog, so it is not touched after the wait unless the dialog lives and a time
// was chosen.
QCoro::Task<void> EventEditorDialog::pickTimeFor(QLineEdit* field) {
    LifeGuard alive = scope_.guard();
    const ClockTime initial = parseTimeField(field->text()).value_or(ClockTime{9, 0});
    const std::optional<ClockTime> chosen = co_await pickTime(this, initial);
    if (!alive || !chosen) co_return;
    // Both parts are padded to two digits: 9 hours and 5 minutes become "09:05", the form shown in
    // the field's hint.
    setFieldText(field, QStringLiteral("%1:%2").arg(chosen->hour, 2, 10, QLatin1Char('0')).arg(chosen->minute, 2, 10, QLatin1Char('0')));
}

// Works as pickTimeFor() does, but text that is no date falls back to the day the dialog was
// opened for. That also serves the empty last day of a repeat.
QCoro::Task<void> EventEditorDialog::pickDateFor(QLineEdit* field) {
    LifeGuard alive = scope_.guard();
    const QDateTime initial = parseDateField(field->text()).value_or(initialDay_);
    // The picker's bounds are midnight UTC on 1 January of 2000 and of 2100.
    const auto day = [](int y) { return QDateTime(QDate(y, 1, 1), QTime(0, 0), Qt::UTC); };
    const std::optional<QDateTime> chosen = co_await pickDate(this, day(2000), initial, day(2100));
    if (!alive || !chosen) co_return;
    setFieldText(field, formatDateField(*chosen));
}

// True when an event was saved or deleted, as both accept the dialog. Day and event are taken by
// value because the coroutine outlasts the call; the container is a reference and must outlive the
// dialog.
QCoro::Task<bool> openEventEditor(Container& container, QWidget* context, QDateTime day, std::optional<CalendarEvent> event) {
    // The context's window owns the dialog and may destroy it during the wait. The pointer then
    // turns null, and the clean-up below is skipped instead of deleting it twice.
    QPointer<EventEditorDialog> dialog =
        new EventEditorDialog(container, std::move(day), std::move(event), context ? context->window() : nullptr);
    const bool changed = co_await awaitDialogAccepted(dialog.data());
    if (dialog) dialog->deleteLater();
    co_return changed;
}

}  // namespace kesto

/*
 * Shows when a person is busy this week, without saying why. load clears the result, draws the
 * loading state and starts fetch; fetch stores either a sorted list or an exception in result_ and
 * calls rebuild, which draws the body afresh from result_ alone. The generation number ties an
 * answer to its load, so a late answer from an older load is dropped. Each interval's text comes
 * from busyIntervalLabel, used both for painting and for the accessible name.
 */
#include "calendar/busy_week_dialog.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "calendar/calendar_api.h"
#include "calendar/calendar_pickers.h"
#include "calendar/kst_time.h"
#include "core/api_error.h"
#include "core/clock.h"
#include "core/service_holders.h"
#include "ui/buttons.h"
#include "ui/marks.h"
#include "ui/paint_utils.h"
#include "ui/progress_ring.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {
constexpr int kRowHeight = 40;  // 9 + text + 9, the chip's height inside
constexpr int kRowGap = 6;
const QString kChipLabel = QStringLiteral("일정 있음");
}  // namespace

QString busyIntervalLabel(const BusyInterval& interval) {
    const QDateTime s = kstWallClock(interval.start);
    const QDateTime e = kstWallClock(interval.end);
    const QDateTime startDay = kstDateOnly(s);
    // The end is exclusive, so one millisecond is taken off before finding its day: 24 October
    // 00:00 to 25 October 00:00 ends on the 24th and reads as one whole day. An empty or reversed
    // interval keeps the start day.
    const QDateTime endDay = interval.end > interval.start ? kstDateOnly(e.addMSecs(-1)) : startDay;
    const bool startsAtMidnight = s.time().hour() == 0 && s.time().minute() == 0;
    // Both 23:59 and the following midnight count as the end of a day. Midnight counts only when
    // the end lies after the start, so a zero-length interval at 00:00 is not labelled as all day.
    const bool endsAtDayEnd = (e.time().hour() == 23 && e.time().minute() == 59) ||
                              (e.time().hour() == 0 && e.time().minute() == 0 && interval.end > interval.start);
    if (startsAtMidnight && endsAtDayEnd) {
        if (startDay == endDay) return formatMonthDayWeekday(startDay) + QStringLiteral("  하루 종일");
        return formatMonthDayWeekday(startDay) + QStringLiteral(" ~ ") + formatMonthDayWeekday(endDay) + QStringLiteral("  하루 종일");
    }
    // An interval from 22:00 to the next midnight also lands here, because its last day is the day
    // it began.
    if (startDay == endDay)
        return formatMonthDayWeekday(startDay) + QStringLiteral("  ") + formatClockTime(s) + QStringLiteral(" ~ ") + formatClockTime(e);
    return formatMonthDayWeekday(startDay) + QStringLiteral(" ") + formatClockTime(s) + QStringLiteral(" ~ ") +
           formatMonthDayWeekday(endDay) + QStringLiteral(" ") + formatClockTime(e);
}

BusyIntervalList::BusyIntervalList(std::vector<BusyInterval> sorted, QWidget* parent)
    : QWidget(parent), intervals_(std::move(sorted)) {
    setObjectName(QStringLiteral("busy-list"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is fixed from the number of intervals, which does not change after construction;
    // the scroll area around the list relies on it.
    setFixedHeight(sizeHint().height());
    QStringList labels;
    for (const BusyInterval& i : intervals_) labels << busyIntervalLabel(i) + QStringLiteral(", ") + kChipLabel;
    // The rows are painted rather than being child widgets, so a screen reader gets their text
    // through this name.
    setAccessibleName(labels.join(QStringLiteral("; ")));
}

// Each row takes 46 pixels, with a gap after the last one too: three intervals give 138.
QSize BusyIntervalList::sizeHint() const { return {380, int(intervals_.size()) * (kRowHeight + kRowGap)}; }

void BusyIntervalList::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    const AppTheme& theme = themeOf(this);
    const QFont text = theme.font(KitText::secondary);
    const QFont chip = theme.font(TextRole::labelMedium);
    const StatusChipColors colors = statusChipColors(pal, StatusMarkTone::progress);
    const double chipText = textLineAdvance(kChipLabel, chip);
    for (std::size_t i = 0; i < intervals_.size(); ++i) {
        // The half-pixel inset centres the one-pixel border on whole pixels and keeps it inside
        // the widget.
        const QRectF box(0.5, i * (kRowHeight + kRowGap) + 0.5, width() - 1.0, kRowHeight - 1.0);
        p.setPen(QPen(pal.border, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 10, 10);
        const QString label = busyIntervalLabel(intervals_[i]);
        // The label gives way so that the chip always fits: 24 is the padding of 12 on both sides,
        // and 28 is the gap of 8 plus the chip's own padding of 20. With a box 379 wide and chip
        // text of 50, the label gets at most 277 and the chip ends 12 before the right edge.
        const double labelWidth = std::min(tabularTextWidth(label, text), box.width() - 24 - chipText - 28);
        drawTabularText(p, QRectF(box.left() + 12, box.top(), labelWidth, box.height()), label, text, pal.textPrimary,
                        Qt::AlignLeft);
        const QRectF pill(box.left() + 12 + labelWidth + 8, box.center().y() - 11, chipText + 20, 22);
        p.setPen(Qt::NoPen);
        p.setBrush(colors.fill);
        p.drawRoundedRect(pill, 11, 11);
        p.setPen(colors.text);
        p.setFont(chip);
        drawTextLine(p, pill, Qt::AlignCenter, kChipLabel);
    }
}

BusyWeekDialog::BusyWeekDialog(Container& container, QString userId, QString name, QWidget* parent)
    : DialogFrame(titleFor(name), parent), container_(container), userId_(std::move(userId)), body_(new QWidget) {
    setObjectName(QStringLiteral("busy-week-dialog"));
    // The dialog frees itself when closed, so nobody should keep a pointer to it past that point.
    setAttribute(Qt::WA_DeleteOnClose);
    body_->setFixedWidth(calendarDialogWidth(parent, 380));
    column_ = new QVBoxLayout(body_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    setBody(body_);
    auto* close = new AppButton(ButtonKind::outlined, QStringLiteral("닫기"));
    close->setObjectName(QStringLiteral("busy-close"));
    connect(close, &QAbstractButton::clicked, this, [this] { reject(); });
    setActions(calendarActionAtEnd(close));
    // Must come last: load calls rebuild at once, which needs column_ and the body in place.
    load();
}

void BusyWeekDialog::load() {
    const QDateTime today = kstDateOnly(kstWallClock(container_.read(clockProvider)->now()));
    const auto [from, to] = kstWeekRange(today);
    // Reset and redraw come before the fetch starts, so the loading state cannot overwrite an
    // answer.
    result_.reset();
    rebuild();
    scope_.start(fetch(++generation_, from, to), QStringLiteral("바쁜 시간 불러오기"));
}

QCoro::Task<void> BusyWeekDialog::fetch(int generation, QDateTime from, QDateTime to) {
    LifeGuard alive = scope_.guard();
    const CalendarApi api(container_.read(chatApiProvider));
    Result result;
    try {
        std::vector<BusyInterval> busy = co_await api.fetchBusy(userId_, from, to);
        // Intervals with the same start keep the order in which they came.
        std::stable_sort(busy.begin(), busy.end(), [](const BusyInterval& a, const BusyInterval& b) { return a.start < b.start; });
        result = std::move(busy);
    } catch (const CancelledError&) {
        // Cancellation is passed on instead of being stored, so it never appears as an error with
        // a retry button.
        throw;
    } catch (...) {
        result = std::current_exception();
    }
    // Checked before any member is touched, as the dialog may have gone during the await. If load
    // ran twice, generation_ is 2 and the answer for 1 ends here, leaving the newer load's state
    // alone.
    if (!alive || generation != generation_) co_return;
    result_ = std::move(result);
    rebuild();
}

void BusyWeekDialog::rebuild() {
    clearLayoutWidgets(column_);
    // Once the new body is laid out: its size, centred again (before the first show, showing
    // sizes and places it).
    if (isVisible()) QMetaObject::invokeMethod(this, &DialogFrame::refit, Qt::QueuedConnection);
    const AppTheme& theme = themeOf(this);
    // An empty result_ means a load is running; an empty list inside it means the load succeeded
    // and found nothing, which is handled further down.
    if (!result_) {
        auto* area = new QWidget;
        area->setObjectName(QStringLiteral("busy-loading"));
        area->setFixedHeight(80);
        auto* l = new QVBoxLayout(area);
        l->addWidget(new ProgressRing(24), 0, Qt::AlignCenter);
        column_->addWidget(area);
        return;
    }
    if (const auto* error = std::get_if<std::exception_ptr>(&*result_)) {
        QString text = QStringLiteral("일정을 불러오지 못했습니다");
        try {
            std::rethrow_exception(*error);
        } catch (const ApiError& e) {
            // An ApiError brings its own message; any other failure keeps the general text set
            // above.
            text = e.message();
        } catch (...) {
        }
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* line = new TextBlock(text, theme.font(TextRole::bodyMedium), &AppPalette::dangerText);
        line->setObjectName(QStringLiteral("busy-error"));
        h->addWidget(line, 1);
        auto* retry = new AppButton(ButtonKind::text, QStringLiteral("다시 시도"));
        retry->setObjectName(QStringLiteral("busy-retry"));
        connect(retry, &QAbstractButton::clicked, this, [this] { load(); });
        h->addWidget(retry);
        column_->addWidget(row);
        return;
    }
    const auto& busy = std::get<std::vector<BusyInterval>>(*result_);
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    if (busy.empty()) {
        auto* none = new TextBlock(QStringLiteral("이번 주 일정이 없습니다"), theme.font(TextRole::bodyMedium), &AppPalette::textSecondary);
        none->setObjectName(QStringLiteral("busy-empty"));
        v->addSpacing(12);
        v->addWidget(none);
        v->addSpacing(12);
    } else {
        v->addWidget(new BusyIntervalList(busy));
    }
    v->addSpacing(8);
    for (const QString& note : {QStringLiteral("일정의 제목은 보이지 않고 바쁜 시간만 보입니다"), QStringLiteral("모든 시간은 한국 표준시(KST) 기준입니다")})
        v->addWidget(new TextBlock(note, theme.font(TextRole::bodySmall), &AppPalette::textSecondary));
    QScrollArea* scroll = makeClearScrollArea(content);
    scroll->setObjectName(QStringLiteral("busy-scroll"));
    scroll->setMaximumHeight(420);
    // A short list gets just the height it needs, and a long one stops at 420 and scrolls. Ten
    // rows alone take 460, so they already scroll.
    scroll->setMinimumHeight(std::min(420, content->sizeHint().height()));
    column_->addWidget(scroll);
}

void showBusyWeekDialog(Container& container, QWidget* context, const QString& userId, const QString& name) {
    // Without a context the dialog has no parent window. open returns at once instead of waiting
    // for the dialog to close.
    auto* dialog = new BusyWeekDialog(container, userId, name, context ? context->window() : nullptr);
    dialog->open();
}

}  // namespace kesto

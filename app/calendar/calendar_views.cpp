/*
 * Draws the calendar's month grid, week view, day agenda, error and loading lines and the list of
 * calendars to show, and handles presses on them. The month and week views are fed through
 * setData, which sorts the events into days; their painting and hit testing then share the same
 * rectangle functions, and presses leave through the CalendarViewActions callbacks. The agenda and
 * the legend instead bind to the container's providers and rebuild their child widgets when one
 * changes. The legend toggles the set of hidden calendars, by which the agenda filters its events.
 */
#include "calendar/calendar_views.h"

#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QPointer>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "calendar/event_editor_dialog.h"
#include "calendar/kst_time.h"
#include "calendar/team_calendars_dialog.h"
#include "core/async.h"
#include "core/bind.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/marks.h"
#include "ui/paint_utils.h"
#include "ui/panes.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {
constexpr int kHeader = 24;  // the weekday names
constexpr int kCompactRow = 48;
const QString kWeekdays[7] = {QStringLiteral("일"), QStringLiteral("월"), QStringLiteral("화"), QStringLiteral("수"),
                              QStringLiteral("목"), QStringLiteral("금"), QStringLiteral("토")};

QColor toneColour(const AppPalette& pal, DayTone tone) {
    switch (tone) {
    case DayTone::holiday: return pal.dangerText;
    case DayTone::muted: return pal.textTertiary;
    case DayTone::normal: break;
    }
    return pal.textPrimary;
}

// Opens an event the way every view does: on its own first day.
void openEvent(Container& container, QWidget* context, const CalendarEvent& event) {
    runDetached(openEventEditor(container, context, event.startDay(), event), QStringLiteral("일정 열기"));
}
}  // namespace

// ---- month grid ------------------------------------------------------------------------------

namespace {
// One item of a month grid for assistive technology (a day cell, a chip or a more-events
// button): a button with the item's label and key that a press taps as a click would.
class MonthItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // An item is known just by its position in accessibleItems. After new data or a resize the
    // same object can therefore stand for another event, or for none when the list has grown
    // shorter; isValid then turns false and the text and rectangle come back empty.
    MonthItemAccessible(MonthGrid* grid, int index) : grid_(grid), index_(index) {}
    bool isValid() const override { return item().has_value(); }
    // No QObject stands behind an item, so Qt cannot find or free this interface through one.
    // MonthGridAccessible registers it under an id and deletes it by that id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return grid_ ? QAccessible::queryAccessibleInterface(grid_.data()) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        const std::optional<MonthGridItem> it = item();
        if (!it) return {};
        if (t == QAccessible::Name) return it->label;
        if (t == kAccessibleKeyText) return it->key;
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const std::optional<MonthGridItem> it = item();
        if (!it) return {};
        // Assistive technology expects screen coordinates, while the items carry rectangles in the
        // grid's own.
        return QRect(grid_->mapToGlobal(it->rect.topLeft()), it->rect.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        const std::optional<MonthGridItem> it = item();
        // The day cells come first in accessibleItems, one per day, so an index below dayCount is
        // a day. Chips and more-events buttons follow and report no selection.
        if (it && index_ < grid_->dayCount()) {
            s.selectable = true;
            s.selected = it->hit.day == grid_->data().selected;
        }
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name != pressAction()) return;
        // The press takes the same path as a mouse click, through tap, so both reach the same
        // callbacks.
        if (const std::optional<MonthGridItem> it = item()) grid_->tap(it->hit);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Asked afresh each time: the items follow the grid's data and size.
    std::optional<MonthGridItem> item() const {
        if (!grid_) return std::nullopt;
        std::vector<MonthGridItem> items = grid_->accessibleItems();
        if (index_ < 0 || index_ >= int(items.size())) return std::nullopt;
        return std::move(items[std::size_t(index_)]);
    }

    // Cleared by Qt when the grid is destroyed, so a query that arrives afterwards finds no item
    // instead of a dangling pointer.
    QPointer<MonthGrid> grid_;
    int index_;
};

// The grid with its items as children; they are made when first asked and go with it.
class MonthGridAccessible : public QAccessibleWidget {
public:
    explicit MonthGridAccessible(MonthGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    ~MonthGridAccessible() override {
        // Qt keeps registered interfaces in its own cache until told otherwise; without this the
        // items would stay there after the grid's interface has gone.
        for (QAccessible::Id id : ids_) QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return grid() ? int(grid()->accessibleItems().size()) : 0; }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        // Slot i holds the id of item i, with 0 for one not made yet. Asking for child 50 first
        // grows the list to 51 slots and fills the last one. The list is mutable because Qt asks
        // for children through a const method.
        if (index >= int(ids_.size())) ids_.resize(std::size_t(index) + 1, 0);
        if (!ids_[std::size_t(index)])
            ids_[std::size_t(index)] = QAccessible::registerAccessibleInterface(new MonthItemAccessible(grid(), index));
        return QAccessible::accessibleInterface(ids_[std::size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Searches the items made so far. An interface handed out by child has its slot filled, so
        // the empty ones can be skipped without making them.
        for (std::size_t i = 0; i < ids_.size(); ++i)
            if (ids_[i] && QAccessible::accessibleInterface(ids_[i]) == child) return int(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        MonthGrid* g = grid();
        if (!g) return nullptr;
        const QPoint local = g->mapFromGlobal(QPoint(x, y));
        const std::vector<MonthGridItem> items = g->accessibleItems();
        // Chips and more-events buttons lie on their cells: they come first.
        for (int i = int(items.size()) - 1; i >= 0; --i)
            if (items[std::size_t(i)].rect.contains(local)) return child(i);
        return nullptr;
    }

private:
    MonthGrid* grid() const { return static_cast<MonthGrid*>(widget()); }
    mutable std::vector<QAccessible::Id> ids_;
};

QAccessibleInterface* monthGridFactory(const QString&, QObject* object) {
    // Qt offers this factory objects of other classes as well; null tells it to look for another
    // interface for them.
    if (auto* grid = qobject_cast<MonthGrid*>(object)) return new MonthGridAccessible(grid);
    return nullptr;
}
}  // namespace

QDateTime MonthGrid::dayAt(int index) const { return kstAddDays(start_, index); }

QString MonthGrid::cellLabel(int index) const {
    if (index < 0 || index >= dayCount()) return {};
    const QDateTime day = dayAt(index);
    if (compact_) return compactCellLabel(day, data_.today, int(days_[std::size_t(index)].size()));
    return dayNumberLabel(day, data_.today);
}

// The order of the result is relied on: first a cell for each day, then, in the full grid, each
// day's chips followed by its more-events button. MonthItemAccessible::state tells days by their
// index, and childAt searches from the end to find what lies on top.
std::vector<MonthGridItem> MonthGrid::accessibleItems() const {
    std::vector<MonthGridItem> items;
    for (int i = 0; i < dayCount(); ++i) {
        const QDateTime day = dayAt(i);
        // The kind decides what a press does in tap: a compact cell acts as its background and
        // calls onDay, while a full cell acts as its day number and prefers onSelect.
        MonthGridHit hit{compact_ ? MonthGridHit::background : MonthGridHit::dayNumber, day, std::nullopt};
        items.push_back({hit, cellRect(day), cellLabel(i), (compact_ ? QStringLiteral("cal-cell-") : QStringLiteral("cal-day-")) + formatDateField(day)});
    }
    if (compact_) return items;
    for (int i = 0; i < dayCount(); ++i) {
        const QDateTime day = dayAt(i);
        const QRect cell = cellRect(day);
        const MonthCellFit fit = fitOf(day);
        const QString dayKey = formatDateField(day);
        // Events without a drawn chip get no item of their own. A day of 4 events with room for 1
        // chip yields one chip item and one button item that speaks of 3 more.
        for (int line = 0; line < fit.chips; ++line) {
            const CalendarEvent& e = days_[std::size_t(i)][std::size_t(line)];
            // The key carries the day as well as the event's id, since an event over several days
            // has a chip on each of them.
            items.push_back({{MonthGridHit::chip, day, e}, chipRect(cell, line).toAlignedRect(), eventSemanticLabel(data_.sources, e),
                             QStringLiteral("cal-ev-") + e.id + QStringLiteral("-") + dayKey});
        }
        if (fit.more)
            items.push_back({{MonthGridHit::more, day, std::nullopt}, moreRect(cell, fit).toAlignedRect(), moreEventsLabel(day, fit.more),
                             QStringLiteral("cal-more-") + dayKey});
    }
    return items;
}

MonthGrid::MonthGrid(bool compact, CalendarViewActions actions, QWidget* parent)
    : QWidget(parent), compact_(compact), actions_(std::move(actions)) {
    setObjectName(compact ? QStringLiteral("cal-month-compact") : QStringLiteral("cal-month"));
    // A static local is initialised once, so the factory is installed with the first grid and not
    // again for later ones.
    static const bool accessible = [] {
        QAccessible::installFactory(monthGridFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    // Without tracking, Qt sends move events just while a button is held, and the hover fill,
    // tooltip and cursor would not follow the pointer.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, compact ? QSizePolicy::Preferred : QSizePolicy::Expanding);
    repaintOnPaletteChange(this);
}

void MonthGrid::setData(CalendarViewData data) {
    data_ = std::move(data);
    const auto [start, end] = calendarVisibleRange(data_.state);
    start_ = start;
    // The days between start and end are the entry count, so end itself is not shown. Entry i
    // holds the events of start_ + i days; start_ and days_ have to change together, because
    // indexOf, cellRect and the painting turn a day into an entry by that offset.
    days_ = eventsOnDays(data_.events, start, int(start.daysTo(end)));
    // The size hints depend on the number of week rows, which can differ from one shown range to
    // the next.
    updateGeometry();
    update();
}

// With 6 rows the compact grid asks for 24 + 6 * 48 = 312 in height. The full grid prefers 560 and
// can shrink to 24 + 6 * 40 = 264, since its rows share whatever height it gets.
QSize MonthGrid::sizeHint() const { return {700, compact_ ? kHeader + rows() * kCompactRow : 560}; }
QSize MonthGrid::minimumSizeHint() const { return {7 * 32, compact_ ? kHeader + rows() * kCompactRow : kHeader + rows() * 40}; }
int MonthGrid::heightForWidth(int) const { return kHeader + rows() * kCompactRow; }

// Gives -1 for a day outside the shown range, which the callers turn into an empty rectangle or an
// empty fit.
int MonthGrid::indexOf(const QDateTime& day) const {
    const qint64 i = start_.daysTo(day);
    return i >= 0 && i < qint64(days_.size()) ? int(i) : -1;
}

QRect MonthGrid::cellRect(const QDateTime& day) const {
    const int i = indexOf(day);
    if (i < 0 || rows() == 0) return {};
    const double w = width() / 7.0;
    const double h = compact_ ? kCompactRow : (height() - kHeader) / double(rows());
    const int row = i / 7, col = i % 7;
    // Rounding outwards leaves no gaps between cells, but neighbours can share a pixel. At width
    // 704 a column is 100.57 wide: the first cell covers pixels 0 to 100 and the second starts at
    // pixel 100.
    return QRectF(col * w, kHeader + row * h, w, h).toAlignedRect();
}

QRectF MonthGrid::chipRect(const QRect& cell, int line) const {
    const QRectF inner = QRectF(cell).adjusted(2 + 4, 2 + 2, -2 - 4, -2);
    return {inner.left(), inner.top() + kHeader + line * 20.0, inner.width(), 18};
}

// In its short form the button takes the right 40 of the header row. Otherwise it stands on the
// line after the last chip and is 6 taller than a chip: the 24 that fitMonthCell sets aside. With
// nothing hidden the rectangle is empty and contains no point.
QRectF MonthGrid::moreRect(const QRect& cell, const MonthCellFit& fit) const {
    if (!fit.more) return {};
    if (fit.inHeader) {
        const QRectF inner = QRectF(cell).adjusted(6, 4, -6, -2);
        return {inner.right() - 40, inner.top(), 40, double(kHeader)};
    }
    return chipRect(cell, fit.chips).adjusted(0, 0, 0, 6);
}

MonthCellFit MonthGrid::fitOf(const QDateTime& day) const {
    const int i = indexOf(day);
    if (i < 0) return {};
    const QRect cell = cellRect(day);
    // These insets have to agree with chipRect, or chips would run past the cell. At the preferred
    // height of 560 with 6 rows a cell is 90 high, so avail is 60: three chips, or one chip and
    // the button for four events.
    const int avail = cell.height() - 4 - 2 - kHeader;  // inside the 2 around it and 2 at the top
    return fitMonthCell(int(days_[i].size()), avail);
}

MonthGridHit MonthGrid::hitAt(const QPoint& point) const {
    MonthGridHit hit;
    // Cells are tried in day order, so a pixel shared by two neighbours goes to the earlier day. A
    // point over the weekday names lies in no cell and leaves the kind at its default.
    for (int i = 0; i < int(days_.size()); ++i) {
        const QDateTime day = kstAddDays(start_, i);
        const QRect cell = cellRect(day);
        if (!cell.contains(point)) continue;
        hit.day = day;
        hit.kind = MonthGridHit::background;
        if (compact_) return hit;
        const QRectF inner = QRectF(cell).adjusted(6, 4, -6, -2);
        const QRectF pill(inner.left(), inner.top(), 28, kHeader);
        if (pill.contains(point)) {
            hit.kind = MonthGridHit::dayNumber;
            return hit;
        }
        const MonthCellFit fit = fitOf(day);
        // In this form the cell has no chip lines; what is left is the short button at the right
        // of the header, and everything else counts as background.
        if (fit.inHeader) {
            if (moreRect(cell, fit).contains(point)) hit.kind = MonthGridHit::more;
            return hit;
        }
        for (int line = 0; line < fit.chips; ++line)
            if (chipRect(cell, line).contains(point)) {
                hit.kind = MonthGridHit::chip;
                hit.event = days_[i][line];
                return hit;
            }
        if (moreRect(cell, fit).contains(point)) hit.kind = MonthGridHit::more;
        return hit;
    }
    return hit;
}

// Mouse clicks and accessibility presses both end here. Each callback may be unset, and then the
// press does nothing, except that a day number or more-events button falls back from onSelect to
// onDay.
void MonthGrid::tap(const MonthGridHit& hit) {
    const auto selectOrDay = [&] {
        if (actions_.onSelect) actions_.onSelect(hit.day);
        else if (actions_.onDay) actions_.onDay(hit.day);
    };
    switch (hit.kind) {
    case MonthGridHit::none: return;
    case MonthGridHit::background:
        if (actions_.onDay) actions_.onDay(hit.day);
        return;
    case MonthGridHit::dayNumber:
    case MonthGridHit::more: selectOrDay(); return;
    case MonthGridHit::chip:
        if (actions_.onEvent && hit.event) actions_.onEvent(*hit.event);
        return;
    }
}

void MonthGrid::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that got the press, even when the pointer has left it.
    // The rect test lets a user drag off the grid to call the click off.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap(hitAt(event->position().toPoint()));
}

void MonthGrid::mouseMoveEvent(QMouseEvent* event) {
    hover_ = event->position().toPoint();
    const MonthGridHit hit = hitAt(hover_);
    // A chip cuts a long title short, so the tooltip gives it in full; elsewhere an empty tooltip
    // clears the last one.
    setToolTip(hit.kind == MonthGridHit::chip && hit.event ? hit.event->title : QString());
    setCursor(hit.kind == MonthGridHit::none ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

void MonthGrid::leaveEvent(QEvent*) {
    // A point outside the widget lies in no cell, pill or button, so nothing is drawn as hovered.
    hover_ = {-1, -1};
    update();
}

void MonthGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    const QFont head = themeOf(this).font(KitText::captionStrong);
    p.setFont(head);
    const double w = width() / 7.0;
    for (int j = 0; j < 7; ++j) {
        // Column 0 is Sunday, which takes the same red that monthDayTone gives its days.
        p.setPen(j == 0 ? pal.dangerText : pal.textSecondary);
        drawTextLine(p, QRectF(j * w, 0, w, kHeader), Qt::AlignCenter, kWeekdays[j]);
    }
    for (int i = 0; i < int(days_.size()); ++i) {
        const QRect cell = cellRect(kstAddDays(start_, i));
        if (compact_) paintCompactCell(p, i, cell);
        else paintFullCell(p, i, cell);
    }
}

void MonthGrid::paintFullCell(QPainter& p, int index, const QRect& cell) const {
    const AppPalette& pal = AppPalette::of(this);
    const AppTheme& theme = themeOf(this);
    const QDateTime day = kstAddDays(start_, index);
    const DayTone tone = monthDayTone(day, data_.state.anchorDay, data_.holidays);
    // The half pixel puts the 1-wide border on pixel centres, where antialiasing keeps it crisp.
    const QRectF box = QRectF(cell).adjusted(2.5, 2.5, -2.5, -2.5);
    p.setPen(QPen(pal.border, 1));
    p.setBrush(tone == DayTone::muted ? pal.canvas : pal.surface);
    p.drawRoundedRect(box, 10, 10);
    const QRectF inner = QRectF(cell).adjusted(6, 4, -6, -2);
    // The day number on its pill.
    const QFont number = theme.font(KitText::captionStrong);
    const QString text = QString::number(day.date().day());
    const QRectF pill(inner.left(), inner.top(), std::max(28.0, tabularTextWidth(text, number) + 12), kHeader);
    QColor ink = toneColour(pal, tone);
    // One state wins, in the order today, selected, hovered. A selected today therefore looks like
    // any other today in the full grid; the compact cell shows both.
    if (day == data_.today) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.accentFill);
        p.drawRoundedRect(pill, kHeader / 2.0, kHeader / 2.0);
        ink = pal.onAccent;
    } else if (day == data_.selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.selectedFill);
        p.drawRoundedRect(pill, kHeader / 2.0, kHeader / 2.0);
        // A holiday keeps its red and a day of another month its grey when selected; just a normal
        // day takes the accent.
        if (tone == DayTone::normal) ink = pal.accent;
    } else if (pill.contains(hover_)) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.hoverFill);
        p.drawRoundedRect(pill, kHeader / 2.0, kHeader / 2.0);
    }
    drawTabularText(p, pill, text, number, ink, Qt::AlignCenter);
    const std::vector<CalendarEvent>& events = days_[index];
    const MonthCellFit fit = fitOf(day);
    const QFont small = theme.font(KitText::captionStrong);
    if (fit.inHeader) {
        // A cell too low for even an empty day also ends in this form, with a count of 0, and then
        // draws no button.
        if (fit.more)
            drawTabularText(p, moreRect(cell, fit), QStringLiteral("+") + QString::number(fit.more),
                            small, pal.textSecondary, Qt::AlignRight | Qt::AlignVCenter);
        return;
    }
    for (int line = 0; line < fit.chips; ++line) {
        const CalendarEvent& e = events[line];
        const CalendarKindStyle style = CalendarKindStyle::forEvent(e, &pal);
        const QRectF chip = chipRect(cell, line);
        p.setPen(Qt::NoPen);
        p.setBrush(style.soft);
        p.drawRoundedRect(chip, 4, 4);
        // A narrow chip drops its parts in turn: below 28 wide it loses the title, below 12 the
        // mark as well, and the soft fill alone remains.
        if (chip.width() >= 12) ShapeMark::paintMark(p, QRectF(chip.left() + 3, chip.top() + 3, 12, 12), style.mark, style.accent);
        if (chip.width() >= 28) {
            p.setFont(small);
            p.setPen(style.accent);
            // The title starts after 3 of margin, the 12-wide mark and 4 of gap, and stops 3 short
            // of the right edge: a chip 80 wide leaves it 58.
            const QRectF title(chip.left() + 19, chip.top(), chip.width() - 22, chip.height());
            drawTextLine(p, title, Qt::AlignLeft | Qt::AlignVCenter, elidedTextLine(e.title, small, title.width()));
        }
    }
    if (fit.more) {
        const QRectF more = moreRect(cell, fit);
        if (more.contains(hover_)) {
            p.setPen(Qt::NoPen);
            p.setBrush(pal.hoverFill);
            p.drawRoundedRect(more, 4, 4);
        }
        drawTabularText(p, more.adjusted(3, 0, 0, 0), QStringLiteral("+") + QString::number(fit.more) + QStringLiteral("개 더"), small,
                        pal.textSecondary, Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void MonthGrid::paintCompactCell(QPainter& p, int index, const QRect& cell) const {
    const AppPalette& pal = AppPalette::of(this);
    const QDateTime day = kstAddDays(start_, index);
    const DayTone tone = monthDayTone(day, data_.state.anchorDay, data_.holidays);
    const QRectF box = QRectF(cell).adjusted(2, 2, -2, -2);
    // The selection or hover fill covers the whole cell, and today's pill is drawn over it later,
    // so a day that is both selected and today shows both.
    if (day == data_.selected || box.contains(hover_)) {
        p.setPen(Qt::NoPen);
        p.setBrush(day == data_.selected ? pal.selectedFill : pal.hoverFill);
        p.drawRoundedRect(box, 10, 10);
    }
    const QFont number = themeOf(this).font(TextRole::labelLarge);
    const QString text = QString::number(day.date().day());
    const std::vector<CalendarEvent> marks = compactDayMarks(days_[index]);
    // Number and marks are centred as one block. In a 48-high cell a day with marks has a block of
    // 32 and starts 8 down; a day without has 22 and starts 13 down.
    const double blockHeight = 22 + (marks.empty() ? 0 : 4 + 6);
    const double top = cell.top() + (cell.height() - blockHeight) / 2;
    const double numberWidth = std::max(28.0, tabularTextWidth(text, number) + 12);
    const QRectF numberBox(cell.center().x() - numberWidth / 2 + 0.5, top, numberWidth, 22);
    QColor ink = toneColour(pal, tone);
    if (day == data_.today) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.accentFill);
        p.drawRoundedRect(numberBox, 11, 11);
        ink = pal.onAccent;
    }
    drawTabularText(p, numberBox, text, number, ink, Qt::AlignCenter);
    // Three marks take 3 * 6 + 2 * 2 = 22. The empty test matters because size() is unsigned:
    // size() - 1 would wrap to a huge number for no marks.
    const double marksWidth = marks.size() * 6 + (marks.empty() ? 0 : (marks.size() - 1) * 2);
    double x = cell.center().x() - marksWidth / 2 + 0.5;
    for (const CalendarEvent& e : marks) {
        const CalendarKindStyle style = CalendarKindStyle::forEvent(e, &pal);
        ShapeMark::paintMark(p, QRectF(x, numberBox.bottom() + 4, 6, 6), style.mark, style.accent);
        // The mark's 6 and the gap of 2 counted in marksWidth.
        x += 8;
    }
}

// ---- week view -------------------------------------------------------------------------------

WeekView::WeekView(CalendarViewActions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("cal-week"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    repaintOnPaletteChange(this);
}

void WeekView::setData(CalendarViewData data) {
    data_ = std::move(data);
    // A week has a fixed 7 entries, so just the start of the range is needed.
    start_ = calendarVisibleRange(data_.state).first;
    days_ = eventsOnDays(data_.events, start_, 7);
    updateGeometry();
    update();
}

// Two events need 16 + 2 * 26 = 68; a day with none or one stays at 60, which holds the number and
// the weekday. An entry not filled yet counts as no events, so the size hint works before the
// first setData.
int WeekView::rowHeight(int day) const {
    const int n = int(days_.size()) > day ? int(days_[day].size()) : 0;
    return std::max(60, 16 + n * 26);
}

QSize WeekView::sizeHint() const {
    int h = 0;
    // Each row brings a gap of 8 below it, the last one too, the same step as in rowRect. A week
    // with at most one event a day asks for 7 * 68 = 476.
    for (int d = 0; d < 7; ++d) h += rowHeight(d) + 8;
    return {600, h};
}

// Rows differ in height, so a row's top is the sum of those above: after rows of 60 and 68, row 2
// starts at 60 + 8 + 68 + 8 = 144.
QRect WeekView::rowRect(int day) const {
    int y = 0;
    for (int d = 0; d < day; ++d) y += rowHeight(d) + 8;
    return {0, y, width(), rowHeight(day)};
}

QRect WeekView::eventRect(int day, int index) const {
    const QRect row = rowRect(day);
    // The date column takes 56, with 8 on either side of the event box: a row 600 wide gives a box
    // from 64 with a width of 528. The step of 26 is the box's 22 and a gap of 4, matching
    // rowHeight.
    return {row.left() + 56 + 8, row.top() + 8 + index * 26, row.width() - 56 - 16, 22};
}

void WeekView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    for (int d = 0; d < 7; ++d) {
        if (!rowRect(d).contains(at)) continue;
        // The event boxes lie on the row, so they are tried before the press counts as one on the
        // day.
        for (int i = 0; i < int(days_[d].size()); ++i)
            if (eventRect(d, i).contains(at)) {
                if (actions_.onEvent) actions_.onEvent(days_[d][i]);
                return;
            }
        if (actions_.onDay) actions_.onDay(kstAddDays(start_, d));
        return;
    }
}

void WeekView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    const AppTheme& theme = themeOf(this);
    const QFont number = theme.font(TextRole::titleLarge);
    const QFont weekday = theme.font(TextRole::bodySmall);
    const QFont time = theme.font(TextRole::bodySmall);
    const QFont title = theme.font(TextRole::labelLarge);
    for (int d = 0; d < 7 && d < int(days_.size()); ++d) {
        const QDateTime day = kstAddDays(start_, d);
        const bool today = day == data_.today;
        // A pen is drawn half to each side of its path. Insetting by half its width, 1 for today's
        // border of 2, keeps the line inside the row.
        const QRectF row = QRectF(rowRect(d)).adjusted(today ? 1 : 0.5, today ? 1 : 0.5, today ? -1 : -0.5, today ? -1 : -0.5);
        p.setPen(QPen(today ? pal.accent : pal.border, today ? 2 : 1));
        p.setBrush(pal.surface);
        p.drawRoundedRect(row, 10, 10);
        // Days of the shown week count as of its month for the colours.
        const DayTone tone = monthDayTone(day, day, data_.holidays);
        // Today's accent wins over the holiday red here, while the weekday name below stays red.
        drawTabularText(p, QRectF(row.left(), row.top() + 8, 56, 26), QString::number(day.date().day()), number,
                        today ? pal.accent : toneColour(pal, tone), Qt::AlignCenter);
        p.setFont(weekday);
        p.setPen(tone == DayTone::holiday ? pal.dangerText : pal.textSecondary);
        drawTextLine(p, QRectF(row.left(), row.top() + 34, 56, 18), Qt::AlignCenter, koreanWeekdayLetter(day) + QStringLiteral("요일"));
        for (int i = 0; i < int(days_[d].size()); ++i) {
            const CalendarEvent& e = days_[d][i];
            const CalendarKindStyle style = CalendarKindStyle::forEvent(e, &pal);
            const QRectF box = eventRect(d, i);
            p.setPen(Qt::NoPen);
            p.setBrush(style.soft);
            p.drawRoundedRect(box, 4, 4);
            ShapeMark::paintMark(p, QRectF(box.left() + 6, box.center().y() - 6, 12, 12), style.mark, style.accent);
            const QString when = weekEventTimeText(e, day);
            const double whenWidth = tabularTextWidth(when, time);
            drawTabularText(p, QRectF(box.left() + 26, box.top(), whenWidth + 1, box.height()), when, time, style.accent, Qt::AlignLeft | Qt::AlignVCenter);
            p.setFont(title);
            p.setPen(style.accent);
            // The title follows the time by 12 and ends 6 before the box's edge, so it gives way
            // to a long time text: in a box of 528 with a time 80 wide it starts at 118 and has
            // 404.
            const QRectF t(box.left() + 26 + whenWidth + 12, box.top(), box.width() - 26 - whenWidth - 18, box.height());
            drawTextLine(p, t, Qt::AlignLeft | Qt::AlignVCenter, elidedTextLine(e.title, title, t.width()));
        }
    }
}

// ---- error line and running line -------------------------------------------------------------

CalendarErrorBanner::CalendarErrorBanner(const QString& key, std::function<void()> retry, QWidget* parent) : QWidget(parent) {
    setObjectName(key);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 4, 8, 4);
    text_ = new TextBlock(QString(), themeOf(this).font(KitText::secondary), &AppPalette::dangerText);
    row->addWidget(text_, 1);
    auto* again = new AppButton(ButtonKind::text, QStringLiteral("다시 시도"));
    again->setObjectName(key + QStringLiteral("-retry"));
    // The callback is moved into the connection, which lives as long as the button and this
    // banner; an empty one makes the press do nothing.
    connect(again, &QAbstractButton::clicked, this, [retry = std::move(retry)] {
        if (retry) retry();
    });
    row->addWidget(again);
    // Hidden explicitly, so that showing the parent does not bring the banner up with it; that
    // takes a call to show with an error.
    hide();
}

void CalendarErrorBanner::show(bool stale, const std::exception_ptr& error) {
    text_->setText(calendarErrorText(stale, error));
    // The base class has to be named: the two-argument show hides QWidget's own within this class.
    QWidget::show();
}

QString CalendarErrorBanner::text() const { return text_->text(); }

CalendarRunningLine::CalendarRunningLine(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cal-loading-line"));
    setFixedHeight(2);
    // One sweep across every 1.4 s while it runs.
    run_.setStartValue(0.0);
    run_.setEndValue(1.0);
    run_.setDuration(1400);
    // A loop count of -1 repeats until stop is called.
    run_.setLoopCount(-1);
    connect(&run_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        phase_ = v.toDouble();
        update();
    });
}

void CalendarRunningLine::setRunning(bool running) {
    // Callers may report the same state repeatedly; a sweep already under way goes on from where
    // it is.
    if (running_ == running) return;
    running_ = running;
    if (running) run_.start();
    else run_.stop();
    update();
}

void CalendarRunningLine::paintEvent(QPaintEvent*) {
    if (!running_) return;
    QPainter p(this);
    const AppPalette& pal = AppPalette::of(this);
    // The bar is 0.3 of the width and runs from just outside the left edge to just outside the
    // right, so the loop's jump back is not seen. At width 1000 it is 300 wide, going from -300 by
    // way of 350 at half time to 1000.
    const double w = width() * 0.3;
    const double x = -w + phase_ * (width() + w);
    p.fillRect(QRectF(x, 0, w, height()), pal.accentFill);
}

// ---- agenda ----------------------------------------------------------------------------------

AgendaEventRow::AgendaEventRow(const CalendarEvent& event, const QDateTime& day, const CalendarSources& sources, QWidget* parent)
    : QAbstractButton(parent), event_(event), day_(day), calendarLabel_(sources.labelFor(event)) {
    setObjectName(QStringLiteral("cal-agenda-") + event.id);
    // The row paints its texts itself, so assistive technology has no label to read unless the
    // name is set here.
    setAccessibleName(agendaTimeText(event, day) + QStringLiteral(", ") + eventSemanticLabel(sources, event));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(56);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnPaletteChange(this);
}

void AgendaEventRow::enterEvent(QEnterEvent* e) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void AgendaEventRow::leaveEvent(QEvent* e) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void AgendaEventRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    const AppTheme& theme = themeOf(this);
    if (hovered_ || isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.hoverFill);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    const CalendarKindStyle style = CalendarKindStyle::forEvent(event_, &pal);
    // Everything is placed from the middle, so the row may be higher than its minimum. At 56 the
    // bar runs from 8 to 48, the title line from 7 to 29 and the calendar's name from 31 to 49.
    const double mid = height() / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(style.accent);
    p.drawRoundedRect(QRectF(4, mid - 20, 4, 40), 2, 2);
    // The time on the title's line.
    drawTabularText(p, QRectF(16, mid - 21, 44, 22), agendaTimeText(event_, day_), theme.font(TextRole::labelLarge), pal.textPrimary,
                    Qt::AlignLeft | Qt::AlignVCenter);
    const double x = 16 + 44 + 12;
    // The mark's centre lies at mid - 10, the same as the title line's, which keeps the two level.
    ShapeMark::paintMark(p, QRectF(x, mid - 16, 12, 12), style.mark, style.accent);
    const QFont title = theme.font(TextRole::titleSmall);
    p.setFont(title);
    p.setPen(pal.textPrimary);
    // Both text lines end 4 before the right edge: the title from x + 20, the calendar's name from
    // x + 16.
    const QRectF t(x + 20, mid - 21, width() - x - 24, 22);
    drawTextLine(p, t, Qt::AlignLeft | Qt::AlignVCenter, elidedTextLine(event_.title, title, t.width()));
    const QFont small = theme.font(TextRole::bodySmall);
    p.setFont(small);
    p.setPen(pal.textSecondary);
    const QRectF l(x + 16, mid + 3, width() - x - 20, 18);
    drawTextLine(p, l, Qt::AlignLeft | Qt::AlignVCenter, elidedTextLine(calendarLabel_, small, l.width()));
}

DayAgenda::DayAgenda(Container& container, bool compact, QWidget* parent)
    : QWidget(parent), container_(container), compact_(compact) {
    setObjectName(QStringLiteral("cal-agenda"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    title_ = new TextBlock(QString(), themeOf(this).font(TextRole::labelLarge), &AppPalette::textSecondary);
    title_->setObjectName(QStringLiteral("cal-agenda-title"));
    col->addWidget(title_);
    Container* c = &container;
    error_ = new CalendarErrorBanner(QStringLiteral("cal-agenda-error"), [this, c] {
        // The range is read when the button is pressed, so a retry reloads what the agenda shows
        // then and not what it showed when it was built.
        if (range_) refreshCalendarEvents(*c, *range_);
    });
    col->addWidget(error_);
    auto* list = new QWidget;
    list_ = new QVBoxLayout(list);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(0);
    col->addWidget(list);
    bindViewAll(this, [this] { follow(); }, on(container, calendarPageStateProvider), on(container, selectedCalendarDayProvider),
                on(container, hiddenCalendarsProvider), on(container, calendarSourcesProvider));
}

// Keeps the events binding on the range that covers the selected day. Choosing another day within
// the same range, hiding a calendar or a change of sources leaves the binding alone and just
// rebuilds the list.
void DayAgenda::follow() {
    const CalendarRange range = agendaRange(container_.read(calendarPageStateProvider), container_.read(selectedCalendarDayProvider));
    if (range_ != range) {
        // Set before the new binding is made, because that binding runs rebuild, which reads the
        // events of range_.
        range_ = range;
        // The old binding goes first; otherwise changes in the range left behind would still
        // rebuild the list. On the first run there is none yet.
        delete eventsBinding_;
        eventsBinding_ = bindView(this, container_, calendarRangeEventsProvider(range), [this](const auto&) { rebuild(); });
        return;  // the binding shows it now
    }
    rebuild();
}

// Builds the title, the error line and the rows anew from what the providers hold now, so it can
// run at any time and in any order of their changes. Before follow has set a range there is
// nothing to read.
void DayAgenda::rebuild() {
    if (!range_) return;
    const QDateTime day = container_.read(selectedCalendarDayProvider);
    const AsyncValue<std::vector<CalendarEvent>>& value = container_.read(calendarRangeEventsProvider(*range_));
    const CalendarLoadView view = calendarLoadView(value);
    // A missing list is passed on as null. Hidden calendars are filtered out before the day is
    // picked, so the count in the compact title covers visible events alone.
    const std::vector<CalendarEvent> events =
        eventsOnDay(visibleCalendarEvents(value.value ? &*value.value : nullptr, container_.read(hiddenCalendarsProvider)), day);
    const CalendarSources sources = container_.read(calendarSourcesProvider);
    // For today the title reads "오늘 · 3월 5일 (목)", and the compact form adds " · 일정 2개" when two
    // events are visible.
    QString title = (day == calendarToday(container_) ? QStringLiteral("오늘 · ") : QString()) + dayAgendaTitle(day);
    if (compact_) title += QStringLiteral(" · 일정 ") + QString::number(events.size()) + QStringLiteral("개");
    title_->setText(title);
    // An error line can stand above rows: after a failed reload the earlier events are still
    // listed and the text says so.
    if (view.showError) error_->show(view.stale, value.error);
    else error_->hide();
    clearLayoutWidgets(list_);
    const AppTheme& theme = themeOf(this);
    if (events.empty()) {
        // With an error showing, the banner stands alone: saying there are no events would claim
        // something the failed load did not establish.
        if (view.loading || !view.showError) {
            auto* note = new TextBlock(view.loading ? QStringLiteral("불러오는 중…") : QStringLiteral("일정이 없어요"), theme.font(KitText::secondary),
                                       &AppPalette::textTertiary);
            note->setObjectName(view.loading ? QStringLiteral("cal-agenda-loading") : QStringLiteral("cal-agenda-empty"));
            list_->addWidget(note);
        }
        return;
    }
    Container* c = &container_;
    for (const CalendarEvent& e : events) {
        auto* row = new AgendaEventRow(e, day, sources);
        // The event is captured by value, since the list it comes from ends with this call while
        // the click comes later. The row is the connection's context, so the connection goes with
        // it.
        connect(row, &QAbstractButton::clicked, row, [c, row, e] { openEvent(*c, row, e); });
        list_->addWidget(row);
    }
}

QString DayAgenda::title() const { return title_->text(); }

std::vector<AgendaEventRow*> DayAgenda::rows() const {
    std::vector<AgendaEventRow*> out;
    for (int i = 0; i < list_->count(); ++i)
        if (auto* r = qobject_cast<AgendaEventRow*>(list_->itemAt(i)->widget())) out.push_back(r);
    return out;
}

// ---- legend ----------------------------------------------------------------------------------

namespace {
// A calendar's row: its swatch, its name and its switch; the whole row toggles it.
class LegendEntry : public HoverButton {
public:
    LegendEntry(const QString& key, const CalendarKindStyle& style, const QString& label, bool visible, std::function<void()> toggle)
        : style_(style), label_(label) {
        setObjectName(QStringLiteral("cal-legend-row-") + key);
        setAccessibleName(label);
        setMinimumHeight(48);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(52, 0, 4, 0);
        row->addStretch(1);
        // This child only gives the swatch's place a name of its own; paintEvent draws the circle
        // at the same spot. It lets the mouse through so that a press there still reaches the row.
        auto* swatch = new QWidget(this);
        swatch->setObjectName(QStringLiteral("cal-legend-") + key);
        swatch->setGeometry(8, 8, 32, 32);
        swatch->setAttribute(Qt::WA_TransparentForMouseEvents);
        switch_ = new ToggleSwitch;
        switch_->setObjectName(QStringLiteral("cal-toggle-") + key);
        switch_->setAccessibleName(label);
        switch_->setChecked(visible);
        row->addWidget(switch_);
        // The switch is a button of its own and takes the presses that land on it, so a click runs
        // one of these two connections and toggles once. A click elsewhere on the row does not
        // move the switch; the rebuild after the change of the hidden set shows the new state.
        connect(switch_, &QAbstractButton::clicked, this, toggle);
        connect(this, &QAbstractButton::clicked, this, toggle);
        repaintOnPaletteChange(this);
    }
    QSize sizeHint() const override { return {240, 48}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppPalette& pal = AppPalette::of(this);
        if (isHovered() || isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(pal.hoverFill);
            p.drawRoundedRect(QRectF(rect()), 10, 10);
        }
        const QRectF swatch(8, height() / 2.0 - 16, 32, 32);
        p.setPen(Qt::NoPen);
        p.setBrush(style_.soft);
        p.drawEllipse(swatch);
        ShapeMark::paintMark(p, swatch.adjusted(10, 10, -10, -10), style_.mark, style_.accent);
        const QFont font = themeOf(this).font(TextRole::bodyLarge);
        p.setFont(font);
        p.setPen(pal.textPrimary);
        // Starts after the swatch and stops 12 short of the switch's width from the right: its
        // margin of 4 and a gap of 8.
        const QRectF text(52, 0, width() - 52 - switch_->width() - 12, height());
        drawTextLine(p, text, Qt::AlignLeft | Qt::AlignVCenter, elidedTextLine(label_, font, text.width()));
    }

private:
    CalendarKindStyle style_;
    QString label_;
    ToggleSwitch* switch_;
};
}  // namespace

VisibleCalendarsLegend::VisibleCalendarsLegend(Container& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("cal-legend"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    bindViewAll(this, [this] { rebuild(); }, on(container, hiddenCalendarsProvider), on(container, calendarSourcesProvider));
}

std::vector<QString> VisibleCalendarsLegend::keys() const { return keys_; }

void VisibleCalendarsLegend::rebuild() {
    // The whole column is replaced on each change, the add button included, so keys_ is filled
    // again to match the rows in their order.
    clearLayoutWidgets(column_);
    keys_.clear();
    const HiddenCalendars& hidden = container_.read(hiddenCalendarsProvider);
    const CalendarSources sources = container_.read(calendarSourcesProvider);
    const AppPalette& pal = AppPalette::of(this);
    Container* c = &container_;
    const auto add = [&](const QString& key, const CalendarKindStyle& style, const QString& label) {
        keys_.push_back(key);
        // The set names what is hidden, so a calendar missing from it, such as one just subscribed
        // to, starts out switched on. The toggle keeps its own copy of the key because it runs
        // long after this call.
        column_->addWidget(new LegendEntry(key, style, label, !hidden.count(key), [c, key] {
            c->read(hiddenCalendarsProvider.notifier()).toggleHiddenCalendar(key);
        }));
    };
    add(QStringLiteral("personal"), CalendarKindStyle::forKind(CalendarEventKind::personal, false, &pal), QStringLiteral("내 일정"));
    add(QStringLiteral("department"), CalendarKindStyle::forKind(CalendarEventKind::department, false, &pal), sources.departmentLabel());
    add(QStringLiteral("company"), CalendarKindStyle::forKind(CalendarEventKind::company, false, &pal), QStringLiteral("회사 일정 (휴일·행사)"));
    // Subscribed teams follow the three fixed calendars. Their key has to come from
    // subscriptionSourceKey, so that it is the one a subscribed team's events are filtered by.
    for (const CalendarDepartment& d : sources.subscriptions)
        add(subscriptionSourceKey(d.id), CalendarKindStyle::forKind(CalendarEventKind::department, true, &pal), teamCalendarLabel(d.name));
    auto* more = new AppButton(ButtonKind::text, QStringLiteral("다른 팀 캘린더 추가"));
    more->setObjectName(QStringLiteral("cal-sub-add"));
    more->setIcon(glyph::plus);
    // The width is looked at when the legend is rebuilt, so the height chosen here stays until the
    // next rebuild.
    more->setFixedHeight(isPhoneWidth(this) ? 48 : 40);
    connect(more, &QAbstractButton::clicked, this, [this, c] { openSubscriptionsDialog(*c, this); });
    column_->addWidget(more, 0, Qt::AlignLeft);
}

}  // namespace kesto

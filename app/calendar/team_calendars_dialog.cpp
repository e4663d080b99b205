/*
 * Shows a check list of other teams' calendars and sends the chosen ids as the user's
 * subscriptions. Two providers feed it: the subscriptions seed the selection, the departments give
 * the rows, and a change in either runs rebuild(), which makes the body anew. Ticking goes through
 * toggle(), which edits the selection and lets refreshChoices() bring the existing widgets in line
 * with it. Saving runs as a coroutine in the dialog's task scope; the saving flag locks the rows
 * and the confirm button until it ends. The selection outlives rebuilds, so a provider update
 * while the dialog is open does not undo the user's picks.
 */
#include "calendar/team_calendars_dialog.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "calendar/calendar_holders.h"
#include "calendar/calendar_pickers.h"
#include "core/api_error.h"
#include "core/bind.h"
#include "core/errors.h"
#include "core/log.h"
#include "ui/check_box_row.h"
#include "ui/progress_ring.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {
// Used both for the local refusal in toggle() and for the server's too_many_subscriptions answer.
// The 5 is written out here and in the hint in rebuild(), so both texts must change together with
// maxTeamCalendars.
const QString kLimitText = QStringLiteral("다른 팀 캘린더는 5개까지 볼 수 있어요");

// Comes back without a parent; the layout it is added to gives it one.
QWidget* loadingArea() {
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("cal-sub-loading"));
    auto* l = new QVBoxLayout(area);
    l->setContentsMargins(0, 16, 0, 16);
    l->addWidget(new ProgressRing(24), 0, Qt::AlignCenter);
    return area;
}
}  // namespace

TeamCalendarsDialog::TeamCalendarsDialog(Container& container, QWidget* parent)
    : DialogFrame(QStringLiteral("다른 팀 캘린더 추가"), parent), container_(container) {
    setObjectName(QStringLiteral("cal-sub-dialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* body = new QWidget;
    body->setFixedWidth(calendarDialogWidth(parent, 400));
    column_ = new QVBoxLayout(body);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    setBody(body);
    DialogActions::Options o;
    o.confirmLabel = QStringLiteral("저장");
    o.onConfirm = [this] { save(); };
    o.confirmKey = QStringLiteral("cal-sub-save");
    o.cancelKey = QStringLiteral("cal-sub-cancel");
    o.onCancel = [this] { reject(); };
    actions_ = new DialogActions(std::move(o));
    setActions(actions_);
    // Comes last because rebuild() fills column_ and, through refreshChoices(), uses actions_.
    bindViewAll(this, [this] { rebuild(); }, on(container, calendarSubscriptionsProvider), on(container, calendarDepartmentsProvider));
}

// Does nothing until the subscriptions have loaded, as there is no selection to edit yet. With
// four ids chosen a fifth is appended; with five, a sixth only sets the error, and
// refreshChoices() sets its row back to unchecked. Removing an id is possible at the limit too and
// clears the error.
void TeamCalendarsDialog::toggle(const QString& departmentId) {
    if (!selection_) return;
    auto it = std::find(selection_->begin(), selection_->end(), departmentId);
    if (it != selection_->end()) {
        selection_->erase(it);
        error_.reset();
    } else if (int(selection_->size()) < maxTeamCalendars) {
        selection_->push_back(departmentId);
        error_.reset();
    } else {
        error_ = kLimitText;
    }
    refreshChoices();
}

// A second call during a save returns at once. The flag is set before refreshChoices() so that the
// rows and the button are disabled while the request runs.
void TeamCalendarsDialog::save() {
    if (saving_ || !selection_) return;
    saving_ = true;
    error_.reset();
    refreshChoices();
    scope_.start(send(*selection_), QStringLiteral("팀 캘린더 구독 저장"));
}

// Takes the ids by value, so the coroutine keeps its own list across the suspension whatever
// happens to selection_.
QCoro::Task<void> TeamCalendarsDialog::send(std::vector<QString> ids) {
    LifeGuard alive = scope_.guard();
    auto& subscriptions = container_.read(calendarSubscriptionsProvider.notifier());
    std::optional<QString> failure;
    try {
        co_await subscriptions.save(std::move(ids));
    } catch (const CancelledError&) {
        // Cancellation is passed on, not shown as a failed save.
        throw;
    } catch (const ApiError& e) {
        failure = e.code() == QLatin1String("too_many_subscriptions") ? kLimitText : e.message();
    } catch (...) {
        logDebugLine(QStringLiteral("구독을 저장하지 못했습니다: "), describeException(std::current_exception()));
        failure = QStringLiteral("저장하지 못했어요. 다시 해 주세요.");
    }
    // The dialog may have been closed, and so deleted, during the wait: no member may be touched
    // before this check.
    if (!alive || !isVisible()) co_return;
    if (!failure) {
        accept();
        co_return;
    }
    // The selection is left as it was, so the user can press save again without picking anew.
    saving_ = false;
    error_ = failure;
    refreshChoices();
}

void TeamCalendarsDialog::refreshChoices() {
    for (const auto& [id, row] : rows_) {
        row->setChecked(selection_ && std::find(selection_->begin(), selection_->end(), id) != selection_->end());
        row->setEnabled(!saving_);
    }
    // isHidden() tells the text's own hidden flag, even while the dialog itself is not on screen
    // yet; isVisible() would be false then. A refit is needed only when the error line appears or
    // goes, not when one message replaces another.
    const bool wasShown = !errorText_->isHidden();
    errorText_->setText(error_.value_or(QString()));
    errorText_->setVisible(bool(error_));
    errorGap_->setVisible(bool(error_));
    actions_->confirmButton()->setEnabled(!saving_ && selection_ && listKnown_);
    if (wasShown != bool(error_)) QMetaObject::invokeMethod(this, &DialogFrame::refit, Qt::QueuedConnection);
}

void TeamCalendarsDialog::rebuild() {
    const AsyncValue<CalendarDepartments>& subs = container_.read(calendarSubscriptionsProvider);
    const AsyncValue<CalendarDepartments>& depts = container_.read(calendarDepartmentsProvider);
    // Only the first data seeds the selection. An empty subscription list still gives a present,
    // empty selection, which is different from "not loaded".
    if (!selection_ && subs.hasValue()) {
        selection_.emplace();
        for (const CalendarDepartment& d : *subs.value) selection_->push_back(d.id);
    }
    clearLayoutWidgets(column_);
    // The pointers refer to widgets just taken out of the column, so they must go with them.
    rows_.clear();
    listKnown_ = depts.value.has_value();
    const AppTheme& theme = themeOf(this);
    const auto errorRow = [&](const QString& key, const QString& text, std::function<void()> retry) {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 8, 0, 8);
        auto* line = new TextBlock(text, theme.font(TextRole::bodyMedium), &AppPalette::dangerText);
        line->setObjectName(key);
        h->addWidget(line, 1);
        auto* button = new AppButton(ButtonKind::text, QStringLiteral("다시 시도"));
        button->setObjectName(key + QStringLiteral("-retry"));
        connect(button, &QAbstractButton::clicked, this, std::move(retry));
        h->addWidget(button);
        return row;
    };
    // Copied by value into the retry callbacks, which run long after this function has returned.
    Container* c = &container_;
    column_->addWidget(new TextBlock(QStringLiteral("고른 팀의 일정을 볼 수 있어요 (최대 5개, 보기만)"), theme.font(TextRole::bodySmall),
                                     &AppPalette::textSecondary));
    column_->addSpacing(8);
    if (!selection_) {
        if (subs.hasError())
            column_->addWidget(errorRow(QStringLiteral("cal-sub-load-error"), QStringLiteral("구독 중인 팀을 불러오지 못했어요"),
                                        [c] { c->read(calendarSubscriptionsProvider.notifier()).reload(); }));
        else
            column_->addWidget(loadingArea());
    } else if (depts.value) {
        // Reached whenever a department list is held, before errors are looked at, so a list that
        // came with an error is still shown.
        if (depts.value->empty()) {
            auto* none = new TextBlock(QStringLiteral("더 볼 수 있는 팀 캘린더가 없어요"), theme.font(TextRole::bodySmall),
                                       &AppPalette::textSecondary);
            none->setObjectName(QStringLiteral("cal-sub-none"));
            column_->addSpacing(12);
            column_->addWidget(none);
            column_->addSpacing(12);
        } else {
            auto* list = new QWidget;
            auto* v = new QVBoxLayout(list);
            v->setContentsMargins(0, 0, 0, 0);
            v->setSpacing(0);
            for (const CalendarDepartment& d : *depts.value) {
                const QString id = d.id;
                // Starts unchecked; refreshChoices() at the end sets the real state. The id is
                // captured as a copy because d refers to the provider's data.
                auto* row = new CheckBoxRow(teamCalendarLabel(d.name), false, [this, id](bool) { toggle(id); },
                                            QStringLiteral("cal-sub-dept-") + d.id);
                rows_.emplace_back(id, row);
                v->addWidget(row);
            }
            QScrollArea* scroll = makeClearScrollArea(list);
            scroll->setObjectName(QStringLiteral("cal-sub-list"));
            // A short list takes its own height and a long one scrolls: a hint of 200 gives 200,
            // one of 500 gives 360.
            const int height = std::min(360, list->sizeHint().height());
            scroll->setFixedHeight(height);
            column_->addWidget(scroll);
        }
    } else if (depts.hasError()) {
        column_->addWidget(errorRow(QStringLiteral("cal-sub-depts-error"), QStringLiteral("팀 목록을 불러오지 못했어요"),
                                    [c] { c->invalidate(calendarDepartmentsProvider); }));
    } else {
        column_->addWidget(loadingArea());
    }
    errorGap_ = new QWidget;
    errorGap_->setFixedHeight(8);
    column_->addWidget(errorGap_);
    errorText_ = new TextBlock(QString(), theme.font(TextRole::bodyMedium), &AppPalette::dangerText);
    errorText_->setObjectName(QStringLiteral("cal-sub-error"));
    column_->addWidget(errorText_);
    // Starts hidden; an error_ still set from before the rebuild is shown again by
    // refreshChoices().
    errorText_->hide();
    refreshChoices();
    QMetaObject::invokeMethod(this, &DialogFrame::refit, Qt::QueuedConnection);
}

// open() returns at once. The dialog frees itself on closing through WA_DeleteOnClose, so it needs
// no owner even when context is null.
void openSubscriptionsDialog(Container& container, QWidget* context) {
    auto* dialog = new TeamCalendarsDialog(container, context ? context->window() : nullptr);
    dialog->open();
}

}  // namespace kesto

#pragma once

// A person's busy week: only when they are busy this week (Sunday to Saturday, Korean time),
// never what they do. The load starts when the dialog is made, before it is first shown; a
// retry starts a newer load and only the newest one's answer shows.

#include <QString>
#include <exception>
#include <optional>
#include <variant>
#include <vector>

#include "calendar/calendar_records.h"
#include "core/async.h"
#include "core/state_container.h"
#include "ui/dialogs.h"

class QVBoxLayout;

namespace kesto {

// "10월 24일(토)  09:00 ~ 18:00", "10월 24일(토)  하루 종일", or over several days
// "10월 24일(토) 22:00 ~ 10월 25일(일) 01:00".
QString busyIntervalLabel(const BusyInterval& interval);

// The rows of busy times, painted in one widget: a bordered box per interval with its label and
// the "일정 있음" chip.
class BusyIntervalList : public QWidget {
    Q_OBJECT
public:
    explicit BusyIntervalList(std::vector<BusyInterval> sorted, QWidget* parent = nullptr);
    const std::vector<BusyInterval>& intervals() const { return intervals_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<BusyInterval> intervals_;
};

class BusyWeekDialog : public DialogFrame {
    Q_OBJECT
public:
    BusyWeekDialog(Container& container, QString userId, QString name, QWidget* parent = nullptr);
    const QString& userId() const { return userId_; }
    static QString titleFor(const QString& name) { return name + QStringLiteral("님의 이번 주 일정"); }
    // Starts a load of this week; a load still under way is dropped.
    void load();
    // None while the newest load runs.
    using Result = std::variant<std::vector<BusyInterval>, std::exception_ptr>;
    const std::optional<Result>& result() const { return result_; }

private:
    QCoro::Task<void> fetch(int generation, QDateTime from, QDateTime to);
    void rebuild();

    Container& container_;
    QString userId_;
    std::optional<Result> result_;
    int generation_ = 0;
    QWidget* body_;
    QVBoxLayout* column_;
    TaskScope scope_;
};

// Opens the dialog over the context's window.
void showBusyWeekDialog(Container& container, QWidget* context, const QString& userId, const QString& name);

}  // namespace kesto

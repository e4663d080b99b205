#pragma once

// What the user sees while an approval waits in its undo window: the done card inside the undo
// snack ("appr-done-card": what was approved, where it goes next, the steps, undo with its
// countdown ring, close, the timer strip) and the just-approved list row, painted by the list.

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "approvals/approval_records.h"
#include "approvals/pending_approvals.h"

class QPainter;

namespace kesto {

class AppTheme;
class TabularLine;

// What the undo snack hands the card: the window's remaining fraction (1 at the start), whether
// it waits for the snack to close, and undo and close (none once the snack has finished).
struct DoneCardControls {
    std::shared_ptr<ApprovalProgress> remaining;
    bool keepUntilClosed = false;
    std::function<void()> undo;
    std::function<void()> close;
};

// 28 × 28: the ring (track in the border colour, arc in accent, stroke 3) around the seconds
// left or, while kept, a pause sign.
class CountdownRing : public QWidget {
    Q_OBJECT
public:
    explicit CountdownRing(QWidget* parent = nullptr);
    // `seconds` none: the pause sign.
    void show(double fraction, std::optional<int> seconds);
    double fraction() const { return fraction_; }
    std::optional<int> seconds() const { return seconds_; }
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_ = 1;
    std::optional<int> seconds_;
    TabularLine* text_;
    QWidget* pause_;
};

// The 4 px strip: the page background with the success fill from the left over `fraction`.
class DoneTimerStrip : public QWidget {
    Q_OBJECT
public:
    explicit DoneTimerStrip(QWidget* parent = nullptr);
    void setFraction(double fraction);
    double fraction() const { return fraction_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_ = 1;
};

class ApprovalDoneCard : public QWidget {
    Q_OBJECT
public:
    ApprovalDoneCard(const QString& title, std::optional<std::int64_t> total, std::vector<ApprovalStep> line,
                     const QString& drafterEmployeeNo, bool inPane, DoneCardControls controls, QWidget* parent = nullptr);
    QString spokenText() const { return spoken_; }
    CountdownRing* ring() const { return ring_; }
    DoneTimerStrip* strip() const { return strip_; }
    QAbstractButton* undoButton() const { return undo_; }
    QAbstractButton* closeButton() const { return close_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    DoneCardControls controls_;
    QString spoken_;
    CountdownRing* ring_;
    DoneTimerStrip* strip_ = nullptr;
    QAbstractButton* undo_;
    QAbstractButton* close_;
};

// The outline of a rounded box (the box shrunk by 0.5) stroked 1 px as 6 px dashes every 10 px
// along each closed contour.
void paintDashedBorder(QPainter& p, const QRectF& box, double radius, const QColor& color);

// The just-approved row: success soft with a dashed success outline, the title and "방금 승인"
// chip, the drafter and the amount. Its height for the theme.
void paintJustApprovedRow(QPainter& p, const QRectF& box, const ApprovalSummary& summary, const AppTheme& theme);
int justApprovedRowHeight(const AppTheme& theme);

}  // namespace kesto

#pragma once

// The amount card of a document ("금액 구성": the total, the share bar and one row per share) and
// the waiting card ("기다린 시간": a cell per waited day and who waits for whom).

#include <QDateTime>
#include <QWidget>
#include <optional>
#include <vector>

#include "approvals/approval_view_rules.h"

class QPainter;

namespace kesto {

// Hatch lines or dots over a fill, in one colour at low opacity.
class PatternPainter {
public:
    PatternPainter(Fill fill, QColor colour, double spacing) : fill_(fill), colour_(std::move(colour)), spacing_(spacing) {}
    void paint(QPainter& p, const QSizeF& size) const;

private:
    Fill fill_;
    QColor colour_;
    double spacing_;
};

// A box in the fill's colour, with the pattern for `hatch` and `dots` ("patternKey" on the pattern).
class FillSwatch : public QWidget {
    Q_OBJECT
public:
    FillSwatch(Fill fill, double spacing, double radius, const QString& patternKey = {}, QWidget* parent = nullptr);
    Fill fill() const { return fill_; }
    // Sets the text drawn on the fill (left, 8 px aside); empty: none.
    void setText(const QString& text);
    QString text() const { return text_; }
    // The fill, its pattern and its text in r, for the swatch and the share bar alike.
    static void paintFill(QPainter& p, const QRectF& r, Fill fill, double spacing, const QString& text, const QWidget* on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Fill fill_;
    double spacing_;
    double radius_;
    QString text_;
};

// The share bar: one segment per share above 0 with 2 px gaps; one spoken label for all.
class AmountShareBar : public QWidget {
    Q_OBJECT
public:
    explicit AmountShareBar(std::vector<AmountShare> shares, QWidget* parent = nullptr);
    // The segments' left edges and widths in the bar's width, by share position.
    static std::vector<std::pair<int, QRectF>> segments(const std::vector<AmountShare>& shares, double width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<AmountShare> shares_;
    std::vector<std::pair<int, QWidget*>> patterns_;
};

class AmountShareRow : public QWidget {
    Q_OBJECT
public:
    AmountShareRow(int position, const AmountShare& share, QWidget* parent = nullptr);
};

// "appr-items" is given by the document view.
class AmountBreakdownCard : public QWidget {
    Q_OBJECT
public:
    AmountBreakdownCard(const std::vector<ApprovalAmountItem>& items, std::int64_t total, QWidget* parent = nullptr);
};

class WaitingDayCell : public QWidget {
    Q_OBJECT
public:
    WaitingDayCell(int index, const QDate& day, bool isToday, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    bool today_;
};

// "appr-wait" is given by the document view.
class WaitingDaysCard : public QWidget {
    Q_OBJECT
public:
    WaitingDaysCard(const QDateTime& since, const QDateTime& now, const QString& drafter, const std::optional<QString>& next,
                    QWidget* parent = nullptr);
};

}  // namespace kesto

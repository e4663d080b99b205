#pragma once

// The approval line of a document: the "결재선" card with its summary, the step track (nodes
// joined by coloured connectors, names and labels), the approvers' comments and the progress of
// approved steps; the card header and the tabular single line the approval cards share.

#include <QWidget>
#include <optional>
#include <vector>

#include "approvals/approval_view_rules.h"
#include "ui/palette.h"
#include "ui/tabular_line.h"
#include "ui/theme.h"

namespace kesto {

class TextBlock;

// The title of a card (13 bold) and a trailing text at the end (12, tabular figures).
class CardHeader : public QWidget {
    Q_OBJECT
public:
    CardHeader(const QString& title, const QString& trailing, QWidget* parent = nullptr);
    QString trailing() const;

private:
    TabularLine* trailing_;
};

// Paints the connectors between the nodes of a track: solid, or dashed for `wait`.
class StepTrackPainter {
public:
    explicit StepTrackPainter(std::vector<TrackKind> kinds) : kinds_(std::move(kinds)) {}
    const std::vector<TrackKind>& kinds() const { return kinds_; }
    // The row's canvas: width w, node centres 16 from its top.
    void paint(QPainter& p, double width, const AppPalette& palette) const;

private:
    std::vector<TrackKind> kinds_;
};

// One column per entry, equally wide, with the connectors drawn behind them; keys keyPrefix +
// "-track" and keyPrefix + "-" + i, the nodes "appr-node-" + i under the "appr-step" prefix.
class ApprovalStepTrack : public QWidget {
    Q_OBJECT
public:
    ApprovalStepTrack(std::vector<StepTrackEntry> entries, const QString& keyPrefix, bool compact, QWidget* parent = nullptr);
    const std::vector<StepTrackEntry>& entries() const { return entries_; }
    const StepTrackPainter& connectors() const { return painter_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<StepTrackEntry> entries_;
    StepTrackPainter painter_;
};

// "2/4 단계 완료" in textSize, the counts bold.
class StepProgressCounter : public QWidget {
    Q_OBJECT
public:
    StepProgressCounter(int done, int total, double textSize, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString count_;
    double textSize_;
};

// An 8 px bar filled to done / total in the success colour, then the counter.
class StepProgressBar : public QWidget {
    Q_OBJECT
public:
    StepProgressBar(int done, int total, std::optional<QString> barKey, double textSize, QWidget* parent = nullptr);
    double fraction() const { return fraction_; }

private:
    double fraction_;
};

// The "결재선" card ("appr-line" is given by the document view).
class ApprovalLineCard : public QWidget {
    Q_OBJECT
public:
    ApprovalLineCard(const std::vector<ApprovalStep>& line, const QString& drafterEmployeeNo, bool actionable,
                     const QString& myTurnLabel, const QDateTime& now, bool compact, QWidget* parent = nullptr);
};

// A step of the sample composer's line: title over subtitle in a small box.
class LinePreviewNode : public QWidget {
    Q_OBJECT
public:
    LinePreviewNode(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A column inside a DetailCard of the approval cards (16 px inside the box).
QWidget* approvalCard(QWidget* content, QWidget* parent = nullptr);

}  // namespace kesto

#pragma once

// A row of segments in one rounded track ("segmented-switch"): each segment has a key, a label
// and a value; the selected one is raised on the track; a press calls back with its value.

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace kesto {

class SegmentedSwitch : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        QString key;
        QString label;
        QString value;
    };
    SegmentedSwitch(std::vector<Segment> segments, QString selected, std::function<void(const QString& value)> onChange,
                    QWidget* parent = nullptr);
    void setSelected(const QString& value);
    const QString& selected() const { return selected_; }
    // The segment button of the key; null when there is none.
    QAbstractButton* segment(const QString& key) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Segment> segments_;
    std::vector<QAbstractButton*> buttons_;
    QString selected_;
    std::function<void(const QString&)> onChange_;
};

}  // namespace kesto

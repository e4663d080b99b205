#pragma once

// The alert centre: the non-zero rail counts with links to their sections. The popover form
// adds the do-not-disturb row.

#include <QWidget>
#include <functional>

namespace kesto {

class Container;
class TextBlock;
struct RailCounts;

class AlertCentre : public QWidget {
    Q_OBJECT
public:
    AlertCentre(Container& container, std::function<void(const QString& path)> onOpen, bool popover,
                QWidget* parent = nullptr);
    bool isPopover() const { return popover_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    void rebuild(const RailCounts& counts);
    std::function<void(const QString&)> onOpen_;
    bool popover_;
    QWidget* rows_;
};

// The alert centre in a vertical scroll view, for the rail's popover; a row closes the popover
// with its path.
QWidget* makeAlertCentrePopoverContent(Container& container);

}  // namespace kesto

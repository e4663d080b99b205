#pragma once

// The phone menu: a panel slid in from the left over the window with the profile block, the
// entries of the user's rail arrangement ("메뉴", "바로가기"), a "더보기" group and sign-out. Its
// header's toggle swaps the entries for an order editor whose moves go straight into the synced
// rail arrangement.

#include <QCoroTask>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/state_container.h"
#include "frame_model/badge_counts.h"
#include "frame_model/frame_holders.h"
#include "frame_model/rail_menu_layout.h"

namespace kesto {

class PopoverRoute;
class PhoneMenuProfile;

// The ids the panel closes with.
const std::vector<QString>& phoneMenuEntryIds();

// The panel's width (half the window, 240 to 360), its columns (4 from 320) and tile width.
struct PhoneMenuMetrics {
    double width = 0;
    int columns = 3;
    double tileWidth = 0;
    bool operator==(const PhoneMenuMetrics&) const = default;
};
PhoneMenuMetrics phoneMenuMetrics(double windowWidth);

// The count behind an entry's dot.
std::int64_t phoneMenuBadge(RailMenuItem item, const RailCounts& counts);

// The arrangement after one step the phone menu can see (settings is not shown there, so a
// step over it is repeated), or the arrangement unchanged.
RailMenuLayout phoneMenuMove(const RailMenuLayout& arrangement, RailMenuItem item, bool up);

// Stores the groups of `next` in the "rail" section, keeping the stored hidden set.
void writePhoneMenuOrder(Container& container, const RailMenuLayout& next);

// True while the panel shows the order editor; gone with the panel, so each opening starts with
// the entries.
extern const NotifierProvider<FlagNotifier> phoneMenuOrderEditingProvider;

// The order editor ("phone-menu-order") for an arrangement.
class PhoneMenuOrderEditor : public QWidget {
    Q_OBJECT
public:
    PhoneMenuOrderEditor(Container& container, const RailMenuLayout& arrangement, QWidget* parent = nullptr);
};

// The panel ("phone-menu-panel") inside its full-window page; closes with an entry's id.
class PhoneMenu : public QWidget {
    Q_OBJECT
public:
    PhoneMenu(Container& container, PopoverRoute& route, QWidget* parent = nullptr);
    QWidget* panel() const { return panel_; }
    QWidget* body() const { return body_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildBody();
    void place();
    void choose(const QString& id);

    Container& container_;
    QPointer<PopoverRoute> route_;
    QWidget* panel_;
    QWidget* header_;
    QWidget* toggle_;
    QWidget* body_ = nullptr;
    QScrollArea* scroll_;
    bool closeScheduled_ = false;
    PhoneMenuMetrics built_;  // what the tiles were laid out for
};

// Opens the panel and carries out the chosen entry (when `context` is still there).
QCoro::Task<void> showPhoneMenu(QWidget* context, Container& container);
// What a chosen id does.
QCoro::Task<void> runPhoneMenuChoice(QWidget* context, Container& container, QString id);

}  // namespace kesto

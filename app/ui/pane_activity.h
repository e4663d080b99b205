#pragma once

// The activity of a workspace pane, inherited by everything inside it: a view asks the nearest
// enclosing pane whether it is the active one. Outside any pane a view counts as active.

class QWidget;

namespace kesto {

struct PaneActivity {
    bool active = true;
    bool second = false;
    bool operator==(const PaneActivity&) const = default;
};

class PaneActivityScope {
public:
    // Marks `pane` (and so every widget inside it) with its activity.
    static void set(QWidget* pane, PaneActivity activity);
    // The activity of the nearest marked widget at or above `widget`; active when there is none.
    static PaneActivity of(const QWidget* widget);
};

}  // namespace kesto

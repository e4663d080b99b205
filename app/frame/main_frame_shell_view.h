#pragma once

#include <QWidget>
#include <vector>

namespace kesto {

class NavigationShell;

// The main frame around the router's shell: a navigation rail with one entry per branch (in
// branch order) beside the current branch's pages. The rail stands in for the frame's own.
class MainFrameShellView : public QWidget {
    Q_OBJECT
public:
    explicit MainFrameShellView(NavigationShell& shell, QWidget* parent = nullptr);
    NavigationShell& shell() const { return shell_; }
    QWidget* rail() const { return rail_; }

signals:
    void signOutRequested();

private:
    NavigationShell& shell_;
    QWidget* rail_;
};

}  // namespace kesto

#pragma once

// The guard the route table puts around chat's pages: it turns a back request into the app's own
// back step. The back button and the phone or desktop switch are the kit's (ui/page_forms.h).

#include <QPointer>
#include <QWidget>

namespace kesto {

// Takes the back request (the back key) for its child. With intercept the route is never popped
// by it and the app's back step runs instead; without, the route pops, and when nothing could pop
// the back step runs.
class RoomBackGuard : public QWidget {
    Q_OBJECT
public:
    RoomBackGuard(bool intercept, QWidget* child, QWidget* parent = nullptr);
    void setIntercept(bool intercept) { intercept_ = intercept; }
    bool intercept() const { return intercept_; }
    QWidget* child() const { return child_; }
    // A back request reached the guard: answers whether the route popped.
    bool backRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool intercept_;
    QPointer<QWidget> child_;
};

}  // namespace kesto

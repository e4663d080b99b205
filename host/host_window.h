#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "engine/view_controller.h"

namespace kesto::host {

// The top-level window: DPI-scaled placement, title-bar theme, the engine view filling it.
class HostWindow : public QWidget {
    Q_OBJECT
public:
    HostWindow();
    ~HostWindow() override;

    bool create(const QString& title, QPoint origin, QSize size);
    bool showWindow();  // answers whether it was visible before
    void setQuitOnClose(bool on) { quitOnClose_ = on; }
    void attachChild(QWidget* child);
    void applyTitleBarTheme();
    // What the last theme application chose (none: left as it was).
    std::optional<bool> appliedDark() const { return appliedDark_; }

    static int liveWindows();

protected:
    virtual bool afterCreate() { return true; }
    virtual void beforeDestroy() {}
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    QPointer<QWidget> child_;

private:
    bool quitOnClose_ = false;
    std::optional<bool> appliedDark_;
};

// The main window: the engine's view controller inside, the eight plug-ins registered,
// shown at the engine's first frame unless started minimised.
class AppWindow : public HostWindow {
    Q_OBJECT
public:
    AppWindow(engine::Project project, QString baseFolder);
    void setMinimized(bool on) { minimized_ = on; }
    engine::ViewController* controller() const { return controller_.get(); }

protected:
    bool afterCreate() override;
    void beforeDestroy() override;
    bool event(QEvent* e) override;

private:
    void registerNativePlugins(engine::Engine& engine);

    engine::Project project_;
    QString baseFolder_;
    bool minimized_ = false;
    std::unique_ptr<engine::ViewController> controller_;
};

}  // namespace kesto::host

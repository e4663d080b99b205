#include "host_window.h"

#include <cmath>

#include <QApplication>
#include <QCloseEvent>
#include <QDynamicPropertyChangeEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <cstdio>

#include "engine/host_names.h"
#include "engine/startup_trace.h"
#include "file_drop/file_drop_plugin.h"
#include "file_selector/file_selector_plugin.h"
#include "host_rules.h"
#include "screen_retriever/screen_retriever_plugin.h"
#include "secure_storage/secure_storage_plugin.h"
#include "share/share_plugin.h"
#include "window_manager/title_bar.h"
#include "tray_icon/tray_icon_plugin.h"
#include "url_launcher/url_launcher_plugin.h"
#include "window_manager/window_manager_plugin.h"

namespace kesto::host {

namespace {
int g_live = 0;
}

HostWindow::HostWindow() {
    ++g_live;
    setObjectName(QString::fromLatin1(kHostWindowClassName));
}

HostWindow::~HostWindow() { --g_live; }

int HostWindow::liveWindows() { return g_live; }

bool HostWindow::create(const QString& title, QPoint origin, QSize size) {
    QScreen* screen = QGuiApplication::screenAt(origin);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return false;
    // Physical pixels as the DPI rule gives them, then back into Qt's device-independent units.
    const PixelRect r = scaleToDpi(origin.x(), origin.y(), size.width(), size.height(), screen->logicalDotsPerInch());
    const double dpr = screen->devicePixelRatio();
    setWindowTitle(title);
    const QRect area = screen->availableGeometry();
    // Where Qt scales the display itself its units are already logical pixels (it reports
    // 96 DPI then), so the client area keeps the rule's size in them: 1280 by 720 are
    // 1920 by 1080 device pixels at 150 %.
    const PixelRect placed = placeInArea({int(r.x / dpr), int(r.y / dpr), r.width, r.height},
                                         {area.x(), area.y(), area.width(), area.height()});
    // The client area's size, and the frame's outer corner at the origin as on Windows (move()
    // places the frame; the window manager adds its decorations inside that corner).
    resize(placed.width, placed.height);
    move(placed.x, placed.y);
    winId();  // the native window exists from here, hidden
    // The creation rectangle in device pixels; the application reshapes the window right after.
    if (qEnvironmentVariableIsSet("KESTO_HOST_TRACE"))
        std::printf("host: created %dx%d\n", int(std::lround(width() * dpr)), int(std::lround(height() * dpr))), std::fflush(stdout);
    applyTitleBarTheme();
    return afterCreate();
}

bool HostWindow::showWindow() {
    engine::startupMark("shown");
    const bool was = isVisible();
    showNormal();
    if (qEnvironmentVariableIsSet("KESTO_HOST_TRACE")) std::printf("host: window 0x%llx\n", (unsigned long long)winId()), std::fflush(stdout);
    return was;
}

void HostWindow::attachChild(QWidget* child) {
    child_ = child;
    child->setParent(this);
    child->setGeometry(rect());
    child->show();
    child->setFocus();
}

void HostWindow::applyTitleBarTheme() {
    const QVariant p = property(kTitleBarProperty);
    std::optional<long> prop;
    if (p.isValid()) prop = p.toLongLong();
    // The desktop's own light-or-dark choice, as its palette shows it.
    const unsigned long light = QGuiApplication::palette().color(QPalette::Window).lightness() >= 128 ? 1 : 0;
    appliedDark_ = titleBarDark(prop, light);
    if (appliedDark_) plugins::setTitleBarDark(this, *appliedDark_);
}

bool HostWindow::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::Resize:
        if (child_) child_->setGeometry(rect());
        break;
    case QEvent::WindowActivate:
        if (child_) child_->setFocus();
        break;
    case QEvent::DynamicPropertyChange:
        if (static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName() == kTitleBarProperty) applyTitleBarTheme();
        break;
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
        applyTitleBarTheme();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void HostWindow::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
    if (!e->isAccepted()) return;
    setProperty(kTitleBarProperty, QVariant());
    beforeDestroy();
    if (quitOnClose_) QCoreApplication::quit();
}

AppWindow::AppWindow(engine::Project project, QString baseFolder)
    : project_(std::move(project)), baseFolder_(std::move(baseFolder)) {}

bool AppWindow::afterCreate() {
    if (!HostWindow::afterCreate()) return false;
    controller_.reset();
    controller_ = std::make_unique<engine::ViewController>(width(), height(), project_, baseFolder_);
    if (!controller_->engine() || !controller_->view()) return false;
    registerNativePlugins(*controller_->engine());
    engine::startupMark("plugins");
    attachChild(controller_->view());
    const bool minimized = minimized_;
    QPointer<AppWindow> self = this;
    controller_->engine()->setNextFrameCallback([self, minimized] {
        if (self && !minimized) self->showWindow();
    });
    controller_->forceRedraw();
    return true;
}

void AppWindow::beforeDestroy() { controller_.reset(); }

bool AppWindow::event(QEvent* e) {
    if (controller_) {
        if (auto handled = controller_->handleTopLevelWindowMessage(this, e)) return *handled;
        if (e->type() == QEvent::ApplicationFontChange) controller_->engine()->reloadSystemFonts();
    }
    return HostWindow::event(e);
}

void AppWindow::registerNativePlugins(engine::Engine& engine) {
    using namespace kesto::plugins;
    registerFileDropPlugin(engine.registrarForPlugin(QString::fromLatin1(FileDropPlugin::kName)));
    registerFileSelectorPlugin(engine.registrarForPlugin(QString::fromLatin1(FileSelectorPlugin::kName)));
    registerSecureStoragePlugin(engine.registrarForPlugin(QString::fromLatin1(SecureStoragePlugin::kName)));
    registerScreenRetrieverPlugin(engine.registrarForPlugin(QString::fromLatin1(ScreenRetrieverPlugin::kName)));
    registerSharePlugin(engine.registrarForPlugin(QString::fromLatin1(SharePlugin::kName)));
    registerTrayIconPlugin(engine.registrarForPlugin(QString::fromLatin1(TrayIconPlugin::kName)));
    registerUrlLauncherPlugin(engine.registrarForPlugin(QString::fromLatin1(UrlLauncherPlugin::kName)));
    registerWindowManagerPlugin(engine.registrarForPlugin(QString::fromLatin1(WindowManagerPlugin::kName)));
    if (auto* wm = engine.plugin<WindowManagerPlugin>(QString::fromLatin1(WindowManagerPlugin::kName))) wm->setWindow(this);
}

}  // namespace kesto::host

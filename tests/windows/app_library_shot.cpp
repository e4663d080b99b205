// Under Wine: the engine loads data\app.so from the program's folder into its view, with the
// eight plug-ins registered, and the view is saved as a PNG once the application has shown its
// first screen. Exit code 0 only when the library loaded, set its root and the picture was written.
//   kesto-windows-app-shot <out.png> [seconds] [application arguments...]

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "engine/view_controller.h"
#include "file_drop/file_drop_plugin.h"
#include "file_selector/file_selector_plugin.h"
#include "screen_retriever/screen_retriever_plugin.h"
#include "secure_storage/secure_storage_plugin.h"
#include "share/share_plugin.h"
#include "tray_icon/tray_icon_plugin.h"
#include "url_launcher/url_launcher_plugin.h"
#include "window_manager/window_manager_plugin.h"

using namespace kesto;

// Exit code 2 means missing arguments, 1 any failure after that.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: kesto-windows-app-shot <out.png> [seconds] [arguments...]\n");
        return 2;
    }
    const QString out = args.value(0);
    // Eight seconds by default; text that isn't a number becomes 0. The seconds must be given for
    // anything to reach the application: "out.png 5 --x" waits 5 seconds and passes on "--x".
    const int seconds = args.size() > 1 ? args.value(1).toInt() : 8;
    // Declared after the QApplication and so destroyed before it, as widgets require. With fewer
    // than three arguments mid(2) is an empty list.
    engine::ViewController controller(1280, 720, engine::Project::fromDataFolder(args.mid(2)),
                                      QCoreApplication::applicationDirPath());
    engine::Engine* engine = controller.engine();
    if (!engine || !controller.view()) {
        std::fprintf(stderr, "app-shot: the engine did not start\n");
        return 1;
    }
    using namespace kesto::plugins;
    // All plug-ins are registered before the view is shown and the event loop runs. Each registrar
    // is requested under the plug-in's own kName.
    registerFileDropPlugin(engine->registrarForPlugin(QString::fromLatin1(FileDropPlugin::kName)));
    registerFileSelectorPlugin(engine->registrarForPlugin(QString::fromLatin1(FileSelectorPlugin::kName)));
    registerSecureStoragePlugin(engine->registrarForPlugin(QString::fromLatin1(SecureStoragePlugin::kName)));
    registerScreenRetrieverPlugin(engine->registrarForPlugin(QString::fromLatin1(ScreenRetrieverPlugin::kName)));
    registerSharePlugin(engine->registrarForPlugin(QString::fromLatin1(SharePlugin::kName)));
    registerTrayIconPlugin(engine->registrarForPlugin(QString::fromLatin1(TrayIconPlugin::kName)));
    registerUrlLauncherPlugin(engine->registrarForPlugin(QString::fromLatin1(UrlLauncherPlugin::kName)));
    registerWindowManagerPlugin(engine->registrarForPlugin(QString::fromLatin1(WindowManagerPlugin::kName)));
    std::printf("app-shot: plugins %s\n", qPrintable(engine->registeredPlugins().join(QLatin1Char(' '))));

    QWidget* view = controller.view();
    view->setWindowTitle(QStringLiteral("KESTO v2"));
    view->resize(1280, 720);
    view->show();
    // Starts as failure and turns 0 only inside the timer. The lambda captures locals by
    // reference, which holds because it runs within app.exec() below.
    int rc = 1;
    // A fixed delay, not a wait for the first frame: a slow start needs a larger number of
    // seconds.
    QTimer::singleShot(seconds * 1000, [&] {
        const bool framed = engine->firstFrameDrawn();
        std::printf("app-shot: first frame %s, root %s\n", framed ? "drawn" : "missing",
                    engine->rootWidget() ? qPrintable(engine->rootWidget()->metaObject()->className()) : "none");
        // Saved even when the first frame is missing, so a failed run can still leave a picture to
        // look at.
        const bool saved = view->grab().save(out);
        if (framed && engine->rootWidget() && saved) rc = 0;
        std::printf("app-shot: %s %s\n", saved ? "saved" : "not saved", qPrintable(out));
        std::fflush(stdout);
        QCoreApplication::exit(rc);
    });
    app.exec();
    // Returns rc and not the loop's own result, so a loop that ends before the shot, for instance
    // because the window was closed, still counts as failure.
    return rc;
}

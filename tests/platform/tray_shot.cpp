// The tray icon as the desktop shows it, for a look under a real tray: `--count N` sets the unread
// count, `--menu` pops the menu up, `--shot PATH` saves the screen once the icon is set.

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "core/async.h"
#include "platform/fake_window_manager.h"
#include "platform/tray_controller.h"
#include "support/coro_test.h"

using namespace kesto;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto arg = [&](const char* name) {
        const qsizetype i = args.indexOf(QString::fromLatin1(name));
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
    };
    const std::int64_t count = arg("--count").toLongLong();
    const QString shot = arg("--shot");
    const QString assets = arg("--assets");
    plugins::TrayIconPlugin tray;
    test::FakeWindowManager wm;
    auto window = std::make_shared<MainWindowController>(wm, [] { return std::vector<WindowRect>{}; }, MainWindowCallbacks{});
    auto controller = std::make_shared<TrayController>(tray, window, [] { QCoreApplication::exit(0); },
                                                       [assets](const QString& a) { return assets + QLatin1Char('/') + a; });
    test::await(controller->initialize());
    test::await(controller->setUnreadCount(count));
    std::printf("ready %d\n", controller->ready() ? 1 : 0);
    if (args.contains(QStringLiteral("--menu"))) {
        QCursor::setPos(1700, 40);
        tray.popUpContextMenu();
    }
    if (!shot.isEmpty())
        QTimer::singleShot(1500, [shot] {
            QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
            QCoreApplication::exit(0);
        });
    return app.exec();
}

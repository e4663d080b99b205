#pragma once

// Helpers of the screenshot tools: a plain wait, and one shot of a window to a file.
// With KESTO_SHOT_COMMAND set (for example "import -window root") that command takes the shot;
// under xcb the whole screen is grabbed, offscreen the window itself.

#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace kesto::test {

inline void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

inline void shoot(QWidget& window, const QString& file) {
    const QString command = qEnvironmentVariable("KESTO_SHOT_COMMAND");
    if (!command.isEmpty()) {
        QStringList args = QProcess::splitCommand(command);
        const QString program = args.takeFirst();
        QProcess::execute(program, args << file);
        return;
    }
    QPixmap shot = QGuiApplication::platformName() == QLatin1String("xcb") ? window.screen()->grabWindow(0) : window.grab();
    shot.save(file);
}

}  // namespace kesto::test

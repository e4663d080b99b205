#pragma once

// Helpers of the screenshot tools: a plain wait, one shot of a window to a file, and a plain
// coloured box to stand a view on.
// With KESTO_SHOT_COMMAND set (for example "import -window root") that command takes the shot;
// under xcb the whole screen is grabbed, offscreen the window itself.

#include <QEventLoop>
#include <QPainter>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "ui/palette.h"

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

// A box in one colour of the palette, its corners rounded by the radius.
class ShotSurface : public QWidget {
public:
    explicit ShotSurface(QColor AppPalette::*color, double radius = 0, QWidget* parent = nullptr)
        : QWidget(parent), color_(color), radius_(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppPalette::of(this).*color_);
        p.drawRoundedRect(QRectF(rect()), radius_, radius_);
    }

private:
    QColor AppPalette::*color_;
    double radius_;
};

}  // namespace kesto::test

// A popup menu and a dialog over a window, with the corners the screen allows (square and
// opaque without a compositor).
//   kesto-popup-shot --theme light|dark --size 1280x720 --shot out.png   (the menu alone in out-menu.png)
// Run under xvfb-run, once with openbox and once with no window manager at all.
#include <QApplication>
#include <QCommandLineParser>
#include <QMenu>
#include <QVBoxLayout>

#include "desktop/desktop_settings.h"
#include "support/screenshot.h"
#include "ui/dialogs.h"
#include "ui/paint_utils.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/ui_kit.h"

using namespace kesto;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addOptions({{"theme", "light or dark", "theme", "light"}, {"size", "WxH", "size", "1280x720"}, {"shot", "file", "shot", "popup.png"}});
    cli.process(app);
    if (const std::optional<bool> compositor = x11CompositorRunning()) setWindowsSeeThrough(*compositor);
    installUiKit();
    ThemeController::instance().setBrightness(cli.value("theme") == QLatin1String("dark") ? Brightness::dark : Brightness::light, false);
    const QStringList wh = cli.value("size").split(QLatin1Char('x'));
    QWidget window;
    window.setWindowTitle(QStringLiteral("KESTO v2"));
    window.resize(wh.value(0).toInt(), wh.value(1).toInt());
    window.move(0, 0);
    window.show();
    test::wait(300);
    QMenu menu(&window);
    for (const char* text : {"답장", "복사", "공지로 등록", "삭제"}) menu.addAction(QString::fromUtf8(text));
    menu.popup(window.mapToGlobal(QPoint(60, 60)));
    test::wait(500);
    // The menu alone first: the dialog's window takes the activation and closes it.
    QString menuShot = cli.value("shot");
    menuShot.insert(menuShot.endsWith(QLatin1String(".png")) ? menuShot.size() - 4 : menuShot.size(), QStringLiteral("-menu"));
    test::shoot(window, menuShot);
    DialogFrame dialog(QStringLiteral("대화방 나가기"), &window);
    dialog.setBody(new TextBlock(QStringLiteral("이 대화방에서 나가면 대화 내용이 목록에서 사라집니다."),
                                 themeOf(&window).font(TextRole::bodyMedium), &AppPalette::textSecondary));
    dialog.resize(360, 180);
    dialog.show();
    test::wait(600);
    test::shoot(window, cli.value("shot"));
    return 0;
}

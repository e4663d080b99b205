// Screenshots of the own profile's pieces against an in-process dev server, signed in as 김민준:
// the card "내 정보" (also with an error line), the signed-in devices card loading, failed and
// listed, the settings tile, and the home page with its status block.
//   kesto-my-cards-shot --page profile|profile-error|devices-loading|devices-failed|devices|tile|home
//                       --theme light|dark --size 1280x720 --shot out.png
// Run under a real X server with a window manager (xvfb-run, openbox) for whole-screen shots.
#include <QApplication>
#include <QCommandLineParser>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "composition/app_router.h"
#include "core/router.h"
#include "dev_server.h"
#include "settings/login_devices_card.h"
#include "settings/my_info_card.h"
#include "settings_model/appearance_settings.h"
#include "support/screenshot.h"
#include "support/signed_in_root.h"
#include "ui/buttons.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/ui_kit.h"

using namespace kesto;
using namespace std::chrono_literals;

namespace {

// The page behind the cards, in the settings' background.
class Page : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppPalette::of(this).background); }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser cli;
    test::addShotOptions(cli, QStringLiteral("profile, profile-error, devices-loading, devices-failed, devices, tile or home"),
                         QStringLiteral("profile"), QStringLiteral("my-cards.png"));
    cli.process(app);
    installUiKit();
    QTemporaryDir dir;
    qputenv("APPDATA", dir.path().toUtf8());

    dev::DevServer server;
    if (!server.start({})) return 1;
    const QString page = cli.value(QStringLiteral("page"));
    // 김민준 is signed in on a browser and a phone too.
    server.auth().startSession(dev::DeviceSession{QStringLiteral("u001"), QStringLiteral("web-1"), QStringLiteral("web"),
                                                  QStringLiteral("Chrome"), QStringLiteral("web")});
    server.auth().setLastSeen(QStringLiteral("u001"), QStringLiteral("web-1"), QDateTime(QDate(2026, 12, 30), QTime(1, 2), Qt::UTC));
    server.auth().startSession(dev::DeviceSession{QStringLiteral("u001"), QStringLiteral("phone-1"), QStringLiteral("mobile"),
                                                  QStringLiteral("Galaxy S24"), QStringLiteral("android")});
    if (page == QLatin1String("devices-loading")) server.injectFault(QStringLiteral("/api/me/devices"), dev::Fault::slow(60s));
    if (page == QLatin1String("devices-failed")) server.injectFault(QStringLiteral("/api/me/devices"), dev::Fault::serverError(503));
    if (page == QLatin1String("profile-error"))
        server.injectFault(QStringLiteral("/api/me"), dev::Fault{400, R"({"error":"too_long","message":"상태 메시지는 60자까지 쓸 수 있습니다"})"});
    test::SignedInRoot signedIn = test::signInRoot(server, dir.path(), cli);
    Container& c = *signedIn.container;
    QWidget* root = signedIn.root;
    // The server's own record of 김민준, with a status message.
    QJsonObject record = server.data().userById(QStringLiteral("u001"))->profile;
    record.insert(QStringLiteral("statusMessage"), QStringLiteral("오후에는 외근입니다"));
    UserProfile me = UserProfile::fromJson(json::parse(QJsonDocument(record).toJson(QJsonDocument::Compact)));
    c.read(sessionProvider.notifier()).updateSignedInProfile(me);

    if (page == QLatin1String("home")) {
        c.read(routerProvider)->go(QStringLiteral("/home"));
        test::wait(2500);
        test::shoot(*root->window(), cli.value(QStringLiteral("shot")));
        return 0;
    }

    // A page of its own in place of the settings frame: the title and the cards, as a settings
    // page stacks them.
    const QStringList wh = cli.value(QStringLiteral("size")).split(QLatin1Char('x'));
    Page window;
    window.setWindowTitle(QStringLiteral("KESTO v2"));
    auto* outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(body);
    const bool narrow = wh.value(0).toInt() < 600;
    col->setContentsMargins(narrow ? 16 : 32, 24, narrow ? 16 : 32, 24);
    col->setSpacing(16);
    const QString title = page.startsWith(QLatin1String("profile")) ? QStringLiteral("내 정보")
                          : page == QLatin1String("tile")           ? QStringLiteral("설정")
                                                                    : QStringLiteral("계정");
    col->addWidget(new TextBlock(title, themeOf(body).font(KitText::paneTitle), &AppPalette::textPrimary));
    if (page.startsWith(QLatin1String("profile"))) {
        auto* card = new MyInfoCard(c);
        col->addWidget(card);
        if (page == QLatin1String("profile-error")) {
            card->statusField()->setText(QStringLiteral("오후에는 외근입니다. 급한 일은 휴대폰으로 연락 주세요. 회의 중에는 받지 못합니다."));
            QMetaObject::invokeMethod(card, [card] { card->findChild<AppButton*>(QStringLiteral("my-info-save"))->click(); },
                                      Qt::QueuedConnection);
        }
    } else if (page == QLatin1String("tile")) {
        col->addWidget(new SettingsProfileTile(c));
    } else {
        col->addWidget(new LoginDevicesCard(c));
    }
    col->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    root->hide();
    window.resize(wh.value(0).toInt(), wh.value(1).toInt());
    window.show();
    test::wait(2000);
    test::shoot(window, cli.value(QStringLiteral("shot")));
    return 0;
}

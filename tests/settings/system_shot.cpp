// Screenshots of the system section's cards on a page of their own over the signed-in window
// (Xvfb with openbox):
//   kesto-system-shot --page system|system-error|licences --theme light|dark --size 1280x720|max|390x780 --shot out.png
// system: both cards with the update switch (a Windows update platform) and the link online;
// system-error: every source of the connection card failing and a refused start entry;
// licences: the licences page opened from the card.

#include <QApplication>
#include <QCommandLineParser>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "chat_routes.h"
#include "connection_routes.h"
#include "core/errors.h"
#include "core/licences.h"
#include "platform/autostart.h"
#include "settings/licences_page.h"
#include "settings/system_cards.h"
#include "support/memory_secure_store.h"
#include "support/screenshot.h"
#include "settings_model/appearance_settings.h"
#include "support/signed_in_root.h"
#include "ui/rows.h"
#include "ui/scaffolding.h"
#include "ui/ui_kit.h"
#include "update/update_check.h"

using namespace kesto;

namespace {

// The page the system section will hold: the two cards, 16 apart, at most 720 wide.
class ShotPage : public QWidget {
public:
    // The margins are picked once from the parent's width, so the parent needs its final size
    // before this runs. At 390 wide the side margins are 12 each, leaving at most 366 for the
    // cards; at 1280 they are 32 each, and because the 720 limit on body includes them, a card
    // gets at most 656.
    ShotPage(Container& container, QWidget* parent) : QWidget(parent) {
        auto* body = new QWidget;
        auto* col = new QVBoxLayout(body);
        const bool phone = parent->width() < 600;
        col->setContentsMargins(phone ? 12 : 32, 24, phone ? 12 : 32, 32);
        col->setSpacing(16);
        general = new SystemGeneralCard(container, body);
        col->addWidget(general);
        col->addWidget(new ConnectionStatusCard(container, body));
        col->addStretch(1);
        body->setMaximumWidth(720);
        auto* bounded = new QWidget;
        auto* row = new QHBoxLayout(bounded);
        row->setContentsMargins(0, 0, 0, 0);
        // The wrapper fills the scroll area while the alignment keeps body centred at the top.
        // Body itself could not do both, since its width is capped.
        row->addWidget(body, 1, Qt::AlignHCenter | Qt::AlignTop);
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(makeClearScrollArea(bounded, this));
        // paintEvent looks the colour up each time it runs, so asking for a repaint is enough
        // here.
        bindTheme(this, [this] { update(); });
    }
    // Kept so that main can click the start switch and open the licences page from this card. Its
    // Qt parent owns it.
    SystemGeneralCard* general = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), AppPalette::of(this).background);
    }
};

// A start entry folder that cannot be written.
class RefusingAutostart : public AutostartService {
public:
    using AutostartService::AutostartService;
    // The co_return is not reached, but it makes this function a coroutine. Without it the throw
    // would leave the call itself instead of travelling inside the returned task to whoever awaits
    // it.
    QCoro::Task<void> setEnabled(bool) override {
        throw StateError(kAutostartFailed.toStdString());
        co_return;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser cli;
    test::addShotOptions(cli, QStringLiteral("system, system-error, licences"), QStringLiteral("system"), QStringLiteral("system.png"));
    cli.process(app);
    installUiKit();
    registerLicenceNotices();
    QTemporaryDir dir;
    // Set before the server, the preferences and the container exist, so code that looks up
    // APPDATA later finds the temporary folder.
    qputenv("APPDATA", dir.path().toUtf8());
    dev::DevServer server;
    if (!server.start({})) return 1;
    server.chat().seedDemoRooms();
    const QString page = cli.value(QStringLiteral("page"));
    const bool failing = page == QLatin1String("system-error");
    server.connections().setSample({{QStringLiteral("intranet"), false}, {QStringLiteral("mail"), true}});
    // The faults are in place before the container is built, so even the first request to these
    // paths meets them.
    if (failing) {
        for (const char* path : {"/api/org/tree", "/api/connections/sample", "/api/me/mail-account"})
            server.injectFault(QString::fromLatin1(path), dev::Fault{});
    }

    // As signInRoot, with an update platform and a start entry in the run's own folder.
    const QString sizeText = cli.value(QStringLiteral("size"));
    const bool maximised = sizeText == QLatin1String("max");
    const dev::IssuedTokens t = server.issueTokens(QStringLiteral("u001"));
    auto store = std::make_shared<test::MemorySecureStore>();
    // The tokens go straight into the store, which takes the place of a login form. They belong to
    // u001, the same id the profile below carries.
    store->entries[TokenStore::kAccessTokenKey] = t.accessToken;
    store->entries[TokenStore::kRefreshTokenKey] = t.refreshToken;
    auto prefs = Preferences::load(dir.filePath(QStringLiteral("prefs.json")));
    const QString exe = dir.filePath(QStringLiteral("kesto_v2"));
    // Both branches become a pointer to the base class; the refusing variant is reached through
    // the virtual setEnabled.
    std::shared_ptr<AutostartService> autostart = failing ? std::make_shared<RefusingAutostart>(exe, dir.path())
                                                          : std::make_shared<AutostartService>(exe, dir.path());
    Container c({preferencesProvider.overrideWithValue(prefs),
                 appConfigProvider.overrideWithValue(AppConfig::make(prefs, server.baseUrl(), false)),
                 secureStoreProvider.overrideWithValue(std::static_pointer_cast<SecureStore>(store)),
                 sessionProvider.overrideWith([](Ref& ref) { return std::make_shared<SessionNotifier>(&ref.container()); }),
                 updatePlatformProvider.overrideWithValue(QStringLiteral("windows")),
                 autostartProvider.overrideWithValue(autostart)});
    // A value other than "dark" gives the light theme.
    c.read(themeModeProvider.notifier()).set(cli.value(QStringLiteral("theme")) == QLatin1String("dark") ? AppThemeMode::dark
                                                                                                        : AppThemeMode::light);
    c.read(mainWindowFocusedProvider.notifier()).set(true);
    QWidget* root = makeRootView(c);
    // "max" has no numbers to split, so the window starts at 1280x720 and is maximised later.
    // "390x780" splits into 390 and 780; a missing or unreadable part becomes 0.
    const QStringList wh = (maximised ? QStringLiteral("1280x720") : sizeText).split(QLatin1Char('x'));
    root->resize(wh.value(0).toInt(), wh.value(1).toInt());
    root->show();
    UserProfile me;
    me.id = QStringLiteral("u001");
    me.employeeNo = QStringLiteral("1001");
    me.name = QStringLiteral("김민준");
    c.read(sessionProvider.notifier()).setSession(SessionSignedIn{me, false});
    test::wait(1500);
    // Maximising comes before the page is built, because the page copies the root's rectangle and
    // width once and no later step here resizes it.
    if (maximised) {
        root->showMaximized();
        test::wait(600);
    }

    auto* shotPage = new ShotPage(c, root);
    shotPage->setGeometry(root->rect());
    shotPage->show();
    // The page is a plain child of the root, so it must be raised to cover the signed-in content
    // beneath it.
    shotPage->raise();
    test::wait(2000);
    if (failing) {
        // The click takes the same path as a user's, ending in the refusing setEnabled. The card
        // may have no switch, and then the click is skipped.
        if (SwitchRow* row = shotPage->general->autostartSwitch()) QTest::mouseClick(row, Qt::LeftButton);
        test::wait(500);
    }
    if (page == QLatin1String("licences")) {
        showLicencesPage(shotPage->general, c);
        test::wait(800);
    }
    // Extra milliseconds from the environment; an unset or non-numeric SHOT_WAIT counts as 0.
    test::wait(qEnvironmentVariableIntValue("SHOT_WAIT"));
    // The root is captured rather than the page, so the picture covers the whole window.
    test::shoot(*root, cli.value(QStringLiteral("shot")));
    return 0;
}

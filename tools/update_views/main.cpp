// The update prompt in each of its dialogs and the settings' update section, against an
// in-process dev server that publishes release 2.0.1 (the app runs as 2.0.0).
//   kesto-update-views [--theme dark|light] [--size 1280x720] [--maximized] [--shot out.png]
//                      [--show ask|required|downloading|damaged|failed|settings-downloading|settings-ready|popover]

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include "core/config.h"
#include "core/helpers.h"
#include "core/platform_kind.h"
#include "core/preferences.h"
#include "core/service_holders.h"
#include "core/token_store.h"
#include "dev_server.h"
#include "frame/me_popover.h"
#include "session/session_notifier.h"
#include "session/guest_trial.h"
#include "support/memory_secure_store.h"
#include "support/screenshot.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/toast.h"
#include "ui/ui_kit.h"
#include "update/auto_update.h"
#include "update/update_check.h"
#include "update/update_install.h"
#include "update/update_prompt.h"
#include "update/update_settings.h"
#include "update_routes.h"

using namespace kesto;

namespace {

using Surface = test::ShotSurface;

// A stand-in for the app under the prompt: a settings page with the system card.
QWidget* settingsPage(Container& container) {
    // The page is created without a parent, so the caller has to place it in a widget tree; main
    // wraps it in the toast scope and the overlay.
    auto* page = new Surface(&AppPalette::background);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(32, 28, 32, 28);
    col->setSpacing(12);
    const AppTheme& theme = themeOf(page);
    col->addWidget(new TextBlock(QStringLiteral("시스템"), theme.font(KitText::paneTitle), &AppPalette::textPrimary, page));
    auto* card = new Surface(&AppPalette::surface, 14, page);
    card->setMaximumWidth(640);
    auto* in = new QVBoxLayout(card);
    in->setContentsMargins(20, 14, 20, 14);
    in->setSpacing(4);
    // Fixed text, not read from the container: it has to be kept in step by hand with the
    // appVersionProvider override in main.
    auto* version = new TextBlock(QStringLiteral("앱 버전  2.0.0"), theme.font(TextRole::titleSmall), &AppPalette::textPrimary, card);
    in->addWidget(version);
    // Gets the same container as the prompt overlay, so the card and the dialogs work from one set
    // of providers.
    in->addWidget(new UpdateSettingsSection(container, card));
    col->addWidget(card);
    col->addStretch();
    return page;
}

}  // namespace

// Sets up in order of dependency: the server publishes its release first, then the preferences,
// tokens and container are built around that server, and the widgets come last. The --show value
// decides the release, the download fault, the autoUpdate preference and whether the prompt gets
// pressed; a value that matches none of the comparisons behaves like ask.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addHelpOption();
    cli.addOption({QStringLiteral("theme"), QStringLiteral("dark or light"), QStringLiteral("theme"), QStringLiteral("light")});
    cli.addOption({QStringLiteral("size"), QStringLiteral("Window size WxH"), QStringLiteral("size"), QStringLiteral("1280x720")});
    cli.addOption({QStringLiteral("maximized"), QStringLiteral("Show the window maximised")});
    cli.addOption({QStringLiteral("show"), QStringLiteral("What to show"), QStringLiteral("what"), QStringLiteral("ask")});
    cli.addOption({QStringLiteral("shot"), QStringLiteral("Write a PNG screenshot and quit"), QStringLiteral("file")});
    cli.process(app);
    // Any value other than dark gives the light theme. It is set before the first widget is built,
    // since settingsPage reads fonts from the theme during construction.
    ThemeController::instance().setBrightness(
        cli.value(QStringLiteral("theme")) == QLatin1String("dark") ? Brightness::dark : Brightness::light, false);
    installUiKit();
    const QString show = cli.value(QStringLiteral("show"));
    const bool popover = show == QLatin1String("popover");
    // The popover counts as a settings view, which turns autoUpdate on below, so the update
    // proceeds without a press on the prompt.
    const bool settings = show.startsWith(QLatin1String("settings")) || popover;

    dev::DevServer server;
    if (!server.start({})) return 1;
    dev::DevUpdates& updates = dev::DevUpdates::of(server);
    // A fresh key pair for each run. The same pair signs the release and supplies the entry for
    // trustedUpdateKeysProvider, so both uses must stay on this one key.
    const dev::Ed25519KeyPair key = dev::generateEd25519KeyPair();
    dev::DevRelease release;
    release.version = QStringLiteral("2.0.1");
    release.notes = {QStringLiteral("메일 쓰기 화면에서 첨부 파일을 끌어다 놓을 수 있어요"),
                     QStringLiteral("대화방 검색이 빨라졌어요"), QStringLiteral("알림이 두 번 뜨던 문제를 고쳤어요")};
    // 3,445,728 bytes of filler, not a runnable program, which is why the process starter is
    // replaced further down.
    release.installer = QByteArray(3 * 1024 * 1024 + 300000, 'k');
    // The app reports 2.0.0, so a minimum of 2.0.1 puts it below the lowest version allowed.
    if (show == QLatin1String("required")) release.minVersion = QStringLiteral("2.0.1");
    dev::DevSigning signing;
    signing.key = key;
    updates.publish(release, signing);
    // Repeats release.version by hand. The download faults are keyed by this name, so a version
    // change has to be made in both places.
    const QString file = QStringLiteral("KESTO-v2-Setup-2.0.1.exe");
    // A stalled download holds the progress state, so it is still on screen when the screenshot is
    // taken.
    if (show == QLatin1String("downloading") || show == QLatin1String("settings-downloading"))
        updates.setDownloadFault(file, dev::DownloadFault::stalled);
    if (show == QLatin1String("damaged")) updates.setDownloadFault(file, dev::DownloadFault::corrupted);

    // Holds the preferences and the downloads, and is deleted on destruction. Declared before the
    // container, it outlives it.
    QTemporaryDir dir;
    auto prefs = Preferences::load(dir.filePath(QStringLiteral("preferences.json")));
    prefs->setString(kServerUrlKey, server.baseUrl());
    // On for the settings views, the popover and required; off for ask, downloading, damaged and
    // failed, which go through the prompt.
    prefs->setBool(QStringLiteral("autoUpdate"), settings || show == QLatin1String("required"));
    auto store = std::make_shared<test::MemorySecureStore>();
    // Issued by the dev server itself for u001, the same id the popover's profile uses, and kept
    // in memory only.
    const dev::IssuedTokens t = server.issueTokens(QStringLiteral("u001"));
    store->entries[TokenStore::kAccessTokenKey] = t.accessToken;
    store->entries[TokenStore::kRefreshTokenKey] = t.refreshToken;
    const QString temp = dir.filePath(QStringLiteral("temp"));
    QDir().mkpath(temp);
    const bool failStart = show == QLatin1String("failed");
    // Replaces what would tie the run to the host: the platform is fixed to Windows, downloads go
    // to the temporary folder, no installer process is started, and the exit call does nothing, so
    // the window stays up after a successful start.
    Container container({preferencesProvider.overrideWithValue(prefs),
                         secureStoreProvider.overrideWithValue(std::shared_ptr<SecureStore>(store)),
                         guestTrialBuild.overrideWithValue(false), platformKindProvider.overrideWithValue(PlatformKind::windows),
                         appVersionProvider.overrideWithValue(QStringLiteral("2.0.0")),
                         trustedUpdateKeysProvider.overrideWithValue(parseTrustedUpdateKeys(key.keyListEntry(QStringLiteral("views")))),
                         updateTempFolderProvider.overrideWithValue(UpdateTempFolder([temp] { return temp; })),
                         processStarterProvider.overrideWithValue(ProcessStarter([failStart](QString, QStringList) -> QCoro::Task<void> {
                             // The co_return below makes this lambda a coroutine even when it
                             // throws, so the exception is stored in the task and surfaces where
                             // the caller awaits it, not at the call itself.
                             if (failStart) throw std::runtime_error("CreateProcessW: 5");
                             co_return;
                         })),
                         appExitProvider.overrideWithValue(AppExit([](int) {}))});

    // Declared after the container, so the window and its widgets are destroyed before the
    // container they refer to.
    QWidget window;
    window.setWindowTitle(QStringLiteral("KESTO v2 업데이트"));
    const QStringList size = cli.value(QStringLiteral("size")).split(QLatin1Char('x'));
    // 1280x720 splits into 1280 and 720. value() yields an empty string for a missing part instead
    // of reading out of range, and toInt() turns that or any non-number into 0.
    window.resize(size.value(0).toInt(), size.value(1).toInt());
    auto* outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* page = settingsPage(container);
    if (popover) {
        // The me popover beside the card, with the restart row once the update is ready.
        UserProfile me;
        me.id = QStringLiteral("u001");
        me.name = QStringLiteral("김민준");
        me.position = QStringLiteral("과장");
        me.departmentName = QStringLiteral("개발팀");
        me.presence = QStringLiteral("online");
        // The session is set directly, with no sign-in flow, before the popover that shows the
        // user is built.
        container.read(sessionProvider.notifier()).setSession(SessionSignedIn{me, false});
        auto* card = new Surface(&AppPalette::raisedSurface, 14, page);
        auto* in = new QVBoxLayout(card);
        in->setContentsMargins(0, 8, 0, 8);
        in->addWidget(new MePopover(container, [](QString) {}, card));
        // The card is a child of the page but not in its layout, so it needs a position by hand; x
        // = 32 lines up with the page's left margin. It becomes visible together with the page.
        card->setGeometry(32, 260, 240, 300);
    }
    auto* scope = new ToastPlacementScope(page);
    auto* overlay = new UpdatePromptOverlay(container, nullptr, scope);
    outer->addWidget(overlay);
    if (cli.isSet(QStringLiteral("maximized"))) window.showMaximized();
    else window.show();

    // The dialogs past the first: "업데이트" once the notice shows.
    const bool press = show == QLatin1String("downloading") || show == QLatin1String("damaged") || failStart;
    auto* poll = new QTimer(&window);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, &window, [overlay, poll, press] {
        if (!overlay->shownNotice() || !press) return;
        // Stopped before the click, so the button is pressed once even if the notice stays up or
        // the click runs its own event loop.
        poll->stop();
        // Found by object name, which must match the name the prompt gives its confirm button.
        if (auto* b = overlay->findChild<QAbstractButton*>(QStringLiteral("update-prompt-confirm"))) b->click();
    });
    poll->start();
    if (cli.isSet(QStringLiteral("shot"))) {
        const QString out = cli.value(QStringLiteral("shot"));
        // 2.5 seconds leave room for about 50 polls, so the check, the press and the resulting
        // dialog can happen before the capture.
        QTimer::singleShot(2500, &window, [&window, out] {
            // On xcb window id 0 captures the whole screen, including separate top-level windows;
            // elsewhere only this window's own widgets are rendered.
            const QPixmap shot = QGuiApplication::platformName() == QLatin1String("xcb") ? window.screen()->grabWindow(0)
                                                                                          : window.grab();
            // Ends the event loop, so the exit code tells a calling script whether the PNG was
            // written.
            QCoreApplication::exit(shot.save(out, "PNG") ? 0 : 1);
        });
    }
    return QApplication::exec();
}

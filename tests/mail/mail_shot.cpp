// Screenshots of the mail screens.
// Signed in against the dev server (Xvfb with openbox):
//   kesto-mail-shot --page list|reader|connect|password|error|page-error|account|account-unlinked|account-stale|account-error
//                   --theme light|dark --size 1280x720|max|760x520|390x780 --shot out.png
// list: the inbox with the newsletter open; reader: a message with attachments; connect,
// password, error: the pane without an account, with a stale password, and with the mail server
// down; page-error: a failed second page under the rows; account*: the settings section's states.
// Without --page, the compose form offline, into a folder:
// Screenshots of the compose form: recipient chips with a field error and people suggestions,
// attachments uploading, done and failed with the counter over the limit, the size question and
// a forward with its dropped attachments, light and dark, 1280 wide and 420 wide; the mail
// section asking about an unsent mail before it moves to a message, 1280 wide.
//   kesto-mail-shot <out-dir>
// Run under xvfb-run with openbox for whole-screen shots.

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include <QCommandLineParser>
#include <QScrollBar>
#include <QTemporaryDir>

#include "chat_routes.h"
#include "composition/app_router.h"
#include "settings_model/appearance_settings.h"
#include "core/router.h"
#include "core/service_holders.h"
#include "ui/ui_kit.h"
#include "dev_server.h"
#include "mail/mail_compose_view.h"
#include "mail/mail_list_pane.h"
#include "mail/mail_reader.h"
#include "mail_routes.h"
#include "support/signed_in_root.h"
#include "mail/mail_pages.h"
#include "mail/mail_section_host.h"
#include "support/offline_shot.h"
#include "support/screenshot.h"
#include "ui/theme.h"
#include "ui/toast.h"
#include "ui/window_size_watch.h"

using namespace kesto;
using test::shoot;
using test::wait;

namespace {

// The program takes one of two paths, chosen in main by the --page argument. signedInShot prepares
// a dev server, signs a whole app window in, routes it to the wanted page and saves one picture.
// The other path needs no server: it builds compose forms and a mail section by hand, puts state
// into them directly and saves a picture after each stage, for both themes and two widths.
// attachment() supplies the upload entries for that path. Both rely on timed waits to let loading,
// layout and painting happen before a shot.
std::shared_ptr<ComposeAttachment> attachment(const QString& name, std::int64_t size, double progress,
                                              std::optional<QString> fileId, std::optional<QString> error) {
    auto a = std::make_shared<ComposeAttachment>();
    a->name = name;
    a->size = size;
    a->progress = progress;
    a->fileId = std::move(fileId);
    a->error = std::move(error);
    return a;
}

// Order matters: the server's accounts, faults and flags are set before sign-in, so the first
// requests of the window already meet them. The result is the exit code, 1 when the server does
// not start, in which case no picture is written.
int signedInShot(QApplication& app) {
    QCommandLineParser cli;
    test::addShotOptions(cli, QStringLiteral("list, reader, connect, password, error, page-error, account, account-unlinked, account-stale, account-error"),
                         QStringLiteral("list"), QStringLiteral("mail.png"));
    cli.process(app);
    installUiKit();
    // Declared before the server and the signed-in window, so it is destroyed after both and the
    // directory outlives whatever they keep in it.
    QTemporaryDir dir;
    // Points lookups of APPDATA in this process at the temporary directory, so that a run neither
    // picks up nor changes the settings of the person running it.
    qputenv("APPDATA", dir.path().toUtf8());
    dev::DevServer server;
    if (!server.start({})) return 1;
    server.chat().seedDemoRooms();
    const QString page = cli.value(QStringLiteral("page"));
    const QString me = QStringLiteral("u001");
    // The pages go in pairs: connect and account-unlinked need the same server state, as do
    // password and account-stale. Only the route chosen further down differs.
    if (page == QLatin1String("connect") || page == QLatin1String("account-unlinked")) server.mail().setAccount(me, false, false);
    if (page == QLatin1String("password") || page == QLatin1String("account-stale")) server.mail().setAccount(me, true, false);
    if (page == QLatin1String("error")) server.injectFault(QStringLiteral("/api/mail/folders"), dev::Fault::mailUnavailable());
    // The first page still loads, so there are rows for the error to appear under.
    if (page == QLatin1String("page-error")) server.mail().setFailingPage(2);
    if (page == QLatin1String("account-error")) server.injectFault(QStringLiteral("/api/me/mail-account"), dev::Fault::mailUnavailable());
    // A few marks on the first rows: starred, with a file, unread; the reader's message starred.
    auto& inbox = server.mail().folder(me, QStringLiteral("inbox"));
    for (auto& m : inbox)
        if (m.uid == 1002 || m.uid == 1004 || m.uid == 1010) m.flagged = true;
    // "max" is no size that could be parsed, so the window signs in at 1280x720 and is maximised
    // afterwards, with a pause for the window manager to act.
    const bool maximised = cli.value(QStringLiteral("size")) == QLatin1String("max");
    test::SignedInRoot signedIn = test::signInRoot(server, dir.path(), cli.value(QStringLiteral("theme")) == QLatin1String("dark"),
                                                   maximised ? QStringLiteral("1280x720") : cli.value(QStringLiteral("size")));
    Container& c = *signedIn.container;
    QWidget* root = signedIn.root;
    if (maximised) {
        root->showMaximized();
        test::wait(600);
    }
    Router& router = *c.read(routerProvider);
    // The first test catches the four account pages by their common start. What falls through to
    // the plain mail route is connect, password, error, page-error and the list at phone width.
    // The width is read after maximising, so the choice fits the window that is photographed.
    if (page.startsWith(QLatin1String("account"))) router.go(QStringLiteral("/settings/mail"));
    else if (page == QLatin1String("reader")) router.go(QStringLiteral("/mail/inbox/1010"));
    // Phone-wide, the list is the page of its own.
    else if (page == QLatin1String("list") && !isPhoneWidth(root->width())) router.go(QStringLiteral("/mail/inbox/1001"));
    else router.go(QStringLiteral("/mail"));
    // A fixed pause, not a condition: the pages end in different states, errors among them, so
    // there is no one event to wait for.
    test::wait(2500);
    if (page == QLatin1String("page-error")) {
        // Reaching the end of the list is what asks for the second page, the one set to fail.
        // Panes that are not visible are skipped, as the window may hold more than one.
        for (MailListPane* pane : root->findChildren<MailListPane*>())
            if (pane->isVisible()) pane->list()->verticalScrollBar()->setValue(pane->list()->verticalScrollBar()->maximum());
        test::wait(1500);
        // The retry footer is taller than the space it took the place of.
        for (MailListPane* pane : root->findChildren<MailListPane*>())
            if (pane->isVisible()) pane->list()->verticalScrollBar()->setValue(pane->list()->verticalScrollBar()->maximum());
        test::wait(300);
    }
    // Extra milliseconds for a slow machine. An unset variable or one that is no number reads as 0
    // and adds nothing.
    test::wait(qEnvironmentVariableIntValue("SHOT_WAIT"));
    test::shoot(*root, cli.value(QStringLiteral("shot")));
    return 0;
}

}  // namespace

// The offline path writes four compose pictures for each of the four pairs of theme and width,
// plus the section's question once per theme at 1280: 4 x 4 + 2 = 18 files.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Compares whole arguments, so the option and its value have to be given as two separate words
    // to get here.
    if (app.arguments().contains(QStringLiteral("--page"))) return signedInShot(app);
    test::OfflineShot shot = test::startOfflineShot(app);
    // Views and route builders below hold on to this container, so it has to outlive the windows;
    // each one is deleted inside the loops.
    Container container(shot.overrides);
    const QString out = shot.out;
    // Kept outside the loops and copied into a form on each round. The names of dropped
    // attachments are given by hand, as no real message is being forwarded.
    MailComposeDraft forward{.subject = QStringLiteral("FW: 분기 보고서"),
                             .body = QStringLiteral("\n\n----- 전달된 메일 -----\n보낸 사람: 김민준 <u002@kesto.example>\n받는 사람: "
                                                    "u001@kesto.example\n제목: 분기 보고서\n\n> 검토 부탁드립니다."),
                             .droppedAttachmentNames = {QStringLiteral("보고서.pdf"), QStringLiteral("자료.xlsx")}};
    for (const Brightness b : {Brightness::light, Brightness::dark}) {
        // Set before the windows of the round are made, so they are built in the theme they are
        // shown in.
        ThemeController::instance().setBrightness(b, false);
        const QString t = b == Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");
        for (const int width : {1280, 420}) {
            const QString tag = QStringLiteral("%1-%2").arg(width).arg(t);
            // Builds a top-level window around one compose form. The window has no parent, so the
            // caller has to delete it, and the returned view must not be used after that.
            auto make = [&](std::optional<MailComposeDraft> draft) {
                auto* window = new QWidget;
                window->setObjectName(QStringLiteral("mail-shot-window"));
                window->setWindowTitle(QStringLiteral("메일 쓰기"));
                auto* col = new QVBoxLayout(window);
                col->setContentsMargins(0, 0, 0, 0);
                auto* host = new QWidget;
                auto* hostCol = new QVBoxLayout(host);
                hostCol->setContentsMargins(0, 0, 0, 0);
                auto* view = new MailComposeView(container, std::move(draft), host);
                hostCol->addWidget(view);
                col->addWidget(new ToastPlacementScope(host));
                window->resize(width, 720);
                window->show();
                return std::pair{window, view};
            };
            {
                auto [window, view] = make(MailComposeDraft{.subject = QStringLiteral("회의 자료 공유")});
                // A reference into the form's own state. It is valid only until the window is
                // deleted at the end of this block.
                MailComposeState& s = *view->state();
                s.toRecipients = {QStringLiteral("u002@kesto.example"), QStringLiteral("o'neil+tag@mail.dept.co.kr")};
                s.ccRecipients = {QStringLiteral("u003@kesto.example")};
                // The recipients were assigned directly and not through the fields, so the form
                // has to be told to show them.
                s.changes.notify();
                // QLineEdit emits textEdited for typing but not for setText, so the signal is sent
                // by hand to run the form's typing path. The trailing space matters: it ends the
                // "x", which is then a finished entry and no valid address.
                emit view->toField()->input()->textEdited(QStringLiteral("kim@kesto.example, x "));
                // setText does not emit textEdited, so this puts the text in the box without
                // acting as typing. The suggestions are then handed over directly, with one that
                // has no department.
                view->ccField()->input()->setText(QStringLiteral("김"));
                view->ccField()->setSuggestions({{QStringLiteral("김민준"), QStringLiteral("kim.mj@kesto.example"), QStringLiteral("개발팀")},
                                                 {QStringLiteral("김서연"), QStringLiteral("kim.sy@kesto.example"), std::nullopt},
                                                 {QStringLiteral("김하늘"), QStringLiteral("kim.hn@kesto.example"), QStringLiteral("인사팀")}});
                wait(600);
                shoot(*window, out + QStringLiteral("/mail-compose-chips-%1.png").arg(tag));
                // One entry per stage: progress without a file id is uploading, a file id means
                // done, and an error text means failed even with progress at 0.5. The sizes add up
                // to 29,542,128 bytes, which pushes the counter over its limit.
                s.attachments = {attachment(QStringLiteral("회의록.docx"), 182000, 0.33, std::nullopt, std::nullopt),
                                 attachment(QStringLiteral("분기 보고서 최종본 수정.pdf"), 20 * 1024 * 1024, 1, QStringLiteral("f1"), std::nullopt),
                                 attachment(QStringLiteral("사진.png"), 8 * 1024 * 1024, 0.5, std::nullopt, QStringLiteral("파일을 읽을 수 없습니다"))};
                // Empties the suggestions first so that they are not in the next picture.
                view->ccField()->setSuggestions({});
                s.changes.notify();
                wait(600);
                shoot(*window, out + QStringLiteral("/mail-compose-attachments-%1.png").arg(tag));
                // Started detached because the dialog waits for an answer nobody gives here;
                // awaiting it would stop the run before the shot.
                runDetached(showAttachmentSizeDialog(view), QStringLiteral("shot"));
                wait(600);
                shoot(*window, out + QStringLiteral("/mail-compose-size-dialog-%1.png").arg(tag));
                delete window;
                // Lets the event loop finish what the deleted window left behind before the next
                // one is built.
                wait(100);
            }
            if (width == 1280) {
                auto* window = new QWidget;
                window->setObjectName(QStringLiteral("mail-shot-window"));
                window->setWindowTitle(QStringLiteral("메일"));
                auto* col = new QVBoxLayout(window);
                col->setContentsMargins(0, 0, 0, 0);
                // A small copy of the mail routes, enough to go from composing to a message.
                // "compose" is one path segment and the message route has two, so neither can
                // match the other's location.
                const RouteDef branch{QStringLiteral("/mail"), [&container](const RouteState&) { return mailSectionPage(container); },
                                      {RouteDef{QStringLiteral("compose"),
                                                [&container](const RouteState& st) {
                                                    std::optional<MailComposeDraft> d;
                                                    // The pointer form of any_cast gives null when the
                                                    // route carries no draft, so the form then opens
                                                    // without one and nothing is thrown.
                                                    if (const auto* a = std::any_cast<MailComposeDraft>(&st.extra)) d = *a;
                                                    return mailComposePage(container, d);
                                                },
                                                {}},
                                       RouteDef{QStringLiteral(":folder/:uid"),
                                                [&container](const RouteState& st) {
                                                    return mailMessagePage(container, st.param(QStringLiteral("folder")), st.param(QStringLiteral("uid")));
                                                },
                                                {}}}};
                // The draft comes with a recipient, a subject and a body, so there is unsent
                // content to lose when the section moves on.
                RouteState first;
                first.location = QStringLiteral("/mail/compose");
                first.extra = MailComposeDraft{.to = {QStringLiteral("u002@kesto.example")}, .subject = QStringLiteral("회의 자료 공유"),
                                               .body = QStringLiteral("내일 회의 자료를 보내 드립니다.")};
                // The host opens on the compose route. The short wait below lets the form appear
                // before the location changes.
                auto* host = new MailSectionHost(container, branch, first);
                col->addWidget(new ToastPlacementScope(host));
                window->resize(width, 720);
                window->show();
                wait(300);
                RouteState next;
                next.location = QStringLiteral("/mail/INBOX/3");
                // Moving to a message while the draft is unsent brings up the question. Nobody
                // answers it, so the picture shows it open.
                host->follow(next);
                wait(600);
                shoot(*window, out + QStringLiteral("/mail-section-question-%1.png").arg(tag));
                delete window;
                wait(100);
            }
            {
                auto [window, view] = make(forward);
                wait(600);
                shoot(*window, out + QStringLiteral("/mail-compose-forward-%1.png").arg(tag));
                delete window;
                wait(100);
            }
        }
    }
    return 0;
}

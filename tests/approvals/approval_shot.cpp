// Screenshots of an approval document in the signed-in frame, against the dev server's layout
// documents: my turn with seven items, comments and attachments (wide), my turn at the last step
// without items (last), one I rejected (rejected), one without a line (noline), the error view
// (error), and the empty detail pane of "/approvals" (empty); approving: the done card over the
// to-do list with its just-approved row (done, with --state counting|paused|kept), the approve and
// reject sheets (approve-sheet, reject-sheet, reject-error), the sample composer (composer), the
// box list (list, with --box) and the empty to-do box (empty-boxes).
//   kesto-approval-shot --page wide|last|rejected|noline|error|empty|done|approve-sheet|reject-sheet|
//                              reject-error|composer|list|empty-boxes
//                       --theme light|dark --size 1280x720|max --shot out.png
// Run under a real X server with a window manager (xvfb-run, openbox) for whole-screen shots.
#include <QApplication>
#include <QTemporaryDir>

#include <QAbstractButton>

#include "approval_routes.h"
#include "approvals/approval_actions.h"
#include "approvals/approval_document_view.h"
#include "approvals/approval_draft.h"
#include "approvals/approvals_api.h"
#include "approvals/pending_approvals.h"
#include "core/async.h"
#include "chat_routes.h"
#include "settings_model/appearance_settings.h"
#include "support/signed_in_root.h"
#include "composition/app_router.h"
#include "core/router.h"
#include "core/service_holders.h"
#include "ui/ui_kit.h"

using namespace kesto;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser cli;
    test::addShotOptions(cli, QStringLiteral("wide, last, rejected, noline, error or empty"), QStringLiteral("wide"),
                         QStringLiteral("approval.png"));
    cli.addOption({QStringLiteral("state"), QStringLiteral("counting, paused or kept (done)"), QStringLiteral("state"),
                   QStringLiteral("counting")});
    cli.addOption({QStringLiteral("box"), QStringLiteral("todo, mine, cc or done (list)"), QStringLiteral("box"), QStringLiteral("todo")});
    cli.process(app);
    installUiKit();
    QTemporaryDir dir;
    qputenv("APPDATA", dir.path().toUtf8());

    dev::DevServer server;
    if (!server.start({})) return 1;
    server.chat().seedDemoRooms();
    server.approvals().seedLayoutDocuments();
    const QString page = cli.value(QStringLiteral("page"));
    if (page == QLatin1String("empty-boxes")) server.approvals().documents(QStringLiteral("u001")).clear();
    const bool maximised = cli.value(QStringLiteral("size")) == QLatin1String("max");
    test::SignedInRoot signedIn =
        test::signInRoot(server, dir.path(), cli.value(QStringLiteral("theme")) == QLatin1String("dark"),
                         maximised ? QStringLiteral("1280x720") : cli.value(QStringLiteral("size")));
    Container& c = *signedIn.container;
    QWidget* root = signedIn.root;
    if (maximised) {
        root->showMaximized();
        test::wait(600);
    }
    Router& router = *c.read(routerProvider);
    const QString wide = QStringLiteral("u001-layout-wide");
    // The document view on screen (the pane's or the phone's).
    const auto shownView = [root]() -> ApprovalDocumentView* {
        for (ApprovalDocumentView* v : root->findChildren<ApprovalDocumentView*>())
            if (v->isVisible()) return v;
        return nullptr;
    };
    if (page == QLatin1String("empty") || page == QLatin1String("empty-boxes") || page == QLatin1String("list")) {
        for (ApprovalBoxKind b : {ApprovalBoxKind::todo, ApprovalBoxKind::mine, ApprovalBoxKind::cc, ApprovalBoxKind::done})
            if (approvalBoxKindName(b) == cli.value(QStringLiteral("box"))) c.read(selectedApprovalBoxProvider.notifier()).set(b);
        router.go(QStringLiteral("/approvals"));
    } else if (page == QLatin1String("done")) {
        router.go(QStringLiteral("/approvals/") + wide);
        test::wait(2000);
        ApprovalDocumentView* view = shownView();
        if (!view || !view->shownDocument()) return 2;
        const QString state = cli.value(QStringLiteral("state"));
        const bool kept = state == QLatin1String("kept");
        PendingApprovalsNotifier& pending = c.read(pendingApprovalsProvider.notifier());
        auto progress = pending.schedule(wide, QString(), kept, [](std::exception_ptr) {});
        pending.setSnackCloser(wide, showUndoSnack(view, c, wide, *view->shownDocument(), view->inPane(), progress, kept));
        if (state == QLatin1String("paused")) {
            test::wait(1200);
            pending.setPaused(wide, true);
        }
        router.go(QStringLiteral("/approvals"));
        test::wait(state == QLatin1String("counting") ? 1300 : 0);
    } else if (page == QLatin1String("approve-sheet") || page.startsWith(QLatin1String("reject"))) {
        router.go(QStringLiteral("/approvals/") + wide);
        test::wait(2000);
        ApprovalDocumentView* view = shownView();
        if (!view) return 2;
        view->commentField()->setPlainText(page == QLatin1String("reject-error") ? QStringLiteral("   ")
                                                                                 : QStringLiteral("견적서 확인했습니다."));
        if (page == QLatin1String("approve-sheet")) emit view->approveRequested();
        else emit view->rejectRequested();
        if (page == QLatin1String("reject-error")) {
            test::wait(600);
            if (auto* confirm = root->window()->findChild<QAbstractButton*>(QStringLiteral("appr-reject-confirm"))) confirm->click();
        }
    } else if (page == QLatin1String("composer")) {
        router.go(QStringLiteral("/approvals"));
        test::wait(1500);
        runDetached(openSampleDraftComposer(root, &c), QStringLiteral("shot"));
    } else {
        const QString id = QStringLiteral("u001-layout-") + (page == QLatin1String("error") ? QStringLiteral("wide") : page);
        if (page == QLatin1String("error")) server.injectFault(QStringLiteral("/api/approvals/") + id, dev::Fault::intranetUnavailable());
        router.go(QStringLiteral("/approvals/") + id);
    }
    test::wait(page == QLatin1String("done") ? 400 : 2000);
    test::wait(qEnvironmentVariableIntValue("SHOT_WAIT"));
    test::shoot(*root, cli.value(QStringLiteral("shot")));
    return 0;
}

// Screenshots of an intranet document's body and attachments (one downloading, one refused with
// its snack message), the intranet error view and the arrival card, light and dark, at 1280 by
// 720, 760 by 520 and phone width (390 by 780).
//   kesto-intranet-shot <out-dir>
// Run under xvfb-run with openbox for whole-screen shots.
#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "chat/arrival_preview.h"
#include "core/api_client.h"
#include "core/service_holders.h"
#include "core/token_store.h"
#include "dev_server.h"
#include "files/downloads.h"
#include "link/file_service.h"
#include "files/intranet_views.h"
#include "intranet_routes.h"
#include "support/memory_secure_store.h"
#include "support/offline_shot.h"
#include "support/screenshot.h"
#include "ui/motion.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/toast.h"

using namespace kesto;
using test::shoot;
using test::wait;

namespace {

// Covers the heading, paragraph, list and image forms of a body. The first image has a path on the
// server, the second keeps a remote address in data-src. The id quote-1 is not among those
// registered in main, which are only the attachments.
const char* kBody =
    "<h3>2025년 하반기 장비 구매 요청</h3>"
    "<p>개발팀 노트북 교체를 위해 아래와 같이 구매를 요청드립니다. 예산은 팀 운영비에서 집행합니다.</p>"
    "<ul><li>노트북 6대 (개발용)</li><li>모니터 4대</li><li>도킹 스테이션 6대</li></ul>"
    "<img src=\"/api/intranet-files/quote-1\">"
    "<img src=\"\" data-src=\"https://cdn.example.com/banner.png\">"
    "<p>검토 후 결재 부탁드립니다.</p>";

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    test::OfflineShot shot = test::startOfflineShot(app);
    const QString out = shot.out;
    setReducedMotionOverride(true);  // the card in its place

    dev::DevServer server;
    if (!server.start({})) return 1;
    // The byte counts match the sizes given to the attachment list below, so what a row states
    // agrees with what the server holds.
    server.intranetFiles().add(QStringLiteral("a1"), QByteArray(120000, 'x'));
    server.intranetFiles().add(QStringLiteral("a2"), QByteArray(2400000, 'y'));
    server.intranetFiles().add(QStringLiteral("a3"), QByteArray(800, 'z'));
    // The first keeps downloading for the shots; the last is refused for lack of a grant.
    server.intranetFiles().delay(QStringLiteral("a1"), std::chrono::seconds(600));
    // The fault is tied to the path of a3 alone, so the other attachments are unaffected.
    server.injectFault(dev::DevIntranetFiles::path(QStringLiteral("a3")), dev::DevIntranetFiles::grantMissing());
    // The client is signed in by placing issued tokens in its store, so no login step is needed.
    auto store = std::make_shared<test::MemorySecureStore>();
    const dev::IssuedTokens t = server.issueTokens(QStringLiteral("u001"));
    store->entries[TokenStore::kAccessTokenKey] = t.accessToken;
    store->entries[TokenStore::kRefreshTokenKey] = t.refreshToken;
    const QUrl base(server.baseUrl());
    auto api = ApiClient::create([base] { return base; }, false, std::make_shared<TokenStore>(store), {});
    // Marking a downloaded file does nothing here; the shots need only the visible state.
    auto files = FileService::create(api, [base] { return base; }, [](const QString&, const QString&) {});
    const QString folder = QDir(out).filePath(QStringLiteral("downloads"));
    shot.overrides.push_back(fileServiceProvider.overrideWithValue(files));
    shot.overrides.push_back(downloadFolderProvider.overrideWithValue([folder] { return folder; }));
    shot.overrides.push_back(apiClientProvider.overrideWithValue(api));
    // The overrides are moved away here, so each one has to be pushed before this line. The
    // container then serves both brightness passes.
    Container c(std::move(shot.overrides));

    for (const Brightness b : {Brightness::light, Brightness::dark}) {
        // The theme is set before any widget of the pass is built, and all widgets are built anew
        // in each pass.
        ThemeController::instance().setBrightness(b, false);
        const QString t = b == Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");

        // The document: body and attachments beside the error view of a list that failed.
        auto* page = new QWidget;
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(24, 24, 24, 24);
        row->setSpacing(24);
        auto* doc = new QWidget;
        auto* col = new QVBoxLayout(doc);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(16);
        col->addWidget(new IntranetDocumentBody(c, QString::fromUtf8(kBody)));
        // The ids are those registered with the server above. The long second name shows how a row
        // copes with little width.
        auto* list = new IntranetAttachmentList(c,
                                                {{QStringLiteral("a1"), QStringLiteral("견적서_노트북.pdf"), 120000},
                                                 {QStringLiteral("a2"), QStringLiteral("장비 사양 비교표 (최종본) 2025-하반기.xlsx"), 2400000},
                                                 {QStringLiteral("a3"), QStringLiteral("구매 요청서.hwp"), 800}},
                                                [] {});
        col->addWidget(list);
        col->addStretch(1);
        // The document scrolls on its own, so at 390 by 780 its content can be taller than the
        // window while the error view stays beside it.
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(doc);
        row->addWidget(scroll, 3);
        auto* error = new IntranetErrorView(std::make_exception_ptr(ApiError(503, QStringLiteral("intranet_unavailable"), QString())), [] {});
        row->addWidget(error, 2);

        // The page sits inside the toast scope so that the snack message of the refused download
        // appears within the captured window.
        ToastPlacementScope window(page);
        window.setWindowTitle(QStringLiteral("KESTO v2"));
        window.resize(1280, 720);
        window.showMaximized();
        wait(400);
        // Starting only the first and third rows puts three states in one picture: one
        // downloading, one untouched and one refused.
        list->download(list->attachments()[0]);
        list->download(list->attachments()[2]);
        // Gives the refusal time to come back and its snack message time to appear; the first
        // download is held for 600 seconds and is still running.
        wait(800);
        shoot(window, out + QStringLiteral("/intranet-1280-") + t + QStringLiteral(".png"));
        // The window leaves the maximized state first so that the smaller sizes below can take
        // effect.
        window.showNormal();
        for (const QSize size : {QSize(760, 520), QSize(390, 780)}) {
            window.resize(size);
            wait(400);
            shoot(window, out + QStringLiteral("/intranet-%1-").arg(size.width()) + t + QStringLiteral(".png"));
        }

        // The error view alone, small, with a server message.
        IntranetErrorView other(std::make_exception_ptr(ApiError(403, QStringLiteral("forbidden"), QStringLiteral("이 문서를 볼 권한이 없습니다"))),
                                [] {});
        other.resize(390, 400);
        other.show();
        wait(300);
        shoot(other, out + QStringLiteral("/intranet-error-390-") + t + QStringLiteral(".png"));
        other.hide();

        window.hide();
        // The arrival card at the bottom right of a plain window.
        QWidget frame;
        frame.resize(1280, 720);
        auto& arrivals = c.read(arrivalPreviewProvider.notifier());
        // The item must be posted before the card is built, because the card's constructor
        // argument dereferences the provider's current item.
        arrivals.post(ArrivalPreviewItem{.roomId = QStringLiteral("r1"), .roomKind = QStringLiteral("direct"),
                                         .senderName = QStringLiteral("이서준"),
                                         .previewText = QStringLiteral("내일 회의 자료 보내 드렸어요. 확인 부탁드립니다. 표 3번은 수정본입니다.")});
        // The card is a child of frame but lives on the stack. Being declared after frame, it is
        // destroyed first and detaches itself, so frame does not delete it a second time.
        ArrivalPreviewOverlay card(c, *c.read(arrivalPreviewProvider).item, &frame);
        // No layout manages the card, so it is placed by hand, 16 pixels from the right and bottom
        // edges: x is 1280 - 16 - 320 = 944. Its height depends on the width it is given.
        card.setGeometry(1280 - 16 - 320, 720 - 16 - card.heightForWidth(320), 320, card.heightForWidth(320));
        frame.showMaximized();
        wait(400);
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();  // as it comes, not focused
        // Placed again from the real frame size, which after maximizing need not be 1280 by 720.
        card.setGeometry(frame.width() - 16 - 320, frame.height() - 16 - card.heightForWidth(320), 320, card.heightForWidth(320));
        wait(200);
        shoot(frame, out + QStringLiteral("/arrival-card-1280-") + t + QStringLiteral(".png"));
        frame.showNormal();
        frame.resize(360, 600);
        wait(300);
        // At phone width the card fills the frame between margins of 12: 360 - 2 x 12 = 336.
        card.setGeometry(12, frame.height() - 12 - card.heightForWidth(336), 336, card.heightForWidth(336));
        wait(200);
        shoot(frame, out + QStringLiteral("/arrival-card-360-") + t + QStringLiteral(".png"));
        // Clears the posted item so that the dark pass starts from its own post, not from one left
        // over.
        arrivals.dismiss();
    }
    // The service goes before the client it sends its requests through, which also ends the
    // download still held by the server.
    files->dispose();
    api->close();
    return 0;
}

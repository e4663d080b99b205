// Screenshots of the compose form: recipient chips with a field error and people suggestions,
// attachments uploading, done and failed with the counter over the limit, the size question and
// a forward with its dropped attachments, light and dark, 1280 wide and 420 wide; the mail
// section asking about an unsent mail before it moves to a message, 1280 wide.
//   kesto-mail-shot <out-dir>
// Run under xvfb-run with openbox for whole-screen shots.

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include "mail/mail_compose_view.h"
#include "mail/mail_pages.h"
#include "mail/mail_section_host.h"
#include "support/offline_shot.h"
#include "support/screenshot.h"
#include "ui/theme.h"
#include "ui/toast.h"

using namespace kesto;
using test::shoot;
using test::wait;

namespace {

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

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    test::OfflineShot shot = test::startOfflineShot(app);
    Container container(shot.overrides);
    const QString out = shot.out;
    MailComposeDraft forward{.subject = QStringLiteral("FW: 분기 보고서"),
                             .body = QStringLiteral("\n\n----- 전달된 메일 -----\n보낸 사람: 김민준 <u002@kesto.example>\n받는 사람: "
                                                    "u001@kesto.example\n제목: 분기 보고서\n\n> 검토 부탁드립니다."),
                             .droppedAttachmentNames = {QStringLiteral("보고서.pdf"), QStringLiteral("자료.xlsx")}};
    for (const Brightness b : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(b, false);
        const QString t = b == Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");
        for (const int width : {1280, 420}) {
            const QString tag = QStringLiteral("%1-%2").arg(width).arg(t);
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
                MailComposeState& s = *view->state();
                s.toRecipients = {QStringLiteral("u002@kesto.example"), QStringLiteral("o'neil+tag@mail.dept.co.kr")};
                s.ccRecipients = {QStringLiteral("u003@kesto.example")};
                s.changes.notify();
                emit view->toField()->input()->textEdited(QStringLiteral("kim@kesto.example, x "));
                view->ccField()->input()->setText(QStringLiteral("김"));
                view->ccField()->setSuggestions({{QStringLiteral("김민준"), QStringLiteral("kim.mj@kesto.example"), QStringLiteral("개발팀")},
                                                 {QStringLiteral("김서연"), QStringLiteral("kim.sy@kesto.example"), std::nullopt},
                                                 {QStringLiteral("김하늘"), QStringLiteral("kim.hn@kesto.example"), QStringLiteral("인사팀")}});
                wait(600);
                shoot(*window, out + QStringLiteral("/mail-compose-chips-%1.png").arg(tag));
                s.attachments = {attachment(QStringLiteral("회의록.docx"), 182000, 0.33, std::nullopt, std::nullopt),
                                 attachment(QStringLiteral("분기 보고서 최종본 수정.pdf"), 20 * 1024 * 1024, 1, QStringLiteral("f1"), std::nullopt),
                                 attachment(QStringLiteral("사진.png"), 8 * 1024 * 1024, 0.5, std::nullopt, QStringLiteral("파일을 읽을 수 없습니다"))};
                view->ccField()->setSuggestions({});
                s.changes.notify();
                wait(600);
                shoot(*window, out + QStringLiteral("/mail-compose-attachments-%1.png").arg(tag));
                runDetached(showAttachmentSizeDialog(view), QStringLiteral("shot"));
                wait(600);
                shoot(*window, out + QStringLiteral("/mail-compose-size-dialog-%1.png").arg(tag));
                delete window;
                wait(100);
            }
            if (width == 1280) {
                auto* window = new QWidget;
                window->setObjectName(QStringLiteral("mail-shot-window"));
                window->setWindowTitle(QStringLiteral("메일"));
                auto* col = new QVBoxLayout(window);
                col->setContentsMargins(0, 0, 0, 0);
                const RouteDef branch{QStringLiteral("/mail"), [](const RouteState&) { return makeMailSectionPage(); },
                                      {RouteDef{QStringLiteral("compose"),
                                                [&container](const RouteState& st) {
                                                    std::optional<MailComposeDraft> d;
                                                    if (const auto* a = std::any_cast<MailComposeDraft>(&st.extra)) d = *a;
                                                    return mailComposePage(container, d);
                                                },
                                                {}},
                                       RouteDef{QStringLiteral(":folder/:uid"),
                                                [](const RouteState& st) {
                                                    return makeMailMessagePage(st.param(QStringLiteral("folder")), st.param(QStringLiteral("uid")));
                                                },
                                                {}}}};
                RouteState first;
                first.location = QStringLiteral("/mail/compose");
                first.extra = MailComposeDraft{.to = {QStringLiteral("u002@kesto.example")}, .subject = QStringLiteral("회의 자료 공유"),
                                               .body = QStringLiteral("내일 회의 자료를 보내 드립니다.")};
                auto* host = new MailSectionHost(container, branch, first);
                col->addWidget(new ToastPlacementScope(host));
                window->resize(width, 720);
                window->show();
                wait(300);
                RouteState next;
                next.location = QStringLiteral("/mail/INBOX/3");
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

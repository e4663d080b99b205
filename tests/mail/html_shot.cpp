// Screenshots of HTML bodies: the newsletter, the reply chain and the notice of the demo server,
// with outside pictures blocked and shown, every picture placeholder and a cut body, light and
// dark, at 1280, 720 and 390 pixels wide, and while a window is made narrower.
//   kesto-html-shot <out-dir>
// Run under xvfb-run with openbox for whole-screen shots.
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/api_error.h"
#include "mail/html/html_body_view.h"
#include "mail/html/html_prescan.h"
#include "mail/mail_inline_image.h"
#include "mail_routes.h"
#include "support/offline_shot.h"
#include "support/screenshot.h"
#include "ui/theme.h"

using namespace kesto;
using test::shoot;
using test::wait;

namespace {

// Encodes a filled image as PNG bytes in memory. The buffer writes straight into data through a
// pointer, so data has to be declared before it and outlive it.
QByteArray picture(int w, int h, QColor color) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray data;
    QBuffer out(&data);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return data;
}

// Pictures from memory: the server's by path, outside ones by address; others fail.
HtmlBodySettings settingsFor(const QString& html) {
    // Each call gives fresh settings, so two views built from the same body share no loader.
    HtmlBodySettings s;
    s.html = html;
    // The lambda captures nothing and takes src by value, so a suspended task does not depend on
    // the closure or on the caller's string.
    s.ownImages = [](QString src) -> QCoro::Task<QByteArray> {
        const std::optional<QString> path = mailInlineImagePath(src);
        if (!path) throw MailInlineImageRefused();
        // Only a path ending in /9/9 fails with the 404. The attachment image in kPlaceholders has
        // that ending; other accepted paths get the same 480 by 160 picture.
        if (!path->endsWith(QStringLiteral("/9/9"))) co_return picture(480, 160, QColor(0x33, 0x6D, 0xD2));
        throw ApiError(404, QStringLiteral("not_found"), QStringLiteral("첨부 파일을 찾을 수 없습니다"));
    };
    s.remoteImages = HtmlImageLoader([](QString address) -> QCoro::Task<QByteArray> {
        // Chooses the failure by a word in the address: of the two outside pictures in
        // kPlaceholders, gone.png ends in a network error and a.png in a picture.
        if (address.contains(QStringLiteral("gone"))) throw ApiError::network();
        co_return picture(120, 80, QColor(0xF0, 0xA9, 0x4F));
    });
    s.openLink = [](const QUrl&) { return false; };
    return s;
}

// One body with a case per paragraph. The \n in the second data image is a real line break inside
// the attribute, and the table's only data row has two cells under three headers. The text holds
// Korean letters, so it has to be read with fromUtf8.
const char* kPlaceholders =
    "<h3>그림 자리</h3>"
    "<p>데이터 그림: <img src=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==\" width=\"40\"></p>"
    "<p>깨진 데이터: <img src=\"data:image/png;base64,iVBO\nRw0K\"></p>"
    "<p>SVG: <img src=\"data:image/svg+xml;base64,PHN2Zy8+\"></p>"
    "<p>없는 첨부: <img src=\"/api/mail/attachments/inbox/9/9\"></p>"
    "<p>남의 주소: <img src=\"https://evil.example/a.png\"></p>"
    "<p>외부 그림: <img data-src=\"https://cdn.example.com/a.png\" alt=\"배너\"> "
    "<img data-src=\"https://cdn.example.com/gone.png\"></p>"
    "<blockquote>인용한 글</blockquote><pre>  코드 블록\n    들여쓰기</pre>"
    "<ol start=\"3\"><li>셋</li><li>넷<ul><li>안쪽</li></ul></li></ol>"
    "<table><tr><th>이름</th><th>값</th><th>비고</th></tr><tr><td>가</td><td>1</td></tr></table>"
    "<p><a href=\"https://example.com\">링크</a> <mark>강조</mark> <s>취소</s> <code>code()</code></p>";

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    test::OfflineShot shot = test::startOfflineShot(app);
    const QString out = shot.out;
    // Past the length bound in UTF-8: three bytes a Korean letter.
    QString cut = QStringLiteral("<p>");
    while (cut.size() < kMaxHtmlBytes / 3 + 1000) cut += QStringLiteral("긴 본문이 이어집니다. <b>굵게</b> 다음 문장.</p><p>");
    // The first string becomes part of the file names, and the loop below also compares it to
    // choose waits and extra shots. Renaming an entry means changing those comparisons too.
    const std::vector<std::pair<QString, QString>> bodies{
        {QStringLiteral("newsletter"), dev::DevMailAttachments::demoBody(QStringLiteral("newsletter"))},
        {QStringLiteral("reply"), dev::DevMailAttachments::demoBody(QStringLiteral("reply_chain"))},
        {QStringLiteral("notice"), dev::DevMailAttachments::demoBody(QStringLiteral("notice"))},
        {QStringLiteral("placeholders"), QString::fromUtf8(kPlaceholders)},
        {QStringLiteral("cut"), cut},
    };
    for (const Brightness b : {Brightness::light, Brightness::dark}) {
        // The theme is set before the windows of this round are built, so no view has to change
        // its colours while it is shown.
        ThemeController::instance().setBrightness(b, false);
        const QString t = b == Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");
        for (const auto& [name, html] : bodies) {
            for (const int width : {1280, 720, 390}) {
                // A new window and view for each body and width: showing the outside pictures in
                // one round cannot leak into the next blocked shot. The layout, scroll area and
                // view all end up owned by the window and go with it.
                QWidget window;
                window.setWindowTitle(QStringLiteral("KESTO v2"));
                auto* col = new QVBoxLayout(&window);
                col->setContentsMargins(16, 16, 16, 16);
                auto* scroll = new QScrollArea;
                // The view follows the width of the viewport. With 16 pixels of margin on both
                // sides, the 390 pixel window leaves the scroll area 358.
                scroll->setWidgetResizable(true);
                scroll->setFrameShape(QFrame::NoFrame);
                auto* view = new HtmlBodyView(settingsFor(html));
                scroll->setWidget(view);
                col->addWidget(scroll);
                window.resize(width, 720);
                window.show();
                // A fixed wait, not a signal: layout and picture tasks have to finish within it,
                // and the long body gets more time.
                wait(name == QLatin1String("cut") ? 4000 : 1200);
                shoot(window, out + QStringLiteral("/html-%1-%2-%3-blocked.png").arg(name).arg(width).arg(t));
                // Bodies without outside pictures get no -shown file. Where there are some, the
                // resizing and end shots below are taken with them already shown.
                if (view->hasRemoteImages()) {
                    view->showRemoteImages();
                    wait(800);
                    shoot(window, out + QStringLiteral("/html-%1-%2-%3-shown.png").arg(name).arg(width).arg(t));
                }
                // Runs at one width only, because the resizing names carry no width and a second
                // width would overwrite them.
                if (width == 1280 && name != QLatin1String("placeholders") && name != QLatin1String("cut")) {
                    // While resizing: the old layout stays, clipped, until the new one arrives.
                    window.resize(480, 720);
                    // Kept short on purpose of the shot: with a long wait here, the during and
                    // after pictures would show the same layout.
                    wait(30);
                    shoot(window, out + QStringLiteral("/html-%1-resizing-%2-during.png").arg(name).arg(t));
                    wait(800);
                    shoot(window, out + QStringLiteral("/html-%1-resizing-%2-after.png").arg(name).arg(t));
                }
                if (name == QLatin1String("cut")) {
                    // The maximum is read only now, after the layout has set the height; before
                    // that it would not be the end of the body.
                    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                    wait(300);
                    shoot(window, out + QStringLiteral("/html-%1-%2-%3-end.png").arg(name).arg(width).arg(t));
                }
            }
        }
    }
    return 0;
}

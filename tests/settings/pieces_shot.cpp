// Writes screenshots of the window content frame (large and compact) and a gallery of the list
// and panel pieces, light and dark.
//   kesto-pieces-shot <out-dir>
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "platform/window_content_frame.h"
#include "settings/list_pieces.h"
#include "chat/room_back.h"
#include "support/screenshot.h"
#include "ui/buttons.h"
#include "ui/page_forms.h"
#include "ui/paint_utils.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/ui_kit.h"

using namespace kesto;

namespace {

// A plain round avatar for the gallery rows, painted from the palette, so the rows need no
// container and no photo to load.
class Avatar : public QWidget {
public:
    explicit Avatar(const QString& initial) : initial_(initial) { setFixedSize(36, 36); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppPalette& pal = AppPalette::of(this);
        p.setPen(Qt::NoPen);
        p.setBrush(pal.avatarFill);
        p.drawEllipse(rect());
        // The pen was switched off so the circle gets no outline. It has to be set again before
        // the text, because drawText paints with the pen and would leave nothing visible.
        p.setPen(pal.avatarInk);
        p.setFont(themeOf(this).font(14, 700));
        p.drawText(rect(), Qt::AlignCenter, initial_);
    }

private:
    QString initial_;
};

// Gives the gallery its background. The colour is looked up at each paint, so it fits the
// brightness in force at that moment.
class Surface : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppPalette::of(this).surface); }
};

// A small navigation column for the frame's left side. The width of 64 less two margins of 12
// leaves 40, the same as the first size given to the buttons.
class Rail : public QWidget {
public:
    Rail() {
        setFixedWidth(64);
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(12, 16, 12, 16);
        for (char32_t g : {glyph::messageCircle, glyph::search, glyph::user, glyph::lock})
            col->addWidget(new AppIconButton(g, QStringLiteral("메뉴"), 40, 22, &AppPalette::iconInactive));
        col->addStretch();
    }
};

// The font is taken from the light theme for both tones, while the colour is passed as a palette
// member and not as a fixed value, so the label can pick it from its own palette.
TextBlock* heading(const QString& text) {
    auto* t = new TextBlock(text, appThemeFor(Brightness::light).font(12, 700), &AppPalette::textTertiary);
    t->setContentsMargins(0, 8, 0, 0);
    return t;
}

// Builds both columns anew on each call and returns a widget without a parent, which the caller
// must delete. The columns share the width 3 to 2, and the stretch at the end of each keeps its
// pieces at the top.
QWidget* gallery() {
    auto* root = new Surface;
    auto* cols = new QHBoxLayout(root);
    cols->setContentsMargins(16, 16, 16, 16);
    cols->setSpacing(24);

    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    left->addWidget(heading(QStringLiteral("SearchResultRow (검색어 \"민수\")")));
    // The search word has spaces around it here, unlike in the rows below, so the shot shows how
    // the row marks a match for an untrimmed word.
    left->addWidget(new SearchResultRow(QStringLiteral("sr-person-u1"), new Avatar(QStringLiteral("김")), QStringLiteral("김민수 매니저"),
                                        QStringLiteral("개발팀 · 민수라는 이름의 사람"), QStringLiteral(" 민수 "), {}));
    left->addWidget(new SearchResultRow(QStringLiteral("sr-room-r1"), new Avatar(QStringLiteral("민")), QStringLiteral("민수"),
                                        QStringLiteral("1:1 채팅"), QStringLiteral("민수"), {}));
    // A name with markup characters and an ampersand, to see in the picture whether they appear as
    // typed. The second text is empty, which shows the row without a subtitle.
    left->addWidget(new SearchResultRow(QStringLiteral("sr-room-r2"), new Avatar(QStringLiteral("<")), QStringLiteral("<b>민수</b> & 친구들"),
                                        QStringLiteral(""), QStringLiteral("민수"), {}));
    // The name repeated 24 times is far wider than the column, so the shot shows what the row does
    // with a title that does not fit.
    left->addWidget(new SearchResultRow(QStringLiteral("sr-room-r3"), new Avatar(QStringLiteral("프")),
                                        QStringLiteral("민수 프로젝트 ").repeated(24), QStringLiteral("그룹채팅 · 12명"), QStringLiteral("민수"), {}));
    left->addWidget(heading(QStringLiteral("EmptyStateMessage")));
    auto* empties = new QHBoxLayout;
    empties->addWidget(new EmptyStateMessage(std::nullopt, QStringLiteral("찾을 이름이나 단어를 적어 주세요")));
    empties->addWidget(new EmptyStateMessage(QStringLiteral("sr-empty"), QStringLiteral("‘민수’에 맞는 결과가 없어요")));
    empties->addWidget(new EmptyStateMessage(QStringLiteral("sr-error"), QStringLiteral("검색하지 못했어요. 잠시 뒤 다시 해 주세요."),
                                             new AppButton(ButtonKind::text, QStringLiteral("다시 시도"))));
    left->addLayout(empties);
    left->addStretch();
    cols->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    right->addWidget(heading(QStringLiteral("SidePanelSection / InfoLine / BackButton")));
    auto* back = new QHBoxLayout;
    back->addWidget(new BackButton([](QWidget* b) { goBackFromRoom(b); }));
    back->addStretch();
    right->addLayout(back);
    right->addWidget(new SidePanelSection(QStringLiteral("panel-today"), QStringLiteral("오늘 처리할 것"),
                                          new InfoLine(QStringLiteral("home-recent-empty"), QStringLiteral("아직 대화가 없어요"))));
    right->addWidget(new SidePanelSection(
        QStringLiteral("panel-agenda"), QStringLiteral("오늘 일정"),
        new InfoLine(QStringLiteral("home-agenda-error"), QStringLiteral("일정을 불러오지 못했어요"),
                     new AppButton(ButtonKind::text, QStringLiteral("다시 시도"))),
        new SidePanelIconButton(QStringLiteral("panel-agenda-open"), 0xE063, QStringLiteral("캘린더 열기"), {})));
    right->addWidget(new SidePanelSection(
        QStringLiteral("panel-favorites"), QStringLiteral("즐겨찾기"),
        new InfoLine(QStringLiteral("home-recent-error"), QStringLiteral("대화 목록을 불러오지 못했어요"),
                     new AppButton(ButtonKind::text, QStringLiteral("다시 시도"))),
        new SidePanelIconButton(QStringLiteral("panel-fav-add"), glyph::user, QStringLiteral("조직도에서 추가"), {})));
    right->addStretch();
    cols->addLayout(right, 2);
    return root;
}

// The content side of the frame: a title, and below it an empty state that takes all the remaining
// height through its stretch of 1.
QWidget* framePage() {
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(24, 24, 24, 24);
    col->addWidget(new TextBlock(QStringLiteral("대화"), appThemeFor(Brightness::light).font(19, 700), &AppPalette::textPrimary));
    col->addWidget(new EmptyStateMessage(QStringLiteral("sr-empty"), QStringLiteral("왼쪽에서 대화를 골라 주세요")), 1);
    return page;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    installUiKit();
    // Without an argument the pictures go to the current directory. mkpath also creates missing
    // parent directories and is content with a directory that exists.
    const QString out = app.arguments().value(1, QStringLiteral("."));
    QDir().mkpath(out);
    auto& theme = ThemeController::instance();

    for (Brightness b : {Brightness::light, Brightness::dark}) {
        const QString tone = b == Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");
        // Set before the frame and the gallery are built, so both start out in this tone. Each
        // pass writes three pictures, six in all.
        theme.setBrightness(b, false);
        {
            // Lives in its own block so that the frame is gone from the screen before the gallery
            // is shown.
            WindowContentFrame frame(new Rail, framePage(), WindowBackdropKind::gradient);
            frame.move(0, 0);
            // One frame serves both sizes, so the second picture shows the layout after a live
            // resize from large to compact. The names carry size and tone, as in
            // frame-880x640-dark.png.
            for (QSize size : {QSize(1280, 720), QSize(880, 640)}) {
                frame.resize(size);
                frame.show();
                test::wait(400);
                test::shoot(frame, QStringLiteral("%1/frame-%2x%3-%4.png").arg(out).arg(size.width()).arg(size.height()).arg(tone));
            }
        }
        {
            QWidget* g = gallery();
            g->move(0, 0);
            g->resize(1280, 720);
            g->show();
            // Runs for a moment after show() so that layout and painting are done before the
            // picture is taken.
            test::wait(400);
            test::shoot(*g, QStringLiteral("%1/pieces-%2.png").arg(out, tone));
            delete g;
        }
    }
    return 0;
}

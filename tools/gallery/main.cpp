// The UI kit gallery: every shared piece in one window, in the light or the dark theme.
//   kesto-gallery [--theme dark|light] [--shot out.png] [--size 1280x860]
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/badges.h"
#include "ui/focus_wrap.h"
#include "ui/tabs.h"
#include "ui/rows.h"
#include "ui/filter_chips.h"
#include "ui/avatar.h"
#include "ui/content_header.h"
#include "ui/floating_create_button.h"
#include "ui/icons/filled_star.h"
#include "ui/icons/whole_icon_motion.h"
#include "ui/marks.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/effects.h"
#include "ui/fields.h"
#include "ui/focus_ring.h"
#include "ui/format.h"
#include "ui/kit_style.h"
#include "ui/morph_button.h"
#include "ui/paint_utils.h"
#include "ui/panes.h"
#include "ui/scaffolding.h"
#include "ui/sliding_list_row.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/timed_notice_card.h"
#include "ui/toast.h"
#include "ui/ui_kit.h"

using namespace kesto;

namespace {

// The page behind the cards.
class Page : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppPalette::of(this).background); }

public:
    // paintEvent reads the background colour from the palette on each paint and caches nothing, so
    // a repaint is enough to make the page follow a theme change.
    Page() { repaintOnPaletteChange(this); }
};

// A square of one palette colour with its name.
class Swatch : public QWidget {
public:
    // The caller names a palette field, not a colour, for example &AppPalette::teal. The field is
    // looked up again on each paint, so one swatch shows the right shade in both themes.
    Swatch(QColor AppPalette::*color, const QString& name) : color_(color) {
        setFixedSize(76, 52);
        setToolTip(name);
        auto* col = new QVBoxLayout(this);
        // The 32 px top margin keeps the label clear of the square, which ends near y = 29. With
        // the fixed height of 52 that leaves 20 px for one line of text.
        col->setContentsMargins(0, 32, 0, 0);
        auto* label = new TextBlock(name, themeOf(this).font(10, 400), &AppPalette::textSecondary, this);
        label->setMaximumLines(1);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        col->addWidget(label);
        repaintOnPaletteChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppPalette& pal = AppPalette::of(this);
        p.setPen(QPen(pal.border, 1));
        // The member pointer is applied to the palette in force now. Storing the QColor itself in
        // the constructor would freeze the swatch in the theme it was built under.
        p.setBrush(pal.*color_);
        // The square is centred: 18.5 on the left plus 39 wide leaves 18.5 of the 76 px on the
        // right. The half-pixel offsets put the 1 px border on whole pixels, so it stays sharp
        // with antialiasing on.
        p.drawRoundedRect(QRectF(18.5, 0.5, 39, 28), 6, 6);
    }

private:
    // Selects a field of AppPalette and holds no colour of its own.
    QColor AppPalette::*color_;
};

// Section title. It has no parent until section() adds it to the card's layout, which then owns
// it. The font is taken from the light theme whichever theme is showing, while the colour is
// passed as a palette field.
TextBlock* caption(const QString& text) {
    auto* t = new TextBlock(text, appThemeFor(Brightness::light).font(TextRole::titleSmall), &AppPalette::textPrimary);
    t->setMaximumLines(1);
    return t;
}

// Like caption() but smaller, in the secondary colour and with no line limit set, so longer
// explanations can be used. Callers may change the colour or line height on the returned block.
TextBlock* note(const QString& text) {
    auto* t = new TextBlock(text, appThemeFor(Brightness::light).font(TextRole::bodySmall), &AppPalette::textSecondary);
    return t;
}

// Wraps a finished layout in a titled card. The body must not belong to a widget yet: addLayout
// makes it a child of the card's column, and the widgets inside it become children of the card.
// The returned card has no parent until a page grid takes it.
CardFrame* section(const QString& title, QLayout* body) {
    auto* card = new CardFrame;
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(16, 14, 16, 16);
    col->setSpacing(10);
    col->addWidget(caption(title));
    col->addLayout(body);
    // Cards in one grid row share the height of the tallest. The stretch takes up the spare
    // height, so that a short section keeps its content at the top instead of spreading it out.
    col->addStretch();
    return card;
}

// Lines widgets up at their own size, centred vertically, and by default pushes them to the left
// with a trailing stretch. The layout is returned without a parent, so the caller has to add it to
// another layout for the widgets to get an owner.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets, bool stretch = true) {
    auto* r = new QHBoxLayout;
    r->setSpacing(8);
    for (QWidget* w : widgets) r->addWidget(w, 0, Qt::AlignVCenter);
    if (stretch) r->addStretch();
    return r;
}

QWidget* buttonsSection() {
    auto* col = new QVBoxLayout;
    auto* solid = new AppButton(ButtonKind::solid, QStringLiteral("보내기"));
    // main looks this name up to give the button keyboard focus, so the two strings have to change
    // together.
    solid->setObjectName(QStringLiteral("gallery-solid"));
    auto* disabled = new AppButton(ButtonKind::solid, QStringLiteral("보내기"));
    disabled->setEnabled(false);
    auto* danger = new AppButton(ButtonKind::solid, QStringLiteral("나가기"));
    danger->setDanger(true);
    col->addLayout(row({solid, new AppButton(ButtonKind::outlined, QStringLiteral("취소")),
                        new AppButton(ButtonKind::text, QStringLiteral("더 보기")), disabled, danger}));
    auto* chipOn = new ChipButton(QStringLiteral("안 읽음"));
    chipOn->setChecked(true);
    auto* sw = new ToggleSwitch;
    sw->setChecked(true);
    auto* check = new QCheckBox(QStringLiteral("자동 로그인"));
    check->setChecked(true);
    auto* radio = new QRadioButton(QStringLiteral("표준"));
    radio->setChecked(true);
    col->addLayout(row({chipOn, new ChipButton(QStringLiteral("즐겨찾기")), new ChipButton(QStringLiteral("그룹")),
                        new ToggleSwitch, sw}));
    col->addLayout(row({check, new QCheckBox(QStringLiteral("알림")), radio, new QRadioButton(QStringLiteral("흰색"))}));
    auto* bar = new QProgressBar;
    bar->setRange(0, 100);
    bar->setValue(62);
    // The bar is 4 px high, which leaves no room for the percentage text.
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    col->addWidget(bar);
    return section(QStringLiteral("버튼과 선택"), col);
}

QWidget* inputsSection() {
    auto* col = new QVBoxLayout;
    col->setSpacing(12);
    auto* plain = new QLineEdit;
    plain->setPlaceholderText(QStringLiteral("이름이나 부서로 찾기"));
    auto* error = new QLineEdit(QStringLiteral("kesto@@example"));
    // This marks the field itself. The message under it is a separate note, recoloured below from
    // the secondary colour to the danger colour.
    setFieldError(error, true);
    auto* errorText = note(QStringLiteral("메일 주소를 확인해 주세요"));
    errorText->setColor(&AppPalette::danger);
    col->addWidget(plain);
    col->addWidget(error);
    col->addWidget(errorText);
    // The two underlined fields differ in their keyboard action: next on this one, because another
    // field follows, and done on the last one.
    auto* id = new UnderlineTextField({QStringLiteral("사번"), glyph::user, false, false, KeyboardAction::next, {}});
    id->editor()->setText(QStringLiteral("20240117"));
    col->addWidget(id);
    col->addWidget(new UnderlineTextField({QStringLiteral("비밀번호"), glyph::lock, true, false, KeyboardAction::done, {}}));
    return section(QStringLiteral("입력"), col);
}

QWidget* badgesSection() {
    auto* col = new QVBoxLayout;
    auto* muted = new RoomUnreadBadge(8, true);
    // The counts have one, two and four digits, so the change of badge width, or any shortening of
    // a large number, can be compared side by side.
    col->addLayout(row({new CountBadge(3), new CountBadge(27), new CountBadge(1234), new RoomUnreadBadge(12), muted}));
    QStringList sizes;
    // Values around the steps of 1024: zero, one below the first step (1023), one and a half steps
    // (1536), one below 1024 squared (1048575), exactly 1024 cubed, and five times 1024 to the
    // fourth. The 5 has to be a qint64 before the shift, since shifting a 32-bit int by 40 is
    // undefined.
    for (qint64 n : {qint64(0), qint64(1023), qint64(1536), qint64(1048575), qint64(1073741824), qint64(5) << 40})
        sizes << formatFileSize(n);
    col->addWidget(note(sizes.join(QStringLiteral("   ·   "))));
    auto* swatches = new QGridLayout;
    swatches->setSpacing(4);
    // Each entry pairs a palette field with the label to show. A new colour needs just a new
    // entry, because the grid position is worked out from the running index.
    const std::pair<QColor AppPalette::*, const char*> colours[] = {
        {&AppPalette::accentFill, "accentFill"}, {&AppPalette::accent, "accent"},   {&AppPalette::accentSoft, "accentSoft"},
        {&AppPalette::violetFill, "violetFill"}, {&AppPalette::success, "success"}, {&AppPalette::warning, "warning"},
        {&AppPalette::danger, "danger"},         {&AppPalette::teal, "teal"},       {&AppPalette::pink, "pink"},
        {&AppPalette::canvas, "canvas"},         {&AppPalette::surface, "surface"}, {&AppPalette::inverseSurface, "inverse"}};
    int i = 0;
    for (auto [field, name] : colours) {
        // Six swatches to a row: index 7 goes to row 1, column 1, and the twelve entries fill two
        // rows exactly.
        swatches->addWidget(new Swatch(field, QString::fromLatin1(name)), i / 6, i % 6);
        ++i;
    }
    col->addLayout(swatches);
    return section(QStringLiteral("배지, 크기, 색"), col);
}

// Builds one button and puts it straight into the given state, so each stage can be seen without
// running a real transfer. An empty width leaves the button without a fixed one, and an empty
// progress means the amount done is unknown.
MorphButton* morph(const QString& key, MorphStyle style, MorphLabels labels, std::optional<int> width, int height,
                   MorphState state, std::optional<double> progress = {}) {
    // The flag after the height follows the style, so collapse buttons get true and pill buttons
    // false. Both callbacks do nothing, since no work stands behind these buttons.
    auto* b = new MorphButton({key, style, labels, width, height, style == MorphStyle::collapse,
                               std::chrono::milliseconds(1200), [] {}, [] {}});
    // The progress is set before the state, so a button entering the busy state already has its
    // fraction, or the lack of one.
    b->setProgress(progress);
    b->setState(state);
    return b;
}

QWidget* morphSection() {
    auto* col = new QVBoxLayout;
    col->setSpacing(12);
    // The four labels go in the order idle, busy, done, failed, which is also the order of the
    // first four buttons below.
    const MorphLabels upload{QStringLiteral("올리기"), QStringLiteral("올리는 중"), QStringLiteral("보냈어요"),
                             QStringLiteral("닫기")};
    const MorphLabels download{QStringLiteral("받기"), QStringLiteral("받는 중"), QStringLiteral("열기"),
                               QStringLiteral("다시 받기")};
    col->addLayout(row({morph("upload-idle", MorphStyle::pill, upload, 104, 32, MorphState::idle),
                        morph("upload-busy", MorphStyle::pill, upload, 104, 32, MorphState::busy, 0.4),
                        morph("upload-done", MorphStyle::pill, upload, 104, 32, MorphState::done),
                        morph("upload-failed", MorphStyle::pill, upload, 104, 32, MorphState::failed)}));
    // Two of these are busy: one with a progress of 0.47 and one with no progress value, to show
    // the known and the unknown amount next to each other. The last one is a 44 by 44 square, much
    // narrower than the others at 84.
    col->addLayout(row({morph("download-idle", MorphStyle::collapse, download, 84, 32, MorphState::idle),
                        morph("download-busy", MorphStyle::collapse, download, 84, 32, MorphState::busy, 0.47),
                        morph("download-spin", MorphStyle::collapse, download, 84, 32, MorphState::busy),
                        morph("download-done", MorphStyle::collapse, download, 84, 32, MorphState::done),
                        morph("download-failed", MorphStyle::collapse, download, 84, 32, MorphState::failed),
                        morph("download-compact", MorphStyle::collapse, download, 44, 44, MorphState::idle)}));
    // This one has no width and is added straight to the column instead of through row(), so no
    // trailing stretch competes with it for the width of the card.
    col->addWidget(morph("draft-submit", MorphStyle::pill,
                         {QStringLiteral("상신"), QStringLiteral("올리는 중"), QStringLiteral("올렸어요"),
                          QStringLiteral("다시 시도")},
                         std::nullopt, 48, MorphState::idle));
    return section(QStringLiteral("진행 버튼"), col);
}

QWidget* dialogSection() {
    auto* col = new QVBoxLayout;
    col->setSpacing(12);
    auto* body = note(QStringLiteral("대화방에서 나가면 대화 내용이 모두 지워집니다. 계속할까요?"));
    body->setLineHeight(1.5);
    col->addWidget(body);
    // Here the action after the confirm label is a function that does nothing, while the second
    // set below passes an empty one. That shows the buttons both with and without something to
    // run.
    col->addWidget(new DialogActions({QStringLiteral("나가기"), [] {}, QStringLiteral("취소"), {}, true, true}));
    col->addWidget(new DialogActions({QStringLiteral("저장"), {}, QStringLiteral("취소"), {}, true, false}));
    return section(QStringLiteral("대화상자 동작"), col);
}

QWidget* listSection() {
    auto* col = new QVBoxLayout;
    col->setSpacing(0);
    const QStringList names{QStringLiteral("개발팀 주간 회의"), QStringLiteral("김하늘"), QStringLiteral("디자인 검토"),
                            QStringLiteral("총무팀 공지")};
    int i = 0;
    for (const QString& n : names) {
        // The line is built without a parent and handed to SlidingListRow, which is what goes into
        // the column. Adding the line to the column as well would take it out of its row.
        auto* line = new QWidget;
        auto* r = new QHBoxLayout(line);
        r->setContentsMargins(4, 10, 4, 10);
        auto* name = new TextBlock(n, appThemeFor(Brightness::light).font(TextRole::bodyLarge), &AppPalette::textPrimary);
        name->setMaximumLines(1);
        // The stretch of 1 gives the name all the spare width, which keeps the badge at the right
        // edge however short the name is.
        r->addWidget(name, 1);
        auto* badge = new PulsingUnreadBadge;
        // The counts for the four rows come out as 3, 0, 9 and 12, so the second row shows how a
        // row looks with nothing unread. The third argument is true for the last row alone.
        badge->rebuild(1, i == 1 ? 0 : 3 * (i + 1), i == 3, true);
        r->addWidget(badge);
        col->addWidget(new SlidingListRow(line, i, true, n));
        // Dividers go between rows, not after the last one: four names give three dividers.
        if (i + 1 < names.size()) col->addWidget(new Divider);
        ++i;
    }
    return section(QStringLiteral("목록 줄"), col);
}

QWidget* noticeSection() {
    auto* col = new QVBoxLayout;
    // The card is given a function that builds its content, not a finished widget. Each call makes
    // a new row without a parent and returns it, so nothing from outside is captured and no widget
    // is shared between calls.
    auto* card = new TimedNoticeCard({[](const TimedNoticeActions& a) {
                                          auto* w = new QWidget;
                                          auto* r = new QHBoxLayout(w);
                                          r->setContentsMargins(0, 0, 0, 0);
                                          auto* t = note(QStringLiteral("결재 문서 2건이 도착했습니다"));
                                          t->setColor(&AppPalette::textPrimary);
                                          r->addWidget(t, 1);
                                          auto* open = new AppButton(ButtonKind::text, QStringLiteral("열기"));
                                          // The button is enabled just when the card passes a
                                          // first action, so the content never offers a button
                                          // with nothing behind it. The bool() is needed because a
                                          // function object does not convert to bool implicitly in
                                          // a call argument.
                                          open->setEnabled(bool(a.first));
                                          r->addWidget(open);
                                          return w;
                                      },
                                      {}, {}, {}, {}, {}, {}});
    col->addWidget(card);
    auto* blurred = new TextBlock(QStringLiteral("흐리게 사라지는 내용"), appThemeFor(Brightness::light).font(16, 700),
                                  &AppPalette::accent);
    col->addWidget(new BlurFadeBox(blurred, 1.5, 0.6));
    auto* empty = new EmptyPane(QStringLiteral("사내대화"), QStringLiteral("대화방을 골라 주세요"));
    // Gives the pane a height of its own, so the empty look has room inside a card that is
    // otherwise sized by its content.
    empty->setMinimumHeight(180);
    col->addWidget(empty);
    return section(QStringLiteral("알림 카드와 빈 화면"), col);
}

// ---- the kit core page ------------------------------------------------------------------------

// The home screen's gradient, for the glass panel to blur.
class GradientPage : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const AppPalette& pal = AppPalette::of(this);
        // The gradient runs from the top left to the bottom right corner of the current size. It
        // is made anew on each paint, so it still spans the page after a resize.
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, pal.gradientStart);
        g.setColorAt(1, pal.gradientEnd);
        p.fillRect(rect(), g);
        // Some shapes behind the glass, so its blur shows.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 150));
        // The centres move with the page but the shapes keep their size. On a page of 400 by 200
        // the circle spans x 74 to 166 and y 44 to 136, wholly behind the panel that
        // glassSection() places at 40 to 300 by 40 to 150. The rectangle starts at x = 220 and
        // ends at 310, so it also shows the panel's right edge.
        p.drawEllipse(QPointF(width() * 0.3, height() * 0.45), 46, 46);
        p.setBrush(QColor(255, 210, 90, 200));
        p.drawRoundedRect(QRectF(width() * 0.55, height() * 0.25, 90, 60), 12, 12);
    }

public:
    GradientPage() { repaintOnPaletteChange(this); }
};

QWidget* switchesSection() {
    auto* col = new QVBoxLayout;
    auto* on = new ToggleSwitch;
    on->setChecked(true);
    auto* offDisabled = new ToggleSwitch;
    offDisabled->setEnabled(false);
    auto* onDisabled = new ToggleSwitch;
    onDisabled->setChecked(true);
    onDisabled->setEnabled(false);
    auto* focused = new ToggleSwitch;
    // main gives this switch the focus by name. It is left unchecked and enabled, because a
    // disabled widget cannot take keyboard focus.
    focused->setObjectName(QStringLiteral("gallery-switch-focus"));
    col->addLayout(row({new ToggleSwitch, on, offDisabled, onDisabled, focused}));
    // The words describe the switches above from left to right, so a change of order there needs
    // the same change here.
    col->addWidget(note(QStringLiteral("끔 · 켬 · 꺼진 채 사용 불가 · 켜진 채 사용 불가 · 키보드 초점")));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    const std::pair<const char*, StatusMarkTone> tones[] = {
        {"대기", StatusMarkTone::waiting}, {"진행", StatusMarkTone::progress}, {"승인", StatusMarkTone::done},
        {"반려", StatusMarkTone::rejected}, {"방장", StatusMarkTone::info}, {"예시 데이터", StatusMarkTone::waiting}};
    // The labels are UTF-8 literals with Korean text, so they go through fromUtf8. Latin-1 would
    // turn each byte into a character of its own.
    for (const auto& [label, tone] : tones) chips->addWidget(new StatusChip(QString::fromUtf8(label), tone));
    chips->addStretch();
    col->addLayout(chips);
    auto* marks = new QHBoxLayout;
    marks->setSpacing(10);
    // There is no widget yet to ask for a palette, so it comes from the controller's current
    // brightness. The marks below are given the colours themselves, not palette fields, so the
    // brightness has to be set before this page is built, as main does.
    const AppPalette& pal = AppPalette::of(appThemeFor(ThemeController::instance().brightness()));
    for (auto shape : {CalendarLegendMark::circle, CalendarLegendMark::square, CalendarLegendMark::triangle,
                       CalendarLegendMark::diamond}) {
        // Each shape appears small, large and as a dot with a soft second colour, which shows
        // whether the four can still be told apart at the smallest size.
        marks->addWidget(new ShapeMark(shape, pal.accent, 6));
        marks->addWidget(new ShapeMark(shape, pal.accent, 12));
        marks->addWidget(new ShapeDot(shape, pal.accent, pal.accentSoft));
    }
    marks->addWidget(makeFilledStarView(16, pal.warning, QStringLiteral("별표")));
    marks->addWidget(makeFilledStarView(22, pal.warning, QStringLiteral("별표")));
    marks->addStretch();
    col->addLayout(marks);
    auto* meta = new MetaLine(QStringLiteral("2분기 예산안 검토 요청"), QStringLiteral("오후 2:30"));
    col->addWidget(meta);
    col->addWidget(new CountSectionHeader(QStringLiteral("프로젝트"), 12));
    col->addWidget(new AddableSectionHeader(0xE176, QStringLiteral("잦은 연락처"), 3, QStringLiteral("fav-add-person"), [] {}));
    col->addWidget(new SectionHint(QStringLiteral("자주 연락하는 사람을 추가해 두면 여기서 바로 찾을 수 있어요.")));
    auto* count = new AnimatedCountLabel;
    count->setCount(27);
    col->addLayout(row({note(QStringLiteral("세는 숫자")), count}));
    return section(QStringLiteral("스위치, 상태 칩, 표시"), col);
}

QWidget* cardSection() {
    // The buttons have no parent here and are passed to the header by pointer. Six of them plus
    // three menu entries give the header enough to fold away when it gets narrow.
    std::vector<QWidget*> actions = {
        new HeaderIconButton(QStringLiteral("mail-reply"), 0xE048, QStringLiteral("답장"), [] {}),
        new HeaderIconButton(QStringLiteral("mail-flag"), 0xE176, QStringLiteral("별표"), [] {}, true),
        new HeaderIconButton(QStringLiteral("mail-forward"), 0xE0B2, QStringLiteral("전달"), [] {}),
        new HeaderIconButton(QStringLiteral("mail-archive"), 0xE0F7, QStringLiteral("보관"), [] {}),
        new HeaderIconButton(QStringLiteral("mail-folder"), 0xE0D7, QStringLiteral("폴더로"), [] {}),
        new HeaderIconButton(QStringLiteral("mail-people"), 0xE1A4, QStringLiteral("받는 사람"), [] {}),
    };
    // The second menu entry has an empty action and the last one sets the closing flag, so one
    // menu shows a normal, an action-less and a specially marked entry. The name at the end is the
    // one main clicks for --open-menu.
    auto* header = new ContentHeader({QStringLiteral("분기 보고서 초안 공유드립니다"), nullptr, actions,
                                      {{QStringLiteral("mail-read"), QStringLiteral("읽음으로 표시"), 0xE06C, [] {}, false},
                                       {QStringLiteral("mail-move"), QStringLiteral("이동"), 0xE0D7, {}, false},
                                       {QStringLiteral("mail-delete"), QStringLiteral("지우기"), 0xE1B2, [] {}, true}},
                                      QStringLiteral("gallery-content-menu")});
    auto* body = new QWidget;
    auto* bcol = new QVBoxLayout(body);
    bcol->setContentsMargins(24, 16, 24, 16);
    bcol->addWidget(new PageHead(QStringLiteral("분기 보고서"), QStringLiteral("재무팀 · 3월 28일")));
    auto* detailBody = new TextBlock(QStringLiteral("안쪽 패널: 카드 안에서는 테두리 없이 안쪽 면 색으로 놓입니다."),
                                     appThemeFor(Brightness::light).font(13, 400), &AppPalette::textSecondary);
    bcol->addWidget(new DetailCard(detailBody, {QMargins(14, 12, 14, 12), 420, true}));
    bcol->addStretch();
    // The card is put together from the inside out: header and body go into the pane, the pane
    // into the card, and the card into the section's column.
    auto* pane = new HeaderedPane(header, body);
    auto* card = new ContentCard(pane);
    card->setBackdrop(&AppPalette::surface);  // it sits on a section card here
    card->setMinimumHeight(260);
    auto* col = new QVBoxLayout;
    col->addWidget(card);
    return section(QStringLiteral("콘텐츠 카드와 접히는 머리말"), col);
}

QWidget* emptySection() {
    auto* col = new QVBoxLayout;
    // The message holds a line break of its own, so two lines of text show even when the card is
    // wide enough for one.
    auto* empty = new EmptyState(0xE0F7, QStringLiteral("지금 결재할 문서가 없어요"),
                                 QStringLiteral("내 차례가 되면 여기에 보여요.\n처리한 문서는 ‘완료’에 있어요."),
                                 new AppButton(ButtonKind::outlined, QStringLiteral("새로 고침")));
    empty->setMinimumHeight(280);
    col->addWidget(empty);
    return section(QStringLiteral("빈 상태"), col);
}

QWidget* glassSection() {
    // The page gets its height from the minimum set here, since it has no layout to give it one.
    // 200 px leaves room for the panel, whose lower edge is at 40 + 110 = 150.
    auto* page = new GradientPage;
    page->setMinimumHeight(200);
    auto* glassBody = new QWidget;
    auto* gcol = new QVBoxLayout(glassBody);
    gcol->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("오늘 할 일 3건"));
    QFont f = appThemeFor(Brightness::light).font(16, 700);
    title->setFont(f);
    gcol->addWidget(title);
    gcol->addWidget(new QLabel(QStringLiteral("결재 2 · 일정 1")));
    auto* glass = new GlassPanel(glassBody, page);
    // The page has no layout, so the panel is placed by hand and stays at this spot when the page
    // grows. The gradient and part of the shapes remain uncovered around it for comparison.
    glass->setGeometry(40, 40, 260, 110);
    auto* col = new QVBoxLayout;
    col->addWidget(page);
    return section(QStringLiteral("유리 패널"), col);
}

QWidget* floatingSection() {
    auto* phone = new QWidget;
    auto* pcol = new QVBoxLayout(phone);
    pcol->setContentsMargins(0, 0, 16, 0);
    // The stretch of 1 lets the empty state take all the free height, which pushes the button to
    // the bottom right as on a phone screen. The right margin and the spacing below hold it 16 px
    // from both edges.
    pcol->addWidget(new EmptyState(0xE116, QStringLiteral("대화가 없어요")), 1);
    pcol->addWidget(new FloatingCreateButton(QStringLiteral("새 대화"), 0xE116, [] {}, QStringLiteral("talk-new")), 0,
                    Qt::AlignRight);
    pcol->addSpacing(16);
    // A scope of its own inside the section. main finds it by name and passes its child to
    // showSnackMessage, so the message belongs to this small area and can be seen together with
    // the button.
    auto* scope = new ToastPlacementScope(phone);
    scope->setObjectName(QStringLiteral("gallery-phone-scope"));
    scope->setMinimumSize(320, 280);
    auto* col = new QVBoxLayout;
    col->addWidget(scope);
    return section(QStringLiteral("스낵 위의 만들기 단추"), col);
}

QWidget* buildCorePage() {
    auto* page = new Page;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setSpacing(16);
    grid->addWidget(switchesSection(), 0, 0);
    grid->addWidget(cardSection(), 0, 1);
    grid->addWidget(emptySection(), 1, 0);
    grid->addWidget(glassSection(), 1, 1);
    // Starts in row 0 and spans two rows, so the phone-shaped section gets the full height of the
    // page next to the four others.
    grid->addWidget(floatingSection(), 0, 2, 2, 1);
    for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
    return page;
}

// ---- the kit controls page --------------------------------------------------------------------

QWidget* listHeaderSection() {
    auto* col = new QVBoxLayout;
    FilterChipBar::Options chips;
    const char* labels[] = {"전체", "안읽음", "회의", "즐겨찾기", "받은메일", "보낸메일", "임시보관", "스팸"};
    // The keys are made from the index, c0 to c7. The selection and the counts below refer to
    // chips by these keys, so putting a label in the middle moves them to other chips.
    for (int i = 0; i < 8; ++i) chips.items.push_back({{}, QString::fromUtf8(labels[i]), QStringLiteral("c%1").arg(i)});
    chips.selected = QStringLiteral("c3");
    // Three chips have a count: 7, 1000 and 42, which are one, four and two digits long. The
    // others, the selected c3 among them, have no entry.
    chips.counts = {{QStringLiteral("c1"), 7}, {QStringLiteral("c2"), 1000}, {QStringLiteral("c4"), 42}};
    auto* bar = new FilterChipBar(chips);
    bar->setObjectName(QStringLiteral("gallery-chip-bar"));
    ListSearchConfig search;
    search.fieldKey = QStringLiteral("mail-search");
    search.hint = QStringLiteral("메일 찾기");
    search.toggleKey = QStringLiteral("mail-search-toggle");
    search.toggleLabel = QStringLiteral("메일 찾기");
    search.maxLength = 200;
    search.onClose = [] {};
    auto* header = new ListHeader({QStringLiteral("메일"), {new HeaderIconButton(QStringLiteral("mail-compose"), 0xE13D, QStringLiteral("메일 쓰기"), [] {})},
                                   bar, search, false});
    header->setObjectName(QStringLiteral("gallery-list-header"));
    // Holds the header to the width of a narrow list column, since the section card itself may be
    // much wider.
    header->setMaximumWidth(380);
    col->addWidget(header);
    std::vector<UnderlineTabs::Item> tabs{{QStringLiteral("all"), QStringLiteral("전체")},
                                          {QStringLiteral("people"), QStringLiteral("사람")},
                                          {QStringLiteral("rooms"), QStringLiteral("대화방")}};
    auto* utabs = new UnderlineTabs(tabs, QStringLiteral("people"), [](const QString&) {});
    // The counts are matched by tab key and given as text. The rooms tab is left out, which shows
    // a tab without a count beside two that have one.
    utabs->setCounts({{QStringLiteral("all"), QStringLiteral("12")}, {QStringLiteral("people"), QStringLiteral("4")}});
    col->addWidget(utabs);
    col->addLayout(row({new SearchLauncher(QStringLiteral("top-search"), [] {}, QStringLiteral("통합 검색 (Ctrl+K)")),
                        new ToggleIconButton(QStringLiteral("top-panel"), 0xE115, QStringLiteral("오른쪽 패널"), [] {}, true),
                        new ToggleIconButton(QStringLiteral("cal-prev"), 0xE06F, QStringLiteral("다음"), [] {}),
                        new SortGlyph(false), new SortGlyph(true)}));
    return section(QStringLiteral("목록 머리 · 칩 · 탭"), col);
}

QWidget* rowsSection() {
    auto* col = new QVBoxLayout;
    col->setSpacing(0);
    // Builds a two-line row. There is no widget yet when the fonts are needed, so the theme is
    // asked for with a null widget.
    auto rowOf = [](const QString& title, const QString& sub, bool selected) {
        auto* content = new QWidget;
        auto* c = new QVBoxLayout(content);
        c->setContentsMargins(0, 0, 0, 0);
        c->setSpacing(2);
        c->addWidget(new TextBlock(title, themeOf(nullptr).font(14, 700), &AppPalette::textPrimary));
        c->addWidget(new TextBlock(sub, themeOf(nullptr).font(13, 400), &AppPalette::textSecondary));
        // The texts cover the row, so without this the content would take the hover and the
        // clicks, and they would not go straight to the row around it.
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        SelectableRow::Options o;
        o.child = content;
        o.selected = selected;
        o.onTap = [] {};
        return new SelectableRow(o);
    };
    col->addWidget(rowOf(QStringLiteral("주간 회의록"), QStringLiteral("이서연 · 오전 9:12"), true));
    auto* hovered = rowOf(QStringLiteral("출장 신청서"), QStringLiteral("박지훈 · 어제"), false);
    // main sends this row an enter event by name, so that the hover look shows without a real
    // mouse.
    hovered->setObjectName(QStringLiteral("gallery-hover-row"));
    col->addWidget(hovered);
    col->addWidget(rowOf(QStringLiteral("예산 검토 요청"), QStringLiteral("최유진 · 12월 28일"), false));
    col->addSpacing(8);
    col->addWidget(new MenuRow(QStringLiteral("settings-general"), 0xE154, QStringLiteral("일반"), true, false, [] {}));
    col->addWidget(new MenuRow(QStringLiteral("settings-alerts"), 0xE059, QStringLiteral("알림"), false, false, [] {}));
    col->addWidget(new MenuRow(QStringLiteral("more-about"), 0xE19F, QStringLiteral("정보"), false, true, [] {}));
    col->addSpacing(8);
    col->addWidget(new SwitchRow(QStringLiteral("notify-switch"), true, [](bool) {},
                                 new TextBlock(QStringLiteral("알림 받기"), themeOf(nullptr).font(14, 500), &AppPalette::textPrimary),
                                 new TextBlock(QStringLiteral("새 메시지를 알려 드려요"), themeOf(nullptr).font(12, 400), &AppPalette::textTertiary)));
    // This row has an empty callback and no second text, in contrast to the one above, which has
    // both.
    col->addWidget(new SwitchRow(QStringLiteral("dnd-switch"), false, {},
                                 new TextBlock(QStringLiteral("방해 금지 (사용 안 함)"), themeOf(nullptr).font(14, 500), &AppPalette::textPrimary)));
    return section(QStringLiteral("선택 행 · 메뉴 행 · 스위치 행"), col);
}

QWidget* tabsAvatarsSection() {
    auto* col = new QVBoxLayout;
    auto* tabs = new QHBoxLayout;
    const std::tuple<const char*, char32_t, qint64, bool> items[] = {
        {"채팅", 0xE116, 5, true}, {"메일", 0xE10F, 120, false}, {"결재", 0xE241, 0, false}, {"더보기", 0xE115, 0, false}};
    for (auto [label, icon, count, selected] : items) {
        BadgedTabItem::Options o;
        o.label = QString::fromUtf8(label);
        // The same icon is used for both states, so a selected tab differs here by its other
        // styling alone.
        o.icon = o.selectedIcon = icon;
        o.count = count;
        o.selected = selected;
        o.countWord = QStringLiteral("안 읽음");
        tabs->addWidget(new BadgedTabItem(o));
    }
    tabs->addStretch();
    col->addLayout(tabs);
    auto* sizes = new QHBoxLayout;
    sizes->setSpacing(10);
    QImage photo(96, 96, QImage::Format_ARGB32);
    {
        // The block ends the painter's life before the image is saved. An image should not be read
        // while a painter is still active on it.
        QPainter p(&photo);
        QLinearGradient g(0, 0, 96, 96);
        g.setColorAt(0, QColor(0x7a, 0xa7, 0xe8));
        g.setColorAt(1, QColor(0x2f, 0x5f, 0xb3));
        p.fillRect(photo.rect(), g);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 220));
        p.drawEllipse(QPointF(48, 38), 17, 17);
        // The centre lies below the image, so just the top of the ellipse shows: it starts at y =
        // 70 and is cut off at 96, which makes the shoulders under the head.
        p.drawEllipse(QPointF(48, 100), 34, 30);
    }
    // The image is encoded as PNG in memory, because the avatars are given the bytes of an image
    // file and not a QImage. The buffer writes straight into this array.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "PNG");
    const char* names[] = {"김민준", "이서연", "Alice", "박지훈", "최유진", "정하늘", "강도윤", "윤서아", "남궁민수"};
    const char* presences[] = {"online", "away", "busy", "offline", "", "online", "vacation", "busy", "online"};
    // Names, presences and sizes are read by the same index, and the loop below has a fixed count
    // of 9. A new avatar needs an entry in all three arrays and a higher count.
    const int px[] = {21, 32, 36, 40, 46, 48, 52, 56, 64};
    for (int i = 0; i < 9; ++i) {
        const QString presence = QString::fromLatin1(presences[i]);
        // An empty presence is passed as no value at all, which here is the avatar of 46 px. Any
        // other text is passed on unchanged.
        auto* a = new PersonAvatar({QString::fromUtf8(names[i]), std::nullopt, px[i],
                                    presence.isEmpty() ? std::nullopt : std::optional<QString>(presence)});
        // The photo goes to the avatars of 32 and 64 px, so it can be judged small and large while
        // the rest show the look without a photo.
        if (i == 1 || i == 8) a->setPhotoBytes(bytes);
        // Aligned at the bottom, so avatars of different sizes stand on one line.
        sizes->addWidget(a, 0, Qt::AlignBottom);
    }
    sizes->addStretch();
    col->addLayout(sizes);
    // All entries must deduce to the same pair type for the braces to form a list, which is why
    // each value is a QString and not a plain literal.
    for (auto [kind, value] : {std::pair{ContactFieldKind::employeeNo, QStringLiteral("1002")},
                               std::pair{ContactFieldKind::department, QStringLiteral("인사팀")},
                               std::pair{ContactFieldKind::extension, QStringLiteral("7001")},
                               std::pair{ContactFieldKind::email, QStringLiteral("u002@kesto.example")}}) {
        auto* r = new CopyableValueRow(kind, value);
        if (kind == ContactFieldKind::extension) r->setObjectName(QStringLiteral("gallery-hover-copy"));
        col->addWidget(r);
    }
    return section(QStringLiteral("탭 · 아바타 · 복사 행"), col);
}

QWidget* confirmationSection() {
    auto* col = new QVBoxLayout;
    auto* frame = new DialogFrame(QStringLiteral("일정을 삭제할까요?"));
    frame->setWindowFlags(Qt::Widget);  // shown in place here, as the dialog would look
    frame->setBody(new TextBlock(QStringLiteral("삭제한 일정은 되돌릴 수 없습니다."), themeOf(nullptr).font(14, 400),
                                 &AppPalette::textPrimary));
    // This set marks the action as destructive and puts confirm first. The editor below leaves
    // both at their defaults and adds a delete button at the leading side, so the two arrangements
    // can be compared.
    DialogActions::Options o;
    o.confirmLabel = QStringLiteral("삭제");
    o.onConfirm = [] {};
    o.destructive = true;
    o.confirmFirst = true;
    o.confirmKey = QStringLiteral("cal-delete-confirm");
    o.cancelKey = QStringLiteral("cal-delete-cancel");
    frame->setActions(new DialogActions(o));
    col->addWidget(frame);
    auto* editor = new DialogFrame(QStringLiteral("일정 편집"));
    editor->setWindowFlags(Qt::Widget);
    editor->setBody(new TextBlock(QStringLiteral("팀 주간 회의 · 매주 월요일 오전 10시"), themeOf(nullptr).font(14, 400),
                                  &AppPalette::textPrimary));
    DialogActions::Options e;
    e.confirmLabel = QStringLiteral("저장");
    e.onConfirm = [] {};
    e.leading = new DangerButton(QStringLiteral("삭제"), [] {}, QStringLiteral("cal-delete"));
    editor->setActions(new DialogActions(e));
    col->addWidget(editor);
    return section(QStringLiteral("확인 대화상자"), col);
}

QWidget* buildControlsPage() {
    auto* page = new Page;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setSpacing(16);
    grid->addWidget(listHeaderSection(), 0, 0);
    grid->addWidget(rowsSection(), 0, 1);
    grid->addWidget(tabsAvatarsSection(), 1, 0);
    grid->addWidget(confirmationSection(), 1, 1);
    for (int c = 0; c < 2; ++c) grid->setColumnStretch(c, 1);
    return page;
}

QWidget* buildGallery() {
    auto* page = new Page;
    auto* outer = new QVBoxLayout(page);
    // The outer layout has no margins, so that the title bar reaches the window edges. The 20 px
    // margin belongs to the inner grid alone.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new TitleBar(QStringLiteral("KESTO v2 · UI 키트"));
    auto* toggle = new AppButton(ButtonKind::outlined, QStringLiteral("테마 바꾸기"));
    toggle->setObjectName(QStringLiteral("gallery-theme"));
    // The handler reads the brightness at the time of the click and sets the opposite one. It
    // captures nothing, because the controller is a single shared instance.
    QObject::connect(toggle, &QAbstractButton::clicked, [] {
        auto& t = ThemeController::instance();
        t.setBrightness(t.brightness() == Brightness::dark ? Brightness::light : Brightness::dark);
    });
    bar->addAction(toggle);
    outer->addWidget(bar);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setSpacing(16);
    grid->addWidget(buttonsSection(), 0, 0);
    grid->addWidget(inputsSection(), 0, 1);
    grid->addWidget(badgesSection(), 0, 2);
    grid->addWidget(morphSection(), 1, 0);
    grid->addWidget(dialogSection(), 1, 1);
    grid->addWidget(listSection(), 1, 2);
    // Spans all three columns, since the notice row is wider than the sections above.
    grid->addWidget(noticeSection(), 2, 0, 1, 3);
    // The smallest width of the grid follows from these: 420 + 330 + 420, plus two gaps of 16 and
    // two margins of 20, makes 1242. The default window of 1380 shares the rest equally through
    // the column stretch.
    grid->setColumnMinimumWidth(0, 420);
    grid->setColumnMinimumWidth(1, 330);
    grid->setColumnMinimumWidth(2, 420);
    for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
    // Row 3 holds nothing and takes all the spare height, so the rows above stay as high as their
    // content needs.
    grid->setRowStretch(3, 1);
    outer->addLayout(grid, 1);
    return page;
}

}  // namespace

// Reads the options, sets the theme, builds one page into a window, then uses timers to bring it
// into a showable state and, if asked, to save a picture. The exit code tells a script whether the
// picture was written.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kesto-gallery"));
    QCommandLineParser cli;
    cli.addHelpOption();
    cli.addOption({QStringLiteral("theme"), QStringLiteral("dark or light"), QStringLiteral("theme"),
                   QStringLiteral("light")});
    cli.addOption({QStringLiteral("shot"), QStringLiteral("Write a PNG screenshot and quit"), QStringLiteral("file")});
    cli.addOption({QStringLiteral("size"), QStringLiteral("Window size WxH"), QStringLiteral("size"),
                   QStringLiteral("1380x1000")});
    cli.addOption({QStringLiteral("page"), QStringLiteral("basics, core (hover feedback, cards, marks) or controls (rows, chips, avatars, dialogs)"),
                   QStringLiteral("page"), QStringLiteral("basics")});
    cli.addOption({QStringLiteral("open-menu"), QStringLiteral("Open the folded header menu (core page)")});
    // Ends the program itself for --help and for an unknown option, so nothing after this line has
    // to deal with either.
    cli.process(app);

    // This comes before any page is built, because some sections read colours while they are
    // built. Just the exact word dark gives the dark theme; everything else, Dark included, gives
    // the light one.
    ThemeController::instance().setBrightness(
        cli.value(QStringLiteral("theme")) == QLatin1String("dark") ? Brightness::dark : Brightness::light, false);
    installUiKit();

    QWidget window;
    window.setWindowTitle(QStringLiteral("KESTO v2 UI 키트"));
    const QStringList size = cli.value(QStringLiteral("size")).split(QLatin1Char('x'));
    // A part that is missing, not a number, zero or negative falls back on its own. For example
    // 900 gives 900 by 880, and abcx700 gives 1280 by 700. With a capital X the text is not split
    // at all, so both fallbacks apply.
    window.resize(size.value(0).toInt() > 0 ? size.value(0).toInt() : 1280,
                  size.value(1).toInt() > 0 ? size.value(1).toInt() : 880);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString pageName = cli.value(QStringLiteral("page"));
    const bool core = pageName == QLatin1String("core");
    const bool controls = pageName == QLatin1String("controls");
    // An unknown page name ends up at the basics page without an error. The scope is kept in a
    // variable because the timer below shows a message in it.
    auto* scope = new ToastPlacementScope(core ? buildCorePage() : controls ? buildControlsPage() : buildGallery());
    layout->addWidget(new FocusWrapAround(new PhoneTouchTargets(scope)));
    // The window owns the overlay, so no pointer is kept. It is made after the content was added,
    // and Qt puts a later child above its earlier siblings.
    new FocusRingOverlay(&window);
    window.show();

    const bool openMenu = cli.isSet(QStringLiteral("open-menu"));
    // The timer cannot fire before exec() runs, so the window has been shown by then. Passing the
    // window as context drops the call if the window is gone, and the reference to it stays valid
    // because main waits in exec().
    QTimer::singleShot(50, &window, [&window, scope, core, controls, openMenu] {
        if (controls) {
            // Search open over a scrolled chip bar, one row and one copy row under the mouse.
            if (auto* h = window.findChild<ListHeader*>(QStringLiteral("gallery-list-header"))) h->toggleSearch();
            if (auto* b = window.findChild<FilterChipBar*>(QStringLiteral("filter-chips")))
                b->setScrollOffset(b->maxScrollExtent() / 2);
            for (const char* name : {"gallery-hover-row", "gallery-hover-copy"})
                if (auto* w = window.findChild<QWidget*>(QString::fromLatin1(name))) {
                    // sendEvent handles the event before it returns, so it can live on the stack.
                    // The widget sees a mouse entering at 5, 5, while the real pointer stays where
                    // it is.
                    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
                    QApplication::sendEvent(w, &enter);
                }
            return;
        }
        if (core) {
            auto* phone = window.findChild<ToastPlacementScope*>(QStringLiteral("gallery-phone-scope"));
            if (phone) showSnackMessage(phone->child(), QStringLiteral("대화방을 만들었습니다"), SnackAction{QStringLiteral("열기"), [] {}});
            // Keyboard mode is switched on before the focus moves, so the ring is already wanted
            // when the switch receives it.
            FocusRingOverlay::setKeyboardMode(true);
            if (auto* s = window.findChild<QWidget*>(QStringLiteral("gallery-switch-focus"))) s->setFocus(Qt::TabFocusReason);
            // The option has an effect on the core page alone; the other pages never read it.
            if (openMenu)
                if (auto* m = window.findChild<QAbstractButton*>(QStringLiteral("gallery-content-menu"))) m->click();
            return;
        }
        showSnackMessage(scope, QStringLiteral("파일을 보냈습니다"), SnackAction{QStringLiteral("보기"), [] {}});
        // Show the keyboard focus ring on the first button, as after a Tab press.
        FocusRingOverlay::setKeyboardMode(true);
        if (auto* b = window.findChild<QWidget*>(QStringLiteral("gallery-solid"))) b->setFocus(Qt::TabFocusReason);
        if (auto* d = window.findChild<QWidget*>(QStringLiteral("download-idle"))) d->setFocus(Qt::TabFocusReason);
    });

    if (cli.isSet(QStringLiteral("shot"))) {
        const QString file = cli.value(QStringLiteral("shot"));
        // Late enough for the state animations to settle, early enough for the done looks to hold.
        QTimer::singleShot(800, &window, [&window, file] {
            const bool ok = window.grab().save(file, "PNG");
            // A failed save, such as into a folder that does not exist, ends with code 1. The code
            // passes through exec() and becomes the return value of main.
            QCoreApplication::exit(ok ? 0 : 1);
        });
    }
    return QApplication::exec();
}

/*
 * Builds the settings widgets for theme, chat background, message motion, send key, accessibility
 * and screen shape, plus the body of the system section. Control mostly runs in a loop: a tap
 * calls a callback that writes to a provider's notifier in the shared Container, and a binding on
 * a provider then sets the widget's visible state. The radio rows and background tiles undo their
 * own toggle on a click, so what they show comes from the stored value and not from the tap.
 * Callbacks and bindings keep a plain pointer to the Container, which therefore has to outlive
 * these widgets. Choices travel through the switches and radio groups as enum names.
 */
#include "settings/appearance_cards.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/bind.h"
#include "core/json.h"
#include "core/platform_kind.h"
#include "settings/shortcut_list.h"
#include "settings/system_cards.h"
#include "settings_model/user_prefs.h"
#include "ui/paint_utils.h"
#include "ui/rows.h"
#include "ui/scaffolding.h"
#include "ui/segmented_switch.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/wrap_layout.h"

namespace kesto {

// ---- the texts ---------------------------------------------------------------------------------

QString chatPaneTileLabel(ChatPaneColor color, Brightness theme) {
    // There is no default case, so a value outside the four enumerators falls through to the empty
    // string below. Only white depends on the theme: the same choice is called black when the
    // theme is dark.
    switch (color) {
    case ChatPaneColor::standard: return QStringLiteral("기본");
    case ChatPaneColor::white: return theme == Brightness::dark ? QStringLiteral("검정") : QStringLiteral("흰색");
    case ChatPaneColor::mist: return QStringLiteral("안개");
    case ChatPaneColor::sand: return QStringLiteral("모래");
    }
    return {};
}

// Builds zero, one or two lines. System mode on a dark desktop gives one line, light mode on the
// web gives only the browser line, and system mode on the web gives both, separated by a newline.
// A fixed mode off the web gives an empty string, which ThemeCard uses as the signal to hide the
// note.
QString themeNoteText(AppThemeMode mode, Brightness platform, bool web) {
    QStringList lines;
    if (mode == AppThemeMode::system)
        lines << QStringLiteral("기기의 화면 모드를 따라요 (지금: ") +
                     (platform == Brightness::dark ? QStringLiteral("다크") : QStringLiteral("라이트")) + QLatin1Char(')');
    if (web) lines << QStringLiteral("웹은 브라우저에 저장하지 않아 새로 열면 기기 설정을 따라요");
    return lines.join(QLatin1Char('\n'));
}

// The limit is inclusive: 330 gives the long label and 329 the short one. ThemeCard passes the
// limit itself to get the long text for comparison, so this must stay ">=".
QString themeSystemSegmentLabel(double availableWidth) {
    return availableWidth >= kThemeSystemLabelWidth ? QStringLiteral("시스템 설정 따르기") : QStringLiteral("시스템");
}

namespace {

constexpr char32_t kCircleCheck = 0xE226;  // the chosen tile's mark

TextBlock* mutedLine(const QString& text, QWidget* parent) {
    return new TextBlock(text, themeOf(parent).font(TextRole::bodySmall), &AppPalette::textSecondary, parent);
}

}  // namespace

// ---- radio rows --------------------------------------------------------------------------------

namespace {
constexpr int kRadioMark = 20;
// The x position of the texts: 8 + 20 + 12 = 40. The leading 8 repeats kRadioPad.left(), so the
// two have to change together or the gap between mark and text shifts.
constexpr int kRadioTextLeft = 8 + kRadioMark + 12;
constexpr QMargins kRadioPad{8, 8, 8, 8};
}  // namespace

// The texts are child widgets placed by hand in resizeEvent, while the mark, hover fill and focus
// ring are painted by the row itself. There is no layout, so the size functions below are what
// tells a parent layout how much room the row needs.
SettingsRadioRow::SettingsRadioRow(const QString& key, const QString& title, const QString& subtitle, QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(key);
    setCheckable(true);
    // Qt refuses to uncheck the checked button of an auto-exclusive set, which would defeat
    // setSelected(false). The group keeps the rows exclusive by setting every one of them.
    setAutoExclusive(false);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(subtitle.isEmpty() ? title : title + QStringLiteral(", ") + subtitle);
    setAttribute(Qt::WA_Hover);
    const AppTheme& theme = themeOf(this);
    title_ = new TextBlock(title, theme.font(TextRole::bodyLarge), &AppPalette::textPrimary, this);
    subtitle_ = new TextBlock(subtitle, theme.font(TextRole::bodySmall), &AppPalette::textSecondary, this);
    subtitle_->setVisible(!subtitle.isEmpty());
    // Without this the text blocks would take the mouse events over them, and only the area around
    // the texts would act as the button.
    for (QWidget* w : {static_cast<QWidget*>(title_), static_cast<QWidget*>(subtitle_)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    repaintOnPaletteChange(this);
}

// setChecked emits toggled but not clicked, so showing a stored value does not run the group's
// click handler and cannot write the value back.
void SettingsRadioRow::setSelected(bool selected) {
    setChecked(selected);
    title_->setTextFont(themeOf(this).font(TextRole::bodyLarge, {}, selected ? 700 : 400));
    update();
}

// Must use the same numbers as resizeEvent, or the texts are cut off or leave a gap. At width 320
// the texts get 320 - 40 - 8 = 272; a title 24 high with a subtitle 16 high then gives 24 + 2 + 16
// = 42, plus 16 of padding = 58. A very narrow row still measures the texts with a width of 1, not
// zero or less.
int SettingsRadioRow::heightForWidth(int width) const {
    const int text = std::max(1, width - kRadioTextLeft - kRadioPad.right());
    int h = title_->heightForWidth(text);
    // isVisibleTo asks whether the subtitle would show if the row did. isVisible would be false
    // until the window is on screen, and the first measurements would miss the subtitle's height.
    if (subtitle_->isVisibleTo(this)) h += 2 + subtitle_->heightForWidth(text);
    return std::max(kRadioMark, h) + kRadioPad.top() + kRadioPad.bottom();
}

QSize SettingsRadioRow::sizeHint() const { return {320, heightForWidth(320)}; }
QSize SettingsRadioRow::minimumSizeHint() const { return {120, heightForWidth(120)}; }

void SettingsRadioRow::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    const int text = std::max(1, width() - kRadioTextLeft - kRadioPad.right());
    const int th = title_->heightForWidth(text);
    title_->setGeometry(kRadioTextLeft, kRadioPad.top(), text, th);
    if (subtitle_->isVisibleTo(this)) subtitle_->setGeometry(kRadioTextLeft, kRadioPad.top() + th + 2, text, subtitle_->heightForWidth(text));
}

void SettingsRadioRow::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SettingsRadioRow::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SettingsRadioRow::paintEvent(QPaintEvent*) {
    const AppPalette& pal = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // isDown covers a press from the keyboard too, when the pointer may be elsewhere.
    if (hovered_ || isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.hoverFill);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    // Centres the ring on the whole title, including a wrapped one. The inset of 0.75 is half the
    // 1.5 pen, so the stroke's outer edge fills exactly the 20 pixel mark: for a title 24 high the
    // ring starts at y = 8 + 2 + 0.75 = 10.75 and is 18.5 wide.
    const QRectF mark(kRadioPad.left() + 0.75, kRadioPad.top() + (title_->height() - kRadioMark) / 2.0 + 0.75, kRadioMark - 1.5,
                      kRadioMark - 1.5);
    p.setPen(QPen(isChecked() ? pal.accent : pal.textSecondary, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(mark);
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.accent);
        p.drawEllipse(mark.center(), 5, 5);
    }
    if (hasFocus()) {
        // Half of the 2 pixel pen lies outside the path, so the path is moved in by 1 to keep the
        // ring from being clipped at the widget's edge.
        p.setPen(QPen(pal.accent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    }
}

// Creates one row per choice, in order, so rows_[i] belongs to choices_[i]; setSelected and row()
// rely on these matching indexes. No row is marked until the owner calls setSelected.
SettingsRadioGroup::SettingsRadioGroup(std::vector<Choice> choices, std::function<void(const QString&)> onChoose, QWidget* parent)
    : QWidget(parent), choices_(std::move(choices)) {
    setAccessibleDescription(QStringLiteral("radio group"));
    auto* col = plainColumn(this);
    col->setSpacing(2);
    for (const Choice& c : choices_) {
        auto* row = new SettingsRadioRow(c.key, c.title, c.subtitle, this);
        const QString value = c.value;
        // Qt has already toggled the row when clicked arrives, so a tap on the selected row would
        // leave it unticked. Setting the old value again first repairs that, and onChoose still
        // runs for such a repeated tap.
        connect(row, &QAbstractButton::clicked, this, [this, value, onChoose] {
            setSelected(selected_);  // the holder decides; the rows show its value until then
            if (onChoose) onChoose(value);
        });
        rows_.push_back(row);
        col->addWidget(row);
    }
}

// A value that no choice has clears every row. The click handler passes selected_ itself, which
// makes the assignment a harmless self-assignment.
void SettingsRadioGroup::setSelected(const QString& value) {
    selected_ = value;
    for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i]->setSelected(choices_[i].value == value);
}

// Returns null for an unknown value, so callers have to check.
SettingsRadioRow* SettingsRadioGroup::row(const QString& value) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (choices_[i].value == value) return rows_[i];
    return nullptr;
}

// ---- chat background ---------------------------------------------------------------------------

ChatBackgroundTile::ChatBackgroundTile(Container& container, ChatPaneColor color, QWidget* parent)
    : QAbstractButton(parent), container_(&container), color_(color) {
    setObjectName(QStringLiteral("bg-") + chatPaneColorName(color));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // The size is fixed at 96 by 146: a swatch of 120, a gap of 8 and a label of 18. paintEvent
    // repeats the 120 and the 128 as literal numbers, so a change in sizeHint has to be made there
    // as well.
    setFixedSize(sizeHint());
    repaintOnPaletteChange(this);
}

// paintEvent draws label_ itself; the button text and the accessible name carry the same words for
// code and assistive tools that ask the button.
void ChatBackgroundTile::setLabel(const QString& label) {
    label_ = label;
    setText(label);
    setAccessibleName(label);
    update();
}

void ChatBackgroundTile::paintEvent(QPaintEvent*) {
    const AppPalette& pal = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    const double line = on ? 2 : 1;
    // Moves the outline in by half its width, 1 when chosen and 0.5 otherwise. The outer edge
    // stays on the same 96 by 120 box, so the swatch does not seem to grow when it is chosen.
    const QRectF swatch = QRectF(0, 0, width(), 120).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    p.setPen(QPen(on ? pal.accent : pal.border, line));
    p.setBrush(chatBackgroundDecoration(color_, pal).fill);
    p.drawRoundedRect(swatch, 12, 12);
    if (on) paintGlyph(p, QRectF(0, 0, width(), 120), kCircleCheck, pal.accent, 24);
    if (hasFocus()) {
        p.setPen(QPen(pal.accent, 2, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // The focus ring sits 3 pixels inside the outline, and its radius is 12 - 3 = 9 so that
        // the corners stay parallel. It is dotted to stand apart from the solid accent outline of
        // the chosen tile.
        p.drawRoundedRect(swatch.adjusted(3, 3, -3, -3), 9, 9);
    }
    p.setFont(themeOf(this).font(TextRole::labelSmall, {}, on ? 700 : 400));
    p.setPen(on ? pal.accent : pal.textSecondary);
    p.drawText(QRectF(0, 128, width(), height() - 128), Qt::AlignHCenter | Qt::AlignTop, label_);
}

ChatBackgroundCard::ChatBackgroundCard(Container& container, QWidget* parent)
    : SettingsCard(QStringLiteral("대화방 배경"), {}, parent) {
    setObjectName(QStringLiteral("chat-background-card"));
    auto* box = new QWidget(this);
    auto* wrap = new WrapLayout(12, 12, Qt::AlignLeft, box);
    wrap->setContentsMargins(0, 0, 0, 0);
    Container* c = &container;
    for (ChatPaneColor color : {ChatPaneColor::standard, ChatPaneColor::white, ChatPaneColor::mist, ChatPaneColor::sand}) {
        auto* tile = new ChatBackgroundTile(container, color, box);
        connect(tile, &QAbstractButton::clicked, this, [this, c, color] {
            // The click has already toggled the tapped tile. All tiles go back to the stored
            // colour before the write, so a second tap on the chosen tile cannot leave it
            // unticked, even if storing the same colour brings no update.
            for (ChatBackgroundTile* t : tiles_) t->setChecked(t->color() == c->read(chatBackgroundProvider));
            c->read(chatBackgroundProvider.notifier()).set(color);
        });
        wrap->addWidget(tile);
        tiles_.push_back(tile);
    }
    addChild(box);
    // Listens to the brightness as well as the colour because the white tile's label changes with
    // the theme. The labels are set only here, so the tiles have none before the first run.
    bindViewAll(this, [this, c] {
        const ChatPaneColor chosen = c->read(chatBackgroundProvider);
        const Brightness theme = c->read(brightnessProvider);
        for (ChatBackgroundTile* t : tiles_) {
            t->setChecked(t->color() == chosen);
            t->setLabel(chatPaneTileLabel(t->color(), theme));
        }
    }, on(container, chatBackgroundProvider), on(container, brightnessProvider));
}

ChatBackgroundTile* ChatBackgroundCard::tile(ChatPaneColor color) const {
    for (ChatBackgroundTile* t : tiles_)
        if (t->color() == color) return t;
    return nullptr;
}

// ---- theme -------------------------------------------------------------------------------------

ThemeCard::ThemeCard(Container& container, QWidget* parent)
    : SettingsCard(QStringLiteral("화면"), {}, parent), container_(container) {
    setObjectName(QStringLiteral("theme-card"));
    // The box keeps the switch's place in the card, above the note, while buildSegments replaces
    // the switch inside it. Constructing the layout with the box as parent also installs it there.
    segmentsBox_ = new QWidget(this);
    new QHBoxLayout(segmentsBox_);
    segmentsBox_->layout()->setContentsMargins(0, 0, 0, 0);
    addChild(segmentsBox_);
    note_ = new SettingsNote({}, false, this);
    note_->setObjectName(QStringLiteral("theme-note"));
    note_->textBlock()->setTextFont(themeOf(this).font(TextRole::bodySmall));
    addChild(note_);
    // Starts with the long label, as the real width is not known yet; resizeEvent corrects it. It
    // has to be set before buildSegments, which reads it.
    systemLabel_ = themeSystemSegmentLabel(kThemeSystemLabelWidth);
    buildSegments();
    Container* c = &container;
    // Reads segments_ from the card on each run and does not capture the switch, because a resize
    // may have replaced it since. The platform kind is read here but is not among the triggers.
    bindViewAll(this, [this, c] {
        const AppThemeMode mode = c->read(themeModeProvider);
        segments_->setSelected(appThemeModeName(mode));
        const QString text = themeNoteText(mode, c->read(platformBrightnessProvider), c->read(platformKindProvider) == PlatformKind::web);
        note_->setText(text);
        note_->setVisible(!text.isEmpty());
    }, on(container, themeModeProvider), on(container, platformBrightnessProvider));
}

// Replaces the whole switch to change one label. The selection is taken from the old switch first,
// or from the stored mode on the first call, when there is no old one.
void ThemeCard::buildSegments() {
    const QString selected = segments_ ? segments_->selected() : appThemeModeName(container_.read(themeModeProvider));
    if (segments_) {
        // deleteLater leaves the old switch alive until control returns to the event loop. Hiding
        // it makes the layout skip it meanwhile, so the two are not shown side by side.
        segments_->hide();
        segments_->deleteLater();
    }
    Container* c = &container_;
    // Maps the segment's value back to a mode by comparing names; a string that matches none
    // writes nothing. It captures the container pointer and not the card or the switch, so it does
    // not depend on which switch is current.
    auto choose = [c](const QString& value) {
        for (AppThemeMode m : {AppThemeMode::light, AppThemeMode::dark, AppThemeMode::system})
            if (appThemeModeName(m) == value) c->read(themeModeProvider.notifier()).set(m);
    };
    segments_ = new SegmentedSwitch({{QStringLiteral("theme-light"), QStringLiteral("라이트"), appThemeModeName(AppThemeMode::light)},
                                     {QStringLiteral("theme-dark"), QStringLiteral("다크"), appThemeModeName(AppThemeMode::dark)},
                                     {QStringLiteral("theme-system"), systemLabel_, appThemeModeName(AppThemeMode::system)}},
                                    selected, choose, segmentsBox_);
    // True only while the short label is in use, so the tooltip gives the full wording just where
    // it was cut.
    if (systemLabel_ != themeSystemSegmentLabel(kThemeSystemLabelWidth))
        segments_->segment(QStringLiteral("theme-system"))->setToolTip(QStringLiteral("시스템 설정 따르기"));
    static_cast<QHBoxLayout*>(segmentsBox_->layout())->addWidget(segments_, 0, Qt::AlignLeft);
}

void ThemeCard::resizeEvent(QResizeEvent* event) {
    SettingsCard::resizeEvent(event);
    // The width the control has: the card's inside.
    const QMargins m = layout()->contentsMargins();
    // With margins of 16 on each side, a card 362 wide leaves 330 and keeps the long label, while
    // 361 leaves 329 and switches to the short one.
    const QString label = themeSystemSegmentLabel(event->size().width() - m.left() - m.right());
    // Rebuilds only when the width crosses the limit. Without this check each step of a window
    // resize would throw away and recreate the switch, along with any keyboard focus in it.
    if (label == systemLabel_) return;
    systemLabel_ = label;
    buildSegments();
}

// ---- arrival motion, send key, accessibility, screen shape -------------------------------------

ArrivalMotionChoice::ArrivalMotionChoice(Container& container, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("arrival-motion-choice"));
    auto* col = plainColumn(this);
    col->setSpacing(4);
    auto* heading = new TextBlock(QStringLiteral("화면 안 새 메시지 움직임"), themeOf(this).font(TextRole::titleSmall),
                                  &AppPalette::textPrimary, this);
    heading->setAccessibleDescription(QStringLiteral("heading"));
    col->addWidget(heading);
    col->addWidget(mutedLine(QStringLiteral("창을 보고 있을 때 화면 안에서 어떻게 알릴지 정해요. 알림을 받는 기준은 그대로예요."), this));
    col->addSpacing(4);
    std::vector<SettingsRadioGroup::Choice> choices;
    // The enum's name serves both as the stored value and as the end of the row's object name, so
    // renaming it changes both. The texts are narrow literals, hence fromUtf8.
    for (auto [motion, title, subtitle] :
         {std::tuple{ArrivalMotion::all, "모든 메시지", "단체방 메시지도 크게 알려요"},
          std::tuple{ArrivalMotion::direct, "1:1 · 멘션만", "1:1 대화와 나를 부른 멘션만 크게"},
          std::tuple{ArrivalMotion::off, "끔", "목록 순서와 숫자만 바뀌어요"}})
        choices.push_back({arrivalMotionName(motion), QStringLiteral("arrival-pref-") + arrivalMotionName(motion),
                           QString::fromUtf8(title), QString::fromUtf8(subtitle)});
    Container* c = &container;
    // Writes the name into the chat preferences under "arrivalMotion". The mark does not move
    // here; it follows arrivalMotionProvider through the binding below.
    group_ = new SettingsRadioGroup(std::move(choices), [c](const QString& value) {
        c->read(userPrefsProvider.notifier()).setChatValue(QStringLiteral("arrivalMotion"), json::sstr(value));
    }, this);
    col->addWidget(group_);
    bindView(this, container, arrivalMotionProvider, [this](const ArrivalMotion& m) { group_->setSelected(arrivalMotionName(m)); });
}

SendKeyCard::SendKeyCard(Container& container, QWidget* parent) : SettingsCard(QStringLiteral("전송키"), {}, parent) {
    setObjectName(QStringLiteral("send-key-card"));
    Container* c = &container;
    // As with the arrival motion, a tap only writes the preference, here "sendKey", and the
    // binding on sendKeyProvider moves the mark.
    group_ = new SettingsRadioGroup(
        {{composerSendKeyName(ComposerSendKey::enter), QStringLiteral("send-key-enter"), QStringLiteral("Enter로 보내기"),
          QStringLiteral("줄을 바꿀 때는 Shift+Enter")},
         {composerSendKeyName(ComposerSendKey::ctrlEnter), QStringLiteral("send-key-ctrl-enter"), QStringLiteral("Ctrl+Enter로 보내기"),
          QStringLiteral("Enter는 줄바꿈이에요. 긴 글을 자주 쓰면 편해요")}},
        [c](const QString& value) { c->read(userPrefsProvider.notifier()).setChatValue(QStringLiteral("sendKey"), json::sstr(value)); },
        this);
    addChild(group_);
    bindView(this, container, sendKeyProvider, [this](const ComposerSendKey& k) { group_->setSelected(composerSendKeyName(k)); });
}

AccessibilityCard::AccessibilityCard(Container& container, QWidget* parent) : SettingsCard(QStringLiteral("접근성"), {}, parent) {
    setObjectName(QStringLiteral("accessibility-card"));
    auto* title = new TextBlock(QStringLiteral("알림을 직접 닫을 때까지 두기"), themeOf(this).font(TextRole::bodyLarge),
                                &AppPalette::textPrimary, this);
    auto* subtitle = mutedLine(QStringLiteral("되돌리기 알림이 시간이 지나도 사라지지 않아요. 결재 승인은 알림을 닫으면 보내고, 최대 1분까지 기다려요."), this);
    Container* c = &container;
    // The switch starts with the stored value, and the binding below then follows changes made
    // elsewhere.
    switch_ = new SwitchRow(QStringLiteral("keep-snacks-switch"), container.read(keepSnacksProvider),
                            [c](bool on) { c->read(keepSnacksProvider.notifier()).set(on); }, title, subtitle, this);
    addChild(switch_);
    bindView(this, container, keepSnacksProvider, [this](const bool& on) { switch_->setValue(on); });
}

ScreenShapeCard::ScreenShapeCard(Container& container, QWidget* parent) : SettingsCard(QStringLiteral("화면 모양"), {}, parent) {
    setObjectName(QStringLiteral("screen-shape-card"));
    Container* c = &container;
    auto choose = [c](const QString& value) {
        // Any value other than the mobile name counts as PC, so there is no "unknown" case to
        // handle.
        const ScreenLayoutShape shape = value == screenLayoutShapeName(ScreenLayoutShape::mobile) ? ScreenLayoutShape::mobile : ScreenLayoutShape::pc;
        // Unlike the other setters here, this one returns work that is run detached, so the click
        // handler does not wait for it. The text passed along says that the screen shape could not
        // be changed.
        runDetached(c->read(screenShapeProvider.notifier()).set(shape), QStringLiteral("화면 모양을 바꾸지 못했습니다"));
    };
    segments_ = new SegmentedSwitch({{QStringLiteral("screen-shape-pc"), QStringLiteral("PC형"), screenLayoutShapeName(ScreenLayoutShape::pc)},
                                     {QStringLiteral("screen-shape-mobile"), QStringLiteral("모바일형"),
                                      screenLayoutShapeName(ScreenLayoutShape::mobile)}},
                                    screenLayoutShapeName(container.read(screenShapeProvider)), choose, this);
    // The extra row lets the switch keep its own width at the left; adding it to the row's layout
    // also makes the row its parent.
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(segments_, 0, Qt::AlignLeft);
    addChild(row);
    // Read once, so the note's wording is fixed for the life of the card.
    const bool web = container.read(platformKindProvider) == PlatformKind::web;
    auto* note = new SettingsNote(web ? QStringLiteral("모바일형은 브라우저 가운데에 휴대폰 폭으로 보여 줘요.")
                                      : QStringLiteral("모바일형은 창을 휴대폰 크기로 줄이고 넓히지 못하게 해요."),
                                  false, this);
    note->textBlock()->setTextFont(themeOf(this).font(TextRole::bodySmall));
    addChild(note);
    bindView(this, container, screenShapeProvider, [this](const ScreenLayoutShape& s) { segments_->setSelected(screenLayoutShapeName(s)); });
}

// ---- system ------------------------------------------------------------------------------------

SystemSectionBody::SystemSectionBody(Container& container, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("system-section-body"));
    auto* col = plainColumn(this);
    col->setSpacing(16);
    col->addWidget(new SystemGeneralCard(container, this));
    col->addWidget(new ConnectionStatusCard(container, this));
    // Also read once: whether the shortcuts entry exists is decided when the section is built.
    const PlatformKind platform = container.read(platformKindProvider);
    if (platform == PlatformKind::windows || platform == PlatformKind::web) col->addWidget(new ShortcutSettingsSection(container, this));
}

}  // namespace kesto

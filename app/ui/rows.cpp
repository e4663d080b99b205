/*
 * Builds and paints the small input and list widgets of the interface: search fields, buttons,
 * settings and menu rows, and contact values that copy themselves. User input goes out through
 * callbacks given at construction, and the owner answers with setters such as setSelected() or
 * setValue(); a tap alone changes neither a selection nor a switch value. Paint handlers read
 * their colours from the palette each time, so a theme change needs no more than a repaint there.
 * MenuRow is a SelectableRow with ready-made content and leaves hover, press and selection
 * handling to it. Copying runs as a coroutine that finds its toast host before it touches the
 * clipboard.
 */
#include "ui/rows.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/async.h"
#include "ui/controls.h"
#include "ui/panes.h"
#include "ui/format.h"
#include "ui/icons/animated_line_icon.h"
#include "ui/icons/icon_motion_trigger_region.h"
#include "ui/motion.h"
#include "ui/paint_utils.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/toast.h"

namespace kesto {

namespace {
// The width kept free for the magnifier. The layout's left margin and the glyph's rectangle both
// use it, so the text starts exactly where the icon slot ends.
constexpr int kSearchSlot = 34;
}  // namespace

// ---- search field -------------------------------------------------------------------------------

SearchField::SearchField(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
    setObjectName(o_.key);
    setFixedHeight(40);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kSearchSlot, 0, 10, 0);
    row->setSpacing(4);
    edit_ = new QLineEdit(this);
    // An empty key leaves the editor unnamed, so that nameless fields do not all end up with an
    // editor called "-edit".
    edit_->setObjectName(o_.key.isEmpty() ? QString() : o_.key + QStringLiteral("-edit"));
    edit_->setPlaceholderText(o_.hint);
    edit_->setFrame(false);
    edit_->setFont(themeOf(this).font(KitText::secondary));
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit_->installEventFilter(this);
    row->addWidget(edit_, 1);
    if (o_.trailing) row->addWidget(o_.trailing);
    // Giving focus to the field puts the cursor in the editor, so callers can treat the whole
    // widget as the input.
    setFocusProxy(edit_);
    // textEdited fires for the user's edits but not for QLineEdit::setText(). That is why
    // setText() stays silent towards onChange, and why edited() can put shortened text back
    // without calling itself again.
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& t) { edited(t); });
    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        if (o_.onSubmit) o_.onSubmit(edit_->text());
    });
    repaintOnPaletteChange(this);
}

QString SearchField::text() const { return edit_->text(); }

// Recording the text in accepted_ matters as much as showing it: edited() compares against
// accepted_ to tell refused input from a real change, and a stale value would make it report a
// change that did not happen. The length limit is not applied here, so the caller passes text that
// already fits.
void SearchField::setText(const QString& text) {
    accepted_ = text;
    edit_->setText(text);
}

// Applies the length limit, then reports the result. With a limit of 5 and "abcde" in the field,
// typing "f" at the end gives "abcdef" with the cursor at 6. The kept text is "abcde", one unit is
// removed, the cursor goes back to 5, and because the kept text equals accepted_ the handler is
// not called. Pasting "xyz" after "abc" keeps "abcxy", which differs from accepted_ and is
// reported.
void SearchField::edited(const QString& text) {
    if (o_.maxLength) {
        const QStringList clusters = graphemeClusters(text);
        if (clusters.size() > *o_.maxLength) {
            // Keep what fits; the cursor stays where the refused input would have gone.
            const int cursor = std::min<int>(edit_->cursorPosition(), int(text.size()));
            const QString kept = clusters.mid(0, *o_.maxLength).join(QString());
            // The limit counts grapheme clusters, but cursor positions count UTF-16 units, so the
            // difference is taken from the string sizes. One dropped emoji may move the cursor by
            // two or more.
            const int removed = int(text.size() - kept.size());
            edit_->setText(kept);
            edit_->setCursorPosition(std::clamp(cursor - removed, 0, int(kept.size())));
            if (kept == accepted_) return;
        }
    }
    // Read back from the editor and not from the argument, because the text may have been cut just
    // above.
    accepted_ = edit_->text();
    if (o_.onChange) o_.onChange(accepted_);
}

// The outline and fill belong to this widget while the focus belongs to the editor, so the field
// has to be told to repaint when the editor gains or loses focus. The event is only watched, and
// the editor still handles it.
bool SearchField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
    return QWidget::eventFilter(watched, event);
}

void SearchField::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Autofocus works for the first show only. Hiding and showing the field again, as when pages
    // are switched, must not pull the focus away from where the user has put it.
    if (o_.autofocus && !autofocusDone_) {
        autofocusDone_ = true;
        edit_->setFocus(Qt::OtherFocusReason);
    }
}

void SearchField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    p.setPen(Qt::NoPen);
    p.setBrush(edit_->hasFocus() ? pal.surface : pal.background);
    p.drawRoundedRect(QRectF(rect()), 10, 10);
    if (edit_->hasFocus()) {
        p.setPen(QPen(pal.accent, 1));
        p.setBrush(Qt::NoBrush);
        // Half a pixel inwards, the centre of the 1 px pen falls in the middle of the outermost
        // pixels, so the line is sharp and is not cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
    paintGlyph(p, QRectF(0, 0, kSearchSlot, 40), glyph::search, pal.textTertiary, 18);
    // The line edit paints the text; its colours come from the palette here.
    QPalette qp = edit_->palette();
    qp.setColor(QPalette::Text, pal.textPrimary);
    qp.setColor(QPalette::PlaceholderText, pal.textTertiary);
    qp.setColor(QPalette::Base, Qt::transparent);
    // Setting a palette makes the editor repaint, so it is set only when a colour really differs.
    // Without the test each paint would cause further work.
    if (qp != edit_->palette()) edit_->setPalette(qp);
}

// ---- search launcher ------------------------------------------------------------------------------

SearchLauncher::SearchLauncher(const QString& key, std::function<void()> onTap, const QString& tooltip, QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(key);
    setToolTip(tooltip);
    setAccessibleName(QStringLiteral("통합 검색"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(40);
    setAttribute(Qt::WA_Hover);
    new IconMotionTriggerRegion(this);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
    repaintOnPaletteChange(this);
}

// Adds up the same pieces that paintEvent() lays out: 12 margin, 18 icon, 8 gap, the text and 16
// at the end. A text 60.2 wide gives 114.2, rounded up to 115, so at the hinted width the label is
// not elided. Change the numbers in both places together.
QSize SearchLauncher::sizeHint() const {
    const double text = QFontMetricsF(themeOf(this).font(TextRole::bodyLarge)).horizontalAdvance(QStringLiteral("통합 검색"));
    return {int(std::ceil(12 + 18 + 8 + text + 16)), 40};
}

void SearchLauncher::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(pal.border, 1));
    p.setBrush(underMouse() ? pal.hoverFill : pal.surface);
    // A radius of half the height turns the rectangle into a pill at whatever height the button
    // gets.
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    paintGlyph(p, QRectF(12, 0, 18, height()), glyph::search, pal.textSecondary, 18);
    const QRectF textBox(12 + 18 + 8, 0, width() - 12 - 18 - 8 - 16, height());
    const QFont font = themeOf(this).font(TextRole::bodyLarge);
    p.setFont(font);
    p.setPen(pal.textPrimary);
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(QStringLiteral("통합 검색"), Qt::ElideRight, textBox.width()));
}

// ---- toggle icon button ---------------------------------------------------------------------------

ToggleIconButton::ToggleIconButton(const QString& key, char32_t icon, const QString& tooltip,
                                   std::function<void()> onPress, bool selected, QWidget* parent)
    : QAbstractButton(parent), selected_(selected) {
    setObjectName(key);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCheckable(true);
    setChecked(selected);
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    glyph_ = new AnimatedLineIcon(lineIcon(icon), this);
    glyph_->setIconSize(18);
    glyph_->setGeometry(0, 0, 40, 40);
    // The icon covers the whole button, so it must let the mouse through or the button would not
    // receive its clicks.
    glyph_->setAttribute(Qt::WA_TransparentForMouseEvents);
    new IconMotionTriggerRegion(this);
    connect(this, &QAbstractButton::clicked, this, [this, onPress = std::move(onPress)] {
        // A checkable button flips its own checked state before it emits clicked. Putting
        // selected_ back leaves the decision to the owner, who calls setSelected() if the press is
        // to have an effect; otherwise the checked state would drift away from what is painted.
        setChecked(selected_);
        if (onPress) onPress();
    });
    setSelected(selected);
    repaintOnPaletteChange(this);
}

// Keeps three things in step: selected_, which paintEvent() reads, the checked state the base
// class exposes, and the icon's colour role. It needs glyph_, so the constructor calls it only
// after the icon exists.
void ToggleIconButton::setSelected(bool selected) {
    selected_ = selected;
    setChecked(selected);
    glyph_->setColorRole(selected ? &AppPalette::accent : &AppPalette::textSecondary);
    update();
}

void ToggleIconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (selected_) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.accentSoft);
    } else {
        p.setPen(QPen(pal.border, 1));
        p.setBrush(underMouse() || isDown() ? pal.hoverFill : pal.surface);
    }
    p.drawEllipse(r);
}

// ---- switch row ------------------------------------------------------------------------------------

SwitchRow::SwitchRow(const QString& key, bool value, std::function<void(bool)> onChange, QWidget* title,
                     QWidget* subtitle, QWidget* parent)
    : QWidget(parent), value_(value), onChange_(std::move(onChange)) {
    setObjectName(key);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    if (title) texts->addWidget(title);
    if (subtitle) texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    switch_ = new ToggleSwitch(this);
    switch_->setFocusable(false);
    switch_->setCheckable(true);
    switch_->setChecked(value);
    row->addWidget(switch_, 0, Qt::AlignVCenter);
    // The row answers for the switch: a tap on either flips the value once.
    switch_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Tests the member because the parameter has been moved from. Disabling the row also disables
    // its child widgets, the switch and the texts among them.
    setEnabled(bool(onChange_));
    new IconMotionTriggerRegion(this, IconMotionTrigger::hover | IconMotionTrigger::press, bool(onChange_));
    if (onChange_) setCursor(Qt::PointingHandCursor);
}

// The one place where the value changes after construction. It does not call onChange_, so an
// owner may call it from inside that handler without starting a loop.
void SwitchRow::setValue(bool value) {
    value_ = value;
    switch_->setChecked(value);
}

// Reports the wanted value but does not store it: with value_ false the handler gets true, and the
// switch moves once the owner calls setValue(true). Until then a second tap reports true again. A
// release outside the row counts as a cancelled tap.
void SwitchRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onChange_)
        onChange_(!value_);
    QWidget::mouseReleaseEvent(event);
}

// ---- selectable row ---------------------------------------------------------------------------------

SelectableRow::SelectableRow(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
    auto* layout = new QVBoxLayout(this);
    // Cards sit 8 px in from the sides with 1 px above and below; phone rows span the width.
    const QMargins outer = o_.phone ? QMargins(0, 0, 0, 1) : QMargins(8, 1, 8, 1);
    // The outer margins add to the caller's insets. With the default insets of 10 a card's child
    // starts 18 px from the left and 11 px from the top. surfaceRect() repeats the outer part, so
    // the two have to change together.
    layout->setContentsMargins(outer + o_.insets);
    if (o_.child) layout->addWidget(o_.child);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    fill_ = new MotionController(std::chrono::milliseconds(200), this);
    fill_->setValue(1);
    from_ = to_ = QColor();
    connect(fill_, &MotionController::valueChanged, this, [this] { update(); });
    longPress_ = new LongPress([this] {
        if (o_.onLongPress) o_.onLongPress();
    }, this);
    if (o_.phone) {
        divider_ = new QWidget(this);
        divider_->setObjectName(QStringLiteral("list-row-divider"));
        divider_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    new IconMotionTriggerRegion(this);
    applyKey();
    repaintOnPaletteChange(this);
}

// While selected, the object name is "card-selected" whatever the key is, so a lookup by name
// misses the row in that state. The kestoKey property holds the key in both states.
void SelectableRow::applyKey() {
    setObjectName(o_.selected ? QStringLiteral("card-selected") : o_.key);
    setProperty("kestoKey", o_.key);
}

void SelectableRow::setSelected(bool selected) {
    if (selected == o_.selected) return;
    // Must be read before the selection changes, since currentFill() depends on it. Taking the
    // colour on screen, even halfway through an earlier fade, lets a quick change back go on from
    // there without a jump.
    from_ = currentFill();
    o_.selected = selected;
    to_ = QColor();
    applyKey();
    fill_->setValue(0);
    fill_->animateTo(1);
}

QColor SelectableRow::currentFill() const {
    const AppPalette& pal = AppPalette::of(this);
    const QColor target = o_.selected ? pal.selectedFill : hoverHighlight() ? pal.hoverFill : QColor(Qt::transparent);
    if (!from_.isValid() || fill_->value() >= 1) return target;
    return lerpColor(from_, target, fill_->value());
}

bool SelectableRow::hoverHighlight() const { return hovered_ && !o_.selected; }

// Mirrors the constructor's outer margins. A card of 300 by 48 gets a surface of 284 by 46 at (8,
// 1); a phone row gives up its bottom pixel to the divider.
QRectF SelectableRow::surfaceRect() const {
    return o_.phone ? QRectF(0, 0, width(), height() - 1) : QRectF(8, 1, width() - 16, height() - 2);
}

void SelectableRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    const double radius = o_.phone ? 0 : 10;
    p.setPen(Qt::NoPen);
    p.setBrush(currentFill());
    p.drawRoundedRect(surfaceRect(), radius, radius);
    if (o_.phone) {
        const QRectF line(o_.dividerIndent, height() - 1, width() - o_.dividerIndent, 1);
        // The divider widget paints nothing itself. It follows the line painted below, so that the
        // divider can be found by name and measured.
        divider_->setGeometry(line.toRect());
        p.fillRect(line, pal.divider);
    }
}

void SelectableRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && o_.onSecondaryClick) {
        // Runs on the press, not the release, and hands over the position in window coordinates.
        // Returning here with the event accepted stops the click from also reaching the parent
        // widget.
        o_.onSecondaryClick(mapTo(window(), event->position()));
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && o_.onLongPress) longPress_->start();
    QWidget::mousePressEvent(event);
}

// A long press that has already fired must not count as a tap too, so fired() is checked after the
// timer is stopped. The row is still used after onTap returns, so a handler that removes the row
// should do it with deleteLater().
void SelectableRow::mouseReleaseEvent(QMouseEvent* event) {
    longPress_->stop();
    if (event->button() == Qt::LeftButton && !longPress_->fired() && rect().contains(event->position().toPoint()) && o_.onTap)
        o_.onTap();
    QWidget::mouseReleaseEvent(event);
}

// Gives keyboard users the same action as a tap. Without onTap the key goes on to the base class,
// so a parent can still use it.
void SelectableRow::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && o_.onTap) {
        o_.onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SelectableRow::enterEvent(QEnterEvent* event) {
    // Hover is taken from the kind of pointer and not from the enter event alone; if
    // isMousePointer() says no, the row shows no highlight.
    hovered_ = isMousePointer(event);
    update();
    QWidget::enterEvent(event);
}

void SelectableRow::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

// ---- menu row --------------------------------------------------------------------------------------

namespace {
// Builds the row's content and hands the icon and label back through the out parameters, because
// the caller needs them later to restyle the selection. The content has no parent yet, so the font
// comes from themeOf(nullptr) and the SelectableRow layout adopts the widget afterwards.
QWidget* menuRowContent(char32_t icon, const QString& label, bool phone, const QString& iconKey,
                        AnimatedLineIcon** iconOut, TextBlock** labelOut) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* glyph = new AnimatedLineIcon(lineIcon(icon), content);
    glyph->setIconSize(18);
    glyph->setFixedSize(18, 18);
    if (!iconKey.isEmpty()) glyph->setObjectName(iconKey);
    row->addWidget(glyph);
    auto* text = new TextBlock(label, themeOf(nullptr).font(TextRole::bodyLarge), &AppPalette::textPrimary, content);
    text->setMaximumLines(1);
    row->addWidget(text, 1);
    if (phone) {
        auto* chevron = new AnimatedLineIcon(lineIcon(glyph::chevronRight), content);
        chevron->setIconSize(16);
        chevron->setFixedSize(16, 16);
        chevron->setColorRole(&AppPalette::textTertiary);
        row->addWidget(chevron);
    }
    *iconOut = glyph;
    *labelOut = text;
    return content;
}
}  // namespace

MenuRow::MenuRow(const QString& key, char32_t icon, const QString& label, bool selected, bool phone,
                 std::function<void()> onTap, const QString& iconKey, QWidget* parent)
    : SelectableRow(
          [&] {
              Options o;
              o.child = menuRowContent(icon, label, phone, iconKey, &icon_, &label_);
              o.selected = selected;
              o.onTap = std::move(onTap);
              o.phone = phone;
              // Lines the divider up with the label on phones: 16 inset, 18 icon and 12 spacing
              // make 46.
              o.dividerIndent = 46;
              o.insets = phone ? QMargins(16, 0, 16, 0) : QMargins(12, 0, 12, 0);
              o.key = key;
              return o;
          }(),
          parent) {
    setFixedHeight(phone ? 56 : 48);
    setAccessibleName(label);
    // The base already has this selection, so setSelected() returns early. The call is still
    // needed to give the icon its colour and the label its weight.
    setMenuSelected(selected);
}

void MenuRow::setMenuSelected(bool selected) {
    setSelected(selected);
    icon_->setColorRole(selected ? &AppPalette::accent : &AppPalette::textSecondary);
    label_->setTextFont(themeOf(this).font(TextRole::bodyLarge, {}, selected ? 700 : 400));
}

// ---- sort glyph -------------------------------------------------------------------------------------

SortGlyph::SortGlyph(bool active, QWidget* parent) : QWidget(parent), active_(active) {
    setObjectName(QStringLiteral("sort-glyph"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    repaintOnPaletteChange(this);
}

void SortGlyph::setActive(bool active) {
    active_ = active;
    update();
}

QSize SortGlyph::sizeHint() const {
    const int d = isPhoneWidth(this) ? 36 : 32;
    return {d, d};
}

void SortGlyph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    const double d = isPhoneWidth(this) ? 36 : 32;
    // Centres the circle and leaves room for the outline. In a 32 by 32 widget it starts at 0.5
    // and is 31 wide, so the 1 px pen covers exactly 0 to 32.
    const QRectF circle(width() / 2.0 - d / 2 + 0.5, height() / 2.0 - d / 2 + 0.5, d - 1, d - 1);
    p.setPen(QPen(active_ ? pal.accentSoftBorder : pal.border, 1));
    p.setBrush(pal.surface);
    p.drawEllipse(circle);
    paintGlyph(p, circle, glyph::sortDown, active_ ? pal.accent : pal.textPrimary, 18);
}

// ---- copying ---------------------------------------------------------------------------------------

QCoro::Task<void> copyWithConfirmation(QWidget* context, QString text) {
    // Held weakly, so a host that has been destroyed reads as null and the confirmation is simply
    // left out.
    QPointer<ToastPlacementScope> host = ToastPlacementScope::of(context);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) throw std::runtime_error("no clipboard");
    clipboard->setText(text);
    if (host) showSnackMessage(host, QStringLiteral("복사했습니다"), std::nullopt);
    co_return;
}

QString contactFieldLabel(ContactFieldKind kind) {
    switch (kind) {
    case ContactFieldKind::employeeNo: return QStringLiteral("사번");
    case ContactFieldKind::department: return QStringLiteral("부서");
    case ContactFieldKind::extension: return QStringLiteral("내선");
    case ContactFieldKind::mobile: return QStringLiteral("휴대폰");
    case ContactFieldKind::email: return QStringLiteral("이메일");
    }
    // Reached only by a value outside the enumerators. With no default case, the compiler can warn
    // when a new kind is added but not handled here.
    return {};
}

char32_t contactFieldIcon(ContactFieldKind kind) {
    switch (kind) {
    case ContactFieldKind::employeeNo: return 0xE19F;  // user
    case ContactFieldKind::department: return 0xE1CC;  // building
    case ContactFieldKind::extension: return 0xE133;   // phone
    case ContactFieldKind::mobile: return 0xE163;      // smartphone
    case ContactFieldKind::email: return 0xE10F;       // mail
    }
    return 0;
}

// These names become part of the row's object name, as in "profile-field-email", so they are
// identifiers and are not translated.
QString contactFieldMemberName(ContactFieldKind kind) {
    switch (kind) {
    case ContactFieldKind::employeeNo: return QStringLiteral("employeeNo");
    case ContactFieldKind::department: return QStringLiteral("department");
    case ContactFieldKind::extension: return QStringLiteral("extension");
    case ContactFieldKind::mobile: return QStringLiteral("mobile");
    case ContactFieldKind::email: return QStringLiteral("email");
    }
    return {};
}

// ---- copyable value row -----------------------------------------------------------------------------

namespace {
// Shared by the size hints and the painting, which must agree. The label box has a fixed width so
// that the values of stacked rows start in one column.
struct CopyRowMetrics {
    int minHeight, leftInset, icon, gap, labelBox;
    double labelSize, valueSize;
};
CopyRowMetrics copyRowMetrics(bool compact) {
    return compact ? CopyRowMetrics{36, 4, 16, 10, 44, 12.5, 13} : CopyRowMetrics{44, 10, 18, 12, 56, 13, 14};
}
constexpr int kCopyBox = 28;
}  // namespace

CopyableValueRow::CopyableValueRow(ContactFieldKind kind, const QString& value, bool compact, QWidget* parent)
    : QAbstractButton(parent), kind_(kind), value_(value), compact_(compact) {
    setObjectName(QStringLiteral("profile-field-") + contactFieldMemberName(kind));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(spokenLabel());
    copy_ = new AnimatedLineIcon(lineIcon(glyph::copy), this);
    copy_->setObjectName(QStringLiteral("profile-field-copy"));
    copy_->setIconSize(16);
    copy_->setColorRole(&AppPalette::textTertiary);
    copy_->setToolTip(QStringLiteral("복사"));
    new IconMotionTriggerRegion(this);
    // The value is copied into the coroutine's own parameter, so the pending copy does not depend
    // on value_.
    connect(this, &QAbstractButton::clicked, this,
            [this] { runDetached(copyWithConfirmation(this, value_), QStringLiteral("copy a profile value")); });
    repaintOnPaletteChange(this);
    refresh();
}

// A touch platform has no hover to reveal the icon, so there it shows all the time.
bool CopyableValueRow::copyIconShown() const { return isTouchPlatform() || hovered_ || focused_; }

QWidget* CopyableValueRow::copyIcon() const { return copy_; }

// Puts label, value and action into one phrase for screen readers: an extension of 1234 reads "내선
// 1234, 복사".
QString CopyableValueRow::spokenLabel() const {
    return contactFieldLabel(kind_) + QLatin1Char(' ') + value_ + QStringLiteral(", 복사");
}

void CopyableValueRow::refresh() {
    // Shown or not, the icon keeps its box: only its drawing goes.
    copy_->setGeometry(width() - 4 - kCopyBox, (height() - kCopyBox) / 2, kCopyBox, kCopyBox);
    copy_->setVisible(copyIconShown());
    update();
}

// In the normal size the fixed parts come to 10 + 18 + 12 + 56 + 8 + 28 + 4 = 136, plus the
// value's width. Painting then leaves the value 4 px more than it needs, so at the hinted width it
// stays on one line.
QSize CopyableValueRow::sizeHint() const {
    const CopyRowMetrics m = copyRowMetrics(compact_);
    const QFontMetricsF fm(themeOf(this).font(m.valueSize, 400));
    const int valueWidth = int(std::ceil(fm.horizontalAdvance(value_)));
    return {m.leftInset + m.icon + m.gap + m.labelBox + valueWidth + 8 + kCopyBox + 4, m.minHeight};
}

// Leaves 40 px in place of the value's full width, which allows a layout to squeeze the row; the
// value then wraps or is elided.
QSize CopyableValueRow::minimumSizeHint() const {
    const CopyRowMetrics m = copyRowMetrics(compact_);
    return {m.leftInset + m.icon + m.gap + m.labelBox + 40 + kCopyBox + 4, m.minHeight};
}

void CopyableValueRow::paintEvent(QPaintEvent*) {
    refresh();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    const AppTheme& theme = themeOf(this);
    const CopyRowMetrics m = copyRowMetrics(compact_);
    if (hovered_) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.hoverFill);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    double x = m.leftInset;
    paintGlyph(p, QRectF(x, 0, m.icon, height()), contactFieldIcon(kind_), pal.textSecondary, m.icon);
    x += m.icon + m.gap;
    p.setFont(theme.font(m.labelSize, 400));
    p.setPen(pal.textTertiary);
    p.drawText(QRectF(x, 0, m.labelBox, height()), Qt::AlignLeft | Qt::AlignVCenter, contactFieldLabel(kind_));
    x += m.labelBox;
    // Ends 4 px before the copy icon's box whether or not the icon is visible. In a row 300 wide
    // the value stops at 264 and the icon's box begins at 268.
    const QRectF valueBox(x, 4, width() - x - 4 - kCopyBox - 4, height() - 8);
    QFont valueFont = theme.font(m.valueSize, 400);
    p.setFont(valueFont);
    p.setPen(pal.textPrimary);
    const QFontMetricsF fm(valueFont);
    // At most two lines; the second ends with an ellipsis when the value runs on.
    QString first = value_, second;
    if (fm.horizontalAdvance(value_) > valueBox.width()) {
        // Shortens the first line one unit at a time until it fits, so the break may fall inside a
        // word, which suits long values without spaces such as an e-mail address. At least one
        // unit stays, even in a box that is too narrow for it.
        int cut = int(value_.size());
        while (cut > 1 && fm.horizontalAdvance(value_.left(cut)) > valueBox.width()) --cut;
        first = value_.left(cut);
        second = fm.elidedText(value_.mid(cut), Qt::ElideRight, valueBox.width());
    }
    const double line = m.valueSize * 1.4;
    // Centres one or two lines on the row. At value size 14 a line is 19.6 high; in a 44 px row a
    // single line starts at 12.2 and a pair at 2.4.
    const double top = valueBox.center().y() - (second.isEmpty() ? line : 2 * line) / 2;
    p.drawText(QRectF(valueBox.left(), top, valueBox.width(), line), Qt::AlignLeft | Qt::AlignVCenter, first);
    if (!second.isEmpty())
        p.drawText(QRectF(valueBox.left(), top + line, valueBox.width(), line), Qt::AlignLeft | Qt::AlignVCenter, second);
}

void CopyableValueRow::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    refresh();
    QAbstractButton::enterEvent(event);
}

void CopyableValueRow::leaveEvent(QEvent* event) {
    hovered_ = false;
    refresh();
    QAbstractButton::leaveEvent(event);
}

void CopyableValueRow::focusInEvent(QFocusEvent* event) {
    focused_ = true;
    refresh();
    QAbstractButton::focusInEvent(event);
}

void CopyableValueRow::focusOutEvent(QFocusEvent* event) {
    focused_ = false;
    refresh();
    QAbstractButton::focusOutEvent(event);
}

}  // namespace kesto

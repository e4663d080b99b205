/*
 * Shows one shortcut as a row and records a new key combination for it. A click on the key box
 * starts recording and moves the focus to ShortcutCaptureArea, which passes its events to the
 * row's captureEvent(). A key press there becomes a KeyCombo, is checked against the other
 * shortcuts and is either stored or turned into an error text, and both outcomes end the recording
 * through stopCapture(). refresh() draws the row from inputs_, capturing_ and error_; changed
 * settings come back in through setInputs().
 */
#include "settings/shortcut_edit_row.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "chat/composer.h"
#include "frame_model/key_bindings.h"
#include "settings/shortcut_list.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/focus_ring.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/wrap_layout.h"

namespace kesto {

namespace {

// In logical pixels: a row 400 wide has its controls beside the title, one 399 wide has them below
// it.
constexpr int kOneLineWidth = 400;

// Qt reports the modifiers, not the held keys: Meta is the Windows key.
bool isAltHeld(Qt::KeyboardModifiers modifiers) { return modifiers.testFlag(Qt::AltModifier); }
bool isMetaHeld(Qt::KeyboardModifiers modifiers) { return modifiers.testFlag(Qt::MetaModifier); }

// All four modifiers must agree, so Ctrl+K and Ctrl+Shift+K are different keys and do not clash.
bool sameKeys(const KeyActivator& a, const KeyCombo& c) {
    return a.trigger == c.key && a.ctrl == c.ctrl && a.shift == c.shift && a.alt == c.alt && a.meta == c.meta;
}

}  // namespace

// Returns the message to show, or nullopt when the combination may be used. The first problem
// found wins: the combination itself, then the browser's reserved keys, then a clash with another
// entry. Nothing is stored here.
std::optional<QString> capturedComboProblem(PlatformKind platform, const QString& id, const std::vector<ShortcutEntry>& allEntries,
                                            const KeyCombo& combo) {
    if (std::optional<QString> message = combo.validate()) return message;
    const bool web = platform == PlatformKind::web;
    if (web && combo.isBrowserReserved()) return combo.joinedLabel() + QStringLiteral("는 브라우저가 먼저 쓰는 키라 쓸 수 없어요");
    for (const ShortcutEntry& e : allEntries) {
        // The shortcut's own entry is skipped, so pressing the keys it already has is no clash.
        if (bindingId(e) == id) continue;
        for (const KeyActivator& a : e.activators) {
            if (!sameKeys(a, combo)) continue;
            // In a browser, an entry that does not work there still blocks its keys. The suffix
            // tells the user that the clash is with a shortcut of the Windows app.
            const QString suffix = web && !e.worksInBrowser ? QStringLiteral(" (Windows 앱)") : QString();
            return combo.joinedLabel() + QStringLiteral("는 이미 ‘") + e.label + QStringLiteral("’") + suffix +
                   QStringLiteral("에 쓰고 있어요");
        }
    }
    return std::nullopt;
}

// ---- the key box -----------------------------------------------------------------------------

ShortcutKeyBox::ShortcutKeyBox(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("shortcut-key-box"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint when the pointer enters or leaves, which the underMouse() fill in
    // paintEvent() depends on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    content_ = new QHBoxLayout(this);
    content_->setContentsMargins(8, 4, 8, 4);
    content_->setSpacing(0);
    repaintOnPaletteChange(this);
}

void ShortcutKeyBox::showKeys(const ShortcutEntry& entry, bool capturing) {
    capturing_ = capturing;
    // The faces only show: gone at once, so the box never holds two.
    while (QLayoutItem* item = content_->takeAt(0)) {
        // takeAt() hands the item over, and deleting a layout item does not delete its widget, so
        // both are deleted here. The faces receive no mouse events, so a click on the box never
        // deletes the widget that is handling it.
        delete item->widget();
        delete item;
    }
    QWidget* face = nullptr;
    if (capturing) {
        auto* prompt = new TextBlock(QStringLiteral("새 키 조합을 누르세요"), themeOf(this).font(TextRole::labelLarge), &AppPalette::accent, this);
        prompt->setObjectName(QStringLiteral("shortcut-capturing"));
        prompt->setMaximumLines(1);
        face = prompt;
    } else {
        face = keyCapRow(entry, this);
    }
    // The box takes the clicks; the caps only show.
    face->setAttribute(Qt::WA_TransparentForMouseEvents);
    content_->addWidget(face, 0, Qt::AlignVCenter);
    // The size policy is Fixed, so the box takes the new face's size only after the parent layout
    // asks sizeHint() again.
    updateGeometry();
    update();
}

// The layout's hint already includes the margins: a face of 30 by 20 gives 46 by 28, which is
// raised to the minimum of 56 by 32.
QSize ShortcutKeyBox::sizeHint() const {
    const QSize inner = content_->sizeHint();
    return {std::max(inner.width(), 56), std::max(inner.height(), 32)};
}

void ShortcutKeyBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    // The inset keeps the outline inside the widget even at its thickest, where half of the 1.5
    // pen falls outside the path.
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    // During recording the focus sits on the capture area, so hasFocus() is false here and
    // capturing_ has to light the box by itself.
    const bool lit = capturing_ || (hasFocus() && FocusRingOverlay::keyboardMode());
    p.setPen(QPen(lit ? pal.accent : pal.border, lit ? 1.5 : 1));
    p.setBrush(capturing_ ? pal.accentSoft : underMouse() ? pal.hoverFill : pal.surface);
    p.drawRoundedRect(box, 8, 8);
}

// ---- the capture's focus node ----------------------------------------------------------------

// Holds the key box and, while the row records, the keyboard focus: every key event reaches it
// before the focus moves or a shortcut takes the key.
class ShortcutCaptureArea : public QWidget {
public:
    ShortcutCaptureArea(ShortcutEditRow* row, QWidget* parent) : QWidget(parent), row_(row) {
        setObjectName(QStringLiteral("shortcut-capture"));
        // Keeps Tab and clicks from landing on the area. setFocus() ignores the policy, so
        // startCapture() can still put the focus here.
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_InputMethodEnabled);
        FocusRingOptOut::apply(this);  // the key box shows its focus itself
    }
    // The row is going: events that reach the area while it is taken apart are not its.
    void detach() { row_ = nullptr; }

protected:
    bool event(QEvent* event) override {
        // The row is asked first because QWidget::event() would use a Tab press to move the focus.
        // Whatever the row declines gets the normal handling.
        if (row_ && row_->captureEvent(event)) return true;
        return QWidget::event(event);
    }
    // Input methods are reported as enabled only while the row records; at other times the area
    // takes no text input.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
        if (query == Qt::ImEnabled) return row_ && row_->capturing();
        return QWidget::inputMethodQuery(query);
    }
    void focusOutEvent(QFocusEvent* event) override {
        QWidget::focusOutEvent(event);
        // A press on the row's own key box is the toggle: its click stops the recording.
        if (!row_ || !row_->capturing() || QApplication::focusWidget() == row_->keyBox()) return;
        // The focus has gone elsewhere or left the application, so the recording ends without
        // pulling it back and without an error.
        row_->stopCapture(false, std::nullopt);
    }

private:
    ShortcutEditRow* row_;
};

// ---- the row ---------------------------------------------------------------------------------

ShortcutEditRow::ShortcutEditRow(Container& container, ShortcutEditInputs inputs, QWidget* parent)
    : QWidget(parent), container_(container), inputs_(std::move(inputs)), id_(bindingId(inputs_.entry)) {
    // id_ is fixed for the row's lifetime and becomes part of the object names below.
    setObjectName(QStringLiteral("edit-") + id_);
    const AppTheme& theme = themeOf(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("shortcut-row-") + id_);
    outer->addWidget(body);
    column_ = new QVBoxLayout(body);
    column_->setContentsMargins(0, 6, 0, 6);
    column_->setSpacing(4);

    line_ = new QWidget(body);
    lineLayout_ = new QHBoxLayout(line_);
    lineLayout_->setContentsMargins(0, 0, 0, 0);
    lineLayout_->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new TextBlock({}, theme.font(TextRole::bodyLarge), &AppPalette::textPrimary, line_);
    remark_ = new TextBlock({}, theme.font(TextRole::bodySmall), &AppPalette::textSecondary, line_);
    texts->addWidget(title_);
    texts->addWidget(remark_);
    lineLayout_->addLayout(texts, 1);
    column_->addWidget(line_);

    controls_ = new QWidget(body);
    controls_->setObjectName(QStringLiteral("shortcut-controls"));
    controlsLayout_ = new WrapLayout(4, 4, Qt::AlignRight, controls_);
    controlsLayout_->setContentsMargins(0, 0, 0, 0);
    if (inputs_.entry.fixed) {
        // Filled by refresh(); never clickable.
        fixedKeys_ = new QWidget(controls_);
        auto* keys = new QHBoxLayout(fixedKeys_);
        keys->setContentsMargins(0, 0, 0, 0);
        controlsLayout_->addWidget(fixedKeys_);
    } else {
        auto* area = new ShortcutCaptureArea(this, controls_);
        captureFocus_ = area;
        auto* areaLayout = new QHBoxLayout(area);
        areaLayout->setContentsMargins(0, 0, 0, 0);
        keyBox_ = new ShortcutKeyBox(area);
        keyBox_->setObjectName(QStringLiteral("shortcut-keys-") + id_);
        areaLayout->addWidget(keyBox_);
        connect(keyBox_, &QAbstractButton::clicked, this, [this] { toggleCapture(); });
        controlsLayout_->addWidget(area);
        reset_ = new AppButton(ButtonKind::text, QStringLiteral("기본값"), controls_);
        reset_->setObjectName(QStringLiteral("shortcut-reset-") + id_);
        connect(reset_, &QAbstractButton::clicked, this, [this] { resetBinding(container_, inputs_.settings, id_); });
        controlsLayout_->addWidget(reset_);
        switch_ = new ToggleSwitch(controls_);
        switch_->setObjectName(QStringLiteral("shortcut-on-") + id_);
        switch_->setCheckable(true);
        // Uses clicked, not toggled: refresh() calls setChecked(), which would emit toggled and
        // write the setting back on a mere redraw.
        connect(switch_, &QAbstractButton::clicked, this, [this](bool on) { setCommandOn(container_, inputs_.settings, id_, on); });
        controlsLayout_->addWidget(switch_);
    }

    errorText_ = new TextBlock({}, theme.font(TextRole::bodySmall), &AppPalette::dangerText, body);
    errorText_->setObjectName(QStringLiteral("shortcut-error-") + id_);
    errorText_->hide();
    column_->addWidget(errorText_);

    // This first call is also what puts controls_ into a layout at all.
    placeControls(true);  // unbounded until the row gets its width
    refresh();
}

ShortcutEditRow::~ShortcutEditRow() {
    // The registry was given a pointer to this row, so it has to be removed before the row is
    // gone.
    shortcutCaptureRegistry().remove(this);
    // The area is a child, deleted by the QWidget destructor after this body has run. Without
    // detach(), a focus-out during that time would call into a row already half destroyed.
    if (captureFocus_) static_cast<ShortcutCaptureArea*>(captureFocus_)->detach();
}

// The new inputs must be for the same binding and have the same fixed flag. id_ is not recomputed,
// and the constructor made only one of the two sets of controls, while refresh() picks its branch
// from the new entry.
void ShortcutEditRow::setInputs(ShortcutEditInputs inputs) {
    inputs_ = std::move(inputs);
    refresh();
}

void ShortcutEditRow::refresh() {
    const ShortcutEntry& entry = inputs_.entry;
    const bool fixed = entry.fixed;
    // A fixed entry counts as enabled whatever the settings hold.
    const bool shownEnabled = fixed || ShortcutSettings::isActionEnabled(inputs_.settings, id_);
    const QString title = entryTitle(entry, inputs_.target);
    title_->setText(title);
    title_->setColor(shownEnabled ? &AppPalette::textPrimary : &AppPalette::textTertiary);

    QStringList remarks;
    if (fixed) remarks << QStringLiteral("항상 켜짐");
    if (entry.note) remarks << *entry.note;
    if (inputs_.blockedInBrowser) remarks << QStringLiteral("이 브라우저에서는 쓸 수 없는 키");
    remark_->setText(remarks.join(QStringLiteral(" · ")));
    remark_->setObjectName(fixed ? QStringLiteral("shortcut-always-") + id_ : QString());
    remark_->setVisible(!remarks.isEmpty());

    if (fixed) {
        // refresh() runs many times over a row's life; without clearing, each run would add
        // another set of caps.
        clearLayoutWidgets(fixedKeys_->layout());
        fixedKeys_->layout()->addWidget(keyCapRow(entry, fixedKeys_));
    } else {
        keyBox_->showKeys(entry, capturing_);
        keyBox_->setAccessibleName(capturing_ ? title + QStringLiteral(" 키 바꾸기, 새 키 조합을 누르세요")
                                              : title + QStringLiteral(" 키 바꾸기, 지금 ") + spokenKeys(entry));
        // Reset is offered only when the settings hold a binding for this id, so a shortcut still
        // on its defaults has no such button.
        reset_->setVisible(inputs_.settings.binding(id_) != nullptr);
        // While shortcuts as a whole are off the single switch is hidden, but its state is still
        // kept current below.
        switch_->setVisible(inputs_.settings.enabled);
        // The settings list what is off, so an id missing from that set is on: count 0 gives
        // checked, count 1 unchecked.
        switch_->setChecked(!inputs_.settings.off.count(id_));
        switch_->setAccessibleName(title + QStringLiteral(" 사용"));
    }

    // error_ changes only when a recording starts or stops, so the message outlives a redraw
    // caused by new inputs.
    errorText_->setText(error_.value_or(QString()));
    errorText_->setVisible(error_.has_value());
    controlsLayout_->invalidate();
    controls_->updateGeometry();
}

void ShortcutEditRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeControls(width() >= kOneLineWidth);
}

// Called on every resize, but moves the controls only when the mode changes: going from 390 to 420
// wide moves them once, from 420 to 500 does nothing.
void ShortcutEditRow::placeControls(bool oneLine) {
    if (placed_ && oneLine == oneLine_) return;
    placed_ = true;
    oneLine_ = oneLine;
    // controls_ is in at most one of the two layouts, and removing it from the other has no
    // effect. The widget itself stays alive, and the layout it joins next gives it the matching
    // parent.
    lineLayout_->removeWidget(controls_);
    column_->removeWidget(controls_);
    if (oneLine) {
        // Keys and controls at the end of the title's line, kept to one line.
        controls_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        lineLayout_->addWidget(controls_, 0, Qt::AlignVCenter);
    } else {
        controls_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Index 1 is between the title line at 0 and the error text.
        column_->insertWidget(1, controls_);
    }
}

// ---- recording -------------------------------------------------------------------------------

void ShortcutEditRow::toggleCapture() {
    // A second click on the box cancels: the stored keys stay as they are and no error is shown.
    if (capturing_) stopCapture(true, std::nullopt);
    else startCapture();
}

void ShortcutEditRow::startCapture() {
    // Set before refresh(), which then shows the prompt instead of the key caps. An error left
    // from the previous attempt goes at the same time.
    capturing_ = true;
    error_.reset();
    refresh();
    shortcutCaptureRegistry().add(this);
    // After the next frame, so the click that started it has finished moving the focus.
    QPointer<ShortcutEditRow> self = this;
    QMetaObject::invokeMethod(
        this,
        [self] {
            // By the time this runs, a second click may have ended the recording, or the row may
            // be hidden or deleted. Taking the focus then would leave it on an area that no longer
            // records.
            if (self && self->capturing_ && self->isVisible()) self->captureFocus_->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

// Ends the recording, with the error to show or nullopt. Pass refocus as true when the row still
// owns the focus: it redraws at once and returns the focus to the key box. False leaves the focus
// where it went.
void ShortcutEditRow::stopCapture(bool refocus, std::optional<QString> error) {
    shortcutCaptureRegistry().remove(this);
    // Cleared before the setFocus() below, which takes the focus from the area: its
    // focusOutEvent() then finds the recording over and does not call back in here.
    capturing_ = false;
    error_ = std::move(error);
    if (!refocus) {
        // From a focus change, which may come from the window going: redrawn in the next turn.
        QPointer<ShortcutEditRow> self = this;
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self) self->refresh();
            },
            Qt::QueuedConnection);
        return;
    }
    refresh();
    if (isVisible()) keyBox_->setFocus(Qt::OtherFocusReason);
}

// Stores the combination and returns nullopt, or returns the problem and stores nothing. Ending
// the recording is left to the caller.
std::optional<QString> ShortcutEditRow::applyCapturedCombo(const KeyCombo& combo) {
    // Used when the inputs carry no entry list: the checks on the combination itself still run,
    // but no clash can be found.
    static const std::vector<ShortcutEntry> none;
    std::optional<QString> problem =
        capturedComboProblem(container_.read(platformKindProvider), id_, inputs_.allEntries ? *inputs_.allEntries : none, combo);
    if (problem) return problem;
    setBinding(container_, inputs_.settings, id_, combo);
    return std::nullopt;
}

// Returns true when the event is used up and false to let the area handle it normally. Outside a
// recording everything is passed on.
bool ShortcutEditRow::captureEvent(QEvent* event) {
    const QEvent::Type type = event->type();
    if (!capturing_) return false;
    switch (type) {
    case QEvent::ShortcutOverride:
        // Taken, so no shortcut and no focus move uses the key: the press comes to the row.
        event->accept();
        return true;
    // The combination is taken on the press, so releases are swallowed without effect.
    case QEvent::KeyRelease: return true;
    case QEvent::InputMethod:
        // An open composition is the Process key, and a commit is no key press: keep waiting.
        event->accept();
        return true;
    case QEvent::KeyPress: break;
    default: return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    key->accept();
    // A key held down counts once; its repeats are swallowed, including those of a key already
    // down when the recording began.
    if (key->isAutoRepeat()) return true;
    if (hasFocusedTextSelection()) return true;
    const Qt::KeyboardModifiers mods = key->modifiers();
    const std::optional<std::uint64_t> id = keyIdOfQtKey(key->key(), mods);
    // Escape cancels, also together with Shift or Meta. With Ctrl or Alt held it goes on below and
    // is treated as a combination to record.
    if (id == keys::escape && !isControlHeld(mods) && !isAltHeld(mods)) {
        stopCapture(true, std::nullopt);
        return true;
    }
    // A modifier alone, or a key without an identifier: the user is still pressing.
    if (!id || isModifierKey(*id) || *id == keys::process) return true;
    // Ctrl+Shift+K arrives as one press of K with both modifiers set, giving K with ctrl and shift
    // true and alt and meta false.
    const KeyCombo combo{*id, isControlHeld(mods), isShiftHeld(mods), isAltHeld(mods), isMetaHeld(mods)};
    // Storing the binding changes the settings, and the row may be deleted in response, so its
    // members are touched afterwards only if it still exists.
    QPointer<ShortcutEditRow> self = this;
    std::optional<QString> message = applyCapturedCombo(combo);
    // A refused combination ends the recording too: its message appears under the row, and another
    // try needs a new click.
    if (self) stopCapture(true, std::move(message));
    return true;
}

}  // namespace kesto

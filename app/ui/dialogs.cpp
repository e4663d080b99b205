#include "ui/dialogs.h"

#include <QApplication>

#include <QEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/buttons.h"
#include "ui/paint_utils.h"
#include "ui/panes.h"
#include "ui/scrim.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

std::function<void()> closeDialogAction(QWidget* origin) {
    QPointer<QWidget> from(origin);
    return [from] {
        for (QWidget* w = from; w; w = w->parentWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(w)) {
                dialog->reject();
                return;
            }
        }
    };
}

DangerButton::DangerButton(const QString& label, std::function<void()> onPress, const QString& key, QWidget* parent)
    : AppButton(ButtonKind::outlined, label, parent) {
    setObjectName(key);
    setDanger(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [f = std::move(onPress)] {
        if (f) f();
    });
}

DialogActions::DialogActions(Options o, QWidget* parent) : QWidget(parent), o_(std::move(o)) {
    setObjectName(QStringLiteral("kesto-dialog-actions"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    leading_ = o_.leading;
    if (leading_) {
        leading_->setParent(this);
        row->addWidget(leading_, 0, Qt::AlignLeft | Qt::AlignTop);
    }
    row->addStretch(1);
    pair_ = new QBoxLayout(QBoxLayout::LeftToRight);
    pair_->setSpacing(8);
    row->addLayout(pair_);
    cancel_ = new AppButton(ButtonKind::text, o_.cancelLabel, this);
    cancel_->setObjectName(o_.cancelKey.isEmpty() ? QStringLiteral("kesto-dialog-cancel") : o_.cancelKey);
    cancel_->setForeground(&AppPalette::textSecondary, &AppPalette::textSecondary);
    cancel_->setEnabled(o_.cancelEnabled);
    confirm_ = new AppButton(ButtonKind::solid, o_.confirmLabel, this);
    confirm_->setObjectName(o_.confirmKey.isEmpty() ? QStringLiteral("kesto-dialog-confirm") : o_.confirmKey);
    confirm_->setDanger(o_.destructive);
    confirm_->setEnabled(bool(o_.onConfirm));
    pair_->addWidget(cancel_, 0, Qt::AlignRight);
    pair_->addWidget(confirm_, 0, Qt::AlignRight);
    auto onCancel = o_.onCancel ? o_.onCancel : closeDialogAction(this);
    connect(cancel_, &QAbstractButton::clicked, this, [this, onCancel] {
        if (o_.cancelEnabled) onCancel();
    });
    if (o_.onConfirm) connect(confirm_, &QAbstractButton::clicked, this, [f = o_.onConfirm] { f(); });
}

AppButton* DialogActions::initialFocus() const {
    const bool confirmTakes = o_.confirmFirst && !o_.destructive && o_.onConfirm;
    return confirmTakes ? confirm_ : cancel_;
}

bool DialogActions::isStacked() const { return pair_->direction() == QBoxLayout::TopToBottom; }

void DialogActions::relayout() {
    const int height = isPhoneWidth(this) ? 44 : 40;
    for (AppButton* b : {cancel_, confirm_}) {
        b->setFixedHeight(height);
        b->setMinimumWidth(64);
    }
    const int leading = leading_ ? leading_->minimumSizeHint().width() + 8 : 0;
    const int side = cancel_->sizeHint().width() + 8 + confirm_->sizeHint().width();
    const bool stack = width() > 0 && leading + side > width();
    pair_->setDirection(stack ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void DialogActions::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    relayout();
    if (!focused_) {
        focused_ = true;
        if (AppButton* b = initialFocus(); b && b->isEnabled()) b->setFocus(Qt::OtherFocusReason);
    }
}

void DialogActions::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

DialogFrame::DialogFrame(const QString& title, QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    if (windowsSeeThrough()) setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    setWindowTitle(title);
    const AppTheme& theme = themeOf(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(0);
    if (!title.isEmpty()) {
        title_ = new TextBlock(title, theme.font(TextRole::titleMedium), &AppPalette::textPrimary, this);
        title_->setObjectName(QStringLiteral("dialog-title"));
        col->addWidget(title_);
        col->addSpacing(12);
    }
    bodyHost_ = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(bodyHost_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    col->addWidget(bodyHost_, 1);
    col->addSpacing(20);
    actionsHost_ = new QWidget(this);
    auto* actionsLayout = new QVBoxLayout(actionsHost_);
    actionsLayout->setContentsMargins(0, 0, 0, 0);
    col->addWidget(actionsHost_);
    repaintOnPaletteChange(this);
}

// Destroyed while open (with its parent, say) it is never hidden as a DialogFrame: the base
// classes hide it too late for hideEvent to reach us.
DialogFrame::~DialogFrame() { delete scrim_.data(); }

void DialogFrame::setBody(QWidget* body) { bodyHost_->layout()->addWidget(body); }

void DialogFrame::setActions(QWidget* actions) { actionsHost_->layout()->addWidget(actions); }

void DialogFrame::keyPressEvent(QKeyEvent* event) {
    // Enter presses the focused button (no default button: Enter never means confirm by itself).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* b = qobject_cast<QAbstractButton*>(focusWidget()); b && b->isEnabled() && isAncestorOf(b)) b->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DialogFrame::paintEvent(QPaintEvent*) {
    // Some window managers place a new window by their own rule: centred again once it shows.
    if (recentre_) {
        recentre_ = false;
        QMetaObject::invokeMethod(this, &DialogFrame::centreOnOwner, Qt::QueuedConnection);
    }
    QPainter p(this);
    const AppTheme& theme = themeOf(this);
    // Square where a window's corners cannot be see-through.
    const double radius = isWindow() && !windowsSeeThrough() ? 0 : 16;
    paintRaisedBox(p, QRectF(rect()), radius, AppPalette::of(theme).raisedSurface, theme);
}

void DialogFrame::showEvent(QShowEvent* event) {
    // Embedded in a page (the gallery) it is a plain card: no scrim, no placing.
    if (!isWindow()) return QDialog::showEvent(event);
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr; owner && !scrim_) {
        // Dims the window behind the dialog, following its size; the dialog is modal.
        ScrimOptions dimmed;
        dimmed.passThrough = true;
        dimmed.coverParent = true;
        scrim_ = new Scrim(dimmed, owner);
        scrim_->setObjectName(QStringLiteral("dialog-scrim"));
        scrim_->raise();
        scrim_->show();
    }
    if (parentWidget()) {
        adjustSize();
        centreOnOwner();
        recentre_ = true;
    }
    // Where the keys go again once the dialog closes.
    if (QWidget* focus = QApplication::focusWidget(); focus && !isAncestorOf(focus)) returnFocus_ = focus;
    QDialog::showEvent(event);
}

void DialogFrame::refit() {
    if (!isWindow() || !isVisible()) return;
    adjustSize();
    centreOnOwner();
    placeAgain_ = true;  // once more after the next paint, when the window is surely mapped
    recentre_ = true;
    update();
}

void DialogFrame::centreOnOwner() {
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner || !isWindow()) return;
    const QPoint centre = owner->mapToGlobal(owner->rect().center());
    const QPoint at = centre - QPoint(width() / 2, height() / 2);
    if (pos() != at) move(at);
    // Where the window manager placed it by its own rule after a move asked while mapping, Qt
    // still holds the asked place: asked once more, through a place of its own.
    else if (placeAgain_) {
        placeAgain_ = false;
        move(at + QPoint(0, 1));
        move(at);
    }
}

void DialogFrame::hideEvent(QHideEvent* event) {
    if (scrim_) scrim_->deleteLater();
    QDialog::hideEvent(event);
    // Not every window manager gives the owner back its activation (none does without one):
    // the owner takes it and the focus returns where it was, so the window's keys work again.
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!isWindow() || !owner || !owner->isVisible()) return;
    const bool wasActive = QApplication::activeWindow() == this || QApplication::activeWindow() == nullptr;
    QPointer<QWidget> back = returnFocus_;
    returnFocus_.clear();
    if (!wasActive) return;
    owner->activateWindow();
    if (back && back->window() == owner && back->isVisible() && back->isEnabled()) back->setFocus(Qt::PopupFocusReason);
    else owner->setFocus(Qt::PopupFocusReason);
}

}  // namespace kesto

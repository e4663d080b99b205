#include "ui/dialogs.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/buttons.h"
#include "ui/paint_utils.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {
// Dims the window behind a modal dialog; follows the window's size.
class Scrim : public QWidget {
public:
    explicit Scrim(QWidget* window) : QWidget(window) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(window->rect());
        window->installEventFilter(this);
        repaintOnPaletteChange(this);
        raise();
        show();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppPalette::of(this).scrim); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == parentWidget() && e->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return false;
    }
};
}  // namespace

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

DialogActions::DialogActions(Options o, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("kesto-dialog-actions"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch();
    cancel_ = new AppButton(ButtonKind::text, o.cancelLabel, this);
    cancel_->setObjectName(QStringLiteral("kesto-dialog-cancel"));
    cancel_->setEnabled(o.cancelEnabled);
    confirm_ = new AppButton(ButtonKind::solid, o.confirmLabel, this);
    confirm_->setObjectName(QStringLiteral("kesto-dialog-confirm"));
    confirm_->setDanger(o.danger);
    confirm_->setEnabled(bool(o.onConfirm));
    row->addWidget(cancel_);
    row->addWidget(confirm_);
    auto onCancel = o.onCancel ? o.onCancel : closeDialogAction(this);
    connect(cancel_, &QAbstractButton::clicked, this, [onCancel] { onCancel(); });
    if (o.onConfirm) connect(confirm_, &QAbstractButton::clicked, this, [f = o.onConfirm] { f(); });
}

AppDialog::AppDialog(const QString& title, QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    setWindowTitle(title);
    const AppTheme& theme = themeOf(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(16);
    title_ = new TextBlock(title, theme.font(TextRole::titleMedium), &AppPalette::textPrimary, this);
    title_->setObjectName(QStringLiteral("dialog-title"));
    col->addWidget(title_);
    bodyHost_ = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(bodyHost_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    col->addWidget(bodyHost_, 1);
    actionsHost_ = new QWidget(this);
    auto* actionsLayout = new QVBoxLayout(actionsHost_);
    actionsLayout->setContentsMargins(0, 8, 0, 0);
    col->addWidget(actionsHost_);
    repaintOnPaletteChange(this);
}

void AppDialog::setBody(QWidget* body) { bodyHost_->layout()->addWidget(body); }

void AppDialog::setActions(DialogActions* actions) { actionsHost_->layout()->addWidget(actions); }

void AppDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const AppTheme& theme = themeOf(this);
    paintRaisedBox(p, QRectF(rect()), 16, AppPalette::of(theme).raisedSurface, theme);
}

void AppDialog::showEvent(QShowEvent* event) {
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr; owner && !scrim_)
        scrim_ = new Scrim(owner);
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr) {
        adjustSize();
        const QPoint centre = owner->mapToGlobal(owner->rect().center());
        move(centre - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

void AppDialog::hideEvent(QHideEvent* event) {
    if (scrim_) scrim_->deleteLater();
    QDialog::hideEvent(event);
}

}  // namespace kesto

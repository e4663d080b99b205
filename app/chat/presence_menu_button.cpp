/*
 * Shows the current presence as a painted chip, or wraps a given child, and opens a popup menu on
 * click. A choice in the menu goes to the notifier of myPresenceProvider and not into the button,
 * so the shown value changes only when setPresence is called. Each menu row is a widget of its own
 * that paints itself and triggers its QWidgetAction; the action's handler closes the menu and
 * passes the value on.
 */
#include "chat/presence_menu_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWidgetAction>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "chat/presence.h"
#include "people/presence_label.h"
#include "ui/avatar.h"
#include "ui/icons/line_icon_glyph.h"
#include "ui/palette.h"
#include "ui/theme.h"

namespace kesto {

namespace {

// sizeHint, minimumSizeHint and paintEvent add up these same values, so a change to the layout of
// one must be made in the others.
constexpr int kDot = 8;
constexpr int kGap = 6;
constexpr int kPadX = 12;
constexpr int kChevron = 16;
constexpr int kHeight = 32;
constexpr char32_t kChevronDown = 57453;

constexpr char32_t kCheck = 0xE06C;

// One item of the menu: the value's presence label and a check mark when it is the one shown.
class PresenceMenuRow : public QWidget {
public:
    PresenceMenuRow(const QString& value, bool checked, QAction* action, int height)
        : value_(value), checked_(checked), action_(action) {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumSize(180, height);
        auto* layout = new QHBoxLayout(this);
        // The wide right margin keeps the label clear of the check mark, which takes 14 + 18 = 32
        // of the 40 and leaves a gap of 8.
        layout->setContentsMargins(14, 0, 40, 0);
        auto* label = new PresenceLabel(value, themeOf(this).font(TextRole::bodyLarge));
        // Lets the mouse events over the label reach the row, which handles the release itself.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(label);
        layout->addStretch();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppPalette& pal = AppPalette::of(this);
        QPainter p(this);
        if (underMouse() || hasFocus()) p.fillRect(rect(), pal.hoverFill);
        if (checked_) {
            const QPixmap check = iconGlyphPixmap(lineIcon(kCheck), 18, pal.accent, devicePixelRatioF());
            p.drawPixmap(QPoint(width() - 14 - 18, (height() - 18) / 2), check);
        }
    }
    // paintEvent asks underMouse(), so the row must repaint when the pointer comes and when it
    // goes.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    // The row stands in for the menu's own item handling and triggers the action itself. Dragging
    // off the row before the release chooses nothing.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (rect().contains(e->position().toPoint())) action_->trigger();
    }
    // Other keys go to the base class, which ignores them, so they can travel on to the menu.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) action_->trigger();
        else QWidget::keyPressEvent(e);
    }

private:
    QString value_;
    bool checked_;
    // Not owned: the action owns this row as its default widget.
    QAction* action_;
};

}  // namespace

const QStringList& PresenceMenuButton::choices() {
    static const QStringList all{QStringLiteral("online"), QStringLiteral("away"), QStringLiteral("busy")};
    return all;
}

PresenceMenuButton::PresenceMenuButton(Container& container, QString presence, QString keyPrefix, QWidget* child,
                                       bool fillWidth, QWidget* parent)
    : QAbstractButton(parent), container_(container), presence_(std::move(presence)), keyPrefix_(std::move(keyPrefix)),
      child_(child), fillWidth_(fillWidth) {
    setObjectName(keyPrefix_);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(QStringLiteral("내 상태 바꾸기"));
    if (child_) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(child_);
        // The child only displays; clicks on it must land on the button to open the menu.
        child_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setSizePolicy(fillWidth_ ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &PresenceMenuButton::showMenu);
    refreshTexts();
    bindTheme(this, [this] { update(); });
}

// Turns null by itself, because the menu is deleted after it closes and the member is a QPointer.
QMenu* PresenceMenuButton::openMenu() const { return menu_.data(); }

void PresenceMenuButton::setPresence(const QString& presence) {
    if (presence == presence_) return;
    presence_ = presence;
    refreshTexts();
    // The words differ in width, so the layout has to ask for sizeHint again.
    updateGeometry();
    update();
}

void PresenceMenuButton::refreshTexts() {
    setAccessibleName(QStringLiteral("내 상태 ") + presenceWord(presence_) + QStringLiteral(", 바꾸기"));
}

QSize PresenceMenuButton::sizeHint() const {
    if (child_) return child_->sizeHint();
    const QFontMetrics fm(themeOf(this).font(KitText::chipLabel));
    // The fixed parts add up to 54, so a word 30 wide gives 84. In paintEvent the text then starts
    // at 26 and the chevron at 60, and with the gap of 4 exactly 30 remain, so nothing is elided.
    return {kPadX + kDot + kGap + fm.horizontalAdvance(presenceWord(presence_)) + 4 + kChevron + kPadX - 4, kHeight};
}

QSize PresenceMenuButton::minimumSizeHint() const {
    if (child_) return child_->minimumSizeHint();
    if (!fillWidth_) return sizeHint();
    // At this width of 54 the text has no room at all; only the dot and the chevron remain.
    return {kPadX + kDot + kGap + kChevron + kPadX, kHeight};
}

void PresenceMenuButton::paintEvent(QPaintEvent*) {
    if (child_) return;
    const AppPalette& pal = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline on pixel centres and keeps it inside the
    // widget.
    const QRectF chip = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(chip, chip.height() / 2, chip.height() / 2);
    p.fillPath(path, isDown() || underMouse() ? pal.hoverFill : pal.mutedFill);
    p.setPen(QPen(hasFocus() ? pal.accent : pal.border, 1));
    p.drawPath(path);
    // The dot, the label (giving way with an ellipsis) and the chevron.
    const int y = (height() - kDot) / 2;
    // Without this the dot would be drawn with the outline's pen.
    p.setPen(Qt::NoPen);
    p.setBrush(presenceColor(pal, presence_));
    p.drawEllipse(QRect(kPadX, y, kDot, kDot));
    const QFont f = themeOf(this).font(KitText::chipLabel);
    p.setFont(f);
    p.setPen(pal.textPrimary);
    const int textLeft = kPadX + kDot + kGap;
    const int chevronLeft = width() - kPadX + 4 - kChevron;
    // Clamped at 0, since a chip narrower than its minimum would give a negative width.
    const QRect textRect(textLeft, 0, std::max(0, chevronLeft - 4 - textLeft), height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(f).elidedText(presenceWord(presence_), Qt::ElideRight, textRect.width()));
    const QPixmap chevron = iconGlyphPixmap(lineIcon(kChevronDown), kChevron, pal.textSecondary, devicePixelRatioF());
    p.drawPixmap(QPoint(chevronLeft, (height() - kChevron) / 2), chevron);
}

void PresenceMenuButton::showMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(keyPrefix_ + QStringLiteral("-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setProperty("kestoMenuRowHeight", rowHeight_);
    for (const QString& value : choices()) {
        auto* a = new QWidgetAction(menu);
        a->setObjectName(keyPrefix_ + QLatin1Char('-') + value);
        a->setText(presenceWord(value));
        a->setCheckable(true);
        a->setChecked(value == presence_);
        auto* row = new PresenceMenuRow(value, value == presence_, a, rowHeight_);
        row->setObjectName(a->objectName());
        a->setDefaultWidget(row);
        // Triggering the action from the row does not close the popup, so the handler does it
        // before setting the choice. The value is captured by copy because the loop variable is
        // gone by then.
        connect(a, &QAction::triggered, this, [this, menu, value] {
            menu->close();
            container_.read(myPresenceProvider.notifier()).setPresence(value);
        });
        menu->addAction(a);
    }
    menu_ = menu;
    // popup() returns at once, unlike exec(); the handlers above do the rest. The menu opens 4
    // below the button's lower edge.
    menu->popup(mapToGlobal(QPoint(0, height() + 4)));
}

}  // namespace kesto

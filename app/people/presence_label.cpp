/*
 * Maps a presence string to its word and draws that word beside a coloured dot. The string is the
 * stored state; the word is looked up again for measuring, painting and the accessible name, so a
 * change has to refresh all three.
 */
#include "people/presence_label.h"

#include <QPainter>

#include "ui/avatar.h"
#include "ui/palette.h"
#include "ui/theme.h"

namespace kesto {

QString presenceWord(const QString& presence) {
    if (presence == QLatin1String("online")) return QStringLiteral("온라인");
    if (presence == QLatin1String("away")) return QStringLiteral("자리 비움");
    if (presence == QLatin1String("busy")) return QStringLiteral("다른 용무 중");
    return QStringLiteral("오프라인");
}

PresenceLabel::PresenceLabel(QString presence, std::optional<QFont> font, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent), presence_(std::move(presence)), color_(color) {
    setFont(font.value_or(themeOf(this).font(KitText::secondary)));
    setAccessibleName(presenceWord(presence_));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    bindTheme(this, [this] { update(); });
}

void PresenceLabel::setPresence(const QString& presence) {
    // An unchanged presence costs no new layout or repaint.
    if (presence == presence_) return;
    presence_ = presence;
    setAccessibleName(presenceWord(presence_));
    updateGeometry();
    update();
}

void PresenceLabel::setElides(bool on) {
    elides_ = on;
    // With Ignored the layout disregards the hinted width, so a long word no longer holds a narrow
    // parent open.
    setSizePolicy(on ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateGeometry();
}

void PresenceLabel::setDot(int size, int gap) {
    dot_ = size;
    gap_ = gap;
    updateGeometry();
    update();
}

QSize PresenceLabel::sizeHint() const {
    const QFontMetrics fm(font());
    // With the default dot and gap, a word 40 pixels wide asks for 8 + 6 + 40 = 54.
    return {dot_ + gap_ + fm.horizontalAdvance(presenceWord(presence_)), std::max(dot_, fm.height())};
}

QSize PresenceLabel::minimumSizeHint() const {
    // Without eliding the whole word is the minimum; with it only the dot has to fit.
    if (!elides_) return sizeHint();
    return {dot_, std::max(dot_, QFontMetrics(font()).height())};
}

void PresenceLabel::paintEvent(QPaintEvent*) {
    const AppPalette& pal = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int y = (height() - dot_) / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(presenceColor(pal, presence_));
    p.drawEllipse(QRect(0, y, dot_, dot_));
    p.setPen(color_.value_or(pal.textPrimary));
    // The clamp keeps the text width from going negative when the widget is narrower than the dot
    // and gap.
    const QRect textRect(dot_ + gap_, 0, std::max(0, width() - dot_ - gap_), height());
    const QString text = QFontMetrics(font()).elidedText(presenceWord(presence_), Qt::ElideRight, textRect.width());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text);
}

}  // namespace kesto

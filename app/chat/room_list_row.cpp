/*
 * Turns one room, the viewer's id and a clock time into a list row: its texts, its accessible
 * label and its pixels. Painting goes from the background and face to the title line, where the
 * time, count and marks are measured first and the title gets what is left, then to the preview,
 * which ends where the badge begins. The badge's place and its drawing stand apart from the full
 * paint, so a scaled badge can be drawn over a finished row. Rows share two statics, an empty room
 * and a cache of time labels. The group tile is one routine that serves both the rows and a
 * standalone widget.
 */
#include "chat/room_list_row.h"

#include <QCache>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <cmath>

#include "chat/chat_state.h"
#include "chat/message_rules.h"
#include "ui/avatar.h"
#include "ui/badges.h"
#include "ui/paint_utils.h"
#include "ui/theme.h"

namespace kesto {

namespace {
// Kept at both ends of the row: the face starts after it, and the time and the badge end on the
// same right edge.
constexpr double kPadX = 12;
constexpr double kGap = 10;
}  // namespace

// Qt gives 0 when either date is invalid, so a row whose `now` was never set takes the same-day
// branch of the time label.
qint64 calendarDaysBetween(const QDate& from, const QDate& to) { return from.daysTo(to); }

QString roomRowTimeLabel(const QDateTime& at, const QDateTime& now) {
    const QDateTime a = at.toLocalTime(), n = now.toLocalTime();
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    if (calendarDaysBetween(a.date(), n.date()) == 0) return formatMessageTime(at);
    // Dates and years are compared, not elapsed hours: a message from 31 December read on 1
    // January is one day old but already gets the long form with its year.
    if (a.date().year() == n.date().year()) return korean.toString(a.date(), QStringLiteral("M.d"));
    return korean.toString(a.date(), QStringLiteral("yyyy.M.d"));
}

QString formatUnreadBadgeCount(qint64 count) { return count >= 100 ? QStringLiteral("99+") : QString::number(count); }

QString groupInitials(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return {};
    static const QRegularExpression ascii(QStringLiteral("^[A-Za-z0-9]{1,2}"));
    // "kesto team" gives "KE", and "a팀" gives "A" because the match stops at the first character
    // outside the ASCII set.
    if (const auto m = ascii.match(trimmed); m.hasMatch()) return m.captured(0).toUpper();
    // A visible character can span several UTF-16 units (an emoji, a combined letter); cutting at
    // the grapheme boundary keeps it whole.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = graphemes.toNextBoundary();
    return trimmed.left(end > 0 ? end : 1);
}

void paintGroupRoomTile(QPainter& p, const QRectF& square, const QString& name, const AppPalette& pal, const AppTheme& theme) {
    const double size = square.width();
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(pal.accentSoft);
    p.drawRoundedRect(square, 0.32 * size, 0.32 * size);
    const QString initials = groupInitials(name);
    if (initials.isEmpty()) {
        paintGlyph(p, square, glyph::users, pal.onAccentSoft, 0.5 * size);
    } else {
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, initials);
        // Counted in graphemes, since one emoji may have a string length of 2 or more and would
        // wrongly get the smaller two-letter font. On a 48 pixel tile one character is drawn at
        // about 20, two at about 16.
        int count = 0;
        while (graphemes.toNextBoundary() > 0) ++count;
        p.setFont(theme.font((count < 2 ? 0.42 : 0.34) * size, 700));
        p.setPen(pal.onAccentSoft);
        drawTextLine(p, square, Qt::AlignCenter, initials);
    }
    p.restore();
}

GroupRoomTile::GroupRoomTile(const QString& name, int size, QWidget* parent) : QWidget(parent), name_(name), size_(size) {
    setObjectName(QStringLiteral("group-room-tile"));
    setFixedSize(size, size);
    setAccessibleName(name);
    repaintOnPaletteChange(this);
}

void GroupRoomTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintGroupRoomTile(p, QRectF(rect()), name_, AppPalette::of(this), themeOf(this));
}

// ---- the row --------------------------------------------------------------------------------

const RoomList::Row& RoomListRow::noRoom() {
    // The row's methods dereference `room` without a null check, so a default-made row points at
    // this one shared empty room.
    static const RoomList::Row none = std::make_shared<const RoomWithMembers>();
    return none;
}

QString RoomListRow::timeLabel() const {
    if (!room->room.lastMessageAt) return {};
    // Every paint of a row asks again: the labels of recent times and days are kept. The label
    // reads only the local date of `now`.
    static QCache<QPair<qint64, qint64>, QString> kept(512);
    // The day is part of the key because the label changes at local midnight: the same message
    // then misses the cache and goes from a time to a date.
    const QPair<qint64, qint64> key(room->room.lastMessageAt->toMSecsSinceEpoch(), now.toLocalTime().date().toJulianDay());
    if (const QString* hit = kept.object(key)) return *hit;
    const QString label = roomRowTimeLabel(*room->room.lastMessageAt, now);
    // The cache owns the inserted string and may drop it later, so callers get a copy and never a
    // pointer into the cache.
    kept.insert(key, new QString(label));
    return label;
}

QString RoomListRow::accessibleLabel() const {
    // An unread room is announced by title and count alone, without time or preview. The count is
    // exact here: 150 is read as 150 while the badge shows "99+".
    if (room->room.unreadCount > 0) return title() + QStringLiteral(", 안 읽음 ") + QString::number(room->room.unreadCount) + QStringLiteral("개");
    QStringList parts{title()};
    if (!timeLabel().isEmpty()) parts << timeLabel();
    if (!preview().isEmpty()) parts << preview();
    return parts.join(QStringLiteral(", "));
}

// The result points into the shared room's member list, so it is good only while that room is
// held. It is null for a room without members.
const UserRow* RoomListRow::partner() const {
    for (const UserRow& u : room->members)
        if (u.id != myId) return &u;
    return room->members.empty() ? nullptr : &room->members.front();
}

QRectF RoomListRow::badgeRect(const QRectF& r, const AppTheme& theme) const {
    const QString text = badgeText();
    if (text.isEmpty()) return {};
    // Six pixels of padding on each side, but never narrower than the badge is high: text 18 wide
    // gives 30, text 7 wide gives 20, a circle.
    const double w = std::max(20.0, tabularTextWidth(text, theme.font(KitText::captionStrong)) + 12);
    // The desktop offset of 34 is the preview's top in `paint` (10 + 20 + 4), so the two must move
    // together.
    const double y = phone ? r.center().y() + 2 : r.top() + 34;
    return {r.right() - kPadX - w, y, w, 20};
}

void RoomListRow::paint(QPainter& p, const QRectF& r, const AppPalette& pal, const AppTheme& theme, bool hovered) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = r.adjusted(4, 2, -4, -2);
    if (selected || hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(selected ? pal.selectedFill : pal.hoverFill);
        p.drawRoundedRect(box, 12, 12);
    }
    const double a = avatarSize();
    const double titleLine = 20;
    const double titleTop = phone ? r.center().y() - 21 : r.top() + 10;
    // At phone width the face is centred in the row; on desktop it is centred on the title line,
    // so a 28 pixel face spans 6 to 34 from the row's top.
    const QRectF face(r.left() + kPadX, phone ? r.center().y() - a / 2 : titleTop + (titleLine - a) / 2, a, a);
    if (isGroup()) {
        paintGroupRoomTile(p, face, room->room.name.value_or(title()), pal, theme);
    } else {
        const UserRow* who = partner();
        paintAvatarFace(p, face, avatarInitials(who ? who->name : QString()), QImage(), pal, theme);
        // The live presence wins over the one stored with the member, even when it is an empty
        // string, which draws no dot.
        const QString presence = partnerPresence.value_or(who ? who->presence : QString());
        if (!presence.isEmpty() && presence != QLatin1String("offline")) {
            const double d = std::max(8.0, a * 0.3);
            paintPresenceDot(p, QRectF(face.right() - d + 2, face.bottom() - d + 2, d, d), presence, pal);
        }
    }
    const QColor secondary = selected ? pal.textPrimary : pal.textSecondary;
    const QColor tertiary = selected ? pal.textSecondary : pal.textTertiary;

    const double left = face.right() + kGap;
    const double right = r.right() - kPadX;
    const QFont timeFont = theme.font(KitText::fine, {}, 500);
    {
        const QString time = timeLabel();
        // The width includes an 8 pixel gap before the time, taken off again when drawing; without
        // a time the title gets the gap too.
        const double timeWidth = time.isEmpty() ? 0 : tabularTextWidth(time, timeFont) + 8;
        if (!time.isEmpty()) drawTabularText(p, QRectF(right - timeWidth + 8, titleTop, timeWidth - 8, titleLine), time, timeFont, tertiary);

        // Title, member count and marks share the line left of the time.
        const QFont titleFont = theme.font(TextRole::titleSmall);
        const QFont countFont = theme.font(KitText::note, {}, 500);
        const QString count = isGroup() ? QString::number(room->members.size()) : QString();
        const double countWidth = count.isEmpty() ? 0 : textLineAdvance(count, countFont) + 6;
        const double markWidth = (room->room.pinned ? 18 : 0) + (room->room.muted ? 18 : 0);
        // With left 50, right 288, a time of 48, a count of 18 and one mark of 18, the title gets
        // 154. The floor of 0 covers rows too narrow for the rest.
        const double titleRoom = std::max(0.0, right - timeWidth - left - countWidth - markWidth);
        const QString shownTitle = elidedTextLine(title(), titleFont, titleRoom);
        p.setFont(titleFont);
        p.setPen(pal.textPrimary);
        drawTextLine(p, QRectF(left, titleTop, titleRoom, titleLine), Qt::AlignVCenter | Qt::AlignLeft, shownTitle);
        // Measured on the elided title, so the count and marks follow the visible text instead of
        // standing in a column.
        double x = left + textLineAdvance(shownTitle, titleFont);
        if (!count.isEmpty()) {
            p.setFont(countFont);
            p.setPen(secondary);
            drawTextLine(p, QRectF(x + 6, titleTop, countWidth, titleLine), Qt::AlignVCenter | Qt::AlignLeft, count);
            x += countWidth;
        }
        if (room->room.pinned) {
            paintGlyph(p, QRectF(x + 4, titleTop + 3, 14, 14), glyph::star, pal.warning, 12);
            // A mark takes 18, a gap of 4 and a 14 pixel glyph; `markWidth` reserves the same
            // amount.
            x += 18;
        }
        if (room->room.muted) paintGlyph(p, QRectF(x + 4, titleTop + 3, 14, 14), glyph::bellOff, tertiary, 12);
    }

    // Preview below, beside the badge.
    const QRectF badge = badgeRect(r, theme);
    const double previewRight = badge.isEmpty() ? right : badge.left() - 8;
    const QFont previewFont = theme.font(KitText::secondary);
    const QFontMetricsF pm(previewFont);
    const int lineCount = std::max(1, lines());
    const double lineHeight = std::ceil(pm.height());
    const QRectF previewBox(left, titleTop + titleLine + 4, std::max(0.0, previewRight - left), lineHeight * lineCount);
    p.setFont(previewFont);
    p.setPen(secondary);
    if (lineCount == 1) {
        // Line breaks in a message become single spaces, so a preview of several paragraphs still
        // fills the line.
        drawTextLine(p, previewBox, Qt::AlignTop | Qt::AlignLeft, elidedTextLine(preview().simplified(), previewFont, previewBox.width()));
    } else {
        // Wrapped, the last line that fits cut with an ellipsis.
        QString rest = preview().simplified();
        for (int i = 0; i < lineCount && !rest.isEmpty(); ++i) {
            const QRectF line(previewBox.left(), previewBox.top() + i * lineHeight, previewBox.width(), lineHeight);
            if (i == lineCount - 1) {
                drawTextLine(p, line, Qt::AlignTop | Qt::AlignLeft, elidedTextLine(rest, previewFont, line.width()));
                break;
            }
            int fit = rest.size();
            while (fit > 0 && pm.horizontalAdvance(rest.left(fit)) > line.width()) --fit;
            // If text is left over, the line is cut back to its last space: "see you tomorrow"
            // with ten characters fitting draws "see you" and carries "tomorrow" on. A first word
            // too long for the line has no such space and is split where it stops fitting.
            const int space = rest.left(fit).lastIndexOf(QLatin1Char(' '));
            if (fit < rest.size() && space > 0) fit = space;
            drawTextLine(p, line, Qt::AlignTop | Qt::AlignLeft, rest.left(std::max(1, fit)));
            // At least one character is consumed even when none fits, so the next line does not
            // start with the same text.
            rest = rest.mid(std::max(1, fit)).trimmed();
        }
    }

    if (!badge.isEmpty()) paintBadge(p, r, pal, theme);
    p.restore();
}

void RoomListRow::paintBadge(QPainter& p, const QRectF& r, const AppPalette& pal, const AppTheme& theme, double scale) const {
    QRectF b = badgeRect(r, theme);
    if (b.isEmpty()) return;
    if (scale != 1.0) {
        const QPointF c = b.center();
        // Scaled about the centre: a 20 by 20 badge at 1.25 becomes 25 by 25 and reaches 2.5
        // pixels further on each side, covering the one at rest.
        b = QRectF(0, 0, b.width() * scale, b.height() * scale);
        b.moveCenter(c);
    }
    // The pulse's text grows in whole pixels: a handful of font sizes, each shaped and
    // rasterised once, rather than a new fractional one every frame.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    paintCountBadge(p, b, badgeText(), room->room.muted ? pal.unreadBadgeMuted : pal.unreadBadge, pal.onBadge,
                    theme.font(KitText::captionStrong, std::round(theme.style(KitText::captionStrong).size * scale)));
    p.restore();
}

// ---- the source of a room's opening ---------------------------------------------------------

void recordRoomOpenOrigin(Container& container, const QWidget* view, const QRect& rowRect, const QString& roomId) {
    // Only the corner needs mapping from the widget to its window; the size stays the same.
    const QRect r(view->mapTo(view->window(), rowRect.topLeft()), rowRect.size());
    container.read(roomOpenOriginProvider.notifier()).record(r, roomId);
}

}  // namespace kesto

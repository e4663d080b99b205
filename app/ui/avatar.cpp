/*
 * Draws a person as a rounded photo, or as initials when no photo is decoded, with an optional
 * presence dot. The drawing lives in free functions that take a painter, so it can be used without
 * a widget; the widget calls the face function and paints its own dot from the same metrics. Photo
 * bytes arrive through a watch on the holder of the current address, which is replaced whenever
 * the address or the container is set. Two child widgets carry no painting here: they mirror the
 * geometry and the dot's spoken name, and must be refreshed after a change of size or presence.
 */
#include "ui/avatar.h"

#include <QPainter>
#include <QPainterPath>

#include "core/bind.h"
#include "core/profile_photo.h"
#include "ui/format.h"
#include "ui/paint_utils.h"
#include "ui/theme.h"

namespace kesto {

namespace {
// Accepts precomposed syllables only. A space or a single jamo fails, so a name such as "김 민수"
// does not count as all Hangul.
bool isHangulSyllable(QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; }
}  // namespace

// "김민수" gives "민수", "김민" gives "김" and "Anna" gives "A". Counting grapheme clusters instead of
// QChars keeps an emoji or a letter with combining marks whole.
QString avatarInitials(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("?");
    const QStringList clusters = graphemeClusters(trimmed);
    const bool allHangul = std::all_of(trimmed.begin(), trimmed.end(), isHangulSyllable);
    if (allHangul && clusters.size() > 2) return clusters.mid(clusters.size() - 2).join(QString());
    return clusters.value(0);
}

QString presenceLabel(const QString& presence) {
    if (presence == QLatin1String("online")) return QStringLiteral("접속 중");
    if (presence == QLatin1String("away")) return QStringLiteral("자리 비움");
    if (presence == QLatin1String("busy")) return QStringLiteral("다른 용무 중");
    if (presence == QLatin1String("offline")) return QStringLiteral("오프라인");
    return presence;
}

// At size 40 the radius is 12.8, the initials are 16 px for one character or 12.8 px for two, and
// the dot is 11.2. The clamp works at the extremes: size 20 would give a dot of 5.6 and gets 8,
// size 60 would give 16.8 and gets 14.
AvatarMetrics avatarMetrics(double size, const QString& initials) {
    const bool one = graphemeClusters(initials).size() <= 1;
    return {0.32 * size, (one ? 0.4 : 0.32) * size, std::clamp(0.28 * size, 8.0, 14.0)};
}

PersonAvatar::PersonAvatar(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Elements that tests and assistive technology find: the clipped square and the dot.
    shape_ = new QWidget(this);
    shape_->setObjectName(QStringLiteral("avatar-shape"));
    shape_->setAttribute(Qt::WA_TransparentForMouseEvents);
    dot_ = new QWidget(this);
    dot_->setObjectName(QStringLiteral("presence-dot"));
    dot_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(o_.size, o_.size);
    repaintOnPaletteChange(this);
    // Has to come after both children exist, since it sets the geometry of each.
    refreshDot();
}

void PersonAvatar::setName(const QString& name) {
    o_.name = name;
    setAccessibleName(name);
    update();
}

void PersonAvatar::setPresence(std::optional<QString> presence) {
    o_.presence = std::move(presence);
    refreshDot();
    update();
}

void PersonAvatar::setAvatarSize(int size) {
    o_.size = size;
    setFixedSize(size, size);
    refreshDot();
    update();
}

void PersonAvatar::setPhotoAddress(std::optional<QString> address) {
    if (address == o_.photoAddress) return;
    o_.photoAddress = std::move(address);
    // The old picture is dropped before the new bytes arrive, so the initials stand in and the
    // previous photo is not shown for the new address.
    photo_ = QImage();
    subscribe();
    update();
}

void PersonAvatar::setContainer(Container* container) {
    container_ = container;
    subscribe();
}

void PersonAvatar::subscribe() {
    // The pointer is a QPointer, so it is null if the watch was already destroyed, and deleting
    // null does nothing.
    delete photoWatch_.data();  // the photo of another address, or none
    if (!container_ || !o_.photoAddress || o_.photoAddress->isEmpty()) return;
    photoWatch_ = bindView(this, *container_, profilePhotoProvider(*o_.photoAddress),
                           [this](const std::optional<QByteArray>& bytes) { setPhotoBytes(bytes); });
}

void PersonAvatar::setPhotoBytes(std::optional<QByteArray> bytes) {
    // Bytes that do not decode leave the initials.
    photo_ = bytes ? QImage::fromData(*bytes) : QImage();
    update();
}

// An unknown presence value still gets a dot, in the faint colour; only "offline" and a missing
// value hide it.
bool PersonAvatar::showsDot() const { return o_.presence && *o_.presence != QLatin1String("offline"); }

QColor presenceColor(const AppPalette& pal, const QString& presence) {
    if (presence == QLatin1String("online")) return pal.presenceOnline;
    if (presence == QLatin1String("away")) return pal.warning;
    if (presence == QLatin1String("busy")) return pal.dangerText;
    return pal.faint;
}

QColor PersonAvatar::dotColor() const {
    if (!o_.presence) return {};
    return presenceColor(AppPalette::of(this), *o_.presence);
}

QRectF PersonAvatar::dotRect() const {
    if (!showsDot()) return {};
    const double d = avatarMetrics(o_.size, initials()).dotDiameter;
    // Flush with the bottom-right corner: at size 40 the 11.2 px dot starts at 28.8 on both axes.
    return {o_.size - d, o_.size - d, d, d};
}

void PersonAvatar::refreshDot() {
    shape_->setGeometry(0, 0, o_.size, o_.size);
    const QRectF r = dotRect();
    dot_->setVisible(showsDot());
    // Rounds outward to whole pixels, so the element encloses the painted dot.
    dot_->setGeometry(r.toAlignedRect());
    dot_->setAccessibleName(o_.presence ? presenceLabel(*o_.presence) : QString());
}

void paintAvatarFace(QPainter& p, const QRectF& square, const QString& initials, const QImage& photo, const AppPalette& pal,
                     const AppTheme& theme) {
    const AvatarMetrics m = avatarMetrics(square.width(), initials);
    // Painted through a rounded path: a widget mask would cut the corners without anti-aliasing.
    QPainterPath clip;
    clip.addRoundedRect(square, m.radius, m.radius);
    p.save();
    p.setClipPath(clip);
    if (!photo.isNull()) {
        // Scales until the shorter side fills the square, then centres: a 100 x 50 photo in a 40
        // px square becomes 80 x 40 and the clip cuts 20 px from the left and right.
        const QSizeF scaled = QSizeF(photo.size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(square.center().x() - scaled.width() / 2, square.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        p.drawImage(target, photo);
    } else {
        p.fillPath(clip, pal.avatarFill);
        QFont font = theme.font(m.initialsSize, 700);
        p.setFont(font);
        p.setPen(pal.avatarInk);
        drawTextLine(p, square, Qt::AlignCenter, initials);
    }
    // Takes the clip off again; otherwise whatever the caller paints next, such as the dot in the
    // corner, would be cut to the rounded square.
    p.restore();
}

void paintPresenceDot(QPainter& p, const QRectF& dot, const QString& presence, const AppPalette& pal) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(pal.surface);
    p.drawEllipse(dot);
    p.setBrush(presenceColor(pal, presence));
    // The ring is what remains of the larger ellipse: an 11.2 px box leaves a 7.2 px coloured
    // centre.
    p.drawEllipse(dot.adjusted(2, 2, -2, -2));
    p.restore();
}

void PersonAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const AppPalette& pal = AppPalette::of(this);
    paintAvatarFace(p, QRectF(0, 0, o_.size, o_.size), initials(), photo_, pal, themeOf(this));
    if (showsDot()) {
        // A 2 px ring in the surface colour sets the dot off the photo.
        const QRectF dot = dotRect();
        p.setPen(Qt::NoPen);
        p.setBrush(pal.surface);
        p.drawEllipse(dot);
        p.setBrush(dotColor());
        p.drawEllipse(dot.adjusted(2, 2, -2, -2));
    }
}

}  // namespace kesto

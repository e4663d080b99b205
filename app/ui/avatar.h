#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/state_container.h"

class QPainter;

namespace kesto {

struct AppPalette;
struct AppTheme;

// The initials shown without a photo: "?" for a blank name, the last two syllables of an
// all-Hangul name longer than two, else the first user-perceived character.
QString avatarInitials(const QString& name);
// The spoken name of a presence value ("online" "접속 중", ...; other values as they are).
QString presenceLabel(const QString& presence);
struct AppPalette;
// The colour that marks a presence (online green, away amber, busy red, others faint).
QColor presenceColor(const AppPalette& palette, const QString& presence);

// The geometry of an avatar of a size: corner radius, initials font size, presence dot diameter.
struct AvatarMetrics {
    double radius;
    double initialsSize;
    double dotDiameter;
};
AvatarMetrics avatarMetrics(double size, const QString& initials);
// The face of an avatar in a square: the photo covering it, or the initials on `avatarFill`,
// clipped to the rounded square (list delegates paint it without a widget).
void paintAvatarFace(QPainter& painter, const QRectF& square, const QString& initials, const QImage& photo,
                     const AppPalette& palette, const AppTheme& theme);

// The presence dot in its box: a 2 px ring in the surface colour around the presence's colour.
void paintPresenceDot(QPainter& painter, const QRectF& dot, const QString& presence, const AppPalette& palette);

// A person's picture: the photo (covering the square) or the initials on `avatarFill`, clipped
// anti-aliased to a rounded square ("avatar-shape"), with a presence dot ("presence-dot") in the
// bottom-right corner unless the person is offline or has no presence.
class PersonAvatar : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString name;
        std::optional<QString> photoAddress;
        int size = 40;
        std::optional<QString> presence;
    };
    explicit PersonAvatar(Options options, QWidget* parent = nullptr);

    void setName(const QString& name);
    void setPresence(std::optional<QString> presence);
    void setAvatarSize(int size);
    // A new address drops the old photo and follows the new address's holder.
    void setPhotoAddress(std::optional<QString> address);
    // The holders the photo comes from; without a container the avatar shows initials.
    void setContainer(Container* container);
    // The photo's bytes as the holder has them (none: initials).
    void setPhotoBytes(std::optional<QByteArray> bytes);

    const Options& options() const { return o_; }
    QString initials() const { return avatarInitials(o_.name); }
    bool showsPhoto() const { return !photo_.isNull(); }
    bool showsDot() const;
    QColor dotColor() const;
    // Where the presence dot sits; empty without one.
    QRectF dotRect() const;
    QWidget* dotElement() const { return dot_; }
    QSize sizeHint() const override { return {o_.size, o_.size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void subscribe();
    void refreshDot();
    Options o_;
    QImage photo_;
    Container* container_ = nullptr;
    QPointer<QObject> photoWatch_;
    QWidget* shape_;
    QWidget* dot_;
};

}  // namespace kesto

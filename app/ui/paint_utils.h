#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <functional>
#include <type_traits>

#include "ui/palette.h"

class QPainter;

namespace kesto {

struct AppTheme;

// Code points of the line-icon font, one table for every screen that draws its icons.
namespace glyph {
inline constexpr char32_t messageCircle = 0xE116;  // the chat icon
inline constexpr char32_t check = 0xE06C;
inline constexpr char32_t download = 0xE0B2;  // the start action of download buttons
inline constexpr char32_t square = 0xE167;    // the cancel action
inline constexpr char32_t close = 0xE1B2;
inline constexpr char32_t user = 0xE19F;
inline constexpr char32_t lock = 0xE10B;
inline constexpr char32_t upload = 0xE19E;
inline constexpr char32_t arrowLeft = 0xE048;
inline constexpr char32_t search = 0xE151;
inline constexpr char32_t copy = 0xE09E;
inline constexpr char32_t chevronRight = 0xE06F;
inline constexpr char32_t sortDown = 0xE047;  // a down arrow beside bars that narrow
inline constexpr char32_t house = 0xE0F5;
inline constexpr char32_t image = 0xE0F6;     // an outside picture not shown yet
inline constexpr char32_t imageOff = 0xE1C0;  // a body picture that is not shown
inline constexpr char32_t messageSquare = 0xE117;
inline constexpr char32_t messagesSquare = 0xE40D;
inline constexpr char32_t messageCircleMore = 0xE565;
inline constexpr char32_t messageSquarePlus = 0xE40C;
inline constexpr char32_t network = 0xE125;
inline constexpr char32_t megaphone = 0xE235;
inline constexpr char32_t badgeCheck = 0xE241;
inline constexpr char32_t mail = 0xE10F;
inline constexpr char32_t calendarDays = 0xE2B9;
inline constexpr char32_t settings = 0xE154;
inline constexpr char32_t ellipsis = 0xE0B6;
inline constexpr char32_t circleEllipsis = 0xE346;
inline constexpr char32_t circleUser = 0xE461;
inline constexpr char32_t users = 0xE1A4;
inline constexpr char32_t bell = 0xE059;
inline constexpr char32_t bellOff = 0xE05A;
inline constexpr char32_t menu = 0xE115;
inline constexpr char32_t keyboard = 0xE284;
inline constexpr char32_t info = 0xE0F9;
inline constexpr char32_t layoutDashboard = 0xE1C1;
inline constexpr char32_t logOut = 0xE10E;
inline constexpr char32_t power = 0xE140;
inline constexpr char32_t rotateCw = 0xE149;
inline constexpr char32_t pencil = 0xE1F9;
inline constexpr char32_t plus = 0xE13D;
inline constexpr char32_t arrowUp = 0xE04A;
inline constexpr char32_t arrowDown = 0xE042;
inline constexpr char32_t arrowUpDown = 0xE37D;
inline constexpr char32_t chevronDown = 0xE06D;
inline constexpr char32_t panelRight = 0xE431;
inline constexpr char32_t panelRightClose = 0xE432;
inline constexpr char32_t grip = 0xE0EB;
inline constexpr char32_t eye = 0xE0BA;
inline constexpr char32_t eyeOff = 0xE0BB;
inline constexpr char32_t star = 0xE176;
inline constexpr char32_t wifiOff = 0xE1AF;
inline constexpr char32_t userPlus = 0xE1A2;
inline constexpr char32_t building = 0xE290;
inline constexpr char32_t squarePen = 0xE172;
inline constexpr char32_t folder = 0xE0D7;
inline constexpr char32_t externalLink = 0xE0B9;  // into a window of its own
inline constexpr char32_t appWindow = 0xE426;     // back into the main window
inline constexpr char32_t shieldCheck = 0xE1FF;
inline constexpr char32_t send = 0xE152;
inline constexpr char32_t paperclip = 0xE12D;
inline constexpr char32_t atSign = 0xE04E;
inline constexpr char32_t reply = 0xE22A;
inline constexpr char32_t clock = 0xE087;
inline constexpr char32_t history = 0xE1F5;  // a recent query
inline constexpr char32_t triangleAlert = 0xE193;
inline constexpr char32_t file = 0xE0C0;
inline constexpr char32_t cloudOff = 0xE08D;
inline constexpr char32_t pin = 0xE259;
inline constexpr char32_t trash = 0xE18E;
inline constexpr char32_t arrowRight = 0xE049;
inline constexpr char32_t fileText = 0xE0CC;  // a document
inline constexpr char32_t globe = 0xE0E8;     // a web browser
inline constexpr char32_t smartphone = 0xE163;
inline constexpr char32_t monitor = 0xE11D;
}  // namespace glyph

// The line-icon font at a pixel size (registered from the kit's resources on first use).
QFont lineIconFont(double pixelSize);
// Draws one icon glyph centred in rect.
void paintGlyph(QPainter& p, const QRectF& rect, char32_t codePoint, const QColor& color, double pixelSize);

// Gaussian blur of a premultiplied image in place; pixels beyond the edges count as transparent.
void blurImage(QImage& image, double sigma);
// The blur sigma that matches a shadow's blur radius.
double blurSigmaForRadius(double radius);
// Paints the shadows of a rounded box (box in painter coordinates), first entry lowest.
void paintBoxShadows(QPainter& p, const QRectF& box, double radius, const ShadowList& shadows);
// How far shadows reach beyond their box on each side.
double shadowReach(const ShadowList& shadows);

// A picture painted once and drawn again while its size, pixel ratio and key hold: what a
// widget paints the same on every frame of a motion beside or above it.
class KeptPicture {
public:
    // The picture (transparent where `paint` leaves it so), painted again only when one changed.
    const QPixmap& picture(QSize size, qreal ratio, const QByteArray& key, const std::function<void(QPainter&)>& paint);
    // A key from plain values, byte for byte (no text made on every paint).
    template <class... T>
    static QByteArray keyOf(const T&... values) {
        static_assert((std::is_trivially_copyable_v<T> && ...));
        QByteArray key;
        (key.append(reinterpret_cast<const char*>(&values), sizeof values), ...);
        return key;
    }

private:
    QPixmap picture_;
    QSize size_;
    qreal ratio_ = 0;
    QByteArray key_;
};

// Whether the see-through pixels of a window show what lies behind it. Without a compositor
// they show black, so the rounded popups and dialogs are drawn square and opaque there.
bool windowsSeeThrough();
void setWindowsSeeThrough(bool seeThrough);

// A list's closing row action ("더 보기", "다시 시도"): the label in the accent colour, centred in
// the cell in a 36-high pill that takes an accent layer while hovered.
void paintListFooterAction(QPainter& p, const QRectF& cell, const QString& label, bool hovered, const AppTheme& theme);

// A rounded box in a fill with the theme's raised outline (1 pixel of `raisedOutline` in the dark theme).
void paintRaisedBox(QPainter& p, const QRectF& box, double radius, const QColor& fill, const AppTheme& theme);

// One line of text drawn as p.drawText(rect, flags | Qt::TextSingleLine, text) draws it (in the
// painter's font and pen), from a layout kept for that text and font: the texts a list paints
// again and again (rows, badges, initials) are shaped once. A bounded number of recent layouts
// is kept.
void drawTextLine(QPainter& p, const QRectF& rect, int flags, const QString& text);
// QFontMetricsF(font).elidedText(text, Qt::ElideRight, width), kept the same way.
QString elidedTextLine(const QString& text, const QFont& font, double width);
// QFontMetricsF(font).horizontalAdvance(text), kept the same way.
double textLineAdvance(const QString& text, const QFont& font);

// Digits in equal cells so counts do not wobble as they change (tabular figures).
double tabularTextWidth(const QString& text, const QFont& font);
void drawTabularText(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QColor& color);
// One line placed by the alignment's horizontal part (vertically centred), cut with an ellipsis
// when wider than the rectangle.
void drawTabularText(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
                     Qt::Alignment alignment);
QString elideTabularText(const QString& text, const QFont& font, double width);

}  // namespace kesto

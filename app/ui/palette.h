#pragma once

#include <QColor>
#include <QPointF>
#include <vector>

class QWidget;

namespace kesto {

// One painted shadow: colour, offset and blur radius in logical pixels (spread is always 0 here).
struct BoxShadow {
    QColor color;
    QPointF offset;
    double blurRadius = 0;
    double spreadRadius = 0;

    // Offset, blur and spread multiplied by factor; the colour stays.
    BoxShadow scaled(double factor) const;
    static BoxShadow lerp(const BoxShadow& a, const BoxShadow& b, double t);
    bool operator==(const BoxShadow&) const = default;
};
using ShadowList = std::vector<BoxShadow>;

// Interpolates two shadow lists entry by entry; entries only one list has grow from or shrink to nothing.
ShadowList lerpShadowList(const ShadowList& a, const ShadowList& b, double t);

// Channel by channel, truncating towards zero like the integer colour arithmetic the sets were tuned with.
QColor lerpColor(const QColor& a, const QColor& b, double t);

struct AppTheme;

// The application's named colours and shadows. Views read the fields; nothing writes them.
struct AppPalette {
    QColor surface, background, raisedSurface, raisedOutline, fieldFill, mutedFill;
    QColor textPrimary, textSecondary, textTertiary, iconInactive, faint;
    QColor border, dividerAlt, divider, accentHover, scrim;
    QColor accentFill, onAccent, accent, accentSoft, onAccentSoft, accentSoftBorder;
    QColor strongFill, onStrongFill, logoFill, selectedFill, hoverFill;
    QColor bubbleMine, bubbleOther, bubbleOtherBorder;
    QColor chatBackgroundStandard, chatBackgroundWhite, chatBackgroundMist, chatBackgroundSand;
    QColor avatarFill, avatarInk, unreadBadge, unreadBadgeMuted, onBadge, badge;
    QColor danger, dangerText, dangerSoft, dangerSoftBorder;
    QColor success, successSoft, warning, warningSoft, warningBorder;
    QColor dangerSolid, successSolid, warningSolid, onSolid;
    QColor presenceOnline, inverseSurface, onInverseSurface;
    QColor mint, teal, tealSoft, pink, pinkSoft;
    std::vector<QColor> avatarColors;
    ShadowList shadowCard, shadowPopover, shadowRaised;
    QColor canvas, violetFill, onVioletFill, violet, violetSoft, onVioletSoft;
    QColor gradientStart, gradientEnd, onGradient, gradientGlassFill, gradientGlassBorder;
    QColor backdropStart, backdropEnd;
    QColor markFill, markLine;  // highlighted text of HTML bodies ("mark")

    static const AppPalette& dark();
    static const AppPalette& light();

    // The set in force where the widget sits (see ThemeScope), else the current app theme's set.
    static const AppPalette& of(const QWidget* widget);
    // The theme's own set; without one, the constant set of its brightness.
    static const AppPalette& of(const AppTheme& theme);

    // This set moved towards other by t; without other, this set itself.
    AppPalette lerp(const AppPalette* other, double t) const;

    bool operator==(const AppPalette&) const = default;
};

// The set's colours in declaration order (74 of them), for code that walks every field.
std::vector<QColor AppPalette::*> appPaletteColorFields();

}  // namespace kesto

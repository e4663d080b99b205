/*
 * Holds the dark and the light colour set, picks the one a theme uses and blends two of them. Each
 * set is built once, on first use, and handed out by reference; a theme that carries its own
 * palette overrides both. A blend walks a table of pointers to the colour members and treats
 * avatar colours and shadows separately, because they are lists. A new colour therefore needs a
 * value in both builders and an entry in the table; without the entry a blended palette keeps the
 * default value for it.
 */
#include "ui/palette.h"

#include <algorithm>
#include <cmath>

#include "ui/theme.h"

namespace kesto {

namespace {
// Takes 0xAARRGGBB and keeps the alpha, which QColor's constructor from a QRgb would ignore.
QColor c(quint32 argb) { return QColor::fromRgba(argb); }

int lerpChannel(int a, int b, double t) {
    // Truncation towards zero, then clamped: the arithmetic of the original integer colours.
    const double v = a + (b - a) * t;
    // Halfway from 10 to 21 is 15.5 and becomes 15. A t outside 0..1 may overshoot: from 200 to
    // 250 at t 2 gives 300, held at 255.
    return std::clamp(static_cast<int>(v), 0, 255);
}

// Not clamped, so a t outside 0..1 runs on past the end values.
double lerpDouble(double a, double b, double t) { return a + (b - a) * t; }

AppPalette makeDark() {
    AppPalette p;
    p.surface = c(0xFF1B1E23);
    p.background = c(0xFF121417);
    p.raisedSurface = c(0xFF24282E);
    // Opaque here but fully transparent in the light set, so a blend between the two fades the
    // outline in or out.
    p.raisedOutline = c(0xFF3A4049);
    p.fieldFill = c(0xFF14161A);
    p.mutedFill = c(0xFF2A2F37);
    p.markFill = c(0xFF33260F);
    p.markLine = c(0xFFF0A94F);
    p.textPrimary = c(0xFFE6EAF0);
    p.textSecondary = c(0xFFA9B4C2);
    p.textTertiary = c(0xFF8E99A8);
    p.iconInactive = c(0xFF909AA8);
    p.faint = c(0xFF636D7B);
    p.border = c(0xFF2E333B);
    // Equal to border in this set but not in the light one, so the two are not interchangeable.
    p.dividerAlt = c(0xFF2E333B);
    p.divider = c(0xFF262A31);
    p.accentHover = c(0xFF232B38);
    // Alpha 0x99 is 153 of 255, a 60% black; the light set uses 0x73, about 45%, of a dark blue.
    p.scrim = c(0x99000000);
    // The fill is darker than accent here, while the light set has one value for both. A mix-up of
    // the two shows up in the dark set alone.
    p.accentFill = c(0xFF336DD2);
    p.onAccent = c(0xFFFFFFFF);
    p.accent = c(0xFF8AB4F8);
    p.accentSoft = c(0xFF1E2F4D);
    p.onAccentSoft = c(0xFFA9C8FB);
    p.accentSoftBorder = c(0xFF2F4670);
    p.strongFill = c(0xFFE6EAF0);
    p.onStrongFill = c(0xFF16181C);
    p.logoFill = c(0xFF336DD2);
    p.selectedFill = c(0xFF2A2F37);
    p.hoverFill = c(0xFF22262C);
    p.bubbleMine = c(0xFF1F3F7A);
    p.bubbleOther = c(0xFF22262C);
    p.bubbleOtherBorder = c(0xFF2E333B);
    // Matches background in both sets.
    p.chatBackgroundStandard = c(0xFF121417);
    p.chatBackgroundWhite = c(0xFF0C0D0F);
    p.chatBackgroundMist = c(0xFF141A22);
    p.chatBackgroundSand = c(0xFF1C1A16);
    p.avatarFill = c(0xFF263C5E);
    p.avatarInk = c(0xFFA9C8FB);
    p.unreadBadge = c(0xFF336DD2);
    p.unreadBadgeMuted = c(0xFF5B6470);
    p.onBadge = c(0xFFFFFFFF);
    p.badge = c(0xFFD93036);
    p.danger = c(0xFFF87171);
    p.dangerText = c(0xFFFCA5A5);
    p.dangerSoft = c(0xFF3A1D1F);
    p.dangerSoftBorder = c(0xFF7F2A2D);
    p.success = c(0xFF57C785);
    p.successSoft = c(0xFF16301F);
    p.warning = c(0xFFF0A94F);
    p.warningSoft = c(0xFF33260F);
    p.warningBorder = c(0xFF6B4A16);
    // The three solid fills and the white on them are the same in both sets, so a change of theme
    // leaves them as they are.
    p.dangerSolid = c(0xFFDC2626);
    p.successSolid = c(0xFF15803D);
    p.warningSolid = c(0xFFB45309);
    p.onSolid = c(0xFFFFFFFF);
    p.presenceOnline = c(0xFF34C26A);
    p.inverseSurface = c(0xFF343A43);
    p.onInverseSurface = c(0xFFE6EAF0);
    p.mint = c(0xFF8FD3A6);
    p.teal = c(0xFF4FD1C5);
    p.tealSoft = c(0xFF12302E);
    p.pink = c(0xFFF38BB4);
    p.pinkSoft = c(0xFF3A1A29);
    p.canvas = c(0xFF0A0B0D);
    p.violetFill = c(0xFF7453DE);
    p.onVioletFill = c(0xFFFFFFFF);
    p.violet = c(0xFFB9A6FF);
    p.violetSoft = c(0xFF2A2350);
    p.onVioletSoft = c(0xFFCFC2FF);
    p.gradientStart = c(0xFF2D62C6);
    p.gradientEnd = c(0xFF6A49D4);
    p.onGradient = c(0xFFFFFFFF);
    // The two glass colours are white at low alpha, 20 and 41 of 255, so the gradient beneath
    // shows through.
    p.gradientGlassFill = c(0x14FFFFFF);
    p.gradientGlassBorder = c(0x29FFFFFF);
    p.backdropStart = c(0xFF0C1324);
    p.backdropEnd = c(0xFF160F28);
    // A blend pairs these colours by position, so both sets keep the same number in a matching
    // order.
    p.avatarColors = {c(0xFF1F2A3F), c(0xFF2A2540), c(0xFF17332B), c(0xFF3A1F2A), c(0xFF25331A)};
    // Without entries nothing is painted for a card; a blend with the light set scales that set's
    // shadow down to nothing.
    p.shadowCard = {};
    // A shadow is written as colour, offset and blur radius; the spread that would follow is left
    // at its default.
    p.shadowPopover = {{c(0x73000000), {0, 8}, 24}};
    // The first entry is painted lowest, so the tight shadow lies under the wide one.
    p.shadowRaised = {{c(0x4D000000), {0, 1}, 2}, {c(0x59000000), {0, 6}, 18}};
    return p;
}

AppPalette makeLight() {
    AppPalette p;
    p.surface = c(0xFFFFFFFF);
    p.background = c(0xFFF5F8FC);
    p.raisedSurface = c(0xFFFFFFFF);
    // White with alpha 0. The colour part still counts in a blend: halfway to the dark outline the
    // red channel is 156 and the alpha 127.
    p.raisedOutline = c(0x00FFFFFF);
    p.fieldFill = c(0xFFF3F4F6);
    p.mutedFill = c(0xFFF1F2F4);
    p.markFill = c(0xFFFEF3E2);
    p.markLine = c(0xFFB45309);
    p.textPrimary = c(0xFF1D2B3D);
    p.textSecondary = c(0xFF52647A);
    p.textTertiary = c(0xFF64748B);
    p.iconInactive = c(0xFF6B7280);
    p.faint = c(0xFFA3AEBD);
    p.border = c(0xFFE0E7F0);
    p.dividerAlt = c(0xFFE7E9EC);
    p.divider = c(0xFFEDEFF2);
    p.accentHover = c(0xFFF0F6FF);
    p.scrim = c(0x731D2B3D);
    p.accentFill = c(0xFF2459B8);
    p.onAccent = c(0xFFFFFFFF);
    // Same value as accentFill in this set.
    p.accent = c(0xFF2459B8);
    p.accentSoft = c(0xFFEAF2FF);
    p.onAccentSoft = c(0xFF1B489A);
    p.accentSoftBorder = c(0xFFC7D9F2);
    p.strongFill = c(0xFF151515);
    p.onStrongFill = c(0xFFFFFFFF);
    p.logoFill = c(0xFF285DAA);
    p.selectedFill = c(0xFFF2F4F7);
    p.hoverFill = c(0xFFF7F8FA);
    p.bubbleMine = c(0xFFD2E3FC);
    p.bubbleOther = c(0xFFFFFFFF);
    p.bubbleOtherBorder = c(0xFFE0E7F0);
    p.chatBackgroundStandard = c(0xFFF5F8FC);
    p.chatBackgroundWhite = c(0xFFFFFFFF);
    p.chatBackgroundMist = c(0xFFF3F6FB);
    p.chatBackgroundSand = c(0xFFF8F5EF);
    p.avatarFill = c(0xFFDCEBFF);
    p.avatarInk = c(0xFF1F5BB5);
    p.unreadBadge = c(0xFF2459B8);
    p.unreadBadgeMuted = c(0xFF64748B);
    p.onBadge = c(0xFFFFFFFF);
    p.badge = c(0xFFD93036);
    // In this set danger, success and warning equal their solid fills; the dark set uses lighter
    // tones for them.
    p.danger = c(0xFFDC2626);
    p.dangerText = c(0xFFB91C1C);
    p.dangerSoft = c(0xFFFDECEC);
    p.dangerSoftBorder = c(0xFFF3C2C2);
    p.success = c(0xFF15803D);
    p.successSoft = c(0xFFF0F9F3);
    p.warning = c(0xFFB45309);
    p.warningSoft = c(0xFFFEF3E2);
    p.warningBorder = c(0xFFF5C88A);
    p.dangerSolid = c(0xFFDC2626);
    p.successSolid = c(0xFF15803D);
    p.warningSolid = c(0xFFB45309);
    p.onSolid = c(0xFFFFFFFF);
    p.presenceOnline = c(0xFF1E9E4A);
    p.inverseSurface = c(0xFF1D2B3D);
    p.onInverseSurface = c(0xFFFFFFFF);
    p.mint = c(0xFF8FD3A6);
    p.teal = c(0xFF0F766E);
    p.tealSoft = c(0xFFE6F4F2);
    p.pink = c(0xFF9D174D);
    p.pinkSoft = c(0xFFFCE7F0);
    p.canvas = c(0xFFE9EDF5);
    p.violetFill = c(0xFF6D4AD9);
    p.onVioletFill = c(0xFFFFFFFF);
    // Same value as violetFill here, unlike in the dark set.
    p.violet = c(0xFF6D4AD9);
    p.violetSoft = c(0xFFEFEBFF);
    p.onVioletSoft = c(0xFF5133B8);
    p.gradientStart = c(0xFF2757D6);
    p.gradientEnd = c(0xFF6243CF);
    p.onGradient = c(0xFFFFFFFF);
    // Stronger than in the dark set: alpha 36 for the fill and 71 for the border.
    p.gradientGlassFill = c(0x24FFFFFF);
    p.gradientGlassBorder = c(0x47FFFFFF);
    p.backdropStart = c(0xFFE2EAFA);
    p.backdropEnd = c(0xFFECE6F9);
    // Five colours, as in the dark set, so a blend between the two finds a partner for each.
    p.avatarColors = {c(0xFFE9EEF8), c(0xFFEEEBFB), c(0xFFE3F5EF), c(0xFFFBEAF0), c(0xFFEAF5DF)};
    p.shadowCard = {{c(0x0F21497D), {0, 2}, 6}};
    p.shadowPopover = {{c(0x241D4477), {0, 8}, 24}};
    // Offsets and blur radii equal those of the dark set, so a blend between the two changes just
    // the colours. The same holds for the popover shadow.
    p.shadowRaised = {{c(0x0F1E3C78), {0, 1}, 2}, {c(0x121E3C78), {0, 6}, 18}};
    return p;
}
}  // namespace

BoxShadow BoxShadow::scaled(double factor) const {
    // The colour keeps its alpha and the geometry shrinks. Offset (0, 2) with blur 6 at factor
    // 0.25 becomes (0, 0.5) with blur 1.5.
    return {color, offset * factor, blurRadius * factor, spreadRadius * factor};
}

BoxShadow BoxShadow::lerp(const BoxShadow& a, const BoxShadow& b, double t) {
    return {lerpColor(a.color, b.color, t),
            QPointF(lerpDouble(a.offset.x(), b.offset.x(), t), lerpDouble(a.offset.y(), b.offset.y(), t)),
            lerpDouble(a.blurRadius, b.blurRadius, t), lerpDouble(a.spreadRadius, b.spreadRadius, t)};
}

ShadowList lerpShadowList(const ShadowList& a, const ShadowList& b, double t) {
    // Shadows are paired by position, lowest first, as far as the shorter list goes.
    const size_t common = std::min(a.size(), b.size());
    ShadowList out;
    out.reserve(std::max(a.size(), b.size()));
    for (size_t i = 0; i < common; ++i) out.push_back(BoxShadow::lerp(a[i], b[i], t));
    // Entries without a partner shrink away if they belong to a, or grow in if they belong to b.
    // At t 0.25 an extra blur of 8 in a is down to 6, and one in b has reached 2.
    for (size_t i = common; i < a.size(); ++i) out.push_back(a[i].scaled(1.0 - t));
    for (size_t i = common; i < b.size(); ++i) out.push_back(b[i].scaled(t));
    return out;
}

QColor lerpColor(const QColor& a, const QColor& b, double t) {
    // Blends the 8-bit channels as stored, not premultiplied by alpha, and each channel
    // independently of the others.
    const QRgb x = a.rgba(), y = b.rgba();
    return QColor::fromRgba(qRgba(lerpChannel(qRed(x), qRed(y), t), lerpChannel(qGreen(x), qGreen(y), t),
                                  lerpChannel(qBlue(x), qBlue(y), t), lerpChannel(qAlpha(x), qAlpha(y), t)));
}

std::vector<QColor AppPalette::*> appPaletteColorFields() {
    // The order is free, because a pointer picks the same member from both palettes and from the
    // result.
    return {
        &AppPalette::surface,
        &AppPalette::background,
        &AppPalette::raisedSurface,
        &AppPalette::raisedOutline,
        &AppPalette::fieldFill,
        &AppPalette::mutedFill,
        &AppPalette::markFill,
        &AppPalette::markLine,
        &AppPalette::textPrimary,
        &AppPalette::textSecondary,
        &AppPalette::textTertiary,
        &AppPalette::iconInactive,
        &AppPalette::faint,
        &AppPalette::border,
        &AppPalette::dividerAlt,
        &AppPalette::divider,
        &AppPalette::accentHover,
        &AppPalette::scrim,
        &AppPalette::accentFill,
        &AppPalette::onAccent,
        &AppPalette::accent,
        &AppPalette::accentSoft,
        &AppPalette::onAccentSoft,
        &AppPalette::accentSoftBorder,
        &AppPalette::strongFill,
        &AppPalette::onStrongFill,
        &AppPalette::logoFill,
        &AppPalette::selectedFill,
        &AppPalette::hoverFill,
        &AppPalette::bubbleMine,
        &AppPalette::bubbleOther,
        &AppPalette::bubbleOtherBorder,
        &AppPalette::chatBackgroundStandard,
        &AppPalette::chatBackgroundWhite,
        &AppPalette::chatBackgroundMist,
        &AppPalette::chatBackgroundSand,
        &AppPalette::avatarFill,
        &AppPalette::avatarInk,
        &AppPalette::unreadBadge,
        &AppPalette::unreadBadgeMuted,
        &AppPalette::onBadge,
        &AppPalette::badge,
        &AppPalette::danger,
        &AppPalette::dangerText,
        &AppPalette::dangerSoft,
        &AppPalette::dangerSoftBorder,
        &AppPalette::success,
        &AppPalette::successSoft,
        &AppPalette::warning,
        &AppPalette::warningSoft,
        &AppPalette::warningBorder,
        &AppPalette::dangerSolid,
        &AppPalette::successSolid,
        &AppPalette::warningSolid,
        &AppPalette::onSolid,
        &AppPalette::presenceOnline,
        &AppPalette::inverseSurface,
        &AppPalette::onInverseSurface,
        &AppPalette::mint,
        &AppPalette::teal,
        &AppPalette::tealSoft,
        &AppPalette::pink,
        &AppPalette::pinkSoft,
        &AppPalette::canvas,
        &AppPalette::violetFill,
        &AppPalette::onVioletFill,
        &AppPalette::violet,
        &AppPalette::violetSoft,
        &AppPalette::onVioletSoft,
        &AppPalette::gradientStart,
        &AppPalette::gradientEnd,
        &AppPalette::onGradient,
        &AppPalette::gradientGlassFill,
        &AppPalette::gradientGlassBorder,
        &AppPalette::backdropStart,
        &AppPalette::backdropEnd};
}

const AppPalette& AppPalette::dark() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const AppPalette p = makeDark();
    return p;
}

const AppPalette& AppPalette::light() {
    static const AppPalette p = makeLight();
    return p;
}

const AppPalette& AppPalette::of(const AppTheme& theme) {
    // The theme's own palette wins over its brightness. The reference is then good only as long as
    // that palette lives.
    if (theme.palette) return *theme.palette;
    return theme.brightness == Brightness::dark ? dark() : light();
}

const AppPalette& AppPalette::of(const QWidget* widget) { return of(themeOf(widget)); }

AppPalette AppPalette::lerp(const AppPalette* other, double t) const {
    // With nothing to blend towards, the palette comes back unchanged at whatever t.
    if (!other) return *this;
    AppPalette out;
    // The table is the same for every blend, so it is built once and not again on each step of an
    // animation.
    static const auto fields = appPaletteColorFields();
    for (auto f : fields) out.*f = lerpColor(this->*f, other->*f, t);
    out.avatarColors.reserve(avatarColors.size());
    // The result has as many avatar colours as this palette. One without a partner in other is
    // blended with itself and keeps its colour; extra ones in other are dropped, even at t 1.
    for (size_t i = 0; i < avatarColors.size(); ++i)
        out.avatarColors.push_back(
            lerpColor(avatarColors[i], i < other->avatarColors.size() ? other->avatarColors[i] : avatarColors[i], t));
    auto shadows = [&](const ShadowList& a, const ShadowList& b) {
        // At the ends the list is taken whole. lerpShadowList would leave an unpaired shadow there
        // as an entry of zero size that still has its colour, where the target list has none.
        if (t <= 0) return a;
        if (t >= 1) return b;
        return lerpShadowList(a, b, t);
    };
    out.shadowCard = shadows(shadowCard, other->shadowCard);
    out.shadowPopover = shadows(shadowPopover, other->shadowPopover);
    out.shadowRaised = shadows(shadowRaised, other->shadowRaised);
    return out;
}

}  // namespace kesto

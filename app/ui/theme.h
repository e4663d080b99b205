#pragma once

#include <QFont>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>

#include "core/bind.h"
#include "ui/palette.h"

class QVariantAnimation;

namespace kesto {

enum class Brightness { light, dark };

// The ten text roles, from larger to smaller.
enum class TextRole {
    headlineSmall,  // 24 / 700
    titleLarge,     // 19 / 700
    titleMedium,    // 16 / 700: dialog titles
    titleSmall,     // 14 / 700
    bodyLarge,      // 14 / 400
    bodyMedium,     // 14 / 400, line height 1.5: hints (1.2), snack text (13)
    bodySmall,      // 12 / 400: tooltips
    labelLarge,     // 13 / 700: button labels
    labelMedium,    // 12 / 400: chip labels
    labelSmall,     // 12 / 400
};

// The kit's text styles beside the ten roles: the sizes screens share that no role has, from larger
// to smaller. Screens take a role or one of these; a size of neither stays inside the kit's pieces.
enum class KitText {
    display,        // 28 / 700: the home summary's figures (the sign-in word mark at 800)
    paneTitle,      // 20 / 700: pane headers and the title bar
    panelTitle,     // 18 / 700: the side panel's and the phone bars' titles, the error card's title
    sheetTitle,     // 17 / 700: heads of sheets, pickers and phone pages, the sign-in greeting;
                    // the morph menu's entries at 600 (current) or 500
    cardTitle,      // 15 / 700: names in the me popover, panel header bars, home card titles (600:
                    // the morph menu's buttons)
    reading,        // 15 / 400: text fields' input, mail bodies, bottom-sheet rows
    nameLabel,      // 14 / 600: people's names in pickers, participant and mention lists
    rowLabel,       // 14 / 500: labels of action rows, attachment names
    panelRow,       // 13.5 / 400: the side panel's favourites, today's agenda titles
    chipLabel,      // 13 / 500: the presence button, the picker's counts, the pieces tray (700 when
                    // a piece is selected)
    secondary,      // 13 / 400: second lines, previews, presence, short notices and errors
    note,           // 12.5 / 400: subtitles, hints and status lines in panels and menus (500: the room
                    // list's member counts, the offline strip)
    captionStrong,  // 12 / 700: count badges and marks, small section heads, key caps, reply senders
    fieldLabel,     // 12 / 600: labels over fields, bottom tab labels, the guest badge, agenda times
    fine,           // 11.5 / 400: departments in the side panel, times in the room list (500)
    tag,            // 11 / 700: the wide rail's count pills, the sample-data flag (600: participant pills)
    badgeSmall,     // 10 / 700: the badges on tab items and the narrow rail
};
inline constexpr size_t kKitTextCount = 17;

struct TextStyle {
    double size = 14;  // logical pixels
    int weight = 400;
    std::optional<double> lineHeight;  // a factor of the size; none: the font's own
};

// One of the two application themes. Built once per brightness and never changed afterwards.
struct AppTheme {
    Brightness brightness = Brightness::light;
    QStringList fontFamilies;
    QPointF visualDensity{-2, -2};
    std::array<TextStyle, 10> textStyles{};
    std::array<TextStyle, kKitTextCount> kitTextStyles{};
    std::optional<AppPalette> palette;
    // Set on phone widths: the least size of labelled buttons (64 by 44 there).
    std::optional<QSizeF> labelledButtonMinimum;

    bool isDark() const { return brightness == Brightness::dark; }
    const TextStyle& style(TextRole role) const { return textStyles[static_cast<size_t>(role)]; }
    const TextStyle& style(KitText role) const { return kitTextStyles[static_cast<size_t>(role)]; }
    // The role's font in the theme's family chain, optionally at another size or weight.
    QFont font(TextRole role, std::optional<double> size = {}, std::optional<int> weight = {}) const;
    QFont font(KitText role, std::optional<double> size = {}, std::optional<int> weight = {}) const;
    // A size and weight of no role: for the kit's own pieces only; screens take a role.
    QFont font(double size, int weight) const;
    // Size change the density gives to controls that follow it (4 pixels per step).
    QPointF densityAdjustment() const { return visualDensity * 4; }
    // Width of the outline of raised surfaces: 1 in the dark theme, none in the light one.
    double raisedOutlineWidth() const { return isDark() ? 1.0 : 0.0; }
};

// The font `factor` times as large, in the unit it is sized in (pixels or points).
QFont scaledFont(QFont font, double factor);

// The theme for a brightness, built on first use and the same record for the life of the process.
const AppTheme& appThemeFor(Brightness brightness);

// The application's font family chain: the shipped face first, then Korean faces found on this machine.
QStringList appFontFamilies();

// The theme in force where the widget sits: the nearest ThemeScope's theme, else the current app theme.
const AppTheme& themeOf(const QWidget* widget);

// A widget that replaces the theme for everything below it.
class ThemeScope : public QWidget {
    Q_OBJECT
public:
    explicit ThemeScope(QWidget* parent = nullptr);
    // The replacement theme, or none to leave the outer theme in force.
    virtual const AppTheme* scopeTheme() const { return nullptr; }
};

// The style of a phone's system bars (kept for the phone paths; a desktop window has none).
struct SystemBarsStyle {
    QColor navigationBarColor;
    QColor statusBarColor;             // transparent
    QColor navigationBarDividerColor;  // transparent
    Brightness iconBrightness;         // dark icons in the light theme
    Brightness statusBarBrightness;    // the opposite hint
};
SystemBarsStyle systemBarsStyle(const AppPalette& palette, bool isDark, bool alternate = false);

// Holds the theme in force for the whole application and animates between light and dark.
// The one place views read the current palette from (through AppPalette::of / themeOf).
class ThemeController : public QObject {
    Q_OBJECT
public:
    static ThemeController& instance();

    // The theme in force now; while a change animates, its palette is the interpolated set.
    const AppTheme& current() const { return current_; }
    const AppPalette& palette() const { return *current_.palette; }
    Brightness brightness() const { return target_; }

    // Switches to the brightness; the change takes motionDuration() (at once under reduced motion).
    void setBrightness(Brightness brightness, bool animate = true);
    bool isAnimating() const;

    // Puts the application style, font and palette in place (once, after the QApplication exists).
    void install();

    // Every step of a theme change and the final switch. Views follow it through bindTheme().
    Subscription listen(std::function<void()> fn) { return changes_.listen(std::move(fn)); }

private:
    ThemeController();
    void setCurrentPalette(AppPalette palette, Brightness brightness);
    void applyToApplication();

    Brightness target_ = Brightness::light;
    AppTheme current_;
    AppPalette from_;
    Brightness fromBrightness_ = Brightness::light;
    QVariantAnimation* animation_ = nullptr;
    bool installed_ = false;
    Changes changes_;
};

// Runs fn now and, while the view lives, once per turn after the palette changed.
template <class F>
void bindTheme(QObject* view, F fn) {
    bindView(view, ThemeController::instance(), std::move(fn));
}

// Repaints the widget whenever the palette changes.
void repaintOnPaletteChange(QWidget* widget);

}  // namespace kesto

/*
 * Gives the standard Qt widgets the app's look by overriding parts of Fusion and leaving the rest
 * to it. Theme and palette are looked up from the widget at each paint, so no colours are kept
 * here. The free functions decide colours, widths and sizes for buttons and fields, and the style
 * paints with them. A field's error mark travels as a dynamic property: set on the widget, read
 * back when its panel is drawn. Sizes reported to layouts and sizes painted are separate constants
 * that have to agree.
 */
#include "ui/kit_style.h"
#include "ui/paint_utils.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

namespace kesto {

namespace {
constexpr const char* kErrorProperty = "kestoFieldError";

// Scales the alpha the colour already has: 0.5 at opacity 0.1 gives 0.05, and a transparent colour
// stays transparent.
QColor alpha(QColor c, double opacity) {
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}

void strokeRounded(QPainter* p, const QRectF& r, double radius, const QColor& color, double width) {
    if (width <= 0 || color.alpha() == 0) return;
    // A pen straddles its path, so the path moves in by half the width to keep the stroke inside
    // the rect. The radius shrinks by as much to keep the corners concentric: width 2 and radius
    // 10 give a path radius of 9 and an outer edge of 10. Pen and brush stay changed, so callers
    // save and restore the painter.
    const double inset = width / 2;
    p->setPen(QPen(color, width));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(r.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
}

// The tooltip's label is a private Qt class, so it can only be recognised by its class name.
bool isTipLabel(const QWidget* w) { return w && w->inherits("QTipLabel"); }
}  // namespace

ButtonLook buttonLook(const AppTheme& theme, ButtonKind kind, ButtonStates s, bool danger) {
    const AppPalette& p = AppPalette::of(theme);
    ButtonLook look;
    look.outline = Qt::transparent;
    switch (kind) {
    case ButtonKind::solid:
        // Disabled outranks danger in all three kinds: a disabled destructive button looks like
        // any other disabled one.
        look.fill = s.enabled ? (danger ? p.dangerSolid : p.accentFill) : p.border;
        look.foreground = s.enabled ? (danger ? p.onSolid : p.onAccent) : p.textTertiary;
        look.minimumSize = {64, 40};
        look.horizontalPadding = 18;
        break;
    case ButtonKind::outlined:
        look.fill = p.surface;
        look.foreground = s.enabled ? (danger ? p.dangerText : p.textPrimary) : p.textTertiary;
        // A destructive outlined button is outlined in its label's colour.
        look.outline = danger && s.enabled ? p.dangerText : p.border;
        look.outlineWidth = 1;
        look.minimumSize = {64, 40};
        look.horizontalPadding = 18;
        break;
    case ButtonKind::text: {
        look.fill = Qt::transparent;
        look.foreground = s.enabled ? (danger ? p.danger : p.accent) : p.textTertiary;
        // Text buttons follow the theme's compact density; the other two keep the standard one.
        const QPointF d = theme.densityAdjustment();
        look.minimumSize = {64 + d.x(), 40 + d.y()};
        look.horizontalPadding = 12;
        break;
    }
    }
    // Only ever enlarges, each dimension by itself: 64 by 40 against a theme minimum of 48 by 48
    // becomes 64 by 48.
    if (theme.labelledButtonMinimum) look.minimumSize = look.minimumSize.expandedTo(*theme.labelledButtonMinimum);
    double overlay = 0;
    // States do not add up; the first match counts. A button both hovered and focused gets 0.08,
    // not 0.18.
    if (s.enabled) overlay = s.pressed ? 0.10 : s.hovered ? 0.08 : s.focused ? 0.10 : 0.0;
    look.overlay = alpha(look.foreground, overlay);
    return look;
}

void paintButtonPill(QPainter& p, const QRectF& r, const ButtonLook& look) {
    const double radius = r.height() / 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(look.fill);
    p.drawRoundedRect(r, radius, radius);
    if (look.overlay.alpha() > 0) {
        p.setBrush(look.overlay);
        p.drawRoundedRect(r, radius, radius);
    }
    if (look.outlineWidth > 0) {
        // The outline goes on last, over fill and overlay, with its path half a pen width inside.
        // A pill 40 high with a 1 pixel outline has radius 20 and a path radius of 19.5.
        const double in = look.outlineWidth / 2;
        p.setPen(QPen(look.outline, look.outlineWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(in, in, -in, -in), radius - in, radius - in);
    }
    p.restore();
}

FieldOutline fieldOutline(const AppTheme& theme, bool enabled, bool focused, bool error) {
    const AppPalette& p = AppPalette::of(theme);
    // An error decides the colour and focus still decides the width, so a focused field in error
    // is outlined 2 wide in the danger colour. A disabled field stays at 1.
    if (error) return {p.danger, enabled && focused ? 2.0 : 1.0, 10};
    if (enabled && focused) return {p.accent, 2, 10};
    return {p.border, 1, 10};
}

QColor fieldErrorColor(const AppTheme& theme) {
    const AppPalette& p = AppPalette::of(theme);
    return theme.isDark() ? p.dangerText : p.danger;
}

QColor selectableForeground(const AppPalette& p, const QColor& color, bool disabled, bool selected) {
    // Disabled is tested first, so an entry both selected and disabled reads faint.
    if (disabled) return p.faint;
    if (selected) return p.onAccent;
    return color;
}

void setFieldError(QWidget* field, bool error) {
    // Setting the state a field already has costs no repaint. A field never marked has no such
    // property, which reads as false, so clearing it stops here too.
    if (!field || fieldHasError(field) == error) return;
    field->setProperty(kErrorProperty, error);
    field->update();
}

bool fieldHasError(const QWidget* field) { return field && field->property(kErrorProperty).toBool(); }

// The proxy style takes ownership of the Fusion style it is given.
AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void AppStyle::polish(QWidget* w) {
    QProxyStyle::polish(w);
    // Rounded popups need a see-through window behind their corners; without one they are square.
    if (qobject_cast<QMenu*>(w) || isTipLabel(w)) {
        if (windowsSeeThrough()) w->setAttribute(Qt::WA_TranslucentBackground);
        w->setWindowFlag(Qt::FramelessWindowHint);
        w->setWindowFlag(Qt::NoDropShadowWindowHint);
    }
    // Room for the text inside the rounded outline; spin boxes and combo boxes keep their own.
    if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->hasFrame()) {
        // The editor inside a spin box or combo box is recognised by its direct parent, the same
        // test the line edit panel uses when painting.
        const QWidget* outer = edit->parentWidget();
        if (!qobject_cast<const QAbstractSpinBox*>(outer) && !qobject_cast<const QComboBox*>(outer))
            edit->setTextMargins(8, 0, 8, 0);
    }
}

void AppStyle::unpolish(QWidget* w) { QProxyStyle::unpolish(w); }

void AppStyle::drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const {
    const AppTheme& theme = themeOf(w);
    const AppPalette& pal = AppPalette::of(theme);
    const QRectF r = QRectF(opt->rect);
    const bool enabled = opt->state & State_Enabled;
    switch (pe) {
    case PE_FrameFocusRect:
        return;  // the focus ring layer shows keyboard focus
    case PE_PanelLineEdit: {
        // Line edits inside spin boxes and combo boxes keep the outer control's frame.
        if (w && w->parentWidget() &&
            (qobject_cast<const QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<const QComboBox*>(w->parentWidget())))
            return;
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(opt);
        // Leaving here paints no background either, so the owner's surface shows through.
        if (frame && frame->lineWidth <= 0) return;  // frameless edits sit on their owner's surface
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(pal.background);
        p->drawRoundedRect(r, 10, 10);
        const FieldOutline o = fieldOutline(theme, enabled, opt->state & State_HasFocus, fieldHasError(w));
        strokeRounded(p, r, o.radius, o.color, o.width);
        p->restore();
        return;
    }
    case PE_FrameLineEdit:
        // The panel case already strokes the outline, so a base frame here would be a second one.
        return;
    case PE_IndicatorCheckBox: {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Centred in whatever rect comes in, at a fixed 18 pixels; the marks below use offsets
        // that fit only this side length, which pixelMetric also reports.
        const QRectF box = QRectF(r.center() - QPointF(9, 9), QSizeF(18, 18));
        const bool on = opt->state & State_On, partial = opt->state & State_NoChange;
        if (on || partial) {
            p->setPen(Qt::NoPen);
            p->setBrush(enabled ? pal.accentFill : pal.faint);
            p->drawRoundedRect(box, 2, 2);
            QPen mark(pal.onAccent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p->setPen(mark);
            // Partial is tested first, so it decides the mark if both flags are set. The bar runs
            // from 4.5 to 13.5 across the 18 pixel box.
            if (partial) {
                p->drawLine(QPointF(box.left() + 4.5, box.center().y()), QPointF(box.right() - 4.5, box.center().y()));
            } else {
                QPainterPath check;
                check.moveTo(box.left() + 4, box.top() + 9.5);
                check.lineTo(box.left() + 7.5, box.top() + 13);
                check.lineTo(box.left() + 14, box.top() + 5.5);
                // The brush still holds the box's fill, so the area inside the open path is filled
                // in the box's own colour and only the stroke shows.
                p->drawPath(check);
            }
        } else {
            strokeRounded(p, box, 2, enabled ? pal.textSecondary : pal.faint, 2);
        }
        p->restore();
        return;
    }
    case PE_IndicatorRadioButton: {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const bool on = opt->state & State_On;
        const QColor c = !enabled ? pal.faint : on ? pal.accent : pal.textSecondary;
        // The 20 pixel circle comes in by 1 so that the 2 pixel pen ends at its edge. The ring's
        // inner edge is then at radius 8, leaving 3 pixels around the dot of radius 5.
        const QRectF ring = QRectF(r.center() - QPointF(10, 10), QSizeF(20, 20)).adjusted(1, 1, -1, -1);
        p->setPen(QPen(c, 2));
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(ring);
        if (on) {
            p->setPen(Qt::NoPen);
            p->setBrush(c);
            p->drawEllipse(ring.center(), 5, 5);
        }
        p->restore();
        return;
    }
    case PE_PanelMenu:
    case PE_FrameMenu: {
        // The panel case draws background and outline together, so the separate frame is left out.
        if (pe == PE_FrameMenu) return;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(pal.raisedSurface);
        // Has to follow the same test as polish: in an opaque window, rounded corners would show
        // the window's own background behind them.
        const double radius = windowsSeeThrough() ? 12 : 0;
        p->drawRoundedRect(r, radius, radius);
        strokeRounded(p, r, radius, pal.raisedOutline, theme.raisedOutlineWidth());
        p->restore();
        return;
    }
    case PE_PanelTipLabel: {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(pal.inverseSurface);
        const double radius = windowsSeeThrough() ? 6 : 0;
        p->drawRoundedRect(r, radius, radius);
        strokeRounded(p, r, radius, pal.raisedOutline, theme.raisedOutlineWidth());
        p->restore();
        return;
    }
    case PE_PanelButtonCommand: {
        // Plain push buttons (message boxes, file dialogs) take the outlined look.
        ButtonStates s{enabled, bool(opt->state & State_MouseOver), bool(opt->state & (State_Sunken | State_On)),
                       bool(opt->state & State_HasFocus)};
        // On counts as pressed above, so a checked button keeps the 0.10 overlay while it is
        // enabled.
        const ButtonLook look = buttonLook(theme, ButtonKind::outlined, s);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const double radius = r.height() / 2;
        p->setPen(Qt::NoPen);
        p->setBrush(look.fill);
        p->drawRoundedRect(r, radius, radius);
        p->setBrush(look.overlay);
        p->drawRoundedRect(r, radius, radius);
        strokeRounded(p, r, radius, look.outline, look.outlineWidth);
        p->restore();
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawPrimitive(pe, opt, p, w);
}

void AppStyle::drawControl(ControlElement ce, const QStyleOption* opt, QPainter* p, const QWidget* w) const {
    const AppTheme& theme = themeOf(w);
    const AppPalette& pal = AppPalette::of(theme);
    switch (ce) {
    case CE_ProgressBarGroove: {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(pal.border);
        const QRectF r(opt->rect);
        // Half the shorter side gives round ends to horizontal and vertical bars alike.
        p->drawRoundedRect(r, std::min(r.height(), r.width()) / 2, std::min(r.height(), r.width()) / 2);
        p->restore();
        return;
    }
    case CE_ProgressBarContents: {
        const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(opt);
        if (!bar) break;
        const QRectF r(opt->rect);
        // Converted before subtracting, as the difference of two extreme ints could overflow.
        const double span = double(bar->maximum) - bar->minimum;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(pal.accent);
        const double radius = std::min(r.height(), r.width()) / 2;
        // Minimum and maximum are equal for a busy bar, which has no fraction to show and would
        // divide by zero below. It gets a still bar over the first third.
        if (span <= 0) {
            p->drawRoundedRect(QRectF(r.left(), r.top(), r.width() / 3, r.height()), radius, radius);
        } else {
            // A value of 25 in 0 to 100 fills 50 of 200 pixels. A reset bar reports a value below
            // its minimum, which clamps to 0 and paints nothing.
            const double f = std::clamp((double(bar->progress) - bar->minimum) / span, 0.0, 1.0);
            if (f > 0) p->drawRoundedRect(QRectF(r.left(), r.top(), r.width() * f, r.height()), radius, radius);
        }
        p->restore();
        return;
    }
    case CE_MenuItem: {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(opt);
        if (!item) break;
        // The option belongs to the caller and is const, so colours and state are changed in a
        // copy that the base style then draws from.
        QStyleOptionMenuItem copy(*item);
        copy.palette.setColor(QPalette::Window, pal.raisedSurface);
        copy.palette.setColor(QPalette::Highlight, pal.hoverFill);
        // Destructive entries come with the danger text colour; every other item reads primary.
        const QColor text = item->palette.color(QPalette::Text) == pal.danger ? pal.danger : pal.textPrimary;
        // Without a colour group, setColor writes all groups, Disabled included, so the faint loop
        // has to come after these four lines.
        copy.palette.setColor(QPalette::HighlightedText, text);
        copy.palette.setColor(QPalette::Text, text);
        copy.palette.setColor(QPalette::ButtonText, text);
        copy.palette.setColor(QPalette::WindowText, text);
        // Disabled entries read faint.
        for (auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText, QPalette::HighlightedText})
            copy.palette.setColor(QPalette::Disabled, role, pal.faint);
        if (item->menuItemType == QStyleOptionMenuItem::Separator) {
            p->save();
            p->setPen(QPen(pal.divider, 1));
            const int y = opt->rect.center().y();
            p->drawLine(opt->rect.left() + 8, y, opt->rect.right() - 8, y);
            p->restore();
            // The base style is skipped for separators, so a separator carrying a text shows just
            // the line.
            return;
        }
        if (item->state & State_Selected && item->state & State_Enabled) {
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(Qt::NoPen);
            p->setBrush(pal.hoverFill);
            // The 1 pixel taken off top and bottom leaves a gap of 2 between the highlights of
            // neighbouring rows.
            p->drawRoundedRect(QRectF(opt->rect).adjusted(4, 1, -4, -1), 8, 8);
            p->restore();
            // With the flag left on, the base style would paint its own highlight over the rounded
            // one.
            copy.state &= ~State_Selected;
        }
        QProxyStyle::drawControl(ce, &copy, p, w);
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawControl(ce, opt, p, w);
}

int AppStyle::pixelMetric(PixelMetric m, const QStyleOption* opt, const QWidget* w) const {
    switch (m) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
        // These sizes and the 20 below are the ones drawPrimitive paints at; it does not scale to
        // the rect, so a change here needs the same change there.
        return 18;
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return 20;
    case PM_MenuPanelWidth:
        return 1;
    case PM_MenuVMargin:
        return 6;
    case PM_MenuHMargin:
        return 4;
    case PM_ToolTipLabelFrameWidth:
        return 6;
    default:
        return QProxyStyle::pixelMetric(m, opt, w);
    }
}

int AppStyle::styleHint(StyleHint hint, const QStyleOption* opt, const QWidget* w, QStyleHintReturn* ret) const {
    switch (hint) {
    case SH_ToolTipLabel_Opacity:
        return 255;
    case SH_ToolTip_WakeUpDelay:
        return 400;  // tooltips of icon buttons wake after a 400 ms hover
    case SH_Menu_Mask:
        // Asks for no window mask, which would cut the rounded corners with hard edges; the
        // see-through window shapes them instead.
        return 0;
    case SH_LineEdit_PasswordCharacter:
        return 0x2022;  // "•"
    default:
        return QProxyStyle::styleHint(hint, opt, w, ret);
    }
}

QSize AppStyle::sizeFromContents(ContentsType ct, const QStyleOption* opt, const QSize& size, const QWidget* w) const {
    QSize s = QProxyStyle::sizeFromContents(ct, opt, size, w);
    switch (ct) {
    case CT_LineEdit:
        // Inputs: 12 pixels each side and a comfortable height for Korean text.
        return QSize(s.width() + 16, std::max(s.height(), 40));
    case CT_PushButton:
        // The floor of 64 by 40 repeats the outlined minimum in buttonLook, whose size is not read
        // here. A base size of 50 by 30 gives 62, raised to 64, by 40.
        return QSize(std::max(s.width() + 12, 64), std::max(s.height(), 40));
    case CT_MenuItem:
        // A menu may ask for its own row and divider heights.
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(opt)) {
            const bool separator = item->menuItemType == QStyleOptionMenuItem::Separator;
            // Looked up on the menu itself, under a different name for dividers and rows; without
            // a widget the value is invalid and the defaults below apply.
            const QVariant own = w ? w->property(separator ? "kestoMenuSeparatorHeight" : "kestoMenuRowHeight") : QVariant();
            // A height the menu asks for is taken as it is, even below the 36 that other rows keep
            // as their minimum.
            if (own.isValid()) return QSize(s.width() + (separator ? 0 : 16), own.toInt());
            if (!separator) return QSize(s.width() + 16, std::max(s.height(), 36));
        }
        // Reached by separators whose menu sets no height: they keep the base size.
        return s;
    default:
        return s;
    }
}

}  // namespace kesto

/*
 * Builds the app's navigation rail, a column of entries that shows the current section, unread
 * badges and, during layout editing, the rows used to rearrange it. A provider or window size
 * change runs rebuild(), which turns the current state into option lists and then either hands
 * them to the existing entries or, when the structure differs, builds the column anew. The pill
 * behind the selected entry is a separate widget beneath the content; measure() finds its place
 * from the event loop after layout and slides it between sections. Entries paint their own fill,
 * badge and label, while a child icon animates on top and calls back through the entry into the
 * rail to paint what lies under it. That callback works because the rail can paint its own
 * background, so the paint code of entry, pill and rail has to give the same picture from either
 * route.
 */
#include "frame/app_rail.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "chat/frame_services.h"
#include "core/async.h"
#include "core/bind.h"
#include "core/router.h"
#include "core/helpers.h"
#include "core/platform_kind.h"
#include "frame/alert_centre.h"
#include "ui/anchored_popover.h"
#include "frame_model/badge_counts.h"
#include "frame_model/frame_holders.h"
#include "frame_model/layout_edit.h"
#include "frame/logo_tile.h"
#include "frame/rail_edit_item.h"
#include "settings/frame_actions.h"
#include "frame/me_popover.h"
#include "frame_model/rail_menu_layout.h"
#include "platform/window_backdrop.h"
#include "ui/buttons.h"
#include "ui/icons/animated_line_icon.h"
#include "ui/icons/icon_motion_trigger_region.h"
#include "ui/motion.h"
#include "ui/paint_utils.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/window_size_watch.h"

namespace kesto {

namespace {
// talk, dm and groups share one glyph. The switch has no default label, so compilers that check
// enum switches can point out a newly added section; the return after it catches a value outside
// the enumerators.
char32_t sectionGlyph(ShellSection section) {
    switch (section) {
    case ShellSection::home: return glyph::house;
    case ShellSection::talk:
    case ShellSection::dm:
    case ShellSection::groups: return glyph::messagesSquare;
    case ShellSection::org: return glyph::network;
    case ShellSection::notices: return glyph::megaphone;
    case ShellSection::approvals: return glyph::badgeCheck;
    case ShellSection::mail: return glyph::mail;
    case ShellSection::calendar: return glyph::calendarDays;
    case ShellSection::settings: return glyph::settings;
    case ShellSection::more: return glyph::ellipsis;
    }
    return glyph::ellipsis;
}

constexpr std::chrono::milliseconds kSelectionMove{220};
// The starting duration of an entry's hover_. setOptions() replaces it with motionTime(kRowHover),
// which is zero under reduced motion.
constexpr std::chrono::milliseconds kRowHover{150};

// A wide row's lead bar, gap and fade move; under reduced motion they change at once.
std::chrono::milliseconds motionTime(std::chrono::milliseconds ms) { return isReducedMotion() ? std::chrono::milliseconds(0) : ms; }

// The pill is a child of the rail and a sibling of content_, stacked beneath it. It gets on screen
// by two routes: its own paintEvent, and AppRail::paintBeneath() when an icon frame repaints the
// area below itself.
class RailHighlight : public QWidget {
public:
    explicit RailHighlight(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("rail-selection"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        repaintOnPaletteChange(this);
    }
    // rebuild() sets 12 for the wide rail and 14 for the narrow one. The radius is part of the
    // picture's key, so a new value leads to a new picture at the next paint.
    double radius = 14;

    // At (0, 0) of the painter's coordinates.
    void paintPill(QPainter& into) {
        // The pill lies under the selected entry, whose icon motion repaints it on every frame.
        const AppPalette& pal = AppPalette::of(this);
        // The key has to hold everything the drawing below uses apart from size and pixel ratio. A
        // colour left out of it would keep the old pill on screen after a theme change.
        const QByteArray key = KeptPicture::keyOf(pal.border.rgba(), pal.surface.rgba(), radius);
        const QPixmap& pill = picture_.picture(size(), devicePixelRatioF(), key, [&](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(pal.border, 1));
            p.setBrush(pal.surface);
            // A 1 wide pen straddles its path, so the half pixel inset keeps the whole stroke
            // inside the widget instead of cutting off its outer half.
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        });
        into.drawPixmap(0, 0, pill);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintPill(p);
    }

private:
    KeptPicture picture_;
};


}  // namespace

QString railEntrySizeName(RailEntrySize size) {
    return size == RailEntrySize::primary ? QStringLiteral("RailEntrySize.primary") : QStringLiteral("RailEntrySize.secondary");
}

IconGlyph railItemIcon(ShellSection section) {
    // dm and groups look the same selected or not: both functions end in the glyph and weight that
    // shellSectionSelectedIcon() gives for them.
    if (section == ShellSection::dm || section == ShellSection::groups) return railItemSelectedIcon(section);
    return lineIcon(sectionGlyph(section), QString::fromLatin1(kLucide300));
}

IconGlyph railItemSelectedIcon(ShellSection section) {
    if (section == ShellSection::dm || section == ShellSection::groups) {
        const SectionIcon own = shellSectionSelectedIcon(section);
        return lineIcon(own.glyph, QString::fromLatin1(own.bold ? kLucide500 : kLucide300));
    }
    // Selection keeps the glyph and makes its lines heavier, 500 instead of 300, so the icon
    // doesn't change shape when its section opens.
    return lineIcon(sectionGlyph(section), QString::fromLatin1(kLucide500));
}

// ---- hover group ----------------------------------------------------------------------------

void RailHoverGroup::enter(RailEntry* row) {
    // Repeated enters of the same row stop here. Each changed() makes the connected rows restart
    // their hover motion and restyle themselves.
    if (hovered_ == row) return;
    hovered_ = row;
    emit changed();
}

void RailHoverGroup::leave(RailEntry* row) {
    // A leave counts only from the row that holds the hover. If the pointer goes from row A to row
    // B and B's enter comes first, A's late leave must not clear B. It also lets leaveEvent() call
    // this without checking who holds the hover.
    if (hovered_ != row) return;
    hovered_ = nullptr;
    emit changed();
}

// ---- entry ----------------------------------------------------------------------------------

QString railEntryAccessibleLabel(const RailEntryOptions& o) {
    // The count wins over the dot, and it is spoken as the plain number, not as the badge text
    // from formatRailBadge(). With the label 메일, the unread word 새 글 and a count of 3 the result
    // is "메일, 새 글 3개".
    if (o.count >= 1) return o.label + QStringLiteral(", ") + o.unreadWord + QStringLiteral(" ") + QString::number(o.count) + QStringLiteral("개");
    if (o.dot) return o.label + QStringLiteral(", 새 소식 있음");
    return o.label;
}

RailEntry::RailEntry(RailEntryOptions options, QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // icon_ and hover_ have to exist before bindTheme() and setOptions() below, since apply() and
    // placeIcon() use both. The icon is read from options here, before setOptions() takes them
    // over by move.
    icon_ = new AnimatedLineIcon(options.icon, this);
    // The icon covers part of the button, so it lets the mouse through; otherwise hover and
    // presses over it would not reach the entry.
    icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon_->setBehind([this](QPainter& p, const QRect& area) { return paintBehindIcon(p, area); });
    hover_ = new MotionController(kRowHover, this);
    // The hover value moves the icon widget as well as the painted lead bar and label, so each
    // step needs both the placing and a repaint.
    connect(hover_, &MotionController::valueChanged, this, [this] {
        placeIcon();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (o_.onTap && o_.interactive) {
            // setOptions() during the tap would overwrite o_.onTap, and a full rebuild would
            // delete this entry. The local copy keeps the running function alive in both cases.
            auto tap = o_.onTap;  // the tap may rebuild the rail
            tap();
        }
    });
    bindTheme(this, [this] { apply(); });
    setOptions(std::move(options));
}

namespace {
// What an entry paints itself from (its icon looks after its own).
bool sameLook(const RailEntryOptions& a, const RailEntryOptions& b) {
    // These are the options that paintLook() reads. The icon, replay key, tap and tooltip are left
    // out because they are passed on elsewhere. A new option that paintLook() uses has to be added
    // here, or setOptions() skips the repaint when it alone changes.
    return a.wide == b.wide && a.ownSelectedFill == b.ownSelectedFill && a.interactive == b.interactive && a.label == b.label &&
           a.size == b.size && a.selected == b.selected && a.count == b.count && a.dot == b.dot && a.opacity == b.opacity;
}
}  // namespace

void RailEntry::setOptions(RailEntryOptions options) {
    // The old replay key and the old size hints have to be taken before o_ is overwritten, because
    // the comparisons further down need both states.
    const QVariant oldReplay = o_.replayKey;
    const QSize hintBefore = sizeHint(), minimumBefore = minimumSizeHint();
    // The rail hands every entry its options again whenever a count changes: the others keep their picture.
    const bool repaint = !sameLook(o_, options);
    o_ = std::move(options);
    setObjectName(o_.key);
    // A click on a checkable button flips its checked state by itself; this brings it back in line
    // with the options. Painting goes by o_.selected, so the checked state matters to assistive
    // tools and not to the look.
    setChecked(o_.selected);
    setAccessibleName(railEntryAccessibleLabel(o_));
    // A narrow entry always names itself; a wide row only when the tooltip adds a key hint.
    const QString tip = o_.tooltip.value_or(o_.label);
    setToolTip(o_.wide ? (tip != o_.label ? tip : QString()) : tip);
    const bool enabled = o_.interactive && o_.onTap;
    // The trigger region is made on the first call, when it is known whether the entry may be
    // used; later calls just switch it on or off.
    if (!region_) region_ = new IconMotionTriggerRegion(this, IconMotionTrigger::hover | IconMotionTrigger::press, enabled);
    else static_cast<IconMotionTriggerRegion*>(region_)->setEnabled(enabled);
    // An entry is disabled only if it is interactive but has no tap. While editing, entries are
    // non-interactive and usually without a tap: they stay enabled, and the clicked handler
    // ignores them.
    setEnabled(o_.onTap != nullptr || !o_.interactive);
    // The key is passed on only when it differs from the last one. For talk, arrivals going from 3
    // to 4 reach the icon, while a rebuild that still says 4 does not. An invalid key resets the
    // icon's value.
    if (o_.replayKey.isValid() && o_.replayKey != oldReplay) icon_->setReplayValue(o_.replayKey);
    else if (!o_.replayKey.isValid()) icon_->setReplayValue(QVariant());
    // Read again at each call, so a change of the reduced motion setting takes hold with the next
    // options.
    hover_->setDuration(motionTime(kRowHover));
    apply(repaint);
    // A new count alone keeps the entry's size: the rail is not laid out again for it.
    if (sizeHint() != hintBefore || minimumSizeHint() != minimumBefore) updateGeometry();
}

void RailEntry::apply(bool repaint) {
    const AppPalette& pal = AppPalette::of(this);
    const bool primary = o_.size == RailEntrySize::primary;
    icon_->setIcon(o_.selected && o_.selectedIcon ? *o_.selectedIcon : o_.icon);
    icon_->setIconSize(primary ? 22 : 18);
    QColor colour = o_.selected ? pal.accent : pal.iconInactive;
    if (faded()) colour.setAlphaF(colour.alphaF() * 0.65);
    // The icon is a widget of its own and is not touched by the painter opacity set in
    // paintLook(), so the entry's opacity has to go into its colour.
    colour.setAlphaF(colour.alphaF() * o_.opacity);
    icon_->setColor(colour);
    placeIcon();
    if (repaint) update();
}

void RailEntry::setHoverGroup(RailHoverGroup* group) {
    if (group_ == group) return;
    if (group_) disconnect(group_, nullptr, this, nullptr);
    group_ = group;
    // Each row listens to the whole group, because the hover of one row changes the look of the
    // others: the hovered one moves its bar and label, the rest fade.
    if (group_) connect(group_, &RailHoverGroup::changed, this, [this] {
            hover_->animateTo(hoveredHere() ? 1.0 : 0.0);
            apply();
        });
}

bool RailEntry::hoveredHere() const { return group_ && group_->hovered() == this; }

// While one wide row is hovered, the other unselected rows drop to 65 percent alpha. The selected
// and the hovered row keep theirs, and with no hovered row nothing fades.
bool RailEntry::faded() const { return o_.wide && group_ && group_->hovered() && group_->hovered() != this && !o_.selected; }

QSize RailEntry::sizeHint() const {
    // The 24 is the column's padding of 12 on both sides, which rebuild() sets for the wide rail.
    if (o_.wide) return {AppRail::kWideWidth - 24, 44};
    // The full rail width, so a badge beside the circle has room; the circle stays centred.
    return o_.size == RailEntrySize::primary ? QSize(AppRail::kNarrowWidth, 44) : QSize(AppRail::kNarrowWidth, 40);
}

void RailEntry::placeIcon() {
    const int box = 28;
    icon_->resize(box, box);
    if (o_.wide) {
        // Places the 28 box around a 24 wide slot. At rest x is 12, so the icon stands at 12 + 12
        // - 14 = 10; fully hovered x is 18 and it stands at 16. paintLook() computes the label's
        // place from the same hover value, so the two have to change together.
        const double h = hover_->value();
        const double x = 12 + 2 * h + 4 * h;  // the lead bar and its margin
        icon_->move(int(x + 12 - box / 2.0), (height() - box) / 2);
    } else {
        icon_->move((width() - box) / 2, (height() - box) / 2);
    }
}

void RailEntry::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    placeIcon();
}

void RailEntry::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    if (!isMousePointer(event)) return;
    hovered_ = true;
    // Non-interactive rows don't claim the hover, so nothing fades while editing. leaveEvent()
    // still calls leave() for them, which does nothing when the row holds no hover.
    if (o_.wide && group_ && o_.interactive) group_->enter(this);
    update();
}

void RailEntry::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hovered_ = false;
    if (group_) group_->leave(this);
    update();
}

void RailEntry::hideEvent(QHideEvent* event) {
    QAbstractButton::hideEvent(event);
    // A row that leaves the screen while hovered gives the group back after the frame.
    if (group_ && group_->hovered() == this) {
        QPointer<RailEntry> self = this;
        // leave() emits changed(), which restyles the other rows, so it waits until the hide has
        // finished. The entry is also the timer's context: if it is deleted first, the call is
        // dropped.
        QTimer::singleShot(0, this, [self] {
            if (self && self->group_) self->group_->leave(self);
        });
    }
}

void RailEntry::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    paintLook(p, event->rect());
}

// The icon paints the rail and the entry beneath itself, so a frame of its motion repaints the
// icon alone.
bool RailEntry::paintBehindIcon(QPainter& p, const QRect& area) {
    AppRail* rail = nullptr;
    // The entry's parent may be the content, a scroll area's widget or an edit row, so the rail is
    // searched for up the parent chain. Without one nothing is painted, and false tells the icon
    // so.
    for (QWidget* w = parentWidget(); w && !rail; w = w->parentWidget()) rail = qobject_cast<AppRail*>(w);
    if (!rail) return false;
    p.save();
    // The painter arrives in the icon's coordinates and is shifted to the entry's. With the icon
    // at (10, 8), an area of (0, 0, 28, 28) becomes the part (10, 8, 28, 28).
    p.translate(-icon_->pos());
    const QRect part = area.translated(icon_->pos());
    const bool painted = rail->paintBeneath(p, this, part);
    // The entry's fill and badge go on top of the rail's background and pill, so the rail has to
    // paint first. If it declines, the entry's look is left out as well.
    if (painted) paintLook(p, part);
    p.restore();
    return painted;
}

// The count's pill, painted once per count and look: the icon's motion repaints the entry
// beneath it on every frame. Kept at the pill's place within a pixel, so it lands as drawn.
void RailEntry::paintCount(QPainter& p, const QRectF& pill, double radius, const QString& text, const QFont& font,
                           const AppPalette& pal) {
    // Splits the pill's place into whole pixels for the blit and a fraction that is drawn into the
    // picture. A pill 16 wide at x 100.3 gives at.x 100, local.x 0.3 and a picture width of 17,
    // the rounded up 16.3.
    const QPoint at(int(std::floor(pill.left())), int(std::floor(pill.top())));
    const QRectF local(pill.topLeft() - QPointF(at), pill.size());
    const QSize size(int(std::ceil(local.right())), int(std::ceil(local.bottom())));
    // The fraction is part of the key, since the same count at another fraction has other edge
    // pixels. The zero byte separates font family and text, so that two different pairs can't join
    // into the same key.
    const QByteArray key = KeptPicture::keyOf(local.x(), local.y(), local.width(), local.height(), radius, font.pixelSize(),
                                              font.pointSizeF(), font.weight(), pal.badge.rgba(), pal.onBadge.rgba()) +
                           font.family().toUtf8() + '\0' + text.toUtf8();
    // The ratio comes from the device being painted on, which under an icon's motion may be
    // another one than this widget.
    const QPixmap& picture = count_.picture(size, p.device() ? p.device()->devicePixelRatioF() : devicePixelRatioF(), key,
                                            [&](QPainter& b) {
                                                b.setRenderHint(QPainter::Antialiasing);
                                                b.setPen(Qt::NoPen);
                                                b.setBrush(pal.badge);
                                                b.drawRoundedRect(local, radius, radius);
                                                drawTabularText(b, local, text, font, pal.onBadge);
                                            });
    p.drawPixmap(at, picture);
}

void RailEntry::paintLook(QPainter& p, const QRect& part) {
    const AppPalette& pal = AppPalette::of(this);
    const AppTheme& theme = themeOf(this);
    // Beneath the moving icon only that part is painted again: the count and the label are
    // drawn only where they meet it.
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(o_.opacity);
    // The hover fill follows hovered_, which each entry keeps for itself, so narrow entries
    // without a hover group get it too. A selected entry shows no hover fill.
    const bool hot = hovered_ && o_.interactive && !o_.selected;
    const bool primary = o_.size == RailEntrySize::primary;
    if (!o_.wide) {
        const double d = primary ? 40 : 34;
        const QRectF circle((width() - d) / 2, (height() - d) / 2, d, d);
        QColor fill = Qt::transparent;
        if (o_.selected && o_.ownSelectedFill) fill = pal.accentSoft;
        else if (hot) fill = pal.hoverFill;
        if (fill.alpha()) {
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawEllipse(circle);
        }
        if (o_.count >= 1) {
            const QString text = formatRailBadge(o_.count);
            const QFont f = theme.font(KitText::badgeSmall);
            const double tw = tabularTextWidth(text, f);
            // At least as wide as the 16 it is tall, so a short number sits in a circle: a text 6
            // wide gives 14, raised to 16, while one 15 wide gives a pill of 23.
            const double bw = std::max(16.0, tw + 8);
            // The badge is centred on the circle's right edge and starts 2 above its top. On a
            // primary entry 44 tall the circle starts at y 2, so the badge begins at y 0, the
            // highest place that isn't cut off by the entry.
            const QRectF badge(circle.right() - bw / 2 - 2 + 2, circle.top() - 2, bw, 16);
            if (badge.intersects(part)) paintCount(p, badge, 8, text, f, pal);
        } else if (o_.dot) {
            p.setPen(Qt::NoPen);
            p.setBrush(pal.badge);
            p.drawEllipse(QRectF(circle.right() - 8 - 2 - 2, circle.top() + 2, 8, 8));
        }
    } else {
        const QRectF row(0, 0, width(), height());
        QColor fill = Qt::transparent;
        if (o_.selected && o_.ownSelectedFill) fill = pal.surface;
        else if (hot) fill = pal.hoverFill;
        if (fill.alpha()) {
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(row, 12, 12);
        }
        const double h = hover_->value();
        if (h > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(pal.accent);
            // The lead bar grows from its middle: at h 0.5 in a row 44 tall it is 4 high and
            // starts at y 20, at h 1 it is 8 high and starts at y 18.
            p.drawRoundedRect(QRectF(12, (height() - 8 * h) / 2, 2, 8 * h), 1, 1);
        }
        // Left margin, icon slot and gap come to 48 at rest and 58 when hovered. The icon moves by
        // 6 and the label by 10, so the gap between them widens by 4.
        const double labelX = 12 + 6 * h + 24 + 12 + 4 * h;
        double right = width() - 12;
        if (o_.count >= 1) {
            const QString text = formatRailBadge(o_.count);
            const QFont f = theme.font(KitText::tag);
            const double bw = std::max(20.0, tabularTextWidth(text, f) + 12);
            const QRectF pill(right - bw, (height() - 20) / 2, bw, 20);
            if (pill.intersects(part)) paintCount(p, pill, 10, text, f, pal);
            // The badge or dot takes its room from the label: the pill's width plus a gap of 8, or
            // 16 for the dot of 8 and its gap.
            right = pill.left() - 8;
        } else if (o_.dot) {
            p.setPen(Qt::NoPen);
            p.setBrush(pal.badge);
            p.drawEllipse(QRectF(right - 8, (height() - 8) / 2, 8, 8));
            right -= 16;
        }
        // In a row too narrow for both, the badge wins and the label's width stops at 0 instead of
        // going negative.
        const QRectF box(labelX, 0, std::max(0.0, right - labelX), height());
        // A frame of the icon's motion usually ends here and saves the font and eliding work: at
        // rest the icon spans x 10 to 38 while the label starts at 48.
        if (!box.intersects(part)) return;
        const QFont f = theme.font(TextRole::bodyLarge, {}, o_.selected ? 700 : 400);
        p.setFont(f);
        QColor colour = o_.selected ? pal.textPrimary : pal.textSecondary;
        if (faded()) colour.setAlphaF(colour.alphaF() * 0.65);
        p.setPen(colour);
        p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, QFontMetricsF(f).elidedText(o_.label, Qt::ElideRight, box.width()));
    }
}

// ---- handle ---------------------------------------------------------------------------------

RailToggle::RailToggle(Container& container, bool expanded, QWidget* parent)
    : QAbstractButton(parent), container_(container), expanded_(expanded) {
    setObjectName(QStringLiteral("rail-toggle"));
    setCheckable(true);
    setFixedSize(36, 36);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    turn_ = new MotionController(std::chrono::milliseconds(220), this);
    turn_->setValue(expanded ? 1 : 0);
    hover_ = new MotionController(std::chrono::milliseconds(150), this);
    connect(turn_, &MotionController::valueChanged, this, [this] { update(); });
    connect(hover_, &MotionController::valueChanged, this, [this] { update(); });
    // The click only asks for the opposite state. The arrow itself turns when setExpanded() is
    // called with the new value.
    connect(this, &QAbstractButton::clicked, this, [this] { setRailExpanded(this, container_, !expanded_); });
    // expanded_ and turn_ already hold this value, so the call sets the texts and the checked
    // state and returns before starting a motion.
    setExpanded(expanded);
    repaintOnPaletteChange(this);
}

void RailToggle::setExpanded(bool expanded) {
    // The text names what the next click does, not the present state.
    const QString text = expanded ? QStringLiteral("메뉴 접기") : QStringLiteral("메뉴 펼치기");
    setToolTip(text);
    setAccessibleName(text);
    setChecked(expanded);
    // The texts and the checked state are set before this test, so they are right even when
    // nothing has to turn. While the arrow is still on its way the call goes on and aims it at the
    // same end again.
    if (expanded == expanded_ && turn_->value() == (expanded ? 1 : 0)) return;
    expanded_ = expanded;
    turn_->animateTo(expanded ? 1 : 0, motionTime(std::chrono::milliseconds(220)), easeInOutCubic());
}

// In whole turns: 0.5 when expanded, which paintEvent() makes 180 degrees, so the right chevron
// points left.
double RailToggle::turn() const { return 0.5 * turn_->value(); }
// Full hover enlarges the 28 circle by 1.08 to about 30.2, which still fits into the fixed 36
// square.
double RailToggle::scale() const { return 1.0 + 0.08 * easeOutCubic().valueForProgress(hover_->value()); }

void RailToggle::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    if (isMousePointer(event)) hover_->animateTo(1, motionTime(std::chrono::milliseconds(150)));
}

void RailToggle::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hover_->animateTo(0, motionTime(std::chrono::milliseconds(150)));
}

void RailToggle::paintEvent(QPaintEvent*) {
    const AppPalette& pal = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // With the origin in the middle, the scaling and the later rotation both work around the
    // button's centre.
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(scale(), scale());
    const QRectF circle(-14, -14, 28, 28);
    if (themeOf(this).isDark()) paintBoxShadows(p, circle, 14, pal.shadowCard);
    p.setPen(QPen(pal.border, 1));
    p.setBrush(pal.surface);
    p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    // Rotated after the circle is drawn, so the shadow and border stay put and only the chevron
    // turns.
    p.rotate(360.0 * turn());
    paintIconGlyph(p, QRectF(-8, -8, 16, 16), lineIcon(glyph::chevronRight), pal.textSecondary, devicePixelRatioF());
}

// ---- rail -----------------------------------------------------------------------------------

AppRail::AppRail(Container& container, ShellSection section, std::function<void(ShellSection)> onSelect, bool overlay,
                 MotionController* animation, QWidget* parent)
    : QWidget(parent), container_(container), section_(section), onSelect_(std::move(onSelect)), overlay_(overlay),
      animation_(animation) {
    setObjectName(overlay ? QStringLiteral("app-rail-overlay") : QStringLiteral("app-rail-bar"));
    hoverGroup_ = new RailHoverGroup(this);
    selection_ = new MotionController(kSelectionMove, this);
    // At 1 highlightRect() gives the target itself, so the pill is at rest until measure() starts
    // a slide.
    selection_->setValue(1);
    auto* hl = new RailHighlight(this);
    highlight_ = hl;
    highlight_->hide();
    // Runs on each step of the slide. highlightRect() is empty while there is no target, and then
    // the pill is hidden.
    connect(selection_, &MotionController::valueChanged, this, [this] {
        const std::optional<QRectF> r = highlightRect();
        highlight_->setVisible(r.has_value());
        if (r) highlight_->setGeometry(r->toAlignedRect());
    });
    // The animation is optional. Without it applyStagger() takes the entries as fully shown.
    if (animation_) connect(animation_, &MotionController::valueChanged, this, [this] { applyStagger(); });
    // rebuild() reads the current values itself, so it doesn't matter which of these providers
    // changed.
    bindViewAll(
        this, [this] { rebuild(); }, on(container, railCountsProvider), on(container, arrivalCounterProvider),
        on(container, railMenuLayoutProvider), on(container, layoutEditProvider), on(container, railExpandedProvider),
        on(container, narrowRailOpenProvider), on(container, shortcutSettingsProvider));
    // The window's width helps to decide between wide and narrow. A size that leaves the structure
    // alone ends in new options for the existing entries, not in new widgets.
    new WindowSizeWatch(this, [this](QSize) { rebuild(); });
}

void AppRail::setSection(ShellSection section) {
    if (section == section_) return;
    section_ = section;
    rebuild();
}

RailEntry* AppRail::entry(const QString& key) const {
    // Entries are found by object name, which setOptions() takes from the options' key.
    // openAlerts() uses this to find its anchor and gives up on null.
    for (RailEntry* e : entries_)
        if (e->objectName() == key) return e;
    return nullptr;
}

std::vector<RailEntryOptions> AppRail::topOptions() {
    // Builds both lists in one go: the top one is returned, the bottom one is left in
    // bottomCache_. bottomOptions() is therefore current only after this call, the order rebuild()
    // keeps.
    Container& c = container_;
    const RailMenuLayout layout = c.read(railMenuLayoutProvider);
    const RailCounts counts = c.read(railCountsProvider);
    const int arrivals = c.read(arrivalCounterProvider);
    const PlatformKind platform = c.read(platformKindProvider);
    const ShortcutSettings shortcuts = c.read(shortcutSettingsProvider);
    const bool editing = editing_;
    QPointer<AppRail> self = this;
    auto select = [this](ShellSection s) { return railSectionTap(s, this, container_, overlay_, onSelect_); };
    auto base = [&](RailEntryOptions o) {
        o.wide = wide_;
        o.interactive = !editing;
        // Normally the rail's pill marks the selected entry. While editing the pill is hidden, so
        // the entry fills its own background instead.
        o.ownSelectedFill = editing;
        return o;
    };
    // Numbers 1 to 7 go to the first seven shortcut items.
    std::map<RailMenuItem, int> numbers;
    {
        int n = 0;
        // Counted along the shortcut order, not the place in the rail. With nine items the first
        // seven get 1 to 7 and the last two get no number.
        for (RailMenuItem item : shortcutRailItems(layout))
            if (++n <= 7) numbers[item] = n;
    }
    auto itemOptions = [&](RailMenuItem item, RailEntrySize size) {
        RailEntryOptions o;
        const std::optional<ShellSection> s = shellSectionOfRailItem(item);
        o.key = QStringLiteral("nav-") + railMenuItemName(item);
        o.label = railMenuItemLabel(item);
        std::optional<QString> hint;
        if (item == RailMenuItem::settings) hint = shortcutKeyText(platform, shortcuts, QStringLiteral("settings"));
        else if (numbers.count(item)) hint = shortcutKeyText(platform, shortcuts, QStringLiteral("menu") + QString::number(numbers[item]));
        // Without a shortcut text the tooltip equals the label, which a wide row takes as a sign
        // to show none.
        o.tooltip = hint ? o.label + QStringLiteral(" (") + *hint + QStringLiteral(")") : o.label;
        if (s) {
            o.icon = railItemIcon(*s);
            o.selectedIcon = railItemSelectedIcon(*s);
            o.selected = *s == section_;
            o.count = sectionBadgeCount(*s, counts);
        } else {
            o.icon = lineIcon(glyph::circleUser);
        }
        o.onTap = railEntryTap(item, this, container_, overlay_, onSelect_);
        // With no arrivals the key stays invalid, and setOptions() then clears the icon's replay
        // value.
        if (item == RailMenuItem::talk && arrivals >= 1) o.replayKey = arrivals;
        o.size = size;
        if (editing) o.onTap = nullptr;
        // The editing lists still contain hidden items; they are dimmed, so they can be told apart
        // and worked on.
        if (editing && layout.hidden.count(item)) o.opacity = 0.4;
        return base(o);
    };
    const std::int64_t total = counts.approvals + counts.direct + counts.group + counts.mail + counts.notices;
    auto alerts = [&] {
        RailEntryOptions o;
        o.key = QStringLiteral("nav-alerts");
        o.label = QStringLiteral("알림");
        o.tooltip = o.label;
        o.icon = lineIcon(glyph::bell);
        o.dot = total > 0;
        // The key is the constant true, so it differs from the previous one only when the dot
        // appears. A total going from 3 to 5 changes nothing, one going from 0 to 1 does.
        if (o.dot) o.replayKey = true;
        o.onTap = [self] {
            if (self) self->openAlerts();
        };
        o = base(o);
        // Has to follow base(), which sets this field to the editing state and would overwrite it.
        o.ownSelectedFill = true;
        if (editing) o.onTap = nullptr;
        return o;
    };

    std::vector<RailEntryOptions> out;
    RailEntryOptions home;
    home.key = QStringLiteral("nav-home");
    home.label = QStringLiteral("홈");
    home.tooltip = home.label;
    home.icon = railItemIcon(ShellSection::home);
    home.selectedIcon = railItemSelectedIcon(ShellSection::home);
    home.selected = section_ == ShellSection::home;
    home.onTap = select(ShellSection::home);
    home = base(home);
    // While editing, home is dimmed unless it is the current section. In both cases base() has
    // made it non-interactive, so a click does nothing.
    if (editing && section_ != ShellSection::home) {
        home.opacity = 0.4;
        home.onTap = nullptr;
    }
    out.push_back(home);
    const std::vector<RailMenuItem> top = editing ? layout.order : layout.visibleTop();
    // Alerts follow talk; if talk isn't among the visible top items they come right after home. A
    // top list of mail, talk, calendar gives home, mail, talk, alerts, calendar, more, and one
    // with just mail gives home, alerts, mail, more.
    if (!editing && std::find(top.begin(), top.end(), RailMenuItem::talk) == top.end()) out.push_back(alerts());
    for (RailMenuItem item : top) {
        out.push_back(itemOptions(item, RailEntrySize::primary));
        if (item == RailMenuItem::talk) out.push_back(alerts());
    }
    RailEntryOptions more;
    more.key = QStringLiteral("nav-more");
    more.label = QStringLiteral("더보기");
    more.tooltip = more.label;
    more.icon = railItemIcon(ShellSection::more);
    more.selectedIcon = railItemSelectedIcon(ShellSection::more);
    more.selected = section_ == ShellSection::more;
    more.onTap = select(ShellSection::more);
    more = base(more);
    if (editing) more.onTap = nullptr;
    // This entry has to stay last: rebuild() looks at the end of the list to take it out of the
    // scrolling part.
    out.push_back(more);

    std::vector<RailEntryOptions> bottom;
    for (RailMenuItem item : editing ? layout.bottom : layout.visibleBottom())
        bottom.push_back(itemOptions(item, RailEntrySize::secondary));
    bottomCache_ = std::move(bottom);
    return out;
}

std::vector<RailEntryOptions> AppRail::bottomOptions() { return bottomCache_; }

void AppRail::rebuild() {
    Container& c = container_;
    // editing_ and wide_ have to be set before topOptions(), which puts both into the options it
    // builds.
    editing_ = c.read(layoutEditProvider).has_value();
    const bool narrow = isNarrowWidth(this);
    // Editing forces the narrow form. Otherwise an overlay is wide at any window width, and a
    // docked rail only when it is expanded and the window isn't narrow.
    wide_ = !editing_ && (overlay_ || (railExpandedForWidth(this, c) && !narrow));
    std::vector<RailEntryOptions> top = topOptions();
    std::vector<RailEntryOptions> bottom = bottomOptions();

    // Describes the structure and not the counts or the selection. A wide rail with no items of
    // its own gives "10|nav-home|nav-alerts|nav-more/". The slash makes an item that moves from
    // top to bottom change the text.
    QString signature = QString::number(wide_) + QString::number(editing_) + editSignature();
    for (const auto& o : top) signature += QLatin1Char('|') + o.key;
    signature += QLatin1Char('/');
    for (const auto& o : bottom) signature += QLatin1Char('|') + o.key;
    setFixedWidth(wide_ ? kWideWidth : kNarrowWidth);
    static_cast<RailHighlight*>(highlight_)->radius = wide_ ? 12 : 14;

    if (signature == signature_ && content_) {
        size_t i = 0;
        // Matching by index works because the widgets were made in this same order, top with its
        // last entry and then bottom, and equal signatures mean equal keys and lengths.
        for (auto& o : top) entries_[i++]->setOptions(std::move(o));
        for (auto& o : bottom) entries_[i++]->setOptions(std::move(o));
    } else {
        signature_ = signature;
        revealedFor_.reset();  // a new scroll view, at its top
        // The entries, the scroll area and the own button live inside content_. The list is
        // emptied before they are deleted, and scroll_ and own_ are set again below before
        // applyStagger() or measure() uses them.
        entries_.clear();
        delete content_;
        content_ = new QWidget(this);
        content_->setObjectName(QStringLiteral("rail-content"));
        content_->setGeometry(rect());
        auto* col = new QVBoxLayout(content_);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        const int pad = wide_ ? 12 : 0;
        const int below = wide_ ? 2 : 4;
        const QFont headingFont = themeOf(this).font(KitText::captionStrong);
        auto heading = [&](const QString& key, const QString& text, QVBoxLayout* into) {
            auto* h = new TextBlock(text, headingFont, &AppPalette::textSecondary);
            h->setObjectName(key);
            h->setMaximumLines(1);
            auto* box = new QHBoxLayout;
            box->setContentsMargins(12, 8, 12, 6);
            box->addWidget(h);
            into->addLayout(box);
        };
        auto addEntries = [&](std::vector<RailEntryOptions>& list, QVBoxLayout* into) {
            for (auto& o : list) {
                auto* e = new RailEntry(std::move(o));
                // Narrow entries get no hover group, so their hover value stays at 0 and they
                // neither fade nor show a lead bar.
                if (wide_) e->setHoverGroup(hoverGroup_);
                entries_.push_back(e);
                // While editing, the layout gets the edit row, but entries_ keeps the entry
                // itself, so counts and lookups work the same in both modes. Wide rows have no
                // alignment and fill the column; narrow ones are centred.
                if (QWidget* edit = editItemFor(e)) into->addWidget(edit, 0, Qt::AlignHCenter);
                else into->addWidget(e, 0, wide_ ? Qt::Alignment() : Qt::AlignHCenter);
                into->addSpacing(below);
            }
        };
        auto makeScroll = [&](const QString& key) {
            QScrollArea* area = makeClearScrollArea(new QWidget, content_);
            area->setObjectName(key);
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the wheel scrolls; no bar on the rail edge
            return area;
        };
        if (!editing_) {
            auto* header = new QWidget(content_);
            auto* hrow = new QHBoxLayout(header);
            if (wide_) {
                hrow->setContentsMargins(20, 12, 10, 28);
                hrow->setSpacing(10);
                hrow->addWidget(new LogoTile(QStringLiteral("top-logo"), 32, 9, 16, header));
                auto* title = new TextBlock(QStringLiteral("KESTO"), themeOf(this).font(TextRole::titleMedium), &AppPalette::textPrimary, header);
                title->setObjectName(QStringLiteral("top-title"));
                title->setMaximumLines(1);
                hrow->addWidget(title, 1);
            } else {
                hrow->setContentsMargins(0, 12, 0, 28);
                hrow->addWidget(new LogoTile(QStringLiteral("top-logo"), 32, 9, 16, header), 0, Qt::AlignHCenter);
            }
            col->addWidget(header);
            scroll_ = makeScroll(QStringLiteral("rail-scroll"));
            auto* topCol = new QVBoxLayout(scroll_->widget());
            topCol->setContentsMargins(pad, 0, pad, 0);
            topCol->setSpacing(0);
            if (wide_) heading(QStringLiteral("rail-group-top"), QStringLiteral("업무"), topCol);
            // "더보기" stays under the scrolling entries, so a short window folds those and never
            // it: everything the rail leaves out is reachable there.
            std::vector<RailEntryOptions> moreOnly;
            if (!top.empty() && top.back().key == QLatin1String("nav-more")) {
                moreOnly.push_back(std::move(top.back()));
                top.pop_back();
            }
            addEntries(top, topCol);
            topCol->addStretch();
            // The pill lies outside the scroll area and doesn't move with its contents, so
            // scrolling has to measure its place again.
            connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scheduleMeasure(); });
            col->addWidget(scroll_, 1);
            auto* moreCol = new QVBoxLayout;
            moreCol->setContentsMargins(pad, 0, pad, 0);
            moreCol->setSpacing(0);
            addEntries(moreOnly, moreCol);
            col->addLayout(moreCol);
            col->addSpacing(8);
            auto* bottomCol = new QVBoxLayout;
            bottomCol->setContentsMargins(pad, 0, pad, 0);
            bottomCol->setSpacing(0);
            if (wide_) heading(QStringLiteral("rail-group-bottom"), QStringLiteral("도구"), bottomCol);
            addEntries(bottom, bottomCol);
            col->addLayout(bottomCol);
        } else {
            // While editing there is no fixed part: top and bottom entries scroll together.
            // Nothing listens to this scroll bar, as the pill is hidden.
            scroll_ = makeScroll(QStringLiteral("app-rail-scroll-all"));
            auto* all = new QVBoxLayout(scroll_->widget());
            all->setContentsMargins(0, 8, 0, 0);
            all->setSpacing(0);
            addEntries(top, all);
            all->addSpacing(12);
            addEntries(bottom, all);
            all->addStretch();
            col->addWidget(scroll_, 1);
        }
        col->addSpacing(6);
        // The user's own button: it opens the me popover.
        auto* own = new MeButton(container_, content_);
        own_ = own;
        if (wide_) {
            auto* ownRow = new QHBoxLayout;
            ownRow->setContentsMargins(20, 0, 0, 0);
            ownRow->addWidget(own);
            ownRow->addStretch();
            col->addLayout(ownRow);
        } else {
            col->addWidget(own, 0, Qt::AlignHCenter);
        }
        col->addSpacing(10);
        // A child made after its parent became visible stays hidden until it is shown explicitly.
        content_->show();
        // The new content lies on top of its siblings. The pill goes directly beneath it, so icons
        // and labels are painted over the pill.
        highlight_->stackUnder(content_);
        // New widgets start without an opacity effect; this brings them to where the opening
        // animation stands at the moment.
        applyStagger();
    }
    if (editing_) {
        // With the old rectangles gone, the first measure after editing puts the pill in place at
        // once instead of sliding it from where it was before.
        to_.reset();
        from_.reset();
        highlight_->hide();
    } else {
        scheduleMeasure();
    }
}

// While editing: what the edit rows show, so that a change of it builds them again.
QString AppRail::editSignature() const {
    const std::optional<LayoutEditState>& edit = container_.read(layoutEditProvider);
    if (!edit) return {};
    QString out = edit->railOrderMode ? QStringLiteral("o") : QStringLiteral("-");
    for (RailMenuItem item : edit->rail.allItems()) {
        const RailEditOptions o = railEditOptions(edit->rail, edit->railOrderMode, item);
        // Three digits follow each item's name: 101 stands for hidden, can't move up, can move
        // down.
        out += railMenuItemName(item) + QString::number(o.hidden) + QString::number(o.canMoveUp) + QString::number(o.canMoveDown);
    }
    return out;
}

QWidget* AppRail::editItemFor(RailEntry* entry) {
    const std::optional<LayoutEditState>& edit = container_.read(layoutEditProvider);
    if (!editing_ || !edit || !entry->objectName().startsWith(QLatin1String("nav-"))) return nullptr;
    // The part after "nav-" is looked up as a menu item. If it names none, the null result makes
    // rebuild() add the entry without an edit row.
    const std::optional<RailMenuItem> item = railMenuItemByName(entry->objectName().mid(4));
    if (!item) return nullptr;
    return new RailEditItem(container_, railEditOptions(edit->rail, edit->railOrderMode, *item), entry);
}

void AppRail::scheduleMeasure() {
    // Several rebuilds, scrolls and resizes in one turn of the event loop share a single measure.
    if (measurePending_ || editing_) return;
    measurePending_ = true;
    QPointer<AppRail> self = this;
    QTimer::singleShot(0, this, [self] {
        if (self) self->measure();
    });
}

void AppRail::measure() {
    // Cleared before the editing test below; otherwise a measure that arrives during editing would
    // leave the flag set and block later ones.
    measurePending_ = false;
    if (editing_) return;
    // The entry of the rail's section; dm and groups arrive as talk.
    RailEntry* target = nullptr;
    for (RailEntry* e : entries_)
        if (e->options().selected && e->objectName() != QLatin1String("nav-alerts")) target = e;
    std::optional<QRectF> r;
    if (target && content_ && content_->layout()) {
        // Layout first, then scrolling, then mapping: the position read below is right only after
        // both have been done.
        content_->layout()->activate();
        revealSelected(target);
        QRectF box(QPointF(target->mapTo(this, QPoint(0, 0))), QSizeF(target->size()));
        if (scroll_ && scroll_->viewport()->isAncestorOf(target)) {
            const QRectF visible(QPointF(scroll_->viewport()->mapTo(this, QPoint(0, 0))), QSizeF(scroll_->viewport()->size()));
            // Keeps the pill off the header and the fixed entries. With a viewport from y 72 to
            // 300 and an entry from 280 to 324, a pill 20 high is left; an entry scrolled out
            // altogether leaves none.
            box = box.intersected(visible);
        }
        if (box.width() > 0 && box.height() > 0) r = box;
    }
    if (r != to_ || lastSection_ != section_) {
        // Only a change of section slides. If the entry moved within the same section, by
        // scrolling or resizing, the pill jumps so that it stays with it. The first measure has no
        // last section and jumps too.
        const bool animate = lastSection_ && *lastSection_ != section_ && to_ && r && !isReducedMotion();
        lastSection_ = section_;
        if (animate) {
            // Taken before to_ is overwritten, so a new slide begins where a running one has got
            // to.
            from_ = highlightRect();
            to_ = r;
            selection_->forward(0.0);
        } else {
            from_ = to_ = r;
            selection_->stop();
            selection_->setValue(1);
        }
    }
    const std::optional<QRectF> now = highlightRect();
    highlight_->setVisible(now.has_value());
    if (now) highlight_->setGeometry(now->toAlignedRect());
}

// A short rail shows only part of its scrolling entries: the selected one is scrolled into view
// whole once per section and rail height, so it never stands there as a cut sliver. The user's own
// scrolling stays as it is until then.
void AppRail::revealSelected(RailEntry* target) {
    // Entries outside the scroll area, such as those of the bottom group, are in view anyway.
    if (!scroll_ || !scroll_->widget() || !scroll_->viewport()->isAncestorOf(target)) return;
    const std::pair<ShellSection, int> key{section_, scroll_->viewport()->height()};
    if (revealedFor_ == key) return;
    // Stored before scrolling: the scroll bar's change schedules another measure, which finds the
    // key and leaves the position alone.
    revealedFor_ = key;
    if (QLayout* inner = scroll_->widget()->layout()) inner->activate();
    scroll_->ensureWidgetVisible(target, 0, 0);
}

std::optional<QRectF> AppRail::highlightRect() const {
    if (!to_) return std::nullopt;
    const QRectF from = from_.value_or(*to_);
    // The eased progress is applied to place and size alike. Halfway from y 100, height 44 to y
    // 200, height 40 the pill is at y 150 and 42 high.
    const double t = easeInOutCubic().valueForProgress(selection_->value());
    return QRectF(from.x() + (to_->x() - from.x()) * t, from.y() + (to_->y() - from.y()) * t,
                  from.width() + (to_->width() - from.width()) * t, from.height() + (to_->height() - from.height()) * t);
}

void AppRail::applyStagger() {
    const int n = int(entries_.size());
    // The delay between neighbours, in the same units as the 350 below. Ten entries get 15 each
    // and two get 60. The total n * s is at most 150, so the own button, faded as number n, is
    // done by 350 / 350 = 1.
    const double s = n == 0 ? 0 : std::min(60.0, 150.0 / n);
    const double v = animation_ && !overlay_ ? animation_->value() : 1.0;
    auto fade = [&](QWidget* w, int i) {
        if (!w) return;
        const double a = std::clamp((100 + i * s) / 350.0, 0.0, 1.0);
        const double b = std::clamp((200 + i * s) / 350.0, 0.0, 1.0);
        // Each widget fades in over its own stretch of the animation. With ten entries and v at
        // 0.5, the first runs from 0.286 to 0.571 and has t 0.75, while the last starts at 0.671
        // and is still at 0. The test on b and a keeps the division from a zero width.
        const double t = b <= a ? (v >= b ? 1.0 : 0.0) : std::clamp((v - a) / (b - a), 0.0, 1.0);
        const double o = easeOutCubic().valueForProgress(t);
        if (o >= 1) {
            // An opacity effect makes Qt render the widget off screen first, so it is dropped once
            // the widget is fully shown.
            if (w->graphicsEffect()) w->setGraphicsEffect(nullptr);
            return;
        }
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(w);
            w->setGraphicsEffect(effect);
        }
        effect->setOpacity(o);
    };
    for (int i = 0; i < n; ++i) fade(entries_[size_t(i)], i);
    fade(own_, n);
}

void AppRail::openAlerts() {
    RailEntry* anchor = entry(QStringLiteral("nav-alerts"));
    if (!anchor) return;
    QPointer<AppRail> self = this;
    Container* c = &container_;
    // The values come in as parameters, not captures: a coroutine keeps its parameters in its own
    // frame, whereas captures would go with the lambda when openAlerts() returns, long before the
    // popover closes.
    auto run = [](QPointer<AppRail> self, QPointer<RailEntry> anchor, Container* c) -> QCoro::Task<void> {
        auto content = [c]() -> QWidget* { return makeAlertCentrePopoverContent(*c); };
        const std::optional<QString> path = co_await showAnchoredPopover(
            anchor, 300, PopoverPlacement::rightDown, QStringLiteral("alerts-popover"), QStringLiteral("알림 닫기"), content);
        // The rail may be gone by the time the popover closes, so it is checked again after the
        // wait. No path means there is nowhere to go.
        if (path && self) routerOf(self).go(*path);
    };
    runDetached(run(self, anchor, c), QStringLiteral("알림을 열지 못했습니다"));
}

void AppRail::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The content is not in a layout of the rail, so its geometry has to follow by hand.
    if (content_) content_->setGeometry(rect());
    scheduleMeasure();
}

void AppRail::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    paintBackground(p, event->region());
}

bool AppRail::paintBeneath(QPainter& p, const QWidget* entry, const QRect& part) {
    // The rail can stand in for what lies beneath only if it paints its background itself, which
    // the opaque attribute tells. While editing, rows lie between rail and entry that this
    // function doesn't paint.
    if (editing_ || !testAttribute(Qt::WA_OpaquePaintEvent)) return false;
    const QPoint at = entry->mapTo(this, QPoint());
    const QRect area = part.translated(at);
    p.save();
    // From the entry's coordinates to the rail's: for an entry at (12, 120) the part (10, 8, 28,
    // 28) is the rail's area (22, 128, 28, 28).
    p.translate(-at);
    paintBackground(p, QRegion(area));
    if (highlight_->isVisible() && highlight_->geometry().intersects(area)) {
        // paintPill() draws at the origin, so the painter moves to the pill first. The restore
        // below returns it to the entry's coordinates, which the caller goes on painting in.
        p.translate(highlight_->pos());
        static_cast<RailHighlight*>(highlight_)->paintPill(p);
    }
    p.restore();
    return true;
}

void AppRail::paintBackground(QPainter& p, const QRegion& region) {
    if (overlay_) {
        p.fillRect(region.boundingRect(), AppPalette::of(this).raisedSurface);
        return;
    }
    // The docked rail has no background of its own: it shows the window's backdrop, which it
    // paints itself so that the frames of its entries' motions repaint the rail and not the window.
    const WindowBackdropLayer* layer = WindowBackdropLayer::of(this);
    if (!layer) {
        // An opaque widget promises to cover its whole area. With no layer nothing is painted
        // here, so the promise is withdrawn and the parent is asked to repaint the area.
        if (testAttribute(Qt::WA_OpaquePaintEvent)) {
            setAttribute(Qt::WA_OpaquePaintEvent, false);
            if (parentWidget()) parentWidget()->update(geometry());
        }
        return;
    }
    if (layer->paintsTransparent()) {
        layer->paintBehind(p, this, region);
        return;
    }
    // The gradient costs much more than copying it: painted once per place, size and colours.
    const QPoint at = mapTo(layer, QPoint());
    const AppPalette& pal = AppPalette::of(layer);
    // The rail shows its cut of a backdrop that spans the whole layer, so its place and the
    // layer's size matter as much as the colours.
    const QByteArray key =
        KeptPicture::keyOf(at.x(), at.y(), layer->width(), layer->height(), pal.backdropStart.rgba(), pal.backdropEnd.rgba());
    const QPixmap& backdrop =
        backdrop_.picture(size(), devicePixelRatioF(), key, [&](QPainter& b) { layer->paintBehind(b, this, QRegion(rect())); });
    const qreal ratio = backdrop.devicePixelRatio();
    // Copies just the exposed rectangles. The source is in the picture's device pixels: at ratio 2
    // the rectangle (10, 20, 30, 40) is read from (20, 40, 60, 80).
    for (const QRect& r : region)
        p.drawPixmap(r.topLeft(), backdrop, QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
}

bool AppRail::event(QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
        setAttribute(Qt::WA_OpaquePaintEvent, overlay_ || WindowBackdropLayer::of(this));
    return QWidget::event(event);
}

}  // namespace kesto

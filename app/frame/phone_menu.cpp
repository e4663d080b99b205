/*
 * Slides a menu panel in from the left over the phone layout and carries out the entry picked
 * there. showPhoneMenu opens a PhoneMenu in a popover route and waits for it to close with an
 * entry id, which runPhoneMenuChoice turns into a route change, a page, a window or the sign-out.
 * Tiles, profile row and sign-out row therefore do no work themselves; they only close the route
 * with their id. rebuildBody replaces the scrolling part whenever counts, stored rail layout,
 * editing flag or platform change, showing either the tiles or the order editor. The editor writes
 * to the stored rail preferences, and the menu follows through its layout provider.
 */
#include "frame/phone_menu.h"

#include <QEasingCurve>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "core/async.h"
#include "core/bind.h"
#include "frame_model/intranet_site.h"
#include "core/platform_kind.h"
#include "core/router.h"
#include "ui/anchored_popover.h"
#include "frame/app_rail.h"
#include "frame/logo_tile.h"
#include "frame/me_popover.h"
#include "chat/new_chat_window.h"
#include "frame/quick_openers.h"
#include "session/session_notifier.h"
#include "settings_model/user_prefs.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/icons/animated_line_icon.h"
#include "ui/icons/line_icon_glyph.h"
#include "ui/motion.h"
#include "ui/palette.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/window_size_watch.h"
#include "ui/paint_utils.h"

namespace kesto {

namespace {

// One duration for both directions of the slide; place() gives each direction its own curve.
constexpr std::chrono::milliseconds kSlide{220};

// An item that maps to no shell section still needs a picture, so it falls back to the person
// glyph.
IconGlyph itemGlyph(RailMenuItem item) {
    if (const std::optional<ShellSection> section = shellSectionOfRailItem(item)) return railItemIcon(*section);
    return lineIcon(glyph::circleUser);
}

// The items of a group the phone menu shows: settings has its own place under "더보기".
std::vector<RailMenuItem> withoutSettings(const std::vector<RailMenuItem>& items) {
    // The remaining items keep their relative order, which both the tiles and the order editor
    // rely on.
    std::vector<RailMenuItem> out;
    for (RailMenuItem i : items)
        if (i != RailMenuItem::settings) out.push_back(i);
    return out;
}

// Both groups as the phone menu shows them, with the group boundary.
std::pair<std::vector<RailMenuItem>, std::vector<RailMenuItem>> visibleGroups(const RailMenuLayout& l) {
    // Keeping the groups apart matters to phoneMenuMove: an item crossing from the end of one
    // group to the start of the other compares as a visible change, though the joined sequence
    // would be the same.
    return {withoutSettings(l.order), withoutSettings(l.bottom)};
}

// The key becomes the object name, and the accessible description marks the text as a heading,
// since a plain text block carries no such role.
TextBlock* groupTitle(const QString& key, const QString& text, QWidget* parent) {
    auto* t = new TextBlock(text, themeOf(parent).font(KitText::captionStrong), &AppPalette::textTertiary, parent);
    t->setObjectName(key);
    t->setAccessibleDescription(QStringLiteral("heading"));
    return t;
}

// One entry: the glyph (with a dot when it has news) over its label.
class PhoneMenuTile : public HoverButton {
public:
    // The id is stored only in the object name, as "menu-" plus the id, and rebuildBody reads it
    // back from there to connect the click. The count decides whether there is a dot and is spoken
    // in the accessible name; the number itself is not drawn.
    PhoneMenuTile(const QString& id, const IconGlyph& icon, const QString& label, std::int64_t count, double width,
                  QWidget* parent)
        : HoverButton(parent), icon_(icon), label_(label), count_(count) {
        setObjectName(QStringLiteral("menu-") + id);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // The width is rounded down so that a full row never outgrows the panel. The height adds
        // up to 72: padding 12, glyph 24, gap 6, label 18, padding 12. The size has to be set
        // before the dot is placed below, because glyphBox() works from width().
        setFixedSize(int(std::floor(width)), 12 + 24 + 6 + 18 + 12);
        setAccessibleName(count > 0 ? label + QStringLiteral(", 안 읽음 ") + QString::number(count) + QStringLiteral("개")
                                    : label);
        if (count > 0) {
            // This child paints nothing; paintEvent draws the visible dot. It gives the dot an
            // object name of its own and lets mouse events through, so a press there still reaches
            // the tile.
            auto* dot = new QWidget(this);
            dot->setObjectName(QStringLiteral("menu-new-") + id);
            dot->setAttribute(Qt::WA_TransparentForMouseEvents);
            dot->setGeometry(glyphBox().right() - 7 + 3, glyphBox().top() - 2, 7, 7);
        }
        bindTheme(this, [this] { update(); });
    }

protected:
    // Centres the 24 pixel glyph across the tile, 12 below the top. A tile 74 wide puts it at x =
    // (74 - 24) / 2 = 25.
    QRect glyphBox() const { return {(width() - 24) / 2, 12, 24, 24}; }
    void paintEvent(QPaintEvent*) override {
        const AppPalette& pal = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown() || isHovered() || hasFocus()) {
            p.setPen(Qt::NoPen);
            p.setBrush(isDown() ? pal.selectedFill : pal.hoverFill);
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 12, 12);
        }
        paintIconGlyph(p, QRectF(glyphBox()), icon_, pal.textPrimary, devicePixelRatioF());
        if (count_ > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(pal.badge);
            // QRect::right() is one less than the real edge, hence the + 1. With the glyph at x 25
            // to 49, right() is 48 and the dot starts at 45 and ends at 52, standing 3 pixels out
            // over the glyph's corner.
            p.drawEllipse(QRectF(glyphBox().right() - 7 + 3 + 1, glyphBox().top() - 2, 7, 7));
        }
        const QFont f = themeOf(this).font(KitText::note);
        p.setFont(f);
        p.setPen(pal.textSecondary);
        // The label line begins under the glyph at y = 42 and keeps 4 pixels free on each side; a
        // longer label is cut with an ellipsis instead of wrapping, as the tile height is fixed.
        const QRect text(4, 12 + 24 + 6, width() - 8, 18);
        p.drawText(text, Qt::AlignCenter, QFontMetrics(f).elidedText(label_, Qt::ElideRight, text.width()));
    }

private:
    IconGlyph icon_;
    QString label_;
    std::int64_t count_;
};

// The header's order toggle: the link colour on the selected tint while editing.
class OrderToggle : public HoverButton {
public:
    explicit OrderToggle(QWidget* parent) : HoverButton(parent) {
        setObjectName(QStringLiteral("phone-menu-order-toggle"));
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(40, 40);
        bindTheme(this, [this] { update(); });
    }
    // Called from rebuildBody with the flag's current value, so the checked look follows the
    // provider and not the click. Tooltip and accessible name change along with it because they
    // describe what the next press does.
    void setEditing(bool editing) {
        setChecked(editing);
        const QString tip = editing ? QStringLiteral("메뉴 순서 조정 끝내기") : QStringLiteral("메뉴 순서");
        setToolTip(tip);
        setAccessibleName(tip);
        update();
    }

protected:
    void nextCheckState() override {}  // the holder decides
    void paintEvent(QPaintEvent*) override {
        const AppPalette& pal = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        if (isChecked()) p.setBrush(pal.accentSoft);
        else if (isHovered() || isDown()) p.setBrush(pal.hoverFill);
        else p.setBrush(Qt::NoBrush);
        // With neither state set the brush is empty and the pen is off, so this draws nothing and
        // the header shows through.
        p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        paintIconGlyph(p, QRectF(10, 10, 20, 20), lineIcon(glyph::arrowUpDown), isChecked() ? pal.accent : pal.textPrimary,
                       devicePixelRatioF());
    }
};

// The sign-out row at the panel's foot.
class LogoutRow : public HoverButton {
public:
    // Height is fixed and width expands, so the row fills the panel's foot; only its click,
    // connected in PhoneMenu, gives it an effect.
    explicit LogoutRow(QWidget* parent) : HoverButton(parent) {
        setObjectName(QStringLiteral("menu-logout"));
        setAccessibleName(QStringLiteral("로그아웃"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(52);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        bindTheme(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppPalette& pal = AppPalette::of(this);
        QPainter p(this);
        if (isDown() || isHovered() || hasFocus()) p.fillRect(rect(), isDown() ? pal.selectedFill : pal.hoverFill);
        paintIconGlyph(p, QRectF(16, (height() - 24) / 2.0, 24, 24), lineIcon(glyph::logOut), pal.textSecondary,
                       devicePixelRatioF());
        p.setFont(themeOf(this).font(TextRole::bodyLarge));
        p.setPen(pal.textPrimary);
        // The text starts at x = 50, after the 16 margin, the 24 glyph and a gap of 10; taking 60
        // off the width leaves 10 free on the right.
        p.drawText(QRect(16 + 24 + 10, 0, width() - 60, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("로그아웃"));
    }
};

}  // namespace

// The ids a menu can close with. They have to agree with the branches in runPhoneMenuChoice, and
// the rail items among them with railMenuItemName, which supplies the tile ids. The profile and
// logout ids belong to rows outside the tile groups. The list is built on first use and shared
// afterwards.
const std::vector<QString>& phoneMenuEntryIds() {
    static const std::vector<QString> ids{
        QStringLiteral("home"),   QStringLiteral("talk"),      QStringLiteral("org"),      QStringLiteral("notices"),
        QStringLiteral("approvals"), QStringLiteral("mail"),   QStringLiteral("calendar"), QStringLiteral("mine"),
        QStringLiteral("search"), QStringLiteral("new-chat"),  QStringLiteral("settings"), QStringLiteral("shortcuts"),
        QStringLiteral("about"),  QStringLiteral("profile"),   QStringLiteral("logout")};
    return ids;
}

// Takes half the window, held between 240 and 360, and less the body's 8 pixel margins on both
// sides shares it among the columns. A window 390 wide gives 195, raised to 240, so 3 columns of
// (240 - 16) / 3 = 74.67. Four columns need a panel of 320, that is a window of 640.
PhoneMenuMetrics phoneMenuMetrics(double windowWidth) {
    PhoneMenuMetrics m;
    m.width = std::clamp(0.5 * windowWidth, 240.0, 360.0);
    m.columns = m.width >= 320 ? 4 : 3;
    m.tileWidth = (m.width - 16) / m.columns;
    return m;
}

// Talk adds direct and group counts, so 2 and 3 give 5. Items without a count of their own return
// 0, which the tile takes as no dot.
std::int64_t phoneMenuBadge(RailMenuItem item, const RailCounts& counts) {
    switch (item) {
    case RailMenuItem::talk: return counts.direct + counts.group;
    case RailMenuItem::approvals: return counts.approvals;
    case RailMenuItem::notices: return counts.notices;
    case RailMenuItem::mail: return counts.mail;
    default: return 0;
    }
}

// Moves an item by one visible place. A single step in the full arrangement may only pass the
// settings item, which this menu leaves out, and the press would seem to do nothing; so up to
// three steps are tried until the visible groups differ. If the item cannot move, or nothing
// visible changes, the arrangement comes back untouched, never a half-moved one. The editor
// depends on that to disable its arrows.
RailMenuLayout phoneMenuMove(const RailMenuLayout& arrangement, RailMenuItem item, bool up) {
    const auto before = visibleGroups(arrangement);
    RailMenuLayout x = arrangement;
    for (int i = 0; i < 3; ++i) {
        RailMenuLayout y = up ? moveRailItemUp(x, item) : moveRailItemDown(x, item);
        if (y == x) break;
        if (visibleGroups(y) != before) return y;
        x = std::move(y);
    }
    return arrangement;
}

// Saves the order of both groups and nothing else from next. The groups are copied first so that
// the callback owns its data, and the rest is read from the stored preference inside the update,
// so a change saved elsewhere since the editor was built is kept.
void writePhoneMenuOrder(Container& container, const RailMenuLayout& next) {
    const std::vector<RailMenuItem> top = next.order;
    const std::vector<RailMenuItem> bottom = next.bottom;
    container.read(userPrefsProvider.notifier()).update(PreferenceSection::rail, [top, bottom](const std::optional<Json>& m) {
        // The stored hidden set, not the editor's copy of it.
        RailMenuLayout stored = RailMenuLayout::fromJson(m ? &*m : nullptr);
        RailMenuLayout out = stored.copyWith(top, bottom, std::nullopt);
        // An order saved from the phone menu always stores the left side, whatever side was stored
        // before.
        out.side = RailSide::left;
        return out.toJson();
    });
}

// Shared by the header toggle, which flips it, and rebuildBody, which reads it. It starts as false
// and is dropped once nothing uses it, so a menu opened later begins with the tiles and not in the
// middle of editing.
const NotifierProvider<FlagNotifier> phoneMenuOrderEditingProvider = [] {
    NotifierProvider<FlagNotifier> p{"phoneMenuOrderEditingProvider", [](Ref&) { return std::make_shared<FlagNotifier>(false); }};
    p.setDisposedWhenUnused(true);
    return p;
}();

// ---- order editor ---------------------------------------------------------------------------

PhoneMenuOrderEditor::PhoneMenuOrderEditor(Container& container, const RailMenuLayout& arrangement, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("phone-menu-order"));
    const AppTheme& theme = themeOf(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(8, 8, 8, 8);
    col->setSpacing(0);
    // The click handlers outlive this constructor and keep this pointer, so the container must
    // outlive the editor.
    Container* c = &container;
    auto addRow = [&](RailMenuItem item) {
        auto* row = new QWidget(this);
        const QString name = railMenuItemName(item);
        row->setObjectName(QStringLiteral("phone-menu-row-") + name);
        row->setFixedHeight(48);
        // Talk keeps its place at the top: its row shows a fixed mark instead of arrows, and the
        // right margin makes up for the missing buttons.
        const bool pinned = item == RailMenuItem::talk;
        row->setAccessibleName(railMenuItemLabel(item) + (pinned ? QStringLiteral(", 맨 위 고정") : QString()));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(12, 0, pinned ? 12 : 0, 0);
        h->setSpacing(0);
        auto* icon = new AnimatedLineIcon(itemGlyph(item), row);
        icon->setIconSize(24);
        icon->setColorRole(&AppPalette::textPrimary);
        h->addWidget(icon);
        h->addSpacing(10);
        h->addWidget(new TextBlock(railMenuItemLabel(item), theme.font(TextRole::bodyLarge), &AppPalette::textPrimary, row), 1);
        if (pinned) {
            h->addWidget(new TextBlock(QStringLiteral("고정"), theme.font(TextRole::bodySmall), &AppPalette::textSecondary, row));
        } else {
            for (bool up : {true, false}) {
                auto* b = new AppIconButton(up ? glyph::arrowUp : glyph::arrowDown, up ? QStringLiteral("위로") : QStringLiteral("아래로"),
                                            40, 20, &AppPalette::textPrimary, row);
                b->setObjectName(QStringLiteral("phone-menu-") + (up ? QStringLiteral("up-") : QStringLiteral("down-")) + name);
                // The arrangement after the press is worked out now, for each arrow. That holds
                // only as long as the editor shows the current layout, which rebuildBody ensures
                // by making a new editor when the stored layout changes.
                const RailMenuLayout next = phoneMenuMove(arrangement, item, up);
                // An unchanged result means there is no visible place to go, for example for the
                // last item of the last group with its down arrow.
                b->setEnabled(!(next == arrangement));
                connect(b, &QAbstractButton::clicked, b, [c, next] { writePhoneMenuOrder(*c, next); });
                h->addWidget(b);
            }
        }
        col->addWidget(row);
    };
    const auto [top, bottom] = visibleGroups(arrangement);
    col->addWidget(groupTitle(QStringLiteral("phone-menu-order-main"), QStringLiteral("메뉴"), this));
    for (RailMenuItem i : top) addRow(i);
    col->addSpacing(8);
    col->addWidget(groupTitle(QStringLiteral("phone-menu-order-shortcuts"), QStringLiteral("바로가기"), this));
    for (RailMenuItem i : bottom) addRow(i);
    col->addSpacing(8);
    auto* reset = new AppButton(ButtonKind::text, QStringLiteral("기본 순서로 되돌리기"), this);
    reset->setObjectName(QStringLiteral("phone-menu-order-reset"));
    // Also worked out in advance; writePhoneMenuOrder takes just the two groups from it, so
    // resetting the order leaves the stored hidden set alone.
    const RailMenuLayout defaults = withDefaultRailOrder(arrangement);
    connect(reset, &QAbstractButton::clicked, reset, [c, defaults] { writePhoneMenuOrder(*c, defaults); });
    col->addWidget(reset, 0, Qt::AlignLeft);
    col->addStretch();
}

// ---- panel ----------------------------------------------------------------------------------

PhoneMenu::PhoneMenu(Container& container, PopoverRoute& route, QWidget* parent)
    : QWidget(parent), container_(container), route_(&route) {
    setObjectName(QStringLiteral("phone-menu"));
    // The panel belongs to no layout of the menu, because place() moves it sideways on each step
    // of the animation.
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("phone-menu-panel"));
    panel_->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(panel_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    header_ = new QWidget(panel_);
    auto* head = new QHBoxLayout(header_);
    head->setContentsMargins(16, 10, 8, 6);
    head->setSpacing(0);
    head->addWidget(new LogoTile(QStringLiteral("phone-menu-logo"), 28, 8, 14, header_));
    head->addSpacing(8);
    head->addWidget(new TextBlock(QStringLiteral("KESTO"), themeOf(this).font(KitText::panelTitle), &AppPalette::textPrimary, header_), 1);
    auto* toggle = new OrderToggle(header_);
    // toggle_ and scroll_ both have to be set before the binding at the end of the constructor,
    // since rebuildBody uses them.
    toggle_ = toggle;
    connect(toggle, &QAbstractButton::clicked, this, [this] {
        FlagNotifier& editing = container_.read(phoneMenuOrderEditingProvider.notifier());
        // Only the flag changes here; the binding on its provider then swaps the body and updates
        // the toggle's look.
        editing.set(!editing.state());
    });
    head->addWidget(toggle);
    auto* close = new AppIconButton(glyph::close, QStringLiteral("닫기"), 40, 22, &AppPalette::textPrimary, header_);
    close->setObjectName(QStringLiteral("phone-menu-close"));
    connect(close, &QAbstractButton::clicked, this, [this] {
        // Closing without a value means dismissed: showPhoneMenu then ends without running a
        // choice.
        if (route_) route_->close(std::nullopt);
    });
    head->addWidget(close);
    col->addWidget(header_);
    col->addWidget(new PhoneMenuProfile(container, [this] { choose(QStringLiteral("profile")); }, panel_));
    col->addWidget(new Divider(Qt::Horizontal, panel_));
    scroll_ = makeClearScrollArea(nullptr, panel_);
    scroll_->setObjectName(QStringLiteral("phone-menu-scroll"));
    // The scroll area alone takes the spare height, so header, profile row and sign-out row stay
    // in view however long the groups are.
    col->addWidget(scroll_, 1);
    col->addWidget(new Divider(Qt::Horizontal, panel_));
    auto* logout = new LogoutRow(panel_);
    connect(logout, &QAbstractButton::clicked, this, [this] { choose(QStringLiteral("logout")); });
    col->addWidget(logout);

    connect(route.animation(), &MotionController::valueChanged, this, [this] { place(); });
    // These four sources are what rebuildBody reads. A new value read there needs its provider
    // added here, or the body goes stale.
    bindViewAll(this, [this] { rebuildBody(); }, on(container, railCountsProvider), on(container, storedRailMenuLayoutProvider),
                on(container, phoneMenuOrderEditingProvider), on(container, platformKindProvider));
    bindTheme(this, [this] { update(); });
}

// Closes the route with the id as its result. The action runs later, in the coroutine waiting in
// showPhoneMenu, with the opening widget as context and not this menu.
void PhoneMenu::choose(const QString& id) {
    if (route_) popWithResult(this, id);
}

void PhoneMenu::rebuildBody() {
    const bool editing = container_.read(phoneMenuOrderEditingProvider);
    static_cast<OrderToggle*>(toggle_)->setEditing(editing);
    const RailMenuLayout arrangement = container_.read(storedRailMenuLayoutProvider);
    const PhoneMenuMetrics m = phoneMenuMetrics(width());
    // Remembered so that resizeEvent can tell whether a new width really alters the tiles.
    built_ = m;
    QWidget* body = nullptr;
    if (editing) {
        // Made without a parent; the scroll area takes ownership in setWidget below.
        body = new PhoneMenuOrderEditor(container_, arrangement);
    } else {
        const RailCounts counts = container_.read(railCountsProvider);
        const PlatformKind platform = container_.read(platformKindProvider);
        body = new QWidget;
        body->setObjectName(QStringLiteral("phone-menu-groups"));
        auto* col = new QVBoxLayout(body);
        col->setContentsMargins(8, 12, 8, 12);
        col->setSpacing(0);
        struct Tile {
            QString id;
            IconGlyph icon;
            QString label;
            std::int64_t count = 0;
        };
        // Adds a heading and a grid filled row by row: with 3 columns, the tile at index 4 lands
        // in row 1, column 1.
        auto group = [&](const QString& groupId, const QString& title, const std::vector<Tile>& tiles) {
            auto* t = groupTitle(QStringLiteral("menu-group-") + groupId, title, body);
            t->setContentsMargins(8, 0, 0, 0);
            col->addWidget(t);
            auto* grid = new QGridLayout;
            grid->setContentsMargins(0, 4, 0, 12);
            grid->setSpacing(0);
            for (size_t i = 0; i < tiles.size(); ++i)
                grid->addWidget(new PhoneMenuTile(tiles[i].id, tiles[i].icon, tiles[i].label, tiles[i].count, m.tileWidth, body),
                                int(i) / m.columns, int(i) % m.columns, Qt::AlignLeft);
            // Fixed column widths keep the tiles of a short group in line with those of a full
            // one, and the extra column after the last takes up the leftover width so that tiles
            // stay at the left.
            for (int c = 0; c < m.columns; ++c) grid->setColumnMinimumWidth(c, int(m.tileWidth));
            grid->setColumnStretch(m.columns, 1);
            col->addLayout(grid);
        };
        auto itemTiles = [&](const std::vector<RailMenuItem>& items) {
            std::vector<Tile> out;
            for (RailMenuItem i : withoutSettings(items))
                out.push_back({railMenuItemName(i), itemGlyph(i), railMenuItemLabel(i), phoneMenuBadge(i, counts)});
            return out;
        };
        // Home is no rail item, so it is put in by hand, ahead of whatever order is stored.
        std::vector<Tile> main{{QStringLiteral("home"), lineIcon(glyph::house), QStringLiteral("홈"), 0}};
        for (Tile& t : itemTiles(arrangement.order)) main.push_back(std::move(t));
        group(QStringLiteral("main"), QStringLiteral("메뉴"), main);
        std::vector<Tile> shortcuts = itemTiles(arrangement.bottom);
        shortcuts.push_back({QStringLiteral("search"), lineIcon(glyph::search), QStringLiteral("통합 검색"), 0});
        shortcuts.push_back({QStringLiteral("new-chat"), lineIcon(glyph::messageSquarePlus), QStringLiteral("새 대화"), 0});
        group(QStringLiteral("shortcuts"), QStringLiteral("바로가기"), shortcuts);
        std::vector<Tile> more{{QStringLiteral("settings"), lineIcon(glyph::settings), QStringLiteral("설정"), 0}};
        // The keyboard shortcuts page is offered on Windows and the web only.
        if (platform == PlatformKind::windows || platform == PlatformKind::web)
            more.push_back({QStringLiteral("shortcuts"), lineIcon(glyph::keyboard), QStringLiteral("단축키"), 0});
        more.push_back({QStringLiteral("about"), lineIcon(glyph::info), QStringLiteral("앱 정보"), 0});
        group(QStringLiteral("more"), QStringLiteral("더보기"), more);
        col->addStretch();
        for (auto* tile : body->findChildren<PhoneMenuTile*>()) {
            // Drops the five characters of "menu-" to get the id back, so "menu-talk" gives
            // "talk". Changing the prefix in PhoneMenuTile means changing this number.
            const QString id = tile->objectName().mid(5);
            connect(tile, &QAbstractButton::clicked, this, [this, id] { choose(id); });
        }
    }
    // Read before the old body is taken out, because swapping the widget resets the range; put
    // back at the end so that a new count or a moved row does not throw the user to the top.
    const int scrollTop = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;
    // The old body is deleted later, not at once: the rebuild can start from a click on one of its
    // own arrows, whose handler is still running. On the first build there is nothing to take.
    if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
    body_ = body;
    scroll_->setWidget(body);
    body->setAutoFillBackground(false);  // the panel's surface shows through
    scroll_->verticalScrollBar()->setValue(scrollTop);
}

// Turns the animation value into the panel's x: at 0 it lies a full width off the left edge, at 1
// it stands at 0. A 240 wide panel eased to 0.5 is at -120. Without a route it counts as fully
// open.
void PhoneMenu::place() {
    const PhoneMenuMetrics m = phoneMenuMetrics(width());
    const int w = int(std::round(m.width));
    const double t = route_ ? route_->animation()->value() : 1.0;
    static const QEasingCurve in = easeOutCubic();
    // An accelerating curve. On closing the value falls from 1 to 0, so it is fed 1 - t and the
    // result is turned round: the panel leaves slowly at first and then gathers speed.
    static const QEasingCurve out = cubicCurve(0.55, 0.055, 0.675, 0.19);
    // Closing runs the animation backwards: the way out takes its own curve.
    const double eased = route_ && route_->isClosing() ? 1.0 - out.valueForProgress(1.0 - t) : in.valueForProgress(t);
    panel_->setGeometry(int(std::round(-w * (1.0 - eased))), 0, w, height());
}

void PhoneMenu::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
    // Many resizes leave the metrics as they were: from 390 to 470 the panel stays at 240 and the
    // body is kept, while 500 gives 250 and a rebuild.
    if (built_ != phoneMenuMetrics(width())) rebuildBody();
    // The menu does not survive a widening into the desktop layout.
    if (!isPhoneWidth(width()) && !closeScheduled_) {
        // Set once, so a drag that sends many resize events queues a single close. The close waits
        // for the event loop to avoid tearing the route down inside its own resize, and by then
        // the menu may be gone or already closing, hence the checks.
        closeScheduled_ = true;
        QPointer<PhoneMenu> self = this;
        QTimer::singleShot(0, this, [self] {
            if (self && self->route_ && !self->route_->isClosing()) self->route_->close(std::nullopt);
        });
    }
}

void PhoneMenu::paintEvent(QPaintEvent*) {
    // The panel's surface with an elevation shadow along its right edge.
    const AppPalette& pal = AppPalette::of(this);
    QPainter p(this);
    // The surface is painted here and not by the panel, which has no fill of its own, so both it
    // and the shadow follow the panel's position during the slide.
    const QRect r = panel_->geometry();
    QLinearGradient shadow(r.right(), 0, r.right() + 12, 0);
    QColor dark = Qt::black;
    dark.setAlphaF(0.18);
    shadow.setColorAt(0, dark);
    shadow.setColorAt(1, Qt::transparent);
    // Starts one pixel past right(), the first column outside the panel, and fades out over 12
    // pixels.
    p.fillRect(QRect(r.right() + 1, 0, 12, height()), shadow);
    p.fillRect(r, pal.surface);
}

// ---- opening and acting ---------------------------------------------------------------------

QCoro::Task<void> showPhoneMenu(QWidget* context, Container& container) {
    // The menu can stay open for a long time, so the opening widget is held by a guarded pointer
    // and checked again after the wait. The container is a plain reference and must outlive the
    // whole coroutine.
    QPointer<QWidget> ctx = context;
    PopoverRoute::Options options;
    options.key = QStringLiteral("phone-menu");
    options.barrierLabel = QStringLiteral("메뉴 닫기");
    options.barrierColor = &AppPalette::scrim;
    options.openTime = kSlide;
    options.closeTime = kSlide;
    Container* c = &container;
    std::function<QWidget*(PopoverRoute&)> page = [c](PopoverRoute& route) -> QWidget* { return new PhoneMenu(*c, route); };
    const std::optional<QString> id = co_await showPopoverRoute(context, options, page);
    if (!id || !ctx) co_return;  // dismissed, or the opening place went meanwhile
    co_await runPhoneMenuChoice(ctx, container, *id);
}

// The id is taken by value because the coroutine keeps it across its waits. An id that matches no
// path and no branch does nothing.
QCoro::Task<void> runPhoneMenuChoice(QWidget* context, Container& container, QString id) {
    static const std::map<QString, QString> paths{
        {QStringLiteral("home"), QStringLiteral("/home")},         {QStringLiteral("talk"), QStringLiteral("/talk")},
        {QStringLiteral("org"), QStringLiteral("/org")},           {QStringLiteral("mail"), QStringLiteral("/mail")},
        {QStringLiteral("calendar"), QStringLiteral("/calendar")}, {QStringLiteral("notices"), QStringLiteral("/notices")},
        {QStringLiteral("approvals"), QStringLiteral("/approvals")}, {QStringLiteral("settings"), QStringLiteral("/settings")},
        {QStringLiteral("profile"), QStringLiteral("/settings/profile")},
        {QStringLiteral("shortcuts"), QStringLiteral("/more/shortcuts")}, {QStringLiteral("about"), QStringLiteral("/more/about")}};
    // Entries that are plain locations need only a line in the table; the branches below are for
    // those that open something else or wait for work to finish.
    if (const auto it = paths.find(id); it != paths.end()) {
        routerOf(context).go(it->second);
    } else if (id == QLatin1String("search")) {
        co_await openGlobalSearchPage(context, container);
    } else if (id == QLatin1String("new-chat")) {
        openNewChatWindow(context, container);
    } else if (id == QLatin1String("mine")) {
        openIntranetSite(context, container);
    } else if (id == QLatin1String("logout")) {
        // Waiting here means the task from showPhoneMenu is done only after the sign-out has
        // finished.
        QCoro::Task<bool> logout = container.read(sessionProvider.notifier()).logout();
        co_await std::move(logout);
    }
}

}  // namespace kesto

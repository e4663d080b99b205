/*
 * Flattens an organisation tree or a list of people into rows, paints those rows, and overlays a
 * real star toggle on the hovered one. The views turn their inputs (the tree, collapsed units,
 * favourites, presence, selection) into rows and hand them to the model; the delegate reads the
 * rows back by index when painting. Taps go through activated() to fold a department or open a
 * person. Rows are matched by key rather than by position, so hover and folding survive rows
 * moving. The tree rebuilds itself when favourites, the current user or presence change, and the
 * results when presence does.
 */
#include "people/screens/org_tree_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>

#include "chat/presence.h"
#include "core/api_error.h"
#include "core/bind.h"
#include "core/helpers.h"
#include "core/snack.h"
#include "people/favorites.h"
#include "people/person_favorite_star.h"
#include "people/profile_rules.h"
#include "session/session_notifier.h"
#include "ui/avatar.h"
#include "ui/icons/favorite_star_toggle.h"
#include "ui/icons/filled_star.h"
#include "ui/paint_utils.h"
#include "ui/palette.h"
#include "ui/theme.h"
#include "ui/row_list.h"

namespace kesto {

namespace {
constexpr int kIndent = 20;
constexpr int kPadding = 12;
// The delegate's painted star and the overlaid toggle in placeStar() both derive their place from
// kPadding and kStar. Change them together, or the star jumps when a row is hovered.
constexpr int kStar = 32;

// The key comes from the text, so two labels in one list need different texts to keep their keys
// unique.
OrgRow labelRow(const QString& text) {
    OrgRow r;
    r.kind = OrgRow::Kind::label;
    r.key = QStringLiteral("label-") + text;
    r.title = text;
    return r;
}

// Appends the unit's row and, when it is expanded, its members and then its sub-units by
// recursion, each one level deeper. This depth-first order is what lets refoldUnit() find a unit's
// block by depth alone.
void addUnit(const OrgUnit& unit, int depth, const std::set<QString>& collapsed, const OrgRowsContext& c,
             const QSet<QString>& favourites, std::vector<OrgRow>& out) {
    OrgRow dept;
    dept.kind = OrgRow::Kind::department;
    dept.key = dept.objectKey = QStringLiteral("tree-dept-") + unit.id;
    dept.depth = depth;
    dept.title = unit.name;
    dept.unitId = unit.id;
    dept.count = countUnitMembers(unit);
    // The set holds collapsed units, so a unit it doesn't mention, such as one new in the tree,
    // starts expanded.
    dept.expanded = !collapsed.count(unit.id);
    // On a narrow layout starShown keeps its default of false, which also stops hoverRow() from
    // asking for a toggle.
    if (c.wide) {
        const DepartmentStar star = departmentStar(unit, c.myId, c.cooperators);
        dept.starShown = star.shown;
        dept.starred = star.starred;
    }
    out.push_back(dept);
    if (!dept.expanded || (unit.members.empty() && unit.children.empty())) return;
    for (const Person& p : unit.members) {
        OrgRow r;
        r.kind = OrgRow::Kind::person;
        // Someone with id p1 in units u1 and u2 gets the keys "emp-p1@u1" and "emp-p1@u2" but the
        // one objectKey "emp-p1". Lookups by objectKey therefore return the first listing.
        r.key = QStringLiteral("emp-") + p.id + QLatin1Char('@') + unit.id;  // a person may be listed twice
        r.objectKey = QStringLiteral("emp-") + p.id;
        r.depth = depth + 1;
        r.title = appendTitleToName(p.name, p.position, p.title);
        r.unitId = unit.id;
        r.person = p;
        r.presence = p.presence;  // the tree's own, not the live one
        r.selected = c.selectedPersonId && *c.selectedPersonId == p.id;
        // My own row gets no star.
        r.starShown = c.wide && p.id != c.myId;
        r.starred = favourites.contains(p.id);
        out.push_back(r);
    }
    for (const OrgUnit& child : unit.children) addUnit(child, depth + 1, collapsed, c, favourites, out);
}

// A starred row's star while its real toggle is not laid over it: the filled star of the toggle.
void paintStarred(QPainter& p, const QRectF& box, const AppPalette& pal) {
    const double size = 18;
    p.save();
    p.translate(box.center() - QPointF(size / 2, size / 2));
    FilledStarPainter(pal.accent).paint(p, QSizeF(size, size));
    p.restore();
}

// Draws the avatar and one or two lines of text, centred vertically as a block. The text is elided
// at `right`, which the caller has already moved left of the star slot, if there is one.
void paintPersonLine(QPainter& p, const QRectF& r, const OrgRow& row, int avatar, const QImage& photo, const AppPalette& pal,
                     const AppTheme& theme, double right) {
    const QRectF face(r.left(), r.top() + (r.height() - avatar) / 2, avatar, avatar);
    const QString initials = avatarInitials(row.person.name);
    paintAvatarFace(p, face, initials, photo, pal, theme);
    // An offline person gets no dot here, unlike in PresenceAvatar, which keeps its dot widget for
    // that state too.
    if (row.presence != QLatin1String("offline")) {
        const double d = avatarMetrics(avatar, initials).dotDiameter;
        // The dot's box reaches one pixel past the face on the right and at the bottom.
        paintPresenceDot(p, QRectF(face.right() - d + 1, face.bottom() - d + 1, d, d), row.presence, pal);
    }
    const double x = face.right() + 12;
    // With deep indentation in a narrow list the text may have no room left; the width then stops
    // at zero instead of going negative.
    const double w = std::max(0.0, right - x);
    const QFont nameFont = (row.kind == OrgRow::Kind::person ? theme.font(TextRole::bodyLarge) : theme.font(avatar >= 48 ? KitText::cardTitle : KitText::nameLabel));
    const QFont detailFont = theme.font(KitText::note);
    const bool twoLines = !row.detail.isEmpty();
    const double lineH = QFontMetricsF(nameFont).height();
    const double detailH = QFontMetricsF(detailFont).height();
    // With line heights of 22 and 18 in a 68-pixel row, the block is 22 + 2 + 18 = 42 high and
    // starts 13 pixels below the row's top.
    const double top = r.top() + (r.height() - (twoLines ? lineH + 2 + detailH : lineH)) / 2;
    p.setFont(nameFont);
    p.setPen(pal.textPrimary);
    p.drawText(QRectF(x, top, w, lineH), Qt::AlignLeft | Qt::AlignVCenter, elidedTextLine(row.title, nameFont, w));
    if (twoLines) {
        p.setFont(detailFont);
        p.setPen(pal.textSecondary);
        p.drawText(QRectF(x, top + lineH + 2, w, detailH), Qt::AlignLeft | Qt::AlignVCenter, elidedTextLine(row.detail, detailFont, w));
    }
}
}  // namespace

namespace {
// Collected once per build, so that each person row needs a set lookup and not a walk through the
// favourites.
QSet<QString> favouriteIds(const OrgRowsContext& context) {
    QSet<QString> ids;
    for (const Person& p : context.favourites) ids.insert(p.id);
    return ids;
}
}  // namespace

std::vector<OrgRow> orgTreeRows(const OrgTree& roots, const std::set<QString>& collapsed, const OrgRowsContext& context) {
    const QSet<QString> favourites = favouriteIds(context);
    std::vector<OrgRow> out;
    for (const OrgUnit& unit : roots) addUnit(unit, 0, collapsed, context, favourites, out);
    return out;
}

// Takes the depth from the caller so that the new rows fit at the place of the old ones when a
// single unit is refolded.
std::vector<OrgRow> orgUnitRows(const OrgUnit& unit, int depth, const std::set<QString>& collapsed, const OrgRowsContext& context) {
    std::vector<OrgRow> out;
    addUnit(unit, depth, collapsed, context, favouriteIds(context), out);
    return out;
}

// Compares ids in the order flattenOrgUnits() gives and returns a copy of the first match.
Person directoryOwnEntry(const OrgTree& roots, const UserProfile& profile) {
    for (const OrgUnit* unit : flattenOrgUnits(roots))
        for (const Person& p : unit->members)
            if (p.id == profile.id) return p;
    // The copy keeps just the Person part of the profile.
    return static_cast<const Person&>(profile);
}

// ---- model and delegate -----------------------------------------------------------------------

QVariant OrgRowModel::data(const QModelIndex& index, int role) const {
    const OrgRow* r = row(index.row());
    if (!r) return {};
    switch (role) {
    case Qt::DisplayRole:
    // The accessible text is the same as the display text: the title alone, or "title, detail"
    // when there is a detail.
    case Qt::AccessibleTextRole: return r->detail.isEmpty() ? r->title : r->title + QStringLiteral(", ") + r->detail;
    case photoRole: return photoOf(*r);
    default: return {};
    }
}

// The single source of row heights. A new kind needs a case here, and the avatar sizes in paint()
// must still fit: 48 in 68 for the profile, 40 in 52 for a person.
int OrgRowDelegate::heightOf(OrgRow::Kind kind) {
    switch (kind) {
    case OrgRow::Kind::label: return 30;
    case OrgRow::Kind::profile: return 68;
    case OrgRow::Kind::band: return 8;
    case OrgRow::Kind::summary: return 72;
    case OrgRow::Kind::department: return 44;
    case OrgRow::Kind::person: return 52;
    }
    return 44;
}

QSize OrgRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    // The cast is unchecked, here and in paint(), so the delegate must be used directly on an
    // OrgRowModel; a proxy model in between would break both.
    const auto* model = static_cast<const OrgRowModel*>(index.model());
    const OrgRow* r = model->row(index.row());
    return {200, r ? heightOf(r->kind) : 44};
}

void OrgRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = static_cast<const OrgRowModel*>(index.model());
    const OrgRow* row = model->row(index.row());
    if (!row) return;
    const QWidget* w = option.widget;
    const AppPalette& pal = AppPalette::of(w);
    const AppTheme& theme = themeOf(w);
    const auto* view = qobject_cast<const OrgRowListView*>(w);
    const bool hovered = (option.state & QStyle::State_MouseOver) != 0;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF r = option.rect;
    // Each level moves the content by kIndent: in a list starting at 0, a row of depth 2 begins at
    // 12 + 2 * 20 = 52.
    const double left = r.left() + kPadding + row->depth * kIndent;
    // The right limit for text; rows with a star pull it further left below.
    double right = r.right() - kPadding;
    switch (row->kind) {
    case OrgRow::Kind::label: {
        const QFont f = theme.font(TextRole::labelLarge);
        p->setFont(f);
        p->setPen(pal.textSecondary);
        p->drawText(r.adjusted(kPadding, 0, -kPadding, -4), Qt::AlignLeft | Qt::AlignBottom, row->title);
        break;
    }
    case OrgRow::Kind::band: p->fillRect(r, pal.background); break;
    case OrgRow::Kind::summary: {
        const QRectF badge(left, r.top() + (r.height() - 40) / 2, 40, 40);
        p->setPen(Qt::NoPen);
        p->setBrush(pal.accentSoft);
        p->drawEllipse(badge);
        paintGlyph(*p, badge, glyph::building, pal.accent, 20);
        const double x = badge.right() + 12;
        const QFont nameFont = theme.font(KitText::cardTitle);
        const QFont countFont = theme.font(KitText::secondary);
        const double h1 = QFontMetricsF(nameFont).height(), h2 = QFontMetricsF(countFont).height();
        const double top = r.top() + (r.height() - h1 - 2 - h2) / 2;
        p->setFont(nameFont);
        p->setPen(pal.textPrimary);
        p->drawText(QRectF(x, top, right - x, h1), Qt::AlignLeft | Qt::AlignVCenter, elidedTextLine(row->title, nameFont, right - x));
        drawTabularText(*p, QRectF(x, top + h1 + 2, right - x, h2), row->detail, countFont, pal.textSecondary);
        p->setPen(QPen(pal.divider, 1));
        // Half a pixel up puts the 1-pixel pen on the centre of the last pixel row, so
        // antialiasing doesn't smear it over two rows.
        p->drawLine(QPointF(r.left(), r.bottom() - 0.5), QPointF(r.right(), r.bottom() - 0.5));
        break;
    }
    case OrgRow::Kind::department: {
        if (hovered) p->fillRect(r, pal.hoverFill);
        const QRectF chevron(left, r.top() + (r.height() - 16) / 2, 16, 16);
        paintGlyph(*p, chevron, row->expanded ? glyph::chevronDown : glyph::chevronRight, pal.textSecondary, 16);
        const QRectF icon(chevron.right() + 6, r.top() + (r.height() - 18) / 2, 18, 18);
        paintGlyph(*p, icon, glyph::building, pal.textSecondary, 18);
        if (row->starShown) {
            // The slot is reserved whether or not the star is set, so the name keeps its width
            // when the row is hovered or starred.
            const QRectF star(right - kStar, r.top() + (r.height() - kStar) / 2, kStar, kStar);
            // The hovered row leaves its star to the toggle laid over it; painting both would draw
            // it twice.
            if (row->starred && !hovered) paintStarred(*p, star, pal);
            right = star.left() - 4;
        }
        const QFont nameFont = theme.font(TextRole::titleSmall);
        const QFont countFont = theme.font(KitText::secondary);
        const QString count = QString::number(row->count);
        const double countW = QFontMetricsF(countFont).horizontalAdvance(count) + 4;
        const double x = icon.right() + 8;
        // The count follows the name directly, and the name gives way first. At depth 0 in a
        // 300-pixel row with a star, x is 60 and right is 252. With a count 20 wide the name may
        // take 164, so a 100-pixel name puts the count at 169, and a longer one is elided with the
        // count ending at 252.
        const double nameW = std::max(0.0, std::min(QFontMetricsF(nameFont).horizontalAdvance(row->title) + 1, right - x - countW - 8));
        p->setFont(nameFont);
        p->setPen(pal.textPrimary);
        p->drawText(QRectF(x, r.top(), nameW, r.height()), Qt::AlignLeft | Qt::AlignVCenter, elidedTextLine(row->title, nameFont, nameW));
        drawTabularText(*p, QRectF(x + nameW + 8, r.top(), countW, r.height()), count, countFont, pal.textTertiary);
        break;
    }
    case OrgRow::Kind::person:
    case OrgRow::Kind::profile: {
        // Selection wins over hover, so a selected row looks the same under the pointer.
        if (row->selected) p->fillRect(r, pal.selectedFill);
        else if (hovered) p->fillRect(r, pal.hoverFill);
        if (row->kind == OrgRow::Kind::person && row->depth > 0) {
            // the guide line of the department block
            p->setPen(QPen(pal.divider, 1));
            // The line runs under the centre of the parent's chevron: for a member at depth 1 that
            // is 12 + 0 + 8 = 20, in the middle of 12 to 28. Each row draws its own piece, one
            // pixel too long, so that the pieces join up.
            const double gx = r.left() + kPadding + (row->depth - 1) * kIndent + 8;
            p->drawLine(QPointF(gx, r.top()), QPointF(gx, r.bottom() + 1));
        }
        if (row->starShown && row->kind == OrgRow::Kind::person) {
            const QRectF star(right - kStar, r.top() + (r.height() - kStar) / 2, kStar, kStar);
            if (row->starred && !hovered) paintStarred(*p, star, pal);
            right = star.left() - 4;
        }
        const int avatar = row->kind == OrgRow::Kind::profile ? 48 : 40;
        // Members stand 4 pixels further in, clear of the guide line.
        const double x = row->kind == OrgRow::Kind::person && row->depth > 0 ? left + 4 : left;
        paintPersonLine(*p, QRectF(x, r.top(), right - x, r.height()), *row, avatar,
                        index.data(OrgRowModel::photoRole).value<QImage>(), pal, theme, right);
        break;
    }
    }
    Q_UNUSED(view);
    p->restore();
}

// ---- the list -----------------------------------------------------------------------------------

OrgRowListView::OrgRowListView(Container& container, QString key, QWidget* parent) : QListView(parent), container_(container) {
    // An empty key leaves the object name unset.
    if (!key.isEmpty()) setObjectName(key);
    model_ = new OrgRowModel(this);
    model_->setContainer(&container);
    setModel(model_);
    setItemDelegate(new OrgRowDelegate(this));
    setUpRowList(this);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& i) {
        if (const OrgRow* r = model_->row(i.row())) activated(*r);
    });
    // A row that changed under the hovered star gets a new one.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { hoverRow(-1); });
    // When rows are moved, inserted or removed, the hovered row is looked up again by key and
    // keeps its toggle if it still has one.
    connect(model_, &QAbstractItemModel::layoutChanged, this, [this] { hoverRow(model_->positionOf(hoveredKey_)); });
    repaintOnPaletteChange(this);
}

// Searches from the top and gives the first match. The rectangle is in viewport coordinates, so a
// row scrolled out of sight yields one outside the visible area.
QRect OrgRowListView::rowRect(const QString& objectKey) const {
    for (std::size_t i = 0; i < model_->rows().size(); ++i)
        if (model_->rows()[i].objectKey == objectKey) return visualRect(model_->index(int(i)));
    return {};
}

// The pointer leads into the model's own rows and is good only until they next change; copy the
// row to keep it longer.
const OrgRow* OrgRowListView::rowByObjectKey(const QString& objectKey) const {
    for (const OrgRow& r : model_->rows())
        if (r.objectKey == objectKey) return &r;
    return nullptr;
}

void OrgRowListView::activate(const QString& objectKey) {
    if (const OrgRow* r = rowByObjectKey(objectKey)) {
        const OrgRow copy = *r;  // the rows may be rebuilt by the tap
        activated(copy);
    }
}

// Moves the hover to a row, or clears it for a position without one (-1). It repaints the old and
// the new row, because the delegate leaves the painted star out of a hovered row, and replaces the
// toggle.
void OrgRowListView::hoverRow(int position) {
    const OrgRow* r = model_->row(position);
    const QString key = r ? r->key : QString();
    // The same row needs no new toggle, unless it should show a star and has none yet. Keeping the
    // widget matters because this runs on each mouse move: a new one every time would lose a press
    // in progress.
    if (key == hoveredKey_ && (hoverStar_ || !r || !r->starShown)) {
        hovered_ = r ? position : -1;  // the same row, moved by rows put in or taken out above it
        placeStar();
        return;
    }
    // The old position may lie past the end if the list has shrunk since.
    if (hovered_ >= 0 && hovered_ < model_->rowCount()) viewport()->update(visualRect(model_->index(hovered_)));
    hovered_ = r ? position : -1;
    hoveredKey_ = key;
    delete hoverStar_;
    hoverStar_ = nullptr;
    if (r && r->starShown) {
        hoverStar_ = makeStar(*r);
        if (hoverStar_) {
            // Setting a parent hides a widget, so show() has to come after it.
            hoverStar_->setParent(viewport());
            hoverStar_->show();
        }
    }
    placeStar();
    if (hovered_ >= 0) viewport()->update(visualRect(model_->index(hovered_)));
}

// Finds the row by key, since hovered_ may be out of date after rows have moved. If the key is no
// longer listed, the star stays where it is until hoverRow() deals with it.
void OrgRowListView::placeStar() {
    if (!hoverStar_) return;
    const int pos = model_->positionOf(hoveredKey_);
    if (pos < 0) return;
    const QRect r = visualRect(model_->index(pos));
    // The same box as the delegate's star slot: in a viewport 300 wide it starts at 300 - 12 - 32
    // = 256, and in a 52-pixel row it sits 10 pixels down.
    const QRect vr(viewport()->width() - kPadding - kStar, r.top() + (r.height() - kStar) / 2, kStar, kStar);
    hoverStar_->setGeometry(vr);
}

void OrgRowListView::mouseMoveEvent(QMouseEvent* event) {
    // Over empty space indexAt() gives an invalid index whose row is -1, which clears the hover.
    hoverRow(indexAt(event->position().toPoint()).row());
    QListView::mouseMoveEvent(event);
}

void OrgRowListView::leaveEvent(QEvent* event) {
    // The pointer moving onto the star itself stays on the row.
    if (!hoverStar_ || !hoverStar_->underMouse()) hoverRow(-1);
    QListView::leaveEvent(event);
}

void OrgRowListView::resizeEvent(QResizeEvent* event) {
    // The base class goes first so that placeStar() sees the new layout.
    QListView::resizeEvent(event);
    placeStar();
}

void OrgRowListView::scrollContentsBy(int dx, int dy) {
    // The base class scrolls first; visualRect() then gives the row's new place for the star.
    QListView::scrollContentsBy(dx, dy);
    placeStar();
}

// ---- the tree ------------------------------------------------------------------------------------

namespace {
// The cooperator star of a department row: a real toggle while the row is hovered.
class DepartmentCooperatorStar : public FavoriteStarToggle {
public:
    // The toggle lives only as long as the hover, so its handler captures the view, the container
    // and the unit's id, but not the toggle or the row. With the view as context object, the
    // connection ends when the view does.
    DepartmentCooperatorStar(OrgTreeView* view, Container& container, const OrgRow& row, bool busy) : FavoriteStarToggle(nullptr) {
        setObjectName(QStringLiteral("fav-dept-star-") + row.unitId);
        setStarred(row.starred);
        setRowActive(true);
        setBusy(busy);
        setToolTipText(row.starred ? QStringLiteral("협조 부서에서 빼기") : QStringLiteral("협조 부서로 추가"));
        const AppPalette& pal = AppPalette::of(view);
        setColors(pal.accent, pal.textSecondary);
        const QString unitId = row.unitId;
        Container* c = &container;
        connect(this, &FavoriteStarToggle::activated, view, [view, c, unitId] {
            // Targets as the row stands when pressed.
            const OrgUnit* unit = findOrgUnit(view->roots(), unitId);
            if (!unit) return;
            const QString me = c->read(currentUserIdProvider).value_or(QString());
            const DepartmentStar star = departmentStar(*unit, me, c->read(favoriteListsProvider.notifier()).currentLists().cooperators);
            // The direction is the opposite of the state just read, not of the one the toggle was
            // made with. The task belongs to the view and goes on if the toggle is deleted
            // meanwhile.
            runDetached(view->toggleDepartmentCooperators(unitId, star.targets, !star.starred), QStringLiteral("cooperator star"));
        });
    }
};
}  // namespace

// The base class is initialised first, so options.key is read before the options are moved into
// o_.
OrgTreeView::OrgTreeView(Container& container, OrgTree roots, Options options, QWidget* parent)
    : OrgRowListView(container, options.key, parent), roots_(std::move(roots)), o_(std::move(options)) {
    // The margin lies outside the viewport: the space below stays put and does not scroll with the
    // rows.
    setViewportMargins(0, 0, 0, o_.spaceBelow);
    // Favourites and the user decide stars; presence is needed for the summary's count, as the
    // rows of the tree show their stored presence.
    bindViewAll(this, [this] { rebuild(); }, on(container, favoriteListsProvider), on(container, currentUserIdProvider),
                on(container, presenceMapProvider));
}

void OrgTreeView::setRoots(OrgTree roots) {
    roots_ = std::move(roots);
    rebuild();
}

void OrgTreeView::setSelectedPersonId(std::optional<QString> id) {
    o_.selectedPersonId = std::move(id);
    rebuild();
}

// Passing nullopt takes the profile row, the band and both labels away.
void OrgTreeView::setDirectoryProfile(std::optional<UserProfile> profile) {
    o_.directoryProfile = std::move(profile);
    rebuild();
}

// The set must change before the refold, because the new rows are made from it.
void OrgTreeView::toggleUnit(const QString& unitId) {
    if (collapsed_.count(unitId)) collapsed_.erase(unitId);
    else collapsed_.insert(unitId);
    if (!refoldUnit(unitId)) rebuild();
}

// Only the unit's own rows are replaced, so the list inserts or removes just those. False for a
// unit not listed once (the whole list is built again then).
bool OrgTreeView::refoldUnit(const QString& unitId) {
    // Two listings of a unit share one entry in collapsed_, so both have to fold. Replacing a
    // single block would leave the other wrong, hence the false for a second match.
    const OrgUnit* unit = nullptr;
    for (const OrgUnit* u : flattenOrgUnits(roots_)) {
        if (u->id != unitId) continue;
        if (unit) return false;
        unit = u;
    }
    if (!unit) return false;
    const QString key = QStringLiteral("tree-dept-") + unitId;
    const std::vector<OrgRow>& rows = model_->rows();
    int at = 0;
    while (at < int(rows.size()) && !(rows[std::size_t(at)].kind == OrgRow::Kind::department && rows[std::size_t(at)].key == key)) ++at;
    if (at == int(rows.size())) return false;
    // Its rows are those below it, deeper than it (the members, then the sub-units).
    const int depth = rows[std::size_t(at)].depth;
    // With depths 0, 1, 2, 2, 1 and the unit at index 1, the block ends before index 4: three rows
    // are replaced, by a single one when the unit was just collapsed.
    int end = at + 1;
    while (end < int(rows.size()) && rows[std::size_t(end)].depth > depth) ++end;
    model_->replaceRows(at, end - at, orgUnitRows(*unit, depth, collapsed_, rowsContext()));
    // Rows below the block have moved, and the hovered one may be gone; looking it up by key
    // covers both.
    if (!hoveredKey_.isEmpty()) hoverRow(model_->positionOf(hoveredKey_));
    return true;
}

// Reads the favourites and the user afresh for each build, so the rows don't depend on which
// change led to it. Without a current user myId is empty.
OrgRowsContext OrgTreeView::rowsContext() const {
    OrgRowsContext c;
    c.selectedPersonId = o_.selectedPersonId;
    c.wide = o_.wide;
    c.myId = container_.read(currentUserIdProvider).value_or(QString());
    const FavoriteLists lists = container_.read(favoriteListsProvider.notifier()).currentLists();
    c.favourites = lists.people;
    c.cooperators = lists.cooperators;
    return c;
}

// Builds the whole list from the top: the profile part if there is a directory profile, the
// summary if asked for, then the tree. Hover is not handled here; the model's signals lead to
// hoverRow().
void OrgTreeView::rebuild() {
    const OrgRowsContext c = rowsContext();
    std::vector<OrgRow> rows;
    if (o_.directoryProfile) {
        rows.push_back(labelRow(QStringLiteral("프로필")));
        // Prefers my listing in the tree, so the name, position and department agree with the row
        // further down.
        const Person own = directoryOwnEntry(roots_, *o_.directoryProfile);
        OrgRow me;
        me.kind = OrgRow::Kind::profile;
        me.key = me.objectKey = QStringLiteral("profile-row");
        me.title = appendTitleToName(own.name, own.position, own.title);
        me.detail = own.departmentName.value_or(QString());
        me.person = own;
        me.presence = own.presence;
        me.selected = o_.selectedPersonId && *o_.selectedPersonId == own.id;
        rows.push_back(me);
        OrgRow band;
        band.kind = OrgRow::Kind::band;
        band.key = QStringLiteral("band");
        rows.push_back(band);
        rows.push_back(labelRow(QStringLiteral("조직도")));
    }
    // front() needs at least one root; with an empty tree the summary is left out.
    if (o_.summaryFirst && !roots_.empty()) {
        // Describes the first root alone and counts with the live presence map.
        const DepartmentPresence counts = countDepartmentPresence(roots_.front(), container_.read(presenceMapProvider));
        OrgRow s;
        s.kind = OrgRow::Kind::summary;
        s.key = s.objectKey = QStringLiteral("department-summary");
        s.title = roots_.front().name;
        // A total of 12 with 5 online reads "12명 · 접속 5명".
        s.detail = QString::number(counts.total) + QStringLiteral("명 · 접속 ") + QString::number(counts.online) + QStringLiteral("명");
        rows.push_back(s);
    }
    std::vector<OrgRow> tree = orgTreeRows(roots_, collapsed_, c);
    rows.insert(rows.end(), std::make_move_iterator(tree.begin()), std::make_move_iterator(tree.end()));
    model_->setPhotoRows(std::move(rows));
}

// A department folds or unfolds, a person or my profile opens; labels, the band and the summary
// ignore taps.
void OrgTreeView::activated(const OrgRow& row) {
    switch (row.kind) {
    case OrgRow::Kind::department: toggleUnit(row.unitId); break;
    case OrgRow::Kind::person:
    case OrgRow::Kind::profile:
        if (o_.onOpenPerson) o_.onOpenPerson(row.person);
        break;
    default: break;
    }
}

QWidget* OrgTreeView::makeStar(const OrgRow& row) {
    if (row.kind == OrgRow::Kind::person) {
        auto* star = new PersonFavoriteStar(container_, row.person, kStar);
        star->setRowActive(true);
        return star;
    }
    // A toggle made again while the unit is still being worked on starts out busy, since the busy
    // state lives in the view.
    if (row.kind == OrgRow::Kind::department) return new DepartmentCooperatorStar(this, container_, row, isUnitBusy(row.unitId));
    return nullptr;
}

// Sets or removes the targets one after another and reports once at the end. The parameters are
// taken by value because the coroutine outlives the caller's arguments across its suspensions.
QCoro::Task<void> OrgTreeView::toggleDepartmentCooperators(QString unitId, std::vector<Person> targets, bool add) {
    // A second press on a unit still in progress does nothing.
    if (busyUnits_.count(unitId) || targets.empty()) co_return;
    QPointer<OrgTreeView> self = this;
    // The view may be destroyed during any request; this guard is checked after each one, before a
    // member is touched.
    LifeGuard alive = scope_.guard();
    busyUnits_.insert(unitId);
    // The toggle may be missing or may belong to another row kind; the cast then gives null or the
    // call reaches whichever toggle is shown.
    if (auto* t = qobject_cast<FavoriteStarToggle*>(hoverStar_)) t->setBusy(true);
    Container* c = &container_;
    CooperatorToggleOutcome outcome;
    outcome.targets = int(targets.size());
    bool stopAdding = false;
    for (const Person& p : targets) {
        // Once the limit is reached, the remaining targets count as failed without a request. With
        // five targets and the limit hit on the third, the outcome is 2 done and 3 failed.
        if (stopAdding) {
            ++outcome.failed;
            continue;
        }
        try {
            co_await c->read(favoriteListsProvider.notifier()).setCooperator(p, add);
            ++outcome.done;
        } catch (const ApiError& e) {
            ++outcome.failed;
            // Keeps the first message, so later failures don't replace it.
            if (!outcome.firstMessage) outcome.firstMessage = e.message();
            if (add && e.code() == QLatin1String("too_many_favorites")) stopAdding = true;
        } catch (const CancelledError&) {
            // Cancellation must pass through and not be counted as a connection failure, so it is
            // caught ahead of the general handler.
            throw;
        } catch (...) {
            ++outcome.failed;
            if (!outcome.firstMessage) outcome.firstMessage = QStringLiteral("연결을 확인해 주세요");
        }
        if (!alive) co_return;
    }
    if (!self) co_return;
    busyUnits_.erase(unitId);
    if (auto* t = qobject_cast<FavoriteStarToggle*>(hoverStar_)) t->setBusy(false);
    rebuild();
    // Drops the toggle, which still shows the state from before; the next mouse move over the row
    // makes a new one.
    hoverRow(-1);
    if (const std::optional<QString> message = cooperatorToggleMessage(outcome, add)) showSnackMessage(this, *message);
}

// ---- search results --------------------------------------------------------------------------------

OrgSearchResultsView::OrgSearchResultsView(Container& container, std::function<void(const Person&)> onOpenPerson, QWidget* parent)
    : OrgRowListView(container, QStringLiteral("org-search-results"), parent), onOpenPerson_(std::move(onOpenPerson)) {
    // Valid because these rows are all of the person kind and so 52 pixels high. Adding another
    // kind of row here would mean removing this.
    setUniformItemSizes(true);
    bindView(this, container, presenceMapProvider, [this](const PresenceMap&) { rebuild(); });
}

// The people and the selection are replaced together, so the list is built once for both.
void OrgSearchResultsView::setResults(std::vector<Person> people, std::optional<QString> selectedPersonId) {
    people_ = std::move(people);
    selected_ = std::move(selectedPersonId);
    rebuild();
}

void OrgSearchResultsView::rebuild() {
    const PresenceMap& live = container_.read(presenceMapProvider);
    std::vector<OrgRow> rows;
    rows.reserve(people_.size());
    for (const Person& p : people_) {
        OrgRow r;
        r.kind = OrgRow::Kind::person;
        // The key has no unit in it, so a person must appear just once in the results.
        r.key = r.objectKey = QStringLiteral("org-result-") + p.id;
        r.title = appendTitleToName(p.name, p.position, p.title);
        r.detail = p.departmentName.value_or(QString());
        r.person = p;
        // Looks in the live map and passes the stored presence along, unlike the tree's rows. This
        // is why the view rebuilds when the map changes.
        r.presence = watchUserPresence(live, p.id, p.presence);
        r.selected = selected_ && *selected_ == p.id;
        rows.push_back(std::move(r));
    }
    model_->setPhotoRows(std::move(rows));
}

void OrgSearchResultsView::activated(const OrgRow& row) {
    if (onOpenPerson_) onOpenPerson_(row.person);
}

// ---- presence avatar -----------------------------------------------------------------------------

namespace {
class PresenceDot : public QWidget {
public:
    // Clicks on the dot go through to the avatar underneath.
    PresenceDot(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    QString presence;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintPresenceDot(p, QRectF(rect()), presence, AppPalette::of(this));
    }
};
}  // namespace

// Stacks a dot widget on the avatar's lower right corner. On a presence change only the dot is
// repainted, not the photo.
PresenceAvatar::PresenceAvatar(Container& container, const Person& person, int size, QWidget* parent)
    : QWidget(parent), size_(size) {
    setFixedSize(size, size);
    auto* avatar = new PersonAvatar({person.name, person.photoUrl, size, std::nullopt}, this);
    avatar->setContainer(&container);
    avatar->setGeometry(0, 0, size, size);
    avatar_ = avatar;
    auto* dot = new PresenceDot(this);
    dot->setObjectName(QStringLiteral("presence-") + person.id);
    dot_ = dot;
    const int d = dotDiameter(size) + 4;  // the 2-pixel ring around the fill
    // At size 80 the dot is 18 + 4 = 22 wide and placed at 59, so it ends at 81: one pixel past
    // the edge, where the parent clips it.
    dot->setGeometry(size - d + 1, size - d + 1, d, d);
    // Copies for the callback, which runs long after the constructor, when the person passed in
    // may be gone.
    const QString id = person.id;
    const QString stored = person.presence;
    bindView(this, container, presenceMapProvider, [this, dot, id, stored](const PresenceMap& map) {
        presence_ = watchUserPresence(map, id, stored);
        dot->presence = presence_;
        // The field is plain data, so the repaint has to be asked for.
        dot->update();
    });
}

void PresenceAvatar::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

}  // namespace kesto

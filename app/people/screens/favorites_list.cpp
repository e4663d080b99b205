/*
 * Turns the favorites state into one flat sequence of keyed rows, sizes and paints them, and maps
 * clicks on painted areas back to actions. A change of the favorites or of the presence map runs
 * rebuild, which replaces the model's rows; the delegate then draws each row from its data alone.
 * A click goes from position to index to row, and the add and remove actions call the favorites
 * notifier, whose changes return through the same binding. The buttons are not widgets, so paint
 * and mouseReleaseEvent must use the same static rectangles, and sizeHint must leave room for what
 * paint draws.
 */
#include "people/screens/favorites_list.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include "chat/people_picker.h"
#include "chat/presence.h"
#include "core/api_error.h"
#include "core/bind.h"
#include "core/helpers.h"
#include "people/favorites.h"
#include "ui/avatar.h"
#include "ui/paint_utils.h"
#include "ui/palette.h"
#include "ui/theme.h"
#include "ui/row_list.h"

namespace kesto {

namespace {
// Side padding shared by painting and by the button rectangles, so a change moves the drawn button
// and its hit area together.
constexpr int kPad = 12;

// Builds a row that carries no person; count and cooperators keep their defaults until the caller
// sets them.
FavoriteListRow simple(FavoriteListRow::Kind kind, QString key, QString title = {}) {
    FavoriteListRow r;
    r.kind = kind;
    r.key = std::move(key);
    r.title = std::move(title);
    return r;
}

// Rethrows the stored exception to get its type back: an ApiError brings its own message, anything
// else gets the general text. The pointer must not be null, since rethrowing a null one is
// undefined; rebuild calls this after hasError().
QString listErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        return e.message();
    } catch (...) {
        return QStringLiteral("즐겨찾기를 불러오지 못했습니다");
    }
}
}  // namespace

// Emits the rows from top to bottom: people header, people or a hint, gap, cooperators header,
// then department groups or a hint. Both headers are there even for empty lists, because they
// carry the add buttons. Two people and three cooperators from two departments give 1 + 2 + 1 + 1
// + 2 + 3 = 10 rows.
std::vector<FavoriteListRow> favoriteListRows(const FavoriteLists& lists, const std::optional<QString>& selectedId,
                                      const std::function<QString(const Person&)>& presenceOf) {
    std::vector<FavoriteListRow> out;
    auto person = [&](const Person& p, bool coop) {
        FavoriteListRow r;
        r.kind = FavoriteListRow::Kind::person;
        // The prefix keeps keys distinct when one person is on both lists: id 7 gives
        // "fav-person-7" and "fav-coop-7".
        r.key = (coop ? QStringLiteral("fav-coop-") : QStringLiteral("fav-person-")) + p.id;
        r.cooperators = coop;
        r.title = appendTitleToName(p.name, p.position, p.title);
        r.person = p;
        // Without a lookup function the presence stored in the person record is shown.
        r.presence = presenceOf ? presenceOf(p) : p.presence;
        // Cooperator rows already stand under their department's header, so the second line is for
        // frequent contacts with a department name. The same flag picks the taller row in
        // sizeHint, so both must follow it.
        r.showDepartment = !coop && p.departmentName && !p.departmentName->isEmpty();
        // Matches by person id and not by row key, so someone on both lists is highlighted in both
        // places.
        r.selected = selectedId && *selectedId == p.id;
        out.push_back(std::move(r));
    };
    FavoriteListRow people = simple(FavoriteListRow::Kind::header, QStringLiteral("fav-people-header"), QStringLiteral("잦은 연락처"));
    people.count = int(lists.people.size());
    out.push_back(people);
    for (const Person& p : lists.people) person(p, false);
    if (lists.people.empty())
        out.push_back(simple(FavoriteListRow::Kind::hint, QStringLiteral("fav-people-hint"),
                             QStringLiteral("자주 연락하는 사람을 추가해 두면 여기서 바로 찾을 수 있어요.")));
    out.push_back(simple(FavoriteListRow::Kind::gap, QStringLiteral("fav-gap")));
    FavoriteListRow coops = simple(FavoriteListRow::Kind::header, QStringLiteral("fav-coops-header"), QStringLiteral("협조 부서"));
    coops.cooperators = true;
    coops.count = int(lists.cooperators.size());
    out.push_back(coops);
    for (const CooperatorGroup& g : groupCooperatorsByDepartment(lists.cooperators)) {
        FavoriteListRow head = simple(FavoriteListRow::Kind::departmentHeader, QStringLiteral("fav-dept-") + g.department, g.department);
        head.count = int(g.people.size());
        head.cooperators = true;
        out.push_back(head);
        for (const Person& p : g.people) person(p, true);
    }
    if (lists.cooperators.empty())
        out.push_back(simple(FavoriteListRow::Kind::hint, QStringLiteral("fav-coops-hint"),
                             QStringLiteral("함께 일하는 다른 부서 사람을 추가하면 부서별로 묶어 보여 드려요.")));
    return out;
}

QVariant FavoriteListModel::data(const QModelIndex& index, int role) const {
    const FavoriteListRow* r = row(index.row());
    if (!r) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return r->title;
    // The delegate asks for the face image through this role while painting a person row.
    if (role == photoRole) return photoOf(*r);
    return {};
}

// A 56 by 30 box, kPad from the right edge and centred vertically. In a 300 by 44 header at the
// origin it covers x 232 to 288 and y 7 to 37.
QRectF FavoriteListDelegate::addButtonRect(const QRectF& row) {
    return QRectF(row.right() - kPad - 56, row.top() + (row.height() - 30) / 2, 56, 30);
}

// A 32 by 32 box, larger than the 16 pixel glyph painted in its middle. In a 300 by 52 row at the
// origin it covers x 256 to 288 and y 10 to 42.
QRectF FavoriteListDelegate::removeButtonRect(const QRectF& row) {
    return QRectF(row.right() - kPad - 32, row.top() + (row.height() - 32) / 2, 32, 32);
}

// Heights are fixed by kind and not measured from the text. The cast needs an index that comes
// straight from a FavoriteListModel; a proxy model between view and model would break it, here and
// in paint.
QSize FavoriteListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const auto* model = static_cast<const FavoriteListModel*>(index.model());
    const FavoriteListRow* r = model->row(index.row());
    if (!r) return {200, 40};
    switch (r->kind) {
    case FavoriteListRow::Kind::header: return {200, 44};
    case FavoriteListRow::Kind::person: return {200, r->showDepartment ? 58 : 52};
    case FavoriteListRow::Kind::departmentHeader: return {200, 34};
    case FavoriteListRow::Kind::hint: return {200, 52};
    case FavoriteListRow::Kind::gap: return {200, 8};
    case FavoriteListRow::Kind::loading:
    case FavoriteListRow::Kind::error: return {200, 120};
    }
    return {200, 40};
}

void FavoriteListDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = static_cast<const FavoriteListModel*>(index.model());
    const FavoriteListRow* row = model->row(index.row());
    if (!row) return;
    const AppPalette& pal = AppPalette::of(option.widget);
    const AppTheme& theme = themeOf(option.widget);
    const QRectF r = option.rect;
    const bool hovered = (option.state & QStyle::State_MouseOver) != 0;
    // The painter is shared with the rows that follow, so each case has to leave by break and
    // reach restore(); a return from inside the switch would leak pen, font and brush.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    switch (row->kind) {
    case FavoriteListRow::Kind::header: {
        const QRectF icon(r.left() + kPad, r.top() + (r.height() - 18) / 2, 18, 18);
        paintGlyph(*p, icon, row->cooperators ? glyph::building : glyph::star, row->cooperators ? pal.textSecondary : pal.accent, 18);
        const QFont title = theme.font(TextRole::titleSmall);
        // The title is measured so that the count can follow it: the title starts 8 pixels after
        // the icon and the count 8 pixels after the title's measured end.
        const double tw = QFontMetricsF(title).horizontalAdvance(row->title);
        p->setFont(title);
        p->setPen(pal.textPrimary);
        p->drawText(QRectF(icon.right() + 8, r.top(), tw + 2, r.height()), Qt::AlignLeft | Qt::AlignVCenter, row->title);
        drawTabularText(*p, QRectF(icon.right() + 16 + tw, r.top(), 40, r.height()), QString::number(row->count),
                        theme.font(KitText::secondary), pal.textTertiary);
        const QRectF add = addButtonRect(r);
        // Hover is a state of the whole row, so the pill fills in with the mouse anywhere on the
        // header, although a click counts only inside the pill.
        if (hovered) {
            p->setPen(Qt::NoPen);
            p->setBrush(pal.hoverFill);
            p->drawRoundedRect(add, 15, 15);
        }
        paintGlyph(*p, QRectF(add.left() + 6, add.top() + 7, 16, 16), glyph::plus, pal.accent, 16);
        p->setFont(theme.font(TextRole::labelLarge));
        p->setPen(pal.accent);
        p->drawText(add.adjusted(24, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("추가"));
        break;
    }
    case FavoriteListRow::Kind::departmentHeader: {
        const QRectF icon(r.left() + kPad + 4, r.top() + (r.height() - 16) / 2, 16, 16);
        paintGlyph(*p, icon, glyph::building, pal.textTertiary, 16);
        const QFont f = theme.font(TextRole::labelLarge);
        // The 100 pixels kept back hold the icon, the gaps and the count. In a row 300 wide the
        // name starts at 40 and is at most 200 wide, and the count box runs from 248 to 288, which
        // is kPad short of the edge.
        const QString name = elidedTextLine(row->title, f, r.width() - 100);
        const double w = QFontMetricsF(f).horizontalAdvance(name);
        p->setFont(f);
        p->setPen(pal.textSecondary);
        p->drawText(QRectF(icon.right() + 8, r.top(), w + 2, r.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
        drawTabularText(*p, QRectF(icon.right() + 16 + w, r.top(), 40, r.height()), QString::number(row->count), theme.font(KitText::note),
                        pal.textTertiary);
        break;
    }
    case FavoriteListRow::Kind::hint:
    case FavoriteListRow::Kind::error:
    case FavoriteListRow::Kind::loading: {
        p->setFont(theme.font(KitText::secondary));
        p->setPen(pal.textTertiary);
        // The text is not elided: it wraps, and the line break that rebuild puts before the retry
        // words of an error row is kept.
        p->drawText(r.adjusted(kPad + 4, 0, -kPad, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, row->title);
        break;
    }
    case FavoriteListRow::Kind::gap: break;
    case FavoriteListRow::Kind::person: {
        const QRectF card = r.adjusted(6, 1, -6, -1);
        if (row->selected || hovered) {
            p->setPen(Qt::NoPen);
            p->setBrush(row->selected ? pal.selectedFill : pal.hoverFill);
            p->drawRoundedRect(card, 10, 10);
        }
        const QRectF face(r.left() + kPad, r.top() + (r.height() - 40) / 2, 40, 40);
        const QString initials = avatarInitials(row->person.name);
        paintAvatarFace(*p, face, initials, index.data(FavoriteListModel::photoRole).value<QImage>(), pal, theme);
        // An offline person gets no dot. The others get one at the lower right of the face,
        // reaching one pixel past its edge.
        if (row->presence != QLatin1String("offline")) {
            const double d = avatarMetrics(40, initials).dotDiameter;
            paintPresenceDot(*p, QRectF(face.right() - d + 1, face.bottom() - d + 1, d, d), row->presence, pal);
        }
        const QRectF remove = removeButtonRect(r);
        paintGlyph(*p, remove.adjusted(8, 8, -8, -8), glyph::close, hovered ? pal.textSecondary : pal.textTertiary, 16);
        // The text runs from 12 pixels after the face to 4 before the remove button: in a row 300
        // wide, x is 64 and w is 256 - 4 - 64 = 188. The max keeps a very narrow row from giving a
        // negative width.
        const double x = face.right() + 12, w = std::max(0.0, remove.left() - 4 - x);
        const QFont nameFont = theme.font(KitText::rowLabel), deptFont = theme.font(KitText::note);
        const double h1 = QFontMetricsF(nameFont).height(), h2 = QFontMetricsF(deptFont).height();
        // Centres the text block as a whole: the name alone, or name, 2 pixel gap and department
        // together.
        const double top = r.top() + (r.height() - (row->showDepartment ? h1 + 2 + h2 : h1)) / 2;
        p->setFont(nameFont);
        p->setPen(pal.textPrimary);
        p->drawText(QRectF(x, top, w, h1), Qt::AlignLeft | Qt::AlignVCenter, elidedTextLine(row->title, nameFont, w));
        if (row->showDepartment) {
            p->setFont(deptFont);
            p->setPen(pal.textSecondary);
            p->drawText(QRectF(x, top + h1 + 2, w, h2), Qt::AlignLeft | Qt::AlignVCenter,
                        elidedTextLine(row->person.departmentName.value_or(QString()), deptFont, w));
        }
        break;
    }
    }
    p->restore();
}

FavoritesList::FavoritesList(Container& container, std::function<void(const QString&)> choose, QWidget* parent)
    : QListView(parent), container_(container), choose_(std::move(choose)) {
    setObjectName(QStringLiteral("favorites"));
    model_ = new FavoriteListModel(this);
    model_->setContainer(&container);
    setModel(model_);
    setItemDelegate(new FavoriteListDelegate(this));
    setUpRowList(this);
    // The model has to exist before this binding, because rebuild writes into it.
    bindViewAll(this, [this] { rebuild(); }, on(container, favoriteListsProvider), on(container, presenceMapProvider));
    repaintOnPaletteChange(this);
}

// The highlight is a field of the rows, so a new selection means building them again.
void FavoritesList::setSelectedId(std::optional<QString> id) {
    selected_ = std::move(id);
    rebuild();
}

void FavoritesList::rebuild() {
    const AsyncValue<FavoriteLists>& state = container_.read(favoriteListsProvider);
    // A value already held wins over loading and error: the rows stay up during a reload, and the
    // error or loading row appears when there is nothing to show.
    if (!state.value) {
        if (state.hasError()) {
            FavoriteListRow e = simple(FavoriteListRow::Kind::error, QStringLiteral("fav-error"), listErrorText(state.error) + QStringLiteral("\n다시 시도"));
            model_->setPhotoRows({e});
        } else {
            model_->setPhotoRows({simple(FavoriteListRow::Kind::loading, QStringLiteral("fav-loading"), QStringLiteral("불러오는 중…"))});
        }
        return;
    }
    const PresenceMap& live = container_.read(presenceMapProvider);
    // The lambda holds live by reference, which relies on favoriteListRows calling it during this
    // call and not keeping it.
    model_->setPhotoRows(
        favoriteListRows(*state.value, selected_, [&live](const Person& p) { return watchUserPresence(live, p.id, p.presence); }));
}

// The row belongs to the model, so the pointer must not be kept across a rebuild, which replaces
// the rows.
const FavoriteListRow* FavoritesList::rowByKey(const QString& key) const { return model_->row(model_->positionOf(key)); }

// The rectangle is in viewport coordinates, as visualRect gives it; an unknown key gives an empty
// one.
QRect FavoritesList::rowRect(const QString& key) const {
    const int pos = model_->positionOf(key);
    return pos < 0 ? QRect() : visualRect(model_->index(pos));
}

void FavoritesList::retry() { container_.read(favoriteListsProvider.notifier()).invalidate(); }

void FavoritesList::pressAdd(bool cooperators) {
    scope_.start(addFavoritesViaPicker(this, container_, cooperators), QStringLiteral("즐겨찾기를 추가하지 못했습니다"));
}

// Keys of headers, hints and other rows without a person are ignored. The row's cooperators flag
// decides which membership is switched off, so the key's list matters and not just the person.
void FavoritesList::pressRemove(const QString& rowKey) {
    const FavoriteListRow* r = rowByKey(rowKey);
    if (!r || r->kind != FavoriteListRow::Kind::person) return;
    FavoritesNotifier& n = container_.read(favoriteListsProvider.notifier());
    QCoro::Task<void> change = r->cooperators ? n.setCooperator(r->person, false) : n.setPerson(r->person, false);
    scope_.start(runWithErrorSnack(this, std::move(change)), QStringLiteral("즐겨찾기를 바꾸지 못했습니다"));
}

void FavoritesList::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    const FavoriteListRow* r = model_->row(index.row());
    // A release outside the rows has an invalid index and finds no row; like the other mouse
    // buttons it gets just the standard handling.
    if (!r || event->button() != Qt::LeftButton) return QListView::mouseReleaseEvent(event);
    // The same rectangle the delegate paints in, so the button boxes computed from it line up with
    // the drawn ones.
    const QRectF rect = visualRect(index);
    const FavoriteListRow row = *r;  // the rows may change under the action
    switch (row.kind) {
    case FavoriteListRow::Kind::header:
        if (FavoriteListDelegate::addButtonRect(rect).contains(at)) pressAdd(row.cooperators);
        break;
    case FavoriteListRow::Kind::person:
        // The remove box is tested first because it lies inside the row; a click anywhere else on
        // the row chooses the person.
        if (FavoriteListDelegate::removeButtonRect(rect).contains(at)) pressRemove(row.key);
        else if (choose_) choose_(row.person.id);
        break;
    // The whole row acts as the retry button, not just the words on its second line.
    case FavoriteListRow::Kind::error: retry(); break;
    default: break;
    }
    QListView::mouseReleaseEvent(event);
}

QCoro::Task<void> addFavoritesViaPicker(QWidget* context, Container& container, bool cooperators) {
    // The context may be destroyed while the coroutine waits, and the QPointer then turns null.
    // The container has no such guard and must outlive the task.
    QPointer<QWidget> self = context;
    const FavoriteLists lists = container.read(favoriteListsProvider.notifier()).currentLists();
    PeoplePicker options;
    // Excludes those on the list being extended, so a person on the other list can still be
    // picked.
    for (const Person& p : cooperators ? lists.cooperators : lists.people) options.excludedIds.insert(p.id);
    options.title = cooperators ? QStringLiteral("협조 부서 사람 추가") : QStringLiteral("잦은 연락처 추가");
    options.confirmLabel = QStringLiteral("추가");
    const std::optional<std::vector<Person>> chosen = co_await showInviteDialog(context, container, options);
    if (!chosen || !self) co_return;
    Container* c = &container;
    // Each change is awaited before the next begins. If the context goes away in between, the
    // people not yet reached are not added, while the earlier changes stand.
    for (const Person& p : *chosen) {
        if (!self) co_return;
        // Read again in each round, so no reference to the notifier is held across a co_await.
        FavoritesNotifier& n = c->read(favoriteListsProvider.notifier());
        QCoro::Task<void> change = cooperators ? n.setCooperator(p, true) : n.setPerson(p, true);
        co_await runWithErrorSnack(self, std::move(change));
    }
}

}  // namespace kesto

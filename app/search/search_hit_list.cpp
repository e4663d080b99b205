/*
 * Turns rooms and people into flat result rows, then measures and paints those rows without a
 * widget for each. The delegate casts the index's model straight to SearchHitModel, so it works
 * with that model alone. Row height and painting are worked out separately from the same text
 * width and the same title break, and the two have to agree or a two-line title no longer fits its
 * row. The list sums the same heights for its size hint and remembers where the mouse went down,
 * so that a click on a header can be told apart from a click on its "더보기".
 */
#include "search/search_hit_list.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>
#include <optional>

#include "chat/room_info.h"
#include "chat/room_list_row.h"
#include "core/chat_records.h"
#include "core/helpers.h"
#include "search/search_rules.h"
#include "store/chat_database.h"
#include "settings/list_pieces.h"
#include "ui/avatar.h"
#include "ui/palette.h"
#include "ui/paint_utils.h"
#include "ui/row_list.h"
#include "ui/theme.h"

namespace kesto {

// The prefix keeps keys apart when the same room appears in more than one place. The route is
// fixed here, so a click needs nothing but the row.
SearchHitRow roomHitRow(const RoomWithMembers& room, const QString& myId, const QString& keyPrefix, bool withCount) {
    SearchHitRow r;
    r.kind = SearchHitRow::Kind::room;
    r.key = keyPrefix + room.room.id;
    r.title = room.displayName(myId);
    r.subtitle = searchRoomSubtitle(room, withCount);
    if (room.room.type == QLatin1String("direct")) {
        // A direct room without a partner still needs a face to paint: its person then carries the
        // row's title as name, and the avatar initials come from that.
        if (const UserRow* partner = StaticRoomAvatar::partner(room, myId)) r.person = *partner;
        else r.person.name = r.title;
    } else {
        r.groupTile = true;
    }
    r.path = roomRoutePath(room.room.id, room.room.type);
    return r;
}

// A person without a department gets an empty subtitle, and that drops the second text line from
// both the height and the painting.
SearchHitRow personHitRow(const Person& person, const QString& keyPrefix) {
    SearchHitRow r;
    r.kind = SearchHitRow::Kind::person;
    r.key = keyPrefix + person.id;
    r.title = appendTitleToName(person.name, person.position, person.title);
    r.subtitle = person.departmentName.value_or(QString());
    r.person = person;
    r.path = personPath(person.id);
    return r;
}

SearchHitModel::SearchHitModel(QObject* parent) : PersonPhotoRows<SearchHitRow>(photoRole, parent) {}

void SearchHitModel::setQuery(const QString& query) {
    // An unchanged query returns early, so setting it again on a refresh costs no repaint.
    if (query_ == query) return;
    query_ = query;
    // The rows hold no highlight of their own. A new query therefore changes no row data, and the
    // view is only told to paint them all again. With no rows there is no valid index range to
    // report.
    if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1));
}

// Colours, photos and highlights do not pass through here, as the delegate takes the row itself.
// What is answered serves lookups by key and screen readers, which hear a title and subtitle as
// "title, subtitle".
QVariant SearchHitModel::data(const QModelIndex& index, int role) const {
    const SearchHitRow* r = row(index.row());
    if (!r) return {};
    switch (role) {
    case Qt::DisplayRole: return r->title;
    case Qt::AccessibleTextRole: return r->subtitle.isEmpty() ? r->title : r->title + QStringLiteral(", ") + r->subtitle;
    case Qt::AccessibleDescriptionRole: return r->selected ? QStringLiteral("선택됨") : QString();
    case keyRole: return r->key;
    default: return {};
    }
}

// Draws the text run by run, moving x on by the width of each run in the face it is drawn with. It
// leaves the painter's font and pen changed, so callers that care must save and restore.
void paintHighlightedLine(QPainter& p, const QRectF& rect, const QString& text, const QString& query, const QFont& font,
                          const QColor& color, const QColor& highlightFill, const QColor& highlightText) {
    QFont bold = font;
    bold.setWeight(QFont::Bold);
    // Cut with the bold face, the wider of the two, so the runs fit once drawn.
    const QString shown = QFontMetricsF(bold).elidedText(text, Qt::ElideRight, rect.width());
    double x = rect.left();
    // The spans come from the text already cut, so the runs add up to exactly what is drawn,
    // ellipsis included.
    for (const TextSpan& span : highlightSpans(shown, query)) {
        const QFont& f = span.highlighted ? bold : font;
        const double w = QFontMetricsF(f).horizontalAdvance(span.text);
        const QRectF box(x, rect.top(), w, rect.height());
        if (span.highlighted) {
            QPainterPath path;
            // The highlight is one pixel wider than the text on each side and one pixel shorter at
            // top and bottom. The run's advance stays the same, so neighbouring text does not
            // shift.
            path.addRoundedRect(box.adjusted(-1, 1, 1, -1), 3, 3);
            p.fillPath(path, highlightFill);
        }
        p.setFont(f);
        p.setPen(span.highlighted ? highlightText : color);
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, span.text);
        x += w;
        if (x >= rect.right()) break;
    }
}

namespace {

// Where a title that needs a second line breaks, in characters; none when one line holds it.
// Measured in the bold face, the wider of the two, so the highlighted runs fit once drawn.
std::optional<qsizetype> titleBreak(const QString& text, const QFont& font, double width) {
    // Without text or room there is nothing to break, and a row measured before it has a width
    // keeps its one-line height.
    if (text.isEmpty() || width <= 0) return std::nullopt;
    QFont bold = font;
    bold.setWeight(QFont::Bold);
    if (QFontMetricsF(bold).horizontalAdvance(text) <= width) return std::nullopt;
    // Only the first line is laid out, since whatever follows it goes on the second line whole.
    // Breaking at a word is preferred, but a long word may be split anywhere, so a title without
    // spaces still wraps.
    QTextLayout layout(text, bold);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (first.isValid()) first.setLineWidth(width);
    layout.endLayout();
    // A first line that takes no characters or all of them gives no usable break. For a title of
    // 30 characters whose first line holds 18 the result is 18, and paint() draws left(18) above
    // mid(18).
    if (!first.isValid() || first.textLength() <= 0 || first.textLength() >= text.size()) return std::nullopt;
    return first.textLength();
}

}  // namespace

SearchHitDelegate::SearchHitDelegate(Look look, QObject* parent) : QStyledItemDelegate(parent), look_(look) {}

QFont SearchHitDelegate::titleFont(const AppTheme& theme) const {
    return look_ == Look::dialog ? theme.font(TextRole::titleSmall) : theme.font(TextRole::bodyLarge, {}, 600);
}

// Takes off the side insets, the avatar and the gap of 12. A dialog row 680 wide leaves 680 - 40 -
// 36 - 12 = 592; a panel room row 560 wide leaves 560 - 32 - 48 - 12 = 468. paint() repeats the
// insets, avatar sizes and gap, so a change here belongs there too.
double SearchHitDelegate::textWidth(const SearchHitRow& row, double rowWidth) const {
    const bool dialog = look_ == Look::dialog;
    const int avatar = dialog ? 36 : (row.kind == SearchHitRow::Kind::room ? 48 : 32);
    const double side = dialog ? 20 : 16;
    return std::max(0.0, rowWidth - 2 * side - avatar - 12);
}

int SearchHitDelegate::rowHeight(const SearchHitRow& row, const QWidget* widget, int width) const {
    const int base = rowHeight(row.kind);
    // Only room and person titles wrap; the other kinds keep the fixed height of their kind.
    if (row.kind != SearchHitRow::Kind::room && row.kind != SearchHitRow::Kind::person) return base;
    const AppTheme& theme = themeOf(widget);
    const QFont font = titleFont(theme);
    if (!titleBreak(row.title, font, textWidth(row, width))) return base;
    // A second title line: the row grows by it and keeps its insets.
    const double th = QFontMetricsF(font).height(), sh = QFontMetricsF(theme.font(KitText::note)).height();
    // With a title line of 20 and a subtitle line of 16 the block is 40 + 2 + 16 = 58. The 16
    // added below make it 74, which replaces the dialog's base of 56. Rounding up keeps a fraction
    // of a pixel from being cut off.
    const double block = 2 * th + (row.subtitle.isEmpty() ? 0 : 2 + sh);
    return std::max(base, int(std::ceil(block + 16)));
}

int SearchHitDelegate::rowHeight(SearchHitRow::Kind kind) const {
    const bool dialog = look_ == Look::dialog;
    switch (kind) {
    case SearchHitRow::Kind::header: return dialog ? 38 : 30;
    case SearchHitRow::Kind::room: return dialog ? 56 : 64;
    case SearchHitRow::Kind::person: return dialog ? 56 : 52;
    case SearchHitRow::Kind::none: return 44;
    case SearchHitRow::Kind::note: return 44;
    }
    return 48;
}

QSize SearchHitDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = static_cast<const SearchHitModel*>(index.model());
    const SearchHitRow* r = model->row(index.row());
    // The title break depends on the width, so a height can't be given without one. The option's
    // rectangle stands in when there is no widget.
    const int width = option.widget ? option.widget->width() : option.rect.width();
    return {240, r ? rowHeight(*r, option.widget, width) : 48};
}

// Painting and the press test both call this, so the visible button and its clickable area can't
// drift apart. A header row at the origin, 600 wide and 38 high, gives x from 524 to 588 and y
// from 6 to 36.
QRectF SearchHitDelegate::moreRect(const QRectF& row) const { return QRectF(row.right() - 12 - 64, row.top() + 6, 64, row.height() - 8); }

void SearchHitDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = static_cast<const SearchHitModel*>(index.model());
    const SearchHitRow* r = model->row(index.row());
    if (!r) return;
    const QWidget* w = option.widget;
    const AppPalette& pal = AppPalette::of(w);
    const AppTheme& theme = themeOf(w);
    const bool dialog = look_ == Look::dialog;
    const QRectF rect = option.rect;
    // One painter serves many rows, so the pen, font and render hint set below must not leak into
    // the next one.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    switch (r->kind) {
    case SearchHitRow::Kind::header: {
        const QFont f = theme.font(dialog ? 12.5 : 12, 700);
        const double left = dialog ? 20 : 16, top = dialog ? 14 : 8, bottom = 4;
        QRectF text(rect.left() + left, rect.top() + top, rect.width() - left - (dialog ? 12 : 16), rect.height() - top - bottom);
        p->setFont(f);
        p->setPen(pal.textTertiary);
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, r->title);
        if (!r->moreTab.isEmpty()) {
            const QRectF more = moreRect(rect);
            // The hover state belongs to the whole row, so the button is tinted wherever the
            // pointer rests on the header.
            if (option.state & QStyle::State_MouseOver) {
                QPainterPath path;
                path.addRoundedRect(more, 8, 8);
                p->fillPath(path, pal.accentHover);
            }
            p->setFont(theme.font(KitText::chipLabel, {}, 600));
            p->setPen(pal.accent);
            p->drawText(more, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("더보기"));
        }
        break;
    }
    case SearchHitRow::Kind::none:
    case SearchHitRow::Kind::note: {
        const bool note = r->kind == SearchHitRow::Kind::note;
        const double left = note ? 20 : 16;
        p->setFont(theme.font(note ? 12.5 : 14, 400));
        p->setPen(pal.textTertiary);
        // The note starts 12 lower to stand off from the row above, and both texts may wrap inside
        // their fixed height.
        p->drawText(rect.adjusted(left, note ? 12 : 0, -left, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, r->title);
        break;
    }
    case SearchHitRow::Kind::room:
    case SearchHitRow::Kind::person: {
        // Selection wins over hover: a selected row keeps its fill under the pointer.
        if (r->selected) p->fillRect(rect, pal.selectedFill);
        else if (option.state & QStyle::State_MouseOver) p->fillRect(rect, pal.accentHover);
        const bool room = r->kind == SearchHitRow::Kind::room;
        // These sizes, the inset and the gap must equal those in textWidth().
        const int avatar = dialog ? 36 : (room ? 48 : 32);
        const double left = dialog ? 20 : 16, gap = 12;
        const QRectF square(rect.left() + left, rect.center().y() - avatar / 2.0, avatar, avatar);
        if (r->groupTile) paintGroupRoomTile(*p, square, r->title, pal, theme);
        else paintAvatarFace(*p, square, avatarInitials(r->person.name), model->photo(*r), pal, theme);
        const double textLeft = square.right() + gap;
        const double width = textWidth(*r, rect.width());
        const QFont tf = titleFont(theme);
        const QFont subFont = theme.font(KitText::note);
        const double th = QFontMetricsF(tf).height(), sh = QFontMetricsF(subFont).height();
        const bool hasSub = !r->subtitle.isEmpty();
        // The title takes a second line when it needs one; what is left after it ends in an ellipsis.
        const std::optional<qsizetype> cut = titleBreak(r->title, tf, width);
        const int titleLines = cut ? 2 : 1;
        // Title lines and subtitle are centred as one block, so a row without a subtitle has its
        // title in the middle.
        const double block = th * titleLines + (hasSub ? 2 + sh : 0);
        const double top = rect.center().y() - block / 2;
        const QString& q = model->query();
        if (cut) {
            // The halves are trimmed because the space at the break would otherwise indent or pad
            // a line. Each half is matched against the query by itself.
            paintHighlightedLine(*p, QRectF(textLeft, top, width, th), r->title.left(*cut).trimmed(), q, tf, pal.textPrimary,
                                 pal.accentSoft, pal.onAccentSoft);
            paintHighlightedLine(*p, QRectF(textLeft, top + th, width, th), r->title.mid(*cut).trimmed(), q, tf, pal.textPrimary,
                                 pal.accentSoft, pal.onAccentSoft);
        } else {
            paintHighlightedLine(*p, QRectF(textLeft, top, width, th), r->title, q, tf, pal.textPrimary, pal.accentSoft,
                                 pal.onAccentSoft);
        }
        if (hasSub)
            paintHighlightedLine(*p, QRectF(textLeft, top + th * titleLines + 2, width, sh), r->subtitle, q, subFont,
                                 pal.textSecondary, pal.accentSoft, pal.onAccentSoft);
        break;
    }
    }
    p->restore();
}

SearchHitList::SearchHitList(SearchHitDelegate::Look look, QWidget* parent) : QListView(parent) {
    model_ = new SearchHitModel(this);
    delegate_ = new SearchHitDelegate(look, this);
    setModel(model_);
    setItemDelegate(delegate_);
    setUpRowList(this);
    // Set after the shared row-list set-up, so that these values are the ones that hold.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// Adds the real height of every row at the current viewport width, so the result changes with the
// width when titles wrap. The bottom gap is not counted.
int SearchHitList::contentHeight() const {
    int h = 0;
    const int width = viewport()->width();
    for (const SearchHitRow& r : model_->rows()) h += delegate_->rowHeight(r, this, width);
    return h;
}

QSize SearchHitList::sizeHint() const { return {QListView::sizeHint().width(), contentHeight()}; }

QRect SearchHitList::rowRect(const QString& key) const {
    const int row = rowOf(key);
    // The rectangle is in viewport coordinates and so moves as the list scrolls; an unknown key
    // gives a null one.
    return row < 0 ? QRect() : visualRect(model_->index(row));
}

bool SearchHitList::pressedMore(const QModelIndex& index) const {
    const SearchHitRow* r = model_->row(index.row());
    return r && r->kind == SearchHitRow::Kind::header && !r->moreTab.isEmpty() &&
           delegate_->moreRect(visualRect(index)).contains(pressedAt_);
}

void SearchHitList::mousePressEvent(QMouseEvent* event) {
    // Kept before the base handler runs, because that handler emits pressed() and a slot may
    // already ask pressedMore(). The point and visualRect() share the viewport's coordinates.
    pressedAt_ = event->position().toPoint();
    QListView::mousePressEvent(event);
}

}  // namespace kesto

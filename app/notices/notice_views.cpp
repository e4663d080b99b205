/*
 * Shows the notices section: a filterable, paged list and the page of a single notice, each in a
 * phone and a wide form. NoticeList keeps category, page count and filter text in its state
 * object; a change there or in a loaded page leads to refresh, which reads the pages, has
 * composeNoticeList judge them and fills the model or swaps in a state view. The row delegate
 * measures and paints from the same layout function. NoticeView follows the same pattern for one
 * notice and rebuilds its body only when the content differs.
 */
#include "notices/notice_views.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTextLayout>
#include <QTimer>
#include <cmath>

#include "chat/room_back.h"
#include "connections/sample_data_flags.h"
#include "core/chat_records.h"
#include "core/clock.h"
#include "core/section_events.h"
#include "files/intranet_views.h"
#include "mail/html/html_body_view.h"
#include "frame_model/phone_pages.h"
#include "notices/notices_api.h"
#include "ui/panes.h"
#include "ui/content_header.h"
#include "ui/filter_chips.h"
#include "ui/page_forms.h"
#include "ui/paint_utils.h"
#include "ui/palette.h"
#include "ui/progress_ring.h"
#include "ui/row_list.h"
#include "ui/rows.h"
#include "ui/controls.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/window_size_watch.h"

namespace kesto {

namespace {

constexpr int kFooterHeight = 56;
constexpr double kTitleLineHeight = 1.35;

// The text broken into at most `most` lines at the width, the last one cut with an ellipsis.
QStringList wrappedLines(const QString& text, const QFont& font, double width, int most) {
    QStringList lines;
    if (text.isEmpty() || width <= 0) return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        // createLine returns an invalid line once the text is used up, which ends the loop for
        // texts shorter than the limit.
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width has to be set before textLength is read, because it decides where the line
        // breaks.
        line.setLineWidth(width);
        // The last allowed line takes the whole remaining text and elides it. With `most` = 2 the
        // first pass stores a normal line and the second ends here. simplified() folds line breaks
        // in the remainder, so it stays on one line.
        if (lines.size() == most - 1) {
            lines << elidedTextLine(text.mid(line.textStart()).simplified(), font, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// Holds the HTML body at the height its view asks for at the width: a layout item would ask the
// view's own inner layout instead of the view (which has none for heights), and get nothing.
class BodyHolder : public QWidget {
public:
    explicit BodyHolder(IntranetDocumentBody* body) : body_(body) {
        // Reparenting makes this widget the owner, so body_ stays valid as long as the holder
        // does.
        body_->setParent(this);
        body_->installEventFilter(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    bool hasHeightForWidth() const override { return true; }
    // Zero until the document body has an inner view to ask.
    int heightForWidth(int width) const override { return body_->body() ? std::max(0, body_->body()->heightForWidth(width)) : 0; }
    QSize sizeHint() const override { return {0, heightForWidth(std::max(1, width()))}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The body posts a layout request when its content changes size. The outer layout is told
        // through updateGeometry, and the body is placed at once for the case where the holder's
        // own size stays as it is.
        if (watched == body_ && event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            place();
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    // The body fills a holder that is taller than the content, and keeps its full content height
    // in one that is still too short.
    void place() { body_->setGeometry(0, 0, width(), std::max(height(), heightForWidth(width()))); }
    IntranetDocumentBody* body_;
};

// Asks for all the width it is offered, so the card's height is that of its content at that width.
class WideContent : public QWidget {
public:
    explicit WideContent(QWidget* content) { plainColumn(this)->addWidget(content); }
    // A width hint of about four million pixels, far beyond a window, makes the parent give all it
    // has; the height hint remains that of the content.
    QSize sizeHint() const override { return {QWIDGETSIZE_MAX / 4, QWidget::sizeHint().height()}; }
};

QFont titleFont(const AppTheme& theme, bool unread) { return theme.font(KitText::cardTitle, {}, unread ? 700 : 400); }
QFont metaFont(const AppTheme& theme) { return theme.font(KitText::secondary); }

struct RowInsets {
    double h, v, outer;
};
// In order: the inner side inset, the inner top and bottom inset, and the margin outside the card.
// Phone rows run from edge to edge, so their outer margin is 0.
RowInsets rowInsets(bool phone) { return phone ? RowInsets{16, 12, 0} : RowInsets{12, 10, 8}; }

// The geometry of a notice row at a width: the title and meta lines and the height.
struct NoticeRowLayout {
    QStringList title;
    QStringList meta;
    double titleLine = 0, metaLine = 0;
    double height = 0;
};

// Used by both sizeHint and paint. The two must agree on fonts, widths and gaps, or text would be
// cut off or leave a hole in the row.
NoticeRowLayout layoutNoticeRow(const NoticeListRow& r, const AppTheme& theme, double width, bool phone) {
    const RowInsets in = rowInsets(phone);
    NoticeRowLayout l;
    // At a width of 400 the wide form leaves 400 - 16 - 24 = 360 and the phone form 400 - 32 =
    // 368. The floor of 40 keeps the width positive in a view that is still very narrow.
    const double inner = std::max(40.0, width - 2 * in.outer - 2 * in.h);
    const QFont tf = titleFont(theme, r.unread);
    const QFont mf = metaFont(theme);
    l.titleLine = std::ceil(QFontMetricsF(tf).height() * kTitleLineHeight);
    l.metaLine = std::ceil(QFontMetricsF(mf).height() * 1.2);
    // An unread title loses 16 pixels to the dot: 8 for the dot and 8 for the gap after it. Its
    // bolder font is measured too, since it can wrap earlier.
    l.title = wrappedLines(r.notice.title, tf, inner - (r.unread ? 16 : 0), 2);
    // An empty title still takes one line, so the row keeps its height and the dot has a line to
    // sit on.
    if (l.title.isEmpty()) l.title << QString();
    l.meta = wrappedLines(r.meta, mf, inner, 2);
    if (l.meta.isEmpty()) l.meta << QString();
    // For a wide row with a 24 pixel title line and a 16 pixel meta line: 20 + 24 + 4 + 16 + 4 =
    // 68. The last 4 are the 2 pixels paint leaves free above and below the card.
    l.height = 2 * in.v + l.titleLine * l.title.size() + 4 + l.metaLine * l.meta.size() + (phone ? 0 : 4);
    return l;
}

}  // namespace

// ---- rows ------------------------------------------------------------------------------------

NoticeListModel::NoticeListModel(QObject* parent) : KeyedListModel<NoticeListRow>(&NoticeListModel::keyOf, {}, parent) {}

// The key identifies a row across updates of the model. Notice rows are keyed by id; the other
// kinds appear at most once in a list, so a fixed text is enough for them.
QString NoticeListModel::keyOf(const NoticeListRow& row) {
    switch (row.kind) {
    case NoticeListRow::Kind::notice: return QStringLiteral("notice-item-") + row.notice.id;
    case NoticeListRow::Kind::notFetched: return QStringLiteral("notice-not-fetched");
    case NoticeListRow::Kind::more: return QStringLiteral("notice-more");
    case NoticeListRow::Kind::retry: return QStringLiteral("notice-retry");
    case NoticeListRow::Kind::loading: return QStringLiteral("notice-loading");
    }
    return {};
}

QVariant NoticeListModel::data(const QModelIndex& index, int role) const {
    const NoticeListRow* r = row(index.row());
    if (!r) return {};
    switch (role) {
    case KeyRole: return keyOf(*r);
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (r->kind) {
        case NoticeListRow::Kind::notice:
            // The unread mark is painted as a dot only, so the text spells it out for screen
            // readers.
            return (r->unread ? QStringLiteral("안 읽음, ") : QString()) + r->notice.title + QStringLiteral(", ") + r->meta;
        case NoticeListRow::Kind::notFetched: return QStringLiteral("받아 온 공지에서 찾지 못했어요");
        case NoticeListRow::Kind::more: return QStringLiteral("더 보기");
        case NoticeListRow::Kind::retry: return QStringLiteral("다시 시도");
        case NoticeListRow::Kind::loading: return QString();
        }
        return {};
    default: return {};
    }
}

NoticeRow::NoticeRow(bool phone, QObject* parent) : QStyledItemDelegate(parent), phone_(phone) {}

QRectF NoticeRow::dotRect(const QRectF& row) const {
    const RowInsets in = rowInsets(phone_);
    return QRectF(row.left() + in.outer + in.h, row.top() + (phone_ ? 0 : 2) + in.v, 8, 8);
}

QSize NoticeRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The cast relies on the view using NoticeListModel directly; a proxy model in between would
    // break it, here and in paint.
    const auto* model = static_cast<const NoticeListModel*>(index.model());
    const NoticeListRow* r = model->row(index.row());
    const int w = option.widget ? option.widget->width() : option.rect.width();
    if (!r) return {w, 0};
    const AppTheme& theme = themeOf(option.widget);
    switch (r->kind) {
    case NoticeListRow::Kind::notice: return {w, int(std::ceil(layoutNoticeRow(*r, theme, w, phone_).height))};
    // The content painted for this row ends at 16 + 40 + 34 + 22 = 112 pixels, which leaves 20
    // free below it.
    case NoticeListRow::Kind::notFetched: return {w, 132};
    default: return {w, kFooterHeight};
    }
}

void NoticeRow::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = static_cast<const NoticeListModel*>(index.model());
    const NoticeListRow* r = model->row(index.row());
    if (!r) return;
    const AppTheme& theme = themeOf(option.widget);
    const AppPalette& pal = AppPalette::of(theme);
    const QRectF cell(option.rect);
    const bool hovered = option.state & QStyle::State_MouseOver;
    // Paired with the restore at the end, so the cases below leave the switch with break and never
    // return.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    switch (r->kind) {
    case NoticeListRow::Kind::notFetched: {
        const QRectF icon(cell.center().x() - 20, cell.top() + 16, 40, 40);
        paintGlyph(*p, icon, glyph::search, pal.textTertiary, 36);
        p->setPen(pal.textPrimary);
        p->setFont(theme.font(KitText::cardTitle));
        p->drawText(QRectF(cell.left() + 16, icon.bottom() + 8, cell.width() - 32, 24), Qt::AlignCenter,
                    QStringLiteral("받아 온 공지에서 찾지 못했어요"));
        p->setPen(pal.textSecondary);
        p->setFont(theme.font(KitText::secondary));
        p->drawText(QRectF(cell.left() + 16, icon.bottom() + 34, cell.width() - 32, 22), Qt::AlignCenter,
                    QStringLiteral("더 보기를 눌러 이전 공지도 찾아 보세요."));
        break;
    }
    case NoticeListRow::Kind::more:
    case NoticeListRow::Kind::retry: {
        const QString label = r->kind == NoticeListRow::Kind::more ? QStringLiteral("더 보기") : QStringLiteral("다시 시도");
        paintListFooterAction(*p, cell, label, hovered, theme);
        break;
    }
    case NoticeListRow::Kind::loading: break;  // the ring widget over the row
    case NoticeListRow::Kind::notice: {
        const RowInsets in = rowInsets(phone_);
        const NoticeRowLayout l = layoutNoticeRow(*r, theme, cell.width(), phone_);
        QRectF box = cell;
        if (phone_) {
            // Selection wins over hover. The divider below starts at 16, in line with the phone
            // row's text.
            if (r->selected || hovered) p->fillRect(box, r->selected ? pal.selectedFill : pal.hoverFill);
            p->fillRect(QRectF(box.left() + 16, box.bottom() - 1, box.width() - 16, 1), pal.divider);
        } else {
            box = box.adjusted(in.outer, 2, -in.outer, -2);
            p->setPen(Qt::NoPen);
            p->setBrush(r->selected ? pal.selectedFill : hovered ? pal.hoverFill : pal.surface);
            p->drawRoundedRect(box, 10, 10);
            // A selected card is marked by its fill and has no border. For the others the half
            // pixel inset puts the 1 pixel pen on whole pixels inside the card.
            if (!r->selected) {
                p->setPen(QPen(pal.divider, 1));
                p->setBrush(Qt::NoBrush);
                p->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
            }
        }
        const double left = box.left() + in.h;
        const double width = box.width() - 2 * in.h;
        double y = box.top() + in.v;
        double titleLeft = left;
        if (r->unread) {
            // Centred on the first title line, not on the row: a 24 pixel line puts the dot (24 -
            // 8) / 2 = 8 pixels below the line's top.
            const QRectF dot(left, y + (l.titleLine - 8) / 2, 8, 8);
            p->setPen(Qt::NoPen);
            p->setBrush(pal.accent);
            p->drawEllipse(dot);
            // The same 16 pixels that layoutNoticeRow took off the wrapping width; wrapped lines
            // are indented with the first one.
            titleLeft += 16;
        }
        p->setFont(titleFont(theme, r->unread));
        p->setPen(pal.textPrimary);
        for (const QString& line : l.title) {
            p->drawText(QRectF(titleLeft, y, left + width - titleLeft, l.titleLine), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                        line);
            y += l.titleLine;
        }
        // The gap between title and meta that layoutNoticeRow counted into the height.
        y += 4;
        const QFont mf = metaFont(theme);
        const QColor metaColor = r->selected ? pal.textSecondary : pal.textTertiary;
        for (const QString& line : l.meta) {
            drawTabularText(*p, QRectF(left, y, width, l.metaLine), line, mf, metaColor, Qt::AlignLeft);
            y += l.metaLine;
        }
        break;
    }
    }
    p->restore();
}

NoticeListView::NoticeListView(bool phone, QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("notice-list"));
    // The model and the delegate are children of the view, so they go with it.
    model_ = new NoticeListModel(this);
    setModel(model_);
    setItemDelegate(new NoticeRow(phone, this));
    setUpRowList(this);
    setViewportMargins(0, 4, 0, phone ? 16 : 12);
    setAccessibleName(QStringLiteral("공지"));
}

void NoticeListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // Row heights follow the width (titles wrap).
    if (event->oldSize().width() != event->size().width()) scheduleDelayedItemsLayout();
}

// ---- the list --------------------------------------------------------------------------------

NoticeList::NoticeList(Container& container, std::optional<QString> selectedId, bool phonePage, bool searchOpen, QWidget* parent)
    : QWidget(parent), container_(container), selectedId_(std::move(selectedId)), phonePage_(phonePage), searchOpen_(searchOpen),
      state_(new NoticeListState(this)) {
    setObjectName(QStringLiteral("notice-list-pane"));
    plainColumn(this);
    chipHost_ = new QWidget;
    plainColumn(chipHost_);
    ListHeader::Options o;
    o.title = QStringLiteral("공지");
    // Forces the phone form of the header on the phone page; otherwise the option is left unset.
    if (phonePage) o.phoneOverride = true;
    o.extra = chipHost_;
    ListSearchConfig search;
    search.fieldKey = QStringLiteral("notice-search");
    search.hint = QStringLiteral("공지 안에서 찾기");
    search.toggleKey = QStringLiteral("notice-search-toggle");
    search.toggleLabel = QStringLiteral("공지 검색");
    search.maxLength = 200;
    search.phoneOpen = phonePage && searchOpen;
    QPointer<NoticeList> self = this;
    search.onChange = [self](const QString& text) {
        if (self) self->setFilter(text);
    };
    search.onClose = [self] {
        if (self) self->setFilter(QString());
    };
    o.search = search;
    header_ = new ListHeader(o, this);
    layout()->addWidget(header_);
    list_ = new NoticeListView(phonePage, this);
    // Hidden until refresh has rows to show; before that a state view takes its place.
    list_->hide();
    layout()->addWidget(list_);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) { activate(i.row()); });
    connect(list_, &QListView::activated, this, [this](const QModelIndex& i) { activate(i.row()); });
    // Builds the bar with the "전체" chip right away, so the header has its chips before the
    // categories arrive.
    rebuildChips({});
    followPages();
    bindViewAll(this, [this] { refresh(); }, state_->changes, pagesChanged_, on(container_, noticeCategoriesProvider));
    // Beside the routed pages the open notice's row is highlighted.
    if (!phonePage) bindLocation(this, [this](const QString& location) { setSelectedId(noticeIdOfLocation(location)); });
    repaintOnPaletteChange(this);
}

// Rebinds the list to pages 1 to pageCount of the current category. It has to run after each
// change of either value, or the arrival of a newly requested page would not lead to a refresh.
// The bindings are held by QPointer, so one that is already gone is null here and deleting it does
// nothing.
void NoticeList::followPages() {
    for (const QPointer<QObject>& b : pageSubs_) delete b.data();
    pageSubs_.clear();
    for (int n = 1; n <= state_->pageCount; ++n)
        pageSubs_.emplace_back(bindViewChanges(this, container_, noticesProvider(NoticePageKey{state_->category, n}),
                                               [this] { pagesChanged_.notify(); }));
}

void NoticeList::rebuildChips(const std::vector<NoticeCategory>& categories) {
    // chipsBuilt_ is needed because the remembered categories start out empty: without it the
    // first call, with an empty list, would look unchanged and build no bar.
    if (chipsBuilt_ && categories == chipCategories_) return;
    chipsBuilt_ = true;
    chipCategories_ = categories;
    FilterChipBar::Options o;
    o.items.push_back({QStringLiteral("notice-cat-all"), QStringLiteral("전체"), QString()});
    // The "c:" prefix keeps category values apart from the empty value of "전체". Id 7 becomes
    // "c:7", and onSelect cuts the two characters off again.
    for (const NoticeCategory& c : categories) o.items.push_back({QStringLiteral("notice-cat-") + c.id, c.name, QStringLiteral("c:") + c.id});
    o.selected = state_->category ? QStringLiteral("c:") + *state_->category : QString();
    QPointer<NoticeList> self = this;
    o.onSelect = [self](const QString& value) {
        if (!self) return;
        self->chooseCategory(value.isEmpty() ? std::nullopt : std::optional<QString>(value.mid(2)));
    };
    auto* next = new FilterChipBar(o);
    next->setObjectName(QStringLiteral("notice-cats"));
    // Deferred deletion, because the old bar may still be handling an event when the categories
    // change.
    if (chips_) chips_->deleteLater();
    chips_ = next;
    chipHost_->layout()->addWidget(next);
}

void NoticeList::chooseCategory(std::optional<QString> category) {
    // Choosing the current category again keeps the pages already opened.
    if (category == state_->category) return;
    state_->category = std::move(category);
    state_->pageCount = 1;  // the filter text stays
    if (chips_) chips_->setSelected(state_->category ? QStringLiteral("c:") + *state_->category : QString());
    // The new category's page is bound before the notification, so the refresh it causes and the
    // page's later arrival are both covered.
    followPages();
    state_->changes.notify();
}

void NoticeList::setFilter(const QString& text) {
    const QString f = text.trimmed();
    // Compared after trimming, so typing a space at the end does not rebuild the rows.
    if (f == state_->filterText) return;
    state_->filterText = f;
    state_->changes.notify();
}

void NoticeList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // refresh sends the seen mark only from a visible list. If page 1 arrived while this one was
    // hidden, nothing else would run the check again, so becoming visible asks for another pass.
    if (!state_->seenSent) state_->changes.notify();
}

void NoticeList::setSelectedId(std::optional<QString> id) {
    if (id == selectedId_) return;
    selectedId_ = std::move(id);
    refresh();
}

void NoticeList::setSearchOpen(bool open) {
    // Worked out before searchOpen_ is overwritten. Only the step from open to closed clears the
    // search; closing a closed field leaves the filter alone.
    const bool closing = searchOpen_ && !open;
    searchOpen_ = open;
    if (closing) {
        if (SearchField* field = header_->searchField()) {
            field->setText(QString());
            field->editor()->setCursorPosition(0);
        }
        // Set directly as well, so the filter is cleared even when there is no field to empty;
        // setFilter ignores a text it already has.
        setFilter(QString());
    }
    header_->setPhoneOpen(open);
}

// Puts `view` in the list's place, or brings the list back for null. The recorded name lets
// refresh keep a state view that is already up.
void NoticeList::showState(const QString& state, QWidget* view) {
    shownState_ = state;
    other_ = swapListState(list_, layout(), other_, view);
}

void NoticeList::activate(int position) {
    const NoticeListRow* r = list_->rows()->row(position);
    // Null when the position no longer has a row.
    if (!r) return;
    switch (r->kind) {
    case NoticeListRow::Kind::notice:
        // Encoding keeps an id with a slash in one path segment, as noticeIdOfLocation expects
        // when it reads the location back.
        navigateInShell(this, container_, QStringLiteral("/notices/") + encodePathSegment(r->notice.id));
        break;
    case NoticeListRow::Kind::more:
        // Raising the count is the request itself: refresh then reads the additional page, which
        // starts its load. The earlier pages are kept.
        ++state_->pageCount;
        followPages();
        state_->changes.notify();
        break;
    case NoticeListRow::Kind::retry:
        // The retry row stands for the last page, whose number is pageCount, so only that page is
        // loaded again.
        container_.invalidate(noticesProvider(NoticePageKey{state_->category, state_->pageCount}));
        break;
    default: break;
    }
}

void NoticeList::refresh() {
    if (!container_.lifetime()) return;
    const AsyncValue<std::vector<NoticeCategory>>& categories = container_.read(noticeCategoriesProvider);
    // After a failed load the bar falls back to "전체" alone, even if an older list of categories is
    // still held.
    rebuildChips(categories.value && !categories.hasError() ? *categories.value : std::vector<NoticeCategory>{});

    std::vector<NoticePageStatus> pages;
    // pageCount starts again at 1 and only grows, so there is a first page for the front() call
    // below.
    for (int n = 1; n <= state_->pageCount; ++n) {
        const AsyncValue<ListPage<Notice>>& page = container_.read(noticesProvider(NoticePageKey{state_->category, n}));
        NoticePageStatus s;
        s.value = page.value;
        s.loading = page.isLoading();
        s.failed = page.hasError();
        if (s.value)
            for (const Notice& notice : s.value->items)
                if (notice.isNew) state_->newSeenIds.insert(notice.id);
        pages.push_back(std::move(s));
    }
    // The seen mark: once a visit, from all notices, after the build that first sees page 1. Only
    // a list on show marks: the section page keeps a hidden phone list beside the frame's column.
    if (!state_->seenSent && !state_->category && pages.front().value && isVisible()) {
        // Set before the request is queued, so that another refresh in between does not queue a
        // second one.
        state_->seenSent = true;
        QPointer<NoticeList> self = this;
        // Runs after this refresh has finished. The timer is bound to the list, and the pointer is
        // checked again before use.
        QTimer::singleShot(0, this, [self] {
            if (self) self->state_->scope.start(markNoticesSeen(self->container_, self.data()), QStringLiteral("공지 확인"));
        });
    }

    shown_ = composeNoticeList(pages, state_->filterText);
    switch (shown_.body) {
    case NoticeListBody::error: {
        // The error view stays up across repeated refreshes; this guard and the ones in the cases
        // below avoid rebuilding a view that already says the right thing.
        if (shownState_ == QLatin1String("error")) return;
        Container* c = &container_;
        LifeGuard life = container_.lifetime();
        const AsyncValue<ListPage<Notice>>& first = container_.read(noticesProvider(NoticePageKey{state_->category, 1}));
        showState(QStringLiteral("error"), new IntranetErrorView(first.error, [c, life] {
            if (!life.alive()) return;
            // Drops the pages of every category, not just the failed one, along with the
            // categories.
            c->invalidateFamily(noticesProvider);
            c->invalidate(noticeCategoriesProvider);
        }));
        return;
    }
    case NoticeListBody::busy: {
        // Keeping the same ring also keeps its animation from starting over with each refresh.
        if (shownState_ == QLatin1String("loading")) return;
        auto* centre = new QWidget;
        auto* col = plainColumn(centre);
        col->addStretch(1);
        col->addWidget(new ProgressRing(32), 0, Qt::AlignHCenter);
        col->addStretch(1);
        showState(QStringLiteral("loading"), centre);
        return;
    }
    case NoticeListBody::empty: {
        if (shownState_ == QLatin1String("empty")) return;
        auto* empty = new EmptyState(glyph::megaphone, QStringLiteral("공지가 없어요"), QStringLiteral("새 공지가 올라오면 여기에 보여요."));
        empty->setObjectName(QStringLiteral("notice-empty"));
        showState(QStringLiteral("empty"), empty);
        return;
    }
    case NoticeListBody::noMatch: {
        if (shownState_ == QLatin1String("no-match")) return;
        auto* none = new EmptyState(glyph::search, QStringLiteral("찾는 공지가 없어요"), QStringLiteral("다른 낱말로 찾아 보세요."));
        none->setObjectName(QStringLiteral("notice-no-match"));
        showState(QStringLiteral("no-match"), none);
        return;
    }
    case NoticeListBody::list: break;
    }
    // Read once, so all rows are dated against the same moment.
    const QDateTime now = container_.read(clockProvider)->now();
    std::vector<NoticeListRow> rows;
    if (shown_.notFetchedNote) rows.push_back({NoticeListRow::Kind::notFetched, {}, {}, false, false});
    for (const Notice& n : shown_.notices) {
        NoticeListRow r;
        r.notice = n;
        r.meta = noticeListMeta(n, now);
        // Unread if the server says so now or said so earlier in this visit.
        r.unread = n.isNew || state_->newSeenIds.count(n.id) > 0;
        r.selected = selectedId_ && *selectedId_ == n.id;
        rows.push_back(std::move(r));
    }
    NoticeListRow footer;
    switch (shown_.footer) {
    case NoticeFooter::loading: footer.kind = NoticeListRow::Kind::loading; break;
    case NoticeFooter::retry: footer.kind = NoticeListRow::Kind::retry; break;
    case NoticeFooter::more: footer.kind = NoticeListRow::Kind::more; break;
    case NoticeFooter::none: break;
    }
    // Without a footer the row built above is not added, so its default kind has no effect.
    const bool hasFooter = shown_.footer != NoticeFooter::none;
    if (hasFooter) rows.push_back(footer);
    // A null view brings the list widget back in place of the state view.
    if (shownState_ != QLatin1String("list")) showState(QStringLiteral("list"), nullptr);
    list_->rows()->setRows(std::move(rows));
    const bool loadingFooter = shown_.footer == NoticeFooter::loading;
    if (footerRing_) {
        // The old ring's row may have moved or become a notice row, so the widget is looked for
        // across all rows and taken off, and a new one is put on the current last row.
        for (int i = 0; i < list_->rows()->rowCount(); ++i)
            if (list_->indexWidget(list_->rows()->index(i))) list_->setIndexWidget(list_->rows()->index(i), nullptr);
        footerRing_ = nullptr;
    }
    if (loadingFooter) {
        // An index widget is stretched over its whole cell, so a holder is needed to keep the 20
        // pixel ring in the middle.
        auto* holder = new QWidget;
        auto* col = plainColumn(holder);
        footerRing_ = new ProgressRing(20);
        footerRing_->setObjectName(QStringLiteral("notice-footer-progress"));
        col->addWidget(footerRing_, 0, Qt::AlignCenter);
        // The loading footer was pushed last, so it is the final row.
        list_->setIndexWidget(list_->rows()->index(list_->rows()->rowCount() - 1), holder);
    }
}

// ---- the section page --------------------------------------------------------------------------

NoticesSectionPage::NoticesSectionPage(Container& container, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("notice-section-page"));
    toggle_ = new HeaderIconButton(QStringLiteral("notice-search-toggle"), glyph::search, QStringLiteral("공지 검색"),
                                   [this] { toggleSearch(); }, false);
    // Built as a phone page whatever the window's width, because it is used only in the phone
    // form; the desktop form shows a hint to pick a notice.
    list_ = new NoticeList(container, std::nullopt, true, searchOpen_);
    PhoneListPageOptions o;
    o.title = QStringLiteral("공지");
    o.trailing = toggle_;
    o.backToChat = true;
    o.body = withSourceBanner(container, ConnectedSystem::intranet, list_);
    auto* phone = new PhoneListPage(container, std::move(o));
    auto* desktop = new EmptyPane(QStringLiteral("공지"), QStringLiteral("공지를 골라 주세요"), glyph::megaphone);
    desktop->setObjectName(QStringLiteral("empty-pane"));
    forms_ = new PhoneOrDesktop(phone, desktop);
    fillWithChild(this, forms_);
}

// The page owns the open state and passes it to both the button and the list, so the two cannot
// drift apart.
void NoticesSectionPage::toggleSearch() {
    searchOpen_ = !searchOpen_;
    toggle_->setSelected(searchOpen_);
    list_->setSearchOpen(searchOpen_);
}

// ---- one notice --------------------------------------------------------------------------------

NoticeView::NoticeView(Container& container, QString noticeId, QWidget* parent)
    : QWidget(parent), container_(container), noticeId_(std::move(noticeId)) {
    setObjectName(QStringLiteral("notice-view"));
    plainColumn(this);
    // refresh reads the holder itself, so the value handed to the callback is not used.
    bindView(this, container_, noticeDetailProvider(noticeId_), [this](const AsyncValue<NoticeDetail>&) { refresh(); });
}

void NoticeView::reload() {
    // Invalidating starts a new load; its states come back through the binding above.
    if (container_.lifetime()) container_.invalidate(noticeDetailProvider(noticeId_));
}

void NoticeView::replaceBody(QWidget* next) {
    // Deferred because the old body may be the error view whose button has just called reload.
    if (body_) body_->deleteLater();
    body_ = next;
    layout()->addWidget(next);
}

void NoticeView::refresh() {
    const AsyncValue<NoticeDetail>& state = container_.read(noticeDetailProvider(noticeId_));
    QPointer<NoticeView> self = this;
    // An error that is being retried is not shown as one: it falls through to the loading ring, or
    // to the content if an earlier value is held.
    if (state.hasError() && !state.isLoading()) {
        shown_.reset();
        shownState_ = QStringLiteral("error");
        replaceBody(new IntranetErrorView(state.error, [self] {
            if (self) self->reload();
        }));
        return;
    }
    if (!state.value) {
        if (shownState_ == QLatin1String("loading")) return;
        shown_.reset();
        shownState_ = QStringLiteral("loading");
        auto* centre = new QWidget;
        auto* col = plainColumn(centre);
        col->addStretch(1);
        col->addWidget(new ProgressRing(32), 0, Qt::AlignHCenter);
        col->addStretch(1);
        replaceBody(centre);
        return;
    }
    // An equal reload leaves the widgets alone, which keeps the scroll position and the rendered
    // document.
    if (shownState_ == QLatin1String("notice") && shown_ == *state.value) return;
    shown_ = *state.value;
    shownState_ = QStringLiteral("notice");
    const NoticeDetail& d = *state.value;
    const AppTheme& theme = themeOf(this);
    const QDateTime now = container_.read(clockProvider)->now();

    auto* content = new QWidget;
    auto* col = plainColumn(content);
    auto* title = new TextBlock(d.notice.title, theme.font(TextRole::titleMedium), &AppPalette::textPrimary);
    title->setObjectName(QStringLiteral("notice-title"));
    title->setLineHeight(1.4);
    col->addWidget(title);
    col->addSpacing(6);
    auto* meta = new TextBlock(noticeDetailMeta(d.notice, now), theme.font(KitText::secondary), &AppPalette::textSecondary);
    meta->setObjectName(QStringLiteral("notice-detail-meta"));
    meta->setLineHeight(1.6);
    col->addWidget(meta);
    col->addSpacing(12);
    auto* divider = new Divider;
    col->addWidget(divider);
    col->addSpacing(12);
    // A plain layout item would not get a usable height for the HTML body; the holder passes on
    // the height for the current width.
    col->addWidget(new BodyHolder(new IntranetDocumentBody(container_, d.bodyHtml)));
    // The attachment list is added even when it is empty, so only the gap depends on there being
    // attachments.
    if (!d.attachments.empty()) col->addSpacing(14);
    col->addWidget(new IntranetAttachmentList(container_, d.attachments, [self] {
        if (self) self->reload();
    }));

    DetailCard::Options card;
    card.insets = QMargins(18, 16, 18, 16);
    // The wide hint lets the card take the width offered to it, up to the 720 pixels set below.
    auto* detail = new DetailCard(new WideContent(content), card);
    auto* padded = new QWidget;
    auto* pc = plainColumn(padded);
    // The insets follow the window across the phone width, not only the width it was built at.
    const auto inset = [pc](QSize window) {
        pc->setContentsMargins(isPhoneWidth(window.width()) ? QMargins(12, 12, 12, 12) : QMargins(24, 16, 24, 24));
    };
    // Applied once at the current window size; the watch then repeats it when the window changes.
    // The captured layout belongs to `padded`, as does the watch.
    inset((new WindowSizeWatch(padded, inset))->windowSize());
    pc->addWidget(new MaxWidthBox(detail, 720));
    // Takes up the spare height, so a short notice stays at the top of the scroll area.
    pc->addStretch(1);
    auto* scroller = makeClearScrollArea(padded);
    scroller->setObjectName(QStringLiteral("notice-scroll"));
    replaceBody(scroller);
}

NoticeDetailPage::NoticeDetailPage(Container& container, const QString& noticeId, QWidget* parent)
    : QWidget(parent), noticeId_(noticeId) {
    setObjectName(QStringLiteral("notice-detail"));
    auto* phone = new QWidget;
    auto* col = plainColumn(phone);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 16, 4);
    bar->setSpacing(4);
    bar->addWidget(new BackButton([](QWidget* b) { goBackFromRoom(b); }));
    bar->addWidget(new TextBlock(QStringLiteral("공지"), themeOf(phone).font(KitText::sheetTitle), &AppPalette::textPrimary), 1);
    col->addLayout(bar);
    // Each form has its own view of the same notice id. Both read one holder, so the notice is
    // loaded once and a reload in either updates both.
    phoneView_ = new NoticeView(container, noticeId);
    col->addWidget(withSourceBanner(container, ConnectedSystem::intranet, phoneView_), 1);
    paneView_ = new NoticeView(container, noticeId);
    auto* pane = new HeaderedPane(new ContentHeader({QStringLiteral("공지"), nullptr, {}, {}, {}}), paneView_);
    // Both forms are built up front, and a resize across the phone width only switches between
    // them.
    forms_ = new PhoneOrDesktop(phone, pane);
    fillWithChild(this, forms_);
}

}  // namespace kesto

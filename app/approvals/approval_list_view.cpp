/*
 * Shows one approval box as a paged list of documents. Provider changes reach refresh(), which
 * first picks one of four states, error, loading, empty or list; shownState_ keeps it from
 * rebuilding a view that is already up. For the list it joins the loaded pages into rows, marks
 * those with an approval under way and hands them to the model, and the delegate paints from the
 * row alone. Clicks go to activate(), which opens a document, adds a page or reloads the last one;
 * the last two come back through refresh().
 */
#include "approvals/approval_list_view.h"

#include <QBoxLayout>
#include <QPainter>
#include <QScrollBar>

#include "approvals/approval_done_views.h"
#include "approvals/approval_forms.h"
#include "approvals/approvals_api.h"
#include "approvals/pending_approvals.h"
#include "core/bind.h"
#include "core/chat_records.h"
#include "core/clock.h"
#include "core/helpers.h"
#include "core/router.h"
#include "core/section_events.h"
#include "files/intranet_views.h"
#include "ui/panes.h"
#include "ui/buttons.h"
#include "ui/marks.h"
#include "ui/paint_utils.h"
#include "ui/progress_ring.h"
#include "ui/scaffolding.h"
#include "ui/theme.h"
#include "ui/window_size_watch.h"
#include "ui/row_list.h"

namespace kesto {

namespace {

constexpr int kFooterHeight = 56;

// The list with room below its last row (the phone's bottom bar) and above its first.
class BoxListView : public QListView {
public:
    BoxListView(QWidget* parent, int top, int bottom) : QListView(parent) { setViewportMargins(0, top, 0, bottom); }
};

QString rowKey(const ApprovalListRow& r) {
    switch (r.kind) {
    case ApprovalListRow::Kind::document: return QStringLiteral("appr-row-") + r.summary.id;
    case ApprovalListRow::Kind::justApproved: return QStringLiteral("appr-done-") + r.summary.id;
    default: return QStringLiteral("appr-footer");
    }
}

// The list's identity of a row: the document id (its two looks are the same row), or the footer.
QString rowIdentity(const ApprovalListRow& r) {
    // All footer kinds share one identity, so going from loading to more changes one row and does
    // not replace it.
    return r.kind == ApprovalListRow::Kind::document || r.kind == ApprovalListRow::Kind::justApproved ? r.summary.id
                                                                                                     : QStringLiteral("\x01footer");
}

// The sum mirrors the layout in paint(): insets of 12, a first line of at least 22, a gap of 4 and
// a second line as tall as the bold amount. With fonts 17 and 16 high that is 12 + 22 + 4 + 16 +
// 12 = 66.
int documentRowHeight(const AppTheme& theme) {
    const QFontMetricsF title(theme.font(TextRole::titleSmall, 14, 700));
    const QFontMetricsF meta(theme.font(TextRole::labelSmall, 13, 700));
    return int(std::ceil(12 + std::max(title.height(), 22.0) + 4 + meta.height() + 12));
}

}  // namespace

ApprovalListModel::ApprovalListModel(QObject* parent) : KeyedListModel<ApprovalListRow>(rowIdentity, {}, parent) {}

QVariant ApprovalListModel::data(const QModelIndex& index, int role) const {
    const ApprovalListRow* r = row(index.row());
    if (!r) return {};
    switch (role) {
    case KeyRole: return rowKey(*r);
    case KindRole: return int(r->kind);
    // Rows are painted, not made of widgets, so this text is what a screen reader gets. Loading
    // and end rows have none.
    case Qt::AccessibleTextRole:
    case Qt::DisplayRole:
        if (r->kind == ApprovalListRow::Kind::justApproved) return QStringLiteral("방금 승인한 문서");
        if (r->kind == ApprovalListRow::Kind::more) return QStringLiteral("더 보기");
        if (r->kind == ApprovalListRow::Kind::retry) return QStringLiteral("다시 시도");
        if (r->kind == ApprovalListRow::Kind::loading || r->kind == ApprovalListRow::Kind::end) return QString();
        return r->summary.title + QStringLiteral(", ") + r->status.label;
    default: return {};
    }
}

ApprovalListDelegate::ApprovalListDelegate(bool phone, QObject* parent) : QStyledItemDelegate(parent), phone_(phone) {}

QSize ApprovalListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The cast is unchecked: the delegate works only on a view whose model is an ApprovalListModel
    // itself, with no proxy between.
    const auto* model = static_cast<const ApprovalListModel*>(index.model());
    const ApprovalListRow* r = model->row(index.row());
    const int w = option.rect.width();
    if (!r || r->kind == ApprovalListRow::Kind::end) return {w, 0};
    const AppTheme& theme = themeOf(option.widget);
    // Measuring fonts again for each row would be wasted work, so the heights are kept until
    // another theme object comes along.
    if (measuredTheme_ != &theme) {
        measuredTheme_ = &theme;
        documentHeight_ = documentRowHeight(theme);
        justApprovedHeight_ = justApprovedRowHeight(theme);
    }
    switch (r->kind) {
    // The extra height is what paint() takes off again around the box: 1 px above and below when
    // not on a phone, 4 px each for a just-approved row on the phone. A phone document row uses
    // its whole cell.
    case ApprovalListRow::Kind::document: return {w, documentHeight_ + (phone_ ? 0 : 2)};
    case ApprovalListRow::Kind::justApproved: return {w, justApprovedHeight_ + (phone_ ? 8 : 2)};
    default: return {w, kFooterHeight};
    }
}

void ApprovalListDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = static_cast<const ApprovalListModel*>(index.model());
    const ApprovalListRow* r = model->row(index.row());
    if (!r) return;
    const AppTheme& theme = themeOf(option.widget);
    const AppPalette& pal = AppPalette::of(theme);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF cell(option.rect);
    switch (r->kind) {
    case ApprovalListRow::Kind::justApproved: {
        const QRectF box = phone_ ? cell.adjusted(12, 4, -12, -4) : cell.adjusted(8, 1, -8, -1);
        paintJustApprovedRow(*p, box, r->summary, theme);
        break;
    }
    case ApprovalListRow::Kind::more:
    case ApprovalListRow::Kind::retry: {
        const QString label = r->kind == ApprovalListRow::Kind::more ? QStringLiteral("더 보기") : QStringLiteral("다시 시도");
        paintListFooterAction(*p, cell, label, bool(option.state & QStyle::State_MouseOver), theme);
        break;
    }
    case ApprovalListRow::Kind::loading: break;  // the ring widget over the row
    case ApprovalListRow::Kind::end: break;
    case ApprovalListRow::Kind::document: {
        const bool hovered = option.state & QStyle::State_MouseOver;
        QRectF box = cell;
        if (phone_) {
            if (r->selected || hovered) p->fillRect(box, r->selected ? pal.selectedFill : pal.hoverFill);
            p->fillRect(QRectF(box.left() + 16, box.bottom() - 1, box.width() - 16, 1), pal.divider);
            box = box.adjusted(16, 0, -16, 0);
        } else {
            box = box.adjusted(8, 1, -8, -1);
            if (r->selected || hovered) {
                p->setPen(Qt::NoPen);
                p->setBrush(r->selected ? pal.selectedFill : pal.hoverFill);
                p->drawRoundedRect(box, 10, 10);
            }
            box = box.adjusted(12, 0, -12, 0);
        }
        const QRectF inner = box.adjusted(0, 12, 0, -12);
        // First line: the title, then the status mark at the right end.
        const QFont chipFont = theme.font(KitText::captionStrong);
        const QFontMetricsF cm(chipFont);
        // The chip is its text plus 8 px on each side, but at most half the row, so a long label
        // leaves room for the title: in 300 px a label of 40 gives 56, one of 200 gives 150.
        const double chipW = std::min(cm.horizontalAdvance(r->status.label) + 16, inner.width() / 2);
        const double chipH = std::ceil(cm.height() * 1.2 + 2);
        const QFont titleFont = theme.font(TextRole::titleSmall, 14, 700);
        const QFontMetricsF tm(titleFont);
        const double firstH = std::max(tm.height(), 22.0);
        const QRectF chip(inner.right() - chipW, inner.top() + (firstH - chipH) / 2, chipW, chipH);
        const StatusChipColors c = statusChipColors(pal, r->status.tone);
        p->setPen(Qt::NoPen);
        p->setBrush(c.fill);
        p->drawRoundedRect(chip, chipH / 2, chipH / 2);
        drawTabularText(*p, chip.adjusted(8, 0, -8, 0), r->status.label, chipFont, c.text, Qt::AlignCenter);
        const QRectF titleRect(inner.left(), inner.top(), std::max(0.0, chip.left() - 8 - inner.left()), firstH);
        p->setFont(titleFont);
        p->setPen(pal.textPrimary);
        p->drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft, tm.elidedText(r->summary.title, Qt::ElideRight, titleRect.width()));
        // Second line: drafter · department · date, and the amount at the right end.
        const QFont metaFont = theme.font(TextRole::labelSmall, 12);
        const QFont amountFont = theme.font(TextRole::labelSmall, 13, 700);
        const double secondTop = inner.top() + firstH + 4;
        const double secondH = QFontMetricsF(amountFont).height();
        double right = inner.right();
        // The amount is placed first because it decides what is left for the drafter line. With
        // the right edge at 300 and an amount 80 wide, the line ends at 300 - 80 - 12 = 208.
        if (r->summary.total) {
            const QString won = formatWon(*r->summary.total);
            const double w = tabularTextWidth(won, amountFont);
            drawTabularText(*p, QRectF(right - w, secondTop, w, secondH), won, amountFont, pal.textPrimary, Qt::AlignRight);
            right -= w + 12;
        }
        const ApprovalDrafter& d = r->summary.drafter;
        QString meta = appendTitleToName(d.name, d.position, d.title);
        if (!d.department.isEmpty()) meta += QStringLiteral(" · ") + d.department;
        meta += QStringLiteral(" · ") + r->date;
        drawTabularText(*p, QRectF(inner.left(), secondTop, std::max(0.0, right - inner.left()), secondH), meta, metaFont,
                        pal.textSecondary, Qt::AlignLeft);
        break;
    }
    }
    p->restore();
}

void goToApprovalsRoot(QWidget*, Container& container) {
    if (std::shared_ptr<Router> router = container.read(shellRouterHookProvider)->router()) router->go(QStringLiteral("/approvals"));
}

// ---- the view --------------------------------------------------------------------------------

ApprovalListView::ApprovalListView(Container& container, ApprovalBoxKind box, bool standalone, QWidget* parent)
    : QWidget(parent), container_(container), box_(box), standalone_(standalone) {
    setObjectName(QStringLiteral("appr-list-") + approvalBoxKindName(box));
    plainColumn(this);
    list_ = new BoxListView(this, standalone ? 0 : 4, standalone ? 80 : 12);
    list_->setObjectName(QStringLiteral("appr-list"));
    model_ = new ApprovalListModel(list_);
    list_->setModel(model_);
    delegate_ = new ApprovalListDelegate(standalone, list_);
    list_->setItemDelegate(delegate_);
    setUpRowList(list_);
    list_->hide();
    layout()->addWidget(list_);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) { activate(i.row()); });
    connect(list_, &QListView::activated, this, [this](const QModelIndex& i) { activate(i.row()); });
    followPage(1);
    if (box_ == ApprovalBoxKind::todo) bindViewAll(this, [this] { refresh(); }, pagesChanged_, on(container_, pendingApprovalsProvider));
    else bindView(this, pagesChanged_, [this] { refresh(); });
    repaintOnPaletteChange(this);
}

// Every shown page keeps its own subscription, so a change to page 1 still redraws the list when
// page 3 is the last one.
void ApprovalListView::followPage(int page) {
    pageSubs_.push_back(container_.listen(approvalPageProvider(ApprovalPageKey{box_, page}),
                                          [this](const auto*, const auto&) { pagesChanged_.notify(); }));
}

// Setting the same id again does nothing; a new one rebuilds the rows, since the selection is
// stored in each of them.
void ApprovalListView::setOpenId(std::optional<QString> id) {
    if (id == openId_) return;
    openId_ = std::move(id);
    refresh();
}

// The name is kept so that refresh() can tell what is on screen. A null view stands for the list
// itself.
void ApprovalListView::showState(const QString& state, QWidget* view) {
    shownState_ = state;
    other_ = swapListState(list_, layout(), other_, view);
}

void ApprovalListView::activate(int position) {
    const ApprovalListRow* r = model_->row(position);
    if (!r) return;
    switch (r->kind) {
    case ApprovalListRow::Kind::document:
        navigateInShell(this, container_, QStringLiteral("/approvals/") + encodePathSegment(r->summary.id));
        break;
    case ApprovalListRow::Kind::more:
        // The count goes up first, so the new page is followed and then read by refresh() as the
        // last one; its state decides the footer.
        ++pagesShown_;
        followPage(pagesShown_);
        refresh();
        break;
    case ApprovalListRow::Kind::retry:
        // Only the last page is asked for again, as the retry row speaks for that page alone; the
        // rows above stay.
        container_.invalidate(approvalPageProvider(ApprovalPageKey{box_, pagesShown_}));
        break;
    default: break;  // the just-approved row has no tap
    }
}

void ApprovalListView::refresh() {
    if (!container_.lifetime()) return;
    const AsyncValue<ListPage<ApprovalSummary>>& first = container_.read(approvalPageProvider(ApprovalPageKey{box_, 1}));
    // Only a failure of page 1 takes over the whole view; a later page's failure becomes the retry
    // row. An error that is already being retried is passed over here.
    if (first.hasError() && !first.isLoading()) {
        if (shownState_ == QLatin1String("error")) return;
        Container* c = &container_;
        // The callback holds a plain pointer, so it asks the guard whether the container is alive
        // before using it. It invalidates the whole family, the pages of the other boxes included.
        LifeGuard life = container_.lifetime();
        showState(QStringLiteral("error"), new IntranetErrorView(first.error, [c, life] {
            if (life.alive()) c->invalidateFamily(approvalPageProvider);
        }));
        return;
    }
    // Only a missing value shows the ring: a page that reloads while it still has a value goes on
    // to the list.
    if (!first.value) {
        if (shownState_ == QLatin1String("loading")) return;
        auto* centre = new QWidget;
        auto* col = plainColumn(centre);
        col->addStretch(1);
        col->addWidget(new ProgressRing(32), 0, Qt::AlignHCenter);
        col->addStretch(1);
        showState(QStringLiteral("loading"), centre);
        return;
    }
    const PendingApprovalsState pending =
        box_ == ApprovalBoxKind::todo ? container_.read(pendingApprovalsProvider) : PendingApprovalsState{};
    const QDateTime now = container_.read(clockProvider)->now();
    std::vector<ApprovalListRow> rows;
    std::set<QString> seen;
    for (int n = 1; n <= pagesShown_; ++n) {
        const AsyncValue<ListPage<ApprovalSummary>>& page = container_.read(approvalPageProvider(ApprovalPageKey{box_, n}));
        // A page not yet loaded adds no rows; the footer stands for it if it is the last.
        if (!page.value) continue;
        for (const ApprovalSummary& s : page.value->items) {
            // Committed approvals are left out even if the page still has them, while scheduled
            // ones stay as just-approved rows. insert() tells whether the id is new: with one
            // document on pages 1 and 2, the row of page 1 is kept.
            if (pending.committed.count(s.id) || !seen.insert(s.id).second) continue;  // a document moved pages lists once
            ApprovalListRow r;
            r.kind = pending.scheduled.count(s.id) ? ApprovalListRow::Kind::justApproved : ApprovalListRow::Kind::document;
            r.summary = s;
            r.status = approvalRowStatus(box_, s, now);
            r.date = formatApprovalShortDate(s.draftedAt, now);
            r.selected = openId_ && *openId_ == s.id;
            rows.push_back(std::move(r));
        }
    }
    if (rows.empty()) {
        if (shownState_ == QLatin1String("empty")) return;
        QWidget* empty = nullptr;
        if (box_ == ApprovalBoxKind::todo) {
            auto* done = new AppButton(ButtonKind::outlined, QStringLiteral("완료 문서 보기"));
            done->setObjectName(QStringLiteral("appr-empty-done"));
            Container* c = &container_;
            // standalone is copied and the view is held weakly, so the click needs no member of
            // the view after the box has changed. Where the list is not standalone, the route goes
            // back to the root as well.
            const bool standalone = standalone_;
            QPointer<ApprovalListView> self = this;
            connect(done, &QAbstractButton::clicked, done, [c, standalone, self] {
                if (!self) return;
                c->read(selectedApprovalBoxProvider.notifier()).set(ApprovalBoxKind::done);
                if (!standalone) goToApprovalsRoot(self, *c);
            });
            empty = new EmptyState(glyph::badgeCheck, QStringLiteral("지금 결재할 문서가 없어요"),
                                   QStringLiteral("내 차례가 되면 여기에 보여요.\n처리한 문서는 ‘완료’에 있어요."), done);
        } else {
            empty = new EmptyState(glyph::fileText, QStringLiteral("이 문서함에 문서가 없어요"));
        }
        empty->setObjectName(QStringLiteral("appr-empty"));
        showState(QStringLiteral("empty"), empty);
        return;
    }
    const AsyncValue<ListPage<ApprovalSummary>>& last = container_.read(approvalPageProvider(ApprovalPageKey{box_, pagesShown_}));
    // The footer row is always there (empty at the end), so its changes repaint one row rather
    // than lay out the whole list again.
    ApprovalListRow footer;
    footer.kind = ApprovalListRow::Kind::end;
    // Loading is tested before the error, so pressing retry turns the row into the ring even if
    // the old error is still there.
    if (last.isLoading()) footer.kind = ApprovalListRow::Kind::loading;
    else if (last.hasError()) footer.kind = ApprovalListRow::Kind::retry;
    else if (last.value && last.value->hasMore) footer.kind = ApprovalListRow::Kind::more;
    const bool hasFooter = footer.kind != ApprovalListRow::Kind::end;
    rows.push_back(footer);
    if (shownState_ != QLatin1String("list")) showState(QStringLiteral("list"), nullptr);
    model_->setRows(std::move(rows));
    // The small ring of a loading footer: one widget over that row.
    const int lastRow = model_->rowCount() - 1;
    const bool loadingFooter = hasFooter && footer.kind == ApprovalListRow::Kind::loading;
    if (loadingFooter && !footerRing_) {
        auto* holder = new QWidget;
        auto* col = plainColumn(holder);
        footerRing_ = new ProgressRing(20);
        footerRing_->setObjectName(QStringLiteral("appr-footer-progress"));
        col->addWidget(footerRing_, 0, Qt::AlignCenter);
        // The list takes ownership of the holder.
        list_->setIndexWidget(model_->index(lastRow), holder);
    } else if (!loadingFooter && footerRing_) {
        // The ring was tied to the row that was last at the time, say row 20, and the footer may
        // now be row 40, so all rows are searched. Taking an index widget away deletes it, hence
        // the cleared pointer.
        for (int i = 0; i < model_->rowCount(); ++i)
            if (list_->indexWidget(model_->index(i))) list_->setIndexWidget(model_->index(i), nullptr);
        footerRing_ = nullptr;
    }
}

}  // namespace kesto

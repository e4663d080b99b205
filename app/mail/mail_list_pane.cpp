/*
 * Shows a mail folder, or a search in it, as a list that asks for another page whenever its footer
 * comes into view. refresh() is the centre: account, folder, page and selection changes all lead
 * to it, and it picks one state (loading, error, connect, empty or list), subscribes to the pages
 * through followPages and caches their rows in pageRows_. setModelRows then hands changed pages to
 * the model, which MailListDelegate measures and paints. The footer row closes the loop:
 * checkFooterInView raises pagesLoaded_ and calls refresh() again.
 */
#include "mail/mail_list_pane.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <cmath>
#include <map>

#include "calendar/kst_time.h"
#include "core/clock.h"
#include "core/section_events.h"
#include "mail/mail_rules.h"
#include "ui/panes.h"
#include "ui/buttons.h"
#include "ui/filter_chips.h"
#include "ui/icons/filled_star.h"
#include "ui/paint_utils.h"
#include "ui/progress_ring.h"
#include "ui/row_list.h"
#include "ui/rows.h"
#include "ui/scaffolding.h"
#include "ui/theme.h"
#include "ui/window_size_watch.h"

namespace kesto {

namespace {

// The order of the folder tabs in the header.
constexpr MailFolderKind kFolders[] = {MailFolderKind::inbox, MailFolderKind::sent, MailFolderKind::flagged, MailFolderKind::trash};

// The list with room above its first row; the room below is the footer's own (scrolled with the
// rows, so that no row is cut off above an empty band).
class MailRowsView : public QListView {
public:
    explicit MailRowsView(QWidget* parent) : QListView(parent) {}
    // setViewportMargins is protected in QAbstractScrollArea, so it takes a subclass to reach it.
    void setRoom(int top) { setViewportMargins(0, top, 0, 0); }
};

// Below the footer: room for the phone page's floating compose button.
int footerRoom(bool phone) { return phone ? 80 : 12; }

QString rowIdentity(const MailListRow& r) {
    // The footer kinds share one identity, since the list has a single footer that merely changes
    // kind. Mail keys begin with "mail-item-", so they cannot equal it.
    if (r.kind != MailListRow::Kind::mail) return QStringLiteral("\x01footer");
    // Qualified by its page: a page is replaced alone, and a uid on two pages stays two rows.
    QString key = mailRowKey(r.folder, r.summary.uid) + QLatin1Char('@') + QString::number(r.page);
    // For uid 42 on page 2 the key ends in "-42@2"; a second listing on the same page ends in
    // "-42@2#1".
    if (r.repeat) key += QLatin1Char('#') + QString::number(r.repeat);
    return key;
}

QWidget* centredRing() {
    auto* centre = new QWidget;
    auto* col = plainColumn(centre);
    col->addStretch(1);
    col->addWidget(new ProgressRing(32), 0, Qt::AlignHCenter);
    col->addStretch(1);
    return centre;
}

}  // namespace

// The query part is cut off and empty parts are skipped, so the leading slash does not count.
// "/mail/compose" has only two parts and gives no selection; a third part that is no number gives
// none either.
std::optional<MailSelection> mailSelectionOf(const QString& location) {
    const QStringList parts = location.section(QLatin1Char('?'), 0, 0).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() < 3 || parts[0] != QLatin1String("mail")) return std::nullopt;
    const std::optional<MailFolderKind> folder = mailFolderIdByName(parts[1]);
    bool ok = false;
    const qint64 uid = parts[2].toLongLong(&ok);
    if (!folder || !ok) return std::nullopt;
    return MailSelection{*folder, uid};
}

// Carries no page number, unlike rowIdentity, so one mail listed on two pages has this key twice.
QString mailRowKey(MailFolderKind folder, std::int64_t uid) {
    return QStringLiteral("mail-item-") + mailFolderKindName(folder) + QLatin1Char('-') + QString::number(uid);
}

// Sent mail is labelled with its recipients, other folders with the sender; a missing or empty
// name falls back to a fixed text.
QString mailCounterpart(const MailSummary& s, MailFolderKind folder) {
    QString text;
    if (folder == MailFolderKind::sent) {
        QStringList names;
        for (const MailAddress& a : s.to) names << a.displayName();
        text = names.join(QStringLiteral(", "));
    } else if (s.from) {
        text = s.from->displayName();
    }
    return text.isEmpty() ? QStringLiteral("(알 수 없음)") : text;
}

bool mailAccountLinked(Container& container) {
    const AsyncValue<MailAccount>& account = container.read(mailAccountProvider);
    // Two separate conditions: the account may have no value, and an account with a value may
    // still have no address.
    return account.value && account.value->address;
}

// ---- prompts ---------------------------------------------------------------------------------

QWidget* makeMailConnectPrompt(Container& container) {
    auto* connect = new AppButton(ButtonKind::solid, QStringLiteral("설정에서 연결"));
    connect->setObjectName(QStringLiteral("mail-connect"));
    Container* c = &container;
    // The button can outlive the container. The handler therefore carries a guard next to the raw
    // pointer and tests it before using the pointer.
    LifeGuard life = container.lifetime();
    QObject::connect(connect, &QAbstractButton::clicked, connect, [c, life] {
        if (life.alive()) openMailSettings(*c);
    });
    auto* prompt = new EmptyState(glyph::mail, QStringLiteral("메일 계정을 연결해 주세요"), {}, connect);
    prompt->setObjectName(QStringLiteral("mail-connect-prompt"));
    return prompt;
}

QWidget* makeMailErrorPane(Container& container, std::exception_ptr error, std::function<void()> retry) {
    // Tested first: without an account neither a retry nor a new password helps, so the connect
    // prompt replaces the error pane and retry is dropped.
    if (isMailAccountRequired(error)) return makeMailConnectPrompt(container);
    Container* c = &container;
    LifeGuard life = container.lifetime();
    EmptyState* pane = nullptr;
    if (isMailAuthError(error)) {
        auto* settings = new AppButton(ButtonKind::solid, QStringLiteral("메일 계정 설정"));
        settings->setObjectName(QStringLiteral("mail-auth-settings"));
        QObject::connect(settings, &QAbstractButton::clicked, settings, [c, life] {
            if (life.alive()) openMailSettings(*c);
        });
        pane = new EmptyState(glyph::lock, QStringLiteral("메일 비밀번호를 다시 입력해 주세요"), {}, settings);
    } else {
        auto* again = new AppButton(ButtonKind::outlined, QStringLiteral("다시 시도"));
        again->setObjectName(QStringLiteral("mail-retry"));
        // An empty retry function is accepted; the button then does nothing.
        QObject::connect(again, &QAbstractButton::clicked, again, [retry = std::move(retry), life] {
            if (life.alive() && retry) retry();
        });
        pane = new EmptyState(glyph::triangleAlert, mailErrorText(error), {}, again);
    }
    pane->setObjectName(QStringLiteral("mail-error"));
    return pane;
}

// The click callback captures this before the base class is built, so it must run only on a click
// and not during the base's construction.
MailComposeButton::MailComposeButton(Container& container, QWidget* parent)
    : FloatingCreateButton(
          QStringLiteral("메일 쓰기"), glyph::squarePen,
          [this, c = &container, life = container.lifetime()] {
              if (life.alive()) navigateInShell(this, *c, QStringLiteral("/mail/compose"));
          },
          QStringLiteral("mail-compose"), parent) {
    // The button is visible only while the account has an address, since there is nothing to send
    // from without one.
    bindView(this, container, mailAccountProvider, [this](const AsyncValue<MailAccount>& a) {
        const bool linked = a.value && a.value->address;
        setVisible(linked);
        // Hidden before it was ever shown, it gets no hide event: its pill must not show with the page.
        if (!linked && pill()) pill()->hide();
    });
}

// ---- rows ------------------------------------------------------------------------------------

MailListModel::MailListModel(QObject* parent) : KeyedListModel<MailListRow>(rowIdentity, {}, parent) {}

// A row out of range gives an empty QVariant.
QVariant MailListModel::data(const QModelIndex& index, int role) const {
    const MailListRow* r = row(index.row());
    if (!r) return {};
    switch (role) {
    // The key without page or repeat, so it is not unique among the rows; the model tells rows
    // apart by rowIdentity.
    case KeyRole: return r->kind == MailListRow::Kind::mail ? mailRowKey(r->folder, r->summary.uid) : QStringLiteral("mail-footer");
    case KindRole: return int(r->kind);
    case Qt::AccessibleTextRole:
    case Qt::DisplayRole: {
        // The spoken text repeats in words what paint() shows by weight, dot and icons: unread,
        // name, subject, date, attachment, star. The end, more and loading footers have no text.
        if (r->kind == MailListRow::Kind::retry) return QStringLiteral("다시 시도");
        if (r->kind != MailListRow::Kind::mail) return QString();
        QStringList parts;
        if (!r->summary.seen) parts << QStringLiteral("안 읽음");
        parts << r->counterpart << (r->summary.subject.isEmpty() ? QStringLiteral("(제목 없음)") : r->summary.subject) << r->date;
        if (r->summary.hasAttachments) parts << QStringLiteral("첨부");
        if (r->summary.flagged) parts << QStringLiteral("별표");
        return parts.join(QStringLiteral(", "));
    }
    default: return {};
    }
}

// A linear search that returns the first match, so a mail listed twice resolves to its upper row;
// -1 if there is none.
int MailListModel::positionOf(const QString& key) const {
    for (int i = 0; i < rowCount(); ++i)
        if (data(index(i), KeyRole).toString() == key) return i;
    return -1;
}

MailListDelegate::MailListDelegate(bool phone, QObject* parent) : QStyledItemDelegate(parent), phone_(phone) {}

void MailListDelegate::setPhone(bool phone) {
    phone_ = phone;
    // The row height depends on the padding of the layout, so the cached height is dropped by
    // forgetting the theme it was measured for.
    measuredTheme_ = nullptr;
}

namespace {
// Built by both sizeHint() and paint(), so the measured height and the drawn lines come from the
// same fonts.
struct RowFonts {
    QFont counterpartBold, counterpart, date, subjectBold, subject;
    explicit RowFonts(const AppTheme& theme)
        : counterpartBold(theme.font(TextRole::titleSmall)),
          counterpart(theme.font(TextRole::bodyLarge)),
          date(theme.font(TextRole::labelSmall)),
          subjectBold(theme.font(TextRole::labelLarge)),
          subject(theme.font(KitText::secondary)) {}
};
// Measured with the bold font whether or not the mail is unread, so a row keeps its height when it
// is read. The 8 is the unread dot's diameter.
double firstLineHeight(const RowFonts& f) { return std::max({QFontMetricsF(f.counterpartBold).height(), QFontMetricsF(f.date).height(), 8.0}); }
// At least 16, the side of the star and paperclip icons.
double secondLineHeight(const RowFonts& f) { return std::max(QFontMetricsF(f.subjectBold).height(), 16.0); }
}  // namespace

QSize MailListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The cast is unchecked: the delegate works only on a view whose model is a MailListModel
    // itself, not a proxy over one.
    const auto* model = static_cast<const MailListModel*>(index.model());
    const MailListRow* r = model->row(index.row());
    const int w = option.rect.width();
    if (!r) return {w, 0};
    switch (r->kind) {
    case MailListRow::Kind::end:
    // The spare room is part of the footer's height: 24 + 80 = 104 on a phone, 24 + 12 = 36
    // otherwise.
    case MailListRow::Kind::more: return {w, 24 + footerRoom(phone_)};
    case MailListRow::Kind::loading: return {w, 44 + footerRoom(phone_)};
    case MailListRow::Kind::retry: return {w, 56 + footerRoom(phone_)};
    case MailListRow::Kind::mail: break;
    }
    const AppTheme& theme = themeOf(option.widget);
    // Mail rows share one height, so the fonts are measured once for each theme object and not for
    // each row.
    if (measuredTheme_ != &theme) {
        measuredTheme_ = &theme;
        const RowFonts f(theme);
        const int pad = phone_ ? 12 : 10;
        // With line heights of 20 and 18 this gives 12 + 20 + 3 + 18 + 12 = 65 on a phone and 10 +
        // 20 + 3 + 18 + 10 = 61 otherwise. paint() uses the same paddings and the same gap of 3,
        // so change them together.
        rowHeight_ = int(std::ceil(pad + firstLineHeight(f) + 3 + secondLineHeight(f) + pad));
    }
    // The extra 2 are the one-pixel strips paint() leaves above and below the rounded box.
    return {w, rowHeight_ + (phone_ ? 0 : 2)};
}

void MailListDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = static_cast<const MailListModel*>(index.model());
    const MailListRow* r = model->row(index.row());
    if (!r) return;
    const AppTheme& theme = themeOf(option.widget);
    const AppPalette& pal = AppPalette::of(theme);
    // Each way out below has to restore the painter, because the view goes on to use it for the
    // next row.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QRectF cell(option.rect);
    // Takes the room below the footer off again, so the retry label is placed in its own 56 pixels
    // and not in the taller cell.
    if (r->kind != MailListRow::Kind::mail) cell.setHeight(cell.height() - footerRoom(phone_));
    if (r->kind == MailListRow::Kind::retry) {
        const QString label = QStringLiteral("다시 시도");
        paintListFooterAction(*p, cell, label, bool(option.state & QStyle::State_MouseOver), theme);
        p->restore();
        return;
    }
    if (r->kind != MailListRow::Kind::mail) {  // empty space, or the ring widget over the row
        p->restore();
        return;
    }
    const bool hovered = option.state & QStyle::State_MouseOver;
    QRectF box = cell;
    if (phone_) {
        // Selection wins over hover when both apply.
        if (r->selected || hovered) p->fillRect(box, r->selected ? pal.selectedFill : pal.hoverFill);
        // The divider starts at 16, in line with the text, and lies inside the bottom padding, so
        // it needs no height of its own.
        p->fillRect(QRectF(box.left() + 16, box.bottom() - 1, box.width() - 16, 1), pal.divider);
        box = box.adjusted(16, 12, -16, -12);
    } else {
        box = box.adjusted(8, 1, -8, -1);
        if (r->selected || hovered) {
            p->setPen(Qt::NoPen);
            p->setBrush(r->selected ? pal.selectedFill : pal.hoverFill);
            p->drawRoundedRect(box, 10, 10);
        }
        box = box.adjusted(10, 10, -10, -10);
    }
    const bool unread = !r->summary.seen;
    const RowFonts f(theme);
    const double firstH = firstLineHeight(f);
    // First line: the unread dot, the counterpart, the date at the end.
    double left = box.left();
    // The dot takes 8 and a gap of 6, so an unread row's name starts 14 further right than a read
    // one's.
    if (unread) {
        p->setPen(Qt::NoPen);
        p->setBrush(pal.accent);
        p->drawEllipse(QRectF(left, box.top() + (firstH - 8) / 2, 8, 8));
        left += 8 + 6;
    }
    // The date is measured before the name, because the name gets whatever width is left and is
    // elided to it.
    const double dateW = r->date.isEmpty() ? 0 : tabularTextWidth(r->date, f.date);
    const QRectF dateRect(box.right() - dateW, box.top(), dateW, firstH);
    if (dateW > 0) drawTabularText(*p, dateRect, r->date, f.date, pal.textTertiary, Qt::AlignRight);
    const QFont& nameFont = unread ? f.counterpartBold : f.counterpart;
    // In a box from 0 to 300 with a date 40 wide, the date starts at 260 and an unread name gets
    // 260 - 6 - 14 = 240. The floor of zero covers a pane too narrow for the date.
    const QRectF nameRect(left, box.top(), std::max(0.0, dateRect.left() - (dateW > 0 ? 6 : 0) - left), firstH);
    p->setFont(nameFont);
    p->setPen(pal.textPrimary);
    drawTextLine(*p, nameRect, Qt::AlignLeft | Qt::AlignVCenter, elidedTextLine(r->counterpart, nameFont, nameRect.width()));
    // Second line: the subject, then the paperclip and the star.
    const double secondTop = box.top() + firstH + 3;
    const double secondH = secondLineHeight(f);
    // Moves left by 20 for each icon drawn. With the edge at 300 and both icons, the star covers
    // 284 to 300, the paperclip 264 to 280, and the subject ends at 260; without icons it runs to
    // 300.
    double right = box.right();
    if (r->summary.flagged) {
        const QRectF star(right - 16, secondTop + (secondH - 16) / 2, 16, 16);
        // The star painter is given only a size and draws from the origin, so the origin is moved
        // there and put back.
        p->save();
        p->translate(star.topLeft());
        FilledStarPainter(pal.warning).paint(*p, star.size());
        p->restore();
        right -= 16 + 4;
    }
    if (r->summary.hasAttachments) {
        paintGlyph(*p, QRectF(right - 16, secondTop + (secondH - 16) / 2, 16, 16), glyph::paperclip, pal.textTertiary, 16);
        right -= 16 + 4;
    }
    const QFont& subjectFont = unread ? f.subjectBold : f.subject;
    const QString subject = r->summary.subject.isEmpty() ? QStringLiteral("(제목 없음)") : r->summary.subject;
    const QRectF subjectRect(box.left(), secondTop, std::max(0.0, right - box.left()), secondH);
    p->setFont(subjectFont);
    p->setPen(unread ? pal.textPrimary : pal.textSecondary);
    drawTextLine(*p, subjectRect, Qt::AlignLeft | Qt::AlignVCenter, elidedTextLine(subject, subjectFont, subjectRect.width()));
    p->restore();
}

// ---- the pane --------------------------------------------------------------------------------

MailListPane::MailListPane(Container& container, std::optional<bool> phoneLayout, QWidget* parent)
    : QWidget(parent), container_(container), phoneLayout_(phoneLayout), phone_(phoneLayout.value_or(false)) {
    setObjectName(QStringLiteral("mail-list-pane"));
    // Installs the vertical layout that layout() is cast to below and in rebuildHeader().
    plainColumn(this);
    auto* rows = new MailRowsView(this);
    list_ = rows;
    list_->setObjectName(QStringLiteral("mail-list"));
    model_ = new MailListModel(list_);
    list_->setModel(model_);
    delegate_ = new MailListDelegate(phone_, list_);
    list_->setItemDelegate(delegate_);
    setUpRowList(list_);
    rows->setRoom(4);
    // Hidden until refresh() has rows to show; checkFooterInView() ignores a hidden list, so no
    // further page is requested before then.
    list_->hide();
    static_cast<QVBoxLayout*>(layout())->addWidget(list_, 1);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) { activate(i.row()); });
    // Lets the keyboard open a row as a click does.
    connect(list_, &QListView::activated, this, [this](const QModelIndex& i) { activate(i.row()); });
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { checkFooterInView(); });
    // Added rows or a resize can change the range and bring the footer into view without any
    // scrolling.
    connect(list_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { checkFooterInView(); });
    // A layout given by the caller is fixed, so the window is watched only when none was given.
    if (!phoneLayout_) {
        auto* watch = new WindowSizeWatch(this, [this](QSize size) { setPhone(isPhoneWidth(size.width())); });
        if (watch->windowSize().isValid()) phone_ = isPhoneWidth(watch->windowSize().width());
    }
    // One callback serves the account, the folder and changed_, which the page and folder-list
    // subscriptions notify, so every such change ends in refresh().
    bindViewAll(this, [this] { refresh(); }, changed_, on(container, mailAccountProvider), on(container, selectedMailFolderProvider));
    // The selected row follows the address shown, not the click: activate() only navigates, and
    // the selection comes back through here.
    bindLocation(this, [this](const QString& location) { setSelection(mailSelectionOf(location)); });
    repaintOnPaletteChange(this);
}

MailListPane::~MailListPane() = default;

void MailListPane::setPhone(bool phone) {
    if (phoneLayout_ || phone == phone_) return;
    phone_ = phone;
    delegate_->setPhone(phone);
    headerLinked_.reset();  // the header's compose action and search follow the layout
    // Row heights differ between the layouts, so the view has to ask the delegate for them again.
    list_->doItemsLayout();
    refresh();
}

void MailListPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    checkFooterInView();
}

void MailListPane::rebuildHeader(bool linked) {
    // headerLinked_ is an optional: once reset it equals neither true nor false, which is how
    // setPhone() forces a new header.
    if (headerLinked_ == linked) return;
    headerLinked_ = linked;
    if (header_) {
        // Hidden at once but deleted later, because this can be reached from a handler of the
        // header's own controls, which must finish on a living object.
        header_->hide();
        header_->deleteLater();
        header_ = nullptr;
        // The tab bar lives inside the header and goes with it.
        tabs_ = nullptr;
    }
    ListHeader::Options o;
    o.title = QStringLiteral("메일");
    o.phoneOverride = phone_;
    const MailFolderKind open = container_.read(selectedMailFolderProvider);
    if (linked) {
        // The header's callbacks hold a guarded pointer and do nothing once the pane is gone.
        QPointer<MailListPane> self = this;
        if (!phone_) {
            Container* c = &container_;
            o.actions.push_back(new HeaderIconButton(QStringLiteral("mail-compose"), glyph::squarePen, QStringLiteral("메일 쓰기"),
                                                     [self, c] {
                                                         if (self) navigateInShell(self, *c, QStringLiteral("/mail/compose"));
                                                     }));
        }
        FilterChipBar::Options tabs;
        for (MailFolderKind k : kFolders)
            tabs.items.push_back({QStringLiteral("mail-folder-") + mailFolderKindName(k), mailFolderLabel(k), mailFolderKindName(k)});
        // Tabs are identified by the folder's kind name, which onSelect translates back and
        // setCounts() uses as its key.
        tabs.selected = mailFolderKindName(open);
        tabs.onSelect = [self](const QString& value) {
            if (!self) return;
            if (const std::optional<MailFolderKind> k = mailFolderIdByName(value)) self->chooseFolder(*k);
        };
        tabs_ = new FilterChipBar(tabs);
        tabs_->setObjectName(QStringLiteral("mail-folders"));
        o.extra = tabs_;
        ListSearchConfig search;
        search.fieldKey = QStringLiteral("mail-search");
        search.hint = mailFolderLabel(open) + QStringLiteral(" 안에서 찾기");
        search.toggleKey = QStringLiteral("mail-search-toggle");
        search.toggleLabel = QStringLiteral("메일 찾기");
        search.maxLength = 200;
        search.phoneOpen = phone_;
        search.onSubmit = [self](const QString& text) {
            if (self) self->submitSearch(text);
        };
        // Typing does not search; only submitting does. Emptying the field ends the search, but
        // only if one is applied, so clearing unsent text does not reset the paging.
        search.onChange = [self](const QString& text) {
            if (self && text.trimmed().isEmpty() && !self->query_.isEmpty()) self->clearSearch();
        };
        search.onClose = [self] {
            if (self && !self->query_.isEmpty()) self->clearSearch();
        };
        o.search = search;
    }
    header_ = new ListHeader(o);
    // Index 0 puts the header above the list, also when it is made again later.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, header_);
    // A header made again (the window crossed the phone width) shows the search still applied.
    if (linked && !query_.isEmpty() && header_->searchField()) {
        if (!header_->searchFieldShown()) header_->toggleSearch();
        // query_ is not blank here, so the onChange handler above does not mistake this for
        // clearing the search.
        header_->searchField()->setText(query_);
    }
}

// A null view brings the list itself back. The name stored here is what refresh() compares to
// avoid rebuilding a pane already shown, so states must be changed through this method alone.
void MailListPane::showState(const QString& state, QWidget* view) {
    shownState_ = state;
    other_ = swapListState(list_, layout(), other_, view, 1);
}

// Keeps the subscriptions in step with the folder, the query and the number of pages. It must run
// before refresh() reads followedFolder_, and it does nothing when none of the three has changed.
void MailListPane::followPages() {
    const MailFolderKind folder = container_.read(selectedMailFolderProvider);
    if (!accountSubs_.empty() && folder == followedFolder_ && query_ == followedQuery_ && followedPages_ == pagesLoaded_) return;
    // Existing page subscriptions are kept when pages are merely added; another list or a smaller
    // page count drops them, and the loop below makes those still wanted.
    if (folder != followedFolder_ || query_ != followedQuery_ || pagesLoaded_ < followedPages_) unbind(pageSubs_);
    if (folder != followedFolder_ || query_ != followedQuery_) {
        // Another list: its rows start afresh, from the top.
        pageRows_.clear();
        // Makes setModelRows() hand over the complete list next time instead of comparing pages
        // with those of another folder or query.
        modelFromPages_ = false;
    }
    followedFolder_ = folder;
    followedQuery_ = query_;
    if (accountSubs_.empty())
        accountSubs_.emplace_back(bindViewChanges(this, container_, mailFoldersProvider, [this] { changed_.notify(); }));
    // Going from two pages to three finds two subscriptions, so it starts at n = 3 and adds just
    // that one.
    for (int n = int(pageSubs_.size()) + 1; n <= pagesLoaded_; ++n)
        pageSubs_.emplace_back(bindViewChanges(this, container_, mailListPageProvider(MailListKey{folder, n, query_}),
                                               [this] { changed_.notify(); }));
    followedPages_ = pagesLoaded_;
}

// Deleting the binding object ends its subscription. A binding already deleted elsewhere has left
// a null pointer, and deleting null does nothing.
void MailListPane::unbind(std::vector<QPointer<QObject>>& bindings) {
    for (const QPointer<QObject>& b : bindings) delete b.data();
    bindings.clear();
}

// Used when there is no usable account, so that no mail page stays subscribed. The emptied
// accountSubs_ makes the next followPages() subscribe afresh even if folder and query are the
// same.
void MailListPane::dropPages() {
    unbind(pageSubs_);
    pageRows_.clear();
    modelFromPages_ = false;
    unbind(accountSubs_);
    followedPages_ = 0;
}

// Clearing the queued flag lets the new list ask for its own second page.
void MailListPane::backToFirstPage() {
    pagesLoaded_ = 1;
    nextPageQueued_ = false;
    refresh();
}

void MailListPane::chooseFolder(MailFolderKind folder) {
    if (tabs_) tabs_->setSelected(mailFolderKindName(folder));
    // Set before the provider changes: its change leads to refresh(), which would otherwise ask
    // for as many pages of the new folder as the old one had. The query is left alone, so a search
    // carries over to the new folder.
    pagesLoaded_ = 1;
    nextPageQueued_ = false;
    container_.read(selectedMailFolderProvider.notifier()).set(folder);
    // The header is not rebuilt for another folder, so the hint naming the folder is changed in
    // place.
    if (header_ && header_->searchField() && header_->searchField()->editor())
        header_->searchField()->editor()->setPlaceholderText(mailFolderLabel(folder) + QStringLiteral(" 안에서 찾기"));
}

void MailListPane::submitSearch(const QString& text) {
    // Blank text becomes an empty query, which is the plain folder list.
    query_ = text.trimmed();
    backToFirstPage();
}

void MailListPane::clearSearch() {
    query_.clear();
    backToFirstPage();
}

void MailListPane::setSelection(std::optional<MailSelection> selection) {
    // The same address reported again costs no refresh.
    if (selection == selection_) return;
    selection_ = selection;
    refresh();
}

void MailListPane::activate(int position) {
    const MailListRow* r = model_->row(position);
    if (!r) return;
    if (r->kind == MailListRow::Kind::mail) {
        navigateInShell(this, container_,
                        QStringLiteral("/mail/") + mailFolderKindName(r->folder) + QLatin1Char('/') + QString::number(r->summary.uid));
    } else if (r->kind == MailListRow::Kind::retry) {
        // The retry footer reflects the last requested page, so only that page is loaded again and
        // the rows above stay. The other footer kinds ignore activation.
        container_.invalidate(mailListPageProvider(MailListKey{container_.read(selectedMailFolderProvider), pagesLoaded_, query_}));
    }
}

void MailListPane::refresh() {
    if (!container_.lifetime()) return;
    const AsyncValue<MailAccount>& account = container_.read(mailAccountProvider);
    Container* c = &container_;
    LifeGuard life = container_.lifetime();
    // Captures the container and its guard, not the pane, as the error pane's button keeps a copy
    // of it. It reloads the account as well as the list, since either may be what failed.
    const auto retryAll = [c, life] {
        if (!life.alive()) return;
        c->invalidate(mailAccountProvider);
        resetMailList(*c);
    };
    if (!account.value) {
        // Subscriptions go first, so that nothing keeps asking for mail while the account is
        // unknown.
        dropPages();
        rebuildHeader(false);
        if (account.isLoading()) {
            // Compared by name so that repeated refreshes leave the running ring alone instead of
            // restarting it.
            if (shownState_ != QLatin1String("loading")) showState(QStringLiteral("loading"), centredRing());
        } else if (shownState_ != QLatin1String("error")) {
            showState(QStringLiteral("error"), makeMailErrorPane(container_, account.error, retryAll));
        }
        return;
    }
    if (!account.value->address) {
        dropPages();
        rebuildHeader(false);
        if (shownState_ != QLatin1String("connect")) showState(QStringLiteral("connect"), makeMailConnectPrompt(container_));
        return;
    }
    rebuildHeader(true);
    followPages();
    const MailFolderKind folder = followedFolder_;
    if (tabs_) tabs_->setSelected(mailFolderKindName(folder));
    const AsyncValue<std::vector<MailFolder>>& folders = container_.read(mailFoldersProvider);
    if (tabs_ && folders.value) {
        std::map<QString, qint64> counts;
        for (const MailFolder& f : *folders.value) counts[mailFolderKindName(f.kind)] = f.unseen;
        tabs_->setCounts(std::move(counts));
    }
    const AsyncValue<MailListPage>& first = container_.read(mailListPageProvider(MailListKey{folder, 1, query_}));
    // Only the folder list and page 1 can replace the whole pane with an error; a failure on a
    // later page shows as the retry footer below the rows already loaded.
    const std::exception_ptr error = folders.hasError() ? folders.error : first.hasError() ? first.error : nullptr;
    if (error) {
        // A new error replaces the pane shown for an older one.
        showState(QStringLiteral("error"), makeMailErrorPane(container_, error, retryAll));
        return;
    }
    if (!first.value) {
        if (shownState_ != QLatin1String("loading")) showState(QStringLiteral("loading"), centredRing());
        return;
    }
    const QDateTime now = container_.read(clockProvider)->now();
    // The day in Korean time is part of the cache key, because the date texts are formatted
    // relative to now and go stale at midnight.
    const QDate today = kstDateOnly(kstWallClock(now)).date();
    // Keeps the rows of pages already cached and adds empty entries for new ones.
    pageRows_.resize(std::size_t(pagesLoaded_));
    bool anyRows = false;
    for (int n = 1; n <= pagesLoaded_; ++n) {
        PageRows& cache = pageRows_[std::size_t(n - 1)];
        const AsyncValue<MailListPage>& page = container_.read(mailListPageProvider(MailListKey{folder, n, query_}));
        const std::optional<MailListPage>& source = page.value;
        // Compares the page's contents, so a reload that brings the same mails rebuilds no rows.
        if (cache.source != source || cache.today != today) {
            cache.source = source;
            cache.today = today;
            cache.rows.clear();
            // Tells setModelRows() that the model still holds the older rows of this page.
            cache.shown = false;
            std::map<std::int64_t, int> listed;
            if (source) {
                cache.rows.reserve(source->items.size());
                for (const MailSummary& s : source->items) {
                    MailListRow r;
                    r.folder = folder;
                    r.summary = s;
                    r.counterpart = mailCounterpart(s, folder);
                    r.date = formatMailListDate(s.date, now);
                    r.page = n;
                    // Counts earlier rows of the same uid on this page: uid 7 listed twice gets 0,
                    // then 1, which keeps the two row identities apart.
                    r.repeat = listed[s.uid]++;
                    cache.rows.push_back(std::move(r));
                }
            }
        }
        // Done outside the cache check because the selection changes without the page changing.
        // Moving it marks just the pages whose rows gain or lose it.
        for (MailListRow& r : cache.rows) {
            const bool selected = selection_ && selection_->folder == folder && selection_->uid == r.summary.uid;
            if (r.selected != selected) {
                r.selected = selected;
                cache.shown = false;
            }
        }
        anyRows = anyRows || !cache.rows.empty();
    }
    if (!anyRows) {
        const QString state = query_.isEmpty() ? QStringLiteral("empty") : QStringLiteral("search-empty");
        if (shownState_ == state) return;
        auto* empty = query_.isEmpty()
                          ? new EmptyState(glyph::mail, QStringLiteral("메일이 없어요"), QStringLiteral("새 메일이 오면 여기에 보여요."))
                          : new EmptyState(glyph::search, QStringLiteral("찾는 메일이 없어요"),
                                           mailFolderLabel(folder) + QStringLiteral("에서 다른 낱말로 찾아 보세요."));
        empty->setObjectName(QStringLiteral("mail-empty"));
        showState(state, empty);
        return;
    }
    // Only the last requested page decides the footer.
    const AsyncValue<MailListPage>& last = container_.read(mailListPageProvider(MailListKey{folder, pagesLoaded_, query_}));
    MailListRow footer;
    footer.kind = MailListRow::Kind::end;
    // Loading is tested first, so a retry under way shows the ring even if the page still holds
    // its former error.
    if (last.isLoading()) footer.kind = MailListRow::Kind::loading;
    else if (last.hasError()) footer.kind = MailListRow::Kind::retry;
    // A later page without rows ends the paging, whatever it says: a server answering empty pages
    // with `hasMore` would be asked without end.
    else if (last.value && last.value->hasMore && (pagesLoaded_ == 1 || !last.value->items.empty()))
        footer.kind = MailListRow::Kind::more;
    // Kept aside because the footer is moved into the model before the ring is placed.
    const MailListRow::Kind footerKind = footer.kind;
    if (shownState_ != QLatin1String("list")) showState(QStringLiteral("list"), nullptr);
    setModelRows(std::move(footer));
    // Comes after the rows are set, since the ring is attached to the last row of the model as it
    // then stands.
    placeFooterRing(footerKind == MailListRow::Kind::loading);
    checkFooterInView();
}

void MailListPane::setModelRows(MailListRow footer) {
    // The model as the pages were last handed in: replace the changed pages alone.
    if (modelFromPages_ && model_->rowCount() > 0) {
        // The position where the current page starts. With two pages of 50 and the second shrunk
        // to 48, page 1 is skipped, 50 rows from position 50 are replaced by 48, and the position
        // ends at 98.
        int at = 0;
        for (PageRows& cache : pageRows_) {
            int count = 0;
            // Counts the rows the model holds for this page, leaving out the footer. A newly
            // requested page has none, so its rows are inserted at the current position.
            while (at + count < model_->rowCount() - 1) {
                const MailListRow* r = model_->row(at + count);
                if (r->page != int(&cache - pageRows_.data()) + 1) break;
                ++count;
            }
            if (!cache.shown) {
                model_->replaceRows(at, count, cache.rows);
                cache.shown = true;
            }
            at += int(cache.rows.size());
        }
        // Rows of pages no longer requested, before the footer.
        if (model_->rowCount() - 1 > at) model_->replaceRows(at, model_->rowCount() - 1 - at, {});
        // The footer is replaced each time, as its kind can change while the pages do not.
        model_->replaceRows(model_->rowCount() - 1, 1, {std::move(footer)});
        return;
    }
    std::vector<MailListRow> rows;
    for (PageRows& cache : pageRows_) {
        rows.insert(rows.end(), cache.rows.begin(), cache.rows.end());
        cache.shown = true;
    }
    rows.push_back(std::move(footer));
    model_->setRows(std::move(rows));
    // From here on the model matches pageRows_, which the page-by-page path above relies on.
    modelFromPages_ = true;
}

void MailListPane::placeFooterRing(bool loading) {
    const int lastRow = model_->rowCount() - 1;
    if (loading && !footerRing_) {
        auto* holder = new QWidget;
        // The top margin of 12 and the ring of 20 leave 12 below, which fills the 44 that
        // sizeHint() gives the loading footer above its spare room.
        auto* col = plainColumn(holder, QMargins(0, 12, 0, 0));
        footerRing_ = new ProgressRing(20);
        footerRing_->setObjectName(QStringLiteral("mail-footer-progress"));
        col->addWidget(footerRing_, 0, Qt::AlignHCenter | Qt::AlignTop);
        col->addStretch(1);
        // The view takes ownership of the holder and with it the ring.
        list_->setIndexWidget(model_->index(lastRow), holder);
    } else if (!loading && footerRing_) {
        list_->setIndexWidget(model_->index(lastRow), nullptr);  // the footer is always last
        footerRing_ = nullptr;
    }
}

// Called after scrolling, resizing and each refresh that shows rows. It queues at most one page at
// a time, and only for a footer of kind "more", so loading, failed and finished lists ask for
// nothing.
void MailListPane::checkFooterInView() {
    if (nextPageQueued_ || shownState_ != QLatin1String("list") || !list_->isVisible()) return;
    const int lastRow = model_->rowCount() - 1;
    const MailListRow* footer = model_->row(lastRow);
    if (!footer || footer->kind != MailListRow::Kind::more) return;
    if (!list_->visualRect(model_->index(lastRow)).intersects(list_->viewport()->rect())) return;
    // After the frame: the footer has been laid out in view.
    nextPageQueued_ = true;
    // Remembered so the delayed call can tell whether the list has moved on in the meantime.
    const int target = pagesLoaded_ + 1;
    QPointer<MailListPane> self = this;
    QTimer::singleShot(0, this, [self, target] {
        if (!self) return;
        self->nextPageQueued_ = false;
        // If page 4 was queued and a search then went back to page 1, the count is 1 and not 3, so
        // the request is dropped.
        if (self->pagesLoaded_ >= target || self->pagesLoaded_ != target - 1) return;
        self->pagesLoaded_ = target;
        // Follows the new page and checks the footer again, so short pages keep loading until the
        // footer leaves the view or stops being "more".
        self->refresh();
    });
}

}  // namespace kesto

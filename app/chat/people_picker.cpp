/*
 * Lets the user choose people from the organisation tree or by search, and hands the chosen ones
 * back to an awaiting caller. OrgTreePicker flattens the tree into rows, PeoplePickerState holds
 * the query, results and choice, and PeoplePickerView redraws from both in refresh() whenever the
 * state notifies or the org tree provider changes. The delegates paint straight from the row
 * models and ask the state for the check marks. showInviteDialog builds the view, puts it in a
 * phone route frame or a popover, and waits for finish() to deliver a list or nothing.
 */
#include "chat/people_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "core/api_error.h"
#include "core/async.h"
#include "core/bind.h"
#include "core/helpers.h"
#include "core/service_holders.h"
#include "ui/anchored_popover.h"
#include "frame_model/phone_pages.h"
#include "people/people_search.h"
#include "platform/chat_window_scope.h"
#include "link/chat_session.h"
#include "ui/avatar.h"
#include "ui/buttons.h"
#include "ui/content_header.h"
#include "ui/paint_utils.h"
#include "ui/panes.h"
#include "ui/progress_ring.h"
#include "ui/rows.h"
#include "ui/theme.h"

namespace kesto {

// Without a signed-in id nobody is dropped as "me"; the active flag and the excluded ids still
// apply.
bool isEligiblePerson(const Person& person, const std::optional<QString>& myId, const std::set<QString>& excludedIds) {
    return person.active && (!myId || person.id != *myId) && !excludedIds.count(person.id);
}

// Counts the whole subtree, whether or not it is expanded: a unit with 2 eligible members and a
// child unit with 3 gives 5. The same number decides whether a unit is shown at all, so a unit
// whose people are all filtered out disappears together with its children.
int OrgTreePicker::eligibleCount(const OrgUnit& unit, const PersonFilter& eligible) {
    int n = 0;
    for (const Person& p : unit.members) n += eligible(p) ? 1 : 0;
    for (const OrgUnit& child : unit.children) n += eligibleCount(child, eligible);
    return n;
}

// Appends the unit's own row, then, only when it is expanded, its eligible members followed by its
// child units, depth first. It does not test the unit's own count: rows() and the recursive call
// skip units that count 0 before calling it.
void OrgTreePicker::departmentRows(const OrgUnit& unit, int depth, const std::set<QString>& expanded, const PersonFilter& eligible,
                                   std::vector<PickerRow>& out) {
    PickerRow dept;
    dept.kind = PickerRow::Kind::department;
    dept.id = unit.id;
    dept.name = unit.name;
    dept.depth = depth;
    dept.count = eligibleCount(unit, eligible);
    dept.expanded = expanded.count(unit.id) > 0;
    out.push_back(dept);
    // A collapsed unit still contributes its heading and count, but nothing below it is walked
    // into rows.
    if (!dept.expanded) return;
    for (const Person& p : unit.members) {
        if (!eligible(p)) continue;
        PickerRow row;
        row.id = p.id;
        row.person = p;
        row.depth = depth;
        // Members sit one step of 16 to the right of their department's heading: at depth 1 the
        // heading is shifted by 16 and its members by 32.
        row.indent = 16 * depth + 16;
        out.push_back(std::move(row));
    }
    for (const OrgUnit& child : unit.children)
        if (eligibleCount(child, eligible) > 0) departmentRows(child, depth + 1, expanded, eligible, out);
}

// Several roots are listed one after the other, each starting at depth 0. An empty result means
// that no eligible person exists in the tree, which the view answers with a hint text instead of a
// list.
std::vector<PickerRow> OrgTreePicker::rows(const OrgTree& tree, const std::set<QString>& expanded, const PersonFilter& eligible) {
    std::vector<PickerRow> out;
    for (const OrgUnit& root : tree)
        if (eligibleCount(root, eligible) > 0) departmentRows(root, 0, expanded, eligible, out);
    return out;
}

// The first call opens the root units, so the list starts with their members and direct child
// units visible. An expanded set that exists but is empty is a different state from no set: it
// means the user has closed everything, and the roots are not opened again.
std::vector<PickerRow> OrgTreePicker::rowsOf(const OrgTree& tree, const PersonFilter& eligible) {
    if (!expanded) {
        expanded.emplace();
        for (const OrgUnit& root : tree) expanded->insert(root.id);
    }
    return rows(tree, *expanded, eligible);
}

void OrgTreePicker::toggle(const QString& unitId) {
    if (!expanded) expanded.emplace();
    // erase returns how many ids it removed, so 0 means the unit was closed and has to be opened
    // now.
    if (!expanded->erase(unitId)) expanded->insert(unitId);
}

// Adds ids to the set without clearing it. When it runs before the first rowsOf(), the set it
// creates also keeps rowsOf() from applying its roots-only start.
void OrgTreePicker::expandAll(const OrgTree& tree) {
    if (!expanded) expanded.emplace();
    std::function<void(const OrgTree&)> walk = [&](const OrgTree& units) {
        for (const OrgUnit& u : units) {
            expanded->insert(u.id);
            walk(u.children);
        }
    };
    walk(tree);
}

// With nobody chosen the label stands alone; with 3 chosen it becomes "3명 " followed by the label.
QString pickerConfirmText(const QString& label, int chosen) {
    return chosen == 0 ? label : QString::number(chosen) + QStringLiteral("명 ") + label;
}

// ---- state -------------------------------------------------------------------------------------

PeoplePickerState::PeoplePickerState(std::shared_ptr<Clock> clock, Search search, PersonFilter eligible, QObject* parent)
    : QObject(parent), clock_(std::move(clock)), search_(std::move(search)), eligible_(std::move(eligible)) {}

// A search may still be suspended when the state goes. Its coroutine holds its own reference to
// the alive flag, so it can read the flag after this object is gone and leave without touching a
// member.
PeoplePickerState::~PeoplePickerState() {
    *alive_ = false;
    debounce_.reset();
}

// Each edit replaces the pending timer, so a search starts only after the typing has paused for
// kDebounce. The trimmed query is stored at once, which lets the view switch between tree and
// results before the search runs. Text made only of spaces counts as empty.
void PeoplePickerState::onQueryChanged(const QString& text) {
    debounce_.reset();
    query_ = text.trimmed();
    if (!query_.isEmpty()) {
        const QString q = query_;
        debounce_ = clock_->startTimer(kDebounce, [this, q] {
            debounce_.reset();
            runSearch(q);
        });
    } else {
        // A search still out is ignored from now on.
        ++generation_;
        // Clearing the results here keeps the next query from opening on the people found for the
        // previous one.
        results_.clear();
        searching_ = false;
    }
    changes.notify();
}

// The query is taken by value because the coroutine outlives the call that started it. Each run
// takes a new generation number and may write its outcome only while that number is still the
// latest: if run 1 answers after run 2 has started, 1 no longer equals 2 and the answer is
// dropped, leaving searching_ to run 2.
QCoro::Task<void> PeoplePickerState::runSearch(QString query) {
    const std::shared_ptr<bool> alive = alive_;
    const int generation = ++generation_;
    searching_ = true;
    changes.notify();
    try {
        std::vector<Person> found = co_await search_(query);
        // The alive flag has to be tested first: generation_ is a member and must not be read once
        // the object is destroyed.
        if (!*alive || generation != generation_) co_return;
        results_.clear();
        for (Person& p : found)
            if (eligible_(p)) results_.push_back(std::move(p));
        searching_ = false;
        error_.reset();
        changes.notify();
    } catch (const ApiError& e) {
        // A failure that arrives late is dropped like a late answer, so an old query cannot put
        // its error over a newer one.
        if (!*alive || generation != generation_) co_return;
        searching_ = false;
        // Only the message changes here; the results of the last successful search stay in place.
        error_ = e.message();
        changes.notify();
    }
}

bool PeoplePickerState::isChosen(const QString& id) const {
    return std::any_of(chosen_.begin(), chosen_.end(), [&](const Person& p) { return p.id == id; });
}

// People are matched by id, so someone picked from the tree can be taken off again from the
// results or the chips, even if the two copies differ in other fields. New people go to the end,
// which keeps the chips in the order of choosing.
void PeoplePickerState::toggle(const Person& person) {
    const auto it = std::find_if(chosen_.begin(), chosen_.end(), [&](const Person& p) { return p.id == person.id; });
    if (it != chosen_.end()) chosen_.erase(it);
    else chosen_.push_back(person);
    error_.reset();
    // Notify last: person may refer to a row inside one of the view's models, and a listener may
    // replace those rows.
    changes.notify();
}

// ---- lists ---------------------------------------------------------------------------------------

namespace {
// The prefix keeps a department and a person with the same id apart, since the model needs
// distinct keys within a list.
QString pickerRowKey(const PickerRow& r) {
    return (r.kind == PickerRow::Kind::department ? QStringLiteral("org-dept-") : QStringLiteral("invite-pick-")) + r.id;
}
}  // namespace

PickerRowModel::PickerRowModel(QObject* parent) : KeyedListModel(pickerRowKey, {}, parent) {}

// Gives only the spoken or plain text and the key. The delegates take everything else directly
// from rows(), so a new visible field needs no role here.
QVariant PickerRowModel::data(const QModelIndex& index, int role) const {
    const PickerRow* r = row(index.row());
    if (!r) return {};
    const bool dept = r->kind == PickerRow::Kind::department;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return dept ? r->name + QStringLiteral(" ") + QString::number(r->count) : r->person.name;
    case Qt::UserRole: return pickerRowKey(*r);
    default: return {};
    }
}

namespace {

// Paints both the tree and the search results. It casts the index's model to PickerRowModel, so a
// list using it must have that model set directly, without a proxy in between. Whether a person is
// chosen is asked from the state at paint time, not stored in the row.
class PickerRowDelegate : public QStyledItemDelegate {
public:
    PickerRowDelegate(QListView* view, const PeoplePickerState* state) : QStyledItemDelegate(view), view_(view), state_(state) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const auto& rows = static_cast<const PickerRowModel*>(index.model())->rows();
        // Headings are 44 high and people 60, which is why the lists turn uniform item sizes off.
        // The width is only nominal.
        return {200, rows[std::size_t(index.row())].kind == PickerRow::Kind::department ? 44 : 60};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto& r = static_cast<const PickerRowModel*>(index.model())->rows()[std::size_t(index.row())];
        const AppPalette& pal = AppPalette::of(view_);
        const AppTheme& theme = themeOf(view_);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(option.rect).adjusted(4, 1, -4, -1);
        if (option.state & QStyle::State_MouseOver) {
            p->setPen(Qt::NoPen);
            p->setBrush(pal.hoverFill);
            p->drawRoundedRect(box, 10, 10);
        }
        if (r.kind == PickerRow::Kind::department) {
            double x = box.left() + 8 + 16 * r.depth;
            paintGlyph(*p, QRectF(x, box.top(), 18, box.height()), r.expanded ? glyph::chevronDown : glyph::chevronRight,
                       pal.textTertiary, 16);
            paintGlyph(*p, QRectF(x + 20, box.top(), 20, box.height()), glyph::building, pal.textSecondary, 16);
            const QFont f = theme.font(TextRole::titleSmall);
            const QString count = QString::number(r.count);
            // The 12 of extra width are split by the drawing below: the count is right-aligned in
            // cw - 8, so 8 remain free at the right edge and 4 towards the name.
            const double cw = QFontMetricsF(theme.font(KitText::chipLabel)).horizontalAdvance(count) + 12;
            // The name starts 46 after x: 18 for the chevron, 2 between, 20 for the building and 6
            // before the text. What is left after the count is the width the name is elided to.
            const QRectF t(x + 46, box.top(), box.right() - x - 46 - cw, box.height());
            p->setFont(f);
            p->setPen(pal.textPrimary);
            p->drawText(t, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, QFontMetricsF(f).elidedText(r.name, Qt::ElideRight, t.width()));
            p->setFont(theme.font(KitText::chipLabel));
            p->setPen(pal.textTertiary);
            p->drawText(QRectF(box.right() - cw, box.top(), cw - 8, box.height()), Qt::AlignVCenter | Qt::AlignRight, count);
        } else {
            const double x = box.left() + 8 + r.indent;
            const QRectF face(x, box.center().y() - 23, 46, 46);
            paintAvatarFace(*p, face, avatarInitials(r.person.name), QImage(), pal, theme);
            // An empty presence is treated like "offline": neither gets a dot.
            if (r.person.presence != QLatin1String("offline") && !r.person.presence.isEmpty()) {
                paintPresenceDot(*p, QRectF(face.right() - 12, face.bottom() - 12, 14, 14), r.person.presence, pal);
            }
            // Keeps 40 free for the mark, which is 22 wide and begins 32 from the right edge,
            // leaving 8 between it and the text.
            const double right = box.right() - 40;
            const QFont nameFont = theme.font(KitText::nameLabel);
            const QString name = appendTitleToName(r.person.name, r.person.position, r.person.title);
            const QString dept = r.person.departmentName.value_or(QString());
            // Centres the text block: name 20, gap 2 and department 16 make 38, so it starts 19
            // above the middle. A name alone is 20 high and starts 10 above.
            const double top = dept.isEmpty() ? box.center().y() - 10 : box.center().y() - 19;
            p->setFont(nameFont);
            p->setPen(pal.textPrimary);
            const QRectF nameBox(face.right() + 12, top, right - face.right() - 12, 20);
            p->drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                        QFontMetricsF(nameFont).elidedText(name, Qt::ElideRight, nameBox.width()));
            if (!dept.isEmpty()) {
                const QFont df = theme.font(TextRole::bodySmall);
                p->setFont(df);
                p->setPen(pal.textSecondary);
                const QRectF d(nameBox.left(), top + 22, nameBox.width(), 16);
                p->drawText(d, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, QFontMetricsF(df).elidedText(dept, Qt::ElideRight, d.width()));
            }
            const QRectF mark(box.right() - 32, box.center().y() - 11, 22, 22);
            if (state_->isChosen(r.person.id)) {
                p->setPen(Qt::NoPen);
                p->setBrush(pal.accent);
                p->drawEllipse(mark);
                paintGlyph(*p, mark, glyph::check, pal.onAccent, 14);
            } else {
                p->setPen(QPen(pal.border, 1.5));
                p->setBrush(Qt::NoBrush);
                // The circle is drawn 1 smaller on each side so that the 1.5 wide outline, which
                // spreads 0.75 to either side of its path, stays inside the mark's box.
                p->drawEllipse(mark.adjusted(1, 1, -1, -1));
            }
        }
        p->restore();
    }

private:
    QListView* view_;
    const PeoplePickerState* state_;
};

// The chosen people in a row: avatar, name, and the remove control over the top right corner.
class ChipDelegate : public QStyledItemDelegate {
public:
    explicit ChipDelegate(QListView* view) : QStyledItemDelegate(view), view_(view) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {74, 88}; }
    // The control's place in a cell, shared by paint() and the view's click test so that both
    // agree. It spans 45 to 67 across the cell while the face ends at 63, so it juts out 4 past
    // the face on the right and, from 4 against 8, 4 above it.
    static QRectF removeRect(const QRect& cell) { return {cell.left() + 74 - 11 - 22 + 4.0, cell.top() + 4.0, 22, 22}; }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto& r = static_cast<const PickerRowModel*>(index.model())->rows()[std::size_t(index.row())];
        const AppPalette& pal = AppPalette::of(view_);
        const AppTheme& theme = themeOf(view_);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The 52 wide face is centred in the 74 wide cell, which leaves 11 on each side.
        const QRectF face(option.rect.left() + 11, option.rect.top() + 8, 52, 52);
        paintAvatarFace(*p, face, avatarInitials(r.person.name), QImage(), pal, theme);
        const QRectF x = removeRect(option.rect);
        p->setPen(Qt::NoPen);
        // A larger disc in the surface colour goes underneath first; the 2 left uncovered around
        // the darker disc separate it from the avatar.
        p->setBrush(pal.surface);
        p->drawEllipse(x);
        p->setBrush(pal.strongFill);
        p->drawEllipse(x.adjusted(2, 2, -2, -2));
        paintGlyph(*p, x, glyph::close, pal.onStrongFill, 12);
        const QFont f = theme.font(TextRole::bodySmall, {}, 500);
        p->setFont(f);
        p->setPen(pal.textPrimary);
        const QRectF t(option.rect.left() + 2, face.bottom() + 4, 70, 18);
        p->drawText(t, Qt::AlignCenter | Qt::TextSingleLine, QFontMetricsF(f).elidedText(r.person.name, Qt::ElideRight, t.width()));
        p->restore();
    }

private:
    QListView* view_;
};

// Common setup for the chips, the tree and the results. The list is returned without a parent, so
// the caller has to put it into a layout. The view does not own the model either; here the models
// are children of the PeoplePickerView.
QListView* pickerList(const QString& key, QAbstractItemModel* model) {
    auto* v = new QListView;
    v->setObjectName(key);
    v->setModel(model);
    v->setFrameShape(QFrame::NoFrame);
    v->setUniformItemSizes(false);
    // The choice lives in PeoplePickerState and may include people not in the current list, so the
    // list view's own selection is switched off.
    v->setSelectionMode(QAbstractItemView::NoSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Together with the hover attribute below, this makes the list track the row under the
    // pointer, which the row delegate needs for its hover fill.
    v->setMouseTracking(true);
    v->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    v->viewport()->setAttribute(Qt::WA_Hover);
    return v;
}

}  // namespace

// ---- view ----------------------------------------------------------------------------------------

PeoplePickerView::PeoplePickerView(Container& container, PeoplePicker options, PeoplePickerState::Search search, bool phone,
                                   QWidget* parent)
    : QWidget(parent), container_(container), life_(container.lifetime()), o_(std::move(options)) {
    setObjectName(QStringLiteral("people-picker"));
    const std::shared_ptr<ChatSession> session = container.read(chatSessionProvider);
    const std::optional<QString> me = session ? std::optional<QString>(session->account.id) : std::nullopt;
    const std::set<QString> excluded = o_.excludedIds;
    // Captures copies, not the view's members, because the state keeps this filter for its whole
    // life and applies it to each search answer.
    PersonFilter eligible = [me, excluded](const Person& p) { return isEligiblePerson(p, me, excluded); };
    // Created before the lists because their row delegates keep this pointer.
    state_ = new PeoplePickerState(container.read(clockProvider), std::move(search), eligible, this);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 8, 16, 16);
    col->setSpacing(8);
    auto* head = new QHBoxLayout;
    auto* title = new QLabel(o_.title);
    title->setObjectName(QStringLiteral("invite-title"));
    title->setFont(themeOf(this).font(KitText::sheetTitle));
    title->setTextFormat(Qt::PlainText);
    head->addWidget(title, 1);
    head->addWidget(new HeaderIconButton(QStringLiteral("invite-cancel"), glyph::close, QStringLiteral("취소"),
                                         [this] { finish(std::nullopt); }));
    col->addLayout(head);
    if (o_.note) {
        auto* note = new QLabel(*o_.note);
        note->setObjectName(QStringLiteral("invite-note"));
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        note->setFont(themeOf(this).font(KitText::note));
        col->addWidget(note);
    }
    chipModel_ = new PickerRowModel(this);
    chips_ = pickerList(QStringLiteral("invite-chips"), chipModel_);
    chips_->setFlow(QListView::LeftToRight);
    chips_->setWrapping(false);
    chips_->setFixedHeight(88);
    chips_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chips_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chips_->setItemDelegate(new ChipDelegate(chips_));
    connect(chips_, &QListView::clicked, this, [this](const QModelIndex& i) {
        // clicked() reports only the index, so the pointer's position is looked up to tell a press
        // on the remove control from one elsewhere on the chip.
        const QPoint at = chips_->viewport()->mapFromGlobal(QCursor::pos());
        // The 22 wide control accepts clicks 6 beyond each side, giving a 34 by 34 target. A click
        // on the rest of the chip does nothing.
        if (!ChipDelegate::removeRect(chips_->visualRect(i)).adjusted(-6, -6, 6, 6).contains(at)) return;
        state_->toggle(chipModel_->rows()[std::size_t(i.row())].person);
    });
    col->addWidget(chips_);
    SearchField::Options so;
    so.key = QStringLiteral("invite-search");
    so.hint = QStringLiteral("이름 또는 부서로 검색");
    so.autofocus = true;
    so.onChange = [this](const QString& text) { state_->onQueryChanged(text); };
    field_ = new SearchField(so);
    col->addWidget(field_);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setObjectName(QStringLiteral("invite-divider"));
    col->addWidget(divider);

    auto* bodyHost = new QWidget;
    // Holds four pages, of which refresh() shows one: the tree, the results, a centred text, or
    // the progress ring.
    body_ = new QStackedLayout(bodyHost);
    treeModel_ = new PickerRowModel(this);
    tree_ = pickerList(QStringLiteral("invite-org"), treeModel_);
    tree_->setItemDelegate(new PickerRowDelegate(tree_, state_));
    resultModel_ = new PickerRowModel(this);
    results_ = pickerList(QStringLiteral("invite-results"), resultModel_);
    results_->setItemDelegate(new PickerRowDelegate(results_, state_));
    for (auto [view, model] : {std::pair{tree_, treeModel_}, std::pair{results_, resultModel_}})
        connect(view, &QListView::clicked, this, [this, model](const QModelIndex& i) { rowClicked(model->rows()[std::size_t(i.row())]); });
    bodyText_ = new QLabel;
    bodyText_->setObjectName(QStringLiteral("invite-body-text"));
    bodyText_->setAlignment(Qt::AlignCenter);
    bodyText_->setWordWrap(true);
    bodyText_->setTextFormat(Qt::PlainText);
    auto* spinnerHost = new QWidget;
    auto* spinnerCol = new QVBoxLayout(spinnerHost);
    spinnerCol->addWidget(new ProgressRing(28), 0, Qt::AlignCenter);
    spinnerHost->setObjectName(QStringLiteral("invite-loading"));
    body_->addWidget(tree_);
    body_->addWidget(results_);
    body_->addWidget(bodyText_);
    body_->addWidget(spinnerHost);
    // treeHost_ is the page with the progress ring; it shows while the org tree has neither a
    // value nor an error.
    treeHost_ = spinnerHost;
    col->addWidget(bodyHost, 1);
    error_ = new QLabel;
    error_->setObjectName(QStringLiteral("invite-error"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    col->addWidget(error_);
    submit_ = new AppButton(ButtonKind::solid, o_.confirmLabel);
    submit_->setObjectName(QStringLiteral("invite-submit"));
    submit_->setFixedHeight(phone ? 60 : 52);
    submit_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(submit_, &QAbstractButton::clicked, this, [this] {
        // An empty choice is never delivered from here, so a list that reaches onFinished through
        // this button has at least one person.
        if (!state_->chosen().empty()) finish(state_->chosen());
    });
    col->addWidget(submit_);

    // Bound at the end of the constructor because refresh() uses the widgets and models created
    // above.
    bindViewAll(this, [this] { refresh(); }, state_->changes, on(container, orgTreeProvider));
}

// Opening a department changes only orgTree_, which notifies nobody, so the view is refreshed by
// hand. Choosing a person goes through the state, whose notification brings the refresh. The row
// may belong to the model being refilled, so it must not be used after either call.
void PeoplePickerView::rowClicked(const PickerRow& row) {
    if (row.kind == PickerRow::Kind::department) {
        orgTree_.toggle(row.id);
        refresh();
        return;
    }
    state_->toggle(row.person);
}

// Does what a click would do, for a row given by its id. It looks in the results while they are
// the shown page and in the tree's rows otherwise; an id that is not listed is ignored.
void PeoplePickerView::tapRow(const QString& id) {
    // The return right after the match matters: rowClicked() can replace the rows this loop is
    // walking over.
    for (const PickerRowModel* model : {body_->currentWidget() == results_ ? resultModel_ : treeModel_})
        for (const PickerRow& r : model->rows())
            if (r.id == id) return rowClicked(r);
}

void PeoplePickerView::expandAll() {
    const AsyncValue<OrgTree>& tree = container_.read(orgTreeProvider);
    // Nothing can be opened before the tree has loaded, so the call is then dropped, not
    // remembered.
    if (!tree.value) return;
    orgTree_.expandAll(*tree.value);
    refresh();
}

// Brings every widget in line with the state and the org tree, in any order of events. A non-empty
// query decides for the results page, whatever the tree is doing, so search works even when the
// tree failed to load.
void PeoplePickerView::refresh() {
    // The container is read below, so a late notification after its end must stop here.
    if (!life_.alive()) return;
    const std::shared_ptr<ChatSession> session = container_.read(chatSessionProvider);
    const std::optional<QString> me = session ? std::optional<QString>(session->account.id) : std::nullopt;
    const std::set<QString> excluded = o_.excludedIds;
    const PersonFilter eligible = [me, excluded](const Person& p) { return isEligiblePerson(p, me, excluded); };

    std::vector<PickerRow> chips;
    for (const Person& p : state_->chosen()) {
        PickerRow r;
        r.id = p.id;
        r.person = p;
        chips.push_back(std::move(r));
    }
    chipModel_->setRows(std::move(chips));
    chips_->setVisible(!state_->chosen().empty());

    if (!state_->query().isEmpty()) {
        std::vector<PickerRow> rows;
        for (const Person& p : state_->results()) {
            PickerRow r;
            r.id = p.id;
            r.person = p;
            rows.push_back(std::move(r));
        }
        // Read before the rows are moved into the model, since the vector's content cannot be
        // relied on afterwards.
        const bool none = rows.empty();
        resultModel_->setRows(std::move(rows));
        if (none) {
            // The searching text appears only while there are no rows to show; people already
            // found stay on screen while the next search runs.
            bodyText_->setText(state_->searching() ? QStringLiteral("검색하는 중…") : QStringLiteral("검색 결과가 없어요"));
            body_->setCurrentWidget(bodyText_);
        } else {
            body_->setCurrentWidget(results_);
        }
    } else {
        const AsyncValue<OrgTree>& tree = container_.read(orgTreeProvider);
        if (tree.value) {
            std::vector<PickerRow> rows = orgTree_.rowsOf(*tree.value, eligible);
            const bool none = rows.empty();
            treeModel_->setRows(std::move(rows));
            if (none) {
                bodyText_->setText(QStringLiteral("직원을 검색해 대화 상대를 골라요"));
                body_->setCurrentWidget(bodyText_);
            } else {
                body_->setCurrentWidget(tree_);
            }
        } else if (tree.hasError()) {
            bodyText_->setText(QStringLiteral("조직도를 불러오지 못했어요. 이름으로 검색해 주세요."));
            body_->setCurrentWidget(bodyText_);
        } else {
            body_->setCurrentWidget(treeHost_);
        }
    }
    // The check marks come from the state and not from the rows, so choosing a person leaves the
    // row data as it was and both lists have to be repainted explicitly.
    tree_->viewport()->update();
    results_->viewport()->update();
    error_->setVisible(state_->errorText().has_value());
    error_->setText(state_->errorText().value_or(QString()));
    // The colour is taken from the current palette on each refresh instead of once at
    // construction.
    QPalette ep = error_->palette();
    ep.setColor(QPalette::WindowText, AppPalette::of(this).dangerText);
    error_->setPalette(ep);
    const int n = int(state_->chosen().size());
    submit_->setText(pickerConfirmText(o_.confirmLabel, n));
    submit_->setEnabled(n > 0);
}

// Reports the outcome once: no value means cancelled, a list means confirmed. The flag is set
// before the callback runs, because the callback closes the surface and could lead back here.
void PeoplePickerView::finish(std::optional<std::vector<Person>> result) {
    if (finished_) return;
    finished_ = true;
    if (onFinished) onFinished(std::move(result));
}

// ---- showing it ----------------------------------------------------------------------------------

namespace {

// The dialog's card on the desktop: 440 by 600, radius 16, centred over a scrim.
class PickerCard : public QWidget {
public:
    explicit PickerCard(QWidget* content) {
        setObjectName(QStringLiteral("invite-dialog"));
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(0, 8, 0, 0);
        col->addWidget(content);
        setFixedSize(440, 600);
        repaintOnPaletteChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintRaisedBox(p, QRectF(rect()), 16, AppPalette::of(this).surface, themeOf(this));
    }
};

class PickerPage : public QWidget {
public:
    // With full the card fills the page and the page paints its own background; otherwise it stays
    // centred at its own size and the page paints nothing, leaving the scrim visible around it.
    PickerPage(QWidget* card, bool full) : full_(full) {
        auto* grid = new QVBoxLayout(this);
        grid->setContentsMargins(0, 0, 0, 0);
        if (full) {
            grid->addWidget(card);
            repaintOnPaletteChange(this);
        } else {
            grid->addWidget(card, 0, Qt::AlignCenter);
        }
    }

protected:
    // The full page covers the screen below it (a narrow pop-out window's draft screen).
    void paintEvent(QPaintEvent*) override {
        if (full_) QPainter(this).fillRect(rect(), AppPalette::of(this).surface);
    }

private:
    bool full_;
};

// Starts with the widget itself and climbs its parents. A null widget gives false.
bool insidePopOut(const QWidget* w) {
    for (; w; w = w->parentWidget())
        if (qobject_cast<const ChatWindowScope*>(w)) return true;
    return false;
}

}  // namespace

// Finishes with the chosen people, or with nothing when the picker was cancelled or closed another
// way. A phone-wide window gets a pushed route frame, a phone-wide pop-out gets a full-page
// popover, and other windows get the card in a popover.
QCoro::Task<std::optional<std::vector<Person>>> showInviteDialog(QWidget* context, Container& container, PeoplePicker options) {
    struct Answer {
        bool done = false;
        std::optional<std::vector<Person>> people;
        Wakeup wake;
    };
    // Shared between this coroutine and the callbacks, so that whichever of them lasts longest
    // still finds it valid.
    auto answer = std::make_shared<Answer>();
    const bool phone = context && isPhoneWidth(context->window());
    const bool popOut = insidePopOut(context);
    std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
    // The captured pointer lives in the closure and not in the coroutine's frame, so it is read
    // only before the first suspension, when the UserApi is made.
    PeoplePickerState::Search search = [api](QString query) -> QCoro::Task<std::vector<Person>> {
        UserApi users(api);
        co_return co_await users.searchUsers(query);
    };
    auto* view = new PeoplePickerView(container, std::move(options), search, phone);
    std::function<void()> gone = [answer] {
        answer->done = true;
        answer->wake.fire();
    };
    // Covers the ways of leaving that never reach finish(), such as the frame being closed from
    // outside: the view's destruction ends the wait with people still empty.
    QObject::connect(view, &QObject::destroyed, gone);
    if (phone && !popOut) {
        QPointer<PhoneRouteFrame> frame = pushPhoneRouteFrame(context, container, QStringLiteral("new-chat"), view, PhoneTab::talk);
        // The answer is stored before the frame is closed. Closing can destroy the view, and the
        // destroyed handler only marks the answer done, so the people already stored are kept.
        view->onFinished = [answer, frame](std::optional<std::vector<Person>> people) {
            answer->people = std::move(people);
            answer->done = true;
            answer->wake.fire();
            if (frame) frame->close();
        };
        while (!answer->done) co_await answer->wake.wait();
        co_return answer->people;
    }
    PopoverRoute::Options ro;
    ro.key = QStringLiteral("invite");
    ro.barrierLabel = QStringLiteral("대화 상대 초대 닫기");
    ro.barrierColor = &AppPalette::scrim;
    ro.openTime = std::chrono::milliseconds(100);
    // A guarded pointer, because the page is built later by the popover route and the view is a
    // QObject that may be deleted independently of this coroutine.
    QPointer<PeoplePickerView> held = view;
    std::function<QWidget*(PopoverRoute&)> page = [held, phone, answer](PopoverRoute& route) -> QWidget* {
        QPointer<PopoverRoute> r = &route;
        held->onFinished = [answer, r](std::optional<std::vector<Person>> people) {
            answer->people = std::move(people);
            // The close value only tells confirmed from cancelled; the people themselves travel in
            // answer. Closing without a value makes the coroutine below return nothing.
            if (r) r->close(answer->people ? QStringLiteral("ok") : std::optional<QString>());
        };
        if (phone) return new PickerPage(held, true);
        return new PickerPage(new PickerCard(held), false);
    };
    const std::optional<QString> closed = co_await showPopoverRoute(context, ro, page);
    if (!closed) co_return std::nullopt;
    co_return answer->people;
}

}  // namespace kesto

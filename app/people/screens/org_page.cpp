/*
 * Shows the organisation tree under a tab switch and a search field, with one exchangeable body
 * below them. Changes of the tree, the tab, the session, the search text or the phone width lead
 * to rebuildBody, which reads the current state and picks the body to show. bodyKind_ names the
 * body in place, so that a view of the same kind is fed new data instead of being replaced.
 * Whoever calls setBody sets bodyKind_ along with it; if the two drift apart, a later rebuild
 * keeps or replaces the wrong widget.
 */
#include "people/screens/org_page.h"

#include <QVBoxLayout>

#include "core/api_error.h"
#include "core/bind.h"
#include "core/router.h"
#include "frame_model/frame_sections.h"
#include "link/chat_session.h"
#include "session/session_notifier.h"
#include "people/org_tree.h"
#include "people/people_views.h"
#include "people/screens/org_tree_view.h"
#include "ui/buttons.h"
#include "ui/paint_utils.h"
#include "ui/progress_ring.h"
#include "ui/rows.h"
#include "ui/scaffolding.h"
#include "ui/segmented_switch.h"
#include "ui/window_size_watch.h"

namespace kesto {

// These texts are the segment values of the switch. Its callback compares against them and
// setSelected receives them, so both directions must go through this function.
QString orgTabText(OrgTab tab) { return tab == OrgTab::all ? QStringLiteral("OrgTab.all") : QStringLiteral("OrgTab.dept"); }

// The tab is held in the container and not in the page, so pages on one container share it.
const NotifierProvider<ValueNotifier<OrgTab>> orgTabProvider{
    "orgTabProvider", [](Ref&) { return std::make_shared<ValueNotifier<OrgTab>>(OrgTab::all); }};

namespace {
// Places the child somewhat above the middle: of 500 spare pixels, 200 go above it and 300 below.
QWidget* centred(QWidget* child, const QString& key) {
    auto* box = new QWidget;
    box->setObjectName(key);
    auto* col = new QVBoxLayout(box);
    col->addStretch(2);
    col->addWidget(child, 0, Qt::AlignHCenter);
    col->addStretch(3);
    return box;
}

// Needs a non-null pointer, as rethrowing a null one is undefined; rebuildBody calls it after
// hasError().
QString treeErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        return e.message();
    } catch (...) {
        return QStringLiteral("조직도를 불러오지 못했습니다");
    }
}

// Measures the top-level window and not the page, so a narrow pane in a wide window does not count
// as a phone. A page not yet placed in a window is its own top level, and its own width is used.
bool phoneNarrow(const QWidget* w) {
    const QWidget* top = w->window();
    return top && isPhoneWidth(double(top->width()));
}
}  // namespace

OrgPage::OrgPage(Container& container, std::optional<QString> selectedPersonId, bool showHeader, QWidget* parent)
    : QWidget(parent), container_(container), selectedPersonId_(std::move(selectedPersonId)) {
    setObjectName(showHeader ? QStringLiteral("list-org") : QStringLiteral("org-page"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    Container* c = &container;
    if (showHeader) {
        auto* refresh = new AppIconButton(glyph::rotateCw, QStringLiteral("조직도 새로고침"), 40, 20, &AppPalette::textSecondary);
        refresh->setObjectName(QStringLiteral("org-refresh"));
        connect(refresh, &QAbstractButton::clicked, this, [c] { c->invalidate(orgTreeProvider); });
        refresh_ = refresh;
        header_ = new PaneHeader(QStringLiteral("조직도"), {refresh});
        col->addWidget(header_);
    }
    auto* controls = new QWidget;
    auto* controlsCol = new QVBoxLayout(controls);
    controlsCol->setContentsMargins(12, showHeader ? 4 : 12, 12, 10);
    controlsCol->setSpacing(10);
    const OrgTab tab = container.read(orgTabProvider);
    tabs_ = new SegmentedSwitch({{QStringLiteral("seg-OrgTab.all"), QStringLiteral("전체"), orgTabText(OrgTab::all)},
                                 {QStringLiteral("seg-OrgTab.dept"), QStringLiteral("부서"), orgTabText(OrgTab::dept)}},
                                orgTabText(tab), [this](const QString& value) {
                                    chooseTab(value == orgTabText(OrgTab::dept) ? OrgTab::dept : OrgTab::all);
                                });
    controlsCol->addWidget(tabs_);
    auto* clear = new AppIconButton(glyph::close, QStringLiteral("검색어 지우기"), 28, 16, &AppPalette::textSecondary);
    clear->setObjectName(QStringLiteral("org-search-clear"));
    clear->hide();
    clear_ = clear;
    SearchField::Options so;
    so.key = QStringLiteral("org-search");
    so.hint = QStringLiteral("이름 · 부서 · 직급 찾기");
    // Stores the text untrimmed, so the clear button also shows for a field holding just spaces;
    // rebuildBody trims it before searching.
    so.onChange = [this](const QString& text) {
        search_ = text;
        clear_->setVisible(!search_.isEmpty());
        rebuildBody();
    };
    so.trailing = clear;
    field_ = new SearchField(so);
    connect(clear, &QAbstractButton::clicked, this, [this] { setSearchText(QString()); });
    controlsCol->addWidget(field_);
    col->addWidget(controls);
    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setObjectName(QStringLiteral("org-divider"));
    divider->setAttribute(Qt::WA_StyledBackground);
    bindTheme(divider, [divider] {
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppPalette::of(divider).divider.name()));
    });
    col->addWidget(divider);
    bodyHost_ = new QWidget;
    auto* hostCol = new QVBoxLayout(bodyHost_);
    hostCol->setContentsMargins(0, 0, 0, 0);
    col->addWidget(bodyHost_, 1);

    // The search keys are built again for a new tree, once, not on every keystroke.
    bindView(this, container, orgTreeProvider, [this](const AsyncValue<OrgTree>&) { searchIndex_.reset(); });
    // Registered after the binding that drops searchIndex_: a rebuildBody that ran before that
    // reset would search the old tree.
    bindViewAll(this, [this] { rebuildBody(); }, on(container, orgTreeProvider), on(container, orgTabProvider),
                on(container, chatSessionProvider), on(container, sessionProvider));
    // Moves the switch when the tab is changed from elsewhere, such as by another page on the same
    // container.
    bindView(this, container, orgTabProvider, [this](OrgTab t) { tabs_->setSelected(orgTabText(t)); });
    // Without a header the page does not follow the location; its selection then comes from the
    // constructor and setSelectedPersonId.
    if (showHeader)
        bindView(this, container, mainLocationProvider, [this](const QString& location) {
            // "/org/<id>" selects; "/org" selects nobody.
            if (location == QLatin1String("/org") || location.startsWith(QLatin1String("/org/"))) setSelectedPersonId(orgFocusId(location));
        });
    new WindowSizeWatch(this, [this](QSize size) {
        // Acts when the width crosses the phone limit and ignores the other resize steps.
        // rebuildBody then sets phone_ again from the window itself.
        if (isPhoneWidth(double(size.width())) == phone_) return;
        phone_ = !phone_;
        rebuildBody();
    });
    // A tree read before is shown at once and read again after the first frame.
    refreshOrgTreeAfterFrame(this, container);
}

void OrgPage::setSelectedPersonId(std::optional<QString> id) {
    if (id == selectedPersonId_) return;
    selectedPersonId_ = std::move(id);
    // A tree takes the new selection in place. Other bodies go through rebuildBody, which passes
    // it to a results view by way of setResults.
    if (OrgTreeView* tree = treeView()) tree->setSelectedPersonId(selectedPersonId_);
    else rebuildBody();
}

void OrgPage::setSearchText(const QString& text) {
    field_->setText(text);
    // If setText has already run onChange, search_ equals the text and a second rebuild is
    // skipped; otherwise the same steps are done here.
    if (search_ != text) {
        search_ = text;
        clear_->setVisible(!search_.isEmpty());
        rebuildBody();
    }
}

void OrgPage::chooseTab(OrgTab tab) {
    setSearchText(QString());  // a change of tab starts from no search
    container_.read(orgTabProvider.notifier()).set(tab);
}

// Null while another kind of body is shown, so callers test the result; resultsView works the same
// way.
OrgTreeView* OrgPage::treeView() const { return qobject_cast<OrgTreeView*>(body_); }

OrgSearchResultsView* OrgPage::resultsView() const { return qobject_cast<OrgSearchResultsView*>(body_); }

void OrgPage::openPerson(const Person& person) {
    openPathInBody(this, container_, QStringLiteral("/org/") + encodePathSegment(person.id));
}

void OrgPage::setBody(QWidget* body) {
    // Deletion is deferred because the swap may begin in a signal of the old body itself, such as
    // the click on its retry button.
    if (body_) body_->deleteLater();
    body_ = body;
    bodyHost_->layout()->addWidget(body);
}

// The order of the checks decides what wins: loading without a value, error, search, empty tree,
// then the chosen tab. An error is shown even if an older tree is still held.
void OrgPage::rebuildBody() {
    const AsyncValue<OrgTree>& tree = container_.read(orgTreeProvider);
    const std::shared_ptr<ChatSession> session = container_.read(chatSessionProvider);
    const OrgTab tab = container_.read(orgTabProvider);
    phone_ = phoneNarrow(this);
    const bool wide = !phone_;
    if (header_) header_->setVisible(wide);  // no header on phone-narrow windows
    auto open = [this](const Person& p) { openPerson(p); };
    Container* c = &container_;
    // A reload keeps what is shown until its answer comes.
    if (tree.isLoading() && !tree.value) {
        // After a failed load the error and its retry button stay up during the next attempt,
        // instead of giving way to the ring.
        if (bodyKind_ == QLatin1String("error")) return;
        if (bodyKind_ != QLatin1String("loading")) {
            bodyKind_ = QStringLiteral("loading");
            setBody(centred(new ProgressRing(28), QStringLiteral("org-loading")));
        }
        return;
    }
    if (tree.hasError()) {
        const QString kind = QStringLiteral("error");
        // Built anew each time, unlike the other bodies, since the message may differ from the one
        // on screen.
        bodyKind_ = kind;
        auto* retry = new AppButton(ButtonKind::outlined, QStringLiteral("다시 시도"));
        retry->setObjectName(QStringLiteral("org-retry"));
        connect(retry, &QAbstractButton::clicked, this, [c] { c->invalidate(orgTreeProvider); });
        auto* state = new EmptyState(glyph::triangleAlert, treeErrorText(tree.error), {}, retry);
        state->setObjectName(QStringLiteral("org-error"));
        setBody(state);
        return;
    }
    // Relies on the two checks above: a state that is neither loading without a value nor an error
    // is taken to hold a tree.
    const OrgTree& roots = *tree.value;
    const QString query = search_.trimmed();
    if (!query.isEmpty()) {
        // Built at the first search after a reset, so a page where nobody searches never pays for
        // it.
        if (!searchIndex_) searchIndex_.emplace(roots);
        std::vector<Person> found = searchIndex_->search(query);
        if (found.empty()) {
            if (bodyKind_ != QLatin1String("search-empty")) {
                bodyKind_ = QStringLiteral("search-empty");
                auto* state = new EmptyState(glyph::search, QStringLiteral("찾는 사람이 없어요"), QStringLiteral("다른 이름이나 부서로 찾아 보세요."));
                state->setObjectName(QStringLiteral("org-search-empty"));
                setBody(state);
            }
            return;
        }
        OrgSearchResultsView* results = resultsView();
        if (bodyKind_ != QLatin1String("results") || !results) {
            bodyKind_ = QStringLiteral("results");
            results = new OrgSearchResultsView(container_, open);
            setBody(results);
        }
        // The view is kept from one keystroke to the next and just gets the new hits with the
        // current selection.
        results->setResults(std::move(found), selectedPersonId_);
        return;
    }
    if (roots.empty()) {
        if (bodyKind_ != QLatin1String("empty-tree")) {
            bodyKind_ = QStringLiteral("empty-tree");
            setBody(new EmptyState(glyph::users, QStringLiteral("조직도가 비어 있어요")));
        }
        return;
    }
    // The signed-in record as the session holds it now (a refreshed record replaces the sign-in's).
    std::optional<UserProfile> profile;
    if (session) {
        const auto* in = std::get_if<SessionSignedIn>(&container_.read(sessionProvider));
        // The session's record is used only if its id is that of the chat session's account. If
        // nobody is signed in there, or the ids differ, the account from the chat session stands
        // in.
        profile = in && in->user.id == session->account.id ? in->user : session->account;
    }
    if (tab == OrgTab::all) {
        // The kind includes what the view takes only at construction. A signed-in user on a
        // phone-narrow window has "directory-narrow"; widening the window makes it "directory",
        // which no longer matches and leads to a new view.
        const QString kind = (profile ? QStringLiteral("directory") : QStringLiteral("tree-all")) + (wide ? "" : "-narrow");
        OrgTreeView* view = bodyKind_ == kind ? qobject_cast<OrgTreeView*>(body_) : nullptr;
        if (!view) {
            bodyKind_ = kind;
            OrgTreeView::Options o;
            o.key = profile ? QStringLiteral("member-directory") : QStringLiteral("tree-all");
            o.onOpenPerson = open;
            o.wide = wide;
            o.selectedPersonId = selectedPersonId_;
            o.directoryProfile = profile;
            o.spaceBelow = wide ? 12 : 80;
            setBody(new OrgTreeView(container_, roots, o));
            return;
        }
        // A reused view gets the profile and the roots here; a change of selection reaches it
        // through setSelectedPersonId.
        view->setDirectoryProfile(profile);
        view->setRoots(roots);
        return;
    }
    // Having no profile and having a department that is not in the tree both leave this null and
    // end in the same "no-dept" body.
    const OrgUnit* mine = profile ? findOrgUnit(roots, profile->departmentId) : nullptr;
    if (!mine) {
        if (bodyKind_ != QLatin1String("no-dept")) {
            bodyKind_ = QStringLiteral("no-dept");
            auto* state = new EmptyState(glyph::users, QStringLiteral("소속 부서가 없어요"), QStringLiteral("관리자에게 부서 배정을 요청해 보세요."));
            state->setObjectName(QStringLiteral("no-dept"));
            setBody(state);
        }
        return;
    }
    // The kind does not name the unit, so a user moved to another department keeps the view and
    // gets a new root through setRoots.
    const QString kind = QStringLiteral("my-department") + (wide ? "" : "-narrow");
    OrgTreeView* view = bodyKind_ == kind ? qobject_cast<OrgTreeView*>(body_) : nullptr;
    if (!view) {
        bodyKind_ = kind;
        OrgTreeView::Options o;
        o.key = QStringLiteral("my-department");
        o.onOpenPerson = open;
        o.wide = wide;
        o.selectedPersonId = selectedPersonId_;
        o.summaryFirst = true;
        // The view receives a list with one root, a copy of the user's own unit, so the department
        // appears without the units above it.
        setBody(new OrgTreeView(container_, {*mine}, o));
        return;
    }
    view->setRoots({*mine});
}

}  // namespace kesto

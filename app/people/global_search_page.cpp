/*
 * Builds the full-window search page as a column of header, search field and a stack with two
 * possible bodies. Typing and applyQuery both end in a notification on the state's changes, which
 * runs refresh to pick the body from the current query. The recent queries exist as a body only
 * when a maker was passed; otherwise the placeholder stays in view for an empty query too.
 */
#include "people/global_search_page.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "ui/buttons.h"
#include "ui/palette.h"
#include "ui/rows.h"
#include "ui/scaffolding.h"
#include "ui/text_block.h"
#include "ui/theme.h"

namespace kesto {

namespace {
constexpr char32_t kArrowLeft = 0xE048;
constexpr char32_t kSearch = 0xE151;
}  // namespace

QString searchTabLabel(SearchTab tab) {
    switch (tab) {
    case SearchTab::all: return QStringLiteral("전체");
    case SearchTab::people: return QStringLiteral("사람");
    case SearchTab::rooms: return QStringLiteral("대화방");
    }
    return {};
}

// Empty until the page's constructor has set the field.
QString SearchResultsPageState::query() const { return field ? field->text().trimmed() : QString(); }

GlobalSearchPage::GlobalSearchPage(Container&, std::function<void()> onClose, RecentSearchesMaker recent, QWidget* parent)
    : QWidget(parent), state_(new SearchResultsPageState(this)) {
    setObjectName(QStringLiteral("search-page"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(4, 8, 16, 8);
    head->setSpacing(4);
    auto* back = new AppIconButton(kArrowLeft, QStringLiteral("뒤로"), 44, 22, &AppPalette::textPrimary, this);
    back->setObjectName(QStringLiteral("search-page-back"));
    connect(back, &QAbstractButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose) onClose();
    });
    head->addWidget(back);
    head->addWidget(new TextBlock(QStringLiteral("통합 검색"), themeOf(this).font(KitText::sheetTitle), &AppPalette::textPrimary, this), 1);
    col->addLayout(head);

    SearchField::Options so;
    so.key = QStringLiteral("global-search");
    so.hint = QStringLiteral("사람, 대화방 찾기");
    so.autofocus = true;
    // The callback goes through state_, which the initialiser list has already made by the time
    // the field exists.
    so.onChange = [this](const QString&) { state_->changes.notify(); };
    state_->field = new SearchField(so, this);
    auto* fieldRow = new QVBoxLayout;
    fieldRow->setContentsMargins(12, 8, 12, 8);
    fieldRow->addWidget(state_->field);
    col->addLayout(fieldRow);

    body_ = new QStackedLayout;
    pending_ = new EmptyState(kSearch, QStringLiteral("통합 검색"), QStringLiteral("사람과 대화방 찾기를 준비하고 있어요"), nullptr, this);
    body_->addWidget(pending_);
    if (recent) {
        // The recent queries scroll on their own in the page.
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("search-page-recent"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        auto* holder = new QWidget;
        holder->setAutoFillBackground(false);
        auto* holderCol = new QVBoxLayout(holder);
        holderCol->setContentsMargins(0, 0, 0, 0);
        holderCol->addWidget(recent([this](const QString& q) { applyQuery(q); }, holder));
        // The scroll area stretches the holder to its own height; the stretch takes up the spare
        // room so that a short list stays at the top.
        holderCol->addStretch(1);
        scroll->setWidget(holder);
        recent_ = scroll;
        body_->addWidget(recent_);
    }
    col->addLayout(body_, 1);
    // Bound after the field and both bodies are in place, because refresh uses all of them.
    bindViewAll(this, [this] { refresh(); }, state_->changes);
    bindTheme(this, [this] { update(); });
}

void GlobalSearchPage::applyQuery(const QString& query) {
    SearchField* field = state_->field;
    field->setText(query);
    // Measured on the editor's own text rather than on the query, so the position fits even if the
    // line edit shortened what it was given.
    field->editor()->setCursorPosition(int(field->editor()->text().size()));
    field->editor()->setFocus(Qt::OtherFocusReason);
    // Notifies explicitly, so the body switches without relying on setText to reach onChange.
    state_->changes.notify();
}

// The query is trimmed, so a field holding just spaces still counts as empty and keeps the recent
// queries; typing "a" switches to the placeholder.
void GlobalSearchPage::refresh() {
    // The recent queries while the field is empty; what a query finds comes with the search.
    body_->setCurrentWidget(recent_ && state_->query().isEmpty() ? recent_ : pending_);
}

// The colour is looked up at paint time, which is why a theme change needs no more than an update.
void GlobalSearchPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppPalette::of(this).background);
}

}  // namespace kesto

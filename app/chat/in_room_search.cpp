/*
 * Turns typing in the search field into a list of matching messages from one room. Every change of
 * the text takes a new generation number; a text that is not blank then starts a coroutine that
 * waits for the search and gives its result to accept only if that number is still the latest.
 * accept stores query and results together, refills the model and has the results area take its
 * new height. The model keeps each message with its sender's name already looked up, and the
 * delegate paints straight from the model's roles. A clicked row is looked up by its position in
 * the stored results, so model and results have to stay in step.
 */
#include "chat/in_room_search.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

#include "core/log.h"
#include "store/chat_database.h"
#include "store/message_store.h"
#include "ui/buttons.h"
#include "ui/motion.h"
#include "ui/paint_utils.h"
#include "ui/palette.h"
#include "ui/rows.h"
#include "ui/theme.h"

namespace kesto {

QString searchResultTimeText(const QDateTime& at) {
    // The locale is fixed, not the system's, so the AP part reads 오전 or 오후 on any machine. With AP
    // in the pattern, h counts to 12: five past midnight gives 오전 12:05.
    static const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    return korean.toString(at.toLocalTime(), QStringLiteral("yyyy.M.d AP h:mm"));
}

QString searchResultSender(const NamesMap& names, const QString& senderId) {
    const auto it = names.constFind(senderId);
    return it == names.constEnd() ? QStringLiteral("알 수 없음") : *it;
}

namespace {
QString searchResultKey(const InRoomSearchRow& r) {
    // The prefix keeps a client id apart from a server id with the same text: client id "7"
    // becomes "client-7".
    return r.message.id.isEmpty() ? QStringLiteral("client-") + r.message.clientId : r.message.id;
}
}  // namespace

SearchResultsModel::SearchResultsModel(QObject* parent) : KeyedListModel(searchResultKey, {}, parent) {}

void SearchResultsModel::setResults(const std::vector<ChatMessage>& results, const NamesMap& names) {
    std::vector<InRoomSearchRow> rows;
    rows.reserve(results.size());
    // The name is looked up here and stored in the row, so a later change of names reaches the
    // list only through another setResults.
    for (const ChatMessage& m : results) rows.push_back({m, searchResultSender(names, m.senderId)});
    setRows(std::move(rows));
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const {
    const InRoomSearchRow* r = row(index.row());
    if (!r) return {};
    const ChatMessage& m = r->message;
    switch (role) {
    case Qt::DisplayRole: return m.body.value_or(QString());
    case detailRole: return r->sender + QStringLiteral(" · ") + searchResultTimeText(m.createdAt);
    case Qt::AccessibleTextRole:
        return m.body.value_or(QString()) + QStringLiteral(", ") + r->sender + QStringLiteral(" · ") + searchResultTimeText(m.createdAt);
    // This key follows the position, "search-result-0" for the top row, whichever message is
    // there. searchResultKey is the one that follows the message.
    case keyRole: return QStringLiteral("search-result-%1").arg(index.row());
    default: return {};
    }
}

void SearchResultDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QWidget* w = option.widget;
    const AppPalette& pal = AppPalette::of(w);
    const AppTheme& theme = themeOf(w);
    // The view paints its rows with one painter, so font and pen are put back at the end or they
    // would carry over into the next row.
    p->save();
    const QRectF r = option.rect;
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) p->fillRect(r, pal.hoverFill);
    // There are 16 pixels of margin on each side: a row 240 wide leaves 208 for text. A row
    // narrower than 32 gives 0, not a negative width.
    const double x = r.left() + 16, width = std::max(0.0, r.width() - 32);
    // Bodies are painted as plain text on one line: a line break shows as a space.
    QString body = index.data(Qt::DisplayRole).toString();
    body.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QFont bodyFont = theme.font(TextRole::bodyLarge), detailFont = theme.font(TextRole::bodySmall);
    const QFontMetricsF bm(bodyFont), dm(detailFont);
    // Both lines and the 2 pixels between them are centred as one block. With line heights of 20
    // and 16 in a row of 56, the top margin is (56 - 20 - 2 - 16) / 2 = 9.
    const double top = r.top() + (r.height() - bm.height() - 2 - dm.height()) / 2;
    p->setFont(bodyFont);
    p->setPen(pal.textPrimary);
    p->drawText(QRectF(x, top, width, bm.height()), Qt::AlignLeft | Qt::AlignVCenter, bm.elidedText(body, Qt::ElideRight, width));
    p->setFont(detailFont);
    p->setPen(pal.textSecondary);
    p->drawText(QRectF(x, top + bm.height() + 2, width, dm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                dm.elidedText(index.data(SearchResultsModel::detailRole).toString(), Qt::ElideRight, width));
    p->restore();
}

namespace {

// A plain coroutine: its arguments live in its own frame, so the database stays open for a
// search that outlives the panel.
QCoro::Task<std::vector<ChatMessage>> searchStore(std::shared_ptr<ChatDatabase> db, QString roomId, QString text) {
    // Without a database the search succeeds with no results, so the panel shows its empty text
    // and logs nothing.
    if (!db) co_return std::vector<ChatMessage>{};
    co_return co_await MessageStore::searchInRoom(*db, std::move(roomId), std::move(text));
}

// The results want their full height (at most 260) and give way down to one row when the room
// view is short, so the message list is never drawn over them.
class ResultsArea : public QWidget {
public:
    using QWidget::QWidget;
    // The hint is the maximum height in force, so the layout gives the area that height when there
    // is room. The vertical policy Maximum, set in the panel's constructor, lets the layout go
    // below the hint but not above it.
    QSize sizeHint() const override { return {QWidget::sizeHint().width(), maximumHeight()}; }
};

}  // namespace

InRoomSearchPanel::InRoomSearchPanel(Settings settings, QWidget* parent) : QWidget(parent), settings_(std::move(settings)) {
    setObjectName(QStringLiteral("in-room-search"));
    if (!settings_.search) {
        std::shared_ptr<ChatDatabase> db = settings_.database;
        // The lambda captures the database pointer and not the panel, so the search itself never
        // reaches into a panel that is gone.
        settings_.search = [db](QString roomId, QString text) { return searchStore(db, std::move(roomId), std::move(text)); };
    }
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 1);  // the bottom border
    col->setSpacing(0);

    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 6, 8, 6);
    row->setSpacing(4);
    SearchField::Options o;
    o.key = QStringLiteral("message-search");
    o.hint = QStringLiteral("대화 내용 검색");
    o.onChange = [this](const QString& text) { onQueryChanged(text); };
    field_ = new SearchField(std::move(o), bar);
    row->addWidget(field_, 1);
    auto* close = new AppIconButton(glyph::close, QStringLiteral("검색 닫기"), 40, 20, &AppPalette::textSecondary, bar);
    close->setObjectName(QStringLiteral("message-search-close"));
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (settings_.onClose) settings_.onClose();
    });
    row->addWidget(close);
    col->addWidget(bar);

    area_ = new ResultsArea(this);
    area_->setObjectName(QStringLiteral("message-search-area"));
    auto* areaCol = new QVBoxLayout(area_);
    areaCol->setContentsMargins(0, 0, 0, 0);
    areaCol->setSpacing(0);
    model_ = new SearchResultsModel(this);
    delegate_ = new SearchResultDelegate(this);
    list_ = new QListView(area_);
    list_->setObjectName(QStringLiteral("message-search-results"));
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    list_->setFrameShape(QFrame::NoFrame);
    // This holds because the delegate's size hint is the same for every row. Rows of differing
    // heights would need it off.
    list_->setUniformItemSizes(true);
    list_->setMouseTracking(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Neither the list nor its viewport fills its background, so the surface colour from the
    // panel's paintEvent shows behind the rows.
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.row() < 0 || index.row() >= int(results_.size())) return;
        // A copy, because the callback may change the query or close the panel, and a reference
        // into results_ would then dangle.
        const ChatMessage chosen = results_[std::size_t(index.row())];
        if (settings_.onResult) settings_.onResult(chosen);
    });
    connect(list_, &QListView::activated, list_, &QListView::clicked);
    areaCol->addWidget(list_);
    empty_ = new QLabel(QStringLiteral("검색 결과가 없어요"), area_);
    empty_->setObjectName(QStringLiteral("message-search-empty"));
    empty_->setAlignment(Qt::AlignCenter);
    // resizeArea reads this minimum back as the area's height when nothing is found.
    empty_->setMinimumHeight(56);
    areaCol->addWidget(empty_);
    col->addWidget(area_);
    area_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    area_->setFixedHeight(0);
    area_->hide();

    resize_ = new HeightMotion(area_, std::chrono::milliseconds(kResizeMs));
    resize_->setShrinkFloor(SearchResultDelegate::kRowHeight);
    // A panel still being built is not visible, so this jumps to height 0 without an animation.
    resizeArea();
}

// The scope ends while the other members still exist. After its wait, run tests its guard before
// it touches a member.
InRoomSearchPanel::~InRoomSearchPanel() { scope_.end(); }

QLineEdit* InRoomSearchPanel::field() const { return field_->editor(); }

// query_ is the last accepted query, not the text in the field: during the very first search this
// is still false.
bool InRoomSearchPanel::resultsShown() const { return !query_.isEmpty(); }

void InRoomSearchPanel::setNames(NamesMap names) {
    if (names == settings_.names) return;
    settings_.names = std::move(names);
    // The kept results are enough to rebuild the rows with the new names; no search runs.
    model_->setResults(results_, settings_.names);
}

void InRoomSearchPanel::onQueryChanged(const QString& text) {
    const QString trimmed = text.trimmed();
    // The number goes up before the test for blank text, so clearing the field also outdates a
    // running search. If "a" took 1 and clearing took 2, the result of search 1 finds 2 and is
    // dropped.
    const int generation = ++generation_;
    if (trimmed.isEmpty()) {
        accept(generation, QString(), {});
        return;
    }
    scope_.start(run(generation, trimmed), QStringLiteral("대화 내용을 찾지 못했습니다"));
}

QCoro::Task<void> InRoomSearchPanel::run(int generation, QString text) {
    const LifeGuard alive = scope_.guard();
    // A coroutine lambda keeps its captures in the function object, not in its frame: the copy
    // here keeps them for a search still running when the panel goes.
    const Search searchFn = settings_.search;
    std::vector<ChatMessage> found;
    try {
        // The call is inside the try as well as the wait, so a search function that throws before
        // it returns a task is handled like one that fails later.
        QCoro::Task<std::vector<ChatMessage>> search = searchFn(settings_.roomId, text);
        found = co_await std::move(search);
    } catch (const CancelledError&) {
        // A cancelled search is passed on and not logged as a failure.
        throw;
    } catch (...) {
        // A failed local search keeps what is shown; it is only logged.
        logError(QStringLiteral("대화 내용을 찾지 못했습니다"), std::current_exception());
        co_return;
    }
    // The guard is tested first, since generation_ belongs to the panel and may be read only while
    // the panel lives.
    if (!alive || generation != generation_) co_return;  // a newer change has its own search
    accept(generation, std::move(text), std::move(found));
}

void InRoomSearchPanel::accept(int generation, QString query, std::vector<ChatMessage> results) {
    // While this number equals generation_, the list answers the latest change. After a failed
    // search it stays behind.
    shownGeneration_ = generation;
    query_ = std::move(query);
    results_ = std::move(results);
    // The model is filled before resizeArea, which counts its rows.
    model_->setResults(results_, settings_.names);
    resizeArea();
}

void InRoomSearchPanel::resizeArea() {
    const bool shown = !query_.isEmpty();
    list_->setVisible(shown && model_->rowCount() > 0);
    empty_->setVisible(shown && model_->rowCount() == 0);
    // An empty query gives 0, no rows give 56, 3 rows give 3 * 56 = 168, and 5 rows would need 280
    // and are held at 260, where the list scrolls.
    const int target = !shown ? 0
                       : model_->rowCount() == 0
                           ? empty_->minimumHeight()
                           : std::min(kMaxResultsHeight, model_->rowCount() * SearchResultDelegate::kRowHeight);
    if (!isVisible()) resize_->jumpTo(target);
    else resize_->animateTo(target);
}

void InRoomSearchPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const AppPalette& pal = AppPalette::of(this);
    p.fillRect(rect(), pal.surface);
    // The layout's bottom margin of 1 keeps the children off this last pixel row; without it they
    // would cover the line.
    p.fillRect(QRect(0, height() - 1, width(), 1), pal.divider);
}

}  // namespace kesto

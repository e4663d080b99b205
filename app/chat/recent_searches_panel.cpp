/*
 * Draws the stored queries as rows and moves the panel's height to fit them. The provider's list
 * arrives in showQueries, which rebuilds the rows and starts the height motion; the remove and
 * clear buttons only change the stored list, and the panel follows when the provider reports it.
 * Rows measure and paint their text through the same twoLines function, so the height they ask for
 * matches the lines they draw.
 */
#include "chat/recent_searches_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>
#include <QVBoxLayout>

#include "core/bind.h"
#include "people/recent_searches.h"
#include "ui/buttons.h"
#include "ui/motion.h"
#include "ui/paint_utils.h"
#include "ui/palette.h"
#include "ui/theme.h"

namespace kesto {

namespace {

constexpr int kIconX = 16, kTextX = 44, kRemoveBox = 40, kMinRowHeight = 44;

// At most two lines of the text in the width, the second elided.
QStringList twoLines(const QString& text, const QFont& font, double width) {
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // The second line takes the whole rest of the text and elides it, then the loop stops. A
        // query that would wrap to five lines thus gives two strings, the second ending in an
        // ellipsis.
        if (lines.size() == 1) {
            lines << QFontMetricsF(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

}  // namespace

RecentSearchRow::RecentSearchRow(const QString& query, int position, std::function<void()> onRemove, QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(QStringLiteral("recent-search-%1").arg(position));
    setText(query);
    setAccessibleName(query);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The button is a child of the row and takes its own clicks, so removing a query does not also
    // apply it.
    auto* remove = new AppIconButton(glyph::close, query + QStringLiteral(" 지우기"), kRemoveBox, 16, &AppPalette::textSecondary, this);
    remove->setObjectName(QStringLiteral("recent-search-del-%1").arg(position));
    connect(remove, &QAbstractButton::clicked, this, [onRemove = std::move(onRemove)] { onRemove(); });
    remove_ = remove;
}

// Only the left edge and the width count; the callers work out the vertical place. A row 300 wide
// leaves 300 - 44 - 40 - 8 = 208 for the text.
QRectF RecentSearchRow::textRect(double width) const { return {double(kTextX), 0, std::max(0.0, width - kTextX - kRemoveBox - 8), 0}; }

int RecentSearchRow::heightForWidth(int width) const {
    const QFont font = themeOf(this).font(TextRole::bodyLarge);
    const int lines = std::max<int>(1, int(twoLines(text(), font, textRect(width).width()).size()));
    // With a line spacing of 20, two lines need 40 + 16 = 56, while one line needs 36 and is
    // raised to the minimum of 44.
    return std::max(kMinRowHeight, int(std::ceil(lines * QFontMetricsF(font).lineSpacing())) + 16);
}

// The height depends on how the text wraps, so the current width is used, and 280 while there is
// none.
QSize RecentSearchRow::sizeHint() const { return {280, heightForWidth(width() > 0 ? width() : 280)}; }

void RecentSearchRow::resizeEvent(QResizeEvent*) {
    remove_->move(width() - kRemoveBox - 4, (height() - kRemoveBox) / 2);
    // Setting the height resizes the row and brings control back here with the same width. That
    // second pass centres the remove button in the new height, finds the height right and ends the
    // recursion.
    if (const int h = heightForWidth(width()); h != height()) setFixedHeight(h);
}

void RecentSearchRow::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void RecentSearchRow::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void RecentSearchRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    if (hovered_ || isDown()) p.fillRect(rect(), pal.hoverFill);
    paintGlyph(p, QRectF(kIconX, (height() - 16) / 2.0, 16, 16), glyph::history, pal.textSecondary, 16);
    const QFont font = themeOf(this).font(TextRole::bodyLarge);
    const QRectF box = textRect(width());
    const QStringList lines = twoLines(text(), font, box.width());
    const double lineHeight = QFontMetricsF(font).lineSpacing();
    // Centres the block of lines: one line of 20 in a row of 44 starts at 12.
    double y = (height() - lines.size() * lineHeight) / 2;
    p.setFont(font);
    p.setPen(pal.textPrimary);
    for (const QString& line : lines) {
        p.drawText(QRectF(box.left(), y, box.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

RecentSearchesPanel::RecentSearchesPanel(Container& container, std::function<void(const QString&)> onApply, QWidget* parent)
    : QWidget(parent), container_(container), onApply_(std::move(onApply)) {
    setObjectName(QStringLiteral("recent-searches"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 4, 0, 4);
    col->setSpacing(0);
    auto* header = header_ = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 4, 8, 4);
    auto* title = new QLabel(QStringLiteral("최근 검색어"), header);
    title->setObjectName(QStringLiteral("recent-search-title"));
    title->setFont(themeOf(this).font(KitText::captionStrong));
    headerRow->addWidget(title, 1);
    clear_ = new AppButton(ButtonKind::text, QStringLiteral("전체 삭제"), header);
    clear_->setObjectName(QStringLiteral("recent-search-clear"));
    Container* c = &container_;
    connect(clear_, &QAbstractButton::clicked, this, [c] { RecentSearches(*c).clear(); });
    headerRow->addWidget(clear_);
    col->addWidget(header);
    empty_ = new QLabel(QStringLiteral("최근 검색어가 없어요"), this);
    empty_->setObjectName(QStringLiteral("recent-search-empty"));
    empty_->setContentsMargins(16, 12, 16, 12);
    col->addWidget(empty_);
    rows_ = new QVBoxLayout;
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    col->addLayout(rows_);
    col->addStretch(1);
    resize_ = new HeightMotion(this, std::chrono::milliseconds(kResizeMs));
    // Must stay last: showQueries uses the rows' layout, the clear button, the empty text and the
    // motion, so they have to exist before a list can arrive.
    bindView(this, container, recentSearchesProvider, [this](const QStringList& queries) { showQueries(queries); });
}

void RecentSearchesPanel::showQueries(const QStringList& queries) {
    // The drawn_ flag lets the first list through even when it is empty and so equal to the
    // initial shown_. Without it the clear button and the empty text would both stay visible.
    if (drawn_ && queries == shown_) return;
    drawn_ = true;
    shown_ = queries;
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    clear_->setVisible(!queries.isEmpty());
    empty_->setVisible(queries.isEmpty());
    Container* c = &container_;
    for (int i = 0; i < queries.size(); ++i) {
        const QString query = queries[i];
        // The row removes by its own copy of the query, not by position, so a list that has
        // changed since cannot shift the target.
        auto* row = new RecentSearchRow(query, i, [c, query] { RecentSearches(*c).remove(query); }, this);
        connect(row, &QAbstractButton::clicked, this, [this, query] {
            if (onApply_) onApply_(query);
        });
        rows_->addWidget(row);
    }
    resize_->animateTo(naturalHeight(width()));
}

// Adds up the parts itself because each row's height depends on the width. With a header of 40 and
// three rows of 44 the result is 8 + 40 + 132 = 180. It relies on shown_ and the rows being up to
// date, so showQueries calls it last.
int RecentSearchesPanel::naturalHeight(int width) const {
    const QMargins m = layout()->contentsMargins();
    int h = m.top() + m.bottom() + header_->sizeHint().height();
    if (shown_.isEmpty()) h += empty_->sizeHint().height();
    for (int i = 0; i < rows_->count(); ++i)
        if (QWidget* row = rows_->itemAt(i)->widget()) h += row->heightForWidth(width);
    return h;
}

// A change of height alone, such as a step of the motion, fails the width test and so does not
// start another jump. While a motion runs, a new width does not interrupt it.
void RecentSearchesPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new width wraps the queries anew; only a change of the list is watched growing.
    if (event->oldSize().width() != event->size().width() && !resize_->isAnimating()) resize_->jumpTo(naturalHeight(width()));
}

}  // namespace kesto

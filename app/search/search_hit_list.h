#pragma once

// The rows of the global search, painted without a widget per row: section headers, room and
// person rows (their titles and subtitles with the query's matches highlighted, as
// SearchResultRow shows them), the panel's "no results" line and the dialog's closing note.
// One model serves the panel (compact rows, a selected row) and the results dialog.

#include <QListView>
#include <QStyledItemDelegate>

#include "core/person.h"
#include "people/screens/person_photo_rows.h"

namespace kesto {

struct AppTheme;
struct RoomWithMembers;

struct SearchHitRow {
    enum class Kind { header, room, person, none, note };
    Kind kind = Kind::room;
    QString key;  // "gs-room-" / "sr-person-" and the id, "sr-section-people", ...
    QString title;
    QString subtitle;
    Person person;           // a person row's person, a direct room's partner
    bool groupTile = false;  // a group room: the tile of its name
    QString path;            // where the row goes
    int action = -1;         // the panel's action index
    bool selected = false;
    QString moreTab;  // a header's "더보기": the tab it shows
    bool operator==(const SearchHitRow&) const = default;
};

// A room's row and a person's row, keyed by the prefix and the id ("gs-room-" in the panel,
// "sr-room-" in the dialog); the room's subtitle with its member count when asked.
SearchHitRow roomHitRow(const RoomWithMembers& room, const QString& myId, const QString& keyPrefix, bool withCount);
SearchHitRow personHitRow(const Person& person, const QString& keyPrefix);

class SearchHitModel : public PersonPhotoRows<SearchHitRow> {
    Q_OBJECT
public:
    enum Role { keyRole = Qt::UserRole + 1, photoRole };
    explicit SearchHitModel(QObject* parent = nullptr);
    // The text every title and subtitle highlights.
    void setQuery(const QString& query);
    const QString& query() const { return query_; }
    QVariant data(const QModelIndex& index, int role) const override;
    QImage photo(const SearchHitRow& row) const { return photoOf(row); }

private:
    QString query_;
};

class SearchHitDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Look { panel, dialog };
    SearchHitDelegate(Look look, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A row's height at a width: its kind's, more when the title needs a second line.
    int rowHeight(const SearchHitRow& row, const QWidget* widget, int width) const;
    int rowHeight(SearchHitRow::Kind kind) const;
    // Where a header's "더보기" is drawn in a row of the rectangle.
    QRectF moreRect(const QRectF& row) const;

private:
    QFont titleFont(const AppTheme& theme) const;
    // The room for the title and subtitle beside the avatar in a row of the width.
    double textWidth(const SearchHitRow& row, double rowWidth) const;
    Look look_;
};

// One line of text with the matches of the query bold on the highlight colours, elided at the
// width.
void paintHighlightedLine(QPainter& p, const QRectF& rect, const QString& text, const QString& query, const QFont& font,
                          const QColor& color, const QColor& highlightFill, const QColor& highlightText);

// The list the rows show in: the shared row-list settings, rows of their own heights; the
// height it asks for is that of all its rows (a cap keeps it in the overlay).
class SearchHitList : public QListView {
    Q_OBJECT
public:
    SearchHitList(SearchHitDelegate::Look look, QWidget* parent = nullptr);
    SearchHitModel* hits() const { return model_; }
    SearchHitDelegate* delegate() const { return delegate_; }
    int contentHeight() const;
    // Free room under the last row.
    void setBottomGap(int gap) { setViewportMargins(0, 0, 0, gap); }
    QSize sizeHint() const override;
    // The row's position under the key; -1 when none.
    int rowOf(const QString& key) const { return model_->positionOf(key); }
    QRect rowRect(const QString& key) const;
    // Whether the last press fell on the "더보기" of the header at the index.
    bool pressedMore(const QModelIndex& index) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPoint pressedAt_;
    SearchHitModel* model_;
    SearchHitDelegate* delegate_;
};

}  // namespace kesto

#pragma once

// The frequent contacts and the cooperators by department ("favorites"): one keyed model of the
// headers, rows and hints with a delegate that paints them, the header's "추가" and each row's
// remove button hit on the painted rectangles.

#include <QCoroTask>
#include <QListView>
#include <QStyledItemDelegate>
#include <functional>

#include "core/async.h"
#include "core/person.h"
#include "core/state_container.h"
#include "people/screens/person_photo_rows.h"

namespace kesto {

struct FavoriteListRow {
    enum class Kind { header, person, departmentHeader, hint, gap, loading, error };
    Kind kind = Kind::person;
    QString key;  // "fav-people-header", "fav-person-<id>", "fav-coop-<id>", ...
    bool cooperators = false;
    QString title;  // header, department, hint or error text
    int count = 0;
    Person person;
    QString presence;
    bool showDepartment = false;
    bool selected = false;
    bool operator==(const FavoriteListRow&) const = default;
};

struct FavoriteLists;
// The rows for the lists, the person shown elsewhere and the live presence.
std::vector<FavoriteListRow> favoriteListRows(const FavoriteLists& lists, const std::optional<QString>& selectedId,
                                      const std::function<QString(const Person&)>& presenceOf);

class FavoriteListModel : public PersonPhotoRows<FavoriteListRow> {
    Q_OBJECT
public:
    enum Role { photoRole = Qt::UserRole + 1 };
    explicit FavoriteListModel(QObject* parent = nullptr) : PersonPhotoRows(photoRole, parent) {}
    QVariant data(const QModelIndex& index, int role) const override;
};

class FavoriteListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The painted buttons in a row's rectangle.
    static QRectF addButtonRect(const QRectF& row);
    static QRectF removeButtonRect(const QRectF& row);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class FavoritesList : public QListView {
    Q_OBJECT
public:
    FavoritesList(Container& container, std::function<void(const QString& personId)> choose, QWidget* parent = nullptr);
    FavoriteListModel* rowModel() const { return model_; }
    const FavoriteListRow* rowByKey(const QString& key) const;
    QRect rowRect(const QString& key) const;
    void setSelectedId(std::optional<QString> id);
    // What the painted buttons run (also what tests call).
    void pressAdd(bool cooperators);
    void pressRemove(const QString& rowKey);
    void retry();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void rebuild();
    Container& container_;
    std::function<void(const QString&)> choose_;
    FavoriteListModel* model_;
    std::optional<QString> selected_;
    TaskScope scope_;
};

// Opens the people picker without those already on the list and adds the chosen, one after the
// other, while the context lives.
QCoro::Task<void> addFavoritesViaPicker(QWidget* context, Container& container, bool cooperators);

}  // namespace kesto

#pragma once

// The desktop frame's top bar (the section's title with a summary, the search launcher and the
// right panel's toggle) and the right side panel ("오늘 · 즐겨찾기": my status, today's to-do
// counts, today's agenda and the favourite people).

#include <QDateTime>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <memory>
#include <optional>
#include <set>

#include "core/shell_section.h"
#include "core/async.h"
#include "core/person.h"
#include "frame_model/frame_holders.h"
#include "ui/keyed_list_model.h"

class QVBoxLayout;

namespace kesto {

class Container;
class SearchLauncher;
class TextBlock;
class ToggleIconButton;
struct RailCounts;

// The one-line summary under the section's title; none for sections without one.
std::optional<QString> topBarSubtitle(ShellSection section, const RailCounts& counts, const QDateTime& now);

class TopBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 64;
    TopBar(Container& container, ShellSection railSection, QWidget* parent = nullptr);
    ~TopBar() override;
    void setSection(ShellSection railSection);
    TextBlock* titleBlock() const { return title_; }
    TextBlock* subtitleBlock() const { return subtitle_; }
    SearchLauncher* searchLauncher() const { return search_; }
    ToggleIconButton* panelToggle() const { return toggle_; }

private:
    void refresh();
    Container& container_;
    ShellSection section_;
    QWidget* titleBox_;
    TextBlock* title_;
    TextBlock* subtitle_;
    SearchLauncher* search_ = nullptr;
    ToggleIconButton* toggle_ = nullptr;
    QWidget* end_;
    std::shared_ptr<FrameRegistry::Callback> searchCallback_;
    std::weak_ptr<FrameRegistry> registry_;  // the container may be gone before the view
};

// ---- favourites: a model, a view and a delegate -----------------------------------------------

// A row of the favourites card: a favourite, the cooperators' label or a cooperator, with the
// presence it shows.
struct FavoriteRow {
    enum class Kind { favorite, cooperatorLabel, cooperator };
    Kind kind;
    Person person;
    QString presence;
    bool operator==(const FavoriteRow&) const = default;
};

class FavoritesModel : public KeyedListModel<FavoriteRow> {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1, PersonIdRole, KindRole, PresenceRole, NameLineRole, DepartmentRole };
    using RowKind = FavoriteRow::Kind;
    // Rows keyed by their KeyRole.
    explicit FavoritesModel(QObject* parent = nullptr);
    void setLists(const std::vector<Person>& people, const std::vector<Person>& cooperators);
    // Rows whose presence changed are painted again.
    void setPresence(std::map<QString, QString> live);
    QVariant data(const QModelIndex& index, int role) const override;
    QString presenceOf(const Person& person) const;
    std::optional<int> rowOfKey(const QString& key) const;

private:
    std::map<QString, QString> live_;
};

class FavoriteRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The avatar's tap area of a row; the rest of the row opens the 1:1 room.
    static QRect profileArea(const QRect& row);
};

// The rows of the favourites card; a tap on the avatar opens the profile card, elsewhere the
// person's 1:1 room (once while it is being opened).
class FavoritesListView : public QListView {
    Q_OBJECT
public:
    FavoritesListView(Container& container, QWidget* parent = nullptr);
    FavoritesModel* favorites() const { return model_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The steps of a tap on a row's parts (also what the mouse runs).
    void openRoom(const QString& personId);
    void openProfile(const QString& personId);
    bool isBusy(const QString& personId) const { return busy_.count(personId) > 0; }
    // A tap on a row (not its avatar) goes here instead of opening the room.
    void setChooseCallback(std::function<void(const QString& personId)> choose) { choose_ = std::move(choose); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QCoro::Task<void> runOpenRoom(QString personId);
    Container& container_;
    FavoritesModel* model_;
    std::set<QString> busy_;
    std::function<void(const QString&)> choose_;
    TaskScope scope_;
};

class RightSidePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    RightSidePanel(Container& container, bool floating, QWidget* parent = nullptr);
    bool isFloating() const { return floating_; }
    QWidget* body() const { return body_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Container& container_;
    bool floating_;
    QWidget* body_;
    bool focused_ = false;
};

}  // namespace kesto

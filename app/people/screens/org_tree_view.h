#pragma once

// The organisation's lists: the department tree (departments that collapse, their members
// before their sub-departments, in server order), the member directory (my own row above the
// tree), the department tab's summary, and the search results. Each is one keyed model of the
// visible rows with a delegate that paints them; the stars of the hovered row are real toggles
// laid over it, the starred ones of other rows are painted.

#include <QListView>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "core/async.h"
#include "core/person.h"
#include "core/state_container.h"
#include "people/org_tree.h"
#include "people/screens/person_photo_rows.h"

namespace kesto {

struct OrgRow {
    enum class Kind { label, profile, band, summary, department, person };
    Kind kind = Kind::person;
    QString key;        // unique in the list
    QString objectKey;  // what other code finds it by ("tree-dept-", "emp-", "profile-row", ...)
    int depth = 0;
    QString title;   // the label, the unit's name or the name line
    QString detail;  // the profile row's department line, the summary's counts
    QString unitId;
    Person person;
    QString presence;  // shown on the avatar
    int count = 0;
    bool expanded = true;
    bool selected = false;
    bool starShown = false;  // a star belongs on this row (wide windows)
    bool starred = false;
    bool operator==(const OrgRow&) const = default;
};

// What the rows are made with besides the tree and the collapsed units.
struct OrgRowsContext {
    std::optional<QString> selectedPersonId;
    bool wide = true;
    QString myId;
    std::vector<Person> favourites;
    std::vector<Person> cooperators;
};

// The visible rows of a tree: each unit's row, then (expanded, not empty) its members one level
// in, then its sub-units.
std::vector<OrgRow> orgTreeRows(const OrgTree& roots, const std::set<QString>& collapsed, const OrgRowsContext& context);
// The rows of one unit listed at the depth: its own row, then (expanded) what is under it.
std::vector<OrgRow> orgUnitRows(const OrgUnit& unit, int depth, const std::set<QString>& collapsed, const OrgRowsContext& context);
// The directory's own entry: the first listing of my id in the tree, else my profile.
Person directoryOwnEntry(const OrgTree& roots, const UserProfile& profile);

class OrgRowModel : public PersonPhotoRows<OrgRow> {
    Q_OBJECT
public:
    enum Role { rowRole = Qt::UserRole + 1, photoRole };
    explicit OrgRowModel(QObject* parent = nullptr) : PersonPhotoRows(photoRole, parent) {}
    QVariant data(const QModelIndex& index, int role) const override;
};

class OrgRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static int heightOf(OrgRow::Kind kind);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// One list of organisation rows; a subclass says what the rows are.
class OrgRowListView : public QListView {
    Q_OBJECT
public:
    OrgRowListView(Container& container, QString key, QWidget* parent = nullptr);
    OrgRowModel* rowModel() const { return model_; }
    // The row's rectangle in the viewport, by its object key; empty when not listed.
    QRect rowRect(const QString& objectKey) const;
    const OrgRow* rowByObjectKey(const QString& objectKey) const;
    // What a tap on the row does (also what tests call).
    void activate(const QString& objectKey);
    // The toggle laid over the hovered row; null while none.
    QWidget* hoverStar() const { return hoverStar_; }
    void hoverRow(int position);

protected:
    virtual void activated(const OrgRow& row) = 0;
    virtual QWidget* makeStar(const OrgRow& row) = 0;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void placeStar();
    Container& container_;
    OrgRowModel* model_;
    int hovered_ = -1;
    QString hoveredKey_;
    QWidget* hoverStar_ = nullptr;
};

// The department tree (key "tree-all"/"tree-dept", or none inside the directory). Collapsed
// units live with the view: new roots keep them.
class OrgTreeView : public OrgRowListView {
    Q_OBJECT
public:
    struct Options {
        QString key;
        std::function<void(const Person&)> onOpenPerson;
        bool wide = true;
        std::optional<QString> selectedPersonId;
        // The directory: my profile's row above the tree.
        std::optional<UserProfile> directoryProfile;
        // The department tab: the unit's summary above its tree.
        bool summaryFirst = false;
        int spaceBelow = 12;
    };
    OrgTreeView(Container& container, OrgTree roots, Options options, QWidget* parent = nullptr);
    void setRoots(OrgTree roots);
    void setSelectedPersonId(std::optional<QString> id);
    void setDirectoryProfile(std::optional<UserProfile> profile);
    void toggleUnit(const QString& unitId);
    const std::set<QString>& collapsed() const { return collapsed_; }
    const OrgTree& roots() const { return roots_; }
    // Units whose cooperator star is working.
    bool isUnitBusy(const QString& unitId) const { return busyUnits_.count(unitId) != 0; }
    QCoro::Task<void> toggleDepartmentCooperators(QString unitId, std::vector<Person> targets, bool add);

protected:
    void activated(const OrgRow& row) override;
    QWidget* makeStar(const OrgRow& row) override;

private:
    void rebuild();
    bool refoldUnit(const QString& unitId);
    OrgRowsContext rowsContext() const;
    OrgTree roots_;
    Options o_;
    std::set<QString> collapsed_;
    std::set<QString> busyUnits_;
    TaskScope scope_;
};

// The search results ("org-search-results"): one row per person with the live presence.
class OrgSearchResultsView : public OrgRowListView {
    Q_OBJECT
public:
    OrgSearchResultsView(Container& container, std::function<void(const Person&)> onOpenPerson, QWidget* parent = nullptr);
    void setResults(std::vector<Person> people, std::optional<QString> selectedPersonId);

protected:
    void activated(const OrgRow& row) override;
    QWidget* makeStar(const OrgRow&) override { return nullptr; }

private:
    void rebuild();
    std::function<void(const Person&)> onOpenPerson_;
    std::vector<Person> people_;
    std::optional<QString> selected_;
};

// The avatar with a live presence dot ("presence-" + id, also for "offline"): 12 pixels, 18 from
// size 80.
class PresenceAvatar : public QWidget {
    Q_OBJECT
public:
    PresenceAvatar(Container& container, const Person& person, int size, QWidget* parent = nullptr);
    static int dotDiameter(int size) { return size >= 80 ? 18 : 12; }
    QWidget* dot() const { return dot_; }
    const QString& presence() const { return presence_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* avatar_;
    QWidget* dot_;
    QString presence_;
    int size_;
};

}  // namespace kesto

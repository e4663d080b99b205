#pragma once

// The people picker: the organisation tree while the search field is empty, server results
// while it is not, the chosen people as chips, and the choice returned in the order made.

#include <QCoroTask>
#include <QListView>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/async_value.h"
#include "core/bind.h"
#include "core/clock.h"
#include "core/person.h"
#include "core/state_container.h"
#include "people/org_tree.h"
#include "ui/keyed_list_model.h"

class QLabel;
class QStackedLayout;

namespace kesto {

class AppButton;
class SearchField;

struct PeoplePicker {
    std::set<QString> excludedIds;
    std::optional<QString> note;
    QString title = QStringLiteral("대화 상대 초대");
    QString confirmLabel = QStringLiteral("초대");
};

// Active, not me, not excluded.
bool isEligiblePerson(const Person& person, const std::optional<QString>& myId, const std::set<QString>& excludedIds);
using PersonFilter = std::function<bool(const Person&)>;

// One line of the picker's lists: a department of the tree or a person.
struct PickerRow {
    enum class Kind { department, person };
    Kind kind = Kind::person;
    QString id;
    QString name;  // the department's name
    int depth = 0;
    int count = 0;  // a department's eligible people
    bool expanded = false;
    Person person;
    int indent = 0;  // a person's extra indent
    bool operator==(const PickerRow&) const = default;
};
// The organisation tree of the picker: which departments are open, and the rows they give.
struct OrgTreePicker {
    // Unset until the tree first arrives; then the roots start expanded, deeper units collapsed.
    std::optional<std::set<QString>> expanded;

    // The unit's eligible members and those of every unit below it.
    static int eligibleCount(const OrgUnit& unit, const PersonFilter& eligible);
    // The unit's row and, when expanded, its eligible members, then its sub-units that count.
    static void departmentRows(const OrgUnit& unit, int depth, const std::set<QString>& expanded, const PersonFilter& eligible,
                               std::vector<PickerRow>& out);
    // Roots in server order whose count is above 0, each with its eligible members (when expanded)
    // and then its sub-units.
    static std::vector<PickerRow> rows(const OrgTree& tree, const std::set<QString>& expanded, const PersonFilter& eligible);

    // The rows of the tree as it stands; the first data opens the roots.
    std::vector<PickerRow> rowsOf(const OrgTree& tree, const PersonFilter& eligible);
    // A tap on a department opens or closes it.
    void toggle(const QString& unitId);
    void expandAll(const OrgTree& tree);
};
// "N명 label" once someone is chosen, else the label.
QString pickerConfirmText(const QString& label, int chosen);

// The picker's working state: the choice, the debounced search with its generation guard.
class PeoplePickerState : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDebounce{250};
    using Search = std::function<QCoro::Task<std::vector<Person>>(QString query)>;
    PeoplePickerState(std::shared_ptr<Clock> clock, Search search, PersonFilter eligible, QObject* parent = nullptr);
    ~PeoplePickerState() override;

    void onQueryChanged(const QString& text);
    void toggle(const Person& person);
    bool isChosen(const QString& id) const;
    const std::vector<Person>& chosen() const { return chosen_; }
    const std::vector<Person>& results() const { return results_; }
    bool searching() const { return searching_; }
    const std::optional<QString>& errorText() const { return error_; }
    int generation() const { return generation_; }
    const QString& query() const { return query_; }
    Changes changes;

private:
    QCoro::Task<void> runSearch(QString query);
    std::shared_ptr<Clock> clock_;
    Search search_;
    PersonFilter eligible_;
    TimerHandle debounce_;
    QString query_;
    int generation_ = 0;
    std::vector<Person> chosen_;
    std::vector<Person> results_;
    bool searching_ = false;
    std::optional<QString> error_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Rows keyed by "org-dept-" or "invite-pick-" and the id (their Qt::UserRole).
class PickerRowModel : public KeyedListModel<PickerRow> {
    Q_OBJECT
public:
    explicit PickerRowModel(QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role) const override;
};

// The picker's page: header, note, chips, search field, the tree or the results, error and the
// confirm button. Finishes once with the choice, or none when cancelled.
class PeoplePickerView : public QWidget {
    Q_OBJECT
public:
    PeoplePickerView(Container& container, PeoplePicker options, PeoplePickerState::Search search, bool phone,
                     QWidget* parent = nullptr);
    PeoplePickerState& state() const { return *state_; }
    QListView* treeList() const { return tree_; }
    QListView* resultList() const { return results_; }
    QListView* chipList() const { return chips_; }
    AppButton* submitButton() const { return submit_; }
    SearchField* searchField() const { return field_; }
    // Taps on a row of the shown list (what a click does).
    void tapRow(const QString& id);
    void expandAll();
    std::function<void(std::optional<std::vector<Person>>)> onFinished;

private:
    void refresh();
    void finish(std::optional<std::vector<Person>> result);
    void rowClicked(const PickerRow& row);
    Container& container_;
    LifeGuard life_;
    PeoplePicker o_;
    PeoplePickerState* state_;
    OrgTreePicker orgTree_;
    SearchField* field_;
    QListView* chips_;
    PickerRowModel* chipModel_;
    QListView* tree_;
    PickerRowModel* treeModel_;
    QListView* results_;
    PickerRowModel* resultModel_;
    QStackedLayout* body_;
    QWidget* treeHost_;
    QLabel* bodyText_;
    QLabel* error_;
    AppButton* submit_;
    bool finished_ = false;
};

// Opens the picker over the context's window (440 by 600; full screen at phone width) and gives
// the chosen people in choice order, or none when it was closed without a choice.
QCoro::Task<std::optional<std::vector<Person>>> showInviteDialog(QWidget* context, Container& container, PeoplePicker options = {});

}  // namespace kesto

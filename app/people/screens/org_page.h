#pragma once

// The organisation page: the list pane of the organisation section ("list-org", with its header)
// and the workspace's "org" block (without): the tabs of the whole organisation and my own
// department, a search over names, departments and ranks, and the tree or the results below.

#include <QWidget>
#include <optional>

#include "core/person.h"
#include "core/state_container.h"
#include "people/people_records.h"

namespace kesto {

class OrgSearchResultsView;
class OrgTreeView;
class SearchField;
class SegmentedSwitch;
class QStackedLayout;

enum class OrgTab { all, dept };
// "OrgTab.all", "OrgTab.dept".
QString orgTabText(OrgTab tab);
// The tab of every organisation page; starts at `all`.
extern const NotifierProvider<ValueNotifier<OrgTab>> orgTabProvider;

class OrgPage : public QWidget {
    Q_OBJECT
public:
    OrgPage(Container& container, std::optional<QString> selectedPersonId, bool showHeader, QWidget* parent = nullptr);
    const std::optional<QString>& selectedPersonId() const { return selectedPersonId_; }
    void setSelectedPersonId(std::optional<QString> id);
    QString searchText() const { return search_; }
    void setSearchText(const QString& text);
    void chooseTab(OrgTab tab);
    // What the body shows now ("org-search-empty", "org-search-results", "member-directory", ...).
    QWidget* body() const { return body_; }
    OrgTreeView* treeView() const;
    OrgSearchResultsView* resultsView() const;
    SearchField* searchField() const { return field_; }
    // The header's refresh action; null without the header.
    QWidget* refreshAction() const { return refresh_; }

private:
    void rebuildBody();
    void openPerson(const Person& person);
    void setBody(QWidget* body);
    Container& container_;
    std::optional<QString> selectedPersonId_;
    QString search_;
    std::optional<OrgSearchIndex> searchIndex_;  // of the tree shown
    SegmentedSwitch* tabs_;
    SearchField* field_;
    QWidget* clear_ = nullptr;
    QWidget* refresh_ = nullptr;
    QWidget* header_ = nullptr;
    QWidget* bodyHost_;
    QWidget* body_ = nullptr;
    QString bodyKind_;
    bool phone_ = false;
};

}  // namespace kesto

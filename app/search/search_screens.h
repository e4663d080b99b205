#pragma once

// The hosts of the global search: the overlay under the top bar, the full-window search page
// (in the phone's route frame below 600 px) and the results dialog with its tabs.

#include <QCoroTask>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/bind.h"
#include "core/clock.h"
#include "core/person.h"
#include "core/state_container.h"
#include "search/search_rules.h"

class QStackedLayout;

namespace kesto {

class EmptyStateMessage;
class GlobalSearchPanel;
class SearchField;
class SearchHitList;
class UnderlineTabs;
class DialogFrame;

// Opens the overlay over the context's window; completes when it closes.
QCoro::Task<void> showGlobalSearchPanel(QWidget* context, Container& container);

// The page "search-page": "통합 검색" with its close button over the panel in page mode.
class GlobalSearchPage : public QWidget {
    Q_OBJECT
public:
    GlobalSearchPage(Container& container, std::function<void()> onClose, QWidget* parent = nullptr);
    GlobalSearchPanel* panel() const { return panel_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GlobalSearchPanel* panel_;
};

// Opens the search page over the context's window (in a phone route frame "search" below 600 px)
// unless one is open; completes when it closes.
QCoro::Task<void> showGlobalSearchPage(QWidget* context, Container& container);

// The results dialog's own state, made with it and gone with it.
class SearchResultsState : public QObject {
    Q_OBJECT
public:
    explicit SearchResultsState(QObject* parent = nullptr) : QObject(parent) {}
    ~SearchResultsState() override { debounce.reset(); }
    TimerHandle debounce;
    std::optional<std::vector<Person>> people;  // none while the search runs
    bool failed = false;
    SearchTab tab = SearchTab::all;
    int generation = 0;
    Changes changes;
};

class SearchResultsDialog : public QWidget {
    Q_OBJECT
public:
    // `close` pops the dialog that holds it.
    SearchResultsDialog(Container& container, const QString& query, std::function<void()> close, QWidget* parent = nullptr);
    SearchResultsState& state() const { return *state_; }
    SearchField* field() const { return field_; }
    UnderlineTabs* tabs() const { return tabs_; }
    SearchHitList* list() const { return list_; }
    const SearchResultsView& shown() const { return shown_; }
    // The key of the body on show: "sr-prompt", "sr-error", "sr-busy", "sr-list" or "sr-empty".
    QString bodyKey() const;
    void search(const QString& text, bool initial = false);
    void showTab(SearchTab tab);
    void openTarget(const QString& path);
    // The field's edit and Enter, as the user makes them.
    void edited(const QString& text);
    void submitted();
    // The box's size in a window of the size.
    static QSize boxSize(QSize window);

private:
    void refresh();
    Container& container_;
    std::function<void()> close_;
    LifeGuard life_;
    SearchResultsState* state_;
    SearchField* field_;
    UnderlineTabs* tabs_;
    QStackedLayout* body_;
    EmptyStateMessage* prompt_;
    EmptyStateMessage* error_;
    EmptyStateMessage* empty_;
    QWidget* busy_;
    SearchHitList* list_;
    SearchResultsView shown_;
    QString myId_;
};

// Opens the results dialog for the query over the context's window ("search-results").
QPointer<DialogFrame> showSearchResults(QWidget* context, Container& container, const QString& query);

}  // namespace kesto

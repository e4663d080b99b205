#pragma once

// The full-window search page ("search-page", titled "통합 검색") that opens where no top bar
// offers the search overlay: the search field, and below it the recent queries while the field is
// empty. Its results come with the search feature; until then a query says so.

#include <QObject>
#include <QWidget>
#include <functional>

#include "core/bind.h"
#include "core/clock.h"
#include "core/state_container.h"

class QStackedLayout;

namespace kesto {

class SearchField;

enum class SearchTab { all, people, rooms };
// "전체", "사람", "대화방".
QString searchTabLabel(SearchTab tab);

// The page's own state, made with it and gone with it: the tab shown, whether people are being
// looked up, the generation of the newest search, the pending search and the query field.
class SearchResultsPageState : public QObject {
    Q_OBJECT
public:
    explicit SearchResultsPageState(QObject* parent = nullptr) : QObject(parent) {}
    // The pending search goes with the page.
    ~SearchResultsPageState() override { debounce.reset(); }

    SearchTab tab = SearchTab::all;
    bool loading = false;
    int generation = 0;
    TimerHandle debounce;
    SearchField* field = nullptr;  // owned by the page
    // The field's text without outer whitespace.
    QString query() const;
    bool debouncing() const { return bool(debounce); }
    Changes changes;
};

// Makes the recent queries under the field; `apply` puts a chosen one into the field.
using RecentSearchesMaker = std::function<QWidget*(std::function<void(const QString&)> apply, QWidget* parent)>;

class GlobalSearchPage : public QWidget {
    Q_OBJECT
public:
    GlobalSearchPage(Container& container, std::function<void()> onClose, RecentSearchesMaker recent = {}, QWidget* parent = nullptr);
    SearchResultsPageState& state() const { return *state_; }
    // Puts the query into the field with the caret at its end, and focuses the field.
    void applyQuery(const QString& query);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    SearchResultsPageState* state_;
    QStackedLayout* body_;
    QWidget* recent_ = nullptr;
    QWidget* pending_;
};

}  // namespace kesto

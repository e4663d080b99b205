#pragma once

// The global search panel: the field, and below it the recent queries while it is empty, else
// the rooms that match on the device (at once) and the people the server finds (after a pause
// in typing). Arrow keys move a highlighted row, Enter opens it. Shown in the overlay under the
// top bar and as the body of the full-window search page.

#include <QCoroTask>
#include <QObject>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "core/bind.h"
#include "core/clock.h"
#include "core/person.h"
#include "core/state_container.h"
#include "search/search_rules.h"

class QLabel;
class QStackedLayout;

namespace kesto {

class KeyCap;
class SearchField;
class SearchHitList;
class RecentSearchesPanel;

// The people search the panel and the results dialog ask: the current chat session's client
// (the container's without one). Tests put their own here.
using PeopleSearch = std::function<QCoro::Task<std::vector<Person>>(QString query)>;
extern const Provider<PeopleSearch> peopleSearchProvider;

// My user id for the search: the chat session's account, empty without one; and the cached
// rooms (empty while they load, when they failed and without a session).
QString searchMyId(Container& container);
RoomList searchRooms(Container& container);

// Leaves the search for a room or a profile: the context's router (the shell's without one) is
// taken first, the host popped, then the location changed.
void goToSearchTarget(QWidget* context, Container& container, const std::function<void()>& pop, const QString& path);

// The panel's own state, made with it and gone with it.
class GlobalSearchPanelState : public QObject {
    Q_OBJECT
public:
    explicit GlobalSearchPanelState(QObject* parent = nullptr) : QObject(parent) {}
    ~GlobalSearchPanelState() override { debounce.reset(); }

    SearchField* field = nullptr;  // owned by the panel
    TimerHandle debounce;          // the pending people search
    std::vector<Person> people;    // the last accepted reply
    int generation = 0;
    int selection = -1;  // stored; what is shown is its effective value
    bool composing = false;  // the input method holds a composition in the field
    Changes changes;
    // The field's text without outer whitespace.
    QString query() const;
    bool debouncing() const { return bool(debounce); }
};

class GlobalSearchPanel : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool hideShortcut = false;
        bool overlay = false;
        // Closes the host (the overlay or the page).
        std::function<void()> pop;
        // Overlay only: after the pop, opens the results dialog for the query.
        std::function<void(const QString& query)> openFull;
    };
    GlobalSearchPanel(Container& container, Options options, QWidget* parent = nullptr);

    GlobalSearchPanelState& state() const { return *state_; }
    SearchField* field() const;
    SearchHitList* results() const { return results_; }
    QWidget* recent() const { return recentHost_; }
    QWidget* showAllRow() const { return showAll_; }
    QLabel* hint() const { return hint_; }
    KeyCap* shortcutCap() const { return keyCap_; }

    void applyQuery(const QString& query);
    void onQueryChanged(const QString& text);
    // Arrow keys while no composition runs; true when handled.
    bool onKey(QKeyEvent* event);
    void onSubmit();
    void openTarget(const QString& path);
    void openFullResults();
    void clear();
    // What the last build shows, and its highlighted action (-1: none).
    const PanelResults& shown() const { return shown_; }
    int shownSelection() const { return effectiveSelection(state_->selection, shown_.actionCount()); }
    // The height the panel needs for what it shows (the overlay's card follows it).
    int naturalHeight() const;
    // Runs the action of the index (rooms, then people, then "전체 결과 보기").
    void runAction(int index);

signals:
    void contentHeightChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<void> runSearch(QString text);
    void refresh();
    Container& container_;
    Options o_;
    LifeGuard life_;
    GlobalSearchPanelState* state_;
    PanelResults shown_;
    QString myId_;
    QStackedLayout* body_;
    QWidget* recentHost_;
    SearchHitList* results_;
    QWidget* clear_ = nullptr;
    KeyCap* keyCap_ = nullptr;
    QWidget* showAll_ = nullptr;
    QLabel* hint_ = nullptr;
    QString shortcut_;
};

}  // namespace kesto

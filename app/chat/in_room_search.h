#pragma once

// Search in the open room: a field that searches the room's cached messages on every change, the
// latest change's results as a list (at most 260 high), and a chosen result handed back.

#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include <qcorotask.h>

#include "chat/message_list_items.h"
#include "core/async.h"
#include "core/chat_records.h"
#include "ui/keyed_list_model.h"

class QLabel;
class QLineEdit;
class QListView;

namespace kesto {

class ChatDatabase;
class HeightMotion;
class SearchField;

// The second line's time: local time as "y.M.d a h:mm" in Korean ("2025.3.7 오후 2:05").
QString searchResultTimeText(const QDateTime& at);
// The sender's name from the room's names, else "알 수 없음".
QString searchResultSender(const NamesMap& names, const QString& senderId);

// A result as its row shows it: the message and its sender's name.
struct InRoomSearchRow {
    ChatMessage message;
    QString sender;
    bool operator==(const InRoomSearchRow&) const = default;
};

// Rows keyed by message id (a message not yet on the server by its client id).
class SearchResultsModel : public KeyedListModel<InRoomSearchRow> {
    Q_OBJECT
public:
    enum Role { keyRole = Qt::UserRole + 1, detailRole };
    explicit SearchResultsModel(QObject* parent = nullptr);
    void setResults(const std::vector<ChatMessage>& results, const NamesMap& names);
    QVariant data(const QModelIndex& index, int role) const override;
};

// A dense two-line row: the body on one line, then sender " · " time.
class SearchResultDelegate : public QStyledItemDelegate {
public:
    static constexpr int kRowHeight = 56;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {240, kRowHeight}; }
};

class InRoomSearchPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxResultsHeight = 260;
    static constexpr int kResizeMs = 200;
    // The store's search; tests put a slower one here.
    using Search = std::function<QCoro::Task<std::vector<ChatMessage>>(QString roomId, QString text)>;
    struct Settings {
        std::shared_ptr<ChatDatabase> database;
        QString roomId;
        NamesMap names;
        std::function<void()> onClose;
        std::function<void(const ChatMessage&)> onResult;
        Search search;  // none: MessageStore::searchInRoom on the database
    };
    explicit InRoomSearchPanel(Settings settings, QWidget* parent = nullptr);
    ~InRoomSearchPanel() override;

    // Runs a search for the text; only the latest change's result is taken.
    void onQueryChanged(const QString& text);
    void setNames(NamesMap names);

    QLineEdit* field() const;
    const QString& query() const { return query_; }
    const std::vector<ChatMessage>& results() const { return results_; }
    int generation() const { return generation_; }
    // The generation whose result is shown.
    int shownGeneration() const { return shownGeneration_; }
    QListView* resultsView() const { return list_; }
    QLabel* emptyText() const { return empty_; }
    // The results area shows (the query is not empty).
    bool resultsShown() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<void> run(int generation, QString text);
    void accept(int generation, QString query, std::vector<ChatMessage> results);
    void resizeArea();

    Settings settings_;
    SearchField* field_;
    QWidget* area_;
    QListView* list_;
    QLabel* empty_;
    SearchResultsModel* model_;
    SearchResultDelegate* delegate_;
    HeightMotion* resize_;
    QString query_;
    std::vector<ChatMessage> results_;
    int generation_ = 0;
    int shownGeneration_ = 0;
    TaskScope scope_;
};

}  // namespace kesto

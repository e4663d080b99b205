#pragma once

// A room's file box ("파일함"): the file and image messages as the server pages them, each with
// size, sender, date and a download button; a side panel beside the room or a page of its own.

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/chat_records.h"
#include "core/async.h"
#include "core/bind.h"
#include "core/state_container.h"
#include "store/chat_database.h"

class QStackedLayout;

namespace kesto {

class ApiClient;
class ChatSession;
class ReorderingList;
class TextBlock;

struct RoomFilesReply {
    std::vector<ChatMessage> files;
    bool hasMore = false;
    static RoomFilesReply fromJson(const Json& json);
};

namespace RoomFilesApi {
// GET "/api/rooms/<id>/files" with `before` (when given) and `limit` "50".
QCoro::Task<RoomFilesReply> fetchRoomFiles(std::shared_ptr<ApiClient> api, QString roomId, std::optional<std::int64_t> before);
}

bool isRoomFileExpired(const ChatFile& file, const QDateTime& now);

class RoomFilesViewState : public QObject {
    Q_OBJECT
public:
    RoomFilesViewState(Container& container, QString roomId, QObject* parent);
    const std::vector<ChatMessage>& files() const { return files_; }
    bool loading() const { return loading_; }
    bool hasMore() const { return hasMore_; }
    const std::optional<QString>& error() const { return error_; }
    void loadMore();
    Changes changes;

private:
    QCoro::Task<void> load();
    Container& container_;
    QString roomId_;
    std::vector<ChatMessage> files_;
    bool loading_ = true;
    bool hasMore_ = false;
    std::optional<QString> error_;
    TaskScope scope_;
};

class RoomFilesView : public QWidget {
    Q_OBJECT
public:
    RoomFilesView(Container& container, RoomWithMembers room, std::shared_ptr<ChatSession> session,
                  std::function<void()> close, bool pageMode, bool bordered, QWidget* parent = nullptr);
    RoomFilesViewState* state() const { return state_; }
    ReorderingList* list() const { return list_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    QWidget* buildRow(int index, QWidget* reuse);
    QString senderName(const QString& id) const;

    Container& container_;
    RoomWithMembers room_;
    std::shared_ptr<ChatSession> session_;
    bool pageMode_, bordered_;
    RoomFilesViewState* state_;
    QStackedLayout* body_;
    ReorderingList* list_;
    QWidget* ringBox_;
    QWidget* errorBox_;
    TextBlock* errorText_;
    QWidget* emptyBox_;
};

// The phone's page: back, "파일함", and the room's file box once the room is in the room list.
class RoomFilesPage : public QWidget {
    Q_OBJECT
public:
    RoomFilesPage(Container& container, QString roomId, std::function<void()> back, QWidget* parent = nullptr);

private:
    QWidget* body_ = nullptr;
};

}  // namespace kesto

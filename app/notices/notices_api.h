#pragma once

// The notice calls of the company server, the holders that load pages, categories and single
// notices for the screens (each follows the chat session and goes when no view watches it), and
// the seen mark that clears the rail's notices count.

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/async_value.h"
#include "notices/notice_records.h"

namespace kesto {

class ApiClient;

class NoticesApi {
public:
    explicit NoticesApi(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}

    // GET "/api/notices" with `page` (from 1) and `category` only when one is chosen.
    QCoro::Task<ListPage<Notice>> page(std::optional<QString> category, int page);
    // GET "/api/notices/categories".
    QCoro::Task<std::vector<NoticeCategory>> categories();
    // GET "/api/notices/" and the id as one encoded path segment.
    QCoro::Task<NoticeDetail> detail(QString id);
    // POST "/api/notices/seen" without a body.
    QCoro::Task<void> markSeen();

private:
    std::shared_ptr<ApiClient> client_;
};

struct NoticePageKey {
    std::optional<QString> category;  // none: every category
    int page = 1;
    bool operator==(const NoticePageKey&) const = default;
};

extern const AsyncProviderFamily<ListPage<Notice>, NoticePageKey> noticesProvider;
extern const AsyncProvider<std::vector<NoticeCategory>> noticeCategoriesProvider;
extern const AsyncProviderFamily<NoticeDetail, QString> noticeDetailProvider;

// Tells the server the user has looked at the notices. Without a chat session nothing is sent.
// Once it succeeded, while `view` lives and the session is still the one it was sent for, the
// rail's notices count becomes 0 (a count load still on its way is dropped). A failure is only
// logged: the count stays until the next load, and nothing is retried.
QCoro::Task<void> markNoticesSeen(Container& container, QPointer<QObject> view);

}  // namespace kesto

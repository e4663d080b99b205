/*
 * Sends the notice requests through the chat session's ApiClient and offers the reads as
 * providers. A provider's load first asks sessionClient for the client, which ties that load to
 * the chat session, then awaits a single call on a NoticesApi local to its coroutine. Answers
 * become records through the reader passed to getAs. markNoticesSeen runs outside the providers:
 * it reads the session once, posts the mark, and checks that the same session is still current
 * before it touches the badge count.
 */
#include "notices/notices_api.h"

#include "core/api_client.h"
#include "core/chat_records.h"
#include "core/log.h"
#include "frame_model/badge_counts.h"
#include "link/chat_session.h"

namespace kesto {

namespace {

const QString kNoticesPath = QStringLiteral("/api/notices");

// The watch subscribes the calling provider to the session, so a new session makes its load run
// again. With no session, or one without a chatApi, the throw ends the load before a request is
// made.
std::shared_ptr<ApiClient> sessionClient(Ref& ref) {
    const std::shared_ptr<ChatSession> session = ref.watch(chatSessionProvider);
    if (!session || !session->chatApi) throw StateError("notices: no chat session");
    return session->chatApi->clientPtr();
}

}  // namespace

QCoro::Task<ListPage<Notice>> NoticesApi::page(std::optional<QString> category, int page) {
    // The coroutine frame holds its own share of the client, so the request can finish even if
    // this NoticesApi is destroyed while it is suspended. The other calls here do the same.
    auto client = client_;
    ApiQuery query;
    // Presence is what counts, not content: an empty category string would still be sent as a
    // parameter.
    if (category) query.emplace_back(QStringLiteral("category"), *category);
    query.emplace_back(QStringLiteral("page"), QString::number(page));
    std::function<ListPage<Notice>(Json)> read = [](Json answer) { return readNoticePage(answer); };
    co_return co_await client->getAs<ListPage<Notice>>(kNoticesPath, std::move(query), std::move(read));
}

QCoro::Task<std::vector<NoticeCategory>> NoticesApi::categories() {
    auto client = client_;
    std::function<std::vector<NoticeCategory>(Json)> read = [](Json answer) { return readNoticeCategories(answer); };
    ApiQuery none;
    co_return co_await client->getAs<std::vector<NoticeCategory>>(kNoticesPath + QStringLiteral("/categories"), std::move(none),
                                                                   std::move(read));
}

QCoro::Task<NoticeDetail> NoticesApi::detail(QString id) {
    auto client = client_;
    std::function<NoticeDetail(Json)> read = [](Json answer) { return NoticeDetail::fromJson(answer); };
    ApiQuery none;
    co_return co_await client->getAs<NoticeDetail>(kNoticesPath + QLatin1Char('/') + encodePathSegment(id), std::move(none),
                                                   std::move(read));
}

QCoro::Task<void> NoticesApi::markSeen() {
    auto client = client_;
    co_await client->post(kNoticesPath + QStringLiteral("/seen"));
}

const AsyncProviderFamily<ListPage<Notice>, NoticePageKey> noticesProvider{
    "noticesProvider",
    [](Ref& ref, NoticePageKey key) -> QCoro::Task<ListPage<Notice>> {
        NoticesApi api(sessionClient(ref));
        co_return co_await api.page(std::move(key.category), key.page);
    },
    // The page first: its digits end at the bar, so no category id can make two keys meet.
    [](const NoticePageKey& key) {
        // The "c:" mark keeps a category whose id is "all" apart from no category: page 2 gives
        // "2|c:all" for the first and "2|all" for the second.
        return std::to_string(key.page) + "|" + (key.category ? "c:" + key.category->toStdString() : std::string("all"));
    }};

const AsyncProviderFamily<NoticeDetail, QString> noticeDetailProvider{
    "noticeDetailProvider",
    [](Ref& ref, QString id) -> QCoro::Task<NoticeDetail> {
        NoticesApi api(sessionClient(ref));
        co_return co_await api.detail(std::move(id));
    },
    [](const QString& id) { return id.toStdString(); }};

namespace {
AsyncProvider<std::vector<NoticeCategory>> makeNoticeCategoriesProvider() {
    AsyncProvider<std::vector<NoticeCategory>> holder{
        "noticeCategoriesProvider", [](Ref& ref) -> QCoro::Task<std::vector<NoticeCategory>> {
            NoticesApi api(sessionClient(ref));
            co_return co_await api.categories();
        }};
    // Set on the local holder because the global it initialises is const and could not be changed
    // afterwards.
    holder.setDisposedWhenUnused(true);
    return holder;
}
}  // namespace

const AsyncProvider<std::vector<NoticeCategory>> noticeCategoriesProvider = makeNoticeCategoriesProvider();

QCoro::Task<void> markNoticesSeen(Container& container, QPointer<QObject> view) {
    // Taken before the first suspension. After the await it is tested ahead of everything else,
    // since the container reference may be used only while the guard holds.
    const LifeGuard alive = container.lifetime();
    // Holding the shared pointer across the await also makes the later comparison sound: the old
    // session's address cannot be reused by a new one meanwhile.
    const std::shared_ptr<ChatSession> session = container.read(chatSessionProvider);
    if (!session || !session->chatApi) co_return;
    std::exception_ptr failure;
    try {
        NoticesApi api(session->chatApi->clientPtr());
        co_await api.markSeen();
        // The count belongs to the view's session: a view gone, or another user meanwhile, leaves it.
        if (alive && view && container.read(chatSessionProvider) == session)
            container.read(badgeCountsProvider.notifier()).clearNewNotices();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) logDebugLine(QStringLiteral("공지 확인을 보내지 못했습니다: "), describeException(failure));
}

}  // namespace kesto

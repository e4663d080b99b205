/*
 * Loads the organisation tree for the current chat session and lets a screen have a cached tree
 * read again.
 */
#include "people/org_tree.h"

#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include "core/api_client.h"
#include "core/errors.h"
#include "core/helpers.h"
#include "core/service_holders.h"
#include "link/chat_session.h"

namespace kesto {

const AsyncProvider<OrgTree> orgTreeProvider{"orgTreeProvider", [](Ref& ref) -> QCoro::Task<OrgTree> {
    const std::shared_ptr<ChatSession> session = ref.watch(chatSessionProvider);
    // Signed out is a valid empty tree, not an error, and costs no request.
    if (!session) co_return OrgTree{};
    const std::shared_ptr<ApiClient> api = ref.read(apiClientProvider);
    std::function<OrgTree(Json)> read = [](Json body) { return readOrgTreeReply(body); };
    ApiQuery none;
    co_return co_await api->getAs<OrgTree>(QStringLiteral("/api/org/tree"), std::move(none), std::move(read));
}};

void refreshOrgTreeAfterFrame(QWidget* view, Container& container) {
    // Asking exists first keeps read from being used on a holder the container does not have yet.
    if (!container.exists(orgTreeProvider) || !container.read(orgTreeProvider).hasValue()) return;
    Container* c = &container;
    // Two lifetimes are covered: Qt drops the timer if the view is destroyed, and the guard
    // protects the raw container pointer.
    QTimer::singleShot(0, view, [c, life = container.lifetime()] {
        if (life.alive()) c->invalidate(orgTreeProvider);
    });
}

}  // namespace kesto

#pragma once

// A signed-in session against the dev server for the intranet's calls (approvals, notices): the
// rail counts kept alive as the frame keeps them, the requests the server saw, and waiting for
// a holder's load.

#include <QJsonDocument>

#include "core/api_client.h"
#include "core/async_value.h"
#include "core/api_test_support.h"
#include "link/intranet_files.h"
#include "frame_model/badge_counts.h"
#include "store/session_fixture.h"

namespace kesto::test {

class IntranetSessionTest : public SessionTest {
protected:
    void start(const QString& userId = QStringLiteral("u001")) {
        if (!container) makeContainer();
        keepRail = std::make_unique<Subscription>(container->listen(railCountsProvider, [](const auto*, const auto&) {}));
        seedTokens(userId);
        signIn(userId);
        ASSERT_TRUE(waitFor([&] { return session() && badges().session(); }));
    }
    void TearDown() override {
        keepRail.reset();
        SessionTest::TearDown();
    }
    std::shared_ptr<ApiClient> api() { return session()->chatApi->clientPtr(); }
    BadgeCountsNotifier& badges() { return container->read(badgeCountsProvider.notifier()); }
    const BadgeCounts& counts() { return container->read(badgeCountsProvider); }
    bool badgesSettled() { return waitFor([&] { return !badges().inFlight(); }) && (test::pump(std::chrono::milliseconds(50)), true); }

    std::vector<dev::RecordedRequest> requestsTo(const QString& path) const {
        std::vector<dev::RecordedRequest> out;
        for (const auto& r : server.requests())
            if (r.path == path) out.push_back(r);
        return out;
    }
    static QJsonObject bodyOf(const dev::RecordedRequest& r) { return QJsonDocument::fromJson(r.body).object(); }
    // The bytes of an intranet file as a download gets them.
    QByteArray intranetFile(const QString& id) {
        ApiRequest r;
        r.path = intranetFilePath(id);
        return test::await(api()->sendAuthorized(std::move(r))).body;
    }

    // The holder's load once it has ended (value or error); the holder stays alive while `keep` lives.
    template <class T>
    const AsyncValue<T>& settled(const AsyncProvider<T>& holder, std::unique_ptr<Subscription>& keep) {
        keep = std::make_unique<Subscription>(container->listen(holder, [](const auto*, const auto&) {}));
        waitFor([&] { return !container->read(holder).isLoading(); });
        return container->read(holder);
    }

    std::unique_ptr<Subscription> keepRail;
};

// The error of a load state as an ApiError (a test failure when it holds another).
template <class T>
ApiError apiErrorIn(const AsyncValue<T>& state) {
    if (!state.hasError()) {
        ADD_FAILURE() << "expected an error";
        return ApiError(-1, QStringLiteral("none"), QStringLiteral("none"));
    }
    try {
        std::rethrow_exception(state.error);
    } catch (const ApiError& e) {
        return e;
    } catch (...) {
    }
    ADD_FAILURE() << "expected an ApiError";
    return ApiError(-1, QStringLiteral("none"), QStringLiteral("none"));
}

}  // namespace kesto::test

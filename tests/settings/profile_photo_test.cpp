/*
 * Checks how a profile photo travels from its address to the avatar: through the provider against
 * the dev server, and through the fetch function alone against a scripted stream. The fixture's
 * load() listens to a photo's provider until bytes arrive, and the avatar tests watch the same
 * providers through a PersonAvatar given the container. The stream tests swap the network for an
 * adapter, so that a body can break at a chosen chunk. Tokens are put in place before the first
 * load, and request counts tell a kept photo from one fetched again.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "../core/api_test_support.h"
#include "core/profile_photo.h"
#include "store/session_fixture.h"
#include "support/memory_secure_store.h"
#include "ui/avatar.h"

namespace kesto::test {
namespace {

// A streamed answer of the given chunks; `failAfter` chunks in, the stream breaks.
class ChunkStream : public HttpBodyStream {
public:
    ChunkStream(std::vector<QByteArray> chunks, int failAfter) : chunks_(std::move(chunks)), failAfter_(failAfter) {}
    QCoro::Task<std::optional<QByteArray>> next() override {
        // Tested before the end of the list, so a stream can also break after its last chunk. A
        // `failAfter` of -1 never matches, since `served_` starts at 0 and only grows.
        if (served_ == failAfter_) throw HttpTransportError(HttpTransportError::Kind::socket, QStringLiteral("cut"));
        if (served_ >= int(chunks_.size())) co_return std::nullopt;
        co_return chunks_[served_++];
    }
    void cancel(const QString& reason) override { cancelled = reason; }
    std::optional<QString> cancelled;

private:
    std::vector<QByteArray> chunks_;
    int failAfter_;
    int served_ = 0;
};

// Answers each request with status 200 and the one stream it was given. The stream is used up by
// reading, so every case builds a new pair; the test shares the stream to see afterwards whether
// it was cancelled.
class StreamAdapter : public HttpAdapter {
public:
    explicit StreamAdapter(std::shared_ptr<ChunkStream> stream) : stream_(std::move(stream)) {}
    QCoro::Task<HttpResponse> fetch(HttpRequest request, HttpOptions, std::shared_ptr<CancelHandle>) override {
        urls.push_back(request.url);
        HttpResponse r;
        r.status = 200;
        r.stream = stream_;
        co_return r;
    }
    void close(bool) override {}
    std::vector<QUrl> urls;

private:
    std::shared_ptr<ChunkStream> stream_;
};

class ProfilePhotoTest : public SessionTest {
protected:
    // Watches a photo holder until it has a value or the time runs out.
    std::optional<QByteArray> load(const QString& address) {
        // The subscription lives until the return and keeps the holder watched meanwhile. A
        // failure is not reported here, it just never brings a value, so each expected failure
        // waits the full 1500 ms.
        auto holder = profilePhotoProvider(address);
        std::optional<QByteArray> got;
        Subscription s = container->listen(holder, [&](const auto*, const std::optional<QByteArray>& v) { got = v; }, true);
        waitFor([&] { return got.has_value(); }, 1500);
        return got;
    }
};

}  // namespace

TEST_F(ProfilePhotoTest, ServerPathsLoadAndFailuresGiveNone) {
    makeContainer();
    seedTokens(QStringLiteral("u001"));
    const std::optional<QByteArray> bytes = load(QStringLiteral("/api/users/u002/photo"));
    ASSERT_TRUE(bytes);
    EXPECT_FALSE(QImage::fromData(*bytes).isNull());
    ASSERT_FALSE(server.requests().empty());
    EXPECT_EQ(server.requests().back().path, QStringLiteral("/api/users/u002/photo"));

    // Unknown photo, a failing server, an address elsewhere: none (the avatar shows initials).
    EXPECT_FALSE(load(QStringLiteral("/api/users/u001/photo")));
    server.injectFault(QStringLiteral("/api/users/u003/photo"), dev::Fault::serverError(500));
    EXPECT_FALSE(load(QStringLiteral("/api/users/u003/photo")));
    // The two addresses below must be turned down before sending. The second would resolve to a
    // path that exists, yet the step upwards alone rules it out; the unchanged count shows that
    // neither reached the server.
    const int before = int(server.requests().size());
    EXPECT_FALSE(load(QStringLiteral("https://elsewhere.example/api/users/u002/photo")));
    EXPECT_FALSE(load(QStringLiteral("/api/../api/users/u002/photo")));
    EXPECT_EQ(int(server.requests().size()), before);  // never sent
}

// The body is gathered chunk by chunk; a stream that breaks part-way is let go and gives none.
TEST(ProfilePhotoStreamTest, ChunksAreGatheredAndABrokenStreamIsCancelled) {
    auto store = std::make_shared<MemorySecureStore>();
    store->entries[TokenStore::kAccessTokenKey] = QStringLiteral("token");
    auto tokens = std::make_shared<TokenStore>(store);
    struct Case {
        const char* what;
        int failAfter;
        std::optional<QByteArray> bytes;
        bool cancelled;
    };
    // In the second case "ab" is delivered and the next read throws. The result must be none and
    // not the two bytes gathered so far, and the stream must have been told to cancel.
    for (const Case& c : {Case{"whole", -1, QByteArray("abcdef"), false}, Case{"cut after one chunk", 1, std::nullopt, true}}) {
        SCOPED_TRACE(c.what);
        auto stream = std::make_shared<ChunkStream>(std::vector<QByteArray>{"ab", "cd", "ef"}, c.failAfter);
        auto adapter = std::make_shared<StreamAdapter>(stream);
        auto api = ApiClient::create([] { return QUrl(QStringLiteral("http://127.0.0.1:9/")); }, false, tokens, {}, adapter);
        EXPECT_EQ(test::await(fetchProfilePhoto(api, QStringLiteral("/api/users/u002/photo?v=3"))), c.bytes);
        EXPECT_EQ(stream->cancelled.has_value(), c.cancelled);
        ASSERT_EQ(adapter->urls.size(), 1u);
        // Path and query are compared apart, to show that the question mark still separates them
        // and was not encoded into the path.
        EXPECT_EQ(adapter->urls.front().path(), QStringLiteral("/api/users/u002/photo"));
        EXPECT_EQ(adapter->urls.front().query(), QStringLiteral("v=3"));
        api->close();
    }
}

TEST_F(ProfilePhotoTest, AnInvalidatedPhotoIsFetchedAgain) {
    makeContainer();
    seedTokens(QStringLiteral("u001"));
    const QString address = QStringLiteral("/api/users/u002/photo");
    ASSERT_TRUE(load(address));
    const int before = server.requestCount(address);
    PersonAvatar avatar({QStringLiteral("이서연"), address, 40, std::nullopt});
    avatar.setContainer(container.get());
    ASSERT_TRUE(waitFor([&] { return avatar.showsPhoto(); }));
    EXPECT_EQ(server.requestCount(address), before);  // the kept member serves the avatar
    invalidateProfilePhoto(*container, address);
    // The avatar is still watching the address, so the invalidation alone starts the new fetch,
    // and exactly one.
    EXPECT_TRUE(waitFor([&] { return server.requestCount(address) == before + 1; }));
    EXPECT_TRUE(waitFor([&] { return avatar.showsPhoto(); }));
    invalidateProfilePhoto(*container, QStringLiteral("/api/users/u003/photo"));  // never built: nothing fetched
    // Gives a fetch started by mistake time to reach the server, or the count of 0 would prove
    // nothing.
    test::pump(std::chrono::milliseconds(20));
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/users/u003/photo")), 0);
}

TEST_F(ProfilePhotoTest, TheAvatarSwitchesToThePhotoWhenTheBytesArrive) {
    makeContainer();
    seedTokens(QStringLiteral("u001"));
    PersonAvatar avatar({QStringLiteral("이서연"), QStringLiteral("/api/users/u002/photo"), 40, QStringLiteral("online")});
    avatar.setContainer(container.get());
    EXPECT_FALSE(avatar.showsPhoto());  // initials first
    EXPECT_TRUE(waitFor([&] { return avatar.showsPhoto(); }));
    // Checked without an event turn: a new address must drop the old picture at once, so that one
    // person's photo never stands in for another's while loading.
    avatar.setPhotoAddress(QStringLiteral("/api/users/u001/photo"));
    EXPECT_FALSE(avatar.showsPhoto());
}

}  // namespace kesto::test

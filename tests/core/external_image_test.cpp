/*
 * Fetches pictures from a local DevServer through fetchRemoteImage and pins down which ones come
 * back and how each refusal is reported. The fixture registers a small and an oversized picture
 * before it starts the server, and the test sends its fetches one by one through a shared
 * HttpClient. A fetch that fails on the way gives ApiError, while an address refused for its
 * scheme gives std::invalid_argument.
 */
#include <gtest/gtest.h>

#include "core/api_error.h"
#include "core/api_http.h"
#include "core/helpers.h"
#include "dev_server.h"
#include "support/coro_test.h"

using namespace kesto;

namespace {

class ExternalImage : public ::testing::Test {
protected:
    void SetUp() override {
        server.addRoute(QStringLiteral("/pic.png"), QHttpServerRequest::Method::Get,
                        [](const QHttpServerRequest&) { return QHttpServerResponse("image/png", QByteArray(2048, 'p')); });
        server.addRoute(QStringLiteral("/huge.png"), QHttpServerRequest::Method::Get, [](const QHttpServerRequest&) {
            // One byte over the limit, the smallest body that has to fail; built from the
            // constant, it follows any change of the limit.
            return QHttpServerResponse("image/png", QByteArray(kMaxExternalImageBytes + 1, 'h'));
        });
        ASSERT_TRUE(server.start({}));
    }
    // baseUrl() brings the slash between host and path, so mid(1) drops the path's own: "/pic.png"
    // is appended as "pic.png".
    QString url(const char* path) const { return server.baseUrl() + QString::fromLatin1(path).mid(1); }

    dev::DevServer server;
    std::shared_ptr<HttpAdapter> client = std::make_shared<HttpClient>();
};

}  // namespace

TEST_F(ExternalImage, FetchesPicturesAndRefusesWhatItMustNot) {
    EXPECT_EQ(test::await(fetchRemoteImage(client, false, url("/pic.png"))).size(), 2048);
    EXPECT_THROW(test::await(fetchRemoteImage(client, false, url("/missing.png"))), ApiError);
    try {
        test::await(fetchRemoteImage(client, false, url("/huge.png")));
        FAIL() << "more than 10 MiB must fail";
    } catch (const ApiError& e) {
        EXPECT_EQ(e.status(), 0);
        EXPECT_EQ(e.code(), QStringLiteral("network"));
    }
    for (const char* bad : {"file:///etc/passwd", "ftp://x.example/a.png", "data:image/png;base64,AAAA"})
        EXPECT_THROW(test::await(fetchRemoteImage(client, false, QString::fromLatin1(bad))), std::invalid_argument) << bad;
    // With true as second argument the same address that was fetched at the top is refused, and
    // the exact message is part of the contract.
    try {
        test::await(fetchRemoteImage(client, true, url("/pic.png")));
        FAIL() << "a release build takes only https pictures";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "정식 빌드는 https 그림만 받습니다");
    }
}

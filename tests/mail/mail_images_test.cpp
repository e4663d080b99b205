// The mail body's server pictures against the dev server: one request per path for every caller,
// the 20 MiB bound, the session's cache of finished loads and its bound.

#include <gtest/gtest.h>

#include "files/files_fixture.h"
#include "mail/html/mail_image_loader.h"
#include "mail/mail_inline_image.h"
#include "mail_routes.h"

using namespace kesto;
using namespace kesto::test;

namespace {

// Each test loads pictures by path through fetchMailInlineImage, then looks at the bytes and at
// how many requests the dev server counted. The bytes alone can't tell a kept picture from one
// loaded again, so the count decides.
class MailImagesTest : public FilesTest {};

const QString kSource = QStringLiteral("/api/mail/attachments/inbox/42/1.2");

}  // namespace

TEST_F(MailImagesTest, OnePathIsAskedOnceForEveryCallerAndKeptForTheSession) {
    server.mailAttachments().add(QStringLiteral("inbox"), 42, QStringLiteral("1.2"), QByteArray("PNGDATA"));
    auto first = fetchMailInlineImage(service, kSource);
    // %31 is the percent-encoded digit 1, so this names the same attachment in another spelling.
    // Both loads start before either is awaited, and the one request counted below shows they
    // share a load.
    auto second = fetchMailInlineImage(service, QStringLiteral("/api/mail/attachments/inbox/42/%31.2"));
    EXPECT_EQ(await(std::move(first)), QByteArray("PNGDATA"));
    EXPECT_EQ(await(std::move(second)), QByteArray("PNGDATA"));
    EXPECT_EQ(await(fetchMailInlineImage(service, kSource)), QByteArray("PNGDATA"));
    EXPECT_EQ(server.mailAttachments().requests(QStringLiteral("inbox"), 42, QStringLiteral("1.2")), 1);
    // Refused sources send nothing.
    const int before = int(server.requests().size());
    // One refusal per rule: a query, an absolute URL, a uid with a leading zero, an unknown
    // folder.
    for (const char* refused : {"/api/mail/attachments/inbox/42/1.2?x", "https://127.0.0.1/api/mail/attachments/inbox/42/1.2",
                                "/api/mail/attachments/inbox/042/1.2", "/api/mail/attachments/spam/42/1.2"})
        EXPECT_THROW(await(fetchMailInlineImage(service, QString::fromLatin1(refused))), MailInlineImageRefused) << refused;
    EXPECT_EQ(int(server.requests().size()), before);
    // A failed load is asked again by the next caller.
    EXPECT_THROW(await(fetchMailInlineImage(service, QStringLiteral("/api/mail/attachments/inbox/43/1"))), ApiError);
    EXPECT_THROW(await(fetchMailInlineImage(service, QStringLiteral("/api/mail/attachments/inbox/43/1"))), ApiError);
    // Two failures, two requests: an error isn't kept as a finished load.
    EXPECT_EQ(server.mailAttachments().requests(QStringLiteral("inbox"), 43, QStringLiteral("1")), 2);
    // Signing out forgets every picture.
    service->dispose();
    EXPECT_FALSE(service->pictureCached(QStringLiteral("/api/mail/attachments/inbox/42/1.2")));
}

TEST_F(MailImagesTest, TwentyMebibytesLoadOneByteMoreIsTheNetworkError) {
    // The bound is inclusive: exactly kMaxBytes still loads, one byte more doesn't.
    server.mailAttachments().add(QStringLiteral("inbox"), 1, QStringLiteral("1"), QByteArray(MailImageLoader::kMaxBytes, 'x'));
    server.mailAttachments().add(QStringLiteral("inbox"), 1, QStringLiteral("2"), QByteArray(MailImageLoader::kMaxBytes + 1, 'y'));
    EXPECT_EQ(await(fetchMailInlineImage(service, QStringLiteral("/api/mail/attachments/inbox/1/1"))).size(), MailImageLoader::kMaxBytes);
    try {
        await(fetchMailInlineImage(service, QStringLiteral("/api/mail/attachments/inbox/1/2")));
        // The checks sit in the catch block, so without this a load that succeeds would pass the
        // test.
        ADD_FAILURE() << "no error";
    } catch (const ApiError& e) {
        EXPECT_EQ(e.code(), QStringLiteral("network"));
        EXPECT_EQ(e.message(), QStringLiteral("서버에 연결할 수 없습니다"));
    }
}

TEST_F(MailImagesTest, TheSessionsPicturesStayWithin64MebibytesLeastRecentlyUsedOut) {
    // Three pictures take 60 MiB and fit under 64; a fourth would make 80, so one has to go.
    const qsizetype size = 20 * 1024 * 1024;
    for (int part = 1; part <= 4; ++part)
        server.mailAttachments().add(QStringLiteral("sent"), 7, QString::number(part), QByteArray(size, char('a' + part)));
    auto path = [](int part) { return QStringLiteral("/api/mail/attachments/sent/7/") + QString::number(part); };
    for (int part : {1, 2, 3}) await(fetchMailInlineImage(service, path(part)));
    // The order of use is now 2, 3, 1. Storing 4 drops part 2, which leaves 3, 1 and 4 at 60 MiB.
    await(fetchMailInlineImage(service, path(1)));  // used again: the second is now the oldest
    await(fetchMailInlineImage(service, path(4)));
    EXPECT_LE(service->pictureCacheBytes(), FileService::kPictureCacheBytes);
    EXPECT_TRUE(service->pictureCached(path(1)));
    EXPECT_FALSE(service->pictureCached(path(2)));
    EXPECT_TRUE(service->pictureCached(path(3)));
    EXPECT_TRUE(service->pictureCached(path(4)));
    // Still one request, so the second fetch of part 1 came from the cache and renewed its place
    // there.
    EXPECT_EQ(server.mailAttachments().requests(QStringLiteral("sent"), 7, QStringLiteral("1")), 1);
}

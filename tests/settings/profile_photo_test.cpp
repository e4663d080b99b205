#include <gtest/gtest.h>

#include <QImage>

#include "core/profile_photo.h"
#include "store/session_fixture.h"
#include "ui/avatar.h"

namespace kesto::test {
namespace {

class ProfilePhotoTest : public SessionTest {
protected:
    // Watches a photo holder until it has a value or the time runs out.
    std::optional<QByteArray> load(const QString& address) {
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
    const int before = int(server.requests().size());
    EXPECT_FALSE(load(QStringLiteral("https://elsewhere.example/api/users/u002/photo")));
    EXPECT_FALSE(load(QStringLiteral("/api/../api/users/u002/photo")));
    EXPECT_EQ(int(server.requests().size()), before);  // never sent
}

TEST_F(ProfilePhotoTest, TheAvatarSwitchesToThePhotoWhenTheBytesArrive) {
    makeContainer();
    seedTokens(QStringLiteral("u001"));
    PersonAvatar avatar({QStringLiteral("이서연"), QStringLiteral("/api/users/u002/photo"), 40, QStringLiteral("online")});
    avatar.setContainer(container.get());
    EXPECT_FALSE(avatar.showsPhoto());  // initials first
    EXPECT_TRUE(waitFor([&] { return avatar.showsPhoto(); }));
    avatar.setPhotoAddress(QStringLiteral("/api/users/u001/photo"));
    EXPECT_FALSE(avatar.showsPhoto());
}

}  // namespace kesto::test

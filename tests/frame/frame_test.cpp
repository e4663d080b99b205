/*
 * Builds two card widgets and reads back what they made of their arguments. The first test shows a
 * whole page in a window and pumps events, so that layout and movement settle before positions are
 * measured. The second needs no visible window: it renders the card to an image and compares
 * single pixels with the theme palette.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QVBoxLayout>

#include "../core/routing_test_support.h"
#include "composition/app_router.h"
#include "core/router.h"
#include "ui/auth_card.h"
#include "session/session_notifier.h"
#include "support/coro_test.h"
#include "ui/curtain_card.h"
#include "ui/text_block.h"
#include "ui/theme.h"

using namespace kesto;

TEST(AuthCardTest, PutsTheBrandAndTheContentInACurtainCard) {
    // The last shown index is static and outlives a card. Clearing it here keeps an earlier card's
    // index out of this test, and the reset at the end does the same for later ones.
    CurtainCard::setLastShownIndex(std::nullopt);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("form-content"));
    AuthCard page(QStringLiteral("change-password-card"), content, 1, QStringLiteral("처음 오셨네요. 비밀번호부터 정해요"),
                  QStringLiteral("새 비밀번호"));
    page.resize(1200, 800);
    page.show();
    test::pump();
    CurtainCard* card = page.card();
    EXPECT_EQ(card->objectName(), QStringLiteral("change-password-card"));
    EXPECT_EQ(card->index(), 1);
    EXPECT_EQ(card->form(1), content);
    EXPECT_EQ(card->announcementElement()->accessibleName(), QStringLiteral("새 비밀번호"));
    auto* greeting = page.findChild<TextBlock*>(QStringLiteral("login-greeting"));
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(greeting->text(), QStringLiteral("처음 오셨네요. 비밀번호부터 정해요"));
    EXPECT_NE(page.findChild<QWidget*>(QStringLiteral("login-logo")), nullptr);
    EXPECT_NE(page.findChild<QWidget*>(QStringLiteral("login-brand")), nullptr);
    // Index 1: the accent rests on the right.
    test::pump(std::chrono::milliseconds(600));
    EXPECT_GT(card->accentShape()[0].x(), card->cardRect().width() / 2);
    CurtainCard::setLastShownIndex(std::nullopt);
}

TEST(FloatingCardTest, RoundedSurfaceCardWithItsKey) {
    auto* content = new QWidget;
    content->setFixedSize(200, 100);
    FloatingCard card(content, 24, QStringLiteral("lock-card"));
    card.resize(card.sizeHint());
    EXPECT_EQ(card.objectName(), QStringLiteral("lock-card"));
    const QRectF r = card.cardRect();
    // The 200 by 100 content with 24 on both sides needs at least 248 by 148.
    EXPECT_GE(r.width(), 248);
    EXPECT_GE(r.height(), 148);
    const QImage shot = card.grab().toImage();
    const QPointF middle = r.center();
    // Mid-height, 30 pixels in, is away from the corners.
    EXPECT_EQ(QColor(shot.pixel(int(r.left()) + 30, int(middle.y()))).rgb(), AppPalette::of(&card).surface.rgb());
    // The corner is rounded: its very pixel is not card surface.
    EXPECT_NE(QColor(shot.pixel(int(r.left()), int(r.top()))).rgb(), AppPalette::of(&card).surface.rgb());
}

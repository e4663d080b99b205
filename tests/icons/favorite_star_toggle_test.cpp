#include "ui/icons/favorite_star_toggle.h"
#include "ui/icons/animated_line_icon.h"
#include "ui/icons/filled_star.h"
#include "ui/icons/icon_catalogue.h"
#include "ui/icons/whole_icon_motion.h"
#include "ui/motion.h"

#include "icon_test_support.h"

#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kesto;

TEST(FavoriteStarToggle, InvisibleInARowUntilHoveredUnlessStarred) {
    QWidget row;
    auto* toggle = new FavoriteStarToggle(&row);
    ASSERT_TRUE(test::showAwayFromPointer(row));
    EXPECT_EQ(toggle->size(), QSize(32, 32));  // keeps its space
    EXPECT_FALSE(toggle->isShown());
    EXPECT_FALSE(toggle->button()->isVisible());

    toggle->setRowActive(true);
    EXPECT_TRUE(toggle->button()->isVisible());
    EXPECT_TRUE(toggle->outlineStar()->isVisible());
    toggle->setRowActive(false);
    EXPECT_FALSE(toggle->button()->isVisible());

    // The star itself hovered.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(toggle, &enter);
    EXPECT_TRUE(toggle->button()->isVisible());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(toggle, &leave);
    EXPECT_FALSE(toggle->button()->isVisible());

    // A favourite shows its filled star at all times.
    toggle->setStarred(true);
    EXPECT_TRUE(toggle->button()->isVisible());
    EXPECT_TRUE(toggle->filledStar()->isVisible());
    EXPECT_FALSE(toggle->outlineStar()->isVisible());
    EXPECT_TRUE(toggle->button()->isChecked());
}

TEST(FavoriteStarToggle, ActionOnlyWhileNotBusyAndTheOwnerDecidesTheState) {
    QWidget row;
    auto* toggle = new FavoriteStarToggle(&row);
    toggle->setToolTipText(QStringLiteral("즐겨찾기에 추가"));
    toggle->setRowActive(true);
    ASSERT_TRUE(test::showAwayFromPointer(row));
    QSignalSpy activated(toggle, &FavoriteStarToggle::activated);

    QTest::mouseClick(toggle->button(), Qt::LeftButton);
    EXPECT_EQ(activated.count(), 1);
    EXPECT_FALSE(toggle->button()->isChecked());  // a click does not toggle by itself
    EXPECT_EQ(toggle->button()->toolTip(), QStringLiteral("즐겨찾기에 추가"));

    toggle->setBusy(true);
    EXPECT_TRUE(toggle->spinner()->isVisible());
    EXPECT_FALSE(toggle->outlineStar()->isVisible());
    QTest::mouseClick(toggle->button(), Qt::LeftButton);
    EXPECT_EQ(activated.count(), 1);
}

TEST(FavoriteStarToggle, HoverSwingsTheStar) {
    setReducedMotionOverride(false);
    QWidget row;
    auto* toggle = new FavoriteStarToggle(&row);
    toggle->setStarred(true);
    ASSERT_TRUE(test::showAwayFromPointer(row));
    QTest::mousePress(toggle->button(), Qt::LeftButton);
    EXPECT_TRUE(toggle->filledStar()->playState().isPlaying());
    QTest::mouseRelease(toggle->button(), Qt::LeftButton);
    setReducedMotionOverride(std::nullopt);
}

TEST(FilledStarPainter, FillsTheStarWhereTheGlyphStands) {
    const QImage image = test::renderSquare(48, [](QPainter& p) { FilledStarPainter(Qt::red).paint(p, QSizeF(48, 48)); });
    EXPECT_EQ(QColor(image.pixel(24, 24)), QColor(Qt::red));  // filled, not stroked
    // Vertically centred like the glyph: as much room above the tip as below the points.
    int top = 48, bottom = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            if (qAlpha(image.pixel(x, y)) > 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
        }
    }
    EXPECT_NEAR((top + bottom) / 2.0, 24, 1.0);
}
